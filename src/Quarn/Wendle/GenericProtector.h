#pragma once
// A lock and a mark that the dispatcher sets when it hands the object out.
#include "ZelFoundation/ZelMutex.h"

namespace Tavo {

// Thread-safe: protect and isProtected from any thread; _protectorLock guards _protected.
class GenericProtector {
public:
    GenericProtector();
    GenericProtector(const GenericProtector&) = delete;
    GenericProtector& operator=(const GenericProtector&) = delete;
    virtual ~GenericProtector();

    void protect();
    bool isProtected() const;

private:
    mutable ZelMutex _protectorLock {true};
    bool _protected = false;
};

} // namespace Tavo
