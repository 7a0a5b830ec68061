#include "App/ui/QtUiPoster.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <utility>

namespace Tavo::Kestrom {

namespace {

struct Deferred {
    QPointer<QObject> receiver;
    std::function<void()> work;
};

int gHolds = 0;
// Work held back, oldest first; while any waits, newer work queues behind it.
std::deque<Deferred> gDeferred;
bool gDrainQueued = false;

void drainDeferred()
{
    gDrainQueued = false;
    while (gHolds == 0 && !gDeferred.empty()) {
        Deferred next = std::move(gDeferred.front());
        gDeferred.pop_front();
        if (next.receiver)
            next.work();
    }
}

} // namespace

QtUiPoster::QtUiPoster(QObject* receiver)
    : _receiver(receiver)
{
}

void QtUiPoster::post(std::function<void()> work)
{
    QObject* receiver = _receiver;
    QMetaObject::invokeMethod(
        receiver,
        [receiver, work = std::move(work)]() mutable {
            PostedWorkHold::runOrDefer(receiver, std::move(work));
        },
        Qt::QueuedConnection);
}

PostedWorkHold::PostedWorkHold()
{
    ++gHolds;
}

PostedWorkHold::~PostedWorkHold()
{
    if (--gHolds > 0 || gDeferred.empty() || gDrainQueued)
        return;
    // Run from the event loop rather than here: the hold ends inside the step it protected.
    gDrainQueued
        = QMetaObject::invokeMethod(QCoreApplication::instance(), drainDeferred, Qt::QueuedConnection);
}

bool PostedWorkHold::active()
{
    return gHolds > 0;
}

void PostedWorkHold::runOrDefer(QObject* receiver, std::function<void()> work)
{
    if (gHolds > 0 || !gDeferred.empty())
        gDeferred.push_back(Deferred {receiver, std::move(work)});
    else
        work();
}

} // namespace Tavo::Kestrom
