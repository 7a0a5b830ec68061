/*
 * Derives the file locations from the two configured paths, falling back to defaults when either
 * is empty.
 */
#include "App/core/AppFolders.h"
#include "App/core/AtomicFile.h"
#include "App/core/ConfigurationLoader.h"

namespace Tavo::Kestrom {

std::string AppFolders::logsDatabasePath() const
{
    // A relative "logs.db" is resolved against whatever the process's current directory is when it
    // is opened.
    if (workingDirectory.empty())
        return "logs.db";
    return workingDirectory + "/logs.db";
}

std::string AppFolders::settingsFile() const
{
    return settingsPath.empty() ? ConfigurationLoader::defaultSettingsPath() : settingsPath;
}

std::string AppFolders::settingsFolder() const
{
    // For example "/a/b/config.xml" gives "/a/b", and a bare "config.xml" gives ".".
    return folderOf(settingsFile());
}

} // namespace Tavo::Kestrom
