#pragma once
// A named registry of the threads that currently exist; it does not own them.
// Threads: any thread may call every member; _lock guards _threads (and is held while the
// registration notifications are posted).
#include "ZelFoundation/ZelLock.h"
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

class ZelThread;

class ZelThreadManager : public ZelObject {
public:
    explicit ZelThreadManager(const ZelString& name);
    ZelThreadManager(const ZelThreadManager&) = delete;
    ZelThreadManager& operator=(const ZelThreadManager&) = delete;
    ~ZelThreadManager() override;

    // The process-wide manager "DefaultManager", created on first use and never
    // destroyed: threads may still end while the process exits.
    static ZelThreadManager* defaultManager();

    // Both post their notification while holding the manager's lock: an observer of them must
    // not register or unregister threads of the same manager.
    void registerThread(ZelThread* thread);
    // Removes every occurrence.
    void unregisterThread(ZelThread* thread);

    const ZelString& name() const { return _name; }
    std::vector<ZelThread*> threads() const;

    // "name"={ [thread], [thread] }
    ZelString toString() const override;

private:
    ZelString _name;
    std::vector<ZelThread*> _threads;
    mutable ZelLock _lock;
};

} // namespace Tavo
