#include "App/ui/CQelKestromApp.h"

int main(int argc, char** argv)
{
    Tavo::CQelKestromApp app;
    return app.run(argc, argv);
}
