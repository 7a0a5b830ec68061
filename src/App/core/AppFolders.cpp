#include "App/core/AppFolders.h"
#include "App/core/ConfigurationLoader.h"

namespace Tavo::Kestrom {

std::string AppFolders::logsDatabasePath() const
{
    if (workingDirectory.empty())
        return "logs.db";
    return workingDirectory + "/logs.db";
}

std::string AppFolders::settingsFile() const
{
    return settingsPath.empty() ? ConfigurationLoader::defaultSettingsPath() : settingsPath;
}

} // namespace Tavo::Kestrom
