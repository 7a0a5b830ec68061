/*
 * A small dialog that edits a host name and a port, both starting from the values passed in. Only
 * accept copies the edits back into _host and _port, so after Cancel host() and port() still
 * return the starting values.
 */
#include "App/ui/CTarnisInputDlg.h"

#include "App/core/TextHelpers.h"
#include "App/ui/QtText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Tavo::Kestrom;

CTarnisInputDlg::CTarnisInputDlg(const Tavo::ZelString& host, Tavo::i32 port, QWidget* parent)
    : QDialog(parent)
    , _host(host)
    , _port(port)
    , _hostEdit(new QLineEdit)
    , _portEdit(new QLineEdit)
{
    setWindowTitle(QStringLiteral("TARNIS Server"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("TARNIS Address : "), _hostEdit);
    form->addRow(QStringLiteral("TARNIS Port : "), _portEdit);
    _hostEdit->setAlignment(Qt::AlignCenter);
    _portEdit->setAlignment(Qt::AlignCenter);
    // Only digits can be typed, and the pattern also lets the field be empty.
    _portEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), _portEdit));
    _hostEdit->setText(toQt(host));
    _portEdit->setText(QString::number(port));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CTarnisInputDlg::accept()
{
    _host = fromQt(_hostEdit->text());
    // The port text is converted to UTF-16 for parseDecimal32.
    _port = parseDecimal32(_portEdit->text().toStdU16String());
    // The base accept runs last, so the values are stored before the dialog reports its result.
    QDialog::accept();
}
