/*
 * Builds the window that lists the operation log. The constructor lists the lines the log holds
 * and passes the address of _listedUpTo to the log's lines call. Later lines arrive through
 * addLine, which drops any sequence at or below that mark, so a line is not listed twice. Ok and
 * Cancel only hide the window, Clear empties both the log and the list, and Save as writes the log
 * to a chosen file.
 */
#include "App/ui/CViewOperationLogsDlg.h"

#include "App/ui/QtText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavo {

using namespace Kestrom;

CViewOperationLogsDlg::CViewOperationLogsDlg(OperationLog& log, UiDialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , _log(log)
    , _dialogs(dialogs)
    , _list(new QListWidget)
{
    setWindowTitle(QStringLiteral("View Fetch Logs"));
    resize(560, 360);
    // With sorting on, the items are ordered by their text, not by when they arrived.
    _list->setSortingEnabled(true);
    // A long failure line scrolls sideways instead of being cut, and shows whole in its tooltip.
    _list->setTextElideMode(Qt::ElideNone);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const ZelString& line : _log.lines(&_listedUpTo))
        addItem(toQt(line));
    auto* ok = new QPushButton(QStringLiteral("Ok"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* clear = new QPushButton(QStringLiteral("Clear Logs"));
    auto* save = new QPushButton(QStringLiteral("Save as.."));
    for (QPushButton* b : {ok, cancel, clear, save})
        b->setAutoDefault(false);
    // Hiding keeps the dialog and its list alive, so later addLine calls still reach it.
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(clear, &QPushButton::clicked, this, [this] { OnClearLogs(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSaveAs(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_list);
    layout->addLayout(buttons);
}

void CViewOperationLogsDlg::addLine(const QString& line, u64 sequence)
{
    // For example, with a mark of 10, a line with sequence 10 is dropped, while a line with
    // sequence 11 is listed and raises the mark to 11.
    if (sequence <= _listedUpTo)
        return;
    _listedUpTo = sequence;
    addItem(line);
}

void CViewOperationLogsDlg::addItem(const QString& line)
{
    auto* item = new QListWidgetItem(line);
    item->setToolTip(line);
    _list->addItem(item);
}

void CViewOperationLogsDlg::OnClearLogs()
{
    // _listedUpTo is kept as it is, so any sequence at or below it is still dropped.
    _log.clear();
    _list->clear();
}

void CViewOperationLogsDlg::OnSaveAs()
{
    const QString path = _dialogs.saveFile(
        this, QStringLiteral("KestromLog"), QStringLiteral("TXT"), QStringLiteral("TXT Files(*.txt)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    std::string failure;
    // Only a failure shows a message; a successful save is silent.
    if (!_log.saveTo(path.toStdString(), &failure))
        _dialogs.exclamation(this,
            QStringLiteral("The operation log could not be saved to %1: %2.")
                .arg(path, QString::fromStdString(failure)));
}

} // namespace Tavo
