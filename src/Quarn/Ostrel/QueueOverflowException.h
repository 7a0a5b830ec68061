#pragma once
// A packet that does not fit into the session's send queue.
#include "Quarn/Ostrel/OstrelException.h"

namespace Tavo {

class QueueOverflowException : public OstrelException {
public:
    explicit QueueOverflowException(const ZelString& message = u"QueueOverflowException");
    QueueOverflowException(const QueueOverflowException&) = default;
    QueueOverflowException& operator=(const QueueOverflowException&) = default;
    ~QueueOverflowException() override;
};

} // namespace Tavo
