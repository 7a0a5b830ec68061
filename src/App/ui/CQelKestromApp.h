#pragma once
// The program: the process-wide libraries around one run of the main window.
#include "App/core/AppFolders.h"

namespace Tavo {

namespace Kestrom {
class UiDialogs;
}

class CQelKestromApp {
public:
    // The real message boxes and the default folders.
    CQelKestromApp() = default;
    // Messages go to `dialogs`, which must outlive run().
    CQelKestromApp(Kestrom::UiDialogs& dialogs, Kestrom::AppFolders folders);

    // Returns the process's exit code: 1 when another copy runs with the same settings folder.
    int run(int argc, char** argv);

private:
    void initInstance();
    void exitInstance();

    Kestrom::UiDialogs* _dialogs = nullptr;
    Kestrom::AppFolders _folders;
};

} // namespace Tavo
