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
#include <cstdlib>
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
    return xmlAttribute(element, name, text) ? parseDecimal32(text.text()) : current;
}

std::time_t readTime(const DOMElement* element, const char16_t* name, std::time_t current)
{
    ZelString text;
    return xmlAttribute(element, name, text) ? static_cast<std::time_t>(parseDecimal64(text.text()))
                                             : current;
}

void readText(const DOMElement* element, const char16_t* name, ZelString& field)
{
    ZelString text;
    if (xmlAttribute(element, name, text))
        field = std::move(text);
}

// The attribute holds Base64 of the password's UTF-8; the password ends at the first zero byte.
void readPassword(const DOMElement* element, const char16_t* name, ZelString& field)
{
    ZelString text;
    if (!xmlAttribute(element, name, text))
        return;
    const std::string bytes = base64Decode(encodeUtf8Lenient(text));
    field = decodeUtf8Lenient(bytes.data(), bytes.size());
}

ZelString passwordAttribute(const ZelString& password)
{
    const std::string encoded = base64Encode(encodeUtf8Lenient(password));
    return ZelString(encoded);
}

SiteInfo readSite(const DOMElement* element)
{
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
    if (xmlAttribute(element, u"useTarnis", flag))
        site.useTarnis = parseDecimal32(flag.text()) != 0;
    readPassword(element, u"password", site.password);
    return site;
}

template <class Visit> void forEachChildElement(const DOMNode* parent, Visit visit)
{
    for (const DOMNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            visit(static_cast<const DOMElement*>(child));
}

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
    XmlPlatform::secureParser(*this);
}

ConfigurationLoader::~ConfigurationLoader() = default;

std::string ConfigurationLoader::defaultSettingsPath()
{
    std::string folder;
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
    struct stat st { };
    if (::stat(_settingsPath.c_str(), &st) != 0 && errno == ENOENT) {
        save();
        return false;
    }
    std::string bytes;
    if (!XmlPlatform::readFile(_settingsPath, bytes)) {
        configuration.filterIds.clear();
        configuration.sites.clear();
        return false;
    }
    return loadFromMemory(bytes.data(), bytes.size());
}

bool ConfigurationLoader::loadFromMemory(const char* bytes, std::size_t size)
{
    std::lock_guard guard(_lock);
    configuration.filterIds.clear();
    configuration.sites.clear();
    bool applied = false;
    if (XmlPlatform::parseBytes(*this, bytes, size))
        applied = applyParsed();
    resetDocumentPool();
    return applied;
}

bool ConfigurationLoader::applyParsed()
{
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
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
    if (implementation == nullptr)
        return false;
    bool written = false;
    DOMDocument* document = nullptr;
    try {
        document = implementation->createDocument(nullptr, u"configuration", nullptr);
        document->setXmlStandalone(false);
        DOMElement* root = document->getDocumentElement();
        Builder b(document);
        const Configuration& c = configuration;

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
        written = false;
    }
    if (document != nullptr)
        document->release();
    return written;
}

bool ConfigurationLoader::writeDocument(const DOMNode* node)
{
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
    if (implementation == nullptr || node == nullptr)
        return false;
    DOMLSSerializer* serializer = nullptr;
    DOMLSOutput* output = nullptr;
    bool written = false;
    try {
        serializer = implementation->createLSSerializer();
        output = implementation->createLSOutput();
        // Serialised into memory: the library's file target would create the file with the
        // umask's permissions and leave half a file behind on a failure.
        MemBufFormatTarget target;
        output->setByteStream(&target);
        if (serializer->write(node, output))
            written = writeFileAtomically(_settingsPath,
                std::string_view(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen()));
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
