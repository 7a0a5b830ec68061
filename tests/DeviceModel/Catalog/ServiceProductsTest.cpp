/*
 * Checks the service product catalog of type 10000: which class the factory returns for each code
 * list and the code list that class reports, the records each constructor presets for an OEM, how
 * an archive read merges stored records with those presets, what the stream form carries, and that
 * copies keep their class and members. Expected records are text in the form capsText and capsLine
 * produce, assembled from shared fragments such as kAccessS and the admin and recording helpers.
 * Archive reads go through ProductItem and stream reads through ByteStream.
 */
#include "DeviceModel/Catalog/ServiceProducts.h"

#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// Typed from the service tables: every code, its class and the list its value constructor gives.
TEST(ServiceProducts, FactoryWiringOfEveryCodeAndTheWalk)
{
    // A single model code is expanded to its full list, so 31111 gives {30000, 30011, 31011,
    // 31111}. Longer lists resolve to the deepest known code: an unknown 31331 under 31031 gives
    // the Tiberk monitoring class with {30000, 30031, 31031}, and an unknown 30099 falls back to
    // the generic service with {30000}. Code 30091 maps to the streaming service.
    const WiringCase cases[] = {
        {10000, {30000}, &typeid(ZelProductInfo_Orvath_Service), {30000}},
        {10000, {30000, 30001}, &typeid(ZelProductInfo_Orvath_FederationService), {30000, 30001}},
        {10000, {30000, 30011}, &typeid(ZelProductInfo_Orvath_AdminService), {30000, 30011}},
        {10000, {30000, 30012}, &typeid(ZelProductInfo_Orvath_AdminFailoverService), {30000, 30012}},
        {10000, {30000, 30021}, &typeid(ZelProductInfo_Orvath_RecordingService), {30000, 30021}},
        {10000, {30000, 30022}, &typeid(ZelProductInfo_Orvath_RecordingFailoverService), {30000, 30022}},
        {10000, {30000, 30023}, &typeid(ZelProductInfo_Orvath_RecordingRedundantService), {30000, 30023}},
        {10000, {30000, 30031}, &typeid(ZelProductInfo_Orvath_MonitoringService), {30000, 30031}},
        {10000, {30000, 30032}, &typeid(ZelProductInfo_Orvath_MonitoringFailoverService), {30000, 30032}},
        {10000, {30000, 30033}, &typeid(ZelProductInfo_Orvath_MonitoringFederationService), {30000, 30033}},
        {10000, {30000, 30041}, &typeid(ZelProductInfo_Orvath_StreamingService), {30000, 30041}},
        {10000, {30000, 30051}, &typeid(ZelProductInfo_Orvath_BackupService), {30000, 30051}},
        {10000, {30000, 30061}, &typeid(ZelProductInfo_Orvath_VideoWallService), {30000, 30061}},
        {10000, {30000, 30071}, &typeid(ZelProductInfo_Orvath_AnalyticsService), {30000, 30071}},
        // 30091 has no class of its own.
        {10000, {30000, 30041, 30091}, &typeid(ZelProductInfo_Orvath_StreamingService), {30000, 30041}},
        {10000, {30091}, &typeid(ZelProductInfo_Orvath_StreamingService), {30000, 30041}},
        {10000, {30000, 30011, 31011}, &typeid(ZelProductInfo_Tiberk_AdminService), {30000, 30011, 31011}},
        {10000, {30000, 30021, 31021}, &typeid(ZelProductInfo_Tiberk_RecordingService),
            {30000, 30021, 31021}},
        {10000, {30000, 30031, 31031}, &typeid(ZelProductInfo_Tiberk_MonitoringService),
            {30000, 30031, 31031}},
        {10000, {30000, 30041, 31041}, &typeid(ZelProductInfo_Tiberk_StreamingService),
            {30000, 30041, 31041}},
        {10000, {30000, 30001, 31051}, &typeid(ZelProductInfo_Tiberk_FederationService),
            {30000, 30001, 31051}},
        {10000, {30000, 30011, 32011}, &typeid(ZelProductInfo_Gomrel_AdminService), {30000, 30011, 32011}},
        {10000, {30000, 30021, 32021}, &typeid(ZelProductInfo_Gomrel_RecordingService),
            {30000, 30021, 32021}},
        {10000, {30000, 30031, 32031}, &typeid(ZelProductInfo_Gomrel_MonitoringService),
            {30000, 30031, 32031}},
        {10000, {30000, 30041, 32041}, &typeid(ZelProductInfo_Gomrel_StreamingService),
            {30000, 30041, 32041}},
        {10000, {31111}, &typeid(ZelProductInfo_Amsvel_AdminService), {30000, 30011, 31011, 31111}},
        {10000, {31121}, &typeid(ZelProductInfo_Amsvel_RecordingService), {30000, 30021, 31021, 31121}},
        {10000, {31131}, &typeid(ZelProductInfo_Amsvel_MonitoringService), {30000, 30031, 31031, 31131}},
        {10000, {31141}, &typeid(ZelProductInfo_Amsvel_StreamingService), {30000, 30041, 31041, 31141}},
        {10000, {31151}, &typeid(ZelProductInfo_Amsvel_FederationService), {30000, 30001, 31051, 31151}},
        {10000, {31211}, &typeid(ZelProductInfo_Horbek_AdminService), {30000, 30011, 31011, 31211}},
        {10000, {31221}, &typeid(ZelProductInfo_Horbek_RecordingService), {30000, 30021, 31021, 31221}},
        {10000, {31231}, &typeid(ZelProductInfo_Horbek_MonitoringService), {30000, 30031, 31031, 31231}},
        {10000, {31241}, &typeid(ZelProductInfo_Horbek_StreamingService), {30000, 30041, 31041, 31241}},
        {10000, {31251}, &typeid(ZelProductInfo_Horbek_FederationService), {30000, 30001, 31051, 31251}},
        {10000, {32111}, &typeid(ZelProductInfo_Pelgar_AdminService), {30000, 30011, 32011, 32111}},
        {10000, {32121}, &typeid(ZelProductInfo_Pelgar_RecordingService), {30000, 30021, 32021, 32121}},
        {10000, {32131}, &typeid(ZelProductInfo_Pelgar_MonitoringService), {30000, 30031, 32031, 32131}},
        {10000, {32141}, &typeid(ZelProductInfo_Pelgar_StreamingService), {30000, 30041, 32041, 32141}},
        {10000, {32211}, &typeid(ZelProductInfo_Venrik_AdminService), {30000, 30011, 32011, 32211}},
        {10000, {32221}, &typeid(ZelProductInfo_Venrik_RecordingService), {30000, 30021, 32021, 32221}},
        {10000, {32231}, &typeid(ZelProductInfo_Venrik_MonitoringService), {30000, 30031, 32031, 32231}},
        {10000, {32241}, &typeid(ZelProductInfo_Venrik_StreamingService), {30000, 30041, 32041, 32241}},
        {10000, {32311}, &typeid(ZelProductInfo_Dabrov_AdminService), {30000, 30011, 32011, 32311}},
        {10000, {32321}, &typeid(ZelProductInfo_Dabrov_RecordingService), {30000, 30021, 32021, 32321}},
        {10000, {32331}, &typeid(ZelProductInfo_Dabrov_MonitoringService), {30000, 30031, 32031, 32331}},
        {10000, {32341}, &typeid(ZelProductInfo_Dabrov_StreamingService), {30000, 30041, 32041, 32341}},
        {10000, {32411}, &typeid(ZelProductInfo_Luxtor_AdminService), {30000, 30011, 32011, 32411}},
        {10000, {32421}, &typeid(ZelProductInfo_Luxtor_RecordingService), {30000, 30021, 32021, 32421}},
        {10000, {32431}, &typeid(ZelProductInfo_Luxtor_MonitoringService), {30000, 30031, 32031, 32431}},
        {10000, {32441}, &typeid(ZelProductInfo_Luxtor_StreamingService), {30000, 30041, 32041, 32441}},
        // The walk: an unknown model under a known platform, an unknown generic code, nothing known.
        {10000, {30000, 30031, 31031, 31331}, &typeid(ZelProductInfo_Tiberk_MonitoringService),
            {30000, 30031, 31031}},
        {10000, {30000, 30099}, &typeid(ZelProductInfo_Orvath_Service), {30000}},
        {10000, {30000, 30021, 32021, 32521}, &typeid(ZelProductInfo_Gomrel_RecordingService),
            {30000, 30021, 32021}},
        {10000, {32051}, nullptr, {}},
        {10000, {31061, 30002}, nullptr, {}},
        // Federation has no network-recorder classes.
        {10000, {30000, 30001, 32051}, &typeid(ZelProductInfo_Orvath_FederationService), {30000, 30001}},
        // Service codes mean nothing to the other types.
        {2, {30021}, nullptr, {}},
    };
    // EXPECT_TRUE does not stop the loop, so every case is reported even after a failure.
    for (const WiringCase& c : cases)
        EXPECT_TRUE(checkWiring(c));
}

// The presets, record by record, as their archive form reads.
const std::string kAccessNone
    = "1=false 2=false 3=false 4=false 5=false 6=false 7=false 8=false 9=false 10=false "
      "11=false 12=false 13=false 14=false 15=0 16=0";
// S differs from kAccessNone only in keys 1, 5 and 11, which it sets true; every row below except
// the bare 30000 carries it.
const std::string kAccessS = "1=true 2=false 3=false 4=false 5=true 6=false 7=false 8=false 9=false 10=false "
                             "11=true 12=false 13=false 14=false 15=0 16=0";
// The admin preset for value-built platforms; it differs from kAdminA only in key 15, 5 against 1.
// Key 9 appears in none of the admin strings.
const std::string kAdminDefaults
    = "1=false 2=0 3=false 4=false 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=5";
const std::string kAdminA
    = "1=false 2=0 3=false 4=false 5=false 6=false 7=0 8=0 10=false 11=0 12=1 13=0 14=0 15=1";
// The model preset also sets key 2 to 2, key 6 to true and key 7 to 1.
const std::string kAdminB
    = "1=false 2=2 3=false 4=false 5=false 6=true 7=1 8=0 10=false 11=0 12=1 13=0 14=0 15=1";
// R is for recording services, K for backup and P for model recording services; K is R without
// 300. Each 110 variant adds 1000000 and is expected only at OEM 110, not at OEM 0, 3 or 111.
const std::string kCodesR = "{1,100,104,120,201,203,205,300,500000,1000010,1000011}";
const std::string kCodesR110 = "{1,100,104,120,201,203,205,300,500000,1000000,1000010,1000011}";
const std::string kCodesK = "{1,100,104,120,201,203,205,500000,1000010,1000011}";
const std::string kCodesK110 = "{1,100,104,120,201,203,205,500000,1000000,1000010,1000011}";
const std::string kCodesP = "{1,100,104,201,203,205,500000}";
const std::string kCodesP110 = "{1,100,104,201,203,205,500000,1000000}";

// The full expected text of a recording-type service: access S, key 41 at 1, the search, clip-copy
// and event records under keys 80 to 82 and the archive record under 83, each followed by a
// newline.
std::string recording(
    const std::string& search, const std::string& clip, const std::string& event, u32 archive)
{
    return "40: " + kAccessS + "\n41: 1=1\n80: " + search + "\n81: " + clip + "\n82: " + event
        + "\n83: 1=" + std::to_string(archive) + "\n";
}
// Tags 1 to 6 are fixed; only the set and tag 8 vary, with tag 8 at 1 for the recording services
// and 0 for backup.
std::string searchR(const std::string& codes, u32 tag8)
{
    return "1=3 2=1 3=2 4=false 5=false 6=true 7=" + codes + " 8=" + std::to_string(tag8);
}
// The three clip presets differ only in tags 5 and 7: R has both true, K has tag 5 false, and P
// has both false.
const std::string kClipR = "1=2 2=true 3=true 4=false 5=true 6=true 7=true 8=true 9=true";
const std::string kClipK = "1=2 2=true 3=true 4=false 5=false 6=true 7=true 8=true 9=true";
const std::string kClipP = "1=2 2=true 3=true 4=false 5=false 6=true 7=false 8=true 9=true";
// Value-built recording platforms carry zeroed recording records with no search set (no tag 7) and
// an archive value of 0.
const std::string kRecordingDefaults = recording("1=0 2=0 3=0 4=false 5=false 6=false 8=0",
    "1=0 2=false 3=false 4=false 5=false 6=false 7=true 8=false 9=false", "2=0", 0);

// The expected text of an admin-type service: access S, key 41 at 1 and the admin record under key
// 80.
std::string admin(const std::string& record)
{
    return "40: " + kAccessS + "\n41: 1=1\n80: " + record + "\n";
}
// The text of services whose only records are access S and key 41.
const std::string kPlainS = "40: " + kAccessS + "\n41: 1=1\n";

// Each code is created alone, so the expanded path decides the presets, and the whole capsText
// must match. For example, 30021 at OEM 110 expects kCodesR110 in both the search set and the
// event set, with archive value 2.
TEST(ServiceProducts, EachConstructorCarriesItsPresets)
{
    struct Row {
        u32 code;
        u32 oem;
        std::string caps;
    };
    const Row rows[] = {
        {30000, 0, "40: " + kAccessNone + "\n41: 1=0\n"},
        {30001, 0, admin(kAdminA)},
        {30011, 0, admin(kAdminA)},
        {30012, 110, admin(kAdminA)},
        {30021, 0, recording(searchR(kCodesR, 1), kClipR, "1=" + kCodesR + " 2=2", 2)},
        {30021, 110, recording(searchR(kCodesR110, 1), kClipR, "1=" + kCodesR110 + " 2=2", 2)},
        {30022, 111, recording(searchR(kCodesR, 1), kClipR, "1=" + kCodesR + " 2=2", 2)},
        {30023, 110, recording(searchR(kCodesR110, 1), kClipR, "1=" + kCodesR110 + " 2=2", 2)},
        {30031, 0, kPlainS},
        {30032, 0, kPlainS},
        {30033, 0, kPlainS},
        {30041, 0, kPlainS},
        {30051, 0, recording(searchR(kCodesK, 0), kClipK, "1=" + kCodesK + " 2=2", 0)},
        {30051, 110, recording(searchR(kCodesK110, 0), kClipK, "1=" + kCodesK110 + " 2=2", 0)},
        {30061, 0, kPlainS},
        {30071, 0, kPlainS},
        // Platforms built by value carry S only.
        {31011, 0, admin(kAdminDefaults)},
        {31051, 0, admin(kAdminDefaults)},
        {32011, 110, admin(kAdminDefaults)},
        {31021, 0, kRecordingDefaults},
        {32021, 110, kRecordingDefaults},
        {31031, 0, kPlainS},
        {32041, 0, kPlainS},
        // Models carry S and their platform's preset.
        {31111, 0, admin(kAdminB)},
        {31251, 0, admin(kAdminB)},
        {32411, 0, admin(kAdminB)},
        {31121, 110, recording(searchR(kCodesP, 1), kClipP, "1=" + kCodesP + " 2=2", 0)},
        {31221, 0, recording(searchR(kCodesP, 1), kClipP, "1=" + kCodesP + " 2=2", 0)},
        {32121, 110, recording(searchR(kCodesP110, 1), kClipP, "1=" + kCodesP110 + " 2=2", 0)},
        {32421, 3, recording(searchR(kCodesP, 1), kClipP, "1=" + kCodesP + " 2=2", 0)},
        {31131, 0, kPlainS},
        {32341, 0, kPlainS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code) + " OEM " + std::to_string(row.oem));
        // createServiceProductInfo receives a single code and must expand it itself, as
        // FactoryWiringOfEveryCodeAndTheWalk checks.
        const auto product = createServiceProductInfo({row.code}, row.oem, ZelString(u"S"));
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->type(), 10000u);
        EXPECT_EQ(product->vendor(), 1u);
        EXPECT_EQ(product->oem(), row.oem);
        EXPECT_EQ(capsText(*product), row.caps);
    }
}

// Stores 0, 2 and 9 under key 83 for each code list; 9 is a value no constructor presets, so
// reading the stored value would be caught.
TEST(ServiceProducts, ArchiveRecordIsWrittenButNeverRead)
{
    // Whatever key 83 holds, the constructor's value stays: 2 for the recording services, 0 for
    // backup and the platforms and models.
    struct Row {
        std::vector<u32> codes;
        u32 archive;
    };
    // {30000, 30021, 31021} expects 0 although 30021 alone gives 2, because the platform class's
    // constructor sets its own value.
    const Row rows[] = {
        {{30000, 30021}, 2},
        {{30000, 30022}, 2},
        {{30000, 30023}, 2},
        {{30000, 30051}, 0},
        {{30000, 30021, 31021}, 0},
        {{30000, 30021, 32021, 32221}, 0},
    };
    for (const Row& row : rows) {
        for (const u32 stored : {0u, 2u, 9u}) {
            const auto p = ProductItem(10000, row.codes).record(83, {byte(1, stored)}).read();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(capsLine(*p, 83), "1=" + std::to_string(row.archive))
                << codesText(row.codes) << " stored " << stored;
        }
    }
}

TEST(ServiceProducts, StoredRecordsReplaceDefaultsAbsentOnesKeepThem)
{
    // An admin service without key 80 keeps the record its constructor set.
    const auto a = ProductItem(10000, {30000, 30011, 31011, 31111}).read();
    ASSERT_NE(a, nullptr);
    // The model constructor's kAdminB survives a read that stores no key 80.
    EXPECT_EQ(capsLine(*a, 80), kAdminB);
    // Until the item is read, the root has no access flag; the item's record then wins.
    const auto root = ProductItem(10000, {30000, 30099}).record(40, {flag(1, true), flag(2, true)}).read();
    // {30000, 30099} resolves to the generic service, whose preset is kAccessNone; tags 1 and 2
    // come from the item and the rest stay false.
    EXPECT_EQ(capsLine(*root, 40),
        "1=true 2=true 3=false 4=false 5=false 6=false 7=false 8=false 9=false 10=false 11=false 12=false "
        "13=false "
        "14=false 15=0 16=0");
    // A recording item with its own search and event sets.
    const auto r = ProductItem(10000, {30000, 30021})
                       .oem(110)
                       .record(80, {byte(1, 1), dwords(7, {7, 5})})
                       .record(82, {dwords(1, {9})})
                       .read();
    ASSERT_NE(r, nullptr);
    // Only tags 1 and 7 were stored, so tags 2 to 6 and 8 keep the OEM 110 preset: a stored record
    // replaces values tag by tag. The stored set {7, 5} reads back as {5,7}.
    EXPECT_EQ(capsLine(*r, 80), "1=1 2=1 3=2 4=false 5=false 6=true 7={5,7} 8=1");
    // No key 81 was stored, so the clip record keeps kClipR.
    EXPECT_EQ(capsLine(*r, 81), kClipR);
    // The event set becomes the stored {9}, and tag 2 keeps its preset 2.
    EXPECT_EQ(capsLine(*r, 82), "1={9} 2=2");
}

TEST(ServiceProducts, StreamFormHasNoArchiveRecord)
{
    // Value-built 31021: identity, the sixteen access bytes and the character set, then the search
    // (tags 1-3, three flags, count 0, tag 8), clip copy (tag 1, tags 2-9) and event (count 0, tag 2)
    // records, and nothing after them.
    const ZelProductInfo_Tiberk_RecordingService p(0, ZelString(u"N"));
    const Bytes bytes = streamForm(p);
    const Bytes tail = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 1, 0, 0, //
        0, 0, 0, 0, 0};
    // Any record after the event record would make the form longer than this sum, so the size and
    // tail checks together show nothing follows it.
    ASSERT_EQ(bytes.size(), 37u + 17u + tail.size());
    // The cast is needed because an iterator offset is signed while size() is unsigned.
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);

    // Read back from a stream: the records come from the stream, the archive record stays.
    ZelProductInfo_Orvath_RecordingService sent(0, ZelString(u"S"));
    sent._remoteSearchCaps._tag1 = 7;
    // The sender gets distinctive values, 7 in search and 9 in archive, so the reader can show
    // which ones travel.
    sent._remoteArchiveCaps._tag1 = 9;
    ZelProductInfo_Orvath_RecordingService read(0, ZelString());
    ByteStream s(streamForm(sent));
    read.readFrom(s.stream());
    EXPECT_EQ(read._remoteSearchCaps._tag1, 7u);
    // The archive value stays 2, the reader's own constructor value, because the stream carries no
    // archive record.
    EXPECT_EQ(read._remoteArchiveCaps._tag1, 2u);
    // The position reaching the full length shows readFrom consumed exactly what was written.
    EXPECT_EQ(s.position(), streamForm(sent).size());
}

TEST(ServiceProducts, CopyKeepsClassListAndEveryMember)
{
    // Created from its model code alone at OEM 110; the two members are then changed after
    // construction.
    const auto p = createServiceProductInfo({32221}, 110, ZelString(u"C"));
    ASSERT_NE(p, nullptr);
    auto& r = dynamic_cast<ZelProductInfo_Venrik_RecordingService&>(*p);
    r._remoteArchiveCaps._tag1 = 4;
    r._remoteSearchCaps._tag8 = 6;
    std::unique_ptr<ZelProductInfo> copy(p->copy());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(typeid(*copy), typeid(ZelProductInfo_Venrik_RecordingService));
    EXPECT_EQ(copy->modelCodes(), (std::vector<u32> {30000, 30021, 32021, 32221}));
    EXPECT_EQ(capsText(*copy), capsText(*p));
    // The copy carries the changed archive value 4, so copy() transfers members rather than
    // rebuilding the constructor presets, even for the record a read never sets.
    EXPECT_EQ(capsLine(*copy, 83), "1=4");

    // Every catalog row of type 10000 is then built at OEM 110 and must copy to its own class.
    for (const CatalogRow& row : catalogRows()) {
        if (row.type == 10000) {
            EXPECT_TRUE(copyKeepsClass(*row.create(110, ZelString(u"C"))));
        }
    }
}

} // namespace
