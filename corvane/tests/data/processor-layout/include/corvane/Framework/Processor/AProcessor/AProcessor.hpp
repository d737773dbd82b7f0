#pragma once
// A technique that borrows from another.
#include "corvane/Framework/Processor/Shared/Helper.hpp"
#include "corvane/Framework/Processor/AProcessor/Steps.hpp"
#include "corvane/Framework/Processor/BProcessor/BProcessor.hpp"
