#include "ZelFoundation/ZelCoreDumper.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTROM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KESTROM_SANITIZED 1
#endif
#endif

namespace Tavo::detail {

namespace {

// gcore starts a debugger, attaches and copies the whole memory: seconds, not minutes.
constexpr int waitLimitSeconds = 120;

char dumperPath[PATH_MAX];

void findDumper()
{
#ifdef KESTROM_SANITIZED
    // A sanitizer's shadow memory is terabytes of mappings: its core would fill the disk.
    return;
#endif
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start);
        if (!candidate.empty() && candidate[0] == '/') {
            candidate += "/gcore";
            if (candidate.size() < sizeof dumperPath && access(candidate.c_str(), X_OK) == 0) {
                std::memcpy(dumperPath, candidate.c_str(), candidate.size() + 1);
                return;
            }
        }
        start = end + 1;
    }
}

// Decimal text of a pid without the C library's formatting (not async-signal-safe).
void decimal(long value, char* out)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        *out++ = digits[--n];
    *out = '\0';
}

void pause20ms()
{
    struct timespec delay = {0, 20 * 1000 * 1000};
    nanosleep(&delay, nullptr);
}

// Reaps child, killing its whole group when it overruns. False when it failed or overran;
// true when it exited with 0 or was reaped elsewhere (SIGCHLD ignored: the file decides).
bool waitForChild(pid_t child)
{
    for (int tick = 0; tick < waitLimitSeconds * 50; ++tick) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return errno == ECHILD;
        pause20ms();
    }
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return false;
}

} // namespace

const char* coreDumperPath()
{
    // Looked up once, at start-up (the crash reporter asks during static initialisation).
    static const bool found = (findDumper(), true);
    (void)found;
    return dumperPath;
}

bool writeCoreDump(const char* workPrefix, const char* finalPath)
{
    if (dumperPath[0] == '\0')
        return false;

    char pidText[24];
    decimal(static_cast<long>(getpid()), pidText);
    char corePath[PATH_MAX];
    const std::size_t prefixLength = std::strlen(workPrefix);
    if (prefixLength + 1 + std::strlen(pidText) + 1 > sizeof corePath)
        return false;
    std::memcpy(corePath, workPrefix, prefixLength);
    corePath[prefixLength] = '.';
    std::memcpy(corePath + prefixLength + 1, pidText, std::strlen(pidText) + 1);

    // The child waits on the pipe until it may trace us (Yama's restricted ptrace).
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0)
        return false;
    char arg0[] = "gcore";
    char arg1[] = "-o";
    char* argv[] = {arg0, arg1, const_cast<char*>(workPrefix), pidText, nullptr};

    const pid_t child = _Fork();
    if (child < 0) {
        close(gate[0]);
        close(gate[1]);
        return false;
    }
    if (child == 0) {
        setpgid(0, 0);
        close(gate[1]);
        char go = 0;
        while (read(gate[0], &go, 1) < 0 && errno == EINTR) { }
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execve(dumperPath, argv, environ);
        _exit(127);
    }
    close(gate[0]);
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0); // EINVAL without Yama
    while (write(gate[1], "g", 1) < 0 && errno == EINTR) { }
    close(gate[1]);
    const bool finished = waitForChild(child);
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);

    struct stat info;
    if (stat(corePath, &info) != 0)
        return false;
    if (!finished) {
        unlink(corePath); // a core cut short is of no use
        return false;
    }
    chmod(corePath, S_IRUSR | S_IWUSR);
    if (rename(corePath, finalPath) != 0) {
        unlink(corePath);
        return false;
    }
    return true;
}

} // namespace Tavo::detail
