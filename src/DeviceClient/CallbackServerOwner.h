#pragma once
// What the callback server tells its owner, the admin client, after each event record: one
// notification per record kind, with the site (channel) of the sending session.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

// Called on the callback dispatcher thread with no callback-server lock held.
class CallbackServerOwner {
public:
    virtual ~CallbackServerOwner() = default;
    virtual void onCallbackEvent0(i32 site) = 0;
    virtual void onCallbackEvent1(i32 site) = 0;
    virtual void onCallbackEvent2(i32 site) = 0;
};

} // namespace Tavo
