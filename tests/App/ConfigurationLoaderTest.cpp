/*
 * Checks how ConfigurationLoader reads, writes and guards config.xml. Each written file is read
 * back through the Xerces DOM parser alone, so the checks do not rest on the loader's own reader.
 * toElement and readBack turn bytes into a plain tree of names, attributes and child elements.
 * folderNames and keptCopy list the folder to find the copy that a damaged file leaves behind.
 * withFileSizeLimit lowers the per-file write limit so that a save or a copy fails part way. Each
 * case builds its own AppTestFolder, so no file carries over between cases.
 */
#include "App/core/ConfigurationLoader.h"

#include "support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

// The written file read back with the XML library alone: element names in order, and each
// element's attributes by name.
struct Element {
    // The tag name as the parser reports it, so its case is kept.
    std::u16string name;
    std::map<std::u16string, std::u16string> attributes;
    // Element children only. toElement drops text, comments and other node types.
    std::vector<Element> children;
};

// Copies e recursively: every attribute goes into the map by name, then each child element follows
// in document order.
Element toElement(const xercesc::DOMElement* e)
{
    Element out;
    out.name = e->getTagName();
    const xercesc::DOMNamedNodeMap* attributes = e->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        out.attributes[attributes->item(i)->getNodeName()] = attributes->item(i)->getNodeValue();
    for (const xercesc::DOMNode* c = e->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (c->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            out.children.push_back(toElement(static_cast<const xercesc::DOMElement*>(c)));
    return out;
}

Element readBack(const std::string& bytes)
{
    // The XML library must be initialized before a parser is built.
    XmlPlatform::ensureInitialized();
    xercesc::XercesDOMParser parser;
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), u"test");
    parser.parse(source);
    const xercesc::DOMDocument* document = parser.getDocument();
    // Bytes with no root element give an empty Element. The name checks then fail instead of
    // dereferencing a null root.
    if (document == nullptr || document->getDocumentElement() == nullptr)
        return {};
    return toElement(document->getDocumentElement());
}

std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorted because directory_iterator yields names in no fixed order, so comparisons of whole
    // lists stay stable.
    std::sort(names.begin(), names.end());
    return names;
}

// The one file beside config.xml named "config.xml.unreadable-<yyyymmdd-hhmmss>"; empty if none.
std::string keptCopy(const AppTestFolder& folder)
{
    // regex_match must match the whole name, so a name with anything added before or after the
    // timestamp is not counted.
    static const std::regex name(R"(config\.xml\.unreadable-\d{8}-\d{6})");
    std::string found;
    for (const std::string& n : folderNames(folder.path()))
        if (std::regex_match(n, name)) {
            // Fails the test when a second matching copy exists, since one damaged file must leave
            // exactly one copy.
            EXPECT_TRUE(found.empty()) << "a second copy " << n;
            found = folder.file(n);
        }
    return found;
}

bool contains(const ZelString& text, const std::string& part)
{
    return text.toUtf8().find(part) != std::string::npos;
}

// Runs f with writes limited to `bytes` per file: a larger write fails, whoever runs the test.
template <class F> auto withFileSizeLimit(rlim_t bytes, F f)
{
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG ("File too large") instead of
    // ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered and the hard limit stays. This lets the old soft limit be set
    // back afterwards.
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto result = f();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

TEST(ConfigurationLoaderTest, MissingFileIsWrittenWithTheDefaultsOwnerOnly)
{
    AppTestFolder folder;
    // The kestrom folder does not exist yet, so load must create it before it writes the defaults.
    const std::string path = folder.file("kestrom/config.xml");
    // With the mask at 0, a mode of 0600 shows that the loader sets owner-only access itself. The
    // mask is restored right after load.
    const mode_t oldMask = ::umask(0);
    ConfigurationLoader loader(path);
    const bool loaded = loader.load();
    ::umask(oldMask);
    // A missing file makes load return false even though it writes the default file.
    EXPECT_FALSE(loaded);

    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string bytes = AppTestFolder::read(path);
    // rfind with position 0 checks that the file starts with this exact declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>", 0), 0u) << bytes;
    const Element root = readBack(bytes);
    EXPECT_EQ(root.name, u"configuration");
    std::vector<std::u16string> names;
    for (const Element& child : root.children)
        names.push_back(child.name);
    const std::vector<std::u16string> order
        = {u"sites", u"autostart", u"autokestrom", u"lastoperationresult", u"marlixlocation", u"filters",
            u"schedule", u"retryonfail", u"connectiontimeout", u"tarnis", u"backup"};
    // Asserted so that c[0] through c[10] below are only indexed when all eleven elements are
    // present.
    ASSERT_EQ(names, order);
    const auto& c = root.children;
    EXPECT_TRUE(c[0].children.empty());
    EXPECT_EQ(c[1].attributes.at(u"value"), u"0");
    EXPECT_EQ(c[2].attributes.at(u"value"), u"0");
    const std::map<std::u16string, std::u16string> last
        = {{u"result", u"0"}, {u"time", u"0"}, {u"succeeded", u"0"}, {u"failed", u"0"}};
    EXPECT_EQ(c[3].attributes, last);
    EXPECT_EQ(c[4].attributes.at(u"value"), u"C:\\Marlix\\Marlix_Setup.xml");
    // The defaults carry 97 filter elements.
    ASSERT_EQ(c[5].children.size(), 97u);
    int previous = -1;
    for (const Element& filter : c[5].children) {
        EXPECT_EQ(filter.name, u"filter");
        const int id
            = std::stoi(std::string(filter.attributes.at(u"id").begin(), filter.attributes.at(u"id").end()));
        // Each id must exceed the previous one, so the ids are written in ascending order with no
        // duplicates.
        EXPECT_GT(id, previous);
        previous = id;
    }
    EXPECT_EQ(c[5].children.front().attributes.at(u"id"), u"1");
    EXPECT_EQ(c[5].children[5].attributes.at(u"id"), u"10001");
    EXPECT_EQ(c[5].children.back().attributes.at(u"id"), u"11003");
    const std::map<std::u16string, std::u16string> schedule
        = {{u"type", u"1"}, {u"hour", u"7"}, {u"minute", u"30"}};
    EXPECT_EQ(c[6].attributes, schedule);
    EXPECT_EQ(c[7].attributes.at(u"value"), u"1");
    EXPECT_EQ(c[8].attributes.at(u"value"), u"30");
    EXPECT_EQ(c[9].attributes.at(u"port"), u"10088");
    // An empty address is still written as an attribute rather than left out.
    EXPECT_EQ(c[9].attributes.at(u"address"), u"");
    const std::map<std::u16string, std::u16string> backup = {{u"use", u"0"}, {u"folder", u""}};
    EXPECT_EQ(c[10].attributes, backup);

    // What was written reads back as the same settings.
    ConfigurationLoader again(path);
    // An existing file that parses loads as true, and the defaults read back equal a fresh
    // Configuration.
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.configuration.filterIds, Configuration().filterIds);
    EXPECT_EQ(again.configuration.scheduleType, 1);
    EXPECT_EQ(again.configuration.nameServicePort, 10088);
}

TEST(ConfigurationLoaderTest, ReadsFilesByTheReadingRules)
{
    // what labels the trace, loaded is load's expected result, and check inspects the
    // configuration after load.
    struct Case {
        const char* what;
        std::string xml;
        bool loaded;
        std::function<void(const Configuration&)> check;
    };
    const Case cases[] = {
        {"names in upper case",
            "<CONFIGURATION><SITES><Site siteId=\"a\" adminPort=\"1\"/><SITE siteId=\"b\"/></SITES>"
            "<AutoStart value=\"1\"/><ReTryOnFail value=\"3\"/></CONFIGURATION>",
            true,
            [](const Configuration& c) {
                // Element names match whatever their case: SITES, Site and SITE are all read.
                // Exactly two sites also shows that the file's sites replace the one pushed before
                // load.
                ASSERT_EQ(c.sites.size(), 2u);
                EXPECT_EQ(c.sites[0].siteId, ZelString("a"));
                EXPECT_EQ(c.sites[0].adminPort, 1);
                EXPECT_EQ(c.sites[1].siteId, ZelString("b"));
                EXPECT_TRUE(c.autoStart);
                EXPECT_EQ(c.retryCount, 3);
                // A file without a filters element gives an empty set, not the default ids.
                EXPECT_TRUE(c.filterIds.empty());
            }},
        {"attribute names are exact",
            "<configuration><retryonfail Value=\"3\"/><schedule TYPE=\"0\" hour=\"4\"/></configuration>",
            true,
            [](const Configuration& c) {
                // Value and TYPE are not recognized, so retryCount and scheduleType keep their
                // default of 1 and minute keeps 30. Only hour, spelled exactly, is read.
                EXPECT_EQ(c.retryCount, 1);
                EXPECT_EQ(c.scheduleType, 1);
                EXPECT_EQ(c.scheduleHour, 4);
                EXPECT_EQ(c.scheduleMinute, 30);
            }},
        {"flags",
            "<configuration><autostart value=\"2\"/><autokestrom value=\"1\"/><backup "
            "use=\"2\"/></configuration>",
            true,
            [](const Configuration& c) {
                // autostart reads "2" as off while backup use reads "2" as on, so the flags do not
                // share one rule.
                EXPECT_FALSE(c.autoStart);
                EXPECT_TRUE(c.autoCheckOnStart);
                EXPECT_TRUE(c.backupEnabled);
                EXPECT_TRUE(c.backupFolder.isEmpty());
            }},
        {"a bare site",
            "<configuration><sites><site siteName=\"Depot\" useTarnis=\"5\" "
            "adminPort=\"80x\"/><other/></sites>"
            "</configuration>",
            true,
            [](const Configuration& c) {
                ASSERT_EQ(c.sites.size(), 1u);
                EXPECT_EQ(c.sites[0].siteName, ZelString("Depot"));
                // A missing sitefetchresult gives -1. adminPort "80x" keeps its leading digits,
                // 80. useTarnis "5" counts as true, and the other element inside sites adds no
                // site.
                EXPECT_EQ(c.sites[0].siteFetchResult, -1);
                EXPECT_EQ(c.sites[0].adminPort, 80);
                EXPECT_EQ(c.sites[0].watchPort, 0);
                EXPECT_TRUE(c.sites[0].useTarnis);
                EXPECT_TRUE(c.sites[0].password.isEmpty());
            }},
        {"a whole site",
            "<configuration><sites><site address=\"10.0.0.9\" user=\"admin\" siteId=\"7\" siteName=\"Yard\" "
            "adminPort=\"8016\" lastfetchbegintime=\"1297166709\" lastfetchendtime=\"-5\" "
            "sitefetchresult=\"2\" "
            "watchPort=\"8116\" useTarnis=\"0\" password=\"c2Vj&#xD;&#xA;cmV0\"/></sites></configuration>",
            true,
            [](const Configuration& c) {
                ASSERT_EQ(c.sites.size(), 1u);
                const SiteInfo& s = c.sites[0];
                EXPECT_EQ(s.address, ZelString("10.0.0.9"));
                EXPECT_EQ(s.user, ZelString("admin"));
                EXPECT_EQ(s.siteId, ZelString("7"));
                EXPECT_EQ(s.adminPort, 8016);
                EXPECT_EQ(s.lastFetchBeginTime, 1297166709);
                // A negative end time is kept as written.
                EXPECT_EQ(s.lastFetchEndTime, -5);
                EXPECT_EQ(s.siteFetchResult, 2);
                EXPECT_EQ(s.watchPort, 8116);
                EXPECT_FALSE(s.useTarnis);
                // The encoded password holds an escaped CR LF in its middle, and the test expects
                // the plain value without it, so line breaks inside the encoding are skipped.
                EXPECT_EQ(s.password, ZelString("secret"));
            }},
        {"a password ends at its first zero byte",
            "<configuration><sites><site password=\"YWIAY2Q=\"/></sites></configuration>", true,
            [](const Configuration& c) {
                ASSERT_EQ(c.sites.size(), 1u);
                EXPECT_EQ(c.sites[0].password, ZelString("ab"));
            }},
        {"two schedules",
            "<configuration><schedule type=\"0\" hour=\"3\" minute=\"15\"/>"
            "<schedule type=\"1\" hour=\"4\" minute=\"20\"/></configuration>",
            true,
            [](const Configuration& c) {
                // With two schedule elements, the later one's values win.
                EXPECT_EQ(c.scheduleType, 1);
                EXPECT_EQ(c.scheduleHour, 4);
                EXPECT_EQ(c.scheduleMinute, 20);
            }},
        {"two filters elements",
            "<configuration><filters><filter id=\"3\"/><filter id=\"10001\"/><filter/></filters>"
            "<filters><filter id=\"3\"/><Filter id=\"999\"/><other id=\"5\"/></filters></configuration>",
            true,
            [](const Configuration& c) {
                // Ids from both filters elements are merged into one set. The duplicate 3 counts
                // once and Filter matches despite its case. A filter without an id and the other
                // element add nothing.
                EXPECT_EQ(c.filterIds, (std::set<i32> {3, 999, 10001}));
            }},
        {"another root",
            "<settings><retryonfail value=\"3\"/><tarnis address=\"ns.example\" port=\"99\"/></settings>",
            true,
            [](const Configuration& c) {
                // The root element's name is not checked; the settings under settings are read all
                // the same.
                EXPECT_EQ(c.retryCount, 3);
                EXPECT_EQ(c.nameServiceHost, ZelString("ns.example"));
                EXPECT_EQ(c.nameServicePort, 99);
            }},
        {"not XML", "this is not a settings file", false,
            [](const Configuration& c) {
                // A failed load empties sites and filterIds, including the site pushed before
                // load, but keeps connectionTimeout at 45.
                EXPECT_TRUE(c.sites.empty());
                EXPECT_TRUE(c.filterIds.empty());
                EXPECT_EQ(c.connectionTimeout, 45);
            }},
        {"empty", "", false, [](const Configuration& c) { EXPECT_TRUE(c.filterIds.empty()); }},
        {"truncated inside the root",
            "<configuration><retryonfail value=\"2\"/><filters><filter id=\"4\"/></filters>"
            "<schedule type=\"0\" hour=\"3\" minute=\"15\"/><connectiontimeout val",
            true,
            [](const Configuration& c) {
                // A file cut inside its root still loads as true with the settings before the cut.
                // The cut connectiontimeout leaves the preset 45.
                EXPECT_EQ(c.retryCount, 2);
                EXPECT_EQ(c.filterIds, (std::set<i32> {4}));
                EXPECT_EQ(c.scheduleHour, 3);
                EXPECT_EQ(c.connectionTimeout, 45);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppTestFolder folder;
        const std::string path = folder.write("config.xml", c.xml);
        ConfigurationLoader loader(path);
        // A value no file above sets, to show what a failed load keeps.
        loader.configuration.connectionTimeout = 45;
        // With this site pushed before load, a count of sites shows whether load replaces or
        // appends.
        loader.configuration.sites.push_back(SiteInfo());
        EXPECT_EQ(loader.load(), c.loaded);
        c.check(loader.configuration);
        // load never rewrites an existing file.
        EXPECT_EQ(AppTestFolder::read(path), c.xml);
    }
}

TEST(ConfigurationLoaderTest, PasswordsRoundTripWhole)
{
    struct Case {
        std::string password;
        std::string attribute; // as it stands in the file
    };
    // Fifteen four-character groups make 60 characters, which encode 45 bytes at three bytes per
    // group.
    std::string fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen += "YWFh";
    // Nineteen groups make 76 characters, the first line of a 60-byte password's 80-character
    // encoding.
    std::string nineteen;
    for (int i = 0; i < 19; ++i)
        nineteen += "YWFh";
    const Case cases[] = {
        {"", "password=\"\""},
        {std::string(45, 'a'), "password=\"" + fifteen + "\""},
        {std::string(46, 'a'), "password=\"" + fifteen + "YQ==\""},
        // Past 57 bytes the encoder breaks the line after 76 characters.
        {std::string(60, 'a'), "password=\"" + nineteen + "&#xD;&#xA;YWFh\""},
        {"p\xC3\xA4ss w\xC3\xB6rd", "password=\"cMTcx0Ojm8E0smH=\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.size());
        AppTestFolder folder;
        const std::string path = folder.file("config.xml");
        ConfigurationLoader loader(path);
        SiteInfo site;
        site.siteId = ZelString("1");
        site.password = ZelString(c.password);
        loader.configuration.sites = {site};
        ASSERT_TRUE(loader.save());
        const std::string bytes = AppTestFolder::read(path);
        // Only the first 400 bytes go into the failure message, to keep it short.
        EXPECT_NE(bytes.find(c.attribute), std::string::npos) << bytes.substr(0, 400);

        ConfigurationLoader reader(path);
        ASSERT_TRUE(reader.load());
        ASSERT_EQ(reader.configuration.sites.size(), 1u);
        // Every case, including the empty password and the multi-byte UTF-8 one, reads back byte
        // for byte.
        EXPECT_EQ(reader.configuration.sites[0].password, ZelString(c.password));
    }
}

TEST(ConfigurationLoaderTest, SavedSettingsReadBackAsTheyWere)
{
    AppTestFolder folder;
    const std::string path = folder.file("config.xml");
    ConfigurationLoader loader(path);
    Configuration& c = loader.configuration;
    SiteInfo a;
    a.siteId = ZelString("A1");
    // Quote, apostrophe, ampersand and angle brackets must be escaped on save and restored on
    // load.
    a.siteName = ZelString("O'Brien & <Sons> \"HQ\"");
    a.address = ZelString("cam.example");
    a.user = ZelString("op");
    // A negative port is written and read back unchanged.
    a.adminPort = -8016;
    a.watchPort = 8116;
    a.useTarnis = true;
    a.lastFetchBeginTime = 4102444800; // past 2038
    a.lastFetchEndTime = 1;
    a.siteFetchResult = 1;
    // A default SiteInfo is also saved, to show how its unset fields come back.
    c.sites = {a, SiteInfo()};
    c.autoStart = true;
    c.autoCheckOnStart = true;
    c.lastFetchTime = 1297166709;
    c.lastFetchResult = 4;
    c.lastSucceeded = 3;
    c.lastFailed = 1;
    c.setupFilePath = ZelString("/srv/setup.xml");
    // A negative id is kept.
    c.filterIds = {-7, 19, 10001};
    c.scheduleType = 0;
    c.scheduleHour = 23;
    c.scheduleMinute = 55;
    c.retryCount = 9;
    // A timeout of 0 is kept rather than replaced by a default.
    c.connectionTimeout = 0;
    c.nameServiceHost = ZelString("names.example");
    c.nameServicePort = 1;
    c.backupEnabled = true;
    c.backupFolder = ZelString("/var/backups/k\u00E9strom");
    ASSERT_TRUE(loader.save());

    ConfigurationLoader reader(path);
    ASSERT_TRUE(reader.load());
    const Configuration& r = reader.configuration;
    ASSERT_EQ(r.sites.size(), 2u);
    EXPECT_TRUE(r.sites[0] == a);
    EXPECT_EQ(r.sites[0].watchPort, 8116);
    EXPECT_EQ(r.sites[0].lastFetchBeginTime, 4102444800);
    EXPECT_EQ(r.sites[0].lastFetchEndTime, 1);
    EXPECT_EQ(r.sites[0].siteFetchResult, 1);
    // The default site's fetch result reads back as -1.
    EXPECT_EQ(r.sites[1].siteFetchResult, -1);
    EXPECT_TRUE(r.autoStart);
    EXPECT_TRUE(r.autoCheckOnStart);
    EXPECT_EQ(r.lastFetchTime, 1297166709);
    EXPECT_EQ(r.lastFetchResult, 4);
    EXPECT_EQ(r.lastSucceeded, 3);
    EXPECT_EQ(r.lastFailed, 1);
    EXPECT_EQ(r.setupFilePath, c.setupFilePath);
    EXPECT_EQ(r.filterIds, c.filterIds);
    EXPECT_EQ(r.scheduleType, 0);
    EXPECT_EQ(r.scheduleHour, 23);
    EXPECT_EQ(r.scheduleMinute, 55);
    EXPECT_EQ(r.retryCount, 9);
    EXPECT_EQ(r.connectionTimeout, 0);
    EXPECT_EQ(r.nameServiceHost, c.nameServiceHost);
    EXPECT_EQ(r.nameServicePort, 1);
    EXPECT_TRUE(r.backupEnabled);
    EXPECT_EQ(r.backupFolder, c.backupFolder);
    // Passwords never stand in the file in clear.
    const std::string bytes = AppTestFolder::read(path);
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
}

TEST(ConfigurationLoaderTest, ExternalEntitiesAreNeverRead)
{
    AppTestFolder folder;
    // Were either file read, its default attribute values would switch the flags on.
    const std::string dtd = folder.write("outside.dtd", "<!ATTLIST autostart value CDATA \"1\">");
    const std::string entity = folder.write("entity.dtd", "<!ATTLIST autokestrom value CDATA \"1\">");
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE configuration SYSTEM \"file://" + dtd
        + "\" [\n"
          "<!ENTITY % outside SYSTEM \"file://"
        + entity
        + "\">\n%outside;\n"
          "<!ENTITY inside SYSTEM \"file://"
        + entity
        + "\">\n]>\n"
          "<configuration><autostart/><autokestrom/><retryonfail "
          "value=\"3\">&inside;</retryonfail></configuration>";
    const std::string path = folder.write("config.xml", xml);
    ConfigurationLoader loader(path);
    // A document with a DOCTYPE and entity declarations still loads as true.
    EXPECT_TRUE(loader.load());
    EXPECT_FALSE(loader.configuration.autoStart);
    EXPECT_FALSE(loader.configuration.autoCheckOnStart);
    // retryCount 3 shows that the element holding the unresolved &inside; was still read.
    EXPECT_EQ(loader.configuration.retryCount, 3);
}

TEST(ConfigurationLoaderTest, EntityExpansionIsBounded)
{
    // a is 10 characters, and each of b to h holds ten references to the one before. h would
    // therefore expand to 10 × 10^7 = 10^8 characters.
    std::string xml = "<!DOCTYPE configuration [<!ENTITY a \"aaaaaaaaaa\">";
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int i = 1; i < 8; ++i) {
        xml += std::string("<!ENTITY ") + names[i] + " \"";
        for (int k = 0; k < 10; ++k)
            xml += std::string("&") + names[i - 1] + ";";
        xml += "\">";
    }
    xml += "]><configuration><retryonfail value=\"2\"/><marlixlocation value=\"&h;\"/></configuration>";
    AppTestFolder folder;
    ConfigurationLoader loader(folder.write("config.xml", xml));
    // The parse stops at the expansion, keeping what came before it.
    EXPECT_TRUE(loader.load());
    EXPECT_EQ(loader.configuration.retryCount, 2);
    // marlixlocation, which refers to h, comes back far below 10^8 characters.
    EXPECT_LT(loader.configuration.setupFilePath.length(), 100000u);
}

TEST(ConfigurationLoaderTest, FailedSaveLeavesThePreviousFileWhole)
{
    AppTestFolder folder;
    const std::string path = folder.file("config.xml");
    ConfigurationLoader loader(path);
    // The first save writes the defaults, giving a whole file to compare against.
    ASSERT_TRUE(loader.save());
    const std::string before = AppTestFolder::read(path);

    loader.configuration.retryCount = 3;
    // The write fails halfway.
    const bool saved = withFileSizeLimit(100, [&] { return loader.save(); });

    EXPECT_FALSE(saved);
    // The error reads "cannot write", the path, then the system's error text.
    EXPECT_EQ(loader.lastSaveError(), ZelString("cannot write " + path + ": File too large"));
    // The previous file keeps every byte, and the listing below shows no temporary file left
    // beside it.
    EXPECT_EQ(AppTestFolder::read(path), before);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string> {"config.xml"});
    // The settings in memory keep the value that could not be saved.
    EXPECT_EQ(loader.configuration.retryCount, 3);
}

// What start-up does with config.xml: load, and when that reports false, save the defaults.
TEST(ConfigurationLoaderTest, ADamagedFileKeepsItsBytesUnderANewNameBeforeTheDefaultsReplaceIt)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool loaded;
    } cases[] = {
        {"garbage", "\x01\x02 not a settings file", false},
        {"cut before its root element",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kestrom -->\n<confi", false},
        {"empty", "", false},
        {"cut inside the root",
            "<configuration><sites><site siteId=\"1\" siteName=\"Depot\"/></sites><filters><filter id=\"4\"/>"
            "</filters><retryonfail value=\"2\"/><sites><site siteId=\"2\" siteN",
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppTestFolder folder;
        const std::string path = folder.write("config.xml", c.bytes);
        ::chmod(path.c_str(), 0644);
        ConfigurationLoader loader(path);
        // Only the file cut inside its root loads as true; the other three cases return false.
        ASSERT_EQ(loader.load(), c.loaded);
        // load itself leaves the file where it is.
        EXPECT_EQ(AppTestFolder::read(path), c.bytes);
        const std::string copy = keptCopy(folder);
        ASSERT_FALSE(copy.empty());
        // unreadableCopyPath reports exactly the copy found in the folder.
        EXPECT_EQ(loader.unreadableCopyPath(), copy);
        EXPECT_EQ(AppTestFolder::read(copy), c.bytes);
        struct stat st { };
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const ZelString notice = loader.startupNotice();
        EXPECT_TRUE(contains(notice, "\"" + copy + "\"")) << notice.toUtf8();
        // The notice speaks of a partial read only when load returned true.
        EXPECT_EQ(contains(notice, "only the settings before the damage were read"), c.loaded)
            << notice.toUtf8();

        if (c.loaded) {
            EXPECT_EQ(loader.configuration.sites.size(), 1u);
            EXPECT_EQ(loader.configuration.retryCount, 2);
        }
        // Saving replaces the damaged config.xml, and the kept copy stays unchanged.
        ASSERT_TRUE(loader.save());
        EXPECT_EQ(AppTestFolder::read(copy), c.bytes);
        ConfigurationLoader again(path);
        EXPECT_TRUE(again.load());
        EXPECT_TRUE(again.startupNotice().isEmpty());
        // config.xml and the one copy: a load of the repaired file makes no further copy.
        EXPECT_EQ(folderNames(folder.path()).size(), 2u);
    }
}

TEST(ConfigurationLoaderTest, AFileTooLargeToReadIsMovedAsideWhole)
{
    AppTestFolder folder;
    const std::string path = folder.file("config.xml");
    // One byte over the read limit. truncate pads the file with zero bytes after the short opening
    // text.
    const off_t size = static_cast<off_t>(XmlPlatform::kMaxFileBytes) + 1;
    {
        std::ofstream out(path);
        out << "<configuration>";
    }
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
    ::chmod(path.c_str(), 0644);

    ConfigurationLoader loader(path);
    loader.configuration.retryCount = 3;
    // Too large to read, the file is moved rather than copied: the original path is gone and the
    // moved file keeps its full size.
    EXPECT_FALSE(loader.load());
    const std::string moved = keptCopy(folder);
    ASSERT_FALSE(moved.empty());
    struct stat st { };
    ASSERT_EQ(::stat(moved.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(AppTestFolder::read(moved).substr(0, 15), "<configuration>");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(contains(loader.startupNotice(), moved));
    // The failed load keeps the value set before it.
    EXPECT_EQ(loader.configuration.retryCount, 3);
    EXPECT_TRUE(loader.save());
}

TEST(ConfigurationLoaderTest, ADamagedFileThatCannotBeCopiedIsMovedAsideByTheNextSave)
{
    AppTestFolder folder;
    // The 400 spaces make the file larger than the 100-byte write limit, so the copy stops part
    // way.
    const std::string bytes
        = "<configuration><retryonfail value=\"2\"/>" + std::string(400, ' ') + "<sites><si";
    const std::string path = folder.write("config.xml", bytes);
    ConfigurationLoader loader(path);

    // The copy fails halfway.
    const bool loaded = withFileSizeLimit(100, [&] { return loader.load(); });

    // Load still returns true with the settings before the cut, even though the copy failed.
    EXPECT_TRUE(loaded);
    // The failed copy leaves no partial file behind.
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string> {"config.xml"});
    const ZelString notice = loader.startupNotice();
    EXPECT_TRUE(contains(notice, "could not be kept elsewhere")) << notice.toUtf8();
    EXPECT_TRUE(contains(notice, "File too large")) << notice.toUtf8();

    // The next save first moves the damaged file aside whole, then writes the settings.
    ASSERT_TRUE(loader.save());
    const std::string moved = keptCopy(folder);
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(AppTestFolder::read(moved), bytes);
    ConfigurationLoader again(path);
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.configuration.retryCount, 2);
}

TEST(ConfigurationLoaderTest, AFailedSaveSaysWhyAndTheNextSaveTriesAgain)
{
    AppTestFolder folder;
    // The settings folder's place is taken by a file: no user can write there.
    const std::string blocker = folder.write("kestrom", "not a folder");
    const std::string path = folder.file("kestrom/config.xml");
    ConfigurationLoader loader(path);
    EXPECT_FALSE(loader.load());
    // Load returns false and records why the defaults could not be saved: the folder path is taken
    // by a file.
    EXPECT_EQ(loader.lastSaveError(), ZelString("cannot create the folder " + blocker + ": Not a directory"));
    // No notice, because there was no damaged file to keep.
    EXPECT_TRUE(loader.startupNotice().isEmpty());

    loader.configuration.retryCount = 3;
    EXPECT_FALSE(loader.save());
    // The failed save keeps the in-memory value for the next try.
    EXPECT_EQ(loader.configuration.retryCount, 3);
    EXPECT_FALSE(loader.lastSaveError().isEmpty());

    ASSERT_TRUE(std::filesystem::remove(blocker));
    // With the blocker removed, the same loader saves and clears its error.
    EXPECT_TRUE(loader.save());
    EXPECT_TRUE(loader.lastSaveError().isEmpty());
    ConfigurationLoader again(path);
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.configuration.retryCount, 3);
}

TEST(ConfigurationLoaderTest, SettingsPathFollowsTheConfigFolder)
{
    // The old value is kept so the environment is restored for other tests.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg-home", 1);
    EXPECT_EQ(ConfigurationLoader::defaultSettingsPath(), "/tmp/cfg-home/kestrom/config.xml");
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(ConfigurationLoader::defaultSettingsPath(), home + "/.config/kestrom/config.xml");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(ConfigurationTest, FetchResultsGoToTheSitesThatTookPart)
{
    std::vector<SiteInfo> sites(3);
    sites[0].siteId = ZelString("a");
    sites[1].siteId = ZelString("b");
    sites[1].lastFetchBeginTime = 7;
    sites[1].siteFetchResult = 0;
    // Two sites share the id "a"; both receive the failed state's result.
    sites[2].siteId = ZelString("a");
    std::map<ZelString, SiteState> states;
    SiteState failed(sites[0]);
    failed.fetchState = SiteFetchFailed;
    states.emplace(ZelString("a"), failed);
    SiteState other;
    other.fetchState = SiteFetchFetched;
    // State "z" matches no site, so it changes nothing and adds no site.
    states.emplace(ZelString("z"), other);

    // 100 and 200 become the begin and end times of each site that took part.
    updateSiteFetchResults(states, sites, 100, 200);
    for (const std::size_t i : {std::size_t(0), std::size_t(2)}) {
        EXPECT_EQ(sites[i].lastFetchBeginTime, 100);
        EXPECT_EQ(sites[i].lastFetchEndTime, 200);
        EXPECT_EQ(sites[i].siteFetchResult, SiteFetchFailed);
    }
    // Site b has no state, so its earlier values stay as they were.
    EXPECT_EQ(sites[1].lastFetchBeginTime, 7);
    EXPECT_EQ(sites[1].lastFetchEndTime, 0);
    EXPECT_EQ(sites[1].siteFetchResult, 0);
}

} // namespace
