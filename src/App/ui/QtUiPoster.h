#pragma once
// Posts work to the user-interface thread as queued calls on a receiver object.

#include "App/core/UiPoster.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace Tavo::Kestrom {

// Thread-safe: post from any thread while the receiver lives; work posted to a receiver that
// has gone is dropped.
class QtUiPoster : public UiPoster {
public:
    explicit QtUiPoster(QObject* receiver);
    void post(std::function<void()> work) override;

private:
    QObject* _receiver;
};

// While one lives, posted work that comes due waits, in order, until the last one ends: the
// window may run its event loop briefly inside a controller step (a pop-up waiting to be shown),
// and no step may run inside another. User-interface thread only.
class PostedWorkHold {
public:
    PostedWorkHold();
    ~PostedWorkHold();
    PostedWorkHold(const PostedWorkHold&) = delete;
    PostedWorkHold& operator=(const PostedWorkHold&) = delete;

    static bool active();
    // Runs work now, or after the last hold ends.
    static void runOrDefer(QObject* receiver, std::function<void()> work);
};

} // namespace Tavo::Kestrom
