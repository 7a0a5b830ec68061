// One running copy of the program per settings folder.
#include "App/core/InstanceLock.h"
#include "App/core/KestromApplication.h"

#include "support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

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
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        _pid = ::fork();
        if (_pid == 0) {
            ::close(ready[0]);
            InstanceLock lock(folder);
            const char answer = lock.acquire() == InstanceLock::Result::Acquired ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        _holds = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { crash(); }

    bool holds() const { return _holds; }
    // Ends the process the hard way, as a crash would.
    void crash()
    {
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

} // namespace

TEST(InstanceLockTest, TheFirstCopyCreatesTheFolderAndLockOwnerOnly)
{
    AppTestFolder root;
    const std::string folder = root.file("config/kestrom");
    const mode_t oldMask = ::umask(0);
    InstanceLock lock(folder);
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
    const FileState before = stateOf(folder.file("kestrom.lock"));

    InstanceLock second(folder.path());
    EXPECT_EQ(second.acquire(), InstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(stateOf(folder.file("kestrom.lock")), before);

    first.reset();
    EXPECT_EQ(second.acquire(), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, ACrashedCopyLeavesNoStaleLock)
{
    AppTestFolder folder;
    LockHolder other(folder.path());
    ASSERT_TRUE(other.holds());
    InstanceLock mine(folder.path());
    EXPECT_EQ(mine.acquire(), InstanceLock::Result::HeldElsewhere);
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
    const ZelString message = KestromApplication::claimSettingsFolder(lock);
    EXPECT_EQ(message.toUtf8(),
        "Kestrom is already running with the settings in \"" + folder.path()
            + "\". Use the window that is open, or close it before starting Kestrom again.");
    EXPECT_EQ(stateOf(folder.file("kestrom.lock")), lockBefore);
    EXPECT_EQ(stateOf(config), configBefore);

    other.crash();
    EXPECT_TRUE(KestromApplication::claimSettingsFolder(lock).isEmpty());
}
