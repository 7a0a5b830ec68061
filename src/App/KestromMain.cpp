#include "App/ui/CQelKestromApp.h"
#include "ZelFoundation/ZelCrashReporter.h"

int main(int argc, char** argv)
{
    // Before any thread starts, so every thread's faults are reported.
    Tavo::prepareFaultReporting();
    Tavo::CQelKestromApp app;
    return app.run(argc, argv);
}
