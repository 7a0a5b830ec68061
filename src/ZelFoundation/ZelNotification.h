#pragma once
// A named event with the object it concerns and one value of detail.
#include "ZelFoundation/ZelString.h"

#include <cstdint>

namespace Tavo {

class ZelNotification : public ZelObject {
public:
    // info is pointer-sized: the thread manager passes a thread's address in it.
    ZelNotification(const ZelString& name, ZelObject* object, intptr_t info);
    ~ZelNotification() override;

    const ZelString& name() const { return _name; }
    ZelObject* object() const { return _object; }
    intptr_t info() const { return _info; }

    // "name":object (0xinfo)
    ZelString toString() const override;

private:
    ZelString _name;
    ZelObject* _object;
    intptr_t _info;
};

} // namespace Tavo
