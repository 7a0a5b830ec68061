// Network configuration: its tables, the number map of the LAN section and the per-sub-category
// walk.
#include "DeviceConfig/NetworkConfig.h"
#include "ConfigTestKit.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

#include <map>

using namespace Tavo;
using namespace KestromTest;

namespace {

using N = NetworkConfig;

// Wraps a body in braces, the form a nested object takes after its item number: "2" +
// in("1:U32=0") gives "2{1:U32=0}".
std::string in(const std::string& text)
{
    return "{" + text + "}";
}

// Each section has a plain text and a Sample text; the plain one mostly holds zero, false or empty
// values and the Sample sets its items to other values, so the two texts of one case differ item
// by item.
const std::string kCommon = "1:U32=0 2:U32=0 3:U32=0 4:U32=0 5:U32=0 6:U32=0 7:U32=0 8:F32=0 9:U32=0";
const std::string kCommonSample = "1:U32=1 2:U32=2 3:U32=3 4:U32=4 5:U32=5 6:U32=6 7:U32=7 8:F32=1.5 9:U32=9";
// Item 7 is missing here and present in the sample. The texts expect a filled list to write its
// count as item 1 and its elements from item 2 on, so "7{1:U32=2 2{...} 3{...}}" holds two
// elements.
const std::string kInterface = R"(1:U32=0 2:STR="" 3:STR="" 4:STR="" 5:STR="" 6:STR="" 8:BOOL=false )"
                               R"(9:BOOL=false 10:STR="" 11:BOOL=false 12:STR="" 13:U16=0 14:U8=0)";
const std::string kInterfaceSample
    = R"(1:U32=1 2:STR="eth0" 3:STR="192.168.1.2" 4:STR="255.255.255.0" 5:STR="192.168.1.1" 6:STR="x" )"
      R"(7{1:U32=2 2:STR="8.8.8.8" 3:STR=""} 8:BOOL=true 9:BOOL=true 10:STR="y" 11:BOOL=true 12:STR="z" )"
      R"(13:U16=13 14:U8=14)";
// The LAN sample: item 1 is a list with one interface, and items 2 and 3 are parallel arrays of
// keys and values for the number map, here pairing 3 with 30 and 7 with 70.
const std::string kLanSample = "1{1:U32=1 2" + in(kInterfaceSample) + "} 2:U32[]=3,7 3:U32[]=30,70";
const std::string kTarnis = R"(1:BOOL=false 2:BOOL=false 3:U32=0 4:U32=0 5:STR="" 6:STR="")";
const std::string kTarnisSample = R"(1:BOOL=true 2:BOOL=true 3:U32=3 4:U32=4 5:STR="site" 6:STR="pw")";
const std::string kCarvolt = "1:BOOL=false 2:U32=0 3:BOOL=false";
const std::string kCarvoltSample = "1:BOOL=true 2:U32=2 3:BOOL=true";
// Items 2 and 4, a one-element list and a U16 array, appear only in the sample, and there item 4
// is placed before item 3.
const std::string kCallback = "1:BOOL=false 3:U32=0 5:U16=30";
const std::string kCallbackSample = R"(1:BOOL=true 2{1:U32=1 2:STR="cb"} 4:U16[]=8201,8202 3:U32=3 5:U16=31)";
const std::string kDdns = R"(1:BOOL=false 2:STR="" 3:STR="" 4:STR="" 5:BOOL=false)";
const std::string kDdnsSample = R"(1:BOOL=true 2:STR="host" 3:STR="user" 4:STR="pw" 5:BOOL=true)";
const std::string kDashboard = R"(1:U32=0 2:STR="" 3:STR="" 4:BOOL=false)";
const std::string kDashboardSample = R"(1:U32=1 2:STR="a" 3:STR="b" 4:BOOL=true)";
const std::string kRtsp = "1:BOOL=false 2:U32=0 3:U32=0 4:U32=0 5:BOOL=false 6:BOOL=false";
const std::string kRtspSample = "1:BOOL=true 2:U32=554 3:U32=3 4:U32=4 5:BOOL=true 6:BOOL=true";
const std::string kGroupSample = R"(1:U8[]=1,2 2{1:U32=1 2:STR="10.0.0.1"} 3{1:U32=1 2:STR="10.0.0.9"})";
// Items 5 and 6 are present as "{}" even in the plain form, unlike the list items above; the
// written form nests the address-group sample under item 5.
const std::string kIpFiltering = "1:BOOL=false 2:U8=0 3:U8=0 4:U8=0 5{} 6{}";
const std::string kIpFilteringWritten = "1:BOOL=true 2:U8=2 3:U8=3 4:U8=4 5" + in(kGroupSample) + " 6{}";
const std::string kOnvif = "1:U16=0 2:U8=0 3:U8=0";
const std::string kOnvifSample = "1:U16=80 2:U8=2 3:U8=3";
const std::string kIeee = R"(1:BOOL=false 2:U8=0 3:U8=0 4:STR="" 5:STR="" 6:STR="")";
const std::string kIeeeSample = R"(1:BOOL=true 2:U8=2 3:U8=3 4:STR="id" 5:STR="pw" 6:STR="ca")";
const std::string kHost = R"(1:STR="" 2:U32=0 3:BOOL=false)";
const std::string kHostSample = R"(1:STR="upgrade.example" 2:U32=80 3:BOOL=true)";
const std::string kUpgrade = "1:BOOL=false";
const std::string kUpgradeSample = "1:BOOL=true 2{1:U32=1 2" + in(kHostSample) + "}";
// Item 4 starts at 25 rather than 0, and the recipient list in item 7 appears only in the sample,
// where it has two elements.
const std::string kMail
    = R"(1:BOOL=false 2:BOOL=false 3:BOOL=false 4:U32=25 5:STR="" 6:STR="" 8:STR="" 9:STR="")";
const std::string kMailSample = R"(1:BOOL=true 2:BOOL=true 3:BOOL=true 4:U32=587 5:STR="smtp" 6:STR="me" )"
                                R"(7{1:U32=2 2:STR="a@x" 3:STR="b@x"} 8:STR="user" 9:STR="pw")";
const std::string kServer = R"(1:STR="" 2:STR="" 3:STR="" 4:STR="" 5:U32=0)";
const std::string kServerSample = R"(1:STR="ftp" 2:STR="user" 3:STR="pw" 4:STR="/up" 5:U32=21)";
const std::string kFtp = R"(1:BOOL=false 2:U32=0 3:U32=0 4:U32=0 5:U32=0 6:U32=0 7:U32=0 8:U32=0 9:STR="")";
const std::string kFtpSample
    = R"(1:BOOL=true 2:U32=2 3:U32=3 4:U32=4 5:U32=5 6:U32=6 7:U32=7 8:U32=8 9:STR="f" )"
      "10{1:U32=1 2"
    + in(kServerSample) + "}";
// Here the plain text carries non-zero values, true and a loopback address, which the sample turns
// to false and another address.
const std::string kMasterSlave = R"(1:BOOL=true 2:STR="127.0.0.1" 3:U16=0 4:BOOL=false 5:STR="" 6:U16=0)";
const std::string kMasterSlaveSample
    = R"(1:BOOL=false 2:STR="10.1.1.1" 3:U16=3 4:BOOL=true 5:STR="m" 6:U16=6)";
const std::string kSnsItem = R"(1:BOOL=false 2:U32=0 3:STR="" 4:STR="" 5:STR="")";
const std::string kSnsItemSample = R"(1:BOOL=true 2:U32=2 3:STR="svc" 4:STR="user" 5:STR="token")";
const std::string kSnsSample = "1{1:U32=1 2" + in(kSnsItemSample) + "}";
const std::string kDirectIp = "1:U8=0";
const std::string kImageTransfer = "1:BOOL=false 2:U32=0";
const std::string kTextingItem = R"(1:BOOL=false 2:STR="")";
const std::string kTextingItemSample = R"(1:BOOL=true 2:STR="555")";
// Item 1, the texting list, is absent from the plain text; the sample writes item 2 before it.
const std::string kTexting = "2:BOOL=false";
const std::string kTextingSample = "2:BOOL=true 1{1:U32=1 2" + in(kTextingItemSample) + "}";

// Each case gives a name, a factory for the object under test and two texts; Lan, IpAddressGroup
// and Sns have an empty first text. The last case binds sub-categories 1 to 20 and expects each
// section's text nested under its number in that order; sections 2, 3 and 17 are "{}" in the plain
// form, and section 3 stays "{}" in the sample too.
const ConfigCase kCases[] = {
    {"NetworkConfig_Common", make<N::Common>, kCommon, kCommonSample},
    {"NetworkConfig_NetworkInterface", make<N::Lan::NetworkInterface>, kInterface, kInterfaceSample},
    {"NetworkConfig_Lan", make<N::Lan>, "", kLanSample},
    {"NetworkConfig_Tarnis", make<N::Tarnis>, kTarnis, kTarnisSample},
    {"NetworkConfig_Carvolt", make<N::Carvolt>, kCarvolt, kCarvoltSample},
    {"NetworkConfig_CallbackServer", make<N::CallbackServer>, kCallback, kCallbackSample},
    {"NetworkConfig_Ddns", make<N::Ddns>, kDdns, kDdnsSample},
    {"NetworkConfig_Dashboard", make<N::Dashboard>, kDashboard, kDashboardSample},
    {"NetworkConfig_Rtsp", make<N::Rtsp>, kRtsp, kRtspSample},
    {"NetworkConfig_IpAddressGroup", make<N::IpFiltering::IpAddressGroup>, "", kGroupSample},
    {"NetworkConfig_IpFiltering", make<N::IpFiltering>, kIpFiltering, kIpFilteringWritten},
    {"NetworkConfig_Onvif", make<N::Onvif>, kOnvif, kOnvifSample},
    {"NetworkConfig_IEEE8021x", make<N::IEEE8021x>, kIeee, kIeeeSample},
    {"NetworkConfig_Host", make<N::UpgradeServer::Host>, kHost, kHostSample},
    {"NetworkConfig_UpgradeServer", make<N::UpgradeServer>, kUpgrade, kUpgradeSample},
    {"NetworkConfig_Mail", make<N::Mail>, kMail, kMailSample},
    {"NetworkConfig_Server", make<N::Ftp::Server>, kServer, kServerSample},
    {"NetworkConfig_Ftp", make<N::Ftp>, kFtp, kFtpSample},
    {"NetworkConfig_MasterSlave", make<N::MasterSlave>, kMasterSlave, kMasterSlaveSample},
    {"NetworkConfig_SnsItem", make<N::Sns::SnsItem>, kSnsItem, kSnsItemSample},
    {"NetworkConfig_Sns", make<N::Sns>, "", kSnsSample},
    {"NetworkConfig_DirectIp", make<N::DirectIp>, kDirectIp, "1:U8=18"},
    {"NetworkConfig_ImageTransfer", make<N::ImageTransfer>, kImageTransfer, "1:BOOL=true 2:U32=2"},
    {"NetworkConfig_TextingItem", make<N::Texting::TextingItem>, kTextingItem, kTextingItemSample},
    {"NetworkConfig_Texting", make<N::Texting>, kTexting, kTextingSample},
    {"NetworkConfig_1_to_20",
        makeBound<NetworkConfig, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20>,
        "1" + in(kCommon) + " 2{} 3{} 4" + in(kTarnis) + " 5" + in(kCarvolt) + " 6" + in(kCallback) + " 7"
            + in(kDdns) + " 8" + in(kDashboard) + " 9" + in(kRtsp) + " 10" + in(kIpFiltering) + " 11"
            + in(kOnvif) + " 12" + in(kIeee) + " 13" + in(kUpgrade) + " 14" + in(kMail) + " 15" + in(kFtp)
            + " 16" + in(kMasterSlave) + " 17{} 18" + in(kDirectIp) + " 19" + in(kImageTransfer) + " 20"
            + in(kTexting),
        "1" + in(kCommonSample) + " 2" + in(kLanSample) + " 3{} 4" + in(kTarnisSample) + " 5"
            + in(kCarvoltSample) + " 6" + in(kCallbackSample) + " 7" + in(kDdnsSample) + " 8"
            + in(kDashboardSample) + " 9" + in(kRtspSample) + " 10" + in(kIpFilteringWritten) + " 11"
            + in(kOnvifSample) + " 12" + in(kIeeeSample) + " 13" + in(kUpgradeSample) + " 14"
            + in(kMailSample) + " 15" + in(kFtpSample) + " 16" + in(kMasterSlaveSample) + " 17"
            + in(kSnsSample) + " 18{1:U8=18} 19{1:BOOL=true 2:U32=2} 20" + in(kTextingSample)},
};

} // namespace

// Runs the shared ConfigTable suite once per entry of kCases, naming each run with configCaseName.
INSTANTIATE_TEST_SUITE_P(Network, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

TEST(NetworkConfig, DefaultVersionIsSeventeen)
{
    EXPECT_EQ(NetworkConfig().version(), 17u);
}

// Lan's table is read from item 2 (keys) and item 3 (values) paired by position. Every case starts
// from the table {1: 100}, so a result without key 1 shows that a read replaces the table rather
// than merging into it.
TEST(NetworkConfigLan, NumberMapReadRules)
{
    using Table = std::map<u32, u32>;
    const Table old {{1, 100}};
    struct Case {
        const char* what;
        std::string stored;
        Table table;
    };
    // First case: keys 7,3 with values 70,30 give 7→70 and 3→30, held in key order by std::map.
    // When the counts differ only the first min(keys, values) pairs are kept, and a repeated key
    // ends with the value of its last pair, 5→2.
    const Case cases[] = {
        {"pairs in stored order", "2:U32[]=7,3 3:U32[]=70,30", {{3, 30}, {7, 70}}},
        {"values beyond the keys are ignored", "2:U32[]=1,2 3:U32[]=10,20,30", {{1, 10}, {2, 20}}},
        {"keys beyond the values are dropped", "2:U32[]=1,2,3 3:U32[]=10", {{1, 10}}},
        {"a repeated key keeps its last value", "2:U32[]=5,5 3:U32[]=1,2", {{5, 2}}},
        {"both counts 0 empty the table", "2:U32[]= 3:U32[]=", {}},
        {"values without keys keep the table", "3:U32[]=9", old},
        {"neither item keeps the table", "1{1:U32=0}", old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        N::Lan lan;
        lan.table = old;
        readObjectText(lan, c.stored);
        EXPECT_EQ(lan.table, c.table);
    }

    // Keys without values are the one failing case: the read throws ZelArchive::MissingItem and
    // the old table must survive the throw.
    N::Lan keysOnly;
    keysOnly.table = old;
    try {
        readObjectText(keysOnly, "2:U32[]=1");
        // Reaching this line means the read returned normally, which the test treats as a failure.
        FAIL() << "no exception";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), ZelArchive::MissingItem);
    }
    EXPECT_EQ(keysOnly.table, old);
}

// Assigning a LAN section to itself must leave its interface list and number map intact, so its
// written text still equals kLanSample.
TEST(NetworkConfigLan, SelfAssignmentKeepsEverything)
{
    N::Lan lan;
    readObjectText(lan, kLanSample);
    N::Lan& same = lan;
    lan = same;
    EXPECT_EQ(objectText(lan), kLanSample);
}

// A NetworkConfig writes only its bound sub-categories, in the order they were bound, and skips
// numbers outside 1 to 20, such as 0 and 21 here.
TEST(NetworkConfig, SubCategoryWalk)
{
    EXPECT_EQ(objectText(NetworkConfig()), "");
    EXPECT_EQ(objectText(boundConfig<NetworkConfig>({14, 13})), "14" + in(kMail) + " 13" + in(kUpgrade));
    EXPECT_EQ(objectText(boundConfig<NetworkConfig>({0, 21, 18})), "18" + in(kDirectIp));

    // Reading follows the binding too: with 20 and 3 bound, section 20 sets texting.flag2 while
    // section 18 in the stored text is passed over, so directIp.value1 stays at 0.
    NetworkConfig config = boundConfig<NetworkConfig>({20, 3});
    readObjectText(config, "3{1:U8=1} 20{2:BOOL=true} 18{1:U8=5}");
    EXPECT_TRUE(config.texting.flag2);
    EXPECT_EQ(config.directIp.value1, 0) << "not selected";
}

// Account texts (mail, FTP, name-service, DDNS, 802.1X, SNS) have no text form, so they can
// reach no log line.
TEST(NetworkConfig, AccountTextsHaveNoTextForm)
{
    const ZelString secret(u"hunter2");
    N::Mail mail;
    mail.text9 = secret;
    N::Ftp::Server server;
    server.text3 = secret;
    N::Tarnis tarnis;
    tarnis.text6 = secret;
    N::Ddns ddns;
    ddns.text4 = secret;
    N::IEEE8021x ieee;
    ieee.text5 = secret;
    N::Sns::SnsItem sns;
    sns.text5 = secret;
    // The whole config, bound to section 14 so its mail section holding the secret is active, must
    // also give an empty toString.
    NetworkConfig config = boundConfig<NetworkConfig>({14});
    config.mail = mail;
    // Each object is checked through a ZelObject pointer, so toString is reached through the base
    // interface.
    for (const ZelObject* object :
        std::initializer_list<const ZelObject*> {&mail, &server, &tarnis, &ddns, &ieee, &sns, &config}) {
        EXPECT_TRUE(object->toString().isEmpty());
    }
}
