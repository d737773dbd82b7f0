#pragma once
// A technique of its own.
#include "corvane/Framework/Processor/Shared/Helper.hpp"
