#pragma once
// A session handle the facade does not know.
#include "Quarn/Ostrel/OstrelException.h"

namespace Tavo {

class InvalidHandleException : public OstrelException {
public:
    explicit InvalidHandleException(const ZelString& message = u"InvalidHandleException");
    InvalidHandleException(const InvalidHandleException&) = default;
    InvalidHandleException& operator=(const InvalidHandleException&) = default;
    ~InvalidHandleException() override;
};

} // namespace Tavo
