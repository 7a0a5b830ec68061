// The small dialogs, the operation log's window and the Health page, offscreen.
#include "App/core/OperationLog.h"
#include "App/ui/CAddCustomSiteDlg.h"
#include "App/ui/CTabDlgHealth.h"
#include "App/ui/CTarnisInputDlg.h"
#include "App/ui/CViewOperationLogsDlg.h"
#include "App/ui/InformationMessageBox.h"
#include "App/ui/QtUiPoster.h"
#include "support/AppTestFolder.h"
#include "support/WindowTestKit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;

namespace {

// Each test needs the shared application and UTC. With UTC, the fixed clocks used below format to
// the exact bracketed times the tests expect.
struct SmallDialogsTest : ::testing::Test {
    void SetUp() override
    {
        windowApplication();
        // tzset makes the C library read the changed TZ at once.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// A host for a page alone.
struct PageHost : KestromPageHost {
    // Sent and posted messages go into one list, so a test sees both in call order.
    void sendMessage(AppMessage message, i64 wparam) override { sent.emplace_back(message, wparam); }
    void postMessage(AppMessage message, i64 wparam) override { sent.emplace_back(message, wparam); }
    OperationState queryOperationState() const override { return Idle; }
    std::vector<SiteInfo> setupSites() const override { return {}; }
    UiDialogs& dialogs() override { return scripted; }
    InformationMessageBox& popup() override { return *box; }
    OperationLog& operationLog() override { return log; }
    // Counts each request, so a test can tell when and how often the Health page asked for a tick.
    void setHealthTick() override { ++ticks; }
    u32 tickCount() const override { return 1; }
    std::time_t now() const override { return 1297148709; }

    ScriptedDialogs scripted;
    OperationLog log;
    InformationMessageBox* box = nullptr;
    std::vector<std::pair<AppMessage, i64>> sent;
    int ticks = 0;
};

} // namespace

TEST_F(SmallDialogsTest, AddCustomSite)
{
    CAddCustomSiteDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Custom Site"));
    EXPECT_EQ(dialog.portEdit()->text(), QStringLiteral("7658"));
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.addressLabel()->text(), QStringLiteral("Site Address : "));
    dialog.show();
    // Each click toggles the address label between the two texts. The third click leaves the box
    // checked, which is why useTarnis is true.
    QTest::mouseClick(dialog.useTarnisBox(), Qt::LeftButton);
    EXPECT_EQ(dialog.addressLabel()->text(), QStringLiteral("DVR Name : "));
    QTest::mouseClick(dialog.useTarnisBox(), Qt::LeftButton);
    EXPECT_EQ(dialog.addressLabel()->text(), QStringLiteral("Site Address : "));
    QTest::mouseClick(dialog.useTarnisBox(), Qt::LeftButton);

    // A cleared port reads as 0, and untouched fields come back empty.
    dialog.portEdit()->clear();
    dialog.accept();
    const CustomSiteInput result = dialog.result();
    EXPECT_TRUE(result.name.isEmpty());
    EXPECT_TRUE(result.address.isEmpty());
    EXPECT_TRUE(result.user.isEmpty());
    EXPECT_TRUE(result.password.isEmpty());
    EXPECT_EQ(result.adminPort, 0);
    EXPECT_TRUE(result.useTarnis);
}

TEST_F(SmallDialogsTest, NameServerDialog)
{
    CTarnisInputDlg dialog(u"ns.example", 10088);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("TARNIS Server"));
    EXPECT_EQ(dialog.hostEdit()->text(), QStringLiteral("ns.example"));
    EXPECT_EQ(dialog.portEdit()->text(), QStringLiteral("10088"));
    dialog.hostEdit()->setText(QStringLiteral("ns2"));
    // An empty port field yields port 0.
    dialog.portEdit()->setText(QStringLiteral(""));
    dialog.accept();
    EXPECT_EQ(dialog.host(), ZelString(u"ns2"));
    EXPECT_EQ(dialog.port(), 0);
}

TEST_F(SmallDialogsTest, OperationLogWindowListsSortedAndSavesInOrder)
{
    AppTestFolder folder;
    PageHost host;
    // The log's clock is fixed, and zeta is logged before the window exists, so the window lists
    // it when it is made.
    OperationLog log([] { return std::time_t(1297148709); });
    log.append(u"zeta");
    CViewOperationLogsDlg window(log, host.scripted, nullptr);
    u64 sequence = 0;
    const ZelString line = log.append(u"alpha");
    // lines() writes the sequence number of the latest line, which addLine is given along with the
    // text.
    log.lines(&sequence);
    window.addLine(QString::fromStdU16String(line.text()), sequence);
    // A line already listed when the window was made comes once.
    window.addLine(QStringLiteral("[02-08-2011 07:05:09] zeta"), 1);
    ASSERT_EQ(window.list()->count(), 2);
    // The list is sorted: alpha comes first although it was logged after zeta, since both share
    // one time stamp.
    EXPECT_EQ(window.list()->item(0)->text(), QStringLiteral("[02-08-2011 07:05:09] alpha"));

    host.scripted.files.push_back(QString::fromStdString(folder.file("KestromLog.txt")));
    window.OnSaveAs();
    // Each save request is recorded as name, extension and filter joined by "|".
    EXPECT_EQ(host.scripted.saveRequests.back(), QStringLiteral("KestromLog|TXT|TXT Files(*.txt)"));
    // The file keeps the log's order, not the list's: zeta, then alpha, each ended by CRLF.
    EXPECT_EQ(AppTestFolder::read(folder.file("KestromLog.txt")),
        "[02-08-2011 07:05:09] zeta\r\n[02-08-2011 07:05:09] alpha\r\n");

    // Clearing empties the list, and the next save writes an empty file.
    window.OnClearLogs();
    EXPECT_EQ(window.list()->count(), 0);
    host.scripted.files.push_back(QString::fromStdString(folder.file("KestromLog.txt")));
    window.OnSaveAs();
    EXPECT_EQ(AppTestFolder::read(folder.file("KestromLog.txt")), "");
}

TEST_F(SmallDialogsTest, OperationLogWindowShowsALongLineWholeAndReportsAFailedSave)
{
    AppTestFolder folder;
    PageHost host;
    OperationLog log([] { return std::time_t(1297148709); });
    const ZelString line
        = log.append(ZelString(u"Cannot establish connection to ") + ZelString(std::u16string(300, u'N')));
    CViewOperationLogsDlg window(log, host.scripted, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.list()->count(), 1);
    // The tooltip carries the whole line. A horizontal scroll range above zero shows the row is
    // drawn at full width rather than cut.
    EXPECT_EQ(window.list()->item(0)->toolTip(), QString::fromStdU16String(line.text()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.list()->horizontalScrollBar()->maximum() > 0; }));

    // A folder that is a regular file fails for root too.
    folder.write("plain", "");
    const QString path = QString::fromStdString(folder.file("plain/KestromLog.txt"));
    host.scripted.files.push_back(path);
    window.OnSaveAs();
    // The failure is reported through the dialogs with the path and the system's reason.
    EXPECT_EQ(host.scripted.messages,
        (std::vector<QString> {
            QStringLiteral("The operation log could not be saved to %1: Not a directory.").arg(path)}));
}

TEST_F(SmallDialogsTest, HealthPageTextsReadAgainstTheirBackground)
{
    // The contrast formula on pairs whose ratios are known.
    struct Case {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CTabDlgHealth::contrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();

    // The darkest ink of the legend, as drawn, against the page's face.
    PageHost host;
    CTabDlgHealth page(host, nullptr);
    page.resize(640, 500);
    const QImage image = page.grab().toImage();
    const QColor face = page.palette().color(QPalette::Window);
    QColor darkest = face;
    // The scan starts from the page's face, so if nothing darker is drawn the ratio is 1 and the
    // check fails.
    for (int y = 57; y < 57 + 100; ++y)
        for (int x = 285; x < 500; ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                darkest = QColor(image.pixel(x, y));
    EXPECT_GE(CTabDlgHealth::contrastRatio(darkest, face), 4.5) << darkest.name().toStdString();
    // The muted text colour must meet the same 4.5 threshold against the face.
    EXPECT_GE(CTabDlgHealth::contrastRatio(CTabDlgHealth::mutedTextColour(page.palette()), face), 4.5);
}

TEST_F(SmallDialogsTest, PopupIsOnScreenWhenShowReturns)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    InformationMessageBox popup(&owner);
    // The caller may block right after: nothing may be left for the event loop.
    popup.show(QStringLiteral("Canceling ongong operations... Please wait..."), false, 0);
    // Show must have made the window and exposed it itself, since no events are processed between
    // show() and these checks.
    ASSERT_NE(popup.windowHandle(), nullptr);
    EXPECT_TRUE(popup.windowHandle()->isExposed());
}

TEST_F(SmallDialogsTest, HealthPageTicksTwoSecondsAfterTheLastStatus)
{
    PageHost host;
    CTabDlgHealth page(host, nullptr);
    auto status = std::make_shared<ZelRemoteStatus_VideoServer>(nullptr);
    status->_alarmIn = {1, 0, 2, 1};
    SiteState site;
    site.site.siteName = u"Depot";
    // Each status restarts a single-shot 2000 ms timer; the page asks the host for a tick only
    // when that timer fires.
    page.showSiteStatus(site, status, 4);
    EXPECT_EQ(page.model().cellValue(1, 1), HealthCellOn);
    EXPECT_EQ(page.model().siteText(), ZelString(u"Current Site : Depot"));
    EXPECT_TRUE(page.tickTimer().isActive());
    EXPECT_EQ(page.tickTimer().interval(), 2000);
    QTest::qWait(500);
    // A second status restarts the wait.
    page.showSiteStatus(site, nullptr, 2);
    // After 500 ms the first wait would have about 1500 ms left. More than 1800 ms proves the null
    // status restarted it.
    EXPECT_GT(page.tickTimer().remainingTime(), 1800);
    // A null status clears the cell that the first status had set On.
    EXPECT_EQ(page.model().cellValue(1, 1), HealthCellNotConfigured);
    EXPECT_EQ(host.ticks, 0);
    (void)QTest::qWaitFor([&] { return host.ticks == 1; }, 4000);
    ASSERT_EQ(host.ticks, 1);
    QTest::qWait(100);
    EXPECT_EQ(host.ticks, 1);
    EXPECT_FALSE(page.tickTimer().isActive());
    // It draws without a status list of its own.
    page.resize(640, 500);
    // The page still draws after its status was replaced by null.
    EXPECT_FALSE(page.grab().isNull());
}

TEST_F(SmallDialogsTest, PopupDrawsAWideTextFromTheLeftWithAnEllipsis)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    InformationMessageBox popup(&owner);
    popup.show(QString(200, QLatin1Char('W')), false, 0);
    const QImage wide = popup.grab().toImage();
    popup.show(QStringLiteral("W"), false, 0);
    const QImage narrow = popup.grab().toImage();
    // The first dark pixel column of a text row.
    auto firstInk = [](const QImage& image) {
        const int y = image.height() / 2;
        for (int x = 2; x < image.width() - 2; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return x;
        return -1;
    };
    EXPECT_GE(firstInk(wide), 0);
    // A wide text starts near the left edge, while a single W starts past a third of the width, so
    // only text that fits is centred.
    EXPECT_LT(firstInk(wide), 10);
    EXPECT_GT(firstInk(narrow), popup.width() / 3);
    // Grey frame.
    EXPECT_EQ(QColor(wide.pixel(0, 0)), QColor(128, 128, 128));
}

// A pop-up waiting to be shown runs the event loop inside a controller step: work posted to the
// window meanwhile waits for the hold's end, then runs in the order it was posted.
TEST_F(SmallDialogsTest, PostedWorkWaitsOutAHoldAndKeepsItsOrder)
{
    QObject receiver;
    // The poster delivers its work through receiver's event queue.
    QtUiPoster poster(&receiver);
    std::vector<int> ran;
    poster.post([&] { ran.push_back(1); });
    {
        // While any hold exists, processEvents runs none of the posted work, including item 1
        // posted before the hold.
        const PostedWorkHold hold;
        poster.post([&] { ran.push_back(2); });
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran.empty());
        {
            // Ending a nested hold does not release the outer one.
            const PostedWorkHold inner;
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran.empty());
        // Still in the window's queue when the hold ends: it may not overtake 1 and 2.
        poster.post([&] { ran.push_back(3); });
    }
    // Once the last hold ends, one processEvents runs all four in the order they were posted.
    poster.post([&] { ran.push_back(4); });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int> {1, 2, 3, 4}));
}
