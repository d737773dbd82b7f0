// A technique includes the problem kinds below it: nothing found.
#include "corvane/Framework/Problem/Types.hpp"
