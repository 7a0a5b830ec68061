#include "ZelFoundation/ZelFaultSignals.h"

#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelString.h"

#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Tavo {

namespace {

constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int faultSignalCount = sizeof faultSignals / sizeof faultSignals[0];
// Room for the report's fixed buffers (and a sanitizer's larger frames).
constexpr std::size_t altStackSize = 256 * 1024;

struct sigaction previousActions[faultSignalCount];
// Built before the handler is installed: the handler itself never allocates.
const ZelString* threadReportName = nullptr;
const ZelString* signalReportNames[faultSignalCount] = {};

pthread_key_t altStackKey;
thread_local bool altStackPrepared = false;

int indexOf(int signal)
{
    for (int i = 0; i < faultSignalCount; ++i) {
        if (faultSignals[i] == signal)
            return i;
    }
    return 0;
}

void onFaultSignal(int signal, siginfo_t* info, void* context);

bool isOurs(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == onFaultSignal;
}

// Inside a protected call the report is the thread's ("ZelThread"); elsewhere it is named
// after the signal. Either way the fault then goes on to the handler that was there before
// (the default action: the process dies by the signal).
void onFaultSignal(int signal, siginfo_t* info, void* context)
{
    const int index = indexOf(signal);
    const ZelFaultContext fault {signal, info, static_cast<const ucontext_t*>(context)};
    const ZelString* name
        = detail::protectedCallDepthForSignal() > 0 ? threadReportName : signalReportNames[index];
    if (name != nullptr)
        writeCrashReport(&fault, *name);

    struct sigaction next = previousActions[index];
    if (isOurs(next) || ((next.sa_flags & SA_SIGINFO) == 0 && next.sa_handler == SIG_IGN)) {
        next = {};
        next.sa_handler = SIG_DFL;
    }
    sigaction(signal, &next, nullptr);
    // A fault of the processor comes back when the instruction is retried; a signal that a
    // process sent does not, so send it again (it is delivered once this handler returns).
    if (info == nullptr || info->si_code <= 0)
        syscall(SYS_tgkill, getpid(), gettid(), signal);
}

void releaseAltStack(void* memory)
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(memory) + getpagesize()) {
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    munmap(memory, altStackSize + static_cast<std::size_t>(getpagesize()));
}

void installHandlers()
{
    threadReportName = new ZelString(u"ZelThread");
    signalReportNames[0] = new ZelString(u"SIGSEGV");
    signalReportNames[1] = new ZelString(u"SIGBUS");
    signalReportNames[2] = new ZelString(u"SIGFPE");
    signalReportNames[3] = new ZelString(u"SIGILL");

    struct sigaction action { };
    action.sa_sigaction = onFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : faultSignals)
        sigaddset(&action.sa_mask, signal); // a fault inside the report ends the process at once
    for (int i = 0; i < faultSignalCount; ++i)
        sigaction(faultSignals[i], &action, &previousActions[i]);
}

} // namespace

void detail::prepareThreadFaultStack()
{
    if (altStackPrepared)
        return;
    altStackPrepared = true;
    static std::once_flag keyMade;
    std::call_once(keyMade, [] { pthread_key_create(&altStackKey, releaseAltStack); });
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return; // the thread has one already (a sanitizer's, for example)
    const std::size_t page = static_cast<std::size_t>(getpagesize());
    void* memory = mmap(
        nullptr, altStackSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    mprotect(memory, page, PROT_NONE); // guard page below the stack
    stack_t stack {};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = altStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, altStackSize + page);
        return;
    }
    pthread_setspecific(altStackKey, memory);
}

void prepareFaultReporting()
{
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    detail::prepareThreadFaultStack();
}

} // namespace Tavo
