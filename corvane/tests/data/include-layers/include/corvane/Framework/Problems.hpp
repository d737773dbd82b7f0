// The ground floor includes the plans: found.
#include "corvane/Plans/Strategies.hpp"
#include "framework/Problem.hpp"
