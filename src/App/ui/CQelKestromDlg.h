/*
 * Declares the main dialog, which is both the view the main controller drives and the host the
 * pages call back into, so pages and controller meet only through this object. The controller
 * reaches it through the ControllerView overrides, and the pages through the KestromPageHost
 * overrides, which hand out the shared dialogs, pop-up, operation log and clock. The pages sit in
 * a stacked widget and are picked through a tree, with _treePages tying each tree item to the page
 * it shows.
 */
#pragma once
// The main window: the page tree, the pages and the pop-up over the main controller.

#include "App/core/KestromController.h"
#include "App/core/OperationLog.h"
#include "App/ui/KestromPageHost.h"
#include "App/ui/QtUiPoster.h"
#include "App/ui/SetupPageIface.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

class QMessageBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Tavo {

class CTabDlgAbout;
class CTabDlgEvent;
class CTabDlgFetchSchedule;
class CTabDlgGeneral;
class CTabDlgHealth;
class CTabDlgSettings;
class CTabDlgSite;
class CTabDlgViewLogs;

// Not thread-safe: user-interface thread only; the controller's threads reach it posted.
class CQelKestromDlg : public QDialog, public Kestrom::ControllerView, public Kestrom::KestromPageHost {
    Q_OBJECT
public:
    // Bundles the services given at construction: the reference members bind to objects the caller
    // owns, while folders is held by value.
    struct Ports {
        Kestrom::AdminClientPort& adminClient;
        Kestrom::NameServicePort& nameService;
        const Kestrom::AppClock& clock;
        Kestrom::UiDialogs& dialogs;
        Kestrom::AppFolders folders;
    };

    // Ports is taken by value, which copies only its references and the folders.
    explicit CQelKestromDlg(Ports ports, QWidget* parent = nullptr);
    ~CQelKestromDlg() override;

    // Dereferences _controller without a check, so a controller must exist when this is called.
    Kestrom::KestromController& controller() { return *_controller; }
    // The page getters return raw pointers that start null and stay so until the pages are made.
    CTabDlgGeneral* generalPage() const { return _general; }
    CTabDlgHealth* healthPage() const { return _health; }
    CTabDlgViewLogs* viewLogsPage() const { return _viewLogs; }
    CTabDlgSettings* settingsPage() const { return _settings; }
    CTabDlgSite* sitePage() const { return _site; }
    CTabDlgEvent* eventPage() const { return _event; }
    CTabDlgFetchSchedule* schedulePage() const { return _schedule; }
    QTreeWidget* tree() const { return _tree; }
    QWidget* currentPage() const;
    QTreeWidgetItem* treeItem(const QString& label) const;

    // KestromPageHost
    void sendMessage(Kestrom::AppMessage message, i64 wparam) override;
    void postMessage(Kestrom::AppMessage message, i64 wparam) override;
    Kestrom::OperationState queryOperationState() const override;
    std::vector<Kestrom::SiteInfo> setupSites() const override;
    Kestrom::UiDialogs& dialogs() override { return _dialogs; }
    // _popup starts null, so this is valid only once the pop-up has been made.
    InformationMessageBox& popup() override { return *_popup; }
    Kestrom::OperationLog& operationLog() override { return _operationLog; }
    void setHealthTick() override;
    u32 tickCount() const override;
    std::time_t now() const override { return _clock.now(); }

    // ControllerView
    void showStatusLine(const ZelString& text) override;
    void addRetrievedCount(i32 count) override;
    void setSiteCount(i32 count) override;
    void advanceProgress() override;
    void updateStatusText() override;
    void loadStatusPage() override;
    bool healthCheckBox() override;
    void setHealthCheckBox(bool checked) override;
    void fetchRange(std::time_t& from, std::time_t& to) override;
    void enablePages(bool enable) override;
    void enableSitesPage(bool enable) override;
    void loadPages(bool loaded) override;
    void savePage(i32 code) override;
    void loadSitesPage() override;
    ZelString shownSetupFilePath() override;
    std::vector<Kestrom::SiteInfo> scheduledSites() override;
    std::set<i32> selectedIds() override;
    Kestrom::Archiver* viewArchiver() override;
    void readViewFilter(Kestrom::LogQueryFilter& filter) override;
    void setExpectedRows(i32 rows) override;
    i32 expectedRows() override;
    Kestrom::ArchiverListener* viewRowListener() override;
    void showSiteStatus(const Kestrom::SiteState& visit, std::shared_ptr<const ZelRemoteStatus> status,
        i32 channels) override;
    void showPopup(const ZelString& text, i32 autoHideMs) override;
    void hidePopup() override;
    void closeWindow() override;
    // Shown without waiting for the operator: the controller's work goes on behind it.
    void showSaveFailure(const ZelString& reason) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPageTree();
    void OnTreeSelChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    std::vector<Kestrom::SetupPageIface*> pages() const;
    // True when the settings are saved, or the operator closes without them.
    bool confirmCloseWithoutSaving();

    // _dialogs and _clock are references, so the objects behind them must outlive the dialog.
    Kestrom::UiDialogs& _dialogs;
    const Kestrom::AppClock& _clock;
    // Held by value; operationLog() hands every page a reference to this one log.
    Kestrom::OperationLog _operationLog;
    Kestrom::QtUiPoster _poster;
    QTreeWidget* _tree;
    QStackedWidget* _stack;
    QTreeWidgetItem* _setupItem = nullptr;
    // Maps a tree item to the page widget shown for it.
    std::map<QTreeWidgetItem*, QWidget*> _treePages;
    CTabDlgGeneral* _general = nullptr;
    CTabDlgHealth* _health = nullptr;
    CTabDlgViewLogs* _viewLogs = nullptr;
    CTabDlgSettings* _settings = nullptr;
    CTabDlgSite* _site = nullptr;
    CTabDlgEvent* _event = nullptr;
    CTabDlgFetchSchedule* _schedule = nullptr;
    CTabDlgAbout* _about = nullptr;
    InformationMessageBox* _popup = nullptr;
    // Timer 1224: the scheduler.
    QTimer _schedulerTimer;
    // QPointer becomes null by itself when the message box is deleted, so a null test tells
    // whether the box still exists.
    QPointer<QMessageBox> _saveFailureBox;
    bool _askingToClose = false;
    bool _destroying = false;
    // Declared last: its workers are joined before the pages and the pop-up go.
    std::unique_ptr<Kestrom::KestromController> _controller;
};

} // namespace Tavo
