#pragma once
// Posts work to the user-interface thread as queued calls on a receiver object.

#include "App/core/UiPoster.h"

#include <QObject>
#include <QPointer>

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

} // namespace Tavo::Kestrom
