#pragma once
// Where the application keeps its files: config.xml in the settings folder, logs.db (and the
// backup databases when no backup folder is set) in the working directory.
#include <string>

namespace Tavo::Kestrom {

struct AppFolders {
    // Empty: the process's working directory.
    std::string workingDirectory;
    // Empty: $XDG_CONFIG_HOME/kestrom/config.xml.
    std::string settingsPath;

    std::string logsDatabasePath() const;
    std::string settingsFile() const;
    // The folder of settingsFile(); the program's lock file lives there too.
    std::string settingsFolder() const;
};

} // namespace Tavo::Kestrom
