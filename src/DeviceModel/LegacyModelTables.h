#pragma once
// Device counts of older models, which send only their short identity, by (type, model).
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

// -1 for a pair that is not known; a known model may have 0 cameras.
i32 legacyCameraCount(i32 type, i32 model);
// 0 for a pair that is not listed.
i32 legacyAlarmInCount(i32 type, i32 model);
i32 legacyAlarmOutCount(i32 type, i32 model);
i32 legacyAudioInCount(i32 type, i32 model);
i32 legacyAudioOutCount(i32 type, i32 model);

} // namespace Tavo
