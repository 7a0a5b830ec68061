/*
 * Draws one line of text cut with a trailing ellipsis to the label's current content width.
 * setText stores the text, copies it into the tooltip and schedules a repaint; paintEvent draws
 * shownText, so a width change re-elides on the next paint.
 */
#include "App/ui/ElidedLabel.h"

#include <QPainter>

namespace Tavo::Kestrom {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QWidget(parent)
{
    // Horizontally Ignored: the layout gives width without regard to sizeHint, so the label takes
    // only what is left.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text)
{
    // Setting the same text again skips the tooltip update and the repaint.
    if (text == _text)
        return;
    _text = text;
    setToolTip(text);
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(_text, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    // A width that does not follow the text, so a long text cannot grow the window.
    return {fontMetrics().averageCharWidth() * 20, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace Tavo::Kestrom
