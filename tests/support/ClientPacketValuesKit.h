#pragma once
// An admin client whose facade channels can be given a session handle without a network session,
// so that packets made by hand can run through a family analyzer, the facade's receive slots and
// the listener as they would on the dispatcher thread.
#include "support/AdminClientTestKit.h"

#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/Marlix_AdminClientFacade.h"
#include "DeviceClient/Marlix_AdminClientRepository.h"
#include "DeviceModel/VersionInfo.h"
#include "ZelFoundation/ZelMutexGuard.h"
#include "support/ByteVectors.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace KestromTest {

class HandBoundFacade : public Tavo::Marlix_AdminClientFacade {
public:
    using Tavo::Marlix_AdminClientFacade::Marlix_AdminClientFacade;

    // The channel's session is handle, and its device announced version.
    void bind(Tavo::i32 channel, Tavo::i32 handle, const Tavo::VersionInfo& version)
    {
        Tavo::ZelMutexGuard guard(&mutex());
        _handleMap.add(channel, handle);
        repositoryManager().setKey(handle, channel);
        repositoryManager().find(handle)->setPeerVersionInfo(version);
    }
};

class HandBoundClient : public Tavo::Marlix_AdminClient {
public:
    HandBoundFacade& bound() { return *static_cast<HandBoundFacade*>(facade()); }

protected:
    std::unique_ptr<Tavo::Marlix_AdminClientFacade> createFacade(
        Tavo::i32 maxSessions, Tavo::i32 idleTimeoutMs) override
    {
        return std::make_unique<HandBoundFacade>(this, maxSessions, idleTimeoutMs);
    }
};

// A recorder made by hand on 127.0.0.1: one connection, bytes read and written as they stand, every
// wait bounded. Used from the test's thread only.
class HandRecorder {
public:
    HandRecorder()
    {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t n = sizeof a;
        if (_listen < 0 || ::bind(_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(_listen, 1) != 0 || ::getsockname(_listen, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        _port = ntohs(a.sin_port);
    }
    HandRecorder(const HandRecorder&) = delete;
    HandRecorder& operator=(const HandRecorder&) = delete;
    ~HandRecorder()
    {
        if (_peer >= 0)
            ::close(_peer);
        if (_listen >= 0)
            ::close(_listen);
    }

    Tavo::u16 port() const { return _port; }

    bool accept(int timeoutMs = 10000)
    {
        if (!waitReadable(_listen, timeoutMs))
            return false;
        _peer = ::accept(_listen, nullptr, nullptr);
        return _peer >= 0;
    }
    // Exactly n bytes, or none when they do not come in time.
    std::optional<Bytes> read(std::size_t n, int timeoutMs = 10000)
    {
        Bytes out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0 || !waitReadable(_peer, static_cast<int>(left)))
                return std::nullopt;
            Tavo::u8 buffer[4096];
            const ssize_t got = ::recv(_peer, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0)
                return std::nullopt;
            out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }
    // One kind-2 packet, header included; echo requests of the client are skipped.
    std::optional<Bytes> readPacket2()
    {
        for (;;) {
            std::optional<Bytes> head = read(8);
            if (!head)
                return std::nullopt;
            const Tavo::u32 length = Tavo::u32((*head)[4]) | Tavo::u32((*head)[5]) << 8
                | Tavo::u32((*head)[6]) << 16 | Tavo::u32((*head)[7]) << 24;
            std::optional<Bytes> body = read(length);
            if (!body)
                return std::nullopt;
            if ((*head)[2] == 21 && (*head)[3] == 0)
                continue;
            return cat({*head, *body});
        }
    }
    bool write(const Bytes& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(_peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    static bool waitReadable(int fd, int timeoutMs)
    {
        pollfd entry {fd, POLLIN, 0};
        return ::poll(&entry, 1, timeoutMs) == 1;
    }

    int _listen = -1;
    int _peer = -1;
    Tavo::u16 _port = 0;
};

} // namespace KestromTest
