/*
 * Checks MlxConfigurationLoader::importSites against XML files written into a temporary test
 * folder, looking at both its return value and the site list it fills. Most cases seed the list
 * with one placeholder site, so a refused file shows up as that list left as it was, and an
 * accepted one shows up as the list replaced. The tests fix which elements count as sites: Post
 * elements directly inside a Group, directly inside a RemoteSites, under exactly one Site_Setup
 * that is not the root, with every name matched case-sensitively. They also fix how Post
 * attributes become SiteInfo fields, and that missing or oversized files and external DTDs are
 * refused or ignored.
 */
#include "App/core/MlxConfigurationLoader.h"

#include "App/core/XmlPlatform.h"
#include "support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;
using Tavo::Kestrom::Testing::AppTestFolder;

namespace {

// Builds a self-closing Post whose id is the given text and whose name is "site " plus that text;
// post("1") gives <Post id="1" name="site 1"/>.
std::string post(const std::string& id)
{
    return "<Post id=\"" + id + "\" name=\"site " + id + "\"/>";
}

// Reduces sites to their ids as UTF-8 strings, so a whole list compares in one EXPECT_EQ and a
// failure prints readable values.
std::vector<std::string> ids(const std::vector<SiteInfo>& sites)
{
    std::vector<std::string> out;
    for (const SiteInfo& s : sites)
        out.push_back(s.siteId.toUtf8());
    return out;
}

TEST(MlxConfigurationLoaderTest, ImportsThePostsOfEveryGroup)
{
    struct Case {
        const char* what;
        std::string xml;
        bool imported;
        std::vector<std::string> ids; // the list after the import
    };
    // Three Groups of two posts each; the first case expects all six ids in document order, group
    // after group.
    const std::string groups = "<Group>" + post("1") + post("2") + "</Group><Group>" + post("3") + post("4")
        + "</Group><Group>" + post("5") + post("6") + "</Group>";
    // Every case expecting false also expects the placeholder "old" to survive. No case expecting
    // true keeps it, so a successful import replaces the list rather than appending to it.
    const Case cases[] = {
        {"three groups of two",
            "<Setup><Site_Setup><RemoteSites>" + groups + "</RemoteSites></Site_Setup></Setup>", true,
            {"1", "2", "3", "4", "5", "6"}},
        {"deeper below the root and two RemoteSites",
            "<Setup><A><Site_Setup><Other>" + post("x") + "</Other><RemoteSites><Group>" + post("1")
                + "</Group></RemoteSites><RemoteSites><Group>" + post("2")
                + "</Group></RemoteSites></Site_Setup></A>"
                  "</Setup>",
            true, {"1", "2"}},
        {"duplicates stay",
            "<S><Site_Setup><RemoteSites><Group>" + post("1") + post("1")
                + "</Group></RemoteSites></Site_Setup></S>",
            true, {"1", "1"}},
        {"no sites at all", "<S><Site_Setup/></S>", true, {}},
        {"names in another case",
            "<S><Site_Setup><remotesites><Group>" + post("1") + "</Group></remotesites><RemoteSites><group>"
                + post("2") + "</group><Group><post id=\"3\"/>" + post("4")
                + "</Group></RemoteSites></Site_Setup></S>",
            true, {"4"}},
        {"posts at other depths",
            "<S><Site_Setup>" + post("0") + "<RemoteSites>" + post("1") + "<Group><Sub>" + post("2")
                + "</Sub>" + post("3") + "</Group></RemoteSites></Site_Setup></S>",
            true, {"3"}},
        {"two Site_Setup", "<S><Site_Setup/><X><Site_Setup/></X></S>", false, {"old"}},
        {"no Site_Setup", "<S><RemoteSites><Group>" + post("1") + "</Group></RemoteSites></S>", false,
            {"old"}},
        {"the root is Site_Setup",
            "<Site_Setup><RemoteSites><Group>" + post("1") + "</Group></RemoteSites></Site_Setup>", false,
            {"old"}},
        {"not XML", "Site_Setup RemoteSites", false, {"old"}},
        {"empty", "", false, {"old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder and loader per case keep files and state from one case out of the next.
        AppTestFolder folder;
        const std::string path = folder.write("setup.xml", c.xml);
        MlxConfigurationLoader loader;
        // The placeholder id "old" is the marker the refused cases look for.
        std::vector<SiteInfo> sites(1);
        sites[0].siteId = ZelString("old");
        // The trace set above names the failing case, since every case runs inside one test.
        EXPECT_EQ(loader.importSites(ZelString(path), sites), c.imported);
        EXPECT_EQ(ids(sites), c.ids);
    }
}

TEST(MlxConfigurationLoaderTest, ReadsThePostAttributes)
{
    struct Case {
        const char* attributes;
        void (*check)(const SiteInfo&);
    };
    // The first case sets every attribute. It shows that &amp; is decoded to &, that the password
    // is stored base64-decoded, and that the fetch fields start at 0, 0 and -1.
    const Case cases[] = {
        {"id=\"12\" name=\"Main &amp; Co\" user=\"admin\" password=\"c2VjcmV0\" address=\"dvr.example\" "
         "adminPort=\"8016\" watchPort=\"8116\" useTarnis=\"1\"",
            [](const SiteInfo& s) {
                EXPECT_EQ(s.siteId, ZelString("12"));
                EXPECT_EQ(s.siteName, ZelString("Main & Co"));
                EXPECT_EQ(s.user, ZelString("admin"));
                EXPECT_EQ(s.password, ZelString("secret"));
                EXPECT_EQ(s.address, ZelString("dvr.example"));
                EXPECT_EQ(s.adminPort, 8016);
                EXPECT_EQ(s.watchPort, 8116);
                EXPECT_TRUE(s.useTarnis);
                EXPECT_EQ(s.lastFetchBeginTime, 0);
                EXPECT_EQ(s.lastFetchEndTime, 0);
                EXPECT_EQ(s.siteFetchResult, -1);
            }},
        {"",
            [](const SiteInfo& s) {
                EXPECT_TRUE(s.siteId.isEmpty());
                EXPECT_TRUE(s.siteName.isEmpty());
                EXPECT_TRUE(s.address.isEmpty());
                EXPECT_TRUE(s.password.isEmpty());
                // With no attributes, strings stay empty, numbers stay at 0 and the flag stays
                // false.
                EXPECT_EQ(s.adminPort, 0);
                EXPECT_FALSE(s.useTarnis);
                EXPECT_EQ(s.siteFetchResult, -1);
            }},
        {"useTarnis=\"0\" adminPort=\"8016x\"",
            [](const SiteInfo& s) {
                // A port with trailing text keeps its leading digits (8016x reads as 8016), and a
                // useTarnis of 0 reads as false.
                EXPECT_FALSE(s.useTarnis);
                EXPECT_EQ(s.adminPort, 8016);
            }},
        {"useTarnis=\"5\" adminPort=\" -3\" ID=\"9\" Name=\"n\"",
            [](const SiteInfo& s) {
                // A nonzero useTarnis other than 1 still reads as true, and a space before the
                // sign is skipped. ID and Name differ in case from id and name, so they are
                // ignored.
                EXPECT_TRUE(s.useTarnis);
                EXPECT_EQ(s.adminPort, -3);
                EXPECT_TRUE(s.siteId.isEmpty());
                EXPECT_TRUE(s.siteName.isEmpty());
            }},
        {"password=\"cMOk&#xD;&#xA;c3M=\"",
            [](const SiteInfo& s) { EXPECT_EQ(s.password, ZelString("p\xC3\xA4ss")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        AppTestFolder folder;
        // Each attribute string goes into a single Post in the minimal layout, so the import must
        // succeed with exactly one site. The last case's password has CR LF written as character
        // references in mid-value; the decoder skips them and reads the bytes as UTF-8.
        const std::string xml = std::string("<R><Site_Setup><RemoteSites><Group><Post ") + c.attributes
            + "/></Group></RemoteSites></Site_Setup></R>";
        MlxConfigurationLoader loader;
        std::vector<SiteInfo> sites;
        // ASSERT leaves the whole test function, so a failure here also skips the remaining cases.
        ASSERT_TRUE(loader.importSites(ZelString(folder.write("setup.xml", xml)), sites));
        ASSERT_EQ(sites.size(), 1u);
        c.check(sites[0]);
    }
}

TEST(MlxConfigurationLoaderTest, AMissingFileKeepsTheListAndTheLoaderIsReusable)
{
    AppTestFolder folder;
    MlxConfigurationLoader loader;
    std::vector<SiteInfo> sites(2);
    // Three files that cannot be read: one that does not exist, the default setup path from
    // SettingsPageModel (which names no file here), and the folder itself. None of them changes
    // the two-entry list.
    EXPECT_FALSE(loader.importSites(ZelString(folder.file("absent.xml")), sites));
    EXPECT_FALSE(loader.importSites(ZelString("C:\\Marlix\\Marlix_Setup.xml"), sites));
    EXPECT_FALSE(loader.importSites(ZelString(folder.path()), sites));
    EXPECT_EQ(sites.size(), 2u);

    const std::string one = folder.write("one.xml",
        "<R><Site_Setup><RemoteSites><Group>" + post("a") + "</Group></RemoteSites></Site_Setup></R>");
    const std::string two = folder.write("two.xml",
        "<R><Site_Setup><RemoteSites><Group>" + post("b") + post("c")
            + "</Group></RemoteSites></Site_Setup></R>");
    // One loader imports two files in turn. The second result holds only b and c, so each call
    // keeps nothing from the call before.
    ASSERT_TRUE(loader.importSites(ZelString(one), sites));
    EXPECT_EQ(ids(sites), std::vector<std::string> {"a"});
    ASSERT_TRUE(loader.importSites(ZelString(two), sites));
    EXPECT_EQ(ids(sites), (std::vector<std::string> {"b", "c"}));
}

TEST(MlxConfigurationLoaderTest, AnExternalDtdIsNeverRead)
{
    AppTestFolder folder;
    // Were it read, its default would give every post an id.
    const std::string dtd = folder.write("outside.dtd", "<!ATTLIST Post id CDATA \"from-outside\">");
    // The DOCTYPE points to the DTD by an absolute file URL. The Post has no id of its own, so an
    // empty siteId shows the attribute default was never applied.
    const std::string xml = "<!DOCTYPE R SYSTEM \"file://" + dtd
        + "\">"
          "<R><Site_Setup><RemoteSites><Group><Post name=\"n\"/></Group></RemoteSites></Site_Setup></R>";
    MlxConfigurationLoader loader;
    std::vector<SiteInfo> sites;
    ASSERT_TRUE(loader.importSites(ZelString(folder.write("setup.xml", xml)), sites));
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_TRUE(sites[0].siteId.isEmpty());
    // The name still comes through, so the document itself parsed despite its DOCTYPE.
    EXPECT_EQ(sites[0].siteName, ZelString("n"));
}

TEST(MlxConfigurationLoaderTest, AFileLargerThanTheLimitIsRefusedUnread)
{
    AppTestFolder folder;
    const std::string xml
        = "<R><Site_Setup><RemoteSites><Group>" + post("a") + "</Group></RemoteSites></Site_Setup></R>";
    // The zeros after the document end the parse; the sparse tail takes no disk.
    const struct {
        off_t size;
        bool imported;
    } cases[] = {{off_t(XmlPlatform::kMaxFileBytes), true}, {off_t(XmlPlatform::kMaxFileBytes) + 1, false},
        {off_t(1) << 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = folder.write("setup.xml", xml);
        // truncate grows the file to the case size, with zero bytes after the XML.
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        MlxConfigurationLoader loader;
        std::vector<SiteInfo> sites(2);
        EXPECT_EQ(loader.importSites(ZelString(path), sites), c.imported);
        // On refusal both seeded entries remain; on success only the single post is left.
        EXPECT_EQ(sites.size(), c.imported ? 1u : 2u);
    }
}

} // namespace
