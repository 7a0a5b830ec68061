/*
 * Prepares the XML library for the readers. It starts the library once under a guard, and
 * configures parsers so that every external entity reads as empty text. readFile loads a whole
 * regular file under a size bound, and parseBytes feeds those bytes from memory to a parser that
 * secureParser has set up. The two free helpers then read attribute values and compare names on
 * the resulting elements.
 */
#include "App/core/XmlPlatform.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLBuffer.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavo::Kestrom {

namespace {

using namespace xercesc;

constexpr XMLSize_t kEntityExpansionLimit = 1000;

// Every external entity (DTD subset, parameter or general entity) is read as empty text, so a
// document never makes the parser open a file or a URL.
class EmptyEntityResolver : public XMLEntityResolver {
public:
    InputSource* resolveEntity(XMLResourceIdentifier* resource) override
    {
        // The input source does not adopt this buffer (its last argument is false), so the static
        // byte is never freed and serves every call.
        static const XMLByte kNothing[1] = {0};
        const XMLCh* systemId = resource ? resource->getSystemId() : nullptr;
        return new MemBufInputSource(kNothing, 0, systemId ? systemId : u"", false);
    }
};

} // namespace

void XmlPlatform::ensureInitialized()
{
    static std::once_flag once;
    // The exception is caught inside the callable, so the once flag counts as done and a failed
    // start is not retried on later calls.
    std::call_once(once, [] {
        try {
            XMLPlatformUtils::Initialize("en_US");
        } catch (const XMLException&) {
            // A library that fails to start makes every parse fail, which the readers report.
        }
    });
}

void XmlPlatform::secureParser(XercesDOMParser& parser)
{
    // Both objects are made once and never deleted, so every parser set up here shares them and
    // the pointers it holds stay valid.
    static SecurityManager& security = []() -> SecurityManager& {
        auto* manager = new SecurityManager();
        manager->setEntityExpansionLimit(kEntityExpansionLimit);
        return *manager;
    }();
    static EmptyEntityResolver& resolver = *new EmptyEntityResolver;
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setLoadSchema(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setXMLEntityResolver(&resolver);
    parser.setSecurityManager(&security);
    parser.setCreateEntityReferenceNodes(false);
}

bool XmlPlatform::parseBytes(XercesDOMParser& parser, const char* bytes, std::size_t size)
{
    try {
        // The source neither adopts nor frees the bytes, so they must stay valid until parse
        // returns, which happens before the source leaves this block.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), size, u"memory", false);
        parser.parse(source);
    } catch (...) {
        return false;
    }
    const DOMDocument* document = parser.getDocument();
    return document != nullptr && document->getDocumentElement() != nullptr;
}

bool XmlPlatform::readFile(const std::string& path, std::string& bytes)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device, which fstat then refuses as not
    // regular; O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st { };
    // A sparse or huge file would otherwise be read whole into memory, and then parsed.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return false;
    }
    // From here on, a failure leaves bytes holding whatever part was read; an earlier failure
    // leaves bytes untouched.
    bytes.clear();
    // The reservation uses the size fstat reported, which is at most 64 MiB; a file of 67108865
    // bytes never reaches this line.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
            ::close(fd);
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool xmlAttribute(const DOMElement* element, const char16_t* name, ZelString& value)
{
    const DOMAttr* attribute = element->getAttributeNode(name);
    if (attribute == nullptr)
        return false;
    const XMLCh* text = attribute->getValue();
    value = ZelString(text ? text : u"");
    return true;
}

bool xmlNameEqualsNoCase(const XMLCh* name, const char16_t* expected)
{
    if (name == nullptr)
        return false;
    // Only A to Z are folded; every other code unit, including non-ASCII letters, must match
    // exactly.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    // Both strings advance together, and the result is true only when both reach their terminator
    // at the same step. For example, "Site" against "Sites" fails at the fifth unit, where 0 meets
    // 's'.
    for (;; ++name, ++expected) {
        if (fold(*name) != fold(*expected))
            return false;
        if (*name == 0)
            return true;
    }
}

} // namespace Tavo::Kestrom
