#pragma once
// Who a listening session context tells about incoming connections.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

class SessionContext;
class SocketChannel;

// setContext during listen on the caller's thread; the others on the dispatcher thread.
class Acceptor {
public:
    Acceptor() = default;
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;
    virtual ~Acceptor();

    virtual void setContext(SessionContext* context) = 0;
    // channel holds the accepted connection; it belongs to the dispatcher.
    virtual void acceptCompleted(SocketChannel* channel) = 0;
    // A connection that could not be given a channel: the acceptor closes descriptor.
    virtual void acceptFailed(i32 descriptor) = 0;
};

} // namespace Tavo
