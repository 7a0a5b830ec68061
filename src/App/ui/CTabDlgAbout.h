#pragma once
// The About page of the page tree.

#include "App/ui/SetupPageIface.h"

#include <QWidget>

namespace Tavo {

class CTabDlgAbout : public QWidget, public Kestrom::SetupPageIface {
    Q_OBJECT
public:
    explicit CTabDlgAbout(QWidget* parent);
};

} // namespace Tavo
