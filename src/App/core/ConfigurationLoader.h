#pragma once
// Reads and writes config.xml, the settings file, and holds the settings read from it.
#include "App/core/Configuration.h"
#include "App/core/XmlPlatform.h"

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cstddef>
#include <mutex>
#include <string>

namespace Tavo::Kestrom {

// Thread-safe when every user takes lock(): load and save take it themselves; code that reads or
// changes `configuration` while another thread may save holds it around the access.
class ConfigurationLoader : private XmlPlatformUser, public xercesc::XercesDOMParser {
public:
    // The settings file is $XDG_CONFIG_HOME/kestrom/config.xml (default ~/.config/kestrom/).
    ConfigurationLoader();
    explicit ConfigurationLoader(std::string settingsPath);
    ~ConfigurationLoader() override;

    ConfigurationLoader(const ConfigurationLoader&) = delete;
    ConfigurationLoader& operator=(const ConfigurationLoader&) = delete;

    static std::string defaultSettingsPath();

    // False when the file is missing (it is then written from the current settings) or yields no
    // root element (sites and filters are then empty, the rest unchanged).
    bool load();
    // load()'s reading of a file's bytes: the lists are emptied, then the document applied.
    bool loadFromMemory(const char* bytes, std::size_t size);

    // Writes the whole file; a failure leaves the previous file as it was and the settings in
    // memory valid. Returns whether the file was replaced.
    bool save();
    // Writes a document or element as UTF-8 to the settings path, atomically and owner-only.
    bool writeDocument(const xercesc::DOMNode* node);

    const std::string& settingsPath() const { return _settingsPath; }
    std::recursive_mutex& lock() const { return _lock; }

    Configuration configuration;

private:
    bool applyParsed();

    std::string _settingsPath;
    mutable std::recursive_mutex _lock;
};

} // namespace Tavo::Kestrom
