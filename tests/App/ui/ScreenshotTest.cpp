// The main window and the Health page on a real X server (Xvfb), written as PNG files under the
// build folder (screenshots/) for a person to look at. Skipped where Xvfb is not installed.
#include "App/core/UnavailableAdminClient.h"
#include "App/ui/CQelKestromDlg.h"
#include "App/ui/CTabDlgHealth.h"
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/WindowTestKit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <fcntl.h>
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

bool saveWindow(QWidget* window, const QString& file)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    return !shot.isNull() && shot.save(QStringLiteral("screenshots/") + file, "PNG");
}

} // namespace

TEST(ScreenshotTest, MainWindowAndHealthPage)
{
    VirtualDisplay display;
    if (!display.start())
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
    dialog.controller().setTiming([] {
        KestromController::Timing timing;
        timing.destroyPause = std::chrono::milliseconds(0);
        return timing;
    }());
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
    QTRY_COMPARE(dialog.currentPage(), static_cast<QWidget*>(dialog.healthPage()));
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
