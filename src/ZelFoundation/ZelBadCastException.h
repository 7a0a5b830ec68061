#pragma once
#include "ZelFoundation/ZelException.h"

namespace Tavo {

// A text that does not convert to a number.
class ZelBadCastException : public ZelException {
public:
    ZelBadCastException(const ZelString& message, i32 code = 0, void* data = nullptr);
    ~ZelBadCastException() override;
};

} // namespace Tavo
