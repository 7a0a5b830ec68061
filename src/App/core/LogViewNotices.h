#pragma once
// What a log view asks of the main window while it loads: the pop-up and the pages' state.

#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

namespace Tavo::Kestrom {

class LogViewNotices {
public:
    virtual ~LogViewNotices() = default;
    virtual void showPopup(const ZelString& text, bool autoHide, i32 periodMs) = 0;
    virtual void hidePopup() = 0;
    virtual void enablePages(bool enable) = 0;
};

} // namespace Tavo::Kestrom
