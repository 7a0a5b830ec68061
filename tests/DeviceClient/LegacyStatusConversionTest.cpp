// The legacy status conversion on hand-made status blocks: the layouts by announced type and
// model, the recording-mode override, the rules by model code, the 200000 family, short
// payloads; the synthetic product info; the event-list block; the narrow device text.
#include "support/ByteVectors.h"

#include "DeviceClient/LegacyEventLogBlock.h"
#include "DeviceClient/LegacyStatusConversion.h"
#include "DeviceClient/NarrowDeviceText.h"
#include "DeviceClient/ZelProductInfo_OldDVR.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/LegacyModelTables.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelDiskEvent.h"
#include "DeviceModel/ZelProductInfo_IpCamera.h"
#include "DeviceModel/ZelRemoteStatus_IpCamera.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Builds a VersionInfo that sets only type and model, the two fields the version overload of
// convertLegacyStatus is tested on here; every other field keeps its default.
VersionInfo version(i32 type, i32 model)
{
    VersionInfo v;
    v._type = type;
    v._model = model;
    return v;
}

// The dynamic_cast gives null both when the conversion returned no status and when it returned
// something other than a video-server status, so one ASSERT_NE after it catches either failure.
const ZelRemoteStatus_VideoServer* asServer(const std::unique_ptr<ZelRemoteStatus>& status)
{
    return dynamic_cast<const ZelRemoteStatus_VideoServer*>(status.get());
}

// Writes v little-endian, lowest byte first: putU32(b, 124, 0x1E) leaves b[124] = 0x1E and
// b[125..127] = 0. There is no bounds check, so at + 4 must not exceed b.size().
void putU32(Bytes& b, std::size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<u8>(v >> (8 * i));
}

// Every event code a list of the status needs, and n of each kind.
template <class Product> std::shared_ptr<Product> product(u32 model, u8 n)
{
    // Only the capability counts and event codes are set here; audio outputs and the rest keep
    // whatever the constructor gives them.
    auto p = std::make_shared<Product>(1, model, 0, u"P");
    p->_deviceCaps._cameras = n;
    p->_deviceCaps._audioIns = n;
    p->_deviceCaps._alarmIns = n;
    p->_deviceCaps._alarmOuts = n;
    p->_deviceCaps._textIns = n;
    // The event-code set decides which lists the status built from this product has; the counts
    // above decide how long each list is.
    p->_eventCaps._eventCodes = {1, 2, 3, 4, 100, 101, 102, 103, 104, 105, 120, 121, 201, 202, 203, 204, 205,
        206, 300, 301, 500000, 500001};
    return p;
}

// 2024-03-15 10:20:30 in the recorders' packing.
constexpr u32 kDeviceTime = 0x79453CD8;

} // namespace

TEST(ZelProductInfoOldDVR, FromTheLegacyTables)
{
    // Everything checked below comes from the legacy tables for the announced type and model, not
    // from any payload.
    const ZelProductInfo_OldDVR p(version(7, 7));
    EXPECT_EQ(p.type(), 2u);
    EXPECT_EQ(p.vendor(), 1u);
    EXPECT_EQ(p.modelCode(), 0u);
    EXPECT_EQ(p.oem(), 0u);
    EXPECT_EQ(p.name().toUtf8(), "OldDVR");
    // Text inputs are sized from the camera count, not from a table of their own.
    EXPECT_EQ(p._deviceCaps._cameras, legacyCameraCount(7, 7));
    EXPECT_EQ(p._deviceCaps._textIns, legacyCameraCount(7, 7));
    EXPECT_EQ(p._deviceCaps._alarmIns, legacyAlarmInCount(7, 7));
    EXPECT_EQ(p._deviceCaps._alarmOuts, legacyAlarmOutCount(7, 7));
    EXPECT_EQ(p._deviceCaps._audioIns, legacyAudioInCount(7, 7));
    EXPECT_EQ(p._deviceCaps._audioOuts, legacyAudioOutCount(7, 7));
    EXPECT_TRUE(p._remoteSearchCaps.statusTimesEnabled());
    // copy() hands back a raw pointer that the caller owns, so it goes straight into a unique_ptr;
    // the cast then checks that copying keeps the OldDVR type.
    std::unique_ptr<ZelProductInfo> copy(p.copy());
    EXPECT_NE(dynamic_cast<ZelProductInfo_OldDVR*>(copy.get()), nullptr);

    // Its status has exactly the lists 140, 144, 145, 146, 148, 180 and 181.
    ASSERT_GT(p._deviceCaps._cameras, 0);
    // These guards keep the list check meaningful: with a zero count a list would be empty whether
    // or not the status has it.
    ASSERT_GT(p._deviceCaps._alarmIns, 0);
    ASSERT_GT(p._deviceCaps._alarmOuts, 0);
    // A status built from the product alone, with no payload, is enough to see which lists exist
    // and are sized.
    const ZelRemoteStatus_VideoServer status(&p);
    // Every list key other than the seven named must come out empty.
    for (u8 key : ZelRemoteStatus_VideoServer::LIST_KEYS) {
        const bool expected
            = key == 140 || key == 144 || key == 145 || key == 146 || key == 148 || key == 180 || key == 181;
        EXPECT_EQ(!status.list(key)->empty(), expected) << int(key);
    }
}

// Which layout an announced (type, model) reads, told apart by where the video-loss entry of
// channel 0 is taken from (4-channel 12, 9-channel 27, 16-channel 48).
TEST(LegacyStatusByVersion, LayoutPerTypeAndModel)
{
    // The channels column gives the layout a (type, model) reads; unknown models of a known type
    // and unknown types give no status.
    const struct {
        i32 type;
        i32 model;
        int channels; // 0: no status
    } rows[] = {
        {4, 1, 16},
        {7, 1, 16},
        {7, 7, 16},
        {7, 8, 16},
        {7, 14, 16},
        {7, 17, 16},
        {7, 3, 4},
        {7, 4, 4},
        {7, 10, 4},
        {7, 11, 4},
        {7, 5, 9},
        {7, 6, 9},
        {7, 12, 9},
        {7, 13, 9},
        {7, 2, 0},
        {7, 9, 0},
        {7, 0, 0},
        {7, 18, 0},
        {8, 1, 4},
        {9, 1, 4},
        {14, 1, 4},
        {5, 1, 0},
        {20, 1, 0},
        {1, 1, 0},
    };
    // For each row, three payloads each set just one candidate byte. Only the byte of the layout
    // actually read shows up as videoLoss[0] = 1. For example, type 7 model 3 is 4-channel, so a 1
    // at byte 12 gives 1, and a 1 at 27 or 48 gives 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.model));
        for (const int offset : {12, 27, 48}) {
            // 160 bytes is longer than the largest layout's minimum of 156, so no row is refused
            // for length.
            Bytes payload(160, 0);
            payload[offset] = 1;
            const auto status = convertLegacyStatus(version(row.type, row.model), payload.data(), 160);
            if (row.channels == 0) {
                EXPECT_EQ(status, nullptr);
                continue;
            }
            const auto* s = asServer(status);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->_type, 100u);
            ASSERT_FALSE(s->_videoLoss.empty());
            // Turns the channel count into the layout's video-loss offset: 4 gives 12, 9 gives 27,
            // and 16 gives 48.
            const int expectedOffset = row.channels == 4 ? 12 : row.channels == 9 ? 27 : 48;
            EXPECT_EQ(s->_videoLoss[0], offset == expectedOffset ? 1 : 0) << offset;
        }
    }
}

// Byte 5 = 1, byte 6 = 7 on a 4-channel device: alarm-in entries 1 and 2 are 1 and 2.
TEST(LegacyStatusByVersion, ValuesMapToZeroOneOrTwo)
{
    // Takes the first type-8 model below 64 whose table lists at least three alarm inputs, so that
    // entries 0 to 2 exist.
    i32 model = -1;
    for (i32 m = 0; m < 64 && model < 0; ++m) {
        if (legacyAlarmInCount(8, m) >= 3 && legacyCameraCount(8, m) >= 0)
            model = m;
    }
    ASSERT_GE(model, 0) << "no type-8 model with three alarm inputs";
    // 72 bytes is exactly the 4-channel layout's minimum, as ShortPayloadGivesNone shows.
    Bytes payload(72, 0);
    // Bytes 4 to 6 are alarm-in channels 0 to 2 in the 4-channel layout: 0 stays 0, 1 stays 1, and
    // any other value (here 7) becomes 2.
    payload[4] = 0;
    payload[5] = 1;
    payload[6] = 7;
    const auto status = convertLegacyStatus(version(8, model), payload.data(), 72);
    const auto* s = asServer(status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_alarmIn[0], 0);
    EXPECT_EQ(s->_alarmIn[1], 1);
    EXPECT_EQ(s->_alarmIn[2], 2);
}

// The fixed fields of the 16-channel layout: key 182, device-packed times, the text.
TEST(LegacyStatusByVersion, FixedFields)
{
    // 156 bytes is exactly what the 16-channel layout needs.
    Bytes payload(156, 0);
    // A word of 5 at byte 80 is what gives key 182 the value 2 checked below.
    putU32(payload, 80, 5);
    // The same packed device time goes to both 116 and 120, so the two times must come out equal.
    putU32(payload, 116, kDeviceTime);
    putU32(payload, 120, kDeviceTime);
    // The literal is split so that "C" is not read as part of the \xFF hex escape.
    const char text[] = "AB\xFF"
                        "C";
    // Only four bytes are copied, so the zero byte already at 132 is what ends the text.
    std::copy(text, text + 4, payload.begin() + 128);
    const auto status = convertLegacyStatus(version(4, 1), payload.data(), 156);
    const auto* s = asServer(status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_tag182, 2);
    EXPECT_EQ(s->_time200.year(), 2024);
    EXPECT_EQ(s->_time200.month(), 3);
    EXPECT_EQ(s->_time200.day(), 15);
    EXPECT_EQ(s->_time200.hour(), 10);
    EXPECT_EQ(s->_time200.minute(), 20);
    EXPECT_EQ(s->_time200.second(), 30);
    EXPECT_EQ(s->_time201.value(), s->_time200.value());
    // The invalid 0xFF becomes U+FFFD, which UTF-8 writes as EF BF BD, and the text goes on after
    // it.
    EXPECT_EQ(s->_texts[0].toUtf8(),
        "AB\xEF\xBF\xBD"
        "C");

    // A text without terminator ends at its field (24 bytes).
    std::fill(payload.begin() + 128, payload.begin() + 156, 'x');
    const auto full = convertLegacyStatus(version(4, 1), payload.data(), 156);
    EXPECT_EQ(asServer(full)->_texts[0].toUtf8(), std::string(24, 'x'));
}

// The recording-mode word decides keys 210-214; mode 1 overrides the entries.
TEST(LegacyStatusByVersion, RecordingModeOverride)
{
    // Model 5 of the example has two alarm outputs in the tables; model 6 has the same layout and four.
    ASSERT_GE(legacyAlarmOutCount(7, 6), 4);
    // 9-channel layout: word at 80, count word at 108, alarm-out at 61.
    Bytes payload(112, 0);
    // Mode 1 sets flag index 2 and replaces the read entries with 2.
    putU32(payload, 80, 1);
    // With a count word of 4, alarm-out entries 0 to 2 are overridden and entry 3 is left as read.
    putU32(payload, 108, 4);
    // Channel-0 bytes of several lists are set to 1, and byte 36 to 0, so the checks below show
    // that mode 1 replaces whatever was read, in either direction.
    payload[0] = 1;
    payload[9] = 1;
    payload[27] = 1;
    payload[36] = 0;
    payload[61] = 1;
    payload[64] = 1;
    putU32(payload, 48, 0);
    const auto status = convertLegacyStatus(version(7, 6), payload.data(), 112);
    const auto* s = asServer(status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_flags, (std::array<u8, 5> {0, 0, 1, 0, 0}));
    // Entry 3 keeps the 1 read from byte 64 (61 + 3), because a count of 4 overrides only three
    // entries.
    EXPECT_EQ(s->_alarmOut[0], 2);
    EXPECT_EQ(s->_alarmOut[1], 2);
    EXPECT_EQ(s->_alarmOut[2], 2);
    EXPECT_EQ(s->_alarmOut[3], 1);
    EXPECT_EQ(s->_tag182, 2);
    // The alarm-in and fault lists can be shorter than motion, so their entries are checked only
    // while i is inside them.
    for (u32 i = 0; i < s->_motion.size(); ++i) {
        EXPECT_EQ(s->_motion[i], 2);
        if (i < s->_alarmIn.size()) {
            EXPECT_EQ(s->_alarmIn[i], 2);
        }
        EXPECT_EQ(s->_videoLoss[i], 2);
        if (i < s->_alarmInFault.size()) {
            EXPECT_EQ(s->_alarmInFault[i], 2);
        }
    }
    ASSERT_FALSE(s->_textIn.empty());
    EXPECT_EQ(s->_textIn[0], 2);

    // Without mode 1 there is no override: mode 2 sets flag 4, while 0 and the unknown 7 both set
    // flag 0, and entries keep the 1s read from bytes 0 and 61.
    const struct {
        u32 mode;
        std::array<u8, 5> flags;
    } modes[] = {{2, {0, 0, 0, 0, 1}}, {0, {1, 0, 0, 0, 0}}, {7, {1, 0, 0, 0, 0}}};
    for (const auto& m : modes) {
        // Only the mode word changes, so the rest of the payload from above is read again.
        putU32(payload, 80, m.mode);
        const auto plain = convertLegacyStatus(version(7, 6), payload.data(), 112);
        EXPECT_EQ(asServer(plain)->_flags, m.flags) << m.mode;
        EXPECT_EQ(asServer(plain)->_motion[0], 1) << m.mode;
        EXPECT_EQ(asServer(plain)->_alarmOut[0], 1) << m.mode;
    }
}

// The alarm-out rule by the count word (type 7 models 1, 16 and 17, whose fallback sets entry 0,
// have no alarm outputs in the tables).
TEST(LegacyStatusByVersion, AlarmOutCountWord)
{
    // Per the rows: count 3, 4 or 5 overrides count − 1 entries, 16 overrides four, and 0, 2 and 6
    // override none.
    const struct {
        i32 model;
        u32 count;
        u32 overridden; // entries 0 to overridden - 1 become 2
    } rows[] = {{8, 3, 2}, {8, 4, 3}, {8, 5, 4}, {8, 16, 4}, {8, 0, 0}, {8, 6, 0}, {8, 2, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + " count " + std::to_string(row.count));
        // Every byte is 1, so any entry that is not overridden reads 1, and the overridden ones
        // stand out as 2.
        Bytes payload(156, 1);
        putU32(payload, 124, 1);
        putU32(payload, 152, row.count);
        const auto status = convertLegacyStatus(version(7, row.model), payload.data(), 156);
        const auto* s = asServer(status);
        ASSERT_NE(s, nullptr);
        // Only the first 16 entries are compared, the most this layout carries.
        for (u32 i = 0; i < s->_alarmOut.size() && i < 16; ++i)
            EXPECT_EQ(s->_alarmOut[i], i < row.overridden ? 2 : 1) << i;
    }
}

// Rules by model code: which status class, and which layout (alarm-in of channel 0 at byte 4 in
// the 4-channel layout, at 16 in the 16-channel one).
TEST(LegacyStatusByProduct, RuleByModelCode)
{
    const struct {
        const char* name;
        std::shared_ptr<ZelProductInfo> product;
        u32 statusType; // 0: none
        int alarmInAt;
    } rows[] = {
        {"20003 is a camera", product<ZelProductInfo_IpCamera>(20003, 4), 200, 4},
        {"20005 near 20000", product<ZelProductInfo_IpCamera>(20005, 4), 100, 4},
        {"19901 near 20000", product<ZelProductInfo_VideoServer>(19901, 4), 100, 4},
        {"19900 not near", product<ZelProductInfo_VideoServer>(19900, 4), 100, 16},
        {"50099 camera", product<ZelProductInfo_IpCamera>(50099, 4), 200, 4},
        {"170000 camera", product<ZelProductInfo_IpCamera>(170000, 4), 200, 4},
        {"130001 camera", product<ZelProductInfo_IpCamera>(130001, 4), 200, 4},
        {"180050 camera", product<ZelProductInfo_IpCamera>(180050, 4), 200, 4},
        {"camera rule needs a camera", product<ZelProductInfo_VideoServer>(50001, 4), 0, 0},
        {"60001 16 channels", product<ZelProductInfo_VideoServer>(60001, 4), 100, 16},
        {"10200 16 channels", product<ZelProductInfo_VideoServer>(10250, 4), 100, 16},
        {"190000 16 channels", product<ZelProductInfo_VideoServer>(190000, 4), 100, 16},
        {"other model", product<ZelProductInfo_VideoServer>(12345, 4), 100, 16},
        {"not a video server", std::make_shared<ZelProductInfo>(3, 1, 20001, 0, u"X"), 0, 0},
        {"other model, not a video server", std::make_shared<ZelProductInfo>(3, 1, 12345, 0, u"X"), 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Alarm-in of channel 0 comes from byte 4 or byte 16 depending on the layout, so the one
        // payload whose 1 shows up tells which layout was chosen.
        for (const int at : {4, 16}) {
            Bytes payload(200, 0);
            payload[at] = 1;
            // The product overload picks its rule from the model code and the product's class, not
            // from a VersionInfo.
            const auto status = convertLegacyStatus(*row.product, payload.data(), 200);
            if (row.statusType == 0) {
                EXPECT_EQ(status, nullptr);
                continue;
            }
            const auto* s = asServer(status);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->_type, row.statusType);
            // Type 200 must come exactly when the result is the camera status class, so the type
            // number and the class never disagree.
            EXPECT_EQ(s->_type == 200, dynamic_cast<const ZelRemoteStatus_IpCamera*>(s) != nullptr);
            EXPECT_EQ(s->_alarmIn[0], at == row.alarmInAt ? 1 : 0) << at;
        }
    }
}

// The lists each rule adds to its layout.
TEST(LegacyStatusByProduct, RuleExtras)
{
    {
        // The camera rule reads 88 bytes, with four 4-byte lists after byte 72: 141 at 72, 143 at
        // 76, 149 at 80 and 150 at 84.
        Bytes payload(88, 0);
        payload[72 + 1] = 1; // 141 channel 1
        payload[76 + 2] = 1; // 143 channel 2
        payload[80 + 3] = 1; // 149 channel 3
        payload[84 + 0] = 1; // 150 channel 0
        const auto status
            = convertLegacyStatus(*product<ZelProductInfo_IpCamera>(20003, 4), payload.data(), 88);
        const auto* s = asServer(status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->_videoBlind, (std::vector<u8> {0, 1, 0, 0}));
        EXPECT_EQ(s->_audio, (std::vector<u8> {0, 0, 1, 0}));
        EXPECT_EQ(s->_events104, (std::vector<u8> {0, 0, 0, 1}));
        EXPECT_EQ(s->_events205, (std::vector<u8> {1, 0, 0, 0}));
    }
    {
        // The rule near 20000 reads only 80 bytes: lists 141 and 143, with nothing after 80.
        Bytes payload(80, 0);
        payload[72 + 1] = 1;
        payload[76 + 2] = 1;
        const auto status
            = convertLegacyStatus(*product<ZelProductInfo_VideoServer>(20000, 4), payload.data(), 80);
        const auto* s = asServer(status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->_videoBlind, (std::vector<u8> {0, 1, 0, 0}));
        EXPECT_EQ(s->_audio, (std::vector<u8> {0, 0, 1, 0}));
        // Not set by this rule: they keep 2.
        EXPECT_EQ(s->_events104, (std::vector<u8> {2, 2, 2, 2}));
    }
    {
        // The other rule puts 142 at 156 and 141 at 172, not at 72. A value of 7 maps to 2 here as
        // well.
        Bytes payload(188, 0);
        payload[156 + 1] = 1; // 142
        payload[172 + 2] = 7; // 141
        const auto status
            = convertLegacyStatus(*product<ZelProductInfo_VideoServer>(12345, 4), payload.data(), 188);
        const auto* s = asServer(status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->_objectTracker, (std::vector<u8> {0, 1, 0, 0}));
        EXPECT_EQ(s->_videoBlind, (std::vector<u8> {0, 0, 2, 0}));
    }
}

// The flag word's bits on a rule that keeps them.
TEST(LegacyStatusByProduct, FlagWordBits)
{
    // Bits map to flag indexes out of order: 0x01 to 0, 0x10 to 1, 0x02 to 2, 0x04 to 3 and 0x08
    // to 4; bits above 0x10 are ignored.
    const struct {
        u32 word;
        std::array<u8, 5> flags;
    } rows[] = {{0x01, {1, 0, 0, 0, 0}}, {0x10, {0, 1, 0, 0, 0}}, {0x02, {0, 0, 1, 0, 0}},
        {0x04, {0, 0, 0, 1, 0}}, {0x08, {0, 0, 0, 0, 1}}, {0xFFFFFFE0, {0, 0, 0, 0, 0}}};
    for (const auto& row : rows) {
        // 152 bytes is this rule's minimum, so the flag word at 124 is the last word it needs.
        Bytes payload(152, 0);
        putU32(payload, 124, row.word);
        const auto status
            = convertLegacyStatus(*product<ZelProductInfo_VideoServer>(60000, 4), payload.data(), 152);
        EXPECT_EQ(asServer(status)->_flags, row.flags) << row.word;
    }
}

// Each rule refuses a payload shorter than what it reads, and takes one that is just long enough.
TEST(LegacyStatusConversion, ShortPayloadGivesNone)
{
    auto camera = product<ZelProductInfo_IpCamera>(20003, 4);
    auto near20000 = product<ZelProductInfo_VideoServer>(20000, 4);
    auto sixteen = product<ZelProductInfo_VideoServer>(60000, 16);
    auto other = product<ZelProductInfo_VideoServer>(12345, 16);
    // Another video server whose lists 142 (events 102/103) and 141 (203/204) the event codes choose.
    auto otherWith = [](u8 cameras, std::set<u32> events) {
        auto p = std::make_shared<ZelProductInfo_VideoServer>(1, 90001, 0, u"P");
        p->_deviceCaps._cameras = cameras;
        p->_deviceCaps._alarmIns = 16;
        p->_deviceCaps._alarmOuts = 16;
        p->_eventCaps._eventCodes = std::move(events);
        return p;
    };
    auto noExtraLists = otherWith(16, {1, 100});
    auto trackerOnly = otherWith(16, {103});
    auto blindOnly = otherWith(16, {204});
    auto bothOfFour = otherWith(4, {102, 203});
    auto trackerOfFour = otherWith(4, {102});
    auto family = std::make_shared<ZelProductInfo_DVR_Model200001>(0, u"DVR");
    const struct {
        const char* name;
        // Wrapping both overloads in one std::function signature lets every rule share the same
        // three checks.
        std::function<std::unique_ptr<ZelRemoteStatus>(const u8*, u32)> convert;
        u32 minimum;
    } rows[] = {
        {"version 4-channel", [](const u8* p, u32 n) { return convertLegacyStatus(version(8, 1), p, n); },
            72},
        {"version 9-channel", [](const u8* p, u32 n) { return convertLegacyStatus(version(7, 5), p, n); },
            112},
        {"version 16-channel", [](const u8* p, u32 n) { return convertLegacyStatus(version(4, 1), p, n); },
            156},
        {"camera rule", [&](const u8* p, u32 n) { return convertLegacyStatus(*camera, p, n); }, 88},
        {"20000 rule", [&](const u8* p, u32 n) { return convertLegacyStatus(*near20000, p, n); }, 80},
        {"16-channel rule", [&](const u8* p, u32 n) { return convertLegacyStatus(*sixteen, p, n); }, 152},
        {"other rule", [&](const u8* p, u32 n) { return convertLegacyStatus(*other, p, n); }, 188},
        {"other rule without 142 and 141",
            [&](const u8* p, u32 n) { return convertLegacyStatus(*noExtraLists, p, n); }, 156},
        {"other rule, 142 only", [&](const u8* p, u32 n) { return convertLegacyStatus(*trackerOnly, p, n); },
            172},
        {"other rule, 141 only", [&](const u8* p, u32 n) { return convertLegacyStatus(*blindOnly, p, n); },
            188},
        {"other rule, 4 cameras", [&](const u8* p, u32 n) { return convertLegacyStatus(*bothOfFour, p, n); },
            176},
        {"other rule, 4 cameras, 142 only",
            [&](const u8* p, u32 n) { return convertLegacyStatus(*trackerOfFour, p, n); }, 160},
        {"200000 family", [&](const u8* p, u32 n) { return convertLegacyStatus(*family, p, n); }, 424},
    };
    // Minimums follow from the lists: 142 adds one byte per camera after 156 (16 cameras give 172,
    // 4 give 160), and 141 starts at 172 whether or not 142 is present (16 give 188, 4 give 176).
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Exactly sized heap blocks, so a read past the end shows under the sanitizer.
        std::vector<u8> shorter(row.minimum - 1, 1);
        EXPECT_EQ(row.convert(shorter.data(), row.minimum - 1), nullptr);
        std::vector<u8> exact(row.minimum, 1);
        EXPECT_NE(row.convert(exact.data(), row.minimum), nullptr);
        // A null pointer with length 0 must also give null.
        EXPECT_EQ(row.convert(nullptr, 0), nullptr);
    }
}

// The 200000 family: 0/1 inverted in the listed ranges of a copy, times in seconds, flags
// 1, 0, 0, 0, 0, the second block of channels.
TEST(LegacyStatusByProduct, Family200000)
{
    // Model 200002 has 32 cameras, which makes channels 16 to 31 the second block.
    auto p = std::make_shared<ZelProductInfo_DVR_Model200002>(0, u"DVR");
    p->_remoteSearchCaps._tag1 = 1;
    ASSERT_EQ(p->_deviceCaps._cameras, 32);
    // 424 bytes is the family's minimum.
    Bytes payload(424, 0);
    payload[16] = 1; // alarm-in 0, inverted to 0
    payload[100] = 7; // alarm-out 0, stays 2
    payload[140] = 1; // motion 16: not in an inverted range
    payload[264] = 1; // object tracker 0, inverted
    payload[360] = 1; // camera state 0, not inverted
    payload[392] = 0; // 147 entry 0, inverted
    // Here the time is plain seconds since the epoch, not the packed device form used by the other
    // layouts.
    putU32(payload, 116, 1700000000);
    // 0x1E has bits 1 to 4 set and bit 0 clear, yet the flags come out 1, 0, 0, 0, 0, so the
    // family does not take its flags from the word's bits.
    putU32(payload, 124, 0x1E);
    // Counts the device reports (model 200002).
    payload[296] = 32;
    payload[300] = 32;
    payload[304] = 16;
    payload[308] = 0;
    payload[152] = 32;
    // The inversion must be done on a copy: the caller's payload stays byte-for-byte unchanged.
    const Bytes received = payload;
    std::shared_ptr<const ZelProductInfo> updated;
    // The optional last argument receives a new product info built from the counts the device
    // reports.
    const auto status = convertLegacyStatus(*p, payload.data(), 424, &updated);
    EXPECT_EQ(payload, received);
    const auto* s = asServer(status);
    ASSERT_NE(s, nullptr);
    // motion[0] reads 0 and is inverted to 1, while motion[16] at byte 140 lies outside the
    // inverted ranges and keeps its 1.
    EXPECT_EQ(s->_motion[0], 1);
    EXPECT_EQ(s->_motion[16], 1);
    EXPECT_EQ(s->_videoLoss[0], 0);
    EXPECT_EQ(s->_alarmIn[0], 0);
    EXPECT_EQ(s->_alarmIn[1], 1);
    // Only 0 and 1 swap; 7 still maps to 2.
    EXPECT_EQ(s->_alarmOut[0], 2);
    EXPECT_EQ(s->_objectTracker[0], 0);
    EXPECT_EQ(s->_objectTracker[1], 1);
    EXPECT_EQ(s->_camera[0], 1);
    EXPECT_EQ(s->_events120[0], 1);
    EXPECT_EQ(s->_flags, (std::array<u8, 5> {1, 0, 0, 0, 0}));
    EXPECT_EQ(s->_time200.toTimeT(), 1700000000);
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(dynamic_cast<const ZelProductInfo_VideoServer&>(*updated)._deviceCaps._textIns, 16);

    // Counts above the layout's 32 channels are clamped.
    payload[296] = 200;
    const auto clamped = convertLegacyStatus(*p, payload.data(), 424, &updated);
    EXPECT_EQ(dynamic_cast<const ZelProductInfo_VideoServer&>(*updated)._deviceCaps._cameras, 32);
    EXPECT_EQ(asServer(clamped)->_motion.size(), 32u);

    // Another model of the family keeps its product info.
    auto other = std::make_shared<ZelProductInfo_DVR_Model200001>(0, u"DVR");
    std::shared_ptr<const ZelProductInfo> none;
    EXPECT_NE(convertLegacyStatus(*other, payload.data(), 424, &none), nullptr);
    EXPECT_EQ(none, nullptr);
}

// Two events, one a disk event with 7 and -1: 8 + 2 × 37 bytes.
TEST(LegacyEventLogBlock, TwoEvents)
{
    std::vector<std::unique_ptr<ZelEvent>> events;
    auto first = std::make_unique<ZelEvent>(100);
    first->_spot._time = ZelTime::fromDeviceTime(kDeviceTime);
    first->_text = ZelString(u"door");
    events.push_back(std::move(first));
    auto disk = std::make_unique<ZelDiskEvent>();
    disk->_type = 200001;
    disk->_tag22 = 7;
    disk->_tag23 = -1;
    disk->_spot._time = ZelTime::fromDeviceTime(kDeviceTime);
    events.push_back(std::move(disk));

    // The header is 8 bytes and each event takes 37: a 4-byte little-endian device time, a 1-byte
    // code and 32 bytes of data. The text is zero-padded to 32, and the disk event's two values
    // are written as little-endian 32-bit words.
    const Bytes block = legacyEventLogBlock(events);
    Bytes expected = cat({hex("02 00 00 00 02 00 00 00"), hex("D8 3C 45 79 03"), hex("64 6F 6F 72"),
        Bytes(28, 0), hex("D8 3C 45 79 0C"), hex("07 00 00 00 FF FF FF FF")});
    // 8 + 2 × 37 = 82.
    ASSERT_EQ(block.size(), 82u);
    // Only the first 58 bytes are compared, up to the disk event's two words; the rest of its 32
    // bytes is not checked.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 8 + 37 + 5 + 8), expected);
}

TEST(LegacyEventLogBlock, TextCutAt32BytesAndEmptyList)
{
    std::vector<std::unique_ptr<ZelEvent>> events;
    auto e = std::make_unique<ZelEvent>(4);
    e->_text = ZelString(std::string(40, 'z'));
    events.push_back(std::move(e));
    const Bytes block = legacyEventLogBlock(events);
    // One event: 8 + 37 = 45 bytes.
    ASSERT_EQ(block.size(), 45u);
    // Byte 12 is the first event's code, after the 8-byte header and the 4-byte time.
    EXPECT_EQ(block[12], 47);
    // Of the 40 characters, only the first 32 fit the field; the rest are dropped.
    EXPECT_EQ(Bytes(block.begin() + 13, block.end()), Bytes(32, 'z'));

    // An empty list still produces the 8-byte header, with both words zero.
    EXPECT_EQ(legacyEventLogBlock({}), hex("00 00 00 00 00 00 00 00"));
}

TEST(NarrowDeviceText, InvalidBytesReplaced)
{
    // Decoding stops at the first zero byte. Each byte that cannot start or continue a sequence
    // becomes one U+FFFD, so a cut three-byte sequence gives two, and a lead byte followed by a
    // non-continuation byte gives one replacement and keeps that byte.
    const struct {
        Bytes bytes;
        std::u16string expected;
    } rows[] = {
        {hex("41 42"), u"AB"},
        {hex("41 00 42"), u"A"},
        {hex("C3 A9"), u"\u00E9"},
        {hex("41 FF 42"), u"A\uFFFDB"},
        {hex("80 41"), u"\uFFFDA"},
        // A sequence cut by the end of its field.
        {hex("41 E2 82"), u"A\uFFFD\uFFFD"},
        {hex("C3 41"), u"\uFFFDA"},
        {{}, u""},
    };
    for (const auto& row : rows) {
        // The length is passed explicitly, so the bytes need no terminator, and an empty vector
        // gives an empty string.
        const ZelString text = narrowDeviceText(row.bytes.data(), row.bytes.size());
        EXPECT_EQ(text, ZelString(row.expected)) << row.bytes.size();
    }
}
