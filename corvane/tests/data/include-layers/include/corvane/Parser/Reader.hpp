// A reader includes a technique, which shares its rank: found.
#include "corvane/Framework/Processor/AProcessor/AProcessor.hpp"
