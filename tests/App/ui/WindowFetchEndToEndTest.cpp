// The main window offscreen, fetching through the program's own admin client from a simulated
// recorder on loopback into a real log database. Expected rows are worked out from the recorder's
// script: a record is stored when its id (10000 + type for the system log, the type for the event
// log) is chosen on the Events page and its time lies in the range.
#include "App/core/EventPageModel.h"
#include "App/core/MarlixAdminClientPort.h"
#include "App/ui/CQelKestromDlg.h"
#include "App/ui/CTabDlgEvent.h"
#include "App/ui/CTabDlgGeneral.h"
#include "App/ui/CTabDlgSite.h"
#include "SimRecorder/SimRecorder.h"
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/WindowTestKit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <cstdlib>
#include <optional>
#include <tuple>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace Tavo::Sim;
using namespace std::chrono_literals;

namespace {

// 2024-03-15 10:20:00 UTC.
constexpr std::time_t k1020 = 1710498000;

// 2024-03-15 10:20 plus seconds, or hours later, packed by hand: year 24, month 3 << 6,
// day 15 << 10, hour << 15, minute 20 << 20, second << 26.
u32 at(u32 hour, u32 second)
{
    // Each field has its own bits: year 0–5, month 6–9, day 10–14, hour 15–19, minute 20–25,
    // second 26–31. So hour must stay below 32 and second below 64, or the value spills into the
    // next field or past bit 31. For example, at(10, 1) = 24 + 192 + 15360 + 327680 + 20971520 +
    // 67108864 = 88423640, which the test expects back as k1020 + 1.
    return 24u | (3u << 6) | (15u << 10) | (hour << 15) | (20u << 20) | (second << 26);
}

// One row of the logs table. Ordering uses time, then id, then data only, which is the order
// rows() sorts into and so the order the expected vector must follow.
struct Row {
    i32 id;
    i64 time;
    std::string data;
    std::string siteName;
    std::string address;
    bool operator<(const Row& o) const { return std::tie(time, id, data) < std::tie(o.time, o.id, o.data); }
    // EXPECT_EQ uses this equality, which compares all five fields, so a wrong site name or
    // address still fails even though ordering ignores them.
    bool operator==(const Row& o) const = default;
};

// Lets gtest print each Row readably when the row comparison fails.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.id << ", " << r.time << ", " << r.data << ", " << r.siteName << ", " << r.address
               << "}";
}

// Each test gets a temporary folder, a started simulated recorder, the program's admin client and
// test doubles for names, clock and dialogs, all feeding one shown window.
class WindowFetchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TZ is forced to UTC so the recorder's packed local times and the Qt date and time edits
        // agree with the epoch constants. The previous value, or its absence, is kept for
        // TearDown.
        const char* tz = std::getenv("TZ");
        _savedTz = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
        windowApplication();
        // The site added in the test logs in with these same credentials.
        recorder.setCredentials("admin", "pw");
        ASSERT_TRUE(recorder.start());
        // Three hours after 10:20, so the clock is later than every scripted record, including
        // those at 12:20.
        clock.set(k1020 + 3 * 3600);
        dialog = std::make_unique<CQelKestromDlg>(CQelKestromDlg::Ports {
            admin, names, clock, dialogs, AppFolders {folder.path(), folder.file("config.xml")}});
        // Both controller pauses set to zero so those steps do not wait during the test.
        KestromController::Timing timing;
        timing.healthPauseBeforeFetch = 0ms;
        timing.destroyPause = 0ms;
        dialog->controller().setTiming(timing);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override
    {
        // The dialog is destroyed while the recorder still listens. TZ is then put back exactly as
        // SetUp found it, unset if it was unset.
        dialog.reset();
        recorder.stop();
        if (_savedTz)
            setenv("TZ", _savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Replaces the Events page selection with exactly these ids. It clears it, selects the single
    // entry whose text matches each id, then moves the selection over. The ASSERT inside only
    // leaves this helper, so the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    void chooseIds(const std::set<i32>& ids)
    {
        CTabDlgEvent* page = dialog->eventPage();
        page->OnRemoveAll();
        QListWidget* list = page->eventList();
        for (i32 id : ids) {
            const auto found = list->findItems(
                QString::fromStdString(EventPageModel::entryText(id).toUtf8()), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << id;
            found.front()->setSelected(true);
        }
        page->OnSelect();
    }

    // Reads every stored row from logs.db, sorted as Row orders them. A database that cannot be
    // opened yields an empty vector, which fails the comparison with the operation log printed
    // beside it.
    std::vector<Row> rows()
    {
        std::vector<Row> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(folder.file("logs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK) {
            // sqlite3_open_v2 can return a handle even when it fails, so it is closed here as
            // well.
            sqlite3_close(db);
            return out;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id, time, data, sitename, address FROM logs", -1, &stmt, nullptr)
            == SQLITE_OK) {
            // Stored texts keep their terminating zero; a C string ends there.
            auto text = [&](int column) {
                const unsigned char* t = sqlite3_column_text(stmt, column);
                // A NULL column comes back as a null pointer and becomes an empty string.
                return std::string(t != nullptr ? reinterpret_cast<const char*>(t) : "");
            };
            while (sqlite3_step(stmt) == SQLITE_ROW)
                out.push_back(
                    {sqlite3_column_int(stmt, 0), sqlite3_column_int64(stmt, 1), text(2), text(3), text(4)});
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Joins the window's operation log, one line each, so a failing row comparison shows what the
    // fetch reported.
    std::string operationLogText()
    {
        std::string out;
        for (const ZelString& line : dialog->operationLog().lines())
            out += line.toUtf8() + "\n";
        return out;
    }

    AppTestFolder folder;
    SimRecorder recorder;
    MarlixAdminClientPort admin;
    FakeNameService names;
    TestClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<CQelKestromDlg> dialog;

private:
    // Empty when TZ was unset before the test.
    std::optional<std::string> _savedTz;
};

} // namespace

TEST_F(WindowFetchEndToEnd, RetrieveNowStoresExactlyTheChosenEntriesInTheRange)
{
    // 12 system records over two pages of 10 (types 0..3 in turn, one a second), two more two
    // hours later, past the range; events of types 3 and 4.
    std::vector<SimSystemLogRecord> system;
    // at(10, i) puts record i at k1020 + i with type i % 4, so types 1 and 2 fall on i = 1, 2, 5,
    // 6, 9 and 10.
    for (u32 i = 0; i < 12; ++i)
        system.push_back({at(10, i), i % 4, "sys " + std::to_string(i)});
    system.push_back({at(12, 0), 1, "late sys"});
    system.push_back({at(12, 1), 2, "late sys 2"});
    recorder.setSystemLog(system);
    recorder.setEventLog({{at(10, 30), 4, "ev 30"}, {at(10, 31), 3, "ev 31"}, {at(10, 32), 3, "ev 32"},
        {at(12, 5), 3, "late ev"}});
    // 10001 and 10002 pick system types 1 and 2, and 3 picks event type 3; event type 4 stays
    // unchosen.
    ASSERT_NO_FATAL_FAILURE(chooseIds({10001, 10002, 3}));

    // The scripted dialog answers OnAddCustom with this site, pointed at the recorder's loopback
    // port.
    CustomSiteInput site;
    site.name = u"Depot";
    site.address = u"127.0.0.1";
    site.user = u"admin";
    site.password = u"pw";
    site.adminPort = recorder.port();
    dialogs.customSites.push_back(site);
    dialog->sitePage()->OnAddCustom();
    ASSERT_EQ(dialog->sitePage()->scheduledList()->count(), 1);

    // 09:20 to 10:50.
    CTabDlgGeneral* general = dialog->generalPage();
    // With TZ in UTC the edits show 09:20 and 10:50, so the 12:20 records fall outside the range.
    const QDateTime from = QDateTime::fromSecsSinceEpoch(k1020 - 3600);
    const QDateTime to = QDateTime::fromSecsSinceEpoch(k1020 + 1800);
    general->fromDate()->setDate(from.date());
    general->fromTime()->setTime(from.time());
    general->toDate()->setDate(to.date());
    general->toTime()->setTime(to.time());

    // Each wait result is ignored because the ASSERT after it checks the same text and reports it
    // on timeout.
    QTest::mouseClick(general->retrieveButton(), Qt::LeftButton);
    (void)QTest::qWaitFor(
        [&] { return general->statusLineLabel()->text() == QStringLiteral("Done."); }, 20000);
    ASSERT_EQ(general->statusLineLabel()->text(), QStringLiteral("Done."));
    (void)QTest::qWaitFor([&] { return general->statusLabel()->text() == QStringLiteral("Ready"); }, 5000);
    ASSERT_EQ(general->statusLabel()->text(), QStringLiteral("Ready"));

    // The expected rows are system records 1, 2, 5, 6, 9 and 10 at k1020 + i, then events 31 and
    // 32. ev 30 has the unchosen type 4 and late ev lies after 10:50. They are listed in time
    // order to match rows().
    const std::vector<Row> expected {
        {10001, k1020 + 1, "sys 1", "Depot", "127.0.0.1"},
        {10002, k1020 + 2, "sys 2", "Depot", "127.0.0.1"},
        {10001, k1020 + 5, "sys 5", "Depot", "127.0.0.1"},
        {10002, k1020 + 6, "sys 6", "Depot", "127.0.0.1"},
        {10001, k1020 + 9, "sys 9", "Depot", "127.0.0.1"},
        {10002, k1020 + 10, "sys 10", "Depot", "127.0.0.1"},
        {3, k1020 + 31, "ev 31", "Depot", "127.0.0.1"},
        {3, k1020 + 32, "ev 32", "Depot", "127.0.0.1"},
    };
    EXPECT_EQ(rows(), expected) << operationLogText();
    // Both logs arrived over a single login to the recorder.
    EXPECT_EQ(recorder.logins().size(), 1u);
    // After the run, retrieving can start again and there is nothing left to cancel.
    EXPECT_TRUE(general->retrieveButton()->isEnabled());
    EXPECT_FALSE(general->cancelButton()->isEnabled());
}
