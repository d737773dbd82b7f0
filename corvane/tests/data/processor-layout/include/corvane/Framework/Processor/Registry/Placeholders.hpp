#pragma once
// A registry that includes a technique.
#include "corvane/Framework/Processor/Shared/Helper.hpp"
#include "corvane/Framework/Processor/AProcessor/AProcessor.hpp"
