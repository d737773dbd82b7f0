// The plans include what lies below them: nothing found.
#include "corvane/Framework/Processor/AProcessor/AProcessor.hpp"
#include "corvane/Framework/Problems.hpp"
