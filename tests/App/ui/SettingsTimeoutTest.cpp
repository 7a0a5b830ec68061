// The General page's time-out field: a field left without seconds saves no time-out of 0.
#include "App/core/ConfigurationLoader.h"
#include "App/ui/CQelKestromDlg.h"
#include "App/ui/CTabDlgSettings.h"
#include "support/AppFetchTestKit.h"
#include "support/AppTestFolder.h"
#include "support/WindowTestKit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace Tavo;
using namespace Tavo::Kestrom;
using namespace Tavo::Kestrom::Testing;

// Whatever the page does with the field is checked against config.xml read back from disk, not
// against the field alone.
TEST(SettingsTimeoutTest, AnEmptiedFieldKeepsTheLastTimeOutAndShowsItAgain)
{
    windowApplication();
    AppTestFolder folder;
    FakeAdminClient admin;
    FakeNameService names;
    TestClock clock;
    ScriptedDialogs dialogs;
    auto savedTimeout = [&] {
        ConfigurationLoader loader(folder.file("config.xml"));
        loader.load();
        return loader.configuration.connectionTimeout;
    };
    auto dialog = std::make_unique<CQelKestromDlg>(CQelKestromDlg::Ports {
        admin, names, clock, dialogs, AppFolders {folder.path(), folder.file("config.xml")}});
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->tree()->setCurrentItem(dialog->treeItem(QStringLiteral("General")));
    QLineEdit* edit = dialog->settingsPage()->timeoutEdit();
    // The page puts a value back only when the field loses focus, so the window must be active and
    // the field focused first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));

    edit->selectAll();
    QTest::keyClicks(edit, "45");
    // Typing into the field saves at once; no focus change is needed for 45 to reach the file.
    EXPECT_EQ(savedTimeout(), 45);
    // Emptied, then left.
    edit->selectAll();
    // An empty field saves nothing: the file still holds 45.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(savedTimeout(), 45);
    // Moving focus away makes the page show the last saved value again.
    dialog->settingsPage()->retryEdit()->setFocus();
    (void)QTest::qWaitFor([&] { return edit->text() == QStringLiteral("45"); });
    ASSERT_EQ(edit->text(), QStringLiteral("45"));

    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    edit->selectAll();
    // A 0 is refused like an empty field. It is not saved and is replaced by 45 when focus leaves.
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(savedTimeout(), 45);
    dialog->settingsPage()->retryEdit()->setFocus();
    (void)QTest::qWaitFor([&] { return edit->text() == QStringLiteral("45"); });
    ASSERT_EQ(edit->text(), QStringLiteral("45"));
    EXPECT_EQ(savedTimeout(), 45);
    dialog.reset();
}
