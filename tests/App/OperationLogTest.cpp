// kestrom-test: threaded
#include "App/core/OperationLog.h"

#include "support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

// Fixes TZ to UTC and gives the log a clock that returns one constant instant, so every line's
// timestamp is known in advance.
struct OperationLogTest : ::testing::Test {
    OperationLogTest()
    {
        // Set in the constructor body, after the members are built but before any test appends a
        // line.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // 8 February 2011, 07:05:09 UTC.
    OperationLog log {[] { return std::time_t(1297148709); }};
    AppTestFolder folder;
};

} // namespace

TEST_F(OperationLogTest, SavedFileHoldsTheLinesInAppendOrderWithCrLf)
{
    log.append(u"b");
    log.append(u"a");
    const std::string path = folder.file("KestromLog.txt");
    ASSERT_TRUE(log.saveTo(path));
    // Each line is the bracketed timestamp, a space and the text, followed by CR LF, in append
    // order rather than sorted.
    EXPECT_EQ(AppTestFolder::read(path), "[02-08-2011 07:05:09] b\r\n[02-08-2011 07:05:09] a\r\n");
}

TEST_F(OperationLogTest, ClearThenSaveWritesAnEmptyFile)
{
    log.append(u"x");
    log.clear();
    // The file already holds other content, so the empty result shows that saveTo overwrites
    // rather than appends.
    const std::string path = folder.write("KestromLog.txt", "old content");
    ASSERT_TRUE(log.saveTo(path));
    EXPECT_EQ(AppTestFolder::read(path), "");
}

TEST_F(OperationLogTest, LineWithItsOwnLineFeedAndNonAscii)
{
    log.append(u"Connected to [Dépôt:10.0.0.1]\n");
    const std::string path = folder.file("log.txt");
    ASSERT_TRUE(log.saveTo(path));
    // The text is written as UTF-8, and its own line feed stays in front of the CR LF the log
    // adds.
    EXPECT_EQ(
        AppTestFolder::read(path), "[02-08-2011 07:05:09] Connected to [D\xC3\xA9p\xC3\xB4t:10.0.0.1]\n\r\n");
}

TEST_F(OperationLogTest, UnwritableFileFailsWithTheSystemsReason)
{
    log.append(u"x");
    // Root ignores folder modes: a regular file in place of the folder fails for everyone.
    folder.write("plain", "");
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder.file("missing-folder/log.txt"), "No such file or directory"},
        {folder.file("plain/log.txt"), "Not a directory"},
        {folder.path(), "Is a directory"},
    };
    // The failure text is the system's message for each path: a missing parent folder, a regular
    // file used as a folder, and the folder itself.
    for (const Case& c : cases) {
        std::string failure;
        EXPECT_FALSE(log.saveTo(c.path, &failure)) << c.path;
        EXPECT_EQ(failure, c.reason) << c.path;
    }
    // The failure argument is optional; without it saveTo still returns false.
    EXPECT_FALSE(log.saveTo(folder.file("plain/log.txt")));
}

TEST_F(OperationLogTest, AppendsFromSeveralThreadsKeepEveryLine)
{
    std::atomic<int> handled {0};
    // Called once per appended line, as the count of 600 below shows; the counter is atomic
    // because three threads append.
    log.setAppendedHandler([&](const ZelString&, u64) { ++handled; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                log.append(ZelString::formatted(u"%d-%d", t, i));
        });
    for (auto& t : threads)
        t.join();
    const auto lines = log.lines();
    EXPECT_EQ(lines.size(), 600u);
    EXPECT_EQ(handled.load(), 600);
    // Each thread's lines keep their order.
    auto pos = [&](const char16_t* text) {
        return std::find(lines.begin(), lines.end(), ZelString(u"[02-08-2011 07:05:09] ") + ZelString(text))
            - lines.begin();
    };
    EXPECT_LT(pos(u"1-0"), pos(u"1-199"));
}
