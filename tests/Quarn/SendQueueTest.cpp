// The send queue: entry layout, space accounting, hand-out order, rollback, and a comparison
// with a plain model of its arithmetic.
// kestrom-test: threaded
#include "Quarn/Wendle/SendQueue.h"
#include "ZelFoundation/ZelRangeException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <random>
#include <thread>
#include <vector>

using namespace Tavo;

namespace {

using Bytes = std::vector<u8>;

// A packet whose unsent bytes are exactly bytes.
void load(Packet& p, const Bytes& bytes)
{
    // PTYPE_NONE with markEnd leaves position 0 and remains equal to the byte count, so the queue
    // takes exactly these bytes.
    p.begin(0, Packet::PTYPE_NONE);
    if (!bytes.empty())
        p.write(bytes.data(), static_cast<u32>(bytes.size()));
    p.markEnd();
}

// Bytes run seed, seed+1, … and wrap mod 256, so different seeds tell entries apart.
Bytes pattern(u32 length, u8 seed)
{
    Bytes b(length);
    for (u32 i = 0; i < length; ++i)
        b[i] = static_cast<u8>(seed + i);
    return b;
}

Bytes unsent(Packet& view)
{
    return Bytes(view.buffer() + view.position(), view.buffer() + view.position() + view.remains());
}

TEST(SendQueueTest, EntryLayoutIsFlagTypeLengthThenTheBytes)
{
    SendQueue q(1024);
    Packet p;
    load(p, {0xAA, 0xBB, 0xCC});
    // Only BB CC from position 1 are queued, and push leaves the packet's position where it was.
    p.seek(1); // only the unsent bytes are queued
    ASSERT_TRUE(q.push(p, 0x01020304, true));
    EXPECT_EQ(p.position(), 1u);
    load(p, {0x55});
    ASSERT_TRUE(q.push(p, -1, true));
    const Bytes expected {
        0x01, 0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 0x00, 0x00, 0xBB, 0xCC, // copy, type, 2 bytes
        0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x55, // copy, type -1, 1 byte
    };
    EXPECT_EQ(Bytes(q.buffer(), q.buffer() + expected.size()), expected);
    // The two entries take 11 + 10 = 21 bytes; freeSpace also holds back 10 bytes.
    EXPECT_EQ(q.freeSpace(), 1024u - 21 - 10);
}

TEST(SendQueueTest, SpaceChecksOfAnEmptyQueueOf1024Bytes)
{
    SendQueue q(1024);
    // 1014 is 1024 minus the 10-byte reserve.
    EXPECT_EQ(q.freeSpace(), 1014u);
    EXPECT_TRUE(q.canPut(1014));
    EXPECT_FALSE(q.canPut(1015));
    EXPECT_FALSE(q.canPut(0xFFFFFFFF));
    Packet p;
    load(p, pattern(1015, 0));
    // A 1015-byte entry needs 1024 bytes, which reaches the end and is refused; 1014 needs 1023
    // and fits.
    EXPECT_FALSE(q.push(p, 0, true));
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.freeSpace(), 1014u);
    load(p, pattern(1014, 0));
    EXPECT_TRUE(q.push(p, 0, true));
    // After the 1023-byte entry only 1 byte remains, which is below the reserve, so freeSpace is 0
    // and even canPut(0) fails.
    EXPECT_EQ(q.freeSpace(), 0u);
    EXPECT_FALSE(q.canPut(0));
    load(p, {1});
    EXPECT_FALSE(q.push(p, 0, true));
    EXPECT_EQ(q.count(), 1u);
}

TEST(SendQueueTest, SpaceBehindAHandedOutEntryComesBackOnlyWhenTheQueueDrains)
{
    SendQueue q(100);
    Packet p;
    load(p, pattern(20, 1));
    ASSERT_TRUE(q.push(p, 0, true)); // A: 29 bytes
    i32 type = 99;
    Packet* a = q.frontPacket(type);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(type, 0);
    load(p, pattern(10, 2));
    ASSERT_TRUE(q.push(p, 1, true)); // B: 19 bytes
    ASSERT_TRUE(q.push(p, 2, true)); // C: 19 bytes
    // A, B and C take 29 + 19 + 19 = 67 bytes, leaving 100 - 67 - 10 = 23.
    EXPECT_EQ(q.freeSpace(), 100u - 67 - 10);
    q.pop(type);
    EXPECT_EQ(q.freeSpace(), 100u - 67 - 10) << "popping A gives nothing back";
    // 38 bytes queued in 100, yet 34 more do not fit: room is counted from the write position.
    Packet big;
    load(big, pattern(25, 0));
    // The 25-byte packet needs 34 bytes, and 67 + 34 would pass the end at 100.
    EXPECT_FALSE(q.push(big, 3, true));
    Packet* b = q.frontPacket(type);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(unsent(*b), pattern(10, 2));
    q.pop(type);
    ASSERT_NE(q.frontPacket(type), nullptr);
    EXPECT_EQ(type, 2);
    q.pop(type);
    EXPECT_TRUE(q.isEmpty());
    // Once both positions meet after the last pop they return to 0, and all 90 bytes above the
    // reserve are free again.
    EXPECT_EQ(q.freeSpace(), 90u);
    ASSERT_TRUE(q.push(p, 4, true));
    // buffer()[1] is the low byte of the new entry's type, 4.
    EXPECT_EQ(q.buffer()[1], 4) << "the next entry starts at offset 0";
}

TEST(SendQueueTest, FrontViewHasExactlyTheEntryBytesAndSurvivesPartialWrites)
{
    SendQueue q(256);
    i32 type = 7;
    // An empty queue returns null and leaves type as it was.
    EXPECT_EQ(q.frontPacket(type), nullptr);
    EXPECT_EQ(type, 7);
    Packet p;
    load(p, pattern(40, 3));
    ASSERT_TRUE(q.push(p, 13, true));
    load(p, pattern(4, 9)); // the sender reuses its packet at once
    Packet* view = q.frontPacket(type);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(type, 13);
    EXPECT_EQ(view->remains(), 40u);
    EXPECT_EQ(unsent(*view), pattern(40, 3));
    // The view is bounded to the entry's 40 bytes.
    EXPECT_THROW(view->readBytes(Bytes(41).data(), 41), ZelRangeException);
    // A partial write: the writer advances the view; asking again gives the rest.
    view->seek(15);
    Packet* again = q.frontPacket(type);
    // Asking again returns the same view with its advanced position, not a fresh one.
    EXPECT_EQ(again, view);
    EXPECT_EQ(again->remains(), 25u);
    EXPECT_EQ(type, 13);
    q.pop(type);
    EXPECT_EQ(q.frontPacket(type), nullptr);
}

TEST(SendQueueTest, RollbackWithdrawsAHeaderPartTogetherWithItsPayload)
{
    SendQueue q(512);
    Packet p;
    load(p, pattern(30, 1));
    ASSERT_TRUE(q.push(p, 0, true));
    const u32 free = q.freeSpace();
    // The 8-byte header goes in as type -1. payload then re-extends the packet and positions at
    // offset 8, so the 20 body bytes go in as type 80.
    p.begin(80, Packet::PTYPE_NEW).fill(5, 20);
    p.finish();
    p.expectHeader();
    ASSERT_TRUE(q.push(p, -1, true));
    p.payload();
    ASSERT_TRUE(q.push(p, 80, true));
    EXPECT_EQ(q.count(), 3u);
    EXPECT_EQ(q.priorityCount(), 1u);
    // A type -1 push followed by a push of another type forms one record, so both entries and
    // their bytes are withdrawn together.
    q.rollback();
    EXPECT_EQ(q.count(), 1u);
    EXPECT_EQ(q.priorityCount(), 0u);
    EXPECT_EQ(q.freeSpace(), free);
    // After a rollback, no record is left to withdraw until the next push.
    q.rollback(); // nothing left to withdraw
    EXPECT_EQ(q.count(), 1u);
    // The first entry is untouched and the queue drains to offset 0.
    i32 type;
    Packet* view = q.frontPacket(type);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(unsent(*view), pattern(30, 1));
    q.pop(type);
    // 502 is 512 - 10: the drained queue starts again at offset 0.
    EXPECT_EQ(q.freeSpace(), 502u);
}

TEST(SendQueueTest, PriorityCountFollowsTypes5_13And80)
{
    const struct {
        i32 type;
        u32 priority;
    } cases[] = {{5, 1}, {13, 1}, {80, 1}, {0, 0}, {-1, 0}, {81, 0}, {20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SendQueue q(128);
        Packet p;
        load(p, {1, 2});
        ASSERT_TRUE(q.push(p, c.type, true));
        EXPECT_EQ(q.priorityCount(), c.priority);
        q.rollback();
        EXPECT_EQ(q.priorityCount(), 0u);
        ASSERT_TRUE(q.push(p, c.type, true));
        i32 type;
        ASSERT_NE(q.frontPacket(type), nullptr);
        q.pop(type);
        EXPECT_EQ(q.priorityCount(), 0u);
        EXPECT_TRUE(q.isEmpty());
    }
}

TEST(SendQueueTest, ResetEmptiesAndTheNextPushStartsAtOffset0)
{
    SendQueue q(128);
    Packet p;
    load(p, {1, 2, 3});
    ASSERT_TRUE(q.push(p, 80, true));
    ASSERT_TRUE(q.push(p, 0, true));
    i32 type;
    ASSERT_NE(q.frontPacket(type), nullptr);
    q.reset();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.priorityCount(), 0u);
    // 118 is 128 - 10; reset also clears the record that rollback would withdraw.
    EXPECT_EQ(q.freeSpace(), 118u);
    EXPECT_EQ(q.frontPacket(type), nullptr);
    q.rollback();
    EXPECT_EQ(q.count(), 0u);
    load(p, {9});
    ASSERT_TRUE(q.push(p, 6, true));
    // Flag 1 (copy), type 6 and length 1, both little-endian, then the byte 9, all from offset 0.
    EXPECT_EQ(Bytes(q.buffer(), q.buffer() + 10), (Bytes {1, 6, 0, 0, 0, 1, 0, 0, 0, 9}));
}

TEST(SendQueueTest, ReferenceEntryPointsAtTheCallersBufferAndTakesAnAddressOfSpace)
{
    SendQueue q(64);
    Packet p;
    load(p, pattern(200, 4)); // far larger than the queue: only its address is queued
    // With false, only p's address is queued, so p's buffer must stay alive and unchanged until
    // the entry is popped.
    ASSERT_TRUE(q.push(p, 3, false));
    // A reference entry takes its 9-byte prefix plus one pointer.
    EXPECT_EQ(q.freeSpace(), 64u - 9 - sizeof(void*) - 10);
    EXPECT_EQ(q.buffer()[0], 0) << "reference flag";
    i32 type;
    Packet* view = q.frontPacket(type);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(view->buffer(), p.buffer());
    EXPECT_EQ(view->remains(), 200u);
    q.pop(type);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.freeSpace(), 54u);
}

TEST(SendQueueTest, GrowableQueueGrowsUpToItsCapacityAndKeepsTheFrontViewOnItsBytes)
{
    // The queue grows up to 4096 starting from 64, and freeSpace is counted against the 4096
    // limit: 4096 - 10 = 4086.
    SendQueue q(4096, true, 64);
    EXPECT_EQ(q.capacity(), 64u);
    EXPECT_EQ(q.freeSpace(), 4086u);
    Packet p;
    load(p, pattern(40, 1));
    ASSERT_TRUE(q.push(p, 0, true));
    i32 type;
    Packet* view = q.frontPacket(type);
    ASSERT_NE(view, nullptr);
    view->seek(10);
    view->setPacketLength(30); // a cut limit, as for a secure first part
    load(p, pattern(1000, 2));
    ASSERT_TRUE(q.push(p, 0, true));
    EXPECT_GT(q.capacity(), 1000u);
    // Growth keeps the handed-out view's position and cut length on the same bytes.
    EXPECT_EQ(view->position(), 10u);
    EXPECT_EQ(view->packetLength(), 30);
    const Bytes first = pattern(40, 1);
    EXPECT_EQ(unsent(*view), Bytes(first.begin() + 10, first.begin() + 30));
    // The two entries take 49 + 1009 = 1058 bytes; 1058 + 3038 = 4096 reaches the limit and is
    // refused, while 3028 + 9 ends at 4095 and fits.
    load(p, pattern(3029, 0)); // 1058 bytes queued: 3029 + 9 reaches the capacity
    EXPECT_FALSE(q.push(p, 0, true));
    load(p, pattern(3028, 0));
    EXPECT_TRUE(q.push(p, 0, true));
    EXPECT_EQ(q.capacity(), 4096u);
    q.reset();
    // reset returns the storage to its initial 64 bytes.
    EXPECT_EQ(q.capacity(), 64u);
}

// The dispatcher writes from the view outside the queue's lock, so neither growth nor a reset
// may move or overwrite the bytes under it before its pop.
TEST(SendQueueTest, HandedOutViewKeepsItsBytesUntilItsPop)
{
    enum Act { Grow, Reset };
    struct Case {
        const char* name;
        bool growable;
        Act act;
    };
    const Case cases[] = {
        {"growth", true, Grow},
        {"reset of a growable queue", true, Reset},
        {"reset of a fixed queue", false, Reset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendQueue q(4096, c.growable, 64);
        Packet p;
        const Bytes first = pattern(40, 1);
        load(p, first);
        ASSERT_TRUE(q.push(p, 5, true));
        i32 type = 0;
        Packet* view = q.frontPacket(type);
        ASSERT_NE(view, nullptr);
        view->seek(10);
        const u8* const writing = view->buffer();
        if (c.act == Reset)
            q.reset();
        load(p, pattern(1000, 2));
        ASSERT_TRUE(q.push(p, 0, true));
        // What a writer already holds is still the entry, where it left it.
        EXPECT_EQ(Bytes(writing, writing + 40), first);
        EXPECT_EQ(view->buffer(), writing);
        EXPECT_EQ(unsent(*view), Bytes(first.begin() + 10, first.end()));
        q.pop(type);
        // Popping the type-5 entry also removes its priority count, even though a reset came
        // before the pop.
        EXPECT_EQ(q.count(), 1u);
        EXPECT_EQ(q.priorityCount(), 0u);
        Packet* next = q.frontPacket(type);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(unsent(*next), pattern(1000, 2));
        q.pop(type);
        EXPECT_TRUE(q.isEmpty());
        // Drained, the queue is back at offset 0 with all 4086 bytes free.
        EXPECT_EQ(q.freeSpace(), 4086u);
    }
}

// A reset with an entry handed out: the next frontPacket (the dispatcher is done with the old
// view) hands out what was pushed since.
TEST(SendQueueTest, FrontPacketAfterAResetHandsOutTheNewEntries)
{
    SendQueue q(256, true, 32);
    Packet p;
    load(p, pattern(20, 1));
    ASSERT_TRUE(q.push(p, 80, true));
    i32 type = 0;
    ASSERT_NE(q.frontPacket(type), nullptr);
    q.reset();
    // After a reset the old entry is gone, so there is nothing to hand out until the next push.
    EXPECT_EQ(q.frontPacket(type), nullptr);
    load(p, pattern(30, 7));
    ASSERT_TRUE(q.push(p, 13, true));
    Packet* view = q.frontPacket(type);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(type, 13);
    EXPECT_EQ(unsent(*view), pattern(30, 7));
    EXPECT_EQ(q.buffer()[0], 1); // the new entry starts at offset 0
    q.pop(type);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.priorityCount(), 0u);
}

// A plain model of the queue's arithmetic: entries in order, a read and a write position.
struct QueueModel {
    // start is the entry's offset in the queue, and size is its 9-byte prefix plus its bytes.
    struct Entry {
        i32 type;
        Bytes bytes;
        u32 start;
        u32 size;
    };
    explicit QueueModel(u32 queueCapacity)
        : capacity(queueCapacity)
    {
    }

    u32 capacity;
    u32 readPos = 0;
    u32 writePos = 0;
    std::deque<Entry> entries;
    // handedOut is true between a frontPacket that found an entry and the following pop.
    bool handedOut = false;
    // The last three fields describe the record that rollback would withdraw: its entry count, its
    // bytes, and the type of the last push.
    u32 lastBytes = 0;
    u32 lastEntries = 0;
    i32 lastType = 0;

    static bool priority(i32 t) { return t == 5 || t == 13 || t == 80; }

    bool push(const Bytes& bytes, i32 type)
    {
        // The sum is taken in u64 so that a huge size cannot wrap; an entry that would reach the
        // end exactly is refused. For example, capacity 100, writePos 67 and 25 bytes give 34 >=
        // 33.
        if (u64(bytes.size()) + 9 >= u64(capacity) - writePos)
            return false;
        // A push of another type right after a lone -1 push joins that push's record, which then
        // has 2 entries.
        if (lastEntries == 1 && lastType == -1 && type != -1) {
            lastEntries = 2;
            lastBytes += 9 + u32(bytes.size());
        } else {
            lastEntries = 1;
            lastBytes = 9 + u32(bytes.size());
        }
        lastType = type;
        entries.push_back({type, bytes, writePos, 9 + u32(bytes.size())});
        writePos += 9 + u32(bytes.size());
        return true;
    }
    void pop()
    {
        // The record sits at the tail, so if no more entries remain than it holds, the popped one
        // belongs to it; the record is then dropped so rollback cannot withdraw sent bytes.
        const bool inRecord = lastEntries != 0 && entries.size() <= lastEntries;
        // readPos jumps to the end of the popped entry, but space is only reclaimed when the queue
        // drains.
        readPos = entries.front().start + entries.front().size;
        entries.pop_front();
        handedOut = false;
        if (readPos == writePos)
            readPos = writePos = 0;
        if (inRecord)
            lastEntries = lastBytes = 0, lastType = 0;
    }
    // Rollback is refused while the handed-out front entry is part of the record.
    bool canRollback() const { return lastEntries != 0 && !(handedOut && entries.size() <= lastEntries); }
    void rollback()
    {
        for (u32 i = 0; i < lastEntries; ++i)
            entries.pop_back();
        writePos -= lastBytes;
        // With an entry handed out, readPos stays on it.
        if (!handedOut)
            readPos = entries.empty() ? writePos : entries.front().start;
        if (entries.empty() && !handedOut)
            readPos = writePos = 0;
        lastEntries = lastBytes = 0, lastType = 0;
    }
    u32 priorityCount() const
    {
        u32 n = 0;
        for (const Entry& e : entries)
            n += priority(e.type);
        return n;
    }
    // Ten bytes stay reserved, and freeSpace reports 0 once fewer than ten remain.
    u32 freeSpace() const { return capacity - writePos < 10 ? 0 : capacity - writePos - 10; }
};

TEST(SendQueueTest, AgreesWithAPlainModelOverRandomOperations)
{
    // A fixed seed makes failures repeatable; one round in four uses a growable queue starting at
    // 32 bytes.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 20; ++round) {
        const u32 capacity = 64 + rng() % 2000;
        SendQueue q(capacity, round % 4 == 3, 32);
        QueueModel m(capacity);
        Packet p;
        for (int step = 0; step < 2000; ++step) {
            const u32 op = rng() % 10;
            if (op < 4) {
                // Lengths up to a third of the capacity let pushes fail once the write position
                // nears the end.
                const u32 length = 1 + rng() % (capacity / 3);
                const i32 types[] = {0, -1, 5, 13, 80, 20, 1000};
                const i32 type = types[rng() % 7];
                const Bytes bytes = pattern(length, u8(rng()));
                load(p, bytes);
                ASSERT_EQ(q.push(p, type, true), m.push(bytes, type)) << "step " << step;
            } else if (op < 6) {
                i32 type = 0;
                Packet* view = q.frontPacket(type);
                ASSERT_EQ(view != nullptr, !m.entries.empty());
                if (view) {
                    m.handedOut = true;
                    ASSERT_EQ(type, m.entries.front().type);
                    ASSERT_EQ(unsent(*view), m.entries.front().bytes);
                }
            } else if (op < 8) {
                // A pop happens only while an entry is handed out, and the queue is asked for the
                // front again first, which returns the same view.
                if (m.handedOut) {
                    i32 type = 0;
                    q.frontPacket(type);
                    q.pop(type);
                    m.pop();
                }
            } else if (op < 9) {
                if (m.canRollback()) {
                    q.rollback();
                    m.rollback();
                }
            } else if (rng() % 20 == 0) {
                q.reset();
                // The model is rebuilt empty at offset 0, as reset leaves the queue.
                m = QueueModel(capacity);
            }
            // After every step, count, priority count, free space and emptiness must match the
            // model.
            ASSERT_EQ(q.count(), m.entries.size());
            ASSERT_EQ(q.priorityCount(), m.priorityCount());
            ASSERT_EQ(q.freeSpace(), m.freeSpace()) << "step " << step;
            ASSERT_EQ(q.isEmpty(), m.entries.empty());
        }
    }
}

TEST(SendQueueTest, ProducersAndTheDispatcherMeetOnlyUnderTheLock)
{
    // Growable, so that producers grow the storage while the dispatcher reads a view.
    SendQueue q(4096, true, 64);
    constexpr int producers = 3;
    constexpr u32 perProducer = 400;
    std::atomic<int> done {0};
    std::vector<std::thread> threads;
    for (int id = 0; id < producers; ++id) {
        threads.emplace_back([&, id] {
            Packet p;
            for (u32 n = 0; n < perProducer;) {
                // Each message holds its sequence number n in the first 4 bytes and the producer
                // id after that, with a length of 8 + n % 50, so the dispatcher can check both
                // order and contents.
                Bytes bytes(8 + n % 50, u8(id));
                std::memcpy(bytes.data(), &n, 4);
                load(p, bytes);
                // A full queue refuses the push; the producer yields and retries the same n, so
                // none is skipped.
                if (q.push(p, id, true))
                    ++n;
                else
                    std::this_thread::yield();
            }
            ++done;
        });
    }
    u32 next[producers] = {0, 0, 0};
    u32 received = 0;
    while (received < producers * perProducer) {
        i32 type = 0;
        Packet* view = q.frontPacket(type);
        if (!view) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_TRUE(type >= 0 && type < producers);
        // As a socket write would: one pointer taken, then the bytes read one by one.
        const u8* bytes = view->buffer();
        const u32 length = view->remains();
        u32 n;
        std::memcpy(&n, bytes, 4);
        ASSERT_EQ(n, next[type]++);
        ASSERT_EQ(length, 8 + n % 50);
        // Yielding between bytes gives producers time to push and grow the storage while this
        // view's bytes are still being read.
        for (u32 i = 4; i < length; ++i) {
            std::this_thread::yield();
            ASSERT_EQ(bytes[i], u8(type));
        }
        // The view starts at 0, so seeking by remains moves it to the end, as a finished write
        // would.
        view->seek(view->remains()); // written
        q.pop(type);
        ++received;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(done.load(), producers);
    EXPECT_TRUE(q.isEmpty());
}

} // namespace
