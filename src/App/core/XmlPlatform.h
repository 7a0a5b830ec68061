#pragma once
// What both XML readers of the application share: the XML library started once per process, a
// parser set up so that no document can make it open another file, and the text conversions.
#include "ZelFoundation/ZelString.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cstddef>
#include <string>

namespace Tavo::Kestrom {

// Thread-safe.
class XmlPlatform {
public:
    // Starts the XML library on the first call; it is never terminated, since parsers and
    // documents may live until the process exits.
    static void ensureInitialized();

    // No validation, no external DTD, no default entity resolution; every external entity reads
    // as empty text, and entity expansion is limited. The objects it installs live for the
    // process.
    static void secureParser(xercesc::XercesDOMParser& parser);

    // Parses bytes held in memory: no file is opened, also not through a relative system id.
    // False when the parser threw or the document has no root element; the parse ends silently
    // at a syntax error, keeping what came before it.
    static bool parseBytes(xercesc::XercesDOMParser& parser, const char* bytes, std::size_t size);

    // Far above any settings or setup file; a larger one is refused before it is read.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    // The whole content of a regular file; false when it cannot be read or is larger than
    // kMaxFileBytes.
    static bool readFile(const std::string& path, std::string& bytes);
};

// Starts the XML library before a class that derives from a parser constructs it.
class XmlPlatformUser {
protected:
    XmlPlatformUser() { XmlPlatform::ensureInitialized(); }
};

// An attribute by its exact name; false when the element has none of that name.
bool xmlAttribute(const xercesc::DOMElement* element, const char16_t* name, ZelString& value);

// ASCII letters compared without case, as the settings file's element names are.
bool xmlNameEqualsNoCase(const XMLCh* name, const char16_t* expected);

} // namespace Tavo::Kestrom
