#pragma once
// A one-line text that never widens its window: cut with an ellipsis to the width it is given,
// the whole text in its tooltip.

#include <QWidget>

namespace Tavo::Kestrom {

// Not thread-safe: user-interface thread only.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return _text; }
    // The text as it is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};

} // namespace Tavo::Kestrom
