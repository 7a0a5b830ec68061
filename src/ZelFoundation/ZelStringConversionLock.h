#pragma once
// The process-wide lock of conversions between ZelString and narrow text. The UTF-8 codec keeps
// no shared state, so no conversion needs it today; it is kept for callers that pair a
// conversion with other shared state.
#include "ZelFoundation/ZelMutex.h"

namespace Tavo {

// A light-kind ZelMutex that lives from first use (during static initialisation) to process exit.
ZelMutex& stringConversionLock();

} // namespace Tavo
