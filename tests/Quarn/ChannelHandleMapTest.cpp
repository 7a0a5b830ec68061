// The static hash table and the channel-handle map, by their slot arithmetic and against plain
// maps over random operations that keep the callers' contract.
#include "Quarn/Ostrel/ChannelHandleMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

using namespace Tavo;

namespace {

// The size is 4p + 3, where p is the least prime not below the limit. Limits 1 and 2 both take p =
// 2 and give 11; limit 3 gives p = 3 and 15; limit 4 gives p = 5 and 23; limit 16 gives p = 17 and
// 71; limit 100 gives p = 101 and 407.
TEST(StaticHashTableTest, TableSizeIsFourTimesTheLeastPrimeNotBelowTheLimitPlus3)
{
    const std::pair<i32, i32> cases[]
        = {{1, 11}, {2, 11}, {3, 15}, {4, 23}, {5, 23}, {16, 71}, {100, 407}, {8, 47}};
    for (auto [limit, size] : cases) {
        EXPECT_EQ(StaticHashTable::tableSize(limit), size) << limit;
        EXPECT_EQ(StaticHashTable(limit).size(), size) << limit;
    }
}

TEST(StaticHashTableTest, CollidingKeysTakeConsecutiveSlotsAndStayFoundAfterARemoval)
{
    // With 71 slots, keys that differ by a multiple of 71 start their probe at the same slot.
    StaticHashTable t(16);
    ASSERT_EQ(t.size(), 71);
    t.add(1000, 3); // 1000 mod 71 = 6
    t.add(1071, 4); // also 6: probes on to 7
    t.add(-1006, 5); // |-1006| mod 71 = 12
    EXPECT_EQ(t.findIndex(1000), 6);
    EXPECT_EQ(t.findIndex(1071), 7);
    EXPECT_EQ(t.findIndex(-1006), 12);
    // Removing 1000 marks slot 6 as removed instead of freeing it, so 1071 at slot 7 stays
    // reachable.
    t.remove(1000);
    EXPECT_EQ(t.findIndex(1000), -1);
    i32 value = -7;
    EXPECT_FALSE(t.find(1000, value));
    // A failed find leaves the output value untouched.
    EXPECT_EQ(value, -7);
    ASSERT_TRUE(t.find(1071, value)) << "a free slot does not end the search";
    EXPECT_EQ(value, 4);
    t.add(1142, 9); // 1142 mod 71 = 6: takes the freed slot
    EXPECT_EQ(t.findIndex(1142), 6);
    // 1071, -1006 and 1142 remain: the removal lowered the count and the re-add raised it again.
    EXPECT_EQ(t.nodeCount(), 3);
    t.clear();
    EXPECT_EQ(t.nodeCount(), 0);
    EXPECT_EQ(t.findIndex(1071), -1);
}

TEST(StaticHashTableTest, WrapsAroundTheEndOfTheSlots)
{
    StaticHashTable t(2); // 11 slots
    t.add(10, 1);
    t.add(21, 2); // 21 mod 11 = 10: wraps to slot 0
    EXPECT_EQ(t.findIndex(10), 10);
    EXPECT_EQ(t.findIndex(21), 0);
    // Removing the key at slot 10 must not cut off the probe for 21, which wrapped past slot 10 to
    // slot 0.
    t.remove(10);
    i32 value = 0;
    EXPECT_TRUE(t.find(21, value));
    EXPECT_EQ(value, 2);
}

// Handle allocation asks for keys that are mostly absent: a miss ends at the first never-used
// slot instead of scanning the whole table (which took minutes here).
TEST(StaticHashTableTest, AMissEndsWithoutScanningTheTable)
{
    StaticHashTable t(1000000); // about four million slots
    for (i32 key = 0; key < 1000; ++key)
        t.add(key * 7, key);
    t.remove(7); // a removed mark inside the run of keys
    const auto start = std::chrono::steady_clock::now();
    i32 value = 0;
    int found = 0;
    // Keys of the form 7k + 1 never equal a stored multiple of 7, so all 20000 lookups miss. The
    // five-second bound catches a miss that scans the whole table.
    for (i32 key = 1; key <= 20000; ++key)
        found += t.find(key * 7 + 1, value) ? 1 : 0;
    EXPECT_EQ(found, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The removed key 7 is gone, while 14, which follows it in the run, is still found with its
    // value 2.
    EXPECT_FALSE(t.find(7, value));
    EXPECT_TRUE(t.find(14, value));
    EXPECT_EQ(value, 2);
}

TEST(StaticHashTableTest, AgreesWithAPlainMapOverRandomOperations)
{
    std::mt19937 rng(7331);
    // Limits 1 and 3 give tables of 11 and 15 slots, where probes wrap and removed marks build up
    // quickly.
    for (i32 limit : {1, 3, 16, 100}) {
        StaticHashTable t(limit);
        std::unordered_map<i32, i32> model;
        for (int step = 0; step < 5000; ++step) {
            const i32 key = static_cast<i32>(rng() % 4000) - 100;
            const u32 op = rng() % 3;
            // Only absent keys are added, and only while the model is under the limit, because the
            // table asserts on duplicate or excess adds.
            if (op == 0 && !model.count(key) && static_cast<i32>(model.size()) < limit) {
                const i32 value = static_cast<i32>(rng());
                t.add(key, value);
                model[key] = value;
            } else if (op == 1 && model.count(key)) {
                t.remove(key);
                model.erase(key);
            } else if (op == 2 && !model.empty() && rng() % 2) {
                // remove an existing key (most random keys are absent)
                auto it = model.begin();
                std::advance(it, rng() % model.size());
                t.remove(it->first);
                model.erase(it);
            }
            i32 value = 0;
            const bool found = t.find(key, value);
            ASSERT_EQ(found, model.count(key) == 1) << key;
            if (found) {
                ASSERT_EQ(value, model[key]);
            }
            // The node count must match the model after every step, not only at the end.
            ASSERT_EQ(t.nodeCount(), static_cast<i32>(model.size()));
        }
    }
}

TEST(ChannelHandleMapTest, BothDirectionsAndOutOfRangeChannels)
{
    ChannelHandleMap m(4);
    // Channels outside [0, 4) and in-range channels that have no handle both give -1.
    const std::pair<i32, i32> unknown[] = {{-1, -1}, {4, -1}, {0, -1}, {3, -1}};
    for (auto [channel, expected] : unknown)
        EXPECT_EQ(m.handle(channel), expected) << channel;
    EXPECT_EQ(m.channel(1000), ChannelHandleMap::INVALID_HANDLE);
    m.add(2, 1000);
    m.add(0, 1071);
    EXPECT_EQ(m.handle(2), 1000);
    EXPECT_EQ(m.channel(1000), 2);
    EXPECT_EQ(m.channel(1071), 0);
    EXPECT_EQ(m.count(), 2);
    // Removing channel 2 clears both directions for it, while channel 0 and its handle 1071 are
    // untouched.
    m.remove(2);
    EXPECT_EQ(m.handle(2), -1);
    EXPECT_EQ(m.channel(1000), -1);
    EXPECT_EQ(m.channel(1071), 0);
    m.add(2, 1002);
    EXPECT_EQ(m.channel(1002), 2);
    m.clear();
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.handle(0), -1);
    EXPECT_EQ(m.channel(1071), -1);
}

TEST(ChannelHandleMapTest, AgreesWithPlainMapsOverRandomOperations)
{
    std::mt19937 rng(99);
    constexpr i32 channels = 16;
    ChannelHandleMap m(channels);
    std::map<i32, i32> byChannel;
    std::map<i32, i32> byHandle;
    i32 nextHandle = 1000;
    for (int step = 0; step < 20000; ++step) {
        // Channels are drawn from -1 to 16, so out-of-range values come up too. Those are never
        // added, and removal is tried only for channels the model holds.
        const i32 channel = static_cast<i32>(rng() % (channels + 2)) - 1;
        if (rng() % 2) {
            if (channel >= 0 && channel < channels && !byChannel.count(channel)) {
                const i32 handle = nextHandle;
                // Handles grow by 1 to 80 each time, so no handle repeats and nextHandle is never
                // stored; its lookup must give -1.
                nextHandle += 1 + static_cast<i32>(rng() % 80);
                m.add(channel, handle);
                byChannel[channel] = handle;
                byHandle[handle] = channel;
            }
        } else if (byChannel.count(channel)) {
            m.remove(channel);
            byHandle.erase(byChannel[channel]);
            byChannel.erase(channel);
        }
        ASSERT_EQ(m.count(), static_cast<i32>(byChannel.size()));
        for (i32 c = -1; c <= channels; ++c)
            ASSERT_EQ(m.handle(c), byChannel.count(c) ? byChannel[c] : -1);
        for (auto [handle, c] : byHandle)
            ASSERT_EQ(m.channel(handle), c);
        ASSERT_EQ(m.channel(nextHandle), -1);
    }
}

using ChannelHandleMapDeathTest = ::testing::Test;

TEST(ChannelHandleMapDeathTest, ContractViolationsGoToTheAssertionHook)
{
    // The threadsafe style re-runs the test binary for each death statement. Each contract breach
    // must exit with code 3 and print the text of the assertion it broke.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        ChannelHandleMap(0), ::testing::ExitedWithCode(3), "maxCount > 0, maxCount must greater than 0");
    EXPECT_EXIT(StaticHashTable(-1), ::testing::ExitedWithCode(3), "max nodes must greater than 0");
    // A second add for channel 1 breaks the rule that a channel must have no handle before it is
    // added.
    EXPECT_EXIT(
        {
            ChannelHandleMap m(2);
            m.add(1, 1000);
            m.add(1, 1001);
        },
        ::testing::ExitedWithCode(3), "_handles\\[channel\\] must be invalid handle id");
    // Channel 0 was never added, so it has no handle to remove.
    EXPECT_EXIT(
        {
            ChannelHandleMap m(2);
            m.remove(0);
        },
        ::testing::ExitedWithCode(3), "_handles\\[channel\\] must be valid handle id");
    // Limit 1 allows a single node, so the second add exceeds it.
    EXPECT_EXIT(
        {
            StaticHashTable t(1);
            t.add(1000, 0);
            t.add(1001, 0);
        },
        ::testing::ExitedWithCode(3), "node count must lesser than max nodes");
    // Removing an absent key fails the check on the lookup's result.
    EXPECT_EXIT(
        {
            StaticHashTable t(1);
            t.remove(1000);
        },
        ::testing::ExitedWithCode(3), "find index must greater than 0");
}

} // namespace
