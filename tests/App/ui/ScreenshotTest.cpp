// The main window and the Health page on a real X server (Xvfb), written as PNG files under the
// build folder (screenshots/) for a person to look at. Skipped where Xvfb is not installed.
#include "App/core/UnavailableAdminClient.h"
#include "App/ui/CQelKestromDlg.h"
#include "App/ui/CTabDlgHealth.h"
#include "App/ui/CTabDlgSite.h"
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/WindowTestKit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;

namespace {

// An Xvfb server on the first free display; stopped with the object.
class VirtualDisplay {
public:
    bool start()
    {
        const char* server = "/usr/bin/Xvfb";
        if (::access(server, X_OK) != 0)
            return false;
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[]
            = {server, "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
        if (::posix_spawn(&_pid, server, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        ::close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return false;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~VirtualDisplay()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }

private:
    pid_t _pid = -1;
};

// One server for the whole process: the application stays connected to the display it first
// opened, so a second server for a later test would leave it talking to a dead one.
bool virtualDisplayStarted()
{
    static VirtualDisplay display;
    static const bool started = display.start();
    return started;
}

bool saveWindow(QWidget* window, const QString& file)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    return !shot.isNull() && shot.save(QStringLiteral("screenshots/") + file, "PNG");
}

// The shown message box, once it is on the screen; null when none shows.
QMessageBox* shownMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() && QTest::qWaitForWindowExposed(box))
            return box;
    }
    return nullptr;
}

KestromController::Timing quickClose()
{
    KestromController::Timing timing;
    timing.destroyPause = std::chrono::milliseconds(0);
    return timing;
}

} // namespace

TEST(ScreenshotTest, MainWindowAndHealthPage)
{
    if (!virtualDisplayStarted())
        GTEST_SKIP() << "no Xvfb";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    windowApplication();
    AppTestFolder folder;
    UnavailableAdminClient admin;
    FakeNameService names;
    TestClock clock;
    ScriptedDialogs dialogs;
    CQelKestromDlg dialog(
        {admin, names, clock, dialogs, AppFolders {folder.path(), folder.file("config.xml")}});
    dialog.controller().setTiming(quickClose());
    dialog.resize(900, 620);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(300);
    EXPECT_TRUE(saveWindow(&dialog, QStringLiteral("main-window.png")));

    auto status = std::make_shared<ZelRemoteStatus_VideoServer>(nullptr);
    status->_alarmIn = {1, 0, 2, 1, 0, 0, 1, 0};
    status->_motion = {0, 1, 0, 0, 100, 0, 0, 0};
    status->_videoLoss = {0, 1, 1, 1, 1, 1, 1, 0};
    status->_videoBlind = {0, 0, 0, 0};
    SiteState site;
    site.site.siteName = u"Depot";
    dialog.showSiteStatus(site, status, 8);
    dialog.tree()->setCurrentItem(dialog.treeItem(QStringLiteral("Health Check")));
    (void)QTest::qWaitFor([&] { return dialog.currentPage() == static_cast<QWidget*>(dialog.healthPage()); });
    ASSERT_EQ(dialog.currentPage(), static_cast<QWidget*>(dialog.healthPage()));
    QTest::qWait(300);
    EXPECT_TRUE(saveWindow(&dialog, QStringLiteral("health-page.png")));

    // The other pages too, for a look at their layout.
    const std::pair<const char*, const char*> others[] = {{"View Logs", "view-logs-page.png"},
        {"General", "general-settings-page.png"}, {"Sites", "sites-page.png"}, {"Events", "events-page.png"},
        {"Schedule", "schedule-page.png"}, {"About", "about-page.png"}};
    for (const auto& [label, file] : others) {
        dialog.tree()->setCurrentItem(dialog.treeItem(QString::fromLatin1(label)));
        QTest::qWait(200);
        EXPECT_TRUE(saveWindow(&dialog, QString::fromLatin1(file))) << label;
    }
}

TEST(ScreenshotTest, SettingsSaveFailureBoxes)
{
    if (!virtualDisplayStarted())
        GTEST_SKIP() << "no Xvfb";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    windowApplication();
    AppTestFolder folder;
    UnavailableAdminClient admin;
    FakeNameService names;
    TestClock clock;
    ScriptedDialogs dialogs;
    const std::string settings = folder.file("settings");
    CQelKestromDlg dialog(
        {admin, names, clock, dialogs, AppFolders {folder.path(), settings + "/config.xml"}});
    dialog.controller().setTiming(quickClose());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // A file where the settings folder was, so the save that adding a site makes fails.
    std::filesystem::rename(settings, settings + ".kept");
    folder.write("settings", "");
    CustomSiteInput input;
    input.name = u"Depot";
    input.address = u"10.0.0.1";
    dialogs.customSites.push_back(input);
    dialog.sitePage()->OnAddCustom();
    QMessageBox* failure = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (failure = shownMessageBox()) != nullptr; }));
    QTest::qWait(200);
    EXPECT_TRUE(saveWindow(failure, QStringLiteral("settings-save-failure.png")));
    failure->button(QMessageBox::Ok)->click();

    // The longest reason a deep settings folder gives.
    dialog.showSaveFailure(ZelString(u"cannot create a file in /home/operator.with.a.long.name/"
                                     u"remote-sites/monitoring/settings/.config/kestrom: Permission denied"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (failure = shownMessageBox()) != nullptr; }));
    QTest::qWait(200);
    EXPECT_TRUE(saveWindow(failure, QStringLiteral("settings-save-failure-long.png")));
    failure->button(QMessageBox::Ok)->click();

    // The question waits inside close: answered from a timer.
    bool shot = false;
    QTimer answer;
    answer.callOnTimeout([&] {
        QMessageBox* box = shownMessageBox();
        if (box == nullptr)
            return;
        answer.stop();
        QTest::qWait(200);
        shot = saveWindow(box, QStringLiteral("close-with-unsaved-settings.png"));
        box->button(QMessageBox::Cancel)->click();
    });
    answer.start(10);
    dialog.close();
    EXPECT_TRUE(shot);
    EXPECT_TRUE(dialog.isVisible());
    std::filesystem::remove(settings);
    std::filesystem::rename(settings + ".kept", settings);
}
