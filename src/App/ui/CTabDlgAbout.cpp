/*
 * Builds the static About page: a 32-pixel computer icon from the current style beside the
 * program's name and version, held at the top by a stretch.
 */
#include "App/ui/CTabDlgAbout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace Tavo {

CTabDlgAbout::CTabDlgAbout(QWidget* parent)
    : QWidget(parent)
{
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(new QLabel(QStringLiteral("Kestrom v.1.1")));
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();
}

} // namespace Tavo
