// kestrom-test: threaded
// The connector's name-service lookup gives up as soon as its cancel flag is raised.
#include "App/core/TarnisNameService.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Tavo;
using namespace Tavo::Kestrom;

TEST(TarnisNameServiceTest, ACancelledQueryReturnsLongBeforeItsTimeOut)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    std::atomic<bool> cancel {false};
    // A server that reads the whole request and never answers; the cancel comes after that.
    std::thread server([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        char request[77];
        size_t got = 0;
        while (peer >= 0 && got < sizeof request) {
            const ssize_t n = ::recv(peer, request + got, sizeof request - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        cancel = true;
        char byte;
        if (peer >= 0) {
            ::recv(peer, &byte, 1, 0); // until the client goes
            ::close(peer);
        }
    });

    TarnisNameService service;
    u32 found = 0;
    u16 ports[16] = {};
    const auto begin = std::chrono::steady_clock::now();
    const i32 result = service.query(u"127.0.0.1", port, u"recorder-1", found, ports, 16, &cancel);
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    server.join();
    ::close(listener);
    EXPECT_NE(result, 0);
    // The read would wait ten seconds without the cancel.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}
