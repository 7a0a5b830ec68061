/*
 * Loads and saves the settings file through the Xerces DOM parser this class derives from. load
 * reads the file's bytes and parses them, and applyParsed then copies the document's elements into
 * configuration. A file that cannot be read whole is copied aside, or, failing that, flagged so
 * that save moves it aside before replacing it. save builds a new document and writeDocument
 * writes it atomically. One recursive mutex guards configuration and the status fields, so load
 * may call save, and save may call writeDocument, while already holding it.
 */
#include "App/core/ConfigurationLoader.h"

#include "App/core/AtomicFile.h"
#include "App/core/Base64.h"
#include "App/core/TextHelpers.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace Tavo::Kestrom {

using namespace xercesc;

namespace {

ZelString decimal(i64 value)
{
    return ZelString::formatted(u"%lld", static_cast<long long>(value));
}

i32 readInt(const DOMElement* element, const char16_t* name, i32 current)
{
    ZelString text;
    // A missing attribute keeps the caller's current value, so an element without it leaves the
    // default in place.
    return xmlAttribute(element, name, text) ? parseDecimal32(text.text()) : current;
}

std::time_t readTime(const DOMElement* element, const char16_t* name, std::time_t current)
{
    ZelString text;
    // Times are kept as 64-bit decimal numbers; a missing attribute keeps the current value.
    return xmlAttribute(element, name, text) ? static_cast<std::time_t>(parseDecimal64(text.text()))
                                             : current;
}

void readText(const DOMElement* element, const char16_t* name, ZelString& field)
{
    ZelString text;
    // Only a present attribute replaces the field; otherwise the field keeps what it had.
    if (xmlAttribute(element, name, text))
        field = std::move(text);
}

// The attribute holds Base64 of the password's UTF-8; the password ends at the first zero byte.
void readPassword(const DOMElement* element, const char16_t* name, ZelString& field)
{
    ZelString text;
    if (!xmlAttribute(element, name, text))
        return;
    // The attribute text goes to UTF-8 and Base64 is undone on it. The bytes are then read back as
    // UTF-8; CR and LF from line breaks are skipped by the decoder.
    const std::string bytes = base64Decode(encodeUtf8Lenient(text));
    field = decodeUtf8Lenient(bytes.data(), bytes.size());
}

ZelString passwordAttribute(const ZelString& password)
{
    // The reverse of readPassword: Base64 of the password's UTF-8, which for long passwords
    // contains CR LF every 76 characters.
    const std::string encoded = base64Encode(encodeUtf8Lenient(password));
    return ZelString(encoded);
}

SiteInfo readSite(const DOMElement* element)
{
    // Starts from SiteInfo's defaults, so each attribute the element lacks keeps its default.
    SiteInfo site;
    readText(element, u"address", site.address);
    readText(element, u"user", site.user);
    readText(element, u"siteId", site.siteId);
    readText(element, u"siteName", site.siteName);
    site.adminPort = readInt(element, u"adminPort", site.adminPort);
    site.lastFetchBeginTime = readTime(element, u"lastfetchbegintime", site.lastFetchBeginTime);
    site.lastFetchEndTime = readTime(element, u"lastfetchendtime", site.lastFetchEndTime);
    site.siteFetchResult = readInt(element, u"sitefetchresult", site.siteFetchResult);
    site.watchPort = readInt(element, u"watchPort", site.watchPort);
    ZelString flag;
    // Any non-zero number turns useTarnis on, "2" as well as "1".
    if (xmlAttribute(element, u"useTarnis", flag))
        site.useTarnis = parseDecimal32(flag.text()) != 0;
    readPassword(element, u"password", site.password);
    return site;
}

template <class Visit> void forEachChildElement(const DOMNode* parent, Visit visit)
{
    // Only direct children that are elements are visited; text, comments and deeper descendants
    // are passed over.
    for (const DOMNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            visit(static_cast<const DOMElement*>(child));
}

// Adds elements to one document and sets attributes on them; the document owns every element it
// creates.
class Builder {
public:
    explicit Builder(DOMDocument* document)
        : _document(document)
    {
    }

    DOMElement* add(DOMElement* parent, const char16_t* name)
    {
        DOMElement* element = _document->createElement(name);
        parent->appendChild(element);
        return element;
    }

    static void set(DOMElement* element, const char16_t* name, const ZelString& value)
    {
        element->setAttribute(name, value.c_str());
    }
    // Integers, including the 1 or 0 that save passes for flags, are written as decimal text.
    static void set(DOMElement* element, const char16_t* name, i64 value)
    {
        set(element, name, decimal(value));
    }

private:
    DOMDocument* _document;
};

} // namespace

ConfigurationLoader::ConfigurationLoader()
    : ConfigurationLoader(defaultSettingsPath())
{
}

ConfigurationLoader::ConfigurationLoader(std::string settingsPath)
    : _settingsPath(std::move(settingsPath))
{
    // The parser is configured by XmlPlatform before load or loadFromMemory can parse with it.
    XmlPlatform::secureParser(*this);
}

ConfigurationLoader::~ConfigurationLoader() = default;

std::string ConfigurationLoader::defaultSettingsPath()
{
    std::string folder;
    // XDG_CONFIG_HOME counts only when it is an absolute path; a relative or unset one falls back
    // to HOME. For example, HOME=/home/u gives /home/u/.config/kestrom/config.xml, and without
    // HOME the folder is "/.config".
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.config";
    }
    return folder + "/kestrom/config.xml";
}

bool ConfigurationLoader::load()
{
    std::lock_guard guard(_lock);
    // The status of a previous load is reset so that startupNotice reflects this load only.
    _lastRead = ReadResult::Whole;
    _keptAs.clear();
    _mustMoveAside = false;
    _moveAsideError.clear();
    struct stat st { };
    // Only a missing file or path counts as absent; any other lstat failure goes on to the read,
    // which decides. For a missing file, save relocks the recursive mutex and writes the current
    // settings.
    if (::lstat(_settingsPath.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        save();
        return false;
    }
    std::string bytes;
    if (!XmlPlatform::readFile(_settingsPath, bytes)) {
        // Emptied as readFromMemory would do before a parse, so no stale sites or filters survive;
        // the other settings keep their values.
        configuration.filterIds.clear();
        configuration.sites.clear();
        _lastRead = ReadResult::Nothing;
        // Its bytes are out of reach here; moved aside, they survive the defaults written next.
        moveAside();
        return false;
    }
    // Partly and Nothing both mean the file was not read whole, so its bytes are copied aside. If
    // that copy fails, the next save must move the file itself aside first.
    _lastRead = readFromMemory(bytes.data(), bytes.size());
    // The file itself stays until a save replaces it; by then its bytes are kept elsewhere.
    if (_lastRead != ReadResult::Whole && !keepCopy(bytes))
        _mustMoveAside = true;
    // True for Whole and Partly.
    return _lastRead != ReadResult::Nothing;
}

bool ConfigurationLoader::loadFromMemory(const char* bytes, std::size_t size)
{
    std::lock_guard guard(_lock);
    return readFromMemory(bytes, size) != ReadResult::Nothing;
}

ConfigurationLoader::ReadResult ConfigurationLoader::readFromMemory(const char* bytes, std::size_t size)
{
    // The lists are cleared so that a parse cannot append to the previous ones; scalar settings
    // the document omits keep their values.
    configuration.filterIds.clear();
    configuration.sites.clear();
    ReadResult result = ReadResult::Nothing;
    // A syntax error ends the parse silently, keeping what came before it; the error count tells.
    if (XmlPlatform::parseBytes(*this, bytes, size) && applyParsed())
        result = getErrorCount() == 0 ? ReadResult::Whole : ReadResult::Partly;
    // Frees the parsed document once its values are copied out, on success and failure alike.
    resetDocumentPool();
    return result;
}

std::string ConfigurationLoader::unreadableName(int attempt) const
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char stamp[32] = "";
    if (::localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = _settingsPath + ".unreadable-" + stamp;
    // Attempt 0 has no suffix, attempt 1 adds "-2" and attempt 2 adds "-3". The time is read again
    // on each call, so the stamp can differ between attempts.
    if (attempt > 0) {
        name += '-';
        name += std::to_string(attempt + 1);
    }
    return name;
}

namespace {

// At most this many names are tried before keepCopy or moveAside gives up with EEXIST's text.
constexpr int kAsideAttempts = 100;

bool exists(const std::string& path)
{
    struct stat st { };
    // Uses lstat, so a symbolic link, even a dangling one, counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

bool ConfigurationLoader::keepCopy(const std::string& bytes)
{
    // Writes the bytes under the first free name. Keep makes the write fail rather than overwrite
    // a file that appeared after the check, and any failure ends the search with the reason in
    // _moveAsideError.
    for (int attempt = 0; attempt < kAsideAttempts; ++attempt) {
        const std::string name = unreadableName(attempt);
        if (exists(name))
            continue;
        if (!writeFileAtomically(name, bytes, &_moveAsideError, ExistingFile::Keep))
            return false;
        _keptAs = name;
        return true;
    }
    _moveAsideError = systemFailure("cannot keep a copy of", _settingsPath, EEXIST);
    return false;
}

bool ConfigurationLoader::moveAside()
{
    for (int attempt = 0; attempt < kAsideAttempts; ++attempt) {
        const std::string name = unreadableName(attempt);
        if (exists(name))
            continue;
        // RENAME_NOREPLACE makes the move fail with EEXIST instead of overwriting a file that took
        // the name after the check; that case goes on to the next name.
        int moved = ::renameat2(AT_FDCWD, _settingsPath.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        // A file system without the no-replace flag: the name was free a moment ago.
        if (moved != 0 && errno == EINVAL)
            moved = ::rename(_settingsPath.c_str(), name.c_str());
        if (moved != 0) {
            if (errno == EEXIST)
                continue;
            if (errno == ENOENT) {
                // Gone meanwhile: nothing left to protect.
                _mustMoveAside = false;
                return true;
            }
            // Any other failure keeps the flag set, so save refuses to overwrite the unread file.
            _moveAsideError = systemFailure("cannot move", _settingsPath, errno);
            _mustMoveAside = true;
            return false;
        }
        struct stat st { };
        // Uses lstat rather than stat, so a moved symbolic link is not followed and only a regular
        // file is made owner-only.
        if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::chmod(name.c_str(), 0600);
        _keptAs = name;
        _mustMoveAside = false;
        return true;
    }
    _moveAsideError = systemFailure("cannot move", _settingsPath, EEXIST);
    _mustMoveAside = true;
    return false;
}

std::string ConfigurationLoader::unreadableCopyPath() const
{
    std::lock_guard guard(_lock);
    return _keptAs;
}

ZelString ConfigurationLoader::startupNotice() const
{
    std::lock_guard guard(_lock);
    std::string text;
    // The unsaved-file warning comes first. After it, a kept copy decides between the damaged and
    // the unreadable messages. A whole read or a missing file keeps nothing, so the notice is then
    // empty.
    if (_mustMoveAside) {
        text = "The settings file \"" + _settingsPath
            + "\" could not be read, and could not be kept elsewhere (" + _moveAsideError
            + "). It is left as it is, and changed settings are not saved until it is repaired or removed.";
    } else if (_keptAs.empty()) {
        return ZelString();
    } else if (_lastRead == ReadResult::Partly) {
        text = "The settings file \"" + _settingsPath
            + "\" is damaged: only the settings before the damage were read. The whole file was kept as \""
            + _keptAs + "\".";
    } else {
        text = "The settings file could not be read. It was kept as \"" + _keptAs
            + "\", and Kestrom starts with the default settings.";
    }
    return ZelString(text);
}

ZelString ConfigurationLoader::lastSaveError() const
{
    std::lock_guard guard(_lock);
    return ZelString(_saveError);
}

bool ConfigurationLoader::applyParsed()
{
    // Each root child element is matched by name without regard to case, and unknown names are
    // ignored. Repeated sites elements append their sites, and later elements override earlier
    // scalar values.
    const DOMElement* root = getDocument()->getDocumentElement();
    Configuration& c = configuration;
    forEachChildElement(root, [&c](const DOMElement* element) {
        const XMLCh* name = element->getTagName();
        ZelString text;
        if (xmlNameEqualsNoCase(name, u"sites")) {
            forEachChildElement(element, [&c](const DOMElement* site) {
                if (xmlNameEqualsNoCase(site->getTagName(), u"site"))
                    c.sites.push_back(readSite(site));
            });
        } else if (xmlNameEqualsNoCase(name, u"autostart")) {
            // Only exactly 1 turns this flag and autoCheckOnStart on; "2" leaves them false,
            // unlike the backup flag, which takes any non-zero number.
            if (xmlAttribute(element, u"value", text))
                c.autoStart = parseDecimal32(text.text()) == 1;
        } else if (xmlNameEqualsNoCase(name, u"autokestrom")) {
            if (xmlAttribute(element, u"value", text))
                c.autoCheckOnStart = parseDecimal32(text.text()) == 1;
        } else if (xmlNameEqualsNoCase(name, u"lastoperationresult")) {
            c.lastFetchResult = readInt(element, u"result", c.lastFetchResult);
            c.lastFetchTime = readTime(element, u"time", c.lastFetchTime);
            c.lastSucceeded = readInt(element, u"succeeded", c.lastSucceeded);
            c.lastFailed = readInt(element, u"failed", c.lastFailed);
        } else if (xmlNameEqualsNoCase(name, u"marlixlocation")) {
            readText(element, u"value", c.setupFilePath);
        } else if (xmlNameEqualsNoCase(name, u"filters")) {
            forEachChildElement(element, [&c](const DOMElement* filter) {
                ZelString id;
                if (xmlNameEqualsNoCase(filter->getTagName(), u"filter") && xmlAttribute(filter, u"id", id))
                    c.filterIds.insert(parseDecimal32(id.text()));
            });
        } else if (xmlNameEqualsNoCase(name, u"schedule")) {
            c.scheduleType = readInt(element, u"type", c.scheduleType);
            c.scheduleHour = readInt(element, u"hour", c.scheduleHour);
            c.scheduleMinute = readInt(element, u"minute", c.scheduleMinute);
        } else if (xmlNameEqualsNoCase(name, u"retryonfail")) {
            c.retryCount = readInt(element, u"value", c.retryCount);
        } else if (xmlNameEqualsNoCase(name, u"connectiontimeout")) {
            c.connectionTimeout = readInt(element, u"value", c.connectionTimeout);
        } else if (xmlNameEqualsNoCase(name, u"tarnis")) {
            readText(element, u"address", c.nameServiceHost);
            c.nameServicePort = readInt(element, u"port", c.nameServicePort);
        } else if (xmlNameEqualsNoCase(name, u"backup")) {
            if (xmlAttribute(element, u"use", text))
                c.backupEnabled = parseDecimal32(text.text()) != 0;
            readText(element, u"folder", c.backupFolder);
        }
    });
    return true;
}

bool ConfigurationLoader::save()
{
    std::lock_guard guard(_lock);
    // A file that load could not read or keep is moved aside first; if that fails, nothing is
    // written and the unread file stays.
    if (_mustMoveAside && !moveAside()) {
        _saveError = "the settings file could not be read and is not overwritten (" + _moveAsideError + ")";
        return false;
    }
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
    if (implementation == nullptr) {
        _saveError = "the XML library is not available";
        return false;
    }
    bool written = false;
    DOMDocument* document = nullptr;
    try {
        // A new document is built from configuration each time, so elements and attributes the old
        // file had but this code does not write are dropped.
        document = implementation->createDocument(nullptr, u"configuration", nullptr);
        document->setXmlStandalone(false);
        DOMElement* root = document->getDocumentElement();
        Builder b(document);
        const Configuration& c = configuration;

        // Elements are written in a fixed order; applyParsed accepts them in any order.
        DOMElement* sites = b.add(root, u"sites");
        for (const SiteInfo& s : c.sites) {
            DOMElement* site = b.add(sites, u"site");
            Builder::set(site, u"address", s.address);
            Builder::set(site, u"user", s.user);
            Builder::set(site, u"siteId", s.siteId);
            Builder::set(site, u"siteName", s.siteName);
            Builder::set(site, u"adminPort", s.adminPort);
            Builder::set(site, u"lastfetchbegintime", s.lastFetchBeginTime);
            Builder::set(site, u"lastfetchendtime", s.lastFetchEndTime);
            Builder::set(site, u"sitefetchresult", s.siteFetchResult);
            Builder::set(site, u"watchPort", s.watchPort);
            Builder::set(site, u"useTarnis", s.useTarnis ? 1 : 0);
            // The password is stored Base64-encoded, as readPassword expects.
            Builder::set(site, u"password", passwordAttribute(s.password));
        }
        Builder::set(b.add(root, u"autostart"), u"value", c.autoStart ? 1 : 0);
        Builder::set(b.add(root, u"autokestrom"), u"value", c.autoCheckOnStart ? 1 : 0);
        DOMElement* last = b.add(root, u"lastoperationresult");
        Builder::set(last, u"result", c.lastFetchResult);
        Builder::set(last, u"time", c.lastFetchTime);
        Builder::set(last, u"succeeded", c.lastSucceeded);
        Builder::set(last, u"failed", c.lastFailed);
        Builder::set(b.add(root, u"marlixlocation"), u"value", c.setupFilePath);
        DOMElement* filters = b.add(root, u"filters");
        // The set yields ids in ascending order, so filters are written sorted.
        for (const i32 id : c.filterIds)
            Builder::set(b.add(filters, u"filter"), u"id", id);
        DOMElement* schedule = b.add(root, u"schedule");
        Builder::set(schedule, u"type", c.scheduleType);
        Builder::set(schedule, u"hour", c.scheduleHour);
        Builder::set(schedule, u"minute", c.scheduleMinute);
        Builder::set(b.add(root, u"retryonfail"), u"value", c.retryCount);
        Builder::set(b.add(root, u"connectiontimeout"), u"value", c.connectionTimeout);
        DOMElement* tarnis = b.add(root, u"tarnis");
        Builder::set(tarnis, u"address", c.nameServiceHost);
        Builder::set(tarnis, u"port", c.nameServicePort);
        DOMElement* backup = b.add(root, u"backup");
        Builder::set(backup, u"use", c.backupEnabled ? 1 : 0);
        Builder::set(backup, u"folder", c.backupFolder);

        // Handed the document, not its root, the serializer writes the XML declaration.
        written = writeDocument(document);
    } catch (...) {
        _saveError = "cannot build the settings document";
        written = false;
    }
    if (document != nullptr)
        document->release();
    return written;
}

bool ConfigurationLoader::writeDocument(const DOMNode* node)
{
    // The recursive mutex lets save call this while it already holds the lock.
    std::lock_guard guard(_lock);
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
    if (implementation == nullptr || node == nullptr) {
        _saveError = "the XML library is not available";
        return false;
    }
    DOMLSSerializer* serializer = nullptr;
    DOMLSOutput* output = nullptr;
    bool written = false;
    // Set before the attempt, so a serializer failure or exception leaves this reason.
    // writeFileAtomically replaces it with its own reason on failure, and success clears it.
    _saveError = "cannot serialise the settings";
    try {
        serializer = implementation->createLSSerializer();
        output = implementation->createLSOutput();
        // Serialised into memory: the library's file target would create the file with the
        // umask's permissions and leave half a file behind on a failure.
        MemBufFormatTarget target;
        output->setByteStream(&target);
        if (serializer->write(node, output)) {
            // The whole serialised text is handed over at once, so the settings file is either
            // replaced whole or left as it was.
            written = writeFileAtomically(_settingsPath,
                std::string_view(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen()),
                &_saveError);
            if (written)
                _saveError.clear();
        }
    } catch (...) {
        written = false;
    }
    if (output != nullptr)
        output->release();
    if (serializer != nullptr)
        serializer->release();
    return written;
}

} // namespace Tavo::Kestrom
