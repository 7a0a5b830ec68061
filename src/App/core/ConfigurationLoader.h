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
    // root element (sites and filters are then empty, the rest unchanged). A file that cannot be
    // read whole is never lost: load leaves it in place and keeps its bytes under
    // unreadableCopyPath(); when they cannot be kept, the file stays and no save replaces it
    // until it has been moved aside.
    bool load();
    // load()'s reading of a file's bytes: the lists are emptied, then the document applied.
    bool loadFromMemory(const char* bytes, std::size_t size);

    // Writes the whole file; a failure leaves the previous file as it was and the settings in
    // memory valid, and the next save tries again. Returns whether the file was replaced.
    bool save();
    // Why the last save failed (what failed and the system's text); empty after a good save.
    ZelString lastSaveError() const;

    // Where the last load kept a damaged settings file; empty when it kept none.
    std::string unreadableCopyPath() const;
    // What the operator is told once at start about the settings file; empty when all is well.
    ZelString startupNotice() const;
    // Writes a document or element as UTF-8 to the settings path, atomically and owner-only.
    bool writeDocument(const xercesc::DOMNode* node);

    const std::string& settingsPath() const { return _settingsPath; }
    std::recursive_mutex& lock() const { return _lock; }

    Configuration configuration;

private:
    enum class ReadResult { Whole, Partly, Nothing };
    ReadResult readFromMemory(const char* bytes, std::size_t size);
    bool applyParsed();
    // A file of that name that is not there yet: "<settings path>.unreadable-<local date-time>".
    std::string unreadableName(int attempt) const;
    bool keepCopy(const std::string& bytes);
    bool moveAside();

    std::string _settingsPath;
    mutable std::recursive_mutex _lock;
    // guarded by _lock:
    ReadResult _lastRead = ReadResult::Whole;
    std::string _keptAs;
    // The settings file could not be read and is not kept elsewhere: save moves it aside first.
    bool _mustMoveAside = false;
    std::string _moveAsideError;
    std::string _saveError;
};

} // namespace Tavo::Kestrom
