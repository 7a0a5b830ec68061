// The dispatcher's own rules, with the socket work faked: starting that fails can be retried,
// stopping resets the contexts without telling their sessions, registration hands out each
// channel and context once and gives back a channel it could not use.
#include "support/WendleTestSession.h"

#include "Quarn/NonBlockingSocketChannel.h"
#include "Quarn/Wendle/Dispatcher.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::test;

namespace {

class FakeDispatcher : public Dispatcher {
public:
    FakeDispatcher(i32 sessions, i32 channels)
        : Dispatcher(sessions, 0, 4096, 1024)
        , _channels(static_cast<std::size_t>(channels))
    {
    }
    SocketChannel* acquireChannel(bool open) override
    {
        for (auto& channel : _channels) {
            if (!channel.isOpen()) {
                if (open)
                    channel.open();
                return &channel;
            }
        }
        return nullptr;
    }
    ServerSocketChannel* acquireServerChannel() override { return nullptr; }
    bool startImpl() override
    {
        ++starts;
        return startResult;
    }
    void stopImpl() override { ++stops; }
    void onSendRequest(SessionContextImpl*, Packet*) override { }
    void onReceiveRequest(SessionContextImpl*, Packet*) override { }
    void onConnectRequest(SessionContextImpl*, const SocketAddress&) override { }
    void onAcceptRequest(SessionContextImpl*) override { }
    void onCloseRequest(SessionContextImpl*) override { }

    bool startResult = true;
    int starts = 0;
    int stops = 0;
    std::vector<NonBlockingSocketChannel> _channels;
};

TEST(Dispatcher, AFailedStartLeavesItStoppedAndCanBeRetried)
{
    FakeDispatcher dispatcher(1, 1);
    dispatcher.startResult = false;
    EXPECT_FALSE(dispatcher.start());
    EXPECT_FALSE(dispatcher.isStarted());
    dispatcher.stop();
    EXPECT_EQ(dispatcher.stops, 0);

    dispatcher.startResult = true;
    EXPECT_TRUE(dispatcher.start());
    EXPECT_TRUE(dispatcher.start());
    EXPECT_EQ(dispatcher.starts, 2);
    EXPECT_TRUE(dispatcher.isStarted());
}

TEST(Dispatcher, StopResetsEveryContextWithoutTellingTheSessions)
{
    FakeDispatcher dispatcher(2, 2);
    ASSERT_TRUE(dispatcher.start());
    RecordingSession session;
    ASSERT_TRUE(dispatcher.registerConnect(&session, 30000, 5));
    SessionContextImpl* context = dispatcher.context(0);
    EXPECT_EQ(session.context(), context);
    EXPECT_FALSE(context->isReleased());
    EXPECT_TRUE(context->isProtected());
    EXPECT_EQ(context->userValue(), 5);
    EXPECT_TRUE(context->channel()->isOpen());

    dispatcher.stop();
    EXPECT_EQ(dispatcher.stops, 1);
    EXPECT_TRUE(context->isReleased());
    EXPECT_FALSE(context->channel()->isOpen());
    EXPECT_TRUE(session.events().empty());
    EXPECT_FALSE(dispatcher.isStarted());
}

TEST(Dispatcher, RegistrationHandsOutEachContextOnceAndReturnsAnUnusedChannel)
{
    // More channels than contexts: the channel opened for a connect that finds no context must
    // not stay taken.
    FakeDispatcher dispatcher(1, 2);
    RecordingSession first, second;
    ASSERT_TRUE(dispatcher.registerConnect(&first, 30000, 0));
    EXPECT_FALSE(dispatcher.registerConnect(&second, 30000, 0));
    EXPECT_FALSE(dispatcher._channels[1].isOpen());
    EXPECT_EQ(second.context(), nullptr);

    // attach wants the context at its index released.
    EXPECT_FALSE(dispatcher.attach(&second, 0, 30000));
    EXPECT_FALSE(dispatcher.attach(&second, 7, 30000));
    dispatcher.context(0)->reset();
    EXPECT_TRUE(dispatcher.attach(&second, 0, 30000));
    EXPECT_EQ(second.context(), dispatcher.context(0));

    EXPECT_FALSE(dispatcher.registerAccepted(&first, nullptr, 30000));
}

} // namespace
