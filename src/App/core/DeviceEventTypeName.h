#pragma once
// The names of the recorders' own event-type codes, as the CSV form of a fetched site shows them.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

namespace Tavo::Kestrom {

// The name of a code from -1 to 63; the empty text for any other code.
const ZelString& deviceEventTypeName(i32 code);

} // namespace Tavo::Kestrom
