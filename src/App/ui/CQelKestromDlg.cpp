/*
 * Forms the main window, where a tree of page names on the left selects one of eight pages stacked
 * on the right. The window owns the KestromController and acts as its view, forwarding display
 * calls to the pages and holding the loader's lock around every configuration read or write.
 * Messages reach the controller either at once through sendMessage or later through the UI poster,
 * and a five-second timer drives the scheduler. Closing goes through closeEvent, which asks about
 * unsaved settings and lets the controller refuse. An application-wide filter keeps Enter, Escape
 * and F1 from acting on this window.
 */
#include "App/ui/CQelKestromDlg.h"

#include "App/ui/CTabDlgAbout.h"
#include "App/ui/CTabDlgEvent.h"
#include "App/ui/CTabDlgFetchSchedule.h"
#include "App/ui/CTabDlgGeneral.h"
#include "App/ui/CTabDlgHealth.h"
#include "App/ui/CTabDlgSettings.h"
#include "App/ui/CTabDlgSite.h"
#include "App/ui/CTabDlgViewLogs.h"
#include "App/ui/CViewOperationLogsDlg.h"
#include "App/ui/InformationMessageBox.h"
#include "App/ui/QtText.h"
#include "ZelFoundation/ZelTickCount.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>

namespace Tavo {

using namespace Kestrom;

namespace {

// Enter, Escape and F1 never close the window nor ask for help.
bool isSwallowedKey(const QEvent* event)
{
    // Only key presses and shortcut overrides count; both are QKeyEvents, which the cast below
    // relies on. Catching the override as well stops any shortcut bound to one of these keys.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_F1;
}

} // namespace

// Builds the layout and the controller, then the pages, which receive this window as their view
// and parent. The controller is started last, after the log handler and the timer are in place.
CQelKestromDlg::CQelKestromDlg(Ports ports, QWidget* parent)
    : QDialog(parent)
    , _dialogs(ports.dialogs)
    , _clock(ports.clock)
    , _poster(this)
    , _tree(new QTreeWidget)
    , _stack(new QStackedWidget)
{
    setWindowTitle(QStringLiteral("Kestrom"));
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    _tree->setObjectName(QStringLiteral("1039"));
    _tree->setHeaderHidden(true);
    _tree->setFixedWidth(150);
    // A double click does nothing, not even fold "Setup".
    _tree->setExpandsOnDoubleClick(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(_tree);
    layout->addSpacing(20);
    layout->addWidget(_stack, 1);
    resize(900, 620);

    // The system menu's entry stands in the window's context menu here.
    auto* about = new QAction(QStringLiteral("&About Kestrom..."), this);
    connect(about, &QAction::triggered, this, [this] { _dialogs.about(this); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // The controller posts UI work through _poster and reports to this window as its view.
    _controller = std::make_unique<KestromController>(
        KestromController::Ports {ports.adminClient, ports.nameService, _poster, ports.clock, ports.folders},
        *this);
    buildPageTree();
    _popup = new InformationMessageBox(this);
    // The line is converted at once and the update is queued onto the window's thread, so the
    // handler can be called from outside that thread. The log window is looked up only when the
    // update runs, and while it is absent the line is dropped.
    _operationLog.setAppendedHandler([this](const ZelString& line, u64 sequence) {
        QMetaObject::invokeMethod(
            this,
            [this, text = toQt(line), sequence] {
                if (_general->operationLogWindow() != nullptr)
                    _general->operationLogWindow()->addLine(text, sequence);
            },
            Qt::QueuedConnection);
    });
    // Installed on the application, the filter sees the events of every widget before they arrive.
    qApp->installEventFilter(this);
    // A tick inside a pop-up's brief wait is skipped: the next comes within the same minute.
    connect(&_schedulerTimer, &QTimer::timeout, this, [this] {
        if (!Kestrom::PostedWorkHold::active())
            _controller->onSchedulerTimer();
    });
    _schedulerTimer.start(5000);
    _controller->start();
}

CQelKestromDlg::~CQelKestromDlg()
{
    // Set first, so that messages still queued through the poster are dropped by sendMessage.
    _destroying = true;
    qApp->removeEventFilter(this);
    _schedulerTimer.stop();
    // The controller is shut down and destroyed here, while the pages it may call back into still
    // exist. The QDialog base deletes those child widgets only after this body.
    _controller->shutdown();
    _popup->hide();
    _controller.reset();
}

void CQelKestromDlg::buildPageTree()
{
    // There are five top-level entries, and Setup holds four children; Setup is the only item
    // without a page.
    auto* status = new QTreeWidgetItem(_tree, {QStringLiteral("Status")});
    auto* health = new QTreeWidgetItem(_tree, {QStringLiteral("Health Check")});
    auto* viewLogs = new QTreeWidgetItem(_tree, {QStringLiteral("View Logs")});
    _setupItem = new QTreeWidgetItem(_tree, {QStringLiteral("Setup")});
    auto* general = new QTreeWidgetItem(_setupItem, {QStringLiteral("General")});
    auto* sites = new QTreeWidgetItem(_setupItem, {QStringLiteral("Sites")});
    auto* events = new QTreeWidgetItem(_setupItem, {QStringLiteral("Events")});
    auto* schedule = new QTreeWidgetItem(_setupItem, {QStringLiteral("Schedule")});
    auto* about = new QTreeWidgetItem(_tree, {QStringLiteral("About")});
    _setupItem->setExpanded(true);

    _general = new CTabDlgGeneral(*this, this);
    _health = new CTabDlgHealth(*this, this);
    _viewLogs = new CTabDlgViewLogs(*this, this);
    _settings = new CTabDlgSettings(*this, this);
    _site = new CTabDlgSite(*this, this);
    _event = new CTabDlgEvent(*this, this);
    _schedule = new CTabDlgFetchSchedule(*this, this);
    _about = new CTabDlgAbout(this);
    // Pairs each tree item with its page. The map lets a selection find its page, and the stack
    // holds the pages in this order.
    const std::pair<QTreeWidgetItem*, QWidget*> entries[]
        = {{status, _general}, {health, _health}, {viewLogs, _viewLogs}, {general, _settings}, {sites, _site},
            {events, _event}, {schedule, _schedule}, {about, _about}};
    for (const auto& [item, page] : entries) {
        _treePages[item] = page;
        _stack->addWidget(page);
    }
    _stack->setCurrentWidget(_general);
    connect(_tree, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { OnTreeSelChanged(current, previous); });
    // Set after the connection, so this first selection already goes through OnTreeSelChanged and
    // shows the status page.
    _tree->setCurrentItem(status);
}

void CQelKestromDlg::OnTreeSelChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (current == nullptr)
        return;
    // Setup has no page, so selecting it moves the selection to its first child, General, once the
    // current change has finished; the settings page is then shown.
    if (current == _setupItem) {
        QMetaObject::invokeMethod(
            this, [this] { _tree->setCurrentItem(_setupItem->child(0)); }, Qt::QueuedConnection);
        return;
    }
    auto found = _treePages.find(current);
    if (found != _treePages.end())
        _stack->setCurrentWidget(found->second);
}

QWidget* CQelKestromDlg::currentPage() const
{
    return _stack->currentWidget();
}

QTreeWidgetItem* CQelKestromDlg::treeItem(const QString& label) const
{
    // Matches the exact text at every depth and returns the first match. For example, "Sites"
    // finds the child of Setup, and an unknown label gives nullptr.
    const auto found = _tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

std::vector<SetupPageIface*> CQelKestromDlg::pages() const
{
    // Returns the same eight pages as the tree, in tree order; enablePages walks them all.
    return {_general, _health, _viewLogs, _settings, _site, _event, _schedule, _about};
}

// ---- messages ------------------------------------------------------------------------------

void CQelKestromDlg::sendMessage(AppMessage message, i64 wparam)
{
    // Once destruction has begun, messages are dropped instead of reaching the controller that is
    // being torn down.
    if (_destroying)
        return;
    _controller->handleMessage(message, wparam);
}

void CQelKestromDlg::postMessage(AppMessage message, i64 wparam)
{
    // Runs later on the UI thread, in posting order, through sendMessage and so through its
    // destruction check.
    _poster.post([this, message, wparam] { sendMessage(message, wparam); });
}

OperationState CQelKestromDlg::queryOperationState() const
{
    return _controller->queryOperationState();
}

std::vector<SiteInfo> CQelKestromDlg::setupSites() const
{
    // The pages are made before the controller has imported anything.
    return _controller ? _controller->setupSites() : std::vector<SiteInfo> {};
}

void CQelKestromDlg::setHealthTick()
{
    _controller->setHealthTick();
}

u32 CQelKestromDlg::tickCount() const
{
    // Qualified so that it calls the free function, not this member again.
    return Tavo::tickCount();
}

// ---- the controller's view -----------------------------------------------------------------

void CQelKestromDlg::showStatusLine(const ZelString& text)
{
    _general->showStatusLine(text);
}

void CQelKestromDlg::addRetrievedCount(i32 count)
{
    _general->addRetrievedCount(count);
}

void CQelKestromDlg::setSiteCount(i32 count)
{
    _general->setSiteCount(count);
}

void CQelKestromDlg::advanceProgress()
{
    _general->advanceProgress();
}

void CQelKestromDlg::updateStatusText()
{
    _general->updateStatusText();
}

void CQelKestromDlg::loadStatusPage()
{
    ConfigurationLoader& loader = _controller->configLoader();
    // The configuration is touched only while the loader's lock is held, as in every method below
    // that uses it.
    std::lock_guard guard(loader.lock());
    _general->load(loader.configuration);
}

bool CQelKestromDlg::healthCheckBox()
{
    return _general->healthBox()->isChecked();
}

void CQelKestromDlg::setHealthCheckBox(bool checked)
{
    _general->healthBox()->setChecked(checked);
}

void CQelKestromDlg::fetchRange(std::time_t& from, std::time_t& to)
{
    _general->fetchRange(from, to);
}

void CQelKestromDlg::enablePages(bool enable)
{
    for (SetupPageIface* page : pages())
        page->enable(enable);
    if (enable)
        hidePopup();
}

void CQelKestromDlg::enableSitesPage(bool enable)
{
    _site->enable(enable);
}

void CQelKestromDlg::loadPages(bool loaded)
{
    ConfigurationLoader& loader = _controller->configLoader();
    std::lock_guard guard(loader.lock());
    Configuration& config = loader.configuration;
    _general->load(config);
    const std::vector<SetupPageIface*> settingsPages = {_site, _event, _schedule, _settings};
    for (SetupPageIface* page : settingsPages) {
        // true copies the configuration into the settings pages, and false copies the pages back
        // into it. The status page is loaded from the configuration in both cases.
        if (loaded)
            page->load(config);
        else
            page->save(config);
    }
}

void CQelKestromDlg::savePage(i32 code)
{
    SetupPageIface* page = nullptr;
    // Codes 1 to 4 pick the Sites, Events, Schedule and General settings pages. For example, 3
    // saves the schedule page, and any other code returns without taking the lock.
    switch (code) {
    case 1:
        page = _site;
        break;
    case 2:
        page = _event;
        break;
    case 3:
        page = _schedule;
        break;
    case 4:
        page = _settings;
        break;
    default:
        return;
    }
    ConfigurationLoader& loader = _controller->configLoader();
    std::lock_guard guard(loader.lock());
    page->save(loader.configuration);
}

void CQelKestromDlg::loadSitesPage()
{
    ConfigurationLoader& loader = _controller->configLoader();
    std::lock_guard guard(loader.lock());
    _site->load(loader.configuration);
}

ZelString CQelKestromDlg::shownSetupFilePath()
{
    return _settings->setupFilePath();
}

std::vector<SiteInfo> CQelKestromDlg::scheduledSites()
{
    return _site->scheduledSites();
}

std::set<i32> CQelKestromDlg::selectedIds()
{
    // The event ids and system ids are merged into one set, so an id found in both appears once.
    std::set<i32> events, systems;
    _event->splitSelectedIds(events, systems);
    events.insert(systems.begin(), systems.end());
    return events;
}

Archiver* CQelKestromDlg::viewArchiver()
{
    return _viewLogs->chosenArchiver();
}

void CQelKestromDlg::readViewFilter(LogQueryFilter& filter)
{
    _viewLogs->readFilter(filter);
}

void CQelKestromDlg::setExpectedRows(i32 rows)
{
    _viewLogs->model().setExpectedRows(rows);
}

i32 CQelKestromDlg::expectedRows()
{
    return _viewLogs->model().expectedRows();
}

ArchiverListener* CQelKestromDlg::viewRowListener()
{
    return &_viewLogs->model();
}

void CQelKestromDlg::showSiteStatus(
    const SiteState& visit, std::shared_ptr<const ZelRemoteStatus> status, i32 channels)
{
    _health->showSiteStatus(visit, std::move(status), channels);
}

void CQelKestromDlg::showPopup(const ZelString& text, i32 autoHideMs)
{
    // A positive autoHideMs hides the pop-up after that many milliseconds; zero or less keeps it
    // shown until it is hidden.
    _popup->show(toQt(text), autoHideMs > 0, autoHideMs);
}

void CQelKestromDlg::hidePopup()
{
    if (_popup->shown())
        _popup->hide();
}

void CQelKestromDlg::closeWindow()
{
    // Queued, so the close runs after the current handler returns; closeEvent may still refuse it.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void CQelKestromDlg::showSaveFailure(const ZelString& reason)
{
    // At most one failure box is shown at a time: the older one closes and, with delete-on-close
    // set, deletes itself.
    if (_saveFailureBox != nullptr)
        _saveFailureBox->close();
    _saveFailureBox = new QMessageBox(QMessageBox::Warning, windowTitle(), QString(), QMessageBox::Ok, this);
    _saveFailureBox->setObjectName(QStringLiteral("saveFailure"));
    _saveFailureBox->setAttribute(Qt::WA_DeleteOnClose);
    _saveFailureBox->setText(QStringLiteral("The settings could not be saved: %1.").arg(toQt(reason)));
    _saveFailureBox->setInformativeText(
        QStringLiteral("Until a save succeeds, changes to the settings are kept only while Kestrom runs. "
                       "Each further change tries to save again."));
    // open shows the box window-modal and returns at once, so the caller is not held up.
    _saveFailureBox->open();
}

// ---- window events -------------------------------------------------------------------------

bool CQelKestromDlg::confirmCloseWithoutSaving()
{
    // A second close while the question waits is the same close; a hidden window has gone already.
    if (_askingToClose)
        return false;
    if (!isVisible())
        return true;
    // An empty failure text means the latest settings were saved, so closing needs no question.
    const ZelString failure = _controller->settingsSaveFailure();
    if (failure.isEmpty())
        return true;
    if (_saveFailureBox != nullptr)
        _saveFailureBox->close();
    QMessageBox box(QMessageBox::Warning, windowTitle(),
        QStringLiteral("The latest changes to the settings are not saved: %1.").arg(toQt(failure)),
        QMessageBox::Close | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("closeUnsaved"));
    box.setInformativeText(
        QStringLiteral("They are lost if Kestrom closes now. To keep them, choose Cancel, mend the cause, "
                       "then change a setting so that the settings are saved again."));
    box.setDefaultButton(QMessageBox::Cancel);
    // Escape answers Cancel here, because the application filter swallows Escape only for widgets
    // inside the main window, and the box is a window of its own.
    box.setEscapeButton(QMessageBox::Cancel);
    _askingToClose = true;
    const int answer = box.exec();
    _askingToClose = false;
    // Only an explicit Close lets the window close; Cancel and Escape keep it open.
    return answer == QMessageBox::Close;
}

void CQelKestromDlg::closeEvent(QCloseEvent* event)
{
    // The conditions are checked in order. During cancellation no question is asked, and the
    // controller is asked to close only after the operator has agreed to lose unsaved settings.
    if (_destroying || _controller->queryOperationState() == Cancelling || !confirmCloseWithoutSaving()
        || !_controller->requestClose()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::closeEvent(event);
    // A modal run ends here; a shown window hides.
    done(QDialog::Accepted);
}

void CQelKestromDlg::keyPressEvent(QKeyEvent* event)
{
    // These keys are kept from QDialog, whose own handling would accept or reject the dialog on
    // Enter or Escape.
    if (isSwallowedKey(event))
        return;
    QDialog::keyPressEvent(event);
}

bool CQelKestromDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (isSwallowedKey(event)) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets whose top-level window is this one lose the keys; other windows, such as
        // message boxes, keep them.
        if (widget != nullptr && widget->window() == this)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Tavo
