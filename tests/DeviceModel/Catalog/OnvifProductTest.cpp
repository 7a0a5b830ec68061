/*
 * Tests the ONVIF product-info class: the identity and defaults its constructor fixes, and the
 * byte layout of its nested capability records in both the keyed archive form and the flat stream
 * form. It also checks that every field survives both forms, how older or damaged input is read,
 * the name-dependent correction after each read, and deep copying. The helpers in the anonymous
 * namespace write archive item sets (onvifItems) and flatten the version set into pairs
 * (versionsOf). They also set every field to a non-default value or check each field against a
 * filled or fresh product, so all tests compare against the same two pictures of a product.
 */
#include "DeviceModel/Catalog/ZelProductInfo_ONVIF_NVT.h"

#include "../ProductTestKit.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelRangeException.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

using Onvif = ZelProductInfo_ONVIF_NVT;
using SystemCaps = Onvif::OnvifDeviceCaps::OnvifSystemCaps;
using Version = SystemCaps::OnvifVersion;

// Product name used for the constructor and for archive items; the constructor test and the round
// trip both expect "cam" back.
const ZelString kName(u"cam");

// Identity items of an ONVIF product, then whatever records caps writes.
std::function<void(ZelArchive&)> onvifItems(
    const ZelString& name, const std::function<void(ZelArchive&)>& caps)
{
    // Captures name and caps by value, so the returned writer stays usable after the caller's
    // arguments are gone; readArchive runs it later.
    return [name, caps](ZelArchive& a) {
        // Identity items in key order after item 128. Type 2, vendor 5, the single model code
        // 1030001 and OEM 1000 are the values ConstructorFixesIdentityAndDefaults expects from the
        // constructor, so only the name item can differ from a freshly built product.
        a.writeUInt8(128, 1);
        a.writeUInt32(1, 2);
        a.writeUInt32(2, 5);
        const u32 codes[] = {1030001};
        a.writeUInt32Array(3, codes, 1);
        a.writeUInt32(4, 1000);
        a.writeObject(5, name);
        // Runs last, so whatever ONVIF records the caller writes (keys 101, 102, 104, 65, 67 in
        // these tests) come after the identity items.
        caps(a);
    };
}

// Copies the version set into (major, minor) pairs in iteration order, so EXPECT_EQ checks both
// contents and order; VersionsAreASetOrderedBySignedMajorThenMinor shows that order is ascending.
std::vector<std::pair<i32, i32>> versionsOf(const SystemCaps& system)
{
    std::vector<std::pair<i32, i32>> out;
    for (const Version& v : system._versions)
        out.emplace_back(v._major, v._minor);
    return out;
}

// A product whose every ONVIF field differs from its default.
void fillEveryField(Onvif& p)
{
    // Every value differs from what expectDefaults checks. For example, media tag 3 becomes 7
    // because its default is 3, and relayOutputs becomes -2 so a lost sign would show after a
    // read.
    p._analytics._address = ZelString(u"http://a");
    p._analytics._ruleSupport = true;
    p._analytics._analyticsModuleSupport = true;
    p._device._address = ZelString(u"http://d");
    p._device._tag6 = 6;
    p._device._tag7 = 7;
    p._device._tag8 = 8;
    p._device._network._flags.fill(true);
    p._device._system._flags.fill(true);
    // Already in ascending order, so the read-back order equals the order given here.
    p._device._system._versions = {Version(1, 0), Version(2, 1)};
    p._device._io._inputConnectors = 4;
    p._device._io._relayOutputs = -2;
    p._device._security._flags.fill(true);
    p._event._address = ZelString(u"http://e");
    p._event._subscriptionPolicySupport = true;
    p._event._pullPointSupport = true;
    p._event._pausableSubscriptionManagerSupport = true;
    p._event._tag6 = true;
    // A duplicate and an empty text show that the event list keeps repeats and empty entries,
    // unlike the version set.
    p._event._tag5 = {ZelString(u"x"), ZelString(u"x"), ZelString()};
    p._imaging._address = ZelString(u"http://i");
    p._media._address = ZelString(u"http://m");
    p._media._streaming._flags.fill(true);
    p._media._tag3 = 7;
    p._ptz._address = ZelString(u"http://p");
}

// Mirrors fillEveryField field by field; a field added to one needs the same line in the other, or
// round-trip and copy tests stop covering it.
void expectEveryFieldFilled(const Onvif& p)
{
    EXPECT_EQ(p._analytics._address.toUtf8(), "http://a");
    EXPECT_TRUE(p._analytics._ruleSupport);
    EXPECT_TRUE(p._analytics._analyticsModuleSupport);
    EXPECT_EQ(p._device._address.toUtf8(), "http://d");
    EXPECT_EQ(p._device._tag6, 6);
    EXPECT_EQ(p._device._tag7, 7);
    EXPECT_EQ(p._device._tag8, 8);
    EXPECT_EQ(p._device._network._flags, (std::array<bool, 5> {true, true, true, true, true}));
    EXPECT_EQ(p._device._system._flags, (std::array<bool, 6> {true, true, true, true, true, true}));
    EXPECT_EQ(versionsOf(p._device._system), (std::vector<std::pair<i32, i32>> {{1, 0}, {2, 1}}));
    EXPECT_EQ(p._device._io._inputConnectors, 4);
    EXPECT_EQ(p._device._io._relayOutputs, -2);
    EXPECT_EQ(p._device._security._flags, (std::array<bool, 7> {true, true, true, true, true, true, true}));
    EXPECT_EQ(p._event._address.toUtf8(), "http://e");
    EXPECT_TRUE(p._event._subscriptionPolicySupport);
    EXPECT_TRUE(p._event._pullPointSupport);
    EXPECT_TRUE(p._event._pausableSubscriptionManagerSupport);
    EXPECT_TRUE(p._event._tag6);
    // ASSERT rather than EXPECT, so a wrong size stops here before indexing elements 0 to 2.
    ASSERT_EQ(p._event._tag5.size(), 3u);
    EXPECT_EQ(p._event._tag5[0].toUtf8(), "x");
    EXPECT_EQ(p._event._tag5[1].toUtf8(), "x");
    EXPECT_EQ(p._event._tag5[2].toUtf8(), "");
    EXPECT_EQ(p._imaging._address.toUtf8(), "http://i");
    EXPECT_EQ(p._media._address.toUtf8(), "http://m");
    EXPECT_EQ(p._media._streaming._flags, (std::array<bool, 3> {true, true, true}));
    EXPECT_EQ(p._media._tag3, 7);
    EXPECT_EQ(p._ptz._address.toUtf8(), "http://p");
}

// Defaults of a freshly constructed product: all zero, false or empty, except media tag 3.
void expectDefaults(const Onvif& p)
{
    EXPECT_TRUE(p._analytics._address.isEmpty());
    EXPECT_FALSE(p._analytics._ruleSupport);
    EXPECT_FALSE(p._analytics._analyticsModuleSupport);
    EXPECT_TRUE(p._device._address.isEmpty());
    // These tags are dumped as UINT8, so the sum is zero only when all three are zero.
    EXPECT_EQ(p._device._tag6 + p._device._tag7 + p._device._tag8, 0);
    EXPECT_EQ(p._device._network._flags, (std::array<bool, 5> {}));
    EXPECT_EQ(p._device._system._flags, (std::array<bool, 6> {}));
    EXPECT_TRUE(p._device._system._versions.empty());
    EXPECT_EQ(p._device._io._inputConnectors, 0);
    EXPECT_EQ(p._device._io._relayOutputs, 0);
    EXPECT_EQ(p._device._security._flags, (std::array<bool, 7> {}));
    EXPECT_TRUE(p._event._address.isEmpty());
    EXPECT_FALSE(p._event._subscriptionPolicySupport || p._event._pullPointSupport
        || p._event._pausableSubscriptionManagerSupport || p._event._tag6);
    EXPECT_TRUE(p._event._tag5.empty());
    EXPECT_TRUE(p._imaging._address.isEmpty());
    EXPECT_TRUE(p._media._address.isEmpty());
    EXPECT_EQ(p._media._streaming._flags, (std::array<bool, 3> {}));
    // The one non-zero default; CorrectionAfterEveryRead shows a read 0 also becoming 3 for most
    // names.
    EXPECT_EQ(p._media._tag3, 3);
    EXPECT_TRUE(p._ptz._address.isEmpty());
}

} // namespace

TEST(OnvifProduct, ConstructorFixesIdentityAndDefaults)
{
    // The constructor takes only a name, so every other identity value checked below is fixed by
    // the class.
    const Onvif p(kName);
    EXPECT_EQ(p.type(), 2u);
    EXPECT_EQ(p.vendor(), 5u);
    EXPECT_EQ(p.modelCodes(), (std::vector<u32> {1030001}));
    EXPECT_EQ(p.oem(), 1000u);
    EXPECT_EQ(p.name().toUtf8(), "cam");
    // Camera caps tag 1 is the one inherited capability this test requires the constructor to
    // raise.
    EXPECT_TRUE(p._cameraCaps._tag1);
    expectDefaults(p);
}

// The same I/O record in both forms: keyed and wrapped in a container in the archive, bare values
// in the stream.
TEST(OnvifProduct, IoRecordArchiveAndStreamBytes)
{
    Onvif::OnvifDeviceCaps::OnvifIoCaps io;
    io._inputConnectors = 3;
    io._relayOutputs = -2;
    // Header, key-4 container (first child at 40), INT32 1 = 3 (next at 54), INT32 2 = -2.
    EXPECT_EQ(archiveWith(4, io),
        hex("47 91 56 63 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
            " 00 00 00 00 00 00 1E 00 00 00"
            " 04 00 00 00 00 00 28 00 00 00"
            " 01 06 36 00 00 00 04 00 00 00 03 00 00 00"
            " 02 06 00 00 00 00 04 00 00 00 FE FF FF FF"));
    // The stream holds just the two 32-bit values, low byte first, with no keys: 3, then -2 in
    // two's complement.
    EXPECT_EQ(streamForm(io), hex("03 00 00 00 FE FF FF FF"));
}

// Tags 6 to 8 and system item 7 are set so the dump shows where each lands. The device record's
// children are archived as keys 1 to 8 in ascending order, and the version array nests a count and
// one object per version.
TEST(OnvifProduct, DeviceArchiveGoesInTagOrderWhateverTheMemoryOrder)
{
    Onvif::OnvifDeviceCaps device;
    device._tag6 = 6;
    device._system._versions = {Version(-1, 5)};
    EXPECT_EQ(dumpOf(101, device),
        "{\n"
        "  [101:PATH]\n"
        "    [1:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [2:PATH]\n"
        "      [1:BOOL]=false\n"
        "      [2:BOOL]=false\n"
        "      [3:BOOL]=false\n"
        "      [4:BOOL]=false\n"
        "      [5:BOOL]=false\n"
        "    [3:PATH]\n"
        "      [1:BOOL]=false\n"
        "      [2:BOOL]=false\n"
        "      [3:BOOL]=false\n"
        "      [4:BOOL]=false\n"
        "      [5:BOOL]=false\n"
        "      [6:BOOL]=false\n"
        "      [7:PATH]\n"
        "        [1:UINT32]=1\n"
        "        [2:PATH]\n"
        "          [1:INT32]=-1\n"
        "          [2:INT32]=5\n"
        "    [4:PATH]\n"
        "      [1:INT32]=0\n"
        "      [2:INT32]=0\n"
        "    [5:PATH]\n"
        "      [1:BOOL]=false\n"
        "      [2:BOOL]=false\n"
        "      [3:BOOL]=false\n"
        "      [4:BOOL]=false\n"
        "      [5:BOOL]=false\n"
        "      [6:BOOL]=false\n"
        "      [7:BOOL]=false\n"
        "    [6:UINT8]=6\n"
        "    [7:UINT8]=0\n"
        "    [8:UINT8]=0\n"
        "}");
    // Address, network, system (six flags, count, one version), I/O, security, tags 6 to 8.
    EXPECT_EQ(streamForm(device),
        hex("00 00  00 00 00 00 00  00 00 00 00 00 00  01 00 00 00  FF FF FF FF 05 00 00 00"
            "  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00  06 00 00"));
}

// Item 5, the text list, is written as a count plus one object per text, and it comes before the
// bool at key 6.
TEST(OnvifProduct, EventArchivePutsTheListBeforeTag6)
{
    Onvif::OnvifEventCaps event;
    event._tag6 = true;
    event._tag5 = {ZelString(u"x")};
    EXPECT_EQ(dumpOf(102, event),
        "{\n"
        "  [102:PATH]\n"
        "    [1:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [2:BOOL]=false\n"
        "    [3:BOOL]=false\n"
        "    [4:BOOL]=false\n"
        "    [5:PATH]\n"
        "      [1:UINT32]=1\n"
        "      [2:PATH]\n"
        "        [1:UINT16]=1\n"
        "        [2:BINARY]=...\n"
        "    [6:BOOL]=true\n"
        "}");
}

// Each record's stream form, with fields set so that each value stands out from a zero byte.
TEST(OnvifProduct, StreamFormsOfTheSmallRecords)
{
    Onvif::OnvifEventCaps event;
    event._address = ZelString(u"ab");
    event._subscriptionPolicySupport = true;
    event._pausableSubscriptionManagerSupport = true;
    event._tag5 = {ZelString(u"x"), ZelString()};
    event._tag6 = true;
    Onvif::OnvifMediaCaps media;
    media._streaming._flags[0] = true;
    media._streaming._flags[2] = true;
    Onvif::OnvifAnalyticsCaps analytics;
    analytics._analyticsModuleSupport = true;
    SystemCaps system;
    system._flags[0] = true;
    system._flags[5] = true;
    system._versions = {Version(2, 0), Version(1, 1)};
    Onvif::OnvifPtzCaps ptz;
    ptz._address = ZelString(u"p");

    // Holds a reference, so each record is streamed as built above; SCOPED_TRACE names the record
    // whose bytes differ.
    struct Case {
        const char* what;
        const ZelObject& record;
        Bytes bytes;
    };
    const Case cases[] = {
        {"event", event, hex("02 00 61 62  01 00 01  02 00 00 00  01 00 78  00 00  01")},
        {"media", media, hex("00 00  01 00 01  03")},
        {"analytics", analytics, hex("00 00  00 01")},
        {"system", system,
            hex("01 00 00 00 00 01  02 00 00 00  01 00 00 00 01 00 00 00  02 00 00 00 00 00 00 00")},
        {"ptz", ptz, hex("01 00 70")},
        {"imaging", Onvif::OnvifImagingCaps(), hex("00 00")},
    };
    // EXPECT in a loop, so one wrong record does not hide the rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(streamForm(c.record), c.bytes);
    }
}

// A fully filled product is written in each form and read into a product built with another name,
// so every value must come from the data.
TEST(OnvifProduct, EveryFieldSurvivesBothForms)
{
    Onvif source(kName);
    fillEveryField(source);

    // The name "other" is replaced by "cam", so the archive form carries the name as well.
    Onvif fromArchive(u"other");
    ArchiveReader reader(archiveWith(9, source));
    ASSERT_TRUE(reader.archive().readObject(9, fromArchive));
    expectEveryFieldFilled(fromArchive);
    EXPECT_EQ(fromArchive.name().toUtf8(), "cam");

    Onvif fromStream(u"other");
    ByteStream in(streamForm(source));
    fromStream.readFrom(in.stream());
    expectEveryFieldFilled(fromStream);
    // Nothing left over means the reader took exactly the bytes the writer produced.
    EXPECT_EQ(in.stream().remaining(), 0u);
}

// Five stored versions, one a duplicate, collapse to four. They are ordered by signed major, so -1
// comes before 0, and then by minor.
TEST(OnvifProduct, VersionsAreASetOrderedBySignedMajorThenMinor)
{
    SystemCaps system;
    readArchive(3, system, [](ZelArchive& a) {
        const Version stored[] = {Version(2, 0), Version(1, 1), Version(2, 0), Version(-1, 5), Version(0, 0)};
        a.writeObjects(7, std::begin(stored), std::end(stored));
    });
    EXPECT_EQ(versionsOf(system), (std::vector<std::pair<i32, i32>> {{-1, 5}, {0, 0}, {1, 1}, {2, 0}}));
    // The stream then counts four versions.
    const Bytes stream = streamForm(system);
    // Offset 6 skips the six one-byte flags that open the system stream form, and the next four
    // bytes are the count.
    EXPECT_EQ(Bytes(stream.begin() + 6, stream.begin() + 10), hex("04 00 00 00"));
}

// Items missing from an archive leave earlier values alone, except where a required array is
// missing.
TEST(OnvifProduct, OlderArchivesKeepWhatTheyDoNotCarry)
{
    // No ONVIF records at all: every default stays, media tag 3 included.
    Onvif bare(kName);
    // Empty caps writer: only identity items, so no ONVIF record is read at all.
    readArchive(9, bare, onvifItems(kName, [](ZelArchive&) {}));
    expectDefaults(bare);

    // A system record without its version array ends the product's reading with the archive's
    // missing-array error, its flags read and its set emptied.
    Onvif noVersions(kName);
    // Preset so the checks after the throw can show the set was emptied rather than kept.
    noVersions._device._system._versions = {Version(9, 9)};
    try {
        readArchive(9, noVersions, onvifItems(kName, [](ZelArchive& a) {
            a.writeObject(101, Items([](ZelArchive& d) {
                // Flag 2 only and no item 7, so the read fails at the version array's count.
                d.writeObject(3, Items([](ZelArchive& s) { s.writeBool(2, true); }));
            }));
            // Media record after the failing device record; the read is expected to throw before
            // it.
            a.writeObject(104, Items([](ZelArchive& m) { m.writeUInt8(3, 2); }));
        }));
        // ADD_FAILURE rather than FAIL, so the state checks below still run if the read wrongly
        // succeeds.
        ADD_FAILURE() << "read without the version array";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.message().toUtf8(), "readArrayCount");
        EXPECT_EQ(e.code(), 5);
    }
    // Index 1 holds flag 2, set before the failure, so flags are stored as they are read, not
    // after the whole record.
    EXPECT_TRUE(noVersions._device._system._flags[1]);
    EXPECT_TRUE(noVersions._device._system._versions.empty());

    // An event record without its list keeps the list in the archive form.
    Onvif noList(kName);
    // Preset to show that an archive event record without item 5 leaves the list as it was.
    noList._event._tag5 = {ZelString(u"kept")};
    readArchive(9, noList, onvifItems(kName, [](ZelArchive& a) {
        a.writeObject(102, Items([](ZelArchive& e) { e.writeBool(6, true); }));
    }));
    ASSERT_EQ(noList._event._tag5.size(), 1u);
    EXPECT_EQ(noList._event._tag5[0].toUtf8(), "kept");
    EXPECT_TRUE(noList._event._tag6);
}

// In the stream form the list is always rewritten: a zero or negative count gives an empty list,
// never the old one.
TEST(OnvifProduct, EventStreamCountReplacesTheList)
{
    struct Case {
        const char* what;
        const char* count;
    };
    const Case cases[] = {{"zero", "00 00 00 00"}, {"negative", "FF FF FF FF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Onvif::OnvifEventCaps event;
        event._tag5 = {ZelString(u"old")};
        // The bytes follow the event layout from StreamFormsOfTheSmallRecords: empty address,
        // three flags, count, then tag 6 as 01.
        ByteStream in(hex(std::string("00 00  00 00 00  ") + c.count + "  01"));
        event.readFrom(in.stream());
        EXPECT_TRUE(event._tag5.empty());
        EXPECT_TRUE(event._tag6);
    }
}

// Counts that would need far more bytes than follow must end the read with an error, and the old
// data stays.
TEST(OnvifProduct, ForgedCountsAreRefusedBeforeAnyAllocation)
{
    // Archive: arrays claiming far more elements than the bytes hold: the archive's "malformed".
    auto archiveCode = [](ZelObject& record, u8 key, u8 tag, u32 count) {
        try {
            readArchive(
                key, record, [tag, count](ZelArchive& a) { writeForgedArray(a, tag, count, Bytes()); });
        } catch (const ZelException& e) {
            return e.code();
        }
        return 0;
    };
    SystemCaps system;
    EXPECT_EQ(archiveCode(system, 3, 7, 0x00FFFFFF), ZelArchive::Malformed);
    Onvif::OnvifEventCaps event;
    event._tag5 = {ZelString(u"kept")};
    EXPECT_EQ(archiveCode(event, 102, 5, 60000), ZelArchive::Malformed);
    // The failed read of the event list left the earlier list in place.
    EXPECT_EQ(event._tag5.size(), 1u);

    // Stream: counts larger than what follows.
    ByteStream events(hex("00 00  00 00 00  FF FF FF 7F  00 00"));
    // The count bytes claim far more texts than the two bytes that remain.
    EXPECT_THROW(event.readFrom(events.stream()), ZelRangeException);
    ByteStream versions(hex("00 00 00 00 00 00  00 00 00 10  01 00 00 00"));
    EXPECT_THROW(system.readFrom(versions.stream()), ZelRangeException);
}

// A list is taken only when every element reads, so a failure at the second text keeps the whole
// old list.
TEST(OnvifProduct, EventListWithABadElementKeepsTheOldList)
{
    // The first text is whole; the second lacks its length item.
    const std::vector<Items> texts {Items([](ZelArchive& t) {
                                        t.writeUInt16(1, 3);
                                        t.writeBinary(2, "new", 3);
                                    }),
        Items([](ZelArchive&) {})};
    Onvif::OnvifEventCaps event;
    event._tag5 = {ZelString(u"kept")};
    EXPECT_THROW(
        readArchive(102, event, [&](ZelArchive& a) { a.writeObjects(5, texts.begin(), texts.end()); }),
        ZelException);
    ASSERT_EQ(event._tag5.size(), 1u);
    EXPECT_EQ(event._tag5[0].toUtf8(), "kept");
}

// Media tag 3 and remote-watch tag 7 are corrected after both kinds of read. A 0 in tag 3 becomes
// 1 only for names containing the first row's two words separated by a space, in any case; it
// becomes 3 otherwise, and a non-zero value stays. Watch tag 7 of 0 becomes 1 when search tag 2 is
// 1, and stays otherwise.
TEST(OnvifProduct, CorrectionAfterEveryRead)
{
    struct Case {
        const char* name;
        u8 media;
        u8 search2;
        u8 watch7;
        u8 expectedMedia;
        u8 expectedWatch7;
    };
    const Case cases[] = {
        {"xx PANASONIC wv yy", 0, 0, 0, 1, 0},
        {"Panasonic-WV", 0, 0, 0, 3, 0},
        {"panasonicwv", 0, 0, 0, 3, 0},
        {"another camera", 0, 0, 0, 3, 0},
        {"panasonic wv", 2, 0, 0, 2, 0},
        {"cam", 5, 1, 0, 5, 1},
        {"cam", 5, 2, 0, 5, 0},
        {"cam", 5, 1, 3, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZelString name(c.name);
        // Captures the row by reference; the writer runs within the same iteration, while the row
        // still exists.
        auto records = [&c](ZelArchive& a) {
            a.writeObject(65, Items([&c](ZelArchive& w) { w.writeUInt8(7, c.watch7); }));
            a.writeObject(67, Items([&c](ZelArchive& s) { s.writeUInt8(2, c.search2); }));
            a.writeObject(104, Items([&c](ZelArchive& m) { m.writeUInt8(3, c.media); }));
        };
        // Built with kName, but the correction follows the case's name, which the archive's name
        // item supplies.
        Onvif fromArchive(kName);
        readArchive(9, fromArchive, onvifItems(name, records));
        EXPECT_EQ(fromArchive._media._tag3, c.expectedMedia);
        EXPECT_EQ(fromArchive._remoteWatchCaps._tag7, c.expectedWatch7);

        // The stream form runs the same correction.
        Onvif stored(name);
        stored._media._tag3 = c.media;
        stored._remoteSearchCaps._tag2 = c.search2;
        stored._remoteWatchCaps._tag7 = c.watch7;
        Onvif fromStream(kName);
        ByteStream in(streamForm(stored));
        fromStream.readFrom(in.stream());
        EXPECT_EQ(fromStream._media._tag3, c.expectedMedia);
        EXPECT_EQ(fromStream._remoteWatchCaps._tag7, c.expectedWatch7);
    }
}

// The copy must keep the ONVIF class and share no set, list or array with the source.
TEST(OnvifProduct, CopyIsDeepAndKeepsTheClass)
{
    Onvif source(kName);
    fillEveryField(source);
    std::unique_ptr<ZelProductInfo> copied(source.copy());
    // dynamic_cast gives null if copy() produced only the base class.
    auto* copy = dynamic_cast<Onvif*>(copied.get());
    ASSERT_NE(copy, nullptr);
    expectEveryFieldFilled(*copy);

    // Changes to the copy's set, list and flag arrays must leave the source fully filled, so
    // storage is not shared.
    copy->_device._system._versions.insert(Version(3, 3));
    copy->_event._tag5.push_back(ZelString(u"y"));
    copy->_event._tag5[0] = ZelString(u"z");
    copy->_device._security._flags[0] = false;
    copy->_media._streaming._flags[1] = false;
    expectEveryFieldFilled(source);
}
