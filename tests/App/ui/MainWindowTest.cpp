// The main window offscreen, over a scripted admin client, a real log database and config.xml
// in a temporary folder.
#include "App/core/ConfigurationLoader.h"
#include "App/core/UnavailableAdminClient.h"
#include "App/ui/CQelKestromDlg.h"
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
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/WindowTestKit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace std::chrono_literals;

namespace {

// Each test gets a fresh temporary folder holding config.xml and logs.db, fakes for the admin
// client, name service, clock and dialogs, and a shown main window built over them. Tests drive
// the window through its pages and then check what reached disk, reading config.xml with a new
// loader and logs.db with SQLite, rather than trusting the window's state.
class MainWindowTest : public ::testing::Test {
protected:
    // The steps run in order: the application is prepared first, then the clock is fixed, then the
    // window is built, timed, shown and awaited.
    void SetUp() override
    {
        windowApplication();
        // The fixed time 1297160000 is what the export test reads as 02-08-2011 10:13:20 UTC and
        // turns into the exported file's name, so any test that depends on "now" sees the same
        // value.
        clock.set(1297160000);
        dialog = std::make_unique<CQelKestromDlg>(CQelKestromDlg::Ports {
            admin, names, clock, dialogs, AppFolders {folder.path(), folder.file("config.xml")}});
        // Both controller pauses are set to zero so fetches start at once and teardown does not
        // wait, keeping threaded fetch tests within their timeouts.
        KestromController::Timing timing;
        timing.healthPauseBeforeFetch = 0ms;
        timing.destroyPause = 0ms;
        dialog->controller().setTiming(timing);
        dialog->show();
        // A fatal assertion here ends the test, so no test runs against a window that never got
        // exposed; several tests depend on widgets becoming visible.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // The window is destroyed first, while the folder and fakes it was built over still exist.
    void TearDown() override { dialog.reset(); }

    // A new loader reads the file each time, so the result shows what the window has saved so far,
    // not what it holds in memory.
    Configuration savedConfiguration()
    {
        ConfigurationLoader loader(folder.file("config.xml"));
        loader.load();
        return loader.configuration;
    }

    // Stored texts keep their terminating zero.
    int storedRows(const char* where = "1")
    {
        // Returns -1 when the database cannot be opened, the query cannot be prepared, or no row
        // comes back, so a missing logs.db never matches a real count.
        sqlite3* db = nullptr;
        int count = -1;
        if (sqlite3_open_v2(folder.file("logs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            // The condition is pasted into the SQL unescaped, so callers pass literal SQL such as
            // "hex(sitename) = hex('Depot') || '00'", which compares the stored bytes including
            // their trailing zero.
            const std::string sql = std::string("SELECT COUNT(*) FROM logs WHERE ") + where;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK
                && sqlite3_step(stmt) == SQLITE_ROW)
                count = sqlite3_column_int(stmt, 0);
            // Finalizing a null statement is a no-op in SQLite, so this runs even when the prepare
            // step failed.
            sqlite3_finalize(stmt);
        }
        // SQLite can hand back a handle even when opening fails, so the handle is closed on every
        // path; closing a null handle does nothing.
        sqlite3_close(db);
        return count;
    }

    // A log database as a fetch leaves it, with the rows the SQL inserts.
    static void storeLogs(const std::string& path, const char* rowsSql)
    {
        // sqlite3_open creates the file if it is absent. The table must not exist yet, or the
        // batch fails on CREATE TABLE.
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        const std::string sql
            = std::string("CREATE TABLE logs (num INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER "
                          "NOT NULL, time INTEGER, data CHARACTER(32), sitename CHARACTER(64), "
                          "address CHARACTER(64));")
            + rowsSql;
        // The CREATE and the caller's inserts run as one batch. A fatal assertion inside this
        // helper returns only from the helper, so the calling test continues.
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // Joins every operation log line with a newline so that a failed expectation can print the
    // whole log.
    std::string operationLogText()
    {
        std::string out;
        for (const ZelString& line : dialog->operationLog().lines())
            out += line.toUtf8() + "\n";
        return out;
    }

    // The tree item is found by its visible label; making it current switches the shown page,
    // which tests then wait on before touching its widgets.
    void select(const char* label)
    {
        dialog->tree()->setCurrentItem(dialog->treeItem(QString::fromLatin1(label)));
    }

    // Queues the input on the scripted dialogs and then calls OnAddCustom, which takes it as if
    // the operator had filled the custom-site dialog. With nothing queued the call acts as
    // cancelled, as the sites test shows.
    void addCustomSite(const char* name, const char* address, bool useNameService = false)
    {
        CustomSiteInput input;
        input.name = name;
        input.address = address;
        input.user = u"admin";
        input.password = u"pw";
        input.adminPort = 8016;
        input.useTarnis = useNameService;
        dialogs.customSites.push_back(input);
        dialog->sitePage()->OnAddCustom();
    }

    // The pickers hold date and time separately, so each end of the range is split across two
    // widgets.
    void setFetchRange(const QDateTime& from, const QDateTime& to)
    {
        CTabDlgGeneral* page = dialog->generalPage();
        page->fromDate()->setDate(from.date());
        page->fromTime()->setTime(from.time());
        page->toDate()->setDate(to.date());
        page->toTime()->setTime(to.time());
    }

    AppTestFolder folder;
    FakeAdminClient admin;
    FakeNameService names;
    TestClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<CQelKestromDlg> dialog;
};

} // namespace

// Nothing is touched before these checks, so they show what the window saves and sends on its own
// at first start.
TEST_F(MainWindowTest, FirstStartStoresThePageDefaultsBeforeTheClientOpens)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Kestrom"));
    const Configuration config = savedConfiguration();
    // The Schedule page starts at Daily, 07:30.
    EXPECT_EQ(config.scheduleType, 0);
    EXPECT_EQ(config.scheduleHour, 7);
    EXPECT_EQ(config.scheduleMinute, 30);
    // 97 is the full event set; selecting all on the Events page yields the same count.
    EXPECT_EQ(config.filterIds.size(), 97u);
    EXPECT_EQ(config.retryCount, 1);
    EXPECT_EQ(config.connectionTimeout, 30);
    // The four arguments the fake recorded when the client was opened are compared as a whole
    // list, so their count and order are both checked.
    EXPECT_EQ(admin.inspect([&] { return admin.openArgs; }), (std::vector<i32> {16, 0, 8201, 30000}));
    EXPECT_EQ(dialog->generalPage()->statusLabel()->text(), QStringLiteral("Ready"));
    // On a first start the site list is filled before anything was imported.
    EXPECT_EQ(dialog->sitePage()->siteList()->count(), 0);
}

// Each key goes both to the window and to a focused line edit inside it; processing events between
// clicks lets any queued close request run before visibility is checked.
TEST_F(MainWindowTest, EnterEscapeAndF1LeaveTheWindowOpen)
{
    select("General");
    QLineEdit* edit = dialog->settingsPage()->timeoutEdit();
    for (QWidget* target : {static_cast<QWidget*>(dialog.get()), static_cast<QWidget*>(edit)}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F1}) {
            QTest::keyClick(target, key);
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->isVisible()) << key;
        }
    }
}

// The window carries exactly one action, and triggering it is counted by the scripted dialogs
// instead of opening a real box.
TEST_F(MainWindowTest, AboutEntryOfTheWindowMenuOpensTheAboutBox)
{
    ASSERT_EQ(dialog->actions().size(), 1);
    EXPECT_EQ(dialog->actions().front()->text(), QStringLiteral("&About Kestrom..."));
    dialog->actions().front()->trigger();
    EXPECT_EQ(dialogs.abouts, 1);
}

// The result of qWaitFor is ignored and an ASSERT follows, so a timeout still fails with a clear
// message. Selecting the Setup parent lands on its General child.
TEST_F(MainWindowTest, SelectingSetupShowsTheGeneralSettings)
{
    select("Setup");
    (void)QTest::qWaitFor(
        [&] { return dialog->currentPage() == static_cast<QWidget*>(dialog->settingsPage()); });
    ASSERT_EQ(dialog->currentPage(), static_cast<QWidget*>(dialog->settingsPage()));
    EXPECT_EQ(dialog->tree()->currentItem()->text(0), QStringLiteral("General"));
    select("Health Check");
    (void)QTest::qWaitFor(
        [&] { return dialog->currentPage() == static_cast<QWidget*>(dialog->healthPage()); });
    ASSERT_EQ(dialog->currentPage(), static_cast<QWidget*>(dialog->healthPage()));
}

// The edit starts at "30". Typing while the page is hidden changes the text to "305" but saves
// nothing.
TEST_F(MainWindowTest, TimeoutTypingSavesOnlyWhileThePageIsShown)
{
    QLineEdit* edit = dialog->settingsPage()->timeoutEdit();
    ASSERT_FALSE(edit->isVisible());
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->text(), QStringLiteral("305"));
    EXPECT_EQ(savedConfiguration().connectionTimeout, 30);

    // Once shown, Backspace takes "305" back to "30" and saves 30; "7" then gives "307", which is
    // saved at once.
    select("General");
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(savedConfiguration().connectionTimeout, 30);
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(savedConfiguration().connectionTimeout, 307);
    // Digits only.
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), QStringLiteral("307"));
}

// Retry starts at 1. Stepping down gives 0, and stepping down from 0 wraps to 3. Text outside that
// range, such as 9, is still saved.
TEST_F(MainWindowTest, RetryStepsWrapAndAnOutsideValueIsKept)
{
    select("General");
    CTabDlgSettings* page = dialog->settingsPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->retryEdit()->isVisible(); }));
    page->stepRetry(false);
    EXPECT_EQ(page->retryEdit()->text(), QStringLiteral("0"));
    page->stepRetry(false);
    EXPECT_EQ(page->retryEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(savedConfiguration().retryCount, 3);
    page->retryEdit()->setText(QStringLiteral("9"));
    EXPECT_EQ(savedConfiguration().retryCount, 9);
}

// The fake admin client answers for address rec1 with one page of two system records; a fetch over
// the set range should store both under the site's name and address.
TEST_F(MainWindowTest, RetrieveNowFetchesIntoTheLogDatabase)
{
    RecorderScript script;
    script.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 5, 9), 1, "boot"),
        systemRecord(packTime(11, 2, 8, 7, 6, 0), 2, "halt")}};
    admin.script("rec1", script);
    addCustomSite("Depot", "rec1");
    ASSERT_EQ(savedConfiguration().sites.size(), 1u);
    setFetchRange(QDateTime::fromSecsSinceEpoch(1297100000), QDateTime::fromSecsSinceEpoch(1297150000));

    // The fetch runs off the UI thread, so the test waits up to 20 s for "Done." and then up to 5
    // s for the status to return to "Ready" before reading the database.
    QTest::mouseClick(dialog->generalPage()->retrieveButton(), Qt::LeftButton);
    (void)QTest::qWaitFor(
        [&] { return dialog->generalPage()->statusLineLabel()->text() == QStringLiteral("Done."); }, 20000);
    ASSERT_EQ(dialog->generalPage()->statusLineLabel()->text(), QStringLiteral("Done."));
    (void)QTest::qWaitFor(
        [&] { return dialog->generalPage()->statusLabel()->text() == QStringLiteral("Ready"); }, 5000);
    ASSERT_EQ(dialog->generalPage()->statusLabel()->text(), QStringLiteral("Ready"));
    // The whole operation log is printed if the row count is wrong, which shows where the fetch
    // stopped.
    EXPECT_EQ(storedRows("hex(sitename) = hex('Depot') || '00' AND hex(address) = hex('rec1') || '00'"), 2)
        << operationLogText();
    EXPECT_TRUE(dialog->generalPage()->retrieveButton()->isEnabled());
    EXPECT_FALSE(dialog->generalPage()->cancelButton()->isEnabled());
    // The stored result code is compared as a number only; its meaning is not spelled out here.
    EXPECT_EQ(savedConfiguration().lastFetchResult, 3);

    // Every status line is in the operation log, and its window lists them sorted.
    dialog->generalPage()->OnViewFetchLogs();
    QListWidget* list = dialog->generalPage()->operationLogWindow()->list();
    ASSERT_GT(list->count(), 1);
    // Neighbouring items are compared pairwise, so the whole list must be in non-decreasing order.
    for (int i = 1; i < list->count(); ++i)
        EXPECT_LE(list->item(i - 1)->text(), list->item(i)->text());
    EXPECT_TRUE(list->findItems(QStringLiteral("Done."), Qt::MatchEndsWith).size() == 1);
}

// Two sites are fetched in name order: A-Depot from the scripted client, and B-Hold through the
// name service, which is held for "stuck" so its query never returns.
TEST_F(MainWindowTest, ClosingDuringAFetchKeepsTheStoredSite)
{
    RecorderScript script;
    script.systemPages = {{systemRecord(packTime(11, 2, 8, 7, 5, 9), 1, "boot")}};
    admin.script("rec1", script);
    // The second site waits on the name service until the window closes.
    dialogs.nameServer = std::make_pair(ZelString(u"ns.test"), 10088);
    // The scripted dialog supplies the name server, and OnChangeTarnisInfo stores it so that
    // B-Hold's lookup has a server to use.
    dialog->settingsPage()->OnChangeTarnisInfo();
    names.hold("stuck");
    addCustomSite("A-Depot", "rec1");
    addCustomSite("B-Hold", "stuck", true);
    setFetchRange(QDateTime::fromSecsSinceEpoch(1297100000), QDateTime::fromSecsSinceEpoch(1297150000));

    QTest::mouseClick(dialog->generalPage()->retrieveButton(), Qt::LeftButton);
    // Waits until the held query has really started, then waits until A-Depot's row is stored, so
    // the close happens while B-Hold is still pending.
    ASSERT_TRUE(names.waitForQuery("stuck"));
    (void)QTest::qWaitFor([&] { return storedRows("hex(sitename) = hex('A-Depot') || '00'") == 1; }, 20000);
    ASSERT_EQ(storedRows("hex(sitename) = hex('A-Depot') || '00'"), 1);

    // Closing shows the cancel notice and hides the window. Resetting the pointer then destroys
    // it, which must end the blocked lookup; A-Depot's row and its fetched mark must survive.
    dialog->close();
    EXPECT_EQ(dialog->popup().text(), QStringLiteral("Canceling ongong operations... Please wait..."));
    EXPECT_FALSE(dialog->isVisible());
    dialog.reset();
    EXPECT_EQ(storedRows("hex(sitename) = hex('A-Depot') || '00'"), 1);
    const Configuration config = savedConfiguration();
    for (const SiteInfo& site : config.sites) {
        if (site.siteName == ZelString(u"A-Depot"))
            EXPECT_EQ(site.siteFetchResult, SiteFetchFetched);
        else
            EXPECT_NE(site.siteFetchResult, SiteFetchFetched);
    }
}

// With no logs.db, viewing shows a notice and re-enables both the View and Retrieve buttons; the
// notice must hide by itself within 5 s.
TEST_F(MainWindowTest, ViewOfAnEmptyDatabaseReenablesThePages)
{
    select("View Logs");
    CTabDlgViewLogs* page = dialog->viewLogsPage();
    QTest::mouseClick(page->viewButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->popup().text(), QStringLiteral("There is no saved log."));
    EXPECT_TRUE(dialog->popup().shown());
    EXPECT_TRUE(page->viewButton()->isEnabled());
    EXPECT_TRUE(dialog->generalPage()->retrieveButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->popup().shown(); }, 5000));

    // Export and print on an empty list each give the same message instead of writing anything.
    page->OnExport(false);
    page->OnPrint(true);
    EXPECT_EQ(dialogs.messages,
        (std::vector<QString> {
            QStringLiteral("There's no item in the list"), QStringLiteral("There's no item in the list")}));
}

TEST_F(MainWindowTest, ViewOfSixtyThousandRowsLoadsFiftyThousand)
{
    // The recursive CTE inserts 60000 rows with times 1297148710 through 1297208709, all with the
    // same id and texts.
    storeLogs(folder.file("logs.db"),
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
        "INSERT INTO logs (id, time, data, sitename, address) SELECT 10001, 1297148709 + i, 'd', 'S', "
        "'A' FROM n;");
    select("View Logs");
    CTabDlgViewLogs* page = dialog->viewLogsPage();
    // The range box is cleared so that every row qualifies regardless of its time.
    page->rangeBox()->setChecked(false);
    QTest::mouseClick(page->viewButton(), Qt::LeftButton);
    // Viewing stops at 50000 rows and says so; finishing the load also closes the notice.
    EXPECT_EQ(page->list()->model()->rowCount(), 50000);
    EXPECT_EQ(dialog->popup().text(), QStringLiteral("50000 logs are being loaded out of 60000"));
    EXPECT_TRUE(page->viewButton()->isEnabled());
    EXPECT_TRUE(dialog->generalPage()->retrieveButton()->isEnabled());
    // The last row closed the view: its notice went with it.
    EXPECT_FALSE(dialog->popup().shown());

    // A header click sorts descending first.
    page->OnHeaderClick(0);
    // Sorting descending puts the largest value of column 0 first; with 50000 rows loaded that
    // value is "50000".
    EXPECT_EQ(page->list()->model()->index(0, 0).data().toString(), QStringLiteral("50000"));
}

TEST_F(MainWindowTest, ViewChooseAndRevert)
{
    // A database from elsewhere, with two rows.
    const std::string other = folder.file("other.db");
    // The two rows differ in id, 1 and 10001, giving one Event row and one System row in the
    // viewer.
    storeLogs(other,
        "INSERT INTO logs (id, time, data, sitename, address) VALUES (1, 1297148709, 'x', 'Far', 'a');"
        "INSERT INTO logs (id, time, data, sitename, address) VALUES (10001, 1297148710, 'y', 'Far', "
        "'a');");
    select("View Logs");
    CTabDlgViewLogs* page = dialog->viewLogsPage();
    page->rangeBox()->setChecked(false);

    // The dialogs' file queue is empty, so the chooser returns nothing and the main database stays
    // in use. The filter string passed to the chooser is checked as well.
    page->OnChooseDatabase(); // cancelled
    EXPECT_TRUE(page->usingMainDatabase());
    EXPECT_EQ(dialogs.openRequests.back(), QStringLiteral("*.db|Sqlite database files(*.db)"));
    dialogs.files.push_back(QString::fromStdString(other));
    // With a file queued, the chooser returns it, and the page label shows only its file name.
    page->OnChooseDatabase();
    EXPECT_EQ(page->databaseLabel()->text(), QStringLiteral("other.db"));

    QTest::mouseClick(page->viewButton(), Qt::LeftButton);
    ASSERT_EQ(page->list()->model()->rowCount(), 2);
    EXPECT_EQ(page->list()->model()->index(1, 3).data().toString(), QStringLiteral("System"));
    EXPECT_FALSE(dialog->popup().shown());
    EXPECT_TRUE(page->viewButton()->isEnabled());
    // Only read: nothing was created in the chosen file.
    EXPECT_EQ(AppTestFolder::read(other).substr(0, 15), "SQLite format 3");

    // Reverting sets the label back to "Main DB"; a second revert leaves the page on the main
    // database.
    page->OnRevertDatabase();
    EXPECT_EQ(page->databaseLabel()->text(), QStringLiteral("Main DB"));
    page->OnRevertDatabase();
    EXPECT_TRUE(page->usingMainDatabase());
}

// A site name of 300 characters makes the status line far wider than the window.
TEST_F(MainWindowTest, ALongStatusLineElidesAndKeepsTheWindowWidth)
{
    const int width = dialog->width();
    CTabDlgGeneral* page = dialog->generalPage();
    const QString site(300, QLatin1Char('W'));
    const QString line
        = QStringLiteral("Cannot establish connection to %1 [10.0.0.1]. (using TARNIS : No)").arg(site);
    page->showStatusLine(fromQt(line));
    QCoreApplication::processEvents();
    // The window must not grow to fit the line, and its size hint must not ask for more than its
    // current width.
    EXPECT_EQ(dialog->width(), width);
    EXPECT_LE(dialog->minimumSizeHint().width(), width);
    // The label keeps the full text and tooltip, but the text it paints is cut and ends with an
    // ellipsis (U+2026).
    EXPECT_EQ(page->statusLineLabel()->text(), line);
    EXPECT_EQ(page->statusLineLabel()->toolTip(), line);
    EXPECT_TRUE(page->statusLineLabel()->shownText().endsWith(QChar(0x2026)));
}

TEST_F(MainWindowTest, DatesAndTimesTypedWithTheirSeparatorsFillThePickersAndTabMovesOn)
{
    // Keyboard focus is checked below, so the window must be active before any clicks.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    CTabDlgGeneral* status = dialog->generalPage();
    CTabDlgViewLogs* view = dialog->viewLogsPage();
    struct Page {
        const char* label;
        QDateEdit* fromDate;
        QTimeEdit* fromTime;
        QDateEdit* toDate;
        QTimeEdit* toTime;
    } pages[] = {{"Status", status->fromDate(), status->fromTime(), status->toDate(), status->toTime()},
        {"View Logs", view->fromDate(), view->fromTime(), view->toDate(), view->toTime()}};
    // The four values as an operator types them, a key at a time, with Tab after each.
    const std::array<const char*, 4> typings[] = {{"03-01-2024", "00:00:00", "03-02-2024", "13:05:09"},
        {"3-1-2024", "0:0:0", "3-2-2024", "13:5:9"}, {"03012024", "000000", "03022024", "130509"}};
    // Both pages' pickers are driven the same way, and SCOPED_TRACE names the page and typing in
    // any failure.
    for (const Page& page : pages) {
        SCOPED_TRACE(page.label);
        select(page.label);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.fromDate->isVisible(); }));
        for (const auto& typing : typings) {
            SCOPED_TRACE(typing[0]);
            // Every picker is first set far from the target values, so each section must really be
            // overwritten by what is typed.
            page.fromDate->setDate(QDate(2026, 12, 13));
            page.toDate->setDate(QDate(2026, 12, 13));
            page.fromTime->setTime(QTime(23, 59, 58));
            page.toTime->setTime(QTime(23, 59, 58));
            // A click on the month of From, as the operator starts.
            auto* text = page.fromDate->findChild<QLineEdit*>();
            // The click lands one digit's width into the edit, inside its first section.
            QTest::mouseClick(text, Qt::LeftButton, {},
                QPoint(text->fontMetrics().horizontalAdvance(QStringLiteral("0")), text->height() / 2));
            QWidget* const pickers[] = {page.fromDate, page.fromTime, page.toDate, page.toTime};
            // Every value must leave focus on its own picker until Tab is pressed, and each Tab
            // must move focus to the next picker in From date, From time, To date, To time order.
            for (std::size_t i = 0; i < 4; ++i) {
                ASSERT_TRUE(pickers[i]->hasFocus()) << typing[i];
                // ":" comes with Shift held, which is a key press of its own.
                for (const char* key = typing[i]; *key != '\0'; ++key) {
                    if (*key == ':')
                        QTest::keyPress(pickers[i], Qt::Key_Shift);
                    QTest::keyClick(pickers[i], *key, *key == ':' ? Qt::ShiftModifier : Qt::NoModifier);
                    if (*key == ':')
                        QTest::keyRelease(pickers[i], Qt::Key_Shift, Qt::ShiftModifier);
                }
                EXPECT_TRUE(pickers[i]->hasFocus()) << typing[i];
                QTest::keyClick(pickers[i], Qt::Key_Tab);
            }
            // After the fourth Tab, focus has left To time. All three ways of typing, padded,
            // unpadded and without separators, must yield the same dates and times.
            EXPECT_FALSE(page.toTime->hasFocus());
            EXPECT_EQ(page.fromDate->date().toString(Qt::ISODate), QStringLiteral("2024-03-01"));
            EXPECT_EQ(page.fromTime->time().toString(Qt::ISODate), QStringLiteral("00:00:00"));
            EXPECT_EQ(page.toDate->date().toString(Qt::ISODate), QStringLiteral("2024-03-02"));
            EXPECT_EQ(page.toTime->time().toString(Qt::ISODate), QStringLiteral("13:05:09"));
        }
    }
}

TEST_F(MainWindowTest, ViewerColumnsWidenToTheirContent)
{
    storeLogs(folder.file("logs.db"),
        "INSERT INTO logs (id, time, data, sitename, address) VALUES (10037, 1297148709, "
        "'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW', 'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW', '192.168.100.200');");
    select("View Logs");
    CTabDlgViewLogs* page = dialog->viewLogsPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->list()->isVisible(); }));
    page->rangeBox()->setChecked(false);
    QTest::mouseClick(page->viewButton(), Qt::LeftButton);
    ASSERT_EQ(page->list()->model()->rowCount(), 1);
    // Each of the seven columns has its own lower bound.
    const int minimum[] = {40, 80, 80, 80, 120, 80, 120};
    int total = 0;
    for (int c = 0; c < 7; ++c) {
        const int width = page->list()->columnWidth(c);
        const QString text = page->list()->model()->index(0, c).data().toString();
        EXPECT_GE(width, minimum[c]) << c;
        // The single row holds 32-character texts and a long address, so each column must grow
        // past its content's pixel width, not only reach its minimum.
        EXPECT_GT(width, page->list()->fontMetrics().horizontalAdvance(text)) << c;
        total += width;
    }
    // The table uses the free width.
    EXPECT_GE(total, page->list()->viewport()->width());
}

TEST_F(MainWindowTest, ExportSaysWhereTheFileWentOrWhyItDidNot)
{
    // UTC makes the clock time and the row time format the same on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    // The export goes to the working directory.
    struct WorkingDirectory {
        explicit WorkingDirectory(const std::string& path) { std::filesystem::current_path(path); }
        ~WorkingDirectory() { std::filesystem::current_path(before); }
        std::filesystem::path before = std::filesystem::current_path();
    } workingDirectory(folder.path());
    storeLogs(folder.file("logs.db"),
        "INSERT INTO logs (id, time, data, sitename, address) VALUES (1, 1297148709, 'x', 'Far', 'a');");
    select("View Logs");
    CTabDlgViewLogs* page = dialog->viewLogsPage();
    page->rangeBox()->setChecked(false);
    QTest::mouseClick(page->viewButton(), Qt::LeftButton);
    ASSERT_EQ(page->list()->model()->rowCount(), 1);

    // 1297160000 is 02-08-2011 10:13:20 UTC.
    page->OnExport(false);
    // The file is named after the clock time, with ';' in place of ':'. The row's time 1297148709
    // appears as 07:05:09 on that day.
    const std::string written = folder.file("02-08-2011 10;13;20.csv");
    EXPECT_EQ(dialogs.notices,
        (std::vector<QString> {
            QStringLiteral("The logs were exported to %1.").arg(QString::fromStdString(written))}));
    EXPECT_EQ(AppTestFolder::read(written),
        "Log Type (System/Event),Site Name,Site Address,Event Name,Event Info,Occur Time\r\n"
        "Event,Far,a,Alarm In,x,02-08-2011 07:05:09\r\n");

    // One second later gives a new name; a directory created at that path makes the write fail.
    clock.set(1297160001);
    const std::string blocked = folder.file("02-08-2011 10;13;21.csv");
    std::filesystem::create_directory(blocked);
    page->OnExport(false);
    EXPECT_EQ(dialogs.messages,
        (std::vector<QString> {QStringLiteral("The logs could not be exported to %1: Is a directory.")
                                   .arg(QString::fromStdString(blocked))}));
    // The failure adds an error message but no second notice.
    EXPECT_EQ(dialogs.notices.size(), 1u);
}

TEST_F(MainWindowTest, PopupHidesAfterItsPeriodAndASecondShowRestartsIt)
{
    InformationMessageBox& popup = dialog->popup();
    // The second show comes 200 ms into the first one's 300 ms period. Had that period not
    // restarted, the popup would be hidden by 400 ms.
    popup.show(QStringLiteral("first"), true, 300);
    EXPECT_TRUE(popup.isVisible());
    QTest::qWait(200);
    popup.show(QStringLiteral("second"), true, 300);
    QTest::qWait(200);
    // 400 ms after the first show, the second's wait still runs.
    EXPECT_TRUE(popup.shown());
    EXPECT_EQ(popup.text(), QStringLiteral("second"));
    // After the restarted period ends, both the shown flag and the widget's visibility must go
    // false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.shown(); }, 2000));
    EXPECT_FALSE(popup.isVisible());
}

// Sites are added in the order Beta, Alpha, but the list shows Alpha first, so it is kept sorted.
TEST_F(MainWindowTest, SitesPageClicksSelectAndRemoveAndEverySaveReachesTheFile)
{
    select("Sites");
    CTabDlgSite* page = dialog->sitePage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->scheduledList()->isVisible(); }));
    addCustomSite("Beta", "10.0.0.2");
    addCustomSite("Alpha", "10.0.0.1");
    QListWidget* list = page->scheduledList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("[Alpha] 10.0.0.1"));
    EXPECT_EQ(savedConfiguration().sites.size(), 2u);
    // The Status page's site count follows each addition.
    EXPECT_EQ(dialog->generalPage()->model().siteCount, ZelString(u"2 site(s)"));

    // A click toggles one entry.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(list->item(1)->isSelected());
    page->OnRemove();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("[Alpha] 10.0.0.1"));
    const Configuration config = savedConfiguration();
    ASSERT_EQ(config.sites.size(), 1u);
    EXPECT_EQ(config.sites[0].siteName, ZelString(u"Alpha"));
    EXPECT_EQ(config.sites[0].password, ZelString(u"pw"));

    // Cancelled: nothing changes.
    page->OnAddCustom();
    EXPECT_EQ(list->count(), 1);
    page->OnRemoveAll();
    EXPECT_TRUE(savedConfiguration().sites.empty());
}

// Removing all event filters saves an empty set. Selecting item 0 then saves {1}, and selecting
// all restores 97.
TEST_F(MainWindowTest, EventsAndSchedulePagesSave)
{
    CTabDlgEvent* events = dialog->eventPage();
    events->OnRemoveAll();
    EXPECT_TRUE(savedConfiguration().filterIds.empty());
    events->eventList()->item(0)->setSelected(true);
    events->OnSelect();
    EXPECT_EQ(savedConfiguration().filterIds, (std::set<i32> {1}));
    events->OnSelectAll();
    EXPECT_EQ(savedConfiguration().filterIds.size(), 97u);

    CTabDlgFetchSchedule* schedule = dialog->schedulePage();
    // Minute index 11 saves 55, so the minute list steps by five minutes. Type index 1 disables
    // the hour list, and index 0 enables it again.
    schedule->hourList()->setCurrentIndex(13);
    schedule->minuteList()->setCurrentIndex(11);
    schedule->typeList()->setCurrentIndex(1);
    EXPECT_FALSE(schedule->hourList()->isEnabled());
    Configuration config = savedConfiguration();
    EXPECT_EQ(config.scheduleType, 1);
    EXPECT_EQ(config.scheduleHour, 13);
    EXPECT_EQ(config.scheduleMinute, 55);
    schedule->typeList()->setCurrentIndex(0);
    EXPECT_TRUE(schedule->hourList()->isEnabled());
}

// With nothing queued, all three dialogs return empty and the stored backup folder and setup path
// keep their defaults.
TEST_F(MainWindowTest, SettingsDialogsCancelledChangeNothing)
{
    CTabDlgSettings* page = dialog->settingsPage();
    page->OnBrowseBackupFolder();
    page->OnBrowseSetupFile();
    page->OnChangeTarnisInfo();
    EXPECT_EQ(dialogs.folderRequests.back(), QStringLiteral("Select backup location : "));
    EXPECT_EQ(dialogs.openRequests.back(), QStringLiteral("*.xml|Marlix Setup Files (*.xml)"));
    Configuration config = savedConfiguration();
    EXPECT_TRUE(config.backupFolder.isEmpty());
    EXPECT_EQ(config.setupFilePath, ZelString(u"C:\\Marlix\\Marlix_Setup.xml"));

    // Queued answers are taken by the next browse and the next name-service dialog; the port edit
    // shows the new port.
    dialogs.files.push_back(QStringLiteral("/srv/backup"));
    page->OnBrowseBackupFolder();
    dialogs.nameServer = std::make_pair(ZelString(u"ns.example"), 10099);
    page->OnChangeTarnisInfo();
    config = savedConfiguration();
    EXPECT_EQ(config.backupFolder, ZelString(u"/srv/backup"));
    EXPECT_EQ(config.nameServiceHost, ZelString(u"ns.example"));
    EXPECT_EQ(config.nameServicePort, 10099);
    EXPECT_EQ(page->portEdit()->text(), QStringLiteral("10099"));

    page->backupBox()->click();
    EXPECT_TRUE(savedConfiguration().backupEnabled);
}

// Built without the fixture so that its admin client can never connect; the site is added before
// the window is shown.
TEST(MainWindowWithoutClient, AFetchFailsWithItsMessageAndTheWindowStaysUsable)
{
    windowApplication();
    AppTestFolder folder;
    UnavailableAdminClient admin;
    FakeNameService names;
    TestClock clock;
    ScriptedDialogs dialogs;
    CQelKestromDlg dialog(
        {admin, names, clock, dialogs, AppFolders {folder.path(), folder.file("config.xml")}});
    KestromController::Timing timing;
    timing.healthPauseBeforeFetch = 0ms;
    timing.destroyPause = 0ms;
    dialog.controller().setTiming(timing);
    CustomSiteInput input;
    input.name = u"Depot";
    input.address = u"10.0.0.1";
    dialogs.customSites.push_back(input);
    dialog.sitePage()->OnAddCustom();
    dialog.show();

    // A failed connection still ends with "Done." and "Ready", reports the site in the operation
    // log and leaves Retrieve enabled.
    QTest::mouseClick(dialog.generalPage()->retrieveButton(), Qt::LeftButton);
    (void)QTest::qWaitFor(
        [&] { return dialog.generalPage()->statusLineLabel()->text() == QStringLiteral("Done."); }, 20000);
    ASSERT_EQ(dialog.generalPage()->statusLineLabel()->text(), QStringLiteral("Done."));
    (void)QTest::qWaitFor(
        [&] { return dialog.generalPage()->statusLabel()->text() == QStringLiteral("Ready"); }, 5000);
    ASSERT_EQ(dialog.generalPage()->statusLabel()->text(), QStringLiteral("Ready"));
    bool reported = false;
    for (const ZelString& line : dialog.operationLog().lines())
        reported = reported
            || line.toUtf8().find("Cannot establish connection to Depot [10.0.0.1]") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(dialog.generalPage()->retrieveButton()->isEnabled());
}
