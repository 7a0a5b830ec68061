#include "App/ui/CQelKestromApp.h"

#include "App/core/AppClock.h"
#include "App/core/KestromApplication.h"
#include "App/core/MarlixAdminClientPort.h"
#include "App/core/TarnisNameService.h"
#include "App/ui/CQelKestromDlg.h"
#include "App/ui/UiDialogs.h"

#include <QApplication>

namespace Tavo {

using namespace Kestrom;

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
    initInstance();
    {
        QApplication application(argc, argv);
        MarlixAdminClientPort adminClient;
        TarnisNameService nameService;
        AppClock clock;
        QtUiDialogs dialogs;
        CQelKestromDlg dialog({adminClient, nameService, clock, dialogs, AppFolders {}});
        dialog.exec();
    }
    exitInstance();
    return 0;
}

} // namespace Tavo
