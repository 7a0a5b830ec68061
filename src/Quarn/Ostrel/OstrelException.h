#pragma once
// Base of the network framework's own failures (code 0, no data); the message names the
// operation that failed.
#include "ZelFoundation/ZelException.h"

namespace Tavo {

class OstrelException : public ZelException {
public:
    explicit OstrelException(const ZelString& message = u"OstrelException");
    OstrelException(const OstrelException&) = default;
    OstrelException& operator=(const OstrelException&) = default;
    ~OstrelException() override;
};

} // namespace Tavo
