/*
 * Implements UiDialogs with real modal windows, each run to completion with exec before it
 * returns. The file choosers give the first selected path, or an empty string on cancel. The input
 * dialogs copy their results out only when accepted.
 */
#include "App/ui/UiDialogs.h"

#include "App/ui/CAboutDlg.h"
#include "App/ui/CAddCustomSiteDlg.h"
#include "App/ui/CTarnisInputDlg.h"

#include <QFileDialog>
#include <QMessageBox>

namespace Tavo::Kestrom {

QString QtUiDialogs::openFile(QWidget* parent, const QString& startName, const QString& filter)
{
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // The suffix is the text after the last dot of the start name, so "export.csv" gives "csv"; it
    // is added when the user types a name without one.
    dialog.setDefaultSuffix(startName.section('.', -1));
    dialog.selectFile(startName);
    // A rejected dialog and an empty selection both give an empty string, which callers read as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString QtUiDialogs::saveFile(
    QWidget* parent, const QString& name, const QString& suffix, const QString& filter)
{
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString QtUiDialogs::chooseFolder(QWidget* parent, const QString& title)
{
    return QFileDialog::getExistingDirectory(parent, title);
}

void QtUiDialogs::exclamation(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Kestrom"), text);
}

void QtUiDialogs::information(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, QStringLiteral("Kestrom"), text);
}

std::optional<CustomSiteInput> QtUiDialogs::addCustomSite(QWidget* parent)
{
    CAddCustomSiteDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}

bool QtUiDialogs::editNameServer(QWidget* parent, ZelString& host, i32& port)
{
    // host and port seed the dialog and are left untouched on cancel; only after OK are both
    // overwritten.
    CTarnisInputDlg dialog(host, port, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    host = dialog.host();
    port = dialog.port();
    return true;
}

void QtUiDialogs::about(QWidget* parent)
{
    CAboutDlg dialog(parent);
    dialog.exec();
}

} // namespace Tavo::Kestrom
