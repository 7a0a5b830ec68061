/*
 * Reads a remote-administration setup file into SiteInfo entries. The loader is itself the Xerces
 * DOM parser: the bytes are parsed, the single Site_Setup element is found, and each Post under
 * its RemoteSites and Group children becomes one SiteInfo, in document order. The results are
 * gathered in a local vector and swapped into the caller's only once the walk is done. The
 * document pool is reset after every parse, whether it succeeded or not, so one loader can be
 * reused.
 */
#include "App/core/MlxConfigurationLoader.h"

#include "App/core/Base64.h"
#include "App/core/TextHelpers.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>

#include <string>

namespace Tavo::Kestrom {

using namespace xercesc;

namespace {

// Only direct element children with exactly this tag are visited; text, comments and deeper
// descendants are skipped, so a Post nested inside another Post is not found.
template <class Visit> void forEachChildNamed(const DOMElement* parent, const char16_t* name, Visit visit)
{
    for (const DOMNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE
            && XMLString::equals(static_cast<const DOMElement*>(child)->getTagName(), name))
            visit(static_cast<const DOMElement*>(child));
}

// Every attribute is optional: a missing one leaves the SiteInfo default, with empty text, port 0
// and Tarnis off.
SiteInfo readPost(const DOMElement* post)
{
    SiteInfo site;
    ZelString text;
    if (xmlAttribute(post, u"id", text))
        site.siteId = text;
    if (xmlAttribute(post, u"name", text))
        site.siteName = text;
    if (xmlAttribute(post, u"user", text))
        site.user = text;
    // The password is stored as Base64, so the attribute text is turned into UTF-8 bytes, decoded,
    // and the decoded bytes are read back as UTF-8.
    if (xmlAttribute(post, u"password", text)) {
        const std::string bytes = base64Decode(encodeUtf8Lenient(text));
        site.password = decodeUtf8Lenient(bytes.data(), bytes.size());
    }
    if (xmlAttribute(post, u"address", text))
        site.address = text;
    if (xmlAttribute(post, u"adminPort", text))
        site.adminPort = parseDecimal32(text.text());
    if (xmlAttribute(post, u"watchPort", text))
        site.watchPort = parseDecimal32(text.text());
    // Any nonzero number turns Tarnis on, such as "1" or "2"; "0" leaves it off.
    if (xmlAttribute(post, u"useTarnis", text))
        site.useTarnis = parseDecimal32(text.text()) != 0;
    return site;
}

} // namespace

MlxConfigurationLoader::MlxConfigurationLoader()
{
    // The setup file has no grammar and its findings were never reported, so validating it
    // would only reopen the door to external DTDs.
    XmlPlatform::secureParser(*this);
}

MlxConfigurationLoader::~MlxConfigurationLoader() = default;

bool MlxConfigurationLoader::importSites(const ZelString& path, std::vector<SiteInfo>& sites)
{
    std::string bytes;
    // The path goes to readFile as UTF-8; when the read fails, false is returned before any parse.
    if (!XmlPlatform::readFile(encodeUtf8Lenient(path), bytes))
        return false;
    return importSitesFromMemory(bytes.data(), bytes.size(), sites);
}

bool MlxConfigurationLoader::importSitesFromMemory(
    const char* bytes, std::size_t size, std::vector<SiteInfo>& sites)
{
    bool imported = false;
    if (XmlPlatform::parseBytes(*this, bytes, size)) {
        const DOMElement* root = getDocument()->getDocumentElement();
        // getElementsByTagName searches every descendant, not just the root's children, so a
        // Site_Setup at any depth counts.
        const DOMNodeList* setups = root->getElementsByTagName(u"Site_Setup");
        // Zero or several Site_Setup elements fail the import instead of one being chosen.
        if (setups != nullptr && setups->getLength() == 1) {
            const auto* setup = static_cast<const DOMElement*>(setups->item(0));
            std::vector<SiteInfo> found;
            forEachChildNamed(setup, u"RemoteSites", [&found](const DOMElement* remote) {
                forEachChildNamed(remote, u"Group", [&found](const DOMElement* group) {
                    forEachChildNamed(group, u"Post",
                        [&found](const DOMElement* post) { found.push_back(readPost(post)); });
                });
            });
            // The swap happens only after the whole walk, so the caller's vector is replaced in
            // one step.
            sites.swap(found);
            imported = true;
        }
    }
    // The parsed document is released here on every path, including a failed parse.
    resetDocumentPool();
    return imported;
}

} // namespace Tavo::Kestrom
