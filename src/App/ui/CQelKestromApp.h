#pragma once
// The program: the process-wide libraries around one run of the main window.

namespace Tavo {

class CQelKestromApp {
public:
    // Returns the process's exit code.
    int run(int argc, char** argv);

private:
    void initInstance();
    void exitInstance();
};

} // namespace Tavo
