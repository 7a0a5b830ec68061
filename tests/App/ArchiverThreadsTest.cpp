// kestrom-test: threaded
#include "App/core/SqliteArchiver.h"

#include "support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

// The archive writer stores sites while the viewer counts and queries the same archiver, and the
// fetch end closes and reopens it: every site is stored whole and every count sees whole sites.
TEST(ArchiverThreadsTest, WriterAndViewerShareOneArchiver)
{
    AppTestFolder folder;
    SqliteArchiver archiver {ZelString(folder.file("logs.db"))};
    ASSERT_TRUE(archiver.open());
    constexpr int kSites = 40;
    constexpr int kEntries = 25;
    std::atomic<bool> done {false};
    std::atomic<int> stored {0};

    std::thread writer([&] {
        for (int s = 0; s < kSites; ++s) {
            SiteInfo info;
            info.siteName = ZelString::formatted(u"site %d", s);
            SiteState state(info);
            for (int e = 0; e < kEntries; ++e) {
                LogRecord r;
                r.id = 10001;
                r.time = s * 100 + e;
                r.text = ZelString("x");
                state.logs.push_back(r);
            }
            // The archiver may be closed for a moment by the other thread; retry as the next
            // fetch would.
            while (!archiver.archiveLocked(state))
                archiver.open();
            ++stored;
        }
        done = true;
    });
    std::thread viewer([&] {
        int rounds = 0;
        while (!done || rounds < 3) {
            ++rounds;
            const i32 n = archiver.count(LogQueryFilter());
            if (n >= 0) {
                EXPECT_EQ(n % kEntries, 0) << n;
            }
            LogQueryFilter filter;
            filter.siteName = ZelString("site 1");
            archiver.queryLocked(filter, nullptr);
            if (rounds % 7 == 0) {
                archiver.close();
                archiver.open();
            }
        }
    });
    writer.join();
    viewer.join();
    ASSERT_TRUE(archiver.open());
    EXPECT_EQ(stored.load(), kSites);
    EXPECT_EQ(archiver.count(LogQueryFilter()), kSites * kEntries);
}

// The window counts on its own connection, never waiting for a lock, while the writer streams
// sites far larger than SQLite's page cache and commits them: every count sees whole sites.
TEST(ArchiverThreadsTest, AViewNeverWaitsForTheWritersStreamingSites)
{
    AppTestFolder folder;
    const std::string path = folder.file("logs.db");
    SqliteArchiver writer {ZelString(path)};
    SqliteArchiver window {ZelString(path)};
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.ensureTable());
    ASSERT_TRUE(window.open());
    window.setBusyWait(std::chrono::milliseconds(0));
    constexpr int kSites = 3;
    constexpr i32 kEntries = 60000;
    // Sites whose commit has begun, and those whose commit has returned.
    std::atomic<int> committing {0};
    std::atomic<int> committed {0};
    std::atomic<bool> done {false};

    std::thread store([&] {
        for (int s = 0; s < kSites; ++s) {
            SiteInfo info;
            info.siteName = ZelString::formatted(u"site %d", s);
            bool stored = writer.beginSite(info);
            {
                SqliteArchiver::EntryRun run(writer);
                for (i32 e = 0; stored && e < kEntries; ++e)
                    stored = run.store(10001, e, "Motion on camera 12");
            }
            ++committing;
            stored = stored && writer.commitSite();
            EXPECT_TRUE(stored) << writer.lastError().toUtf8();
            if (!stored)
                break;
            ++committed;
        }
        done = true;
    });
    int counts = 0;
    for (bool last = false; !last;) {
        last = done.load();
        const int before = committed.load();
        const i32 n = window.count(LogQueryFilter());
        if (n < 0) {
            ADD_FAILURE() << window.lastError().toUtf8();
            break;
        }
        EXPECT_EQ(n % kEntries, 0) << n;
        EXPECT_GE(n, before * kEntries);
        EXPECT_LE(n, committing.load() * kEntries);
        ++counts;
    }
    store.join();
    EXPECT_GT(counts, 1);
    EXPECT_EQ(window.count(LogQueryFilter()), kSites * kEntries);
}

} // namespace
