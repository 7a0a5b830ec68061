// One running copy of the program per settings folder.
#include "App/core/InstanceLock.h"
#include "App/core/KestromApplication.h"

#include "support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

// Holds a path's `lstat` fields and compares them all, down to nanoseconds, so a test can show
// that a refused acquire left a file untouched.
struct FileState {
    bool exists = false;
    off_t size = 0;
    timespec modified {};
    mode_t mode = 0;

    bool operator==(const FileState& o) const
    {
        return exists == o.exists && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && mode == o.mode;
    }
};

// If `lstat` fails, the default state is returned with exists false, so two missing paths compare
// equal.
FileState stateOf(const std::string& path)
{
    FileState s;
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.size = st.st_size;
        s.modified = st.st_mtim;
        s.mode = st.st_mode;
    }
    return s;
}

// A process of its own holding the lock until it is killed.
class LockHolder {
public:
    explicit LockHolder(const std::string& folder)
    {
        // The parent blocks on this pipe until the child has tried the lock, so `holds()` reports
        // a settled outcome.
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        // If fork fails, `_pid` is -1 and the read sees end of file, so holds stays false and
        // crash does nothing.
        _pid = ::fork();
        if (_pid == 0) {
            ::close(ready[0]);
            // The child never returns, so this lock object lives until SIGKILL ends the process.
            InstanceLock lock(folder);
            const char answer = lock.acquire() == InstanceLock::Result::Acquired ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        // If the child exits without writing, the read returns 0 and the holder counts as not
        // holding.
        _holds = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    // The destructor kills the child, so no holder process outlives its test.
    ~LockHolder() { crash(); }

    bool holds() const { return _holds; }
    // Ends the process the hard way, as a crash would.
    void crash()
    {
        // Once killed, `_pid` is -1, so a later crash call or the destructor does nothing.
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

private:
    pid_t _pid = -1;
    bool _holds = false;
};

// What acquire gives to a user whom the folders' modes bind: the test itself, or, when it runs
// as root, a child process that has become the unprivileged "nobody".
std::pair<InstanceLock::Result, std::string> acquireAsBoundUser(const std::string& folder)
{
    // A process that is not root is already bound by the folder modes, so it acquires directly.
    if (::geteuid() != 0) {
        InstanceLock lock(folder);
        const InstanceLock::Result result = lock.acquire();
        return {result, lock.reason()};
    }
    int answer[2];
    if (::pipe(answer) != 0)
        return {InstanceLock::Result::Acquired, "no pipe"};
    // Root ignores folder modes, so the child gives up root before acquiring. It calls setgid
    // before setuid because once it is no longer root it cannot change its group.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        std::string reply = "x";
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            InstanceLock lock(folder);
            // The reply is the result as a digit followed by the reason text; "x" remains if the
            // id change failed.
            reply = std::to_string(static_cast<int>(lock.acquire())) + lock.reason();
        }
        (void)!::write(answer[1], reply.data(), reply.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string reply;
    char buffer[512];
    // The loop reads until end of file, which comes when the child exits and closes its write end.
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    ::close(answer[0]);
    ::waitpid(child, nullptr, 0);
    // Only a leading digit from 0 to 2 is decoded. Anything else, including "x", becomes Acquired
    // with an explanation, so the case's checks fail and show the explanation.
    if (reply.empty() || reply[0] < '0' || reply[0] > '2')
        return {InstanceLock::Result::Acquired, "the child could not become nobody"};
    return {static_cast<InstanceLock::Result>(reply[0] - '0'), reply.substr(1)};
}

} // namespace

TEST(InstanceLockTest, TheFirstCopyCreatesTheFolderAndLockOwnerOnly)
{
    AppTestFolder root;
    const std::string folder = root.file("config/kestrom");
    // A zero umask ensures the 0700 and 0600 checked below come from `InstanceLock` itself rather
    // than from the umask clearing bits.
    const mode_t oldMask = ::umask(0);
    InstanceLock lock(folder);
    // Neither "config" nor "kestrom" exists yet, so acquire must create both levels.
    const InstanceLock::Result result = lock.acquire();
    ::umask(oldMask);
    ASSERT_EQ(result, InstanceLock::Result::Acquired);
    EXPECT_EQ(stateOf(folder).mode & 07777, 0700u);
    EXPECT_EQ(stateOf(folder + "/kestrom.lock").mode & 07777, 0600u);
}

TEST(InstanceLockTest, ASecondLockOnTheFolderIsRefusedUntilTheFirstGoes)
{
    AppTestFolder folder;
    auto first = std::make_unique<InstanceLock>(folder.path());
    ASSERT_EQ(first->acquire(), InstanceLock::Result::Acquired);
    // The state is taken after the first acquire, so the refused second acquire can be shown not
    // to touch the lock file.
    const FileState before = stateOf(folder.file("kestrom.lock"));

    InstanceLock second(folder.path());
    EXPECT_EQ(second.acquire(), InstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(stateOf(folder.file("kestrom.lock")), before);

    // Destroying the first lock releases it, and the same second object, refused before, can now
    // acquire.
    first.reset();
    EXPECT_EQ(second.acquire(), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, ACrashedCopyLeavesNoStaleLock)
{
    AppTestFolder folder;
    // The holder is a separate process, so the refusal is tested across processes and not only
    // between objects in one process.
    LockHolder other(folder.path());
    ASSERT_TRUE(other.holds());
    InstanceLock mine(folder.path());
    EXPECT_EQ(mine.acquire(), InstanceLock::Result::HeldElsewhere);
    // SIGKILL gives the holder no chance to clean up. The next acquire succeeds anyway, so the
    // leftover file does not block it.
    other.crash();
    EXPECT_EQ(mine.acquire(), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, ASecondCopyIsToldThatKestromRunsAndTouchesNoFile)
{
    AppTestFolder folder;
    const std::string config = folder.write("config.xml", "<configuration/>");
    LockHolder other(folder.path());
    ASSERT_TRUE(other.holds());
    const FileState lockBefore = stateOf(folder.file("kestrom.lock"));
    const FileState configBefore = stateOf(config);

    InstanceLock lock(folder.path());
    // `claimSettingsFolder` returns the message to show while the folder is held, and an empty
    // string once the lock is acquired.
    const ZelString message = KestromApplication::claimSettingsFolder(lock);
    EXPECT_EQ(message.toUtf8(),
        "Kestrom is already running with the settings in \"" + folder.path()
            + "\". Use the window that is open, or close it before starting Kestrom again.");
    // A refused copy must leave both the lock file and the settings file exactly as they were.
    EXPECT_EQ(stateOf(folder.file("kestrom.lock")), lockBefore);
    EXPECT_EQ(stateOf(config), configBefore);

    other.crash();
    EXPECT_TRUE(KestromApplication::claimSettingsFolder(lock).isEmpty());
}

TEST(InstanceLockTest, AFolderTheUserCannotWriteIsReportedWithTheSystemsReason)
{
    AppTestFolder root;
    ::chmod(root.path().c_str(), 0755);
    const std::string closed = root.file("closed");
    // The chmod after mkdir sets 0555 whatever the umask removed.
    ASSERT_EQ(::mkdir(closed.c_str(), 0555), 0);
    ::chmod(closed.c_str(), 0555);
    const std::string shared = root.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    // The lock file already exists with mode 0644, so the bound user can only read it.
    root.write("shared/kestrom.lock", "");
    ::chmod((shared + "/kestrom.lock").c_str(), 0644);

    const struct {
        std::string folder;
        InstanceLock::Result result;
        std::string reason;
    } cases[] = {
        {closed, InstanceLock::Result::Unavailable,
            "cannot create " + closed + "/kestrom.lock: Permission denied"},
        {closed + "/kestrom", InstanceLock::Result::Unavailable,
            "cannot create the folder " + closed + "/kestrom: Permission denied"},
        // A lock file the user may only read still locks.
        {shared, InstanceLock::Result::Acquired, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The reason is compared whole, including the path and the system's error text.
        const auto [result, reason] = acquireAsBoundUser(c.folder);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(reason, c.reason);
    }
}
