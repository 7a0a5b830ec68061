/*
 * Checks the corrections applied when an IP-camera product is read: family 50000, 130000 and
 * 210000 models, the watch rule of the 1020000 family, Axis alarm inputs and events, and families
 * that must keep what they read. Most tests are tables. Each row builds a ProductItem of type 2
 * from a code list, an optional software version and tagged records, reads it through readCamera,
 * and compares the class and chosen capability fields with expected texts. Several tests also pass
 * a model object through throughStream, so the same corrections are shown on the stream-form read
 * as well as the item read. The text helpers flatten sets and codec maps so a whole field compares
 * in one assertion.
 */
#include "DeviceModel/Catalog/IpCameraFamilies.h"
#include "DeviceModel/Catalog/OtherMakersCameras.h"

#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

using Codes = std::vector<u32>;

// Renders the set in ascending order as "{a,b,c}". The comma test uses size() > 1 because the text
// already holds "{" before the first code. So {101, 3} gives "{3,101}", and an empty set gives
// "{}".
std::string setText(const std::set<u32>& codes)
{
    std::string text = "{";
    for (u32 c : codes)
        text += (text.size() > 1 ? "," : "") + std::to_string(c);
    return text + "}";
}

// Lists the video codec codes in the map's iteration order, separated by spaces, with "f" after
// each code whose entry has _flag set. Entries built by videoEntries are unflagged, so codes 1 and
// 4 give "1 4". An empty map gives an empty string.
std::string videoText(const ZelProductInfo_IpCamera& p)
{
    std::string text;
    for (const auto& [code, entry] : p._videoCodecInfo._codecs)
        text += (text.empty() ? "" : " ") + std::to_string(code) + (entry._flag ? "f" : "");
    return text;
}

// Same layout as videoText but with only the codec codes (the keys), because the audio entries
// here carry no flag; codes 4 and 5 give "4 5".
std::string audioText(const ZelProductInfo_IpCamera& p)
{
    std::string text;
    for (const auto& entry : p._audioCodecInfo._codecs)
        text += (text.empty() ? "" : " ") + std::to_string(entry.first);
    return text;
}

// Reads the item and hands the object on only when it is an IP camera. Otherwise it returns null,
// and `read` still owns the object and deletes it. release() comes after the successful cast, so
// exactly one owner holds the object at each step.
std::unique_ptr<ZelProductInfo_IpCamera> readCamera(const ProductItem& item)
{
    auto read = item.read();
    auto* camera = dynamic_cast<ZelProductInfo_IpCamera*>(read.get());
    if (camera == nullptr)
        return nullptr;
    read.release();
    return std::unique_ptr<ZelProductInfo_IpCamera>(camera);
}

// An empty list gives a record with no items, so the tag is absent rather than present with zero
// codes. A row with {} as its search set therefore sends record 67 with nothing in it.
std::vector<Item> codes(u8 tag, const Codes& values)
{
    if (values.empty())
        return {};
    return {dwords(tag, values)};
}

// Each video code becomes one entry, with the code under byte tag 1 and flag tag 3 false. That is
// why no expected video text in these tests carries "f".
std::vector<std::vector<Item>> videoEntries(const Codes& values)
{
    std::vector<std::vector<Item>> entries;
    for (u32 v : values)
        entries.push_back({byte(1, v), flag(3, false)});
    return entries;
}

// Each audio code becomes an entry holding only byte tag 1.
std::vector<std::vector<Item>> audioEntries(const Codes& values)
{
    std::vector<std::vector<Item>> entries;
    for (u32 v : values)
        entries.push_back({byte(1, v)});
    return entries;
}

// The product read back from its own stream form into a fresh object of its class.
template <class Class, class... Flags> Class throughStream(const Class& sent, Flags... flags)
{
    // The receiving object starts from its class defaults, built with code 0, name "R" and any
    // extra constructor arguments passed in flags; the 130002 and 210002 tests pass the same true
    // their sender was built with. readFrom then fills it from the sender's stream form, so any
    // value that differs from what was sent changed during that read.
    Class read(0, ZelString(u"R"), flags...);
    ByteStream in(streamForm(sent));
    read.readFrom(in.stream());
    return read;
}

} // namespace

// Event and remote-search sets of family 50000 after reading. Model 50002 at "1.1.0" with events
// {100,101} gains 3, 4, 300000 and the pair 500000, 500001, and its empty search set becomes
// {1,2,100,203} plus the same pair. At "1.2.0" the pair is left out, and with 3 already present 4
// is not added. A non-empty search set such as {7} is kept as read. The family object and model
// 50001 keep {100} and an empty search set.
TEST(CameraCorrections, Family50000EventsAndSearchSets)
{
    struct Row {
        const char* what;
        Codes codes;
        const char16_t* sw;
        Codes events;
        Codes search;
        // Dynamic class the read must produce; a trailing code 7 after 50001 still yields
        // Model50001.
        const std::type_info& expected;
        // Expected setText forms; events and search hold what is sent, events_ and search_ what
        // must come back.
        const char* events_;
        const char* search_;
    };
    const Row rows[] = {
        {"1.1.0 adds the audio pair", {50000, 50002}, u"1.1.0", {100, 101}, {},
            typeid(ZelProductInfo_IpCamera_Model50002), "{3,4,100,101,300000,500000,500001}",
            "{1,2,100,203,500000,500001}"},
        {"another version does not", {50000, 50002}, u"1.2.0", {100, 101}, {},
            typeid(ZelProductInfo_IpCamera_Model50002), "{3,4,100,101,300000}", "{1,2,100,203}"},
        {"500000 missing, 500001 present", {50000, 50021}, u"1.1.0", {100, 500001}, {},
            typeid(ZelProductInfo_IpCamera_Model50021), "{3,4,100,300000,500000,500001}",
            "{1,2,100,203,500000,500001}"},
        {"3 present: 4 not added", {50000, 50013}, u"1.2.0", {3, 300000}, {},
            typeid(ZelProductInfo_IpCamera_Model50013), "{3,300000}", "{1,2,100,203}"},
        {"a non-empty search set stays", {50000, 50026}, u"1.1.0", {3, 4, 300000, 500000}, {7},
            typeid(ZelProductInfo_IpCamera_Model50026), "{3,4,300000,500000}", "{7}"},
        {"the family object", {50000}, u"1.1.0", {100}, {}, typeid(ZelProductInfo_IpCamera_Family50000),
            "{100}", "{}"},
        {"the last code is no model", {50000, 50001, 7}, u"1.1.0", {100}, {},
            typeid(ZelProductInfo_IpCamera_Model50001), "{100}", "{}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Search codes go into record 67 under dword tag 7, and event codes go into record 70
        // under dword tag 1.
        const auto p = readCamera(ProductItem(2, row.codes)
                                      .sw(row.sw)
                                      .record(67, codes(7, row.search))
                                      .record(70, codes(1, row.events)));
        ASSERT_NE(p, nullptr);
        // ASSERT rather than EXPECT, because a wrong class would make the field checks
        // meaningless; a mismatch ends the test before any field is compared.
        ASSERT_EQ(typeid(*p), row.expected);
        EXPECT_EQ(setText(p->_eventCaps._eventCodes), row.events_);
        EXPECT_EQ(setText(p->_remoteSearchCaps._searchCodes), row.search_);
    }
}

// Version-dependent codec edits and the admin and record repair on family 50000. Only the exact
// text "1.0.0" drops video 3 ({1,3,4} becomes "1 4") and clears watch tag 1. "1.0.0 " with a
// trailing blank and the short "1.1" keep everything. At "1.1.0" on model 50015, a lone audio 4
// gains 5 and video 3 is dropped, while audio {4,7} leaves both lists as sent. Every model row
// gets the repair; the family object gets none of these changes.
TEST(CameraCorrections, Family50000VersionCodecAdminAndRecordSteps)
{
    struct Row {
        const char* what;
        Codes codes;
        const char16_t* sw;
        Codes video;
        Codes audio;
        const char* expectedVideo;
        const char* expectedAudio;
        // Expected watch tag 1. Every row sends it true, so false marks a read that cleared it.
        bool watch1;
        bool corrected; // admin repair and record tag 3
    };
    const Row rows[] = {
        {"1.0.0", {50000, 50004}, u"1.0.0", {1, 3, 4}, {4}, "1 4", "4", false, true},
        {"trailing blank", {50000, 50004}, u"1.0.0 ", {1, 3}, {4}, "1 3", "4", true, true},
        {"short version", {50000, 50004}, u"1.1", {1, 2, 3, 4}, {4, 7}, "1 2 3 4", "4 7", true, true},
        {"1.1.0, lone audio 4", {50000, 50015}, u"1.1.0", {3, 5, 7}, {4}, "5 7", "4 5", true, true},
        {"1.1.0, audio 4 and 7", {50000, 50015}, u"1.1.0", {3}, {4, 7}, "3", "4 7", true, true},
        {"family object", {50000}, u"1.0.0", {1, 3, 4}, {4}, "1 3 4", "4", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Apart from the codec lists, every row sends the same records: watch flag 1 true, record
        // 66 flag 3 true, and admin byte 2 = 0 with flags 3 and 4 false. The repair therefore
        // shows as a change from these values.
        const auto p = readCamera(ProductItem(2, row.codes)
                                      .sw(row.sw)
                                      .record(65, {flag(1, true)})
                                      .record(66, {flag(3, true)})
                                      .record(71, {objects(1, videoEntries(row.video))})
                                      .record(72, {objects(1, audioEntries(row.audio))})
                                      .record(73, {byte(2, 0), flag(3, false), flag(4, false)}));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(videoText(*p), row.expectedVideo);
        EXPECT_EQ(audioText(*p), row.expectedAudio);
        EXPECT_EQ(p->_remoteWatchCaps._tag1, row.watch1);
        // Sent true, so it reads false exactly where the repair ran.
        EXPECT_EQ(p->_remoteRecordCaps._tag3, !row.corrected);
        // Sent as 0, so a corrected row shows 2 and the family object keeps 0.
        EXPECT_EQ(p->_remoteAdminCaps._tag2, row.corrected ? 2 : 0);
        EXPECT_EQ(p->_remoteAdminCaps._tag3, row.corrected);
        EXPECT_EQ(p->_remoteAdminCaps._tag4, row.corrected);
    }
    // A stored admin tag 2 is never lowered.
    const auto kept = readCamera(ProductItem(2, {50000, 50001}).record(73, {byte(2, 1)}));
    EXPECT_EQ(kept->_remoteAdminCaps._tag2, 1);
}

// The first event-table row, done through the stream form. Model50002 at "1.1.0" with events
// {100,101}, an emptied search set and record tag 3 set reads back with both sets corrected and
// record tag 3 cleared.
TEST(CameraCorrections, Family50000InTheStreamForm)
{
    ZelProductInfo_IpCamera_Model50002 sent(0, ZelString(u"S"));
    sent.setSw(ZelString(u"1.1.0"));
    sent._eventCaps._eventCodes = {100, 101};
    sent._remoteSearchCaps._searchCodes.clear();
    sent._remoteRecordCaps._tag3 = true;
    const auto read = throughStream(sent);
    EXPECT_EQ(setText(read._eventCaps._eventCodes), "{3,4,100,101,300000,500000,500001}");
    EXPECT_EQ(setText(read._remoteSearchCaps._searchCodes), "{1,2,100,203,500000,500001}");
    EXPECT_FALSE(read._remoteRecordCaps._tag3);
}

// Family 130000: in every model row a lone audio 4 becomes "4 5" whatever the version, and {4,7}
// stays as sent. Accessable tags 3 and 4 become true only in the "1.1.0" row. Admin tag 2 becomes
// 2 and admin tag 4 becomes true in each model row. The family object and the unknown code 130009
// come out as sent.
TEST(CameraCorrections, Family130000)
{
    struct Row {
        const char* what;
        Codes codes;
        const char16_t* sw;
        Codes audio;
        const char* expectedAudio;
        // Expected value of both accessable tag 3 and tag 4, which every row sends as false.
        bool accessable34;
        u32 admin2;
        bool admin4;
    };
    const Row rows[] = {
        {"1.1.0", {130000, 130003}, u"1.1.0", {4}, "4 5", true, 2, true},
        {"audio 5 whatever the version", {130000, 130001}, u"1.2.0", {4}, "4 5", false, 2, true},
        {"4 and 7 stay", {130000, 130006}, u"1.2.0", {4, 7}, "4 7", false, 2, true},
        {"family object", {130000}, u"1.1.0", {4}, "4", false, 0, false},
        {"no such model", {130000, 130009}, u"1.1.0", {4}, "4", false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto p = readCamera(ProductItem(2, row.codes)
                                      .sw(row.sw)
                                      .record(40, {flag(3, false), flag(4, false)})
                                      .record(72, {objects(1, audioEntries(row.audio))})
                                      .record(73, {byte(2, 0), flag(3, false), flag(4, false)}));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(audioText(*p), row.expectedAudio);
        EXPECT_EQ(p->_remoteAccessableCaps._tag3, row.accessable34);
        EXPECT_EQ(p->_remoteAccessableCaps._tag4, row.accessable34);
        EXPECT_EQ(p->_remoteAdminCaps._tag2, row.admin2);
        EXPECT_EQ(p->_remoteAdminCaps._tag4, row.admin4);
        // Admin tag 3 is not part of this correction.
        EXPECT_FALSE(p->_remoteAdminCaps._tag3);
    }
    // Model130002 is built with the extra argument true and has audio 5 erased. Reading its stream
    // form into an object built the same way puts 5 back, giving "4 5".
    ZelProductInfo_IpCamera_Model130002 sent(0, ZelString(u"S"), true);
    sent._audioCodecInfo._codecs.erase(5);
    EXPECT_EQ(audioText(throughStream(sent, true)), "4 5");
}

// Audio mode of family 210000. A mode of 0 becomes 4 on models 210001 and 210002 only when watch
// tag 2 is set: {210001, true, 0} expects 4, while {210001, false, 0} expects 0. A non-zero mode
// such as 1 is kept, and model 210003 and the family object stay at 0.
TEST(CameraCorrections, Family210000AudioMode)
{
    struct Row {
        Codes codes;
        bool watch2;
        u32 mode;
        u32 expected;
    };
    const Row rows[] = {
        {{210000, 210001}, true, 0, 4},
        {{210000, 210002}, true, 0, 4},
        {{210000, 210001}, false, 0, 0},
        {{210000, 210002}, true, 1, 1},
        {{210000, 210003}, true, 0, 0},
        {{210000}, true, 0, 0},
    };
    for (const Row& row : rows) {
        // The rows carry no description, so the trace names the code list and whether watch tag 2
        // was sent.
        SCOPED_TRACE(codesText(row.codes) + (row.watch2 ? " tag 2" : " no tag 2"));
        const auto p = readCamera(ProductItem(2, row.codes)
                                      .record(64, {flag(1, false), byte(2, row.mode)})
                                      .record(65, {flag(2, row.watch2)}));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->_remoteAudioCaps._mode, row.expected);
    }
    ZelProductInfo_IpCamera_Model210002 sent(0, ZelString(u"S"), true);
    sent._remoteAudioCaps._mode = 0;
    // Through the stream form too, mode 0 on model 210002 reads back as 4.
    EXPECT_EQ(throughStream(sent, true)._remoteAudioCaps._mode, 4u);
}

// Watch tag 7 of the 1020000 family: 0 becomes 1 when search byte 2 is 1 and stays 0 when it is 2,
// and a non-zero 3 is kept. The rule reaches a model, the family object, the unknown code 1029999
// and a model code of 0, but not families 1050000 or 1010000.
TEST(CameraCorrections, PanasonicWatchRuleReachesEveryObjectOfTheFamily)
{
    struct Row {
        Codes codes;
        u32 search2;
        u32 watch7;
        u32 expected;
    };
    const Row rows[] = {
        {{1020000, 1020002}, 1, 0, 1},
        {{1020000, 1020002}, 2, 0, 0},
        {{1020000, 1020002}, 1, 3, 3},
        {{1020000}, 1, 0, 1},
        {{1020000, 1029999}, 1, 0, 1},
        // A model code of 0 stands for a list without a model: the rule has no model test.
        {{1020000, 0}, 1, 0, 1},
        // Other makers' families without the rule.
        {{1050000, 1050001}, 1, 0, 0},
        {{1010000, 1010001}, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(codesText(row.codes) + " search tag 2 = " + std::to_string(row.search2));
        const auto p = readCamera(
            ProductItem(2, row.codes).record(65, {byte(7, row.watch7)}).record(67, {byte(2, row.search2)}));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->_remoteWatchCaps._tag7, row.expected);
    }
    ZelProductInfo_PANASONIC_WV_SC385 sent(0, ZelString(u"S"));
    sent._remoteWatchCaps._tag7 = 0;
    // A WV_SC385 object sent with watch tag 7 = 0 reads back 1 from its stream form.
    EXPECT_EQ(throughStream(sent)._remoteWatchCaps._tag7, 1);
}

// Axis alarm-input count and event set after reading, with vendor 3 on each item. A listed model
// such as P3301 sent 0 inputs and no event codes reads back 1 input and {1,2,100,101}, while model
// 1000002 gets only {100,101} and keeps 0. For the family class, event code 1 raises the inputs
// from 0 to 1, and a non-zero count such as 3 brings 1 and 2 into the events.
TEST(CameraCorrections, AxisAlarmInputAndEvents)
{
    struct Row {
        const char* what;
        Codes codes;
        bool withDeviceCaps;
        u32 alarmIns;
        bool withEvents;
        Codes events;
        const std::type_info& expected;
        u32 expectedAlarmIns;
        const char* expectedEvents;
    };
    // Model P5534, sent 2 inputs and events {100,102}, comes back with 1 and 2 added but not 101.
    // Model code 0 reads as the family object and, like an unknown code without events, gets
    // {100,101} and keeps 0 inputs.
    const Row rows[] = {
        {"listed model", {1000000, 1000008}, true, 0, true, {}, typeid(ZelProductInfo_AXIS_P3301), 1,
            "{1,2,100,101}"},
        {"model not listed", {1000000, 1000002}, true, 0, true, {}, typeid(ZelProductInfo_AXISCAMERA1000), 0,
            "{100,101}"},
        {"family object with code 1", {1000000}, true, 0, true, {1}, typeid(ZelProductInfo_AXIS), 1,
            "{1,100,101}"},
        {"no event record", {1000000, 1000002}, false, 0, false, {}, typeid(ZelProductInfo_AXISCAMERA1000), 1,
            "{1,2,100,101}"},
        {"unknown model with code 1", {1000000, 12345}, true, 0, true, {1}, typeid(ZelProductInfo_AXIS), 1,
            "{1,100,101}"},
        {"unknown model without codes", {1000000, 12345}, true, 0, true, {}, typeid(ZelProductInfo_AXIS), 0,
            "{100,101}"},
        {"a peer's alarm inputs", {1000000, 12345}, true, 3, true, {}, typeid(ZelProductInfo_AXIS), 3,
            "{1,2,100,101}"},
        {"model code 0", {1000000, 0}, true, 0, true, {}, typeid(ZelProductInfo_AXIS), 0, "{100,101}"},
        {"102 and 100 kept", {1000000, 1000011}, true, 2, true, {100, 102}, typeid(ZelProductInfo_AXIS_P5534),
            2, "{1,2,100,102}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProductItem item(2, row.codes);
        item.vendor(3);
        // Records are added only when a row asks for them, so the "no event record" row reads
        // model 1000002's default 1 input and {1,2,100,101}.
        if (row.withDeviceCaps)
            item.record(61, {byte(4, row.alarmIns)});
        if (row.withEvents)
            item.record(70, codes(1, row.events));
        const auto p = readCamera(item);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(typeid(*p), row.expected);
        EXPECT_EQ(p->_deviceCaps._alarmIns, row.expectedAlarmIns);
        EXPECT_EQ(setText(p->_eventCaps._eventCodes), row.expectedEvents);
    }

    // Step 1 is the watch rule.
    const auto watch
        = readCamera(ProductItem(2, {1000000, 1000003}).record(65, {byte(7, 0)}).record(67, {byte(2, 1)}));
    EXPECT_EQ(watch->_remoteWatchCaps._tag7, 1);

    // Through the stream form, a Q1755 with 0 alarm inputs and no events reads back 1 and
    // {1,2,100,101}.
    ZelProductInfo_AXIS_Q1755 sent(0, ZelString(u"S"));
    sent._deviceCaps._alarmIns = 0;
    sent._eventCaps._eventCodes.clear();
    const auto read = throughStream(sent);
    EXPECT_EQ(read._deviceCaps._alarmIns, 1);
    EXPECT_EQ(setText(read._eventCaps._eventCodes), "{1,2,100,101}");
}

// Families 230000, 220000, 180000, 170000, 1060000 and 1070000 get the inputs that other families
// correct, and must keep them as read. These are empty search and event sets, watch tag 7 = 0 and
// admin tag 2 = 0.
TEST(CameraCorrections, FamiliesWithoutCorrectionKeepWhatTheyRead)
{
    for (const Codes& codes : std::vector<Codes> {{230000, 230001}, {220000, 220009}, {180000, 180001},
             {170000, 170003}, {1060000, 1060001}, {1070000, 1070001}}) {
        SCOPED_TRACE(codesText(codes));
        const auto p = readCamera(ProductItem(2, codes)
                                      .record(65, {byte(7, 0)})
                                      .record(67, {byte(2, 1)})
                                      .record(70, {})
                                      .record(73, {byte(2, 0)}));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->_remoteSearchCaps._searchCodes.empty());
        EXPECT_TRUE(p->_eventCaps._eventCodes.empty());
        EXPECT_EQ(p->_remoteWatchCaps._tag7, 0);
        EXPECT_EQ(p->_remoteAdminCaps._tag2, 0);
    }
    // Records the item leaves out keep the model's values.
    const auto kept = readCamera(ProductItem(2, {220000, 220009}));
    EXPECT_EQ(setText(kept->_eventCaps._eventCodes),
        "{1,2,3,4,100,101,104,105,205,206,200006,200007,300000,500000,500001}");
    // The one-entry PTZ list of 180000 goes with any PTZ record that lacks it.
    const auto ptz = readCamera(ProductItem(2, {180000, 180002}).record(63, {flag(1, true)}));
    EXPECT_TRUE(ptz->_remotePtzCaps._tag2.empty());
    // Without a PTZ record the model's one-entry list {0} stays, whereas the PTZ record above with
    // only flag 1 leaves the list empty.
    EXPECT_EQ(readCamera(ProductItem(2, {180000, 180002}))->_remotePtzCaps._tag2, (std::vector<u16> {0}));
}
