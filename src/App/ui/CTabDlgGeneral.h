/*
 * Declares the Status page, which keeps its displayed texts in a StatusPageModel and owns the
 * widgets for progress, the manual fetch range and the fetch controls.
 */
#pragma once
// The Status page: the state of the fetch, the manual fetch range and the operation log.

#include "App/core/StatusPageModel.h"
#include "App/ui/ElidedLabel.h"
#include "App/ui/KestromPageHost.h"
#include "App/ui/SetupPageIface.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimeEdit;

namespace Tavo {

class CViewOperationLogsDlg;

class CTabDlgGeneral : public QWidget, public Kestrom::SetupPageIface {
    Q_OBJECT
public:
    CTabDlgGeneral(Kestrom::KestromPageHost& host, QWidget* parent);

    void enable(bool enable) override;
    void load(const Kestrom::Configuration& config) override;
    void updateStatusText();
    void setSiteCount(i32 count);
    void advanceProgress();
    void addRetrievedCount(i32 count);
    void showStatusLine(const ZelString& text);
    // Fills both bounds from the From and To pickers.
    void fetchRange(std::time_t& from, std::time_t& to) const;
    void OnViewFetchLogs();

    // Read-only view of the model behind the labels.
    const Kestrom::StatusPageModel& model() const { return _model; }
    QPushButton* retrieveButton() const { return _retrieve; }
    QPushButton* cancelButton() const { return _cancel; }
    QCheckBox* healthBox() const { return _health; }
    QLabel* statusLabel() const { return _status; }
    Kestrom::ElidedLabel* statusLineLabel() const { return _statusLine; }
    Kestrom::ElidedLabel* lastResultLabel() const { return _lastResult; }
    QDateEdit* fromDate() const { return _fromDate; }
    QTimeEdit* fromTime() const { return _fromTime; }
    QDateEdit* toDate() const { return _toDate; }
    QTimeEdit* toTime() const { return _toTime; }
    CViewOperationLogsDlg* operationLogWindow() const { return _logWindow; }

private:
    // Copies every text field of the model into its label.
    void refresh();

    Kestrom::KestromPageHost& _host;
    Kestrom::StatusPageModel _model;
    QProgressBar* _progress;
    Kestrom::ElidedLabel* _lastResult;
    QLabel* _lastTime;
    QLabel* _retrieved;
    QLabel* _status;
    QLabel* _siteCount;
    Kestrom::ElidedLabel* _statusLine;
    QDateEdit* _fromDate;
    QTimeEdit* _fromTime;
    QDateEdit* _toDate;
    QTimeEdit* _toTime;
    QPushButton* _viewLogs;
    QPushButton* _retrieve;
    QPushButton* _cancel;
    QCheckBox* _health;
    // Timer 1225.
    QTimer _stateTimer;
    // Null until the first OnViewFetchLogs, which creates the window with this page as its parent
    // argument.
    CViewOperationLogsDlg* _logWindow = nullptr;
};

} // namespace Tavo
