/*
 * Declares the server dialog; host() and port() return the values taken on accept, or the starting
 * values otherwise.
 */
#pragma once
// "TARNIS Server": the name-service host and port.

#include "ZelFoundation/ZelString.h"

#include <QDialog>

class QLineEdit;

class CTarnisInputDlg : public QDialog {
    Q_OBJECT
public:
    CTarnisInputDlg(const Tavo::ZelString& host, Tavo::i32 port, QWidget* parent = nullptr);
    Tavo::ZelString host() const { return _host; }
    Tavo::i32 port() const { return _port; }
    QLineEdit* hostEdit() const { return _hostEdit; }
    QLineEdit* portEdit() const { return _portEdit; }

public slots:
    // Stores the edited host and port before closing with Accepted.
    void accept() override;

private:
    Tavo::ZelString _host;
    Tavo::i32 _port;
    QLineEdit* _hostEdit;
    QLineEdit* _portEdit;
};
