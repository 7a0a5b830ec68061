#pragma once
// The callback server's dispatcher, held in a base that is built before the server facade and
// destroyed after it, since the facade's own teardown still stops its dispatcher.
#include "Quarn/Wendle/SelectDispatcher.h"

namespace Tavo {

// Thread-safe as SelectDispatcher.
class CallbackDispatcherOwner {
public:
    static constexpr u32 kControlQueueBytes = 1024;
    // The accepting hello reply carries the program's product info archive; with this program's
    // identity it takes 381 bytes, so a copy fits (a test measures it).
    static constexpr u32 kMainQueueBytes = 1024;

    explicit CallbackDispatcherOwner(i32 maxChannels);
    CallbackDispatcherOwner(const CallbackDispatcherOwner&) = delete;
    CallbackDispatcherOwner& operator=(const CallbackDispatcherOwner&) = delete;
    virtual ~CallbackDispatcherOwner();

protected:
    SelectDispatcher _callbackDispatcher;
};

} // namespace Tavo
