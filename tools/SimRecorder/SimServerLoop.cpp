/*
 * Runs a loopback TCP server on a single background thread: start binds a listener and a
 * non-blocking self-pipe, then run polls the pipe, the listener and every connection in rounds.
 * Each round empties the pipe, runs tasks posted from other threads, flushes and reads the
 * connections, accepts at most one newcomer, and finally hands dead connections to onClosed and
 * frees them. Output is queued per connection and written without blocking, and reading stops
 * while a connection is paused or backlogged. stop raises the flag, wakes the loop through the
 * pipe and joins the thread before closing any descriptor.
 */
#include "SimRecorder/SimServerLoop.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tavo::Sim {

SimServerLoop::SimServerLoop(std::string threadName)
    : _threadName(std::move(threadName))
{
}

SimServerLoop::~SimServerLoop()
{
    stop();
}

bool SimServerLoop::start(u16 port)
{
    // A second start fails while the thread exists; once stop has joined it, start may bind again.
    if (_running.load() || _thread.joinable())
        return false;
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads the bound address back, so port 0 reports the port the system picked.
    socklen_t length = sizeof address;
    int pipeEnds[2];
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 64) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(listener);
        return false;
    }
    _listener = listener;
    _wakeRead = pipeEnds[0];
    {
        std::lock_guard<std::mutex> guard(_postLock);
        // Written under _postLock because wake reads _wakeWrite from other threads.
        _wakeWrite = pipeEnds[1];
    }
    _port.store(ntohs(address.sin_port));
    _stopping.store(false);
    _running.store(true);
    _thread = std::thread([this] { run(); });
    return true;
}

void SimServerLoop::stop()
{
    if (!_thread.joinable())
        return;
    _stopping.store(true);
    wake();
    // The thread is joined before any descriptor closes, so no handler runs on one being closed;
    // connections still open here are closed without onClosed.
    _thread.join();
    for (auto& connection : _connections) {
        if (connection->fd >= 0)
            ::close(connection->fd);
    }
    _connections.clear();
    ::close(_listener);
    ::close(_wakeRead);
    _listener = _wakeRead = -1;
    {
        std::lock_guard<std::mutex> guard(_postLock);
        ::close(_wakeWrite);
        _wakeWrite = -1;
        // Tasks posted but not yet run are discarded.
        _posted.clear();
    }
    _running.store(false);
}

void SimServerLoop::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> guard(_postLock);
        _posted.push_back(std::move(task));
    }
    // Called after the guard is released: wake takes the same non-recursive mutex.
    wake();
}

void SimServerLoop::wake()
{
    std::lock_guard<std::mutex> guard(_postLock);
    if (_wakeWrite >= 0) {
        const char byte = 1;
        // The pipe is non-blocking; when it is full a wake-up is already pending, so a failed
        // write loses nothing.
        [[maybe_unused]] ssize_t n = ::write(_wakeWrite, &byte, 1);
    }
}

void SimServerLoop::onAccepted(Connection&) { }

void SimServerLoop::onClosed(Connection&) { }

void SimServerLoop::send(Connection& connection, const Bytes& bytes)
{
    // Bytes sent after a close has begun are dropped.
    if (connection.dead || connection.draining || connection.closeWhenFlushed)
        return;
    connection.output.insert(connection.output.end(), bytes.begin(), bytes.end());
    // Writes as much as the socket takes now; the rest waits for POLLOUT.
    flush(connection);
}

void SimServerLoop::closeAfterFlush(Connection& connection)
{
    if (connection.dead)
        return;
    connection.closeWhenFlushed = true;
    flush(connection);
}

void SimServerLoop::closeNow(Connection& connection, bool reset)
{
    if (connection.dead)
        return;
    if (reset) {
        // Linger on with timeout 0 makes close discard unsent data and send an RST.
        linger hard {1, 0};
        ::setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(connection.fd);
    connection.fd = -1;
    connection.output.clear();
    // The connection stays in the list until the end of the round, where onClosed runs and it is
    // freed.
    connection.dead = true;
}

std::vector<SimServerLoop::Connection*> SimServerLoop::connections()
{
    std::vector<Connection*> open;
    for (auto& connection : _connections) {
        if (!connection->dead)
            open.push_back(connection.get());
    }
    return open;
}

void SimServerLoop::flush(Connection& connection)
{
    while (!connection.dead && !connection.output.empty()) {
        ssize_t n = ::send(connection.fd, connection.output.data(), connection.output.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // A partial write keeps the tail: 100 bytes queued and 60 sent leave 40 for the next
            // POLLOUT.
            connection.output.erase(connection.output.begin(), connection.output.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // A zero return or any other error ends the connection without an RST.
        closeNow(connection, false);
        return;
    }
    if (!connection.dead && connection.closeWhenFlushed && !connection.draining) {
        // A FIN, then read until the peer hangs up: closing with unread input would send an RST.
        ::shutdown(connection.fd, SHUT_WR);
        connection.draining = true;
    }
}

void SimServerLoop::acceptOne()
{
    // A failed accept is ignored; the listener is polled again next round.
    int fd = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto connection = std::make_unique<Connection>();
    connection->id = _nextId++;
    connection->fd = fd;
    _connections.push_back(std::move(connection));
    onAccepted(*_connections.back());
}

void SimServerLoop::readFrom(Connection& connection)
{
    u8 chunk[65536];
    for (;;) {
        ssize_t n = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            if (connection.draining)
                continue;
            connection.input.insert(connection.input.end(), chunk, chunk + n);
            // onInput may leave an incomplete message in input; it is seen again with the next
            // chunk.
            onInput(connection);
            // A peer that sends without reading the replies waits in the kernel.
            if (connection.dead || backlogged(connection))
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Hang-up or reset: what arrived before it has been handled.
        closeNow(connection, false);
        return;
    }
}

bool SimServerLoop::backlogged(const Connection& connection)
{
    // kMaxBacklog is 1 << 20, so 1048576 queued bytes already count as backlogged.
    return connection.output.size() >= kMaxBacklog;
}

void SimServerLoop::run()
{
    {
        // Linux thread names hold at most 15 characters plus the terminator.
        std::string name = _threadName.substr(0, 15);
        pthread_setname_np(pthread_self(), name.c_str());
    }
    std::vector<pollfd> entries;
    std::vector<Connection*> polled;
    while (!_stopping.load()) {
        entries.clear();
        polled.clear();
        // Entry 0 is the wake pipe and entry 1 the listener, so connection i sits at entries[i +
        // 2].
        entries.push_back({_wakeRead, POLLIN, 0});
        entries.push_back({_listener, POLLIN, 0});
        for (auto& connection : _connections) {
            // Without POLLIN the data stays in the kernel; poll still reports POLLHUP and POLLERR.
            short events = connection->paused || backlogged(*connection) ? 0 : POLLIN;
            if (!connection->output.empty())
                events |= POLLOUT;
            entries.push_back({connection->fd, events, 0});
            polled.push_back(connection.get());
        }
        // No timeout: only a wake-up or a socket event ends the wait.
        int rc = ::poll(entries.data(), entries.size(), -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (entries[0].revents != 0) {
            char sink[64];
            // Reading until empty folds any number of wakes into one round.
            while (::read(_wakeRead, sink, sizeof sink) > 0) { }
        }
        if (_stopping.load())
            break;
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> guard(_postLock);
            // Swapping lets other threads post while tasks run; those posted meanwhile run next
            // round.
            tasks.swap(_posted);
        }
        for (auto& task : tasks)
            task();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Connection& connection = *polled[i];
            const short revents = entries[i + 2].revents;
            if (connection.dead || revents == 0)
                continue;
            // On POLLERR, flush's send surfaces the error and closes the connection.
            if (revents & (POLLOUT | POLLERR)) {
                flush(connection);
                // Requests held while the replies backed up.
                if (!connection.dead && !connection.input.empty() && !backlogged(connection))
                    onInput(connection);
            }
            if (!connection.dead && (revents & (POLLIN | POLLHUP | POLLERR)))
                readFrom(connection);
        }
        // At most one accept per round; a further pending connection keeps the listener readable.
        if (entries[1].revents & POLLIN)
            acceptOne();
        for (auto it = _connections.begin(); it != _connections.end();) {
            if ((*it)->dead) {
                // onClosed runs on the loop thread before the Connection is freed, so pointers
                // from connections() are invalid afterwards.
                onClosed(**it);
                it = _connections.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace Tavo::Sim
