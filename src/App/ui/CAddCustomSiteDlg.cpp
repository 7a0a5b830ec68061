/*
 * Collects a hand-typed site into a CustomSiteInput. The text fields are copied only when OK is
 * pressed. The name-service choice is stored as soon as its box is clicked, and the click also
 * relabels the address field.
 */
#include "App/ui/CAddCustomSiteDlg.h"

#include "App/core/TextHelpers.h"
#include "App/ui/QtText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Tavo::Kestrom;

// The widgets start without a parent. Adding them to the form, whose group the dialog's layout
// holds, makes the dialog own them.
CAddCustomSiteDlg::CAddCustomSiteDlg(QWidget* parent)
    : QDialog(parent)
    , _useTarnis(new QCheckBox(QStringLiteral("Use TARNIS connection")))
    , _addressLabel(new QLabel(QStringLiteral("Site Address : ")))
    , _name(new QLineEdit)
    , _address(new QLineEdit)
    , _port(new QLineEdit)
    , _user(new QLineEdit)
    , _password(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Add Custom Site"));
    auto* group = new QGroupBox(QStringLiteral("New Site Information"));
    auto* form = new QFormLayout(group);
    form->addRow(_useTarnis);
    form->addRow(QStringLiteral("Site Name : "), _name);
    form->addRow(_addressLabel, _address);
    form->addRow(QStringLiteral("Site Admin Port : "), _port);
    form->addRow(QStringLiteral("Site User Name : "), _user);
    form->addRow(QStringLiteral("Site Password : "), _password);
    // Only digits can be typed, but the field may also be left empty; the port starts at 7658.
    _port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), _port));
    _port->setText(QStringLiteral("7658"));
    _password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(_useTarnis, &QCheckBox::clicked, this, [this] { OnUseTarnisClicked(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

void CAddCustomSiteDlg::OnUseTarnisClicked()
{
    // The box is read after the click has toggled it, so the stored flag matches what is shown.
    _result.useTarnis = _useTarnis->isChecked();
    // With the name service the address field takes the recorder's registered name.
    _addressLabel->setText(
        _result.useTarnis ? QStringLiteral("DVR Name : ") : QStringLiteral("Site Address : "));
}

void CAddCustomSiteDlg::accept()
{
    // Each field's text at the moment of OK is copied into _result before the base class closes
    // the dialog with Accepted. Cancel leaves _result as it was.
    _result.name = fromQt(_name->text());
    _result.address = fromQt(_address->text());
    _result.adminPort = parseDecimal32(_port->text().toStdU16String());
    _result.user = fromQt(_user->text());
    _result.password = fromQt(_password->text());
    QDialog::accept();
}
