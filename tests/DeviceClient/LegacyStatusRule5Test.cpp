// The legacy status of a video server whose model code no other rule claims: the 16-channel
// layout (bytes 0 to 155), then object tracker (142) from byte 156 + i and video blind (141) from
// byte 172 + i, each only when the product's status has that list.
#include "DeviceClient/LegacyStatusConversion.h"

#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

using namespace Tavo;

namespace {

// Model 90001, 16 alarm inputs, outputs and text inputs; the event codes size every list of the
// 16-channel layout, and extra ones lists 142 (102, 103) and 141 (203, 204).
ZelProductInfo_VideoServer recorder(u8 cameras, const std::vector<u32>& extra = {})
{
    ZelProductInfo_VideoServer p(1, 90001, 0, ZelString(u"P"));
    p._deviceCaps._cameras = cameras;
    p._deviceCaps._alarmIns = 16;
    p._deviceCaps._alarmOuts = 16;
    p._deviceCaps._textIns = 16;
    p._eventCaps._eventCodes = {1, 2, 3, 4, 100, 101, 201, 202, 300, 301};
    p._eventCaps._eventCodes.insert(extra.begin(), extra.end());
    return p;
}

std::unique_ptr<ZelRemoteStatus_VideoServer> convert(
    const ZelProductInfo& product, const std::vector<u8>& payload)
{
    auto status = convertLegacyStatus(product, payload.data(), static_cast<u32>(payload.size()));
    if (dynamic_cast<ZelRemoteStatus_VideoServer*>(status.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<ZelRemoteStatus_VideoServer>(
        static_cast<ZelRemoteStatus_VideoServer*>(status.release()));
}

// Entries of 16 channels, all 0 but the ones given.
std::vector<u8> entries(std::initializer_list<std::pair<int, u8>> set)
{
    std::vector<u8> out(16, 0);
    for (const auto& [i, v] : set)
        out[i] = v;
    return out;
}

} // namespace

// A standard 156-byte status from a product without lists 142 and 141.
TEST(LegacyStatusRule5, StandardStatusOf156Bytes)
{
    std::vector<u8> payload(156, 0);
    payload[0] = 1; // motion, channel 0
    payload[3] = 7; // motion, channel 3: neither 0 nor 1
    payload[15] = 1; // motion, channel 15
    payload[16 + 5] = 1; // alarm in, channel 5
    payload[32 + 15] = 1; // text in, channel 15
    payload[48 + 2] = 1; // video loss, channel 2
    payload[64 + 9] = 1; // alarm-in fault, channel 9
    payload[100 + 15] = 1; // alarm out, channel 15
    payload[124] = 0x02; // flag word bit 1: key 212
    payload[128] = 'A'; // text 121
    payload[129] = 'B';

    const auto status = convert(recorder(16), payload);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->_type, 100u);
    EXPECT_EQ(status->_motion, entries({{0, 1}, {3, 2}, {15, 1}}));
    EXPECT_EQ(status->_alarmIn, entries({{5, 1}}));
    EXPECT_EQ(status->_textIn, entries({{15, 1}}));
    EXPECT_EQ(status->_videoLoss, entries({{2, 1}}));
    EXPECT_EQ(status->_alarmInFault, entries({{9, 1}}));
    EXPECT_EQ(status->_alarmOut, entries({{15, 1}}));
    EXPECT_EQ(status->_flags[2], 1);
    EXPECT_EQ(status->_texts[0].toUtf8(), "AB");
    EXPECT_TRUE(status->_objectTracker.empty());
    EXPECT_TRUE(status->_videoBlind.empty());

    const std::vector<u8> shorter(payload.begin(), payload.end() - 1);
    EXPECT_EQ(convert(recorder(16), shorter), nullptr);
}

// The payload needs the bytes of the entries the product's lists take, and no more: exactly
// that many give a status whose last entry comes from the last byte, one fewer give none.
TEST(LegacyStatusRule5, PayloadNeedsOnlyTheEntriesRead)
{
    const struct {
        const char* what;
        u8 cameras;
        std::vector<u32> extra;
        std::size_t needed;
        u8 lastListKey; // 0: the last byte is not an entry
    } rows[] = {
        {"no 142 or 141, 16 cameras", 16, {}, 156, 0},
        {"no 142 or 141, 4 cameras", 4, {}, 156, 0},
        {"142, 16 cameras", 16, {102, 103}, 172, 142},
        {"142, 4 cameras", 4, {102}, 160, 142},
        {"141, 16 cameras", 16, {203, 204}, 188, 141},
        {"141, 4 cameras", 4, {204}, 176, 141},
        {"142 and 141, 4 cameras", 4, {103, 203}, 176, 141},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto product = recorder(row.cameras, row.extra);
        // Exactly sized blocks, so a read past the end shows under the sanitizer.
        std::vector<u8> payload(row.needed, 0);
        payload.back() = 1;
        const auto status = convert(product, payload);
        EXPECT_NE(status, nullptr);
        if (status != nullptr && row.lastListKey != 0) {
            const std::vector<u8>& list = *status->list(row.lastListKey);
            EXPECT_EQ(list.size(), row.cameras);
            EXPECT_EQ(list.empty() ? 0 : list.back(), 1);
        }
        const std::vector<u8> shorter(payload.begin(), payload.end() - 1);
        EXPECT_EQ(convert(product, shorter), nullptr);
    }
}
