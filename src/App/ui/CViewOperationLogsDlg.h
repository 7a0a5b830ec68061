#pragma once
// "View Fetch Logs": the operation log's window.

#include "App/core/OperationLog.h"
#include "App/ui/UiDialogs.h"

#include <QDialog>

class QListWidget;

namespace Tavo {

class CViewOperationLogsDlg : public QDialog {
    Q_OBJECT
public:
    CViewOperationLogsDlg(Kestrom::OperationLog& log, Kestrom::UiDialogs& dialogs, QWidget* parent);

    // Called on the user-interface thread with every appended line; a line already listed when
    // the window was made is skipped.
    void addLine(const QString& line, u64 sequence);
    QListWidget* list() const { return _list; }
    void OnClearLogs();
    void OnSaveAs();

private:
    void addItem(const QString& line);

    Kestrom::OperationLog& _log;
    Kestrom::UiDialogs& _dialogs;
    QListWidget* _list;
    u64 _listedUpTo = 0;
};

} // namespace Tavo
