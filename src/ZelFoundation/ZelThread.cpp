#include "ZelFoundation/ZelThread.h"

#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelNotificationCenter.h"
#include "ZelFoundation/ZelThreadManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace Tavo {

const ZelString& ZelThreadStartingNotification = *new ZelString(u"ZelThreadStartingNotification");
const ZelString& ZelThreadStartedNotification = *new ZelString(u"ZelThreadStartedNotification");
const ZelString& ZelThreadFinishedNotification = *new ZelString(u"ZelThreadFinishedNotification");
const ZelString& ZelThreadTerminatedNotification = *new ZelString(u"ZelThreadTerminatedNotification");
const ZelString& ZelThreadRegisteredNotification = *new ZelString(u"ZelThreadRegisteredNotification");
const ZelString& ZelThreadUnregisteredNotification = *new ZelString(u"ZelThreadUnregisteredNotification");

namespace {

// The nice value of the process when priorities were first applied: the "normal" level.
int normalNice()
{
    static const int nice = [] {
        errno = 0;
        const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? value : 0;
    }();
    return nice;
}

// Linux threads carry their scheduling priority as a per-thread nice value.
void applyPriority(u32 threadId, int relative)
{
    int nice = 0;
    switch (relative) {
    case -2:
        nice = normalNice() + 10;
        break;
    case -1:
        nice = normalNice() + 5;
        break;
    case 1:
        nice = normalNice() - 5;
        break;
    case 2:
        nice = normalNice() - 10;
        break;
    case 15:
        nice = -20;
        break;
    default:
        nice = normalNice();
        break;
    }
    nice = std::clamp(nice, -20, 19);
    // Raising needs privileges; a refusal leaves the thread as it is.
    setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice);
}

// The kernel keeps at most 15 bytes of a thread name; cut on a character boundary.
void nameCurrentThread(const ZelString& name)
{
    std::string utf8 = name.toSystemUtf8();
    if (utf8.size() > 15) {
        std::size_t cut = 15;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    pthread_setname_np(pthread_self(), utf8.c_str());
}

} // namespace

ZelThread::ZelThread(const ZelString& name, ZelThreadManager* manager)
    : _name(name)
    , _manager(manager != nullptr ? manager : ZelThreadManager::defaultManager())
{
}

ZelThread::~ZelThread()
{
    ZelASSERT(!_active.load(), "a running thread must be stopped and waited for before it is destroyed");
    std::lock_guard<std::mutex> guard(_threadMutex);
    if (!_thread.joinable())
        return;
    // Past its last access to the object (or after an assertion handler that returned): wait.
    if (_thread.get_id() != std::this_thread::get_id())
        _thread.join();
    else
        _thread.detach();
}

int ZelThread::relativePriority(u32 level, i32 priorityClass)
{
    const bool raised = priorityClass == 1;
    if (level == 0)
        return raised ? 0 : -2;
    if (level < 50)
        return raised ? 1 : -1;
    if (level < 99)
        return raised ? 2 : 0;
    return raised ? 15 : 1;
}

void ZelThread::setState(State state)
{
    {
        std::lock_guard<ZelLock> guard(_stateLock);
        _state.store(state);
    }
    _state.notify_all();
}

void ZelThread::post(const ZelString& notification)
{
    ZelNotificationCenter::defaultCenter()->postNotification(ZelNotification(notification, this, 0));
}

bool ZelThread::start(bool waitRunning)
{
    bool idle = false;
    if (!_active.compare_exchange_strong(idle, true))
        return false;
    std::unique_lock<std::mutex> guard(_threadMutex);
    // A previous run that nobody waited for: its thread is past its last access to the object.
    if (_thread.joinable())
        _thread.join();
    guard.unlock();

    if (!invoke(&ZelThread::startingStep)) {
        setState(Idle);
        _active.store(false);
        return false;
    }

    guard.lock();
    _handleRecorded.store(false);
    try {
        _thread = std::thread(&ZelThread::entry, this);
    } catch (const std::system_error& e) {
        guard.unlock();
        std::printf("ZelThread::run Failed %s(%d)\n", _name.toUtf8().c_str(), e.code().value());
        std::fflush(stdout);
        setState(Idle);
        _active.store(false);
        return false;
    }
    _handle.store(_thread.native_handle());
    _hasHandle.store(true);
    guard.unlock();
    // The thread's prologue may read the handle only now.
    _handleRecorded.store(true);
    _handleRecorded.notify_all();

    if (waitRunning) {
        for (i32 s = _state.load(); s == Starting; s = _state.load())
            _state.wait(s);
    }
    return true;
}

void ZelThread::startingStep()
{
    {
        std::lock_guard<ZelLock> guard(_stateLock);
        _state.store(Starting);
    }
    onStarting();
    post(ZelThreadStartingNotification);
}

void ZelThread::entry()
{
    _handleRecorded.wait(false);
    if (invoke(&ZelThread::prologue))
        invoke(&ZelThread::mainStep);
    invoke(&ZelThread::cleanupStep);
    // Nothing of the object is touched after this.
    _active.store(false);
}

void ZelThread::prologue()
{
    _threadId.store(static_cast<u32>(gettid()));
    nameCurrentThread(_name);
    _manager->registerThread(this);
    setPriority(_priorityLevel.load(), _priorityClass.load());
}

void ZelThread::mainStep()
{
    onStarted();
    post(ZelThreadStartedNotification);
    setState(Running);
    run();
    setState(Finished);
    onFinished();
    post(ZelThreadFinishedNotification);
}

void ZelThread::cleanupStep()
{
    setState(Idle);
    _manager->unregisterThread(this);
    _threadId.store(0);
    onTerminated();
    post(ZelThreadTerminatedNotification);
}

void ZelThread::requestStop()
{
    if (isRunning())
        onStopRequested();
}

void ZelThread::waitUntilFinished()
{
    // The thread itself cannot wait for its own end.
    if (_hasHandle.load() && pthread_equal(_handle.load(), pthread_self()))
        return;
    // Joining rather than polling: the hooks and notifications that follow the end of the
    // running state are over when this returns, so the owner may destroy the object. The join
    // is made under the lock, so that a second caller, too, returns only after it.
    std::lock_guard<std::mutex> guard(_threadMutex);
    if (!_hasHandle.load())
        return;
    if (_thread.joinable())
        _thread.join();
    _hasHandle.store(false);
    _handle.store(0);
}

bool ZelThread::isRunning() const
{
    return _active.load();
}

void ZelThread::setPriority(u32 level, i32 priorityClass)
{
    if (!_hasHandle.load())
        return;
    _priorityLevel.store(level);
    _priorityClass.store(priorityClass);
    const u32 id = _threadId.load();
    if (isRunning() && id != 0)
        applyPriority(id, relativePriority(level, priorityClass));
}

bool ZelThread::setAffinityMask(u32 mask)
{
    const u32 id = _threadId.load();
    if (!_hasHandle.load() || !isRunning() || id == 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 32; ++cpu) {
        if (mask & (1u << cpu))
            CPU_SET(cpu, &set);
    }
    return sched_setaffinity(static_cast<pid_t>(id), sizeof(set), &set) == 0;
}

void ZelThread::invokeWithResult(
    u32 requestId, const ZelInvocation& invocation, ZelInvocationReceiver* receiver)
{
    std::lock_guard<ZelLock> guard(_pendingLock);
    PendingRequest& entry = _pending[requestId];
    entry.requestId = requestId;
    entry.invocation = invocation;
    entry.receiver = receiver;
}

std::map<u32, ZelThread::PendingRequest> ZelThread::pendingRequests() const
{
    std::lock_guard<ZelLock> guard(_pendingLock);
    return _pending;
}

ZelString ZelThread::toString() const
{
    return ZelString::formatted(u"\"%@\"(%u)", _name, _threadId.load());
}

void ZelThread::onStarting() { }
void ZelThread::onStarted() { }
void ZelThread::onStopRequested() { }
void ZelThread::onFinished() { }
void ZelThread::onTerminated() { }

} // namespace Tavo
