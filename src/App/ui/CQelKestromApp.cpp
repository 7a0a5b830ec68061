/*
 * Runs the program once. It claims the settings folder, starts the libraries, builds the real
 * admin client, name service and clock, and then runs the main window modally until it closes. A
 * refused claim shows only a message and returns exit code 1, without starting the libraries.
 */
#include "App/ui/CQelKestromApp.h"

#include "App/core/AppClock.h"
#include "App/core/InstanceLock.h"
#include "App/core/KestromApplication.h"
#include "App/core/MarlixAdminClientPort.h"
#include "App/core/TarnisNameService.h"
#include "App/ui/CQelKestromDlg.h"
#include "App/ui/QtText.h"
#include "App/ui/UiDialogs.h"

#include <QApplication>
#include <QTimer>

namespace Tavo {

using namespace Kestrom;

CQelKestromApp::CQelKestromApp(UiDialogs& dialogs, AppFolders folders)
    : _dialogs(&dialogs)
    , _folders(std::move(folders))
{
}

void CQelKestromApp::initInstance()
{
    KestromApplication::initializeLibraries();
}

void CQelKestromApp::exitInstance()
{
    KestromApplication::releaseLibraries();
}

int CQelKestromApp::run(int argc, char** argv)
{
    // Held until the process ends, before any file is touched.
    InstanceLock lock(_folders.settingsFolder());
    const ZelString refusal = KestromApplication::claimSettingsFolder(lock);
    if (!refusal.isEmpty()) {
        // This short-lived application exists only so that the message box can be shown.
        QApplication application(argc, argv);
        QtUiDialogs qtDialogs;
        (_dialogs != nullptr ? *_dialogs : qtDialogs).exclamation(nullptr, toQt(refusal));
        return 1;
    }
    initInstance();
    {
        // The block destroys the application, the ports and the window before exitInstance
        // releases the libraries.
        QApplication application(argc, argv);
        MarlixAdminClientPort adminClient;
        TarnisNameService nameService;
        AppClock clock;
        QtUiDialogs qtDialogs;
        UiDialogs& dialogs = _dialogs != nullptr ? *_dialogs : qtDialogs;
        CQelKestromDlg dialog({adminClient, nameService, clock, dialogs, _folders});
        // Shown once the window is up, so the operator sees it over the window it concerns.
        if (const ZelString notice = dialog.controller().configLoader().startupNotice(); !notice.isEmpty())
            QTimer::singleShot(
                0, &dialog, [&dialogs, &dialog, text = toQt(notice)] { dialogs.exclamation(&dialog, text); });
        // The zero-delay notice fires once exec starts its event loop. Its references to dialog
        // and dialogs stay valid because both outlive exec in this block.
        dialog.exec();
    }
    exitInstance();
    return 0;
}

} // namespace Tavo
