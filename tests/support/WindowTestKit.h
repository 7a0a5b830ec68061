#pragma once
// Helpers of the window suites: one application object per process and dialogs that answer as
// a test tells them.
#include "App/ui/UiDialogs.h"

#include <QApplication>

#include <cstdlib>

#include <deque>
#include <optional>
#include <vector>

namespace Tavo::Kestrom::Testing {

// Include in one source of a window suite only: the font configuration and message bus libraries
// keep caches until the process ends, which the leak checker would report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

// The offscreen platform unless the suite asked for another before.
inline QApplication& windowApplication()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kestrom-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp != nullptr ? nullptr : new QApplication(argc, argv);
    (void)app;
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Not thread-safe: user-interface thread only. An unanswered question is cancelled.
class ScriptedDialogs : public UiDialogs {
public:
    QString openFile(QWidget*, const QString& startName, const QString& filter) override
    {
        openRequests.push_back(startName + "|" + filter);
        return next(files);
    }
    QString saveFile(QWidget*, const QString& name, const QString& suffix, const QString& filter) override
    {
        saveRequests.push_back(name + "|" + suffix + "|" + filter);
        return next(files);
    }
    QString chooseFolder(QWidget*, const QString& title) override
    {
        folderRequests.push_back(title);
        return next(files);
    }
    void exclamation(QWidget*, const QString& text) override { messages.push_back(text); }
    void information(QWidget*, const QString& text) override { notices.push_back(text); }
    std::optional<CustomSiteInput> addCustomSite(QWidget*) override
    {
        if (customSites.empty())
            return std::nullopt;
        CustomSiteInput site = customSites.front();
        customSites.pop_front();
        return site;
    }
    bool editNameServer(QWidget*, ZelString& host, i32& port) override
    {
        if (!nameServer)
            return false;
        host = nameServer->first;
        port = nameServer->second;
        return true;
    }
    void about(QWidget*) override { ++abouts; }

    // Answers of the file and folder choosers, in order.
    std::deque<QString> files;
    std::deque<CustomSiteInput> customSites;
    std::optional<std::pair<ZelString, i32>> nameServer;
    std::vector<QString> openRequests;
    std::vector<QString> saveRequests;
    std::vector<QString> folderRequests;
    std::vector<QString> messages;
    std::vector<QString> notices;
    int abouts = 0;

private:
    static QString next(std::deque<QString>& answers)
    {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace Tavo::Kestrom::Testing
