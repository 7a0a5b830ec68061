#pragma once
// The small pop-up through which the main window shows progress and short notices.

#include <QTimer>
#include <QWidget>

// Not thread-safe: user-interface thread only.
class InformationMessageBox : public QWidget {
    Q_OBJECT
public:
    explicit InformationMessageBox(QWidget* owner);

    // Shown centred on the owner without taking the focus; with autoHide it hides after periodMs,
    // and a later show restarts the wait.
    void show(const QString& text, bool autoHide, int periodMs);
    void hide();
    bool shown() const { return _shown; }
    const QString& text() const { return _text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* _owner;
    QString _text;
    bool _shown = false;
    QTimer _hideTimer;
};
