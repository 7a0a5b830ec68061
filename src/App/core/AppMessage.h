#pragma once
// The main window's own messages, queued to its thread.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo::Kestrom {

enum class AppMessage : u32 {
    ArchiveStep = 0x52D, // after each archived site
    SettingsChanged = 0x52E, // wparam 1 Sites, 2 Events, 3 Schedule, 4 General settings
    RetrieveNow = 0x52F,
    ViewLogs = 0x530,
    ViewLogsDone = 0x531,
    CancelFetch = 0x532,
    HealthPollToggle = 0x533, // wparam 1 on, 0 off
};

} // namespace Tavo::Kestrom
