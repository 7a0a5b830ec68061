// The main of every test executable: crash reports of a test run go to a fresh temporary
// folder, never into the user's own state folder, and no core dumps are written (the tests of
// the dumper switch it on for themselves).
#include "ZelFoundation/ZelCrashReporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Set by the first test main of a run; a death-test child started afresh inherits it and reports
// into its parent's folder, where the parent looks.
constexpr const char* ownFolderVariable = "KESTROM_TEST_STATE_HOME";

} // namespace

int main(int argc, char** argv)
{
    std::string created;
    if (const char* inherited = std::getenv(ownFolderVariable); inherited != nullptr && inherited[0] == '/') {
        setenv("XDG_STATE_HOME", inherited, 1);
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrom-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            created = pattern;
            setenv("XDG_STATE_HOME", pattern.c_str(), 1);
            setenv(ownFolderVariable, pattern.c_str(), 1);
        }
    }
    Tavo::reloadCrashReportFolder();
    Tavo::setCrashDumpEnabled(false);

    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!created.empty()) {
        if (result == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(created, ignored);
        } else {
            std::fprintf(stderr, "crash reports of this run, if any, are in %s/kestrom\n", created.c_str());
        }
    }
    return result;
}
