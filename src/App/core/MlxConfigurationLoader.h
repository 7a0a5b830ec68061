#pragma once
// Imports the sites registered in the remote-administration product's setup file.
#include "App/core/SiteInfo.h"
#include "App/core/XmlPlatform.h"

#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cstddef>
#include <vector>

namespace Tavo::Kestrom {

// Not thread-safe: one owner thread (the user-interface thread).
class MlxConfigurationLoader : private XmlPlatformUser, public xercesc::XercesDOMParser {
public:
    MlxConfigurationLoader();
    ~MlxConfigurationLoader() override;

    MlxConfigurationLoader(const MlxConfigurationLoader&) = delete;
    MlxConfigurationLoader& operator=(const MlxConfigurationLoader&) = delete;

    // True when the file was read: `sites` then holds its sites in document order. False when the
    // file is missing or unreadable, has no root element, or holds no or several "Site_Setup"
    // below its root: `sites` is then unchanged.
    bool importSites(const ZelString& path, std::vector<SiteInfo>& sites);
    // importSites on a file's bytes.
    bool importSitesFromMemory(const char* bytes, std::size_t size, std::vector<SiteInfo>& sites);
};

} // namespace Tavo::Kestrom
