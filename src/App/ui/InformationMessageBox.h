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
    static constexpr int kExposeWaitMs = 300;
    void waitUntilExposed();

    QWidget* _owner;
    QString _text;
    bool _shown = false;
    bool _waiting = false;
    QTimer _hideTimer;
};
