#include "ZelFoundation/ZelCoreDumper.h"

#include "ZelFoundation/ZelElfCoreWriter.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTROM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KESTROM_SANITIZED 1
#endif
#endif

namespace Tavo::detail {

namespace {

// The child stops the threads, copies their stacks and a few small pieces: well under a second
// for a normal process; the bound is for a thread stuck in the kernel or a slow disk.
constexpr int waitLimitSeconds = 30;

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

// Reaps child, killing it when it overruns. False when it failed or overran; true when it
// exited with 0 or was reaped elsewhere (SIGCHLD ignored: the file decides).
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
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return false;
}

} // namespace

bool coreDumpSupported()
{
#if defined(KESTROM_SANITIZED) || !defined(__x86_64__)
    // A sanitizer's own handlers and memory layout are no process to copy threads out of.
    return false;
#else
    return true;
#endif
}

bool writeCoreDump(const char* workPrefix, const char* finalPath, const ZelFaultContext* fault)
{
    if (!coreDumpSupported())
        return false;

    char pidText[24];
    decimal(static_cast<long>(getpid()), pidText);
    char workPath[PATH_MAX];
    const std::size_t prefixLength = std::strlen(workPrefix);
    if (prefixLength + 1 + std::strlen(pidText) + 1 > sizeof workPath)
        return false;
    std::memcpy(workPath, workPrefix, prefixLength);
    workPath[prefixLength] = '.';
    std::memcpy(workPath + prefixLength + 1, pidText, std::strlen(pidText) + 1);

    CoreRequest request;
    request.pid = getpid();
    request.parent = getppid();
    request.tid = gettid();
    request.fault = fault;
    request.workPath = workPath;
    request.finalPath = finalPath;
    getcontext(&request.own);

    // The child waits on the pipe until it may trace us (Yama's restricted ptrace).
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0)
        return false;
    const pid_t child = _Fork();
    if (child < 0) {
        close(gate[0]);
        close(gate[1]);
        return false;
    }
    if (child == 0) {
        close(gate[1]);
        char go = 0;
        while (read(gate[0], &go, 1) < 0 && errno == EINTR) { }
        close(gate[0]);
        _exit(writeElfCore(request));
    }
    close(gate[0]);
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0); // EINVAL without Yama
    while (write(gate[1], "g", 1) < 0 && errno == EINTR) { }
    close(gate[1]);
    const bool finished = waitForChild(child);
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);

    if (!finished) {
        unlink(workPath); // a core cut short is of no use
        return false;
    }
    struct stat info;
    return stat(finalPath, &info) == 0;
}

} // namespace Tavo::detail
