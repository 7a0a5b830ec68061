// What the window shows when config.xml cannot be written: a message box the first time, and a
// warning before the window closes with changes that are not saved.
#include "App/core/ConfigurationLoader.h"
#include "App/core/UnavailableAdminClient.h"
#include "App/ui/CQelKestromDlg.h"
#include "App/ui/CTabDlgGeneral.h"
#include "App/ui/CTabDlgSite.h"
#include "App/ui/ElidedLabel.h"
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/WindowTestKit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Failures show the texts, not their code units.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;
using namespace std::chrono_literals;

namespace {

// Answers every message box that shows up, also inside another's wait, and notes what it said.
class MessageBoxWatcher {
public:
    // One record per box answered, taken before the click. windowShown notes whether the box's
    // parent was still visible, so a test can prove a question came before the window went.
    struct Seen {
        QString name;
        QString text;
        QString details;
        bool windowShown;
    };

    // A timer fires inside nested event loops too, such as a message box's own wait or
    // QTest::qWaitFor. A box shown from inside close() is therefore answered without the test's
    // help. The QApplication must already exist, which is why the fixture declares it before this
    // watcher.
    MessageBoxWatcher()
    {
        _timer.callOnTimeout([this] { poll(); });
        _timer.start(10);
    }

    // Scans every top-level widget and records each visible QMessageBox. It then clicks the button
    // named by answer, or the box's first button when the box has no such button. It is run by the
    // timer and also directly by addSite.
    void poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible())
                continue;
            QWidget* window = box->parentWidget();
            seen.push_back({box->objectName(), box->text(), box->informativeText(),
                window != nullptr && window->isVisible()});
            QAbstractButton* button = box->button(answer);
            if (button == nullptr)
                button = box->buttons().front();
            button->click();
        }
    }

    // Tests switch this to Cancel or Close before calling close(), to steer the unsaved-changes
    // question.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::vector<Seen> seen;

private:
    QTimer _timer;
};

// Members are built in declaration order. The application comes first, then the folder, then the
// settings path inside it, and only then the watcher and the window that use them.
class SaveFailureWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // config.xml sits one level down in its own settings folder, so putting a plain file in
        // that folder's place makes every save fail.
        dialog = std::make_unique<CQelKestromDlg>(CQelKestromDlg::Ports {
            admin, names, clock, dialogs, AppFolders {folder.path(), settings + "/config.xml"}});
        // A destroy pause of zero lets closing and tearing down the window finish without waiting.
        KestromController::Timing timing;
        timing.destroyPause = 0ms;
        dialog->controller().setTiming(timing);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override
    {
        // The folder is put back before the window is destroyed, so any write made while it goes
        // down meets a real folder.
        restoreSettingsFolder();
        dialog.reset();
    }

    // A file where the settings folder was: every save fails, whoever runs the test.
    void breakSettingsFolder()
    {
        // std::filesystem::rename throws unless the settings folder already exists here. The empty
        // file left in its place makes creating the folder fail with "Not a directory", matching
        // failure, for any user.
        std::filesystem::rename(settings, settings + ".kept");
        folder.write("settings", "");
    }
    void restoreSettingsFolder()
    {
        // Nothing is kept when the test never broke the folder or already restored it, so TearDown
        // can always call this.
        if (!std::filesystem::exists(settings + ".kept"))
            return;
        std::filesystem::remove(settings);
        std::filesystem::rename(settings + ".kept", settings);
    }

    // Adds a site, which saves the settings, and waits until the window has handled what the
    // save posted.
    void addSite(const char* name)
    {
        // ScriptedDialogs hands this queued input to the site page as the Add Custom Site dialog's
        // answer.
        CustomSiteInput input;
        input.name = name;
        input.address = u"10.0.0.1";
        dialogs.customSites.push_back(input);
        dialog->sitePage()->OnAddCustom();
        bool handled = false;
        // Queued calls run in the order they were posted. Once this one has run, the events the
        // save posted before it have been handled.
        QMetaObject::invokeMethod(
            dialog.get(), [&handled] { handled = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&handled] { return handled; }));
        // Polls at once, so a box shown by that work is recorded before the test looks, without
        // waiting for the timer.
        boxes.poll();
    }

    // Reads config.xml from disk each time, so the count is what was saved, not what the window
    // holds in memory.
    std::size_t savedSites()
    {
        ConfigurationLoader loader(settings + "/config.xml");
        loader.load();
        return loader.configuration.sites.size();
    }

    // Before the watcher's timer.
    QApplication& application = windowApplication();
    AppTestFolder folder;
    const std::string settings = folder.file("settings");
    // The reason the window is expected to quote in the box, the status line and the close
    // warning.
    const std::string failure = "cannot create the folder " + settings + ": Not a directory";
    UnavailableAdminClient admin;
    FakeNameService names;
    TestClock clock;
    ScriptedDialogs dialogs;
    MessageBoxWatcher boxes;
    std::unique_ptr<CQelKestromDlg> dialog;
};

} // namespace

TEST_F(SaveFailureWindowTest, AFailedSaveShowsItsReasonOnceAndAgainOnlyAfterASaveSucceeded)
{
    breakSettingsFolder();
    addSite("A");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].name, QStringLiteral("saveFailure"));
    EXPECT_EQ(
        boxes.seen[0].text, QString::fromStdString("The settings could not be saved: " + failure + "."));
    EXPECT_EQ(boxes.seen[0].details,
        QStringLiteral("Until a save succeeds, changes to the settings are kept only while Kestrom runs. "
                       "Each further change tries to save again."));
    // The status line says it too.
    EXPECT_EQ(dialog->generalPage()->statusLineLabel()->text(),
        QString::fromStdString("Cannot save the settings: " + failure));

    // A second failure in a row shows no new box.
    addSite("B");
    EXPECT_EQ(boxes.seen.size(), 1u);

    restoreSettingsFolder();
    // With the folder back, this save succeeds and writes A and B as well, which were kept in
    // memory: 3 sites.
    addSite("C");
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(savedSites(), 3u);

    breakSettingsFolder();
    // The first failure after a success shows the box again, with the same text.
    addSite("D");
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].text, boxes.seen[0].text);
}

TEST_F(SaveFailureWindowTest, ClosingWithUnsavedChangesSaysWhyBeforeTheWindowGoes)
{
    breakSettingsFolder();
    addSite("A");
    ASSERT_EQ(boxes.seen.size(), 1u);

    // Cancel must keep the window open.
    boxes.answer = QMessageBox::Cancel;
    dialog->close();
    // The question's wait runs inside close(). The watcher's timer answers it there, so by the
    // time close() returns it has been seen.
    ASSERT_EQ(boxes.seen.size(), 2u);
    const MessageBoxWatcher::Seen& warning = boxes.seen[1];
    EXPECT_EQ(warning.name, QStringLiteral("closeUnsaved"));
    EXPECT_EQ(warning.text,
        QString::fromStdString("The latest changes to the settings are not saved: " + failure + "."));
    EXPECT_EQ(warning.details,
        QStringLiteral("They are lost if Kestrom closes now. To keep them, choose Cancel, mend the cause, "
                       "then change a setting so that the settings are saved again."));
    // True means the question came while the window was still on screen.
    EXPECT_TRUE(warning.windowShown);
    EXPECT_TRUE(dialog->isVisible());

    // Close lets the window go and drops the unsaved site, so config.xml keeps none.
    boxes.answer = QMessageBox::Close;
    dialog->close();
    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[2].name, QStringLiteral("closeUnsaved"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(savedSites(), 0u);
}

// After B was saved nothing is unsaved, so close() asks nothing. The seen count stays at 1 even
// though the answer is set to Cancel.
TEST_F(SaveFailureWindowTest, AfterASaveSucceededTheWindowClosesWithoutAQuestion)
{
    breakSettingsFolder();
    addSite("A");
    restoreSettingsFolder();
    addSite("B");
    ASSERT_EQ(boxes.seen.size(), 1u);

    boxes.answer = QMessageBox::Cancel;
    dialog->close();
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(savedSites(), 2u);
}
