/*
 * Gives the listening channel non-blocking sockets, and closes it in its own destructor, where
 * close still reaches onClose.
 */
#include "Quarn/NonBlockingServerSocketChannel.h"

#include "Quarn/NonBlockingSocketChannel.h"

namespace Tavo {

NonBlockingServerSocketChannel::~NonBlockingServerSocketChannel()
{
    close(false);
}

i32 NonBlockingServerSocketChannel::createSocket()
{
    return createNonBlockingSocket();
}

} // namespace Tavo
