#include "InformationMessageBox.h"

#include "App/ui/QtUiPoster.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

InformationMessageBox::InformationMessageBox(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , _owner(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(370, 78);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    setFont(font);
    _hideTimer.setSingleShot(true);
    connect(&_hideTimer, &QTimer::timeout, this, [this] { hide(); });
}

void InformationMessageBox::show(const QString& text, bool autoHide, int periodMs)
{
    if (_owner == nullptr)
        return;
    // A notice for a minimised window is dropped, not kept for later.
    QWidget* parent = _owner->parentWidget();
    if (parent != nullptr
        && (parent->isMinimized() || (parent->parentWidget() && parent->parentWidget()->isMinimized())))
        return;
    _text = text;
    _shown = true;
    const QRect owner = _owner->frameGeometry();
    move(owner.center() - rect().center());
    QWidget::show();
    // The caller may block the event loop next (a query, stopping the workers): a window the
    // window system has not mapped yet would drop what is painted now, so wait for it, briefly.
    waitUntilExposed();
    repaint();
    if (autoHide)
        _hideTimer.start(periodMs);
    else
        _hideTimer.stop();
}

void InformationMessageBox::waitUntilExposed()
{
    QWindow* window = windowHandle();
    if (window == nullptr || window->isExposed() || _waiting)
        return;
    _waiting = true;
    const Tavo::Kestrom::PostedWorkHold hold;
    QDeadlineTimer deadline(kExposeWaitMs);
    while (!window->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    _waiting = false;
}

void InformationMessageBox::hide()
{
    _hideTimer.stop();
    if (!_shown)
        return;
    _shown = false;
    QWidget::hide();
}

void InformationMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font());
    const QString shown = metrics.elidedText(_text, Qt::ElideRight, area.width());
    // Centred when it fits, from the left edge when it does not.
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine
        | (metrics.horizontalAdvance(_text) <= area.width() ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.drawText(area, flags, shown);
}

void InformationMessageBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QWidget::keyPressEvent(event);
}
