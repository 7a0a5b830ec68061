#pragma once
// What the dispatcher and a session context know of a session: the completions they report and
// the few values of the session they read to decide how bytes travel.
#include "Quarn/Wendle/SessionState.h"
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

class SessionContext;

// The completions run on the dispatcher thread; setContext during registration on the caller's
// thread; sendKind/setSendKind under the context's send lock; filterPacket on the sender's thread
// with no context lock held.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session();

    virtual void setContext(SessionContext* context) = 0;
    virtual void connectCompleted() = 0;
    virtual void connectionFailed() = 0;
    virtual void disconnected() = 0;
    virtual void errorOccurred(i32 code) = 0;
    // A queued entry whose type tag is not -1 has been written.
    virtual void sendComplete(i32 unused, i32 type) = 0;
    // The bytes asked for have arrived; true: read again at once.
    virtual bool receiveComplete(i32 unused) = 0;
    virtual void handshakeCompleted() = 0;
    virtual void handshakeFailed() = 0;
    virtual void handshake2Completed() = 0;
    virtual void handshake2Failed() = 0;

    virtual bool isReleased() const = 0;
    virtual SessionState state() const = 0;
    virtual i32 securityMode() const = 0;
    virtual i32 receiveState() const = 0;
    virtual i32 sendKind() const = 0;
    virtual void setReleased(bool released) = 0;
    virtual void setState(SessionState state) = 0;
    virtual void setSecurityMode(i32 mode) = 0;
    virtual void setReceiveState(i32 state) = 0;
    virtual void setSendKind(i32 kind) = 0;
    // False withdraws a packet just queued with this declared type.
    virtual bool filterPacket(i32 type);
};

} // namespace Tavo
