#pragma once
// A listening IPv4 socket that hands accepted connections to SocketChannel objects.
#include "Quarn/NetworkChannel.h"
#include "Quarn/SocketAddress.h"

#include <netinet/in.h>

namespace Tavo {

class SocketChannel;

class ServerSocketChannel : public NetworkChannel {
public:
    ServerSocketChannel() = default;
    ~ServerSocketChannel() override;

    i32 createSocket() override;
    void onClose() override;
    // accept with the peer into peer; the new descriptor or -1 (last error set).
    virtual i32 acceptSocket(sockaddr_in& peer);

    // Binds (address in network order, 0 = every interface; port 0 = one the system chooses, read
    // back) and listens. The local address is this machine's with the bound port.
    void bindAndListen(u16 port, i32 backlog, u32 address);
    // The next pending connection goes into channel. Throws SocketException when not bound
    // ("ServerSocketChannel::accept:isBound", code 0) or when accepting fails
    // ("ServerSocketChannel::accept:isInvalidFd").
    void accept(SocketChannel& channel);
    void setReuseAddress(bool flag);
    const SocketAddress& localAddress() const { return _local; }
    bool isBound() const { return _bound; }

protected:
    SocketAddress _local;
    bool _bound = false;
};

} // namespace Tavo
