#pragma once
// Wakes a dispatcher blocked in its readiness wait: one byte on a local socket pair whose read
// end the dispatcher always watches. At most one byte is ever outstanding.
#include "ZelFoundation/ZelMutex.h"

namespace Tavo {

// Thread-safe: signal from any thread; drain on the dispatcher thread; create and close by the
// owner while the dispatcher thread is not running. _lock guards _pending and the ends.
class WakeupSocketPair {
public:
    // The byte written by signal.
    static constexpr unsigned char kWakeupByte = 88;

    WakeupSocketPair();
    WakeupSocketPair(const WakeupSocketPair&) = delete;
    WakeupSocketPair& operator=(const WakeupSocketPair&) = delete;
    ~WakeupSocketPair();

    // Nothing when already created. Throws SocketException "WakeupSocketPair::create".
    void create();
    void signal();
    void drain();
    void close();

    bool isCreated() const;
    bool isPending() const;
    // The end to watch for reading; -1 when not created.
    int readDescriptor() const;

private:
    mutable ZelMutex _lock {true};
    int _writeEnd = -1;
    int _readEnd = -1;
    bool _pending = false;
    bool _created = false;
};

} // namespace Tavo
