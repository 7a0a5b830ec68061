// The program's start as a whole: the settings folder claimed before any file is touched, and a
// damaged settings file kept and reported once.
#include "App/core/ConfigurationLoader.h"
#include "App/core/InstanceLock.h"
#include "App/ui/CQelKestromApp.h"
#include "support/AppTestFolder.h"
#include "support/WindowTestKit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <map>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;

namespace {

// Every entry under a folder with its bytes.
std::map<std::string, std::string> contents(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        out[e.path().string()] = e.is_regular_file() ? AppTestFolder::read(e.path().string()) : "<folder>";
    return out;
}

// Answers a message by closing the window it was shown over, so the run ends.
class ClosingDialogs : public ScriptedDialogs {
public:
    void exclamation(QWidget* parent, const QString& text) override
    {
        ScriptedDialogs::exclamation(parent, text);
        if (parent != nullptr)
            QTimer::singleShot(0, parent, [parent] { parent->close(); });
    }
};

int runProgram(CQelKestromApp& app)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program makes its own application object; a window nobody closes ends the run late
    // instead of never.
    static const bool watchdog = [] {
        qAddPreRoutine([] {
            QTimer::singleShot(30000, qApp, [] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    window->close();
            });
        });
        return true;
    }();
    (void)watchdog;
    static char name[] = "kestrom";
    char* argv[] = {name, nullptr};
    int argc = 1;
    return app.run(argc, argv);
}

} // namespace

TEST(ProgramStartTest, ASecondCopyEndsWithItsMessageAndTouchesNoFile)
{
    AppTestFolder settings;
    AppTestFolder work;
    const std::string config
        = settings.write("config.xml", "<configuration><retryonfail value=\"2\"/></configuration>");
    InstanceLock running(settings.path());
    ASSERT_EQ(running.acquire(), InstanceLock::Result::Acquired);
    const auto settingsBefore = contents(settings.path());

    ScriptedDialogs dialogs;
    CQelKestromApp second(dialogs, AppFolders {work.path(), config});
    EXPECT_NE(runProgram(second), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Kestrom is already running")))
        << dialogs.messages[0].toStdString();
    EXPECT_EQ(contents(settings.path()), settingsBefore);
    EXPECT_TRUE(contents(work.path()).empty());
}

TEST(ProgramStartTest, ADamagedSettingsFileIsKeptAndTheOperatorToldWhereOnce)
{
    AppTestFolder settings;
    AppTestFolder work;
    const std::string garbage = "\x01\x02 not settings <configuration>";
    const std::string config = settings.write("config.xml", garbage);

    ClosingDialogs dialogs;
    CQelKestromApp app(dialogs, AppFolders {work.path(), config});
    EXPECT_EQ(runProgram(app), 0);

    std::string kept;
    for (const auto& [path, bytes] : contents(settings.path()))
        if (path.find("/config.xml.unreadable-") != std::string::npos)
            kept = path;
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(AppTestFolder::read(kept), garbage);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].contains(QString::fromStdString(kept)))
        << dialogs.messages[0].toStdString();

    // The pages' defaults took its place.
    ConfigurationLoader written(config);
    EXPECT_TRUE(written.load());
    EXPECT_EQ(written.configuration.scheduleType, 0);
    EXPECT_EQ(written.configuration.filterIds.size(), 97u);
}
