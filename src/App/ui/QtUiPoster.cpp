#include "App/ui/QtUiPoster.h"

#include <QMetaObject>

namespace Tavo::Kestrom {

QtUiPoster::QtUiPoster(QObject* receiver)
    : _receiver(receiver)
{
}

void QtUiPoster::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(_receiver, std::move(work), Qt::QueuedConnection);
}

} // namespace Tavo::Kestrom
