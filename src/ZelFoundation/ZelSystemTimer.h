#pragma once
// A fixed number of numbered one-shot timer slots; a slot that fires calls its owner back with
// the slot's number, on the timer queue's thread.
// Threads: any thread, a callback included, may call every member, re-initialise and destroy
// the timer; _slotMutex guards the slots' fields. After a callback that destroyed or
// re-initialised its timer, nothing of the old timer or its slots is touched again.
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelTimerQueue.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Tavo {

template <class Owner> class ZelSystemTimer {
public:
    // active is cleared when the slot is cancelled: a long callback may watch it.
    using Function = void (*)(Owner* owner, u32 slotIndex, std::atomic<bool>* active);
    using MemberFunction = void (Owner::*)(u32 slotIndex, std::atomic<bool>* active);

    ZelSystemTimer() = default;
    ZelSystemTimer(const ZelSystemTimer&) = delete;
    ZelSystemTimer& operator=(const ZelSystemTimer&) = delete;
    // Cancels every slot, waiting for running callbacks, and ends the queue.
    ~ZelSystemTimer()
    {
        forgetRunningCallback();
        if (_queue) {
            cancelAll(true);
            _queue.reset();
        }
    }

    // count 0 means 1. Replaces any earlier slots (cancelled first, waiting).
    bool init(Owner* owner, Function function, u32 count)
    {
        return initWith(owner, function, nullptr, count);
    }
    bool init(Owner* owner, MemberFunction member, u32 count)
    {
        return initWith(owner, nullptr, member, count);
    }

    // Arms slot index to fire once after dueTimeMs; moves the deadline of a slot still pending.
    // The callback always runs on the queue's thread, whatever inTimerThread says.
    bool start(u32 index, u32 dueTimeMs, bool inTimerThread)
    {
        (void)inTimerThread;
        if (index >= _slots.size())
            return false;
        Slot& slot = *_slots[index];
        {
            std::lock_guard<std::mutex> guard(_slotMutex);
            if (slot.timer != 0 && slot.oneShot == 1 && _queue->changeTimer(slot.timer, dueTimeMs))
                return true;
        }
        cancel(index, true);
        std::lock_guard<std::mutex> guard(_slotMutex);
        slot.systemTimer.store(this);
        slot.index = index;
        slot.oneShot = 1;
        slot.active.store(true);
        slot.timer = _queue->createTimer(&ZelSystemTimer::timer_callback_proc, &slot, dueTimeMs);
        return slot.timer != 0;
    }

    // Disarms slot index; a firing that has not begun never calls the owner. With wait, returns
    // after a running callback of the slot has ended, except when called from a callback.
    bool cancel(u32 index, bool wait)
    {
        if (index >= _slots.size())
            return false;
        Slot& slot = *_slots[index];
        ZelTimerQueue::Timer timer = 0;
        {
            std::lock_guard<std::mutex> guard(_slotMutex);
            if (slot.timer == 0)
                return true;
            slot.active.store(false);
            timer = slot.timer;
            slot.timer = 0;
        }
        return _queue->deleteTimer(timer, wait);
    }

    // Cancels each slot by the number it was armed with; never-armed slots are skipped.
    void cancelAll(bool wait)
    {
        for (std::size_t i = 0; i < _slots.size(); ++i) {
            u32 index = 0;
            {
                std::lock_guard<std::mutex> guard(_slotMutex);
                index = _slots[i]->index;
            }
            cancel(index, wait);
        }
    }

    u32 slotCount() const { return static_cast<u32>(_slots.size()); }

private:
    struct Slot {
        ZelTimerQueue::Timer timer = 0;
        std::atomic<ZelSystemTimer*> systemTimer {nullptr};
        u32 index = 0xFFFFFFFFu;
        u8 oneShot = 0;
        std::atomic<bool> active {true};
    };

    // The callback running on this thread, so that a timer destroyed or re-initialised from it
    // is not touched after it returns.
    struct CallbackFrame {
        ZelSystemTimer* timer;
        bool timerGone = false;
    };
    static inline thread_local CallbackFrame* t_runningCallback = nullptr;

    void forgetRunningCallback()
    {
        if (t_runningCallback != nullptr && t_runningCallback->timer == this)
            t_runningCallback->timerGone = true;
    }

    bool initWith(Owner* owner, Function function, MemberFunction member, u32 count)
    {
        forgetRunningCallback();
        if (_queue)
            cancelAll(true);
        _queue = std::make_unique<ZelTimerQueue>();
        _owner = owner;
        _function = function;
        _member = member;
        _slots.clear();
        for (u32 i = 0; i < (count == 0 ? 1u : count); ++i)
            _slots.push_back(std::make_unique<Slot>());
        return true;
    }

    static void timer_callback_proc(void* parameter, ZelTimerQueue::Timer fired)
    {
        Slot* slot = static_cast<Slot*>(parameter);
        if (slot == nullptr)
            return;
        ZelSystemTimer* self = nullptr;
        u32 index = 0;
        {
            // Armed by this timer and not cancelled since.
            ZelSystemTimer* timer = slot->systemTimer.load();
            if (timer == nullptr)
                return;
            std::lock_guard<std::mutex> guard(timer->_slotMutex);
            if (slot->timer != fired || !slot->active.load())
                return;
            self = timer;
            index = slot->index;
        }
        Owner* owner = self->_owner;
        const void* pfunc = nullptr;
        if (self->_function != nullptr)
            pfunc = reinterpret_cast<const void*>(self->_function);
        else if (self->_member != nullptr)
            pfunc = &self->_member;
        ZelASSERT(owner != NULL && pfunc != NULL, "member function pointer is not valid");
        CallbackFrame frame {self};
        t_runningCallback = &frame;
        if (self->_function != nullptr)
            self->_function(owner, index, &slot->active);
        else
            (owner->*(self->_member))(index, &slot->active);
        t_runningCallback = nullptr;
        if (frame.timerGone)
            return;
        std::lock_guard<std::mutex> guard(self->_slotMutex);
        // A one-shot has fired: the next start arms a new timer, unless the callback did already.
        if (slot->oneShot == 1 && slot->timer == fired)
            slot->timer = 0;
    }

    std::unique_ptr<ZelTimerQueue> _queue;
    Owner* _owner = nullptr;
    Function _function = nullptr;
    MemberFunction _member = nullptr;
    std::vector<std::unique_ptr<Slot>> _slots;
    std::mutex _slotMutex;
};

} // namespace Tavo
