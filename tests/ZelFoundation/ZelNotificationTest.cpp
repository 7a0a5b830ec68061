// kestrom-test: threaded
#include "ZelFoundation/ZelNotification.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelInvocation.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelNotificationCenter.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelThread.h"
#include "support/ByteVectors.h"
#include "support/ThreadWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace std::chrono_literals;

namespace {

using namespace KestromTest;

// Gives %@ and the notification text a fixed object name.
class Named : public ZelObject {
public:
    explicit Named(const char16_t* name)
        : _name(name)
    {
    }
    ZelString toString() const override { return _name; }

private:
    ZelString _name;
};

// An observer that records what it receives.
class Listener : public ZelObject {
public:
    explicit Listener(const char16_t* name)
        : _name(name)
    {
    }
    ZelString toString() const override { return _name; }
    void onNotification(const ZelNotification& n)
    {
        // Records each delivery as "name@text" so that tests compare plain strings.
        received.push_back(n.name().toUtf8() + "@" + n.toString().toUtf8());
    }

    std::vector<std::string> received;

private:
    ZelString _name;
};

// A stream over hand-made bytes.
struct Input {
    // bytes is declared before stream, so it is built first and the stream points into its data;
    // the member order must stay. The stream's size and capacity are both the byte count.
    explicit Input(Bytes b)
        : bytes(std::move(b))
        , stream(bytes.data(), static_cast<u32>(bytes.size()), static_cast<u32>(bytes.size()))
    {
    }
    Bytes bytes;
    ZelMemoryStream stream;
};

// ---- notifications ------------------------------------------------------------------------------

TEST(ZelNotificationTest, Texts)
{
    Named thing(u"\"w\"(12)");
    // The text is the quoted name, a colon, the object's toString, and the info in hexadecimal
    // within parentheses.
    EXPECT_EQ(ZelNotification(u"ZelThreadStartedNotification", &thing, 0).toString(),
        ZelString(u"\"ZelThreadStartedNotification\":\"w\"(12) (0x0)"));
    // A null object prints as (null).
    EXPECT_EQ(ZelNotification(u"N", nullptr, 0x1f).toString(), ZelString(u"\"N\":(null) (0x1f)"));
    // A thread's address travels in info whole.
    EXPECT_EQ(ZelNotification(u"N", nullptr, static_cast<intptr_t>(0x7f12345678a0)).toString(),
        ZelString(u"\"N\":(null) (0x7f12345678a0)"));
}

TEST(ZelNotificationTest, ThreadNotificationAboutARealThread)
{
    class Idle : public ZelThread {
    public:
        using ZelThread::ZelThread;
        std::atomic<bool> stop {false};

    protected:
        void run() override
        {
            while (!stop.load())
                std::this_thread::sleep_for(1ms);
        }
        void onStopRequested() override { stop.store(true); }
    } thread(u"w");
    ASSERT_TRUE(thread.start(true));
    // A thread prints as its quoted name followed by its threadId.
    EXPECT_EQ(ZelNotification(ZelThreadStartedNotification, &thread, 0).toString(),
        ZelString::formatted(u"\"ZelThreadStartedNotification\":\"w\"(%u) (0x0)", thread.threadId()));
    // The run loop ends only once onStopRequested has set stop, and waitUntilFinished waits for
    // that.
    thread.requestStop();
    thread.waitUntilFinished();
}

TEST(ZelNotificationTest, PostWithoutMatchingEntryDoesNothing)
{
    ZelNotificationCenter centre;
    Listener a(u"a");
    centre.addObserver(&a, &Listener::onNotification, u"Other", nullptr);
    centre.postNotification(ZelNotification(u"N", nullptr, 0));
    // Neither "N" nor "n" matches "Other", so nothing is delivered and no target is left busy.
    centre.postNotification(ZelNotification(u"n", nullptr, 0)); // names are case-sensitive
    EXPECT_TRUE(a.received.empty());
    EXPECT_EQ(centre.busyTargetCount(), 0u);
}

TEST(ZelNotificationTest, ObjectFilter)
{
    ZelNotificationCenter centre;
    Named x(u"X");
    Named y(u"Y");
    Listener any(u"any");
    Listener onlyX(u"onlyX");
    centre.addObserver(&any, &Listener::onNotification, u"N", nullptr);
    // onlyX is registered with &x as its filter, while any uses a null filter that accepts every
    // object.
    centre.addObserver(&onlyX, &Listener::onNotification, u"N", &x);

    centre.postNotification(ZelNotification(u"N", &x, 1));
    centre.postNotification(ZelNotification(u"N", &y, 2));
    // A notification with a null object reaches only the null-filter entry.
    centre.postNotification(ZelNotification(u"N", nullptr, 3));
    EXPECT_EQ(any.received,
        (std::vector<std::string> {"N@\"N\":X (0x1)", "N@\"N\":Y (0x2)", "N@\"N\":(null) (0x3)"}));
    EXPECT_EQ(onlyX.received, (std::vector<std::string> {"N@\"N\":X (0x1)"}));
}

TEST(ZelNotificationTest, DeliveryOrderAndCentreText)
{
    ZelNotificationCenter centre;
    Named x(u"X");
    std::vector<std::string> order;
    Listener a(u"a");
    Listener b(u"b");
    Listener c(u"c");
    auto note = [&order](const char* tag) {
        // Each call returns a handler that appends its tag, so the order of delivery can be read
        // from one vector.
        return [&order, tag](const ZelNotification&) { order.push_back(tag); };
    };
    // Observers are registered as c, a, b, yet delivery is a, b, c, which shows the order comes
    // from the entry keys.
    centre.addObserver(&c, note("c"), u"N", &x);
    centre.addObserver(&a, note("a"), u"N", nullptr);
    centre.addObserver(&b, note("b"), u"N", nullptr);
    centre.addObserver(&a, note("a2"), u"M", nullptr);

    centre.postNotification(ZelNotification(u"N", &x, 0));
    // Entries in key order (the null filter first), records in order of registration.
    EXPECT_EQ(order, (std::vector<std::string> {"a", "b", "c"}));
    // Each entry prints as its name and filter, followed by its observers' toString in order of
    // registration; entries are joined with ", ".
    EXPECT_EQ(centre.toString(),
        ZelString(u"[\"M\":(null)] = { [a] }, [\"N\":(null)] = { [a], [b] }, [\"N\":X] = { [c] }"));
    // A centre with no entries prints as an empty string.
    EXPECT_EQ(ZelNotificationCenter().toString(), ZelString());
}

TEST(ZelNotificationTest, HandlerMayPostAgainAndSeesItsBusyCount)
{
    ZelNotificationCenter centre;
    Listener a(u"a");
    std::vector<std::string> seen;
    // The first handler posts "second" from inside its own delivery, so busyCount for a is 1 in
    // the outer call and 2 in the nested one.
    centre.addObserver(
        &a,
        [&](const ZelNotification& n) {
            seen.push_back(n.name().toUtf8() + std::to_string(centre.busyCount(&a)));
            if (n.name() == ZelString(u"first"))
                centre.postNotification(ZelNotification(u"second", nullptr, 0));
        },
        u"first", nullptr);
    centre.addObserver(
        &a,
        [&](const ZelNotification& n) {
            seen.push_back(n.name().toUtf8() + std::to_string(centre.busyCount(&a)));
        },
        u"second", nullptr);

    centre.postNotification(ZelNotification(u"first", nullptr, 0));
    EXPECT_EQ(seen, (std::vector<std::string> {"first1", "second2"}));
    // Both nested deliveries have ended, so no target remains busy.
    EXPECT_EQ(centre.busyTargetCount(), 0u);
}

TEST(ZelNotificationTest, ThrowingHandlerEndsTheDeliveryAndTheCentreStaysUsable)
{
    ZelNotificationCenter centre;
    Listener a(u"a");
    Listener b(u"b");
    // The handler throws only on the first call, so later posts would run normally.
    int throws = 1;
    centre.addObserver(
        &a,
        [&](const ZelNotification&) {
            if (throws-- > 0)
                throw ZelException(u"handler", 3);
        },
        u"N", nullptr);
    centre.addObserver(&b, &Listener::onNotification, u"N", nullptr);

    // The exception leaves postNotification, and b, registered after a on the same entry, is never
    // reached.
    EXPECT_THROW(centre.postNotification(ZelNotification(u"N", nullptr, 0)), ZelException);
    EXPECT_TRUE(b.received.empty());
    // The busy count is cleared even though the delivery ended by throwing.
    EXPECT_EQ(centre.busyTargetCount(), 0u);
    // The lock is free again and removal does not wait for the abandoned delivery.
    centre.removeObserver(&b);
    centre.postNotification(ZelNotification(u"N", nullptr, 0));
    // b was removed and a no longer throws, so nothing is recorded.
    EXPECT_TRUE(b.received.empty());
}

TEST(ZelNotificationTest, RemovalFromOwnHandlerDoesNotWait)
{
    ZelNotificationCenter centre;
    Listener a(u"a");
    int calls = 0;
    centre.addObserver(
        &a,
        [&](const ZelNotification&) {
            ++calls;
            // Removing the observer from inside its own delivery must not wait on that delivery's
            // busy count, or the thread would wait on itself.
            centre.removeObserver(&a);
        },
        u"N", nullptr);
    centre.postNotification(ZelNotification(u"N", nullptr, 0));
    centre.postNotification(ZelNotification(u"N", nullptr, 0));
    // The second post finds no entry, so the handler runs only once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(centre.toString(), ZelString());
}

TEST(ZelNotificationTest, RemovalWaitsForADeliveryOnAnotherThread)
{
    ZelNotificationCenter centre;
    Listener a(u"a");
    std::atomic<bool> inHandler {false};
    std::atomic<bool> release {false};
    std::atomic<bool> handlerDone {false};
    centre.addObserver(
        &a,
        [&](const ZelNotification&) {
            inHandler.store(true);
            while (!release.load())
                std::this_thread::sleep_for(1ms);
            handlerDone.store(true);
        },
        u"N", nullptr);

    // The poster blocks inside the handler until release is set, keeping a busy.
    std::thread poster([&] { centre.postNotification(ZelNotification(u"N", nullptr, 0)); });
    while (!inHandler.load())
        std::this_thread::sleep_for(1ms);
    // A delivery in progress on another thread counts as one.
    EXPECT_EQ(centre.busyCount(&a), 1);

    std::atomic<bool> removed {false};
    std::atomic<pid_t> removerTid {0};
    bool doneWhenRemoved = false;
    std::thread remover([&] {
        removerTid.store(gettid());
        centre.removeObserver(&a);
        // This is read after removeObserver returns; true proves that the removal waited for the
        // handler to finish. join then makes the plain bool visible.
        doneWhenRemoved = handlerDone.load();
        removed.store(true);
    });
    // The remover is blocked in the removal, not merely slow to start.
    ASSERT_TRUE(Tavo::test::waitUntil([&] { return removerTid.load() != 0; }, 20s));
    // waitUntilAsleep shows the remover is asleep inside the removal, not merely slow to start.
    EXPECT_TRUE(Tavo::test::waitUntilAsleep(removerTid.load(), 20s));
    EXPECT_FALSE(removed.load());
    release.store(true);
    remover.join();
    poster.join();
    EXPECT_TRUE(doneWhenRemoved);
    EXPECT_EQ(centre.busyTargetCount(), 0u);
}

TEST(ZelNotificationTest, ConcurrentPosts)
{
    ZelNotificationCenter centre;
    Listener a(u"a");
    std::atomic<int> calls {0};
    centre.addObserver(
        &a, [&](const ZelNotification&) { ++calls; }, u"N", nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                centre.postNotification(ZelNotification(u"N", nullptr, i));
        });
    }
    for (auto& t : threads)
        t.join();
    // 4 threads × 500 posts = 2000 deliveries, none lost under concurrent posting.
    EXPECT_EQ(calls.load(), 2000);
    EXPECT_EQ(centre.busyTargetCount(), 0u);
}

TEST(ZelNotificationTest, DefaultCentreIsOneObject)
{
    EXPECT_NE(ZelNotificationCenter::defaultCenter(), nullptr);
    // Every call returns the same pointer.
    EXPECT_EQ(ZelNotificationCenter::defaultCenter(), ZelNotificationCenter::defaultCenter());
}

// ---- invocations --------------------------------------------------------------------------------

ZelInvocation makeInvocation(const char16_t* target, const char16_t* selector)
{
    ZelInvocation invocation;
    invocation.setTarget(target);
    invocation.setSelector(selector);
    return invocation;
}

TEST(ZelInvocationTest, NewInvocationHoldsAnEmptyArchive)
{
    ZelInvocation invocation;
    // A new invocation's arguments are an empty archive: just the header bytes, in a growable
    // stream with capacity 32.
    EXPECT_EQ(contents(invocation.argumentStream()), archiveHeader(0));
    EXPECT_EQ(invocation.argumentStream().capacity(), 32u);
    EXPECT_TRUE(invocation.argumentStream().isGrowable());
    // An empty target and selector print as ".()".
    EXPECT_EQ(invocation.toString(), ZelString(u".()"));
}

TEST(ZelInvocationTest, Texts)
{
    ZelInvocation plain = makeInvocation(u"T", u"s");
    EXPECT_EQ(plain.toString(), ZelString(u"T.s()"));

    ZelInvocation call = makeInvocation(u"Recorder", u"setChannel");
    // Arguments are archive items numbered from 1, and they print in item order.
    call.arguments().writeInt32(1, 3);
    call.arguments().writeBool(2, true);
    EXPECT_EQ(call.toString(), ZelString(u"Recorder.setChannel(3, true)"));

    ZelInvocation gap = makeInvocation(u"T", u"s");
    gap.arguments().writeInt32(1, 1);
    gap.arguments().writeInt32(3, 3);
    // Printing stops at the first missing item number, so item 3 after the gap at 2 is not shown.
    EXPECT_EQ(gap.toString(), ZelString(u"T.s(1)"));

    ZelInvocation all = makeInvocation(u"T", u"s");
    ZelArchive& a = all.arguments();
    a.writeBool(1, false);
    a.writeInt8(2, -5);
    a.writeUInt8(3, 200);
    a.writeInt16(4, -300);
    a.writeUInt16(5, 60000);
    a.writeInt32(6, -70000);
    a.writeUInt32(7, 4000000000u);
    a.writeFloat32(8, 1.5f);
    const u8 blob[] = {1, 2, 3};
    a.writeBinary(9, blob, sizeof blob);
    a.writeObject(10, ZelString(u"nested"));
    // Binary and object items print as placeholders rather than as their contents.
    EXPECT_EQ(all.toString(),
        ZelString(u"T.s(false, -5, 200, -300, 60000, -70000, 4000000000, 1.5, [binary], [object])"));
    // Printing moves neither the invocation's stream nor its archive.
    a.writeInt32(11, 11);
    EXPECT_EQ(all.toString(),
        ZelString(u"T.s(false, -5, 200, -300, 60000, -70000, 4000000000, 1.5, [binary], [object], 11)"));
}

TEST(ZelInvocationTest, StreamFormBytes)
{
    ZelInvocation invocation = makeInvocation(u"T", u"s");
    ZelMemoryStream out(64, true);
    invocation.writeTo(static_cast<ZelStream&>(out));
    // The stream form is each name as a 16-bit little-endian unit count followed by its bytes,
    // then the 32-bit size 0x1E = 30 and the 30 bytes of the empty archive.
    const Bytes expected
        = cat({{0x01, 0x00, 'T', 0x01, 0x00, 's', 0x1E, 0x00, 0x00, 0x00}, archiveHeader(0)});
    EXPECT_EQ(contents(out), expected);
}

// Items of the three types that have readers but no writers, made by hand.
TEST(ZelInvocationTest, StreamFormReadsWideValues)
{
    // The 30-byte header plus three 18-byte items gives 30 + 3 × 18 = 84, which matches the size
    // prefix written below.
    const Bytes arguments = cat({archiveHeader(30),
        {0x01, 0x08, 48, 0, 0, 0, 8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x02, 0x09, 66, 0, 0, 0, 8, 0, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
        {0x03, 0x0B, 0, 0, 0, 0, 8, 0, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F}});
    ASSERT_EQ(arguments.size(), 84u);
    // The input prefix holds the names "T" and "s" and then the size 84, followed by the archive.
    Input in(cat({{0x01, 0x00, 'T', 0x01, 0x00, 's', 84, 0x00, 0x00, 0x00}, arguments}));

    ZelInvocation invocation;
    invocation.readFrom(static_cast<ZelStream&>(in.stream));
    EXPECT_EQ(invocation.target(), ZelString(u"T"));
    EXPECT_EQ(invocation.selector(), ZelString(u"s"));
    EXPECT_EQ(contents(invocation.argumentStream()), arguments);
    EXPECT_EQ(invocation.toString(), ZelString(u"T.s(-1, 9223372036854775808, 0.25)"));
    i64 first = 0;
    // Item 1 also reads back through the typed reader as -1.
    EXPECT_TRUE(invocation.arguments().readInt64(1, first));
    EXPECT_EQ(first, -1);
}

TEST(ZelInvocationTest, ArchiveFormBytes)
{
    // Items 1 and 2 hold the names as string containers, and item 3 holds the argument bytes as a
    // 32-bit size and a binary item containing the 30-byte empty archive.
    const Bytes expected = cat({archiveHeader(30),
        // item 1: the target "T" as a string container
        archiveItem(1, 0, 63, 40), archiveItem(1, 5, 52, 2), {0x01, 0x00}, archiveItem(2, 12, 0, 1), {'T'},
        // item 2: the selector "s"
        archiveItem(2, 0, 96, 73), archiveItem(1, 5, 85, 2), {0x01, 0x00}, archiveItem(2, 12, 0, 1), {'s'},
        // item 3: the argument bytes, UINT32 size and BINARY bytes (an empty archive)
        archiveItem(3, 0, 0, 106), archiveItem(1, 7, 120, 4), {0x1E, 0x00, 0x00, 0x00},
        archiveItem(2, 12, 0, 30), archiveHeader(0)});
    ASSERT_EQ(expected.size(), 160u);

    ZelMemoryStream out(64, true);
    ZelArchive archive;
    // The second argument of attach is true for the archive written here and false for the one
    // only read back.
    archive.attach(out, true);
    makeInvocation(u"T", u"s").writeTo(archive);
    EXPECT_EQ(contents(out), expected);

    Input in(expected);
    ZelArchive reader;
    reader.attach(in.stream, false);
    ZelInvocation back;
    back.readFrom(reader);
    EXPECT_EQ(back.toString(), ZelString(u"T.s()"));
    EXPECT_EQ(contents(back.argumentStream()), archiveHeader(0));
}

TEST(ZelInvocationTest, CopiesAreDeepAndSurviveTheArchiveForm)
{
    ZelInvocation original = makeInvocation(u"Recorder", u"setChannel");
    original.arguments().writeInt32(1, 3);
    // The copy is deep, so later changes to the original's argument and selector do not reach it.
    ZelInvocation copy(original);
    original.arguments().writeInt32(1, 4);
    original.setSelector(u"other");
    EXPECT_EQ(copy.toString(), ZelString(u"Recorder.setChannel(3)"));

    ZelInvocation assigned;
    assigned = copy;
    // Self-assignment must leave the contents intact.
    assigned = assigned;
    EXPECT_EQ(assigned.toString(), ZelString(u"Recorder.setChannel(3)"));
    // The copy's archive is attached to its own bytes: writing grows them, not the original's.
    assigned.arguments().writeBool(2, true);
    EXPECT_EQ(copy.toString(), ZelString(u"Recorder.setChannel(3)"));
    EXPECT_EQ(assigned.toString(), ZelString(u"Recorder.setChannel(3, true)"));

    ZelMemoryStream bytes(64, true);
    ZelArchive archive;
    archive.attach(bytes, true);
    copy.writeTo(archive);

    // Items 1 and 2 are the names, item 3 the argument bytes as a memory stream.
    ZelString target;
    EXPECT_TRUE(archive.readObject(1, target));
    EXPECT_EQ(target, ZelString(u"Recorder"));
    // Steps into item 3 to read its size item, then pathOut returns to the outer level before
    // readFrom.
    archive.pathInto(3);
    u32 size = 0;
    EXPECT_TRUE(archive.readUInt32(1, size));
    EXPECT_EQ(size, copy.argumentStream().size());
    archive.pathOut();

    ZelInvocation back;
    back.readFrom(archive);
    EXPECT_EQ(back.target(), copy.target());
    EXPECT_EQ(back.selector(), copy.selector());
    EXPECT_EQ(contents(back.argumentStream()), contents(copy.argumentStream()));
    EXPECT_EQ(back.toString(), ZelString(u"Recorder.setChannel(3)"));
}

TEST(ZelInvocationTest, AbsentNamesLeaveFieldsAsTheyWere)
{
    ZelInvocation source;
    source.arguments().writeUInt8(1, 9);
    ZelMemoryStream bytes(64, true);
    ZelArchive archive;
    archive.attach(bytes, true);
    // Only item 3 is written, so items 1 and 2 are absent.
    archive.writeObject(3, source.argumentStream());

    ZelInvocation invocation = makeInvocation(u"keep", u"these");
    invocation.readFrom(archive);
    // The absent names leave "keep" and "these" in place, while the arguments come from item 3.
    EXPECT_EQ(invocation.toString(), ZelString(u"keep.these(9)"));
}

// Bytes that are not an archive, or not there, fail in order and leave empty arguments behind.
TEST(ZelInvocationTest, HostileStreamFormsFailInOrder)
{
    struct Row {
        const char* what;
        Bytes bytes;
    };
    // Rows in order: a size far past the input; 31 against a 30-byte header; 3 bytes that are no
    // archive; 5 bytes cut short; bad magic; a root link of 200 in 30 bytes; a name length of 16
    // with 1 byte present; cut inside the selector; no bytes at all.
    const Row rows[] = {
        {"size beyond the bytes", {0x01, 0x00, 'T', 0x01, 0x00, 's', 0xFF, 0xFF, 0xFF, 0xFF, 0x47}},
        {"size just beyond", cat({{0x01, 0x00, 'T', 0x01, 0x00, 's', 31, 0, 0, 0}, archiveHeader(0)})},
        {"argument bytes not an archive",
            {0x01, 0x00, 'T', 0x01, 0x00, 's', 0x03, 0x00, 0x00, 0x00, 1, 2, 3}},
        // The bytes that held the previous archive must not complete a short one.
        {"archive cut after its version byte",
            {0x01, 0x00, 'T', 0x01, 0x00, 's', 5, 0, 0, 0, 0x47, 0x91, 0x56, 0x63, 0x01}},
        {"bad magic", cat({{0x01, 0x00, 'T', 0x01, 0x00, 's', 30, 0, 0, 0, 0x48}, Bytes(29, 0)})},
        {"root link outside", cat({{0x01, 0x00, 'T', 0x01, 0x00, 's', 30, 0, 0, 0}, archiveHeader(200)})},
        {"name longer than the input", {0x10, 0x00, 'T'}},
        {"truncated", {0x01, 0x00, 'T', 0x01}},
        {"empty", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Input in(row.bytes);
        ZelInvocation invocation = makeInvocation(u"T", u"s");
        // Argument 1 is preloaded so that each row proves a failed read empties the arguments
        // rather than keeping them.
        invocation.arguments().writeInt32(1, 1);
        EXPECT_THROW(invocation.readFrom(static_cast<ZelStream&>(in.stream)), ZelException);
        // Still a working invocation with an empty argument archive.
        EXPECT_EQ(contents(invocation.argumentStream()), archiveHeader(0));
        invocation.setTarget(u"T");
        invocation.setSelector(u"s");
        invocation.arguments().writeInt32(1, 2);
        EXPECT_EQ(invocation.toString(), ZelString(u"T.s(2)"));
        // Copying still works after a failed read.
        ZelInvocation copy(invocation);
        EXPECT_EQ(copy.toString(), ZelString(u"T.s(2)"));
    }
}

TEST(ZelInvocationTest, ArchiveFormWithoutArgumentBytesFails)
{
    ZelMemoryStream bytes(64, true);
    ZelArchive archive;
    archive.attach(bytes, true);
    archive.writeObject(1, ZelString(u"T"));
    ZelInvocation invocation;
    try {
        // With no item 3 the read throws with the message ZelArchive::readHeader(), and the target
        // already read from item 1 stays.
        invocation.readFrom(archive);
        FAIL() << "no exception";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.message(), ZelString(u"ZelArchive::readHeader()"));
    }
    EXPECT_EQ(invocation.target(), ZelString(u"T"));
    // The failure leaves the arguments as an empty archive, as in HostileStreamFormsFailInOrder.
    EXPECT_EQ(contents(invocation.argumentStream()), archiveHeader(0));
}

// ---- the request/result call --------------------------------------------------------------------

struct Report {
    // One report for each onInvocationStatus call, with the result stream's position and bytes
    // copied at that moment.
    std::string target;
    u32 requestId;
    u32 status;
    u32 position;
    Bytes bytes;
};

class RecordingReceiver : public ZelInvocationReceiver {
public:
    void onInvocationStatus(
        const ZelString& target, u32 requestId, u32 status, ZelMemoryStream& result) override
    {
        Bytes bytes;
        // The result stream may never have been given a buffer, so its bytes are read only when it
        // is valid.
        if (result.isValid())
            bytes.assign(result.buffer(), result.buffer() + result.size());
        reports.push_back({target.toUtf8(), requestId, status, result.position(), bytes});
    }
    std::vector<Report> reports;
};

class Performer : public ZelObject {
public:
    std::function<bool(const ZelInvocation&, ZelMemoryStream&)> body;
    int calls = 0;
    bool perform(const ZelInvocation& invocation, ZelMemoryStream& result) override
    {
        ++calls;
        // Counts calls and delegates, so tests can set the outcome per row.
        return body(invocation, result);
    }
};

TEST(ZelInvokeWithResultTest, StatusesFollowPerform)
{
    struct Row {
        const char* what;
        std::function<bool(const ZelInvocation&, ZelMemoryStream&)> body;
        std::vector<u32> statuses;
        Bytes last;
    };
    // Every call first reports status 1 with no bytes. The final status is 2 after true, 4 after
    // false and 5 after a ZelException, whose bytes are the message length as 16 bits, 'x', then
    // the code 7 as 32 bits little-endian.
    const Row rows[] = {
        {"true", [](const ZelInvocation&, ZelMemoryStream&) { return true; }, {1, 2}, {}},
        {"false", [](const ZelInvocation&, ZelMemoryStream&) { return false; }, {1, 4}, {}},
        {"writes a result",
            [](const ZelInvocation&, ZelMemoryStream& result) {
                result.init(8, true);
                result.writeUInt16(0x0102);
                return true;
            },
            {1, 2}, {0x02, 0x01}},
        {"throws ZelException(\"x\", 7)",
            [](const ZelInvocation&, ZelMemoryStream&) -> bool { throw ZelException(u"x", 7); }, {1, 5},
            {0x01, 0x00, 0x78, 0x07, 0x00, 0x00, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Performer performer;
        performer.body = row.body;
        RecordingReceiver receiver;
        ZelInvocation invocation = makeInvocation(u"Recorder", u"s");
        performer.invokeWithResult(42, invocation, &receiver);
        EXPECT_EQ(performer.calls, 1);
        ASSERT_EQ(receiver.reports.size(), row.statuses.size());
        for (std::size_t i = 0; i < row.statuses.size(); ++i) {
            EXPECT_EQ(receiver.reports[i].status, row.statuses[i]);
            EXPECT_EQ(receiver.reports[i].target, "Recorder");
            EXPECT_EQ(receiver.reports[i].requestId, 42u);
            // Position 0 even after the result was written shows the stream is rewound before the
            // final report.
            EXPECT_EQ(receiver.reports[i].position, 0u);
        }
        EXPECT_TRUE(receiver.reports.front().bytes.empty());
        // The last report carries whatever the performer wrote, here the 16-bit value low byte
        // first.
        EXPECT_EQ(receiver.reports.back().bytes, row.last);
    }
}

TEST(ZelInvokeWithResultTest, WritingWithoutInitReportsTheRangeException)
{
    Performer performer;
    performer.body = [](const ZelInvocation&, ZelMemoryStream& result) {
        // Writing into a result stream that was never initialised throws, and that exception is
        // reported like any other.
        result.writeUInt8(1);
        return true;
    };
    RecordingReceiver receiver;
    performer.invokeWithResult(1, ZelInvocation(), &receiver);
    ASSERT_EQ(receiver.reports.size(), 2u);
    EXPECT_EQ(receiver.reports[1].status, 5u);
    const std::string message = "MemoryStream::reallocIfNeeded()";
    Bytes expected = {static_cast<u8>(message.size()), 0x00};
    expected.insert(expected.end(), message.begin(), message.end());
    expected.insert(expected.end(), {0, 0, 0, 0});
    // The expected bytes are the 16-bit message length, the message, then the code 0 as four
    // bytes.
    EXPECT_EQ(receiver.reports[1].bytes, expected);
}

TEST(ZelInvokeWithResultTest, NullReceiverPerformsAndReportsNothing)
{
    for (bool throws : {false, true}) {
        Performer performer;
        performer.body = [throws](const ZelInvocation&, ZelMemoryStream&) -> bool {
            if (throws)
                throw ZelException(u"x", 7);
            return true;
        };
        // With no receiver the body still runs once, and a ZelException it throws does not escape.
        performer.invokeWithResult(1, ZelInvocation(), nullptr);
        EXPECT_EQ(performer.calls, 1);
    }
}

TEST(ZelInvokeWithResultTest, OtherExceptionsEscapeAfterTheStartReport)
{
    Performer performer;
    performer.body = [](const ZelInvocation&, ZelMemoryStream&) -> bool { throw std::runtime_error("boom"); };
    RecordingReceiver receiver;
    // Exceptions other than ZelException leave invokeWithResult after the start report, and no
    // final status is sent.
    EXPECT_THROW(performer.invokeWithResult(3, ZelInvocation(), &receiver), std::runtime_error);
    ASSERT_EQ(receiver.reports.size(), 1u);
    EXPECT_EQ(receiver.reports[0].status, 1u);
}

} // namespace
