/*
 * Declares the dialog that gathers a hand-typed site; its data is read through result() after OK.
 */
#pragma once
// "Add Custom Site": the data of a site typed by hand.

#include "App/core/SitePageModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

class CAddCustomSiteDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAddCustomSiteDlg(QWidget* parent = nullptr);
    // Returns a copy. Before OK, only the name-service flag set by clicks differs from a default
    // CustomSiteInput.
    Tavo::Kestrom::CustomSiteInput result() const { return _result; }

    // These accessors give direct access to the input widgets, which stay owned by the dialog.
    QCheckBox* useTarnisBox() const { return _useTarnis; }
    QLabel* addressLabel() const { return _addressLabel; }
    QLineEdit* nameEdit() const { return _name; }
    QLineEdit* addressEdit() const { return _address; }
    QLineEdit* portEdit() const { return _port; }
    QLineEdit* userEdit() const { return _user; }
    QLineEdit* passwordEdit() const { return _password; }

public slots:
    void accept() override;

private:
    void OnUseTarnisClicked();

    Tavo::Kestrom::CustomSiteInput _result;
    QCheckBox* _useTarnis;
    QLabel* _addressLabel;
    QLineEdit* _name;
    QLineEdit* _address;
    QLineEdit* _port;
    QLineEdit* _user;
    QLineEdit* _password;
};
