/*
 * Runs the Status page, whose labels show the text fields of a StatusPageModel. The public update
 * methods change the model first and then copy the changed field into its label, and a one-second
 * timer asks the host for the operation state and rewrites the status label. The buttons and the
 * health box become messages to the host, and every status line is also appended to the host's
 * operation log, which the fetch-log window is built on.
 */
#include "App/ui/CTabDlgGeneral.h"

#include "App/core/OperationLog.h"
#include "App/ui/CViewOperationLogsDlg.h"
#include "App/ui/DateTimePickers.h"
#include "App/ui/QtText.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace Tavo {

using namespace Kestrom;

CTabDlgGeneral::CTabDlgGeneral(KestromPageHost& host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
    , _progress(new QProgressBar)
    , _lastResult(new ElidedLabel)
    , _lastTime(new QLabel)
    , _retrieved(new QLabel)
    , _status(new QLabel)
    , _siteCount(new QLabel)
    , _statusLine(new ElidedLabel)
    , _fromDate(makeDatePicker(QDate::currentDate()))
    , _fromTime(makeTimePicker(QTime::currentTime()))
    , _toDate(makeDatePicker(QDate::currentDate()))
    , _toTime(makeTimePicker(QTime::currentTime()))
    , _viewLogs(new QPushButton(QStringLiteral("View Fetch Logs...")))
    , _retrieve(new QPushButton(QStringLiteral("Retrieve Now")))
    , _cancel(new QPushButton(QStringLiteral("Cancel Operation")))
    , _health(new QCheckBox(QStringLiteral("Run health check")))
{
    // Cancel starts disabled; enable(false) is what turns it on.
    _cancel->setEnabled(false);
    // Keeps Enter from clicking whichever of these buttons has focus.
    for (QPushButton* b : {_viewLogs, _retrieve, _cancel})
        b->setAutoDefault(false);
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setRange(0, 100);
    _progress->setValue(0);

    auto* state = new QGroupBox(QStringLiteral("Status"));
    auto* form = new QFormLayout(state);
    form->addRow(_progress);
    form->addRow(QStringLiteral("Last Result : "), _lastResult);
    form->addRow(QStringLiteral("Last Retrieval Time : "), _lastTime);
    form->addRow(QStringLiteral("Events Retrieved : "), _retrieved);
    form->addRow(QStringLiteral("Status : "), _status);
    form->addRow(QStringLiteral("Number of Sites : "), _siteCount);
    form->addRow(QStringLiteral("Last Status : "), _statusLine);

    auto* range = new QGroupBox(QStringLiteral("Manual Fetch"));
    auto* rangeLayout = new QFormLayout(range);
    auto* from = new QHBoxLayout;
    from->addWidget(_fromDate);
    from->addWidget(_fromTime);
    auto* to = new QHBoxLayout;
    to->addWidget(_toDate);
    to->addWidget(_toTime);
    rangeLayout->addRow(QStringLiteral("From : "), from);
    rangeLayout->addRow(QStringLiteral("To : "), to);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_viewLogs);
    buttons->addStretch();
    buttons->addWidget(_retrieve);
    buttons->addWidget(_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(state);
    layout->addWidget(range);
    layout->addLayout(buttons);
    layout->addWidget(_health);
    layout->addStretch();

    connect(_viewLogs, &QPushButton::clicked, this, [this] { OnViewFetchLogs(); });
    connect(
        _retrieve, &QPushButton::clicked, this, [this] { _host.sendMessage(AppMessage::RetrieveNow, 0); });
    // Disabled before posting so a second click cannot post a second cancel; enable() sets its
    // state again.
    connect(_cancel, &QPushButton::clicked, this, [this] {
        _cancel->setEnabled(false);
        _host.postMessage(AppMessage::CancelFetch, 0);
    });
    // clicked fires for the operator's clicks but not for setChecked, so setting the box from code
    // sends no toggle back.
    connect(_health, &QCheckBox::clicked, this,
        [this](bool checked) { _host.postMessage(AppMessage::HealthPollToggle, checked ? 1 : 0); });
    connect(&_stateTimer, &QTimer::timeout, this, [this] { updateStatusText(); });
    // Polls once a second; each tick asks the host for the current operation state.
    _stateTimer.start(1000);
    // Shows the model's initial texts before any configuration is loaded.
    refresh();
}

void CTabDlgGeneral::refresh()
{
    _lastResult->setText(toQt(_model.lastResult));
    _lastTime->setText(toQt(_model.lastTime));
    _retrieved->setText(toQt(_model.retrieved));
    _status->setText(toQt(_model.status));
    _siteCount->setText(toQt(_model.siteCount));
    _statusLine->setText(toQt(_model.statusLine));
}

void CTabDlgGeneral::enable(bool enable)
{
    for (QWidget* w :
        std::initializer_list<QWidget*> {_retrieve, _fromDate, _fromTime, _toDate, _toTime, _viewLogs})
        w->setEnabled(enable);
    // Cancel is the inverse of the rest: usable exactly while the other controls are disabled.
    _cancel->setEnabled(!enable);
}

void CTabDlgGeneral::load(const Configuration& config)
{
    _model.load(config);
    refresh();
}

void CTabDlgGeneral::updateStatusText()
{
    _model.updateStatusText(_host.queryOperationState());
    _status->setText(toQt(_model.status));
}

void CTabDlgGeneral::setSiteCount(i32 count)
{
    _model.setSiteCount(count);
    _siteCount->setText(toQt(_model.siteCount));
    // The bar's range follows the model: with progressMax 4 the bar restarts at 0 of 4, and each
    // advanceProgress moves it one step.
    _progress->setRange(0, _model.progressMax);
    _progress->setValue(0);
}

void CTabDlgGeneral::advanceProgress()
{
    // Stops at the maximum: with a maximum of 3, a fourth call leaves the bar at 3.
    if (_progress->value() < _progress->maximum())
        _progress->setValue(_progress->value() + 1);
}

void CTabDlgGeneral::addRetrievedCount(i32 count)
{
    _model.addRetrievedCount(count);
    _retrieved->setText(toQt(_model.retrieved));
}

void CTabDlgGeneral::showStatusLine(const ZelString& text)
{
    _model.showStatusLine(text);
    _statusLine->setText(toQt(text));
    // Each status line also goes into the shared operation log, the same log the fetch-log window
    // is given.
    _host.operationLog().append(text);
}

void CTabDlgGeneral::fetchRange(std::time_t& from, std::time_t& to) const
{
    // Each bound joins its date and time pickers; both pairs start at the moment the page was
    // built, so an untouched range has equal ends.
    from = dateTimePickersToTime(_fromDate, _fromTime);
    to = dateTimePickersToTime(_toDate, _toTime);
}

void CTabDlgGeneral::OnViewFetchLogs()
{
    // Made on first use with this page as parent, then reused: later calls only show and raise the
    // same window.
    if (_logWindow == nullptr)
        _logWindow = new CViewOperationLogsDlg(_host.operationLog(), _host.dialogs(), this);
    _logWindow->show();
    _logWindow->raise();
}

} // namespace Tavo
