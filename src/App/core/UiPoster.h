#pragma once
// Hands work to the user-interface thread, which runs it later in the order posted. Workers and
// the dispatcher reach the window only this way.
#include <functional>

namespace Tavo::Kestrom {

// Thread-safe: post from any thread.
class UiPoster {
public:
    virtual ~UiPoster();
    virtual void post(std::function<void()> work) = 0;
};

} // namespace Tavo::Kestrom
