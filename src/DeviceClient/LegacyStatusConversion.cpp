/*
 * Turns the raw status block of an older recorder into a status record of the device model. Each
 * entry point picks a Layout (field offsets) from the model code, or from the announced type and
 * model, and checks the payload length. fillLayout then copies the channel lists and fillFixed the
 * word-sized fields. The 200000 families take their own path: the block is copied, some ranges are
 * inverted, lists are read from two blocks of 16 channels, and a model-200002 recorder yields a
 * product copy carrying its own counts. Every list entry read from the payload passes through
 * mapped.
 */
#include "DeviceClient/LegacyStatusConversion.h"

#include "DeviceClient/NarrowDeviceText.h"
#include "DeviceClient/ZelProductInfo_OldDVR.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo_IpCamera.h"
#include "DeviceModel/ZelRemoteStatus_IpCamera.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Tavo {

namespace {

using Caps = ZelProductInfo_VideoServer::DeviceCaps;

// Where one layout keeps its fields (entry i of a list at its offset + i).
struct Layout {
    // The layout's channel count, the cap on the entries read from any list in it. The fields
    // after it are byte offsets into the payload.
    u32 channels;
    u32 motion;
    u32 alarmIn;
    u32 textIn;
    u32 videoLoss;
    u32 fault;
    u32 word182;
    u32 alarmOut;
    u32 time200;
    u32 time201;
    u32 flagWord;
    u32 text;
    u32 countWord;
};

// Four-byte lists at 0 to 16 and alarm-out at 28. Each status word takes four bytes, and the count
// word at 68 ends the block at 72 bytes.
constexpr Layout kLayout4 {4, 0, 4, 8, 12, 16, 20, 28, 32, 36, 40, 44, 68};
// Nine-byte lists end at 45. The words start again at 48, and the block ends at 112.
constexpr Layout kLayout9 {9, 0, 9, 18, 27, 36, 48, 61, 72, 76, 80, 84, 108};
// Sixteen-byte lists. The count word at 152 ends the block at 156, which is kLength16.
constexpr Layout kLayout16 {16, 0, 16, 32, 48, 64, 80, 100, 116, 120, 124, 128, 152};
// The text field runs up to the count word in every layout.
constexpr u32 kTextBytes = 24;
// The 16-channel layout ends with its count word; the extra lists of the other video servers
// follow it.
constexpr u32 kLength16 = kLayout16.countWord + 4;
// Both lists lie past kLength16: object-tracker entries at 156 to 171 and video-blind entries at
// 172 to 187, one byte per camera.
constexpr u32 kObjectTracker16 = 156;
constexpr u32 kVideoBlind16 = 172;

// The second block of the 32-channel layout, channels 16 to 31.
constexpr u32 kMotionHigh = 140;
constexpr u32 kAlarmInHigh = 156;
constexpr u32 kAlarmOutHigh = 232;
constexpr u32 kVideoLossHigh = 188;
constexpr u32 kFaultHigh = 204;
constexpr u32 kObjectTracker32 = 264;
constexpr u32 kCameraState32 = 360;
constexpr u32 kEvents120At32 = 392;
constexpr u32 kLength32 = 424;

// DevicePacked values go through ZelTime::fromDeviceTime, and Seconds values are taken as a
// time_t. Only the 200000 families use Seconds.
enum class Clock { DevicePacked, Seconds };

// Keeps 0 and 1 and folds every other byte to 2. For example, 0xFF gives 2.
u8 mapped(u32 value)
{
    return value == 0 ? 0 : value == 1 ? 1 : 2;
}

// Little-endian. The caller's length check must cover offset + 3.
u32 u32At(const u8* p, u32 offset)
{
    return static_cast<u32>(p[offset]) | static_cast<u32>(p[offset + 1]) << 8
        | static_cast<u32>(p[offset + 2]) << 16 | static_cast<u32>(p[offset + 3]) << 24;
}

// Groups model codes by their neighbourhood: within 99 either side counts. For example, 20050 is
// near 20000 but 20100 is not. The difference is taken in long long so it cannot wrap.
bool near(u32 m, u32 x)
{
    return std::llabs(static_cast<long long>(m) - static_cast<long long>(x)) <= 99;
}

bool nearAny(u32 m, std::initializer_list<u32> codes)
{
    return std::any_of(codes.begin(), codes.end(), [m](u32 x) { return near(m, x); });
}

// Entry i of the list for i below count and the layout's channels; an empty list is skipped.
void fillList(ZelRemoteStatus_VideoServer& status, u8 key, const u8* p, u32 offset, u32 count, u32 channels)
{
    // A list the status does not have, or has empty, is left alone. The status was built for the
    // product, so its list sizes follow the product's counts.
    const std::vector<u8>* list = status.list(key);
    if (list == nullptr || list->empty())
        return;
    // For example, a product with 8 cameras on the 4-channel layout reads only entries 0 to 3.
    const u32 n = std::min(count, channels);
    for (u32 i = 0; i < n; ++i)
        status.setEntry(key, i, mapped(p[offset + i]));
}

void setTime(ZelTime& time, u32 value, Clock clock)
{
    time
        = clock == Clock::Seconds ? ZelTime(static_cast<std::time_t>(value)) : ZelTime::fromDeviceTime(value);
}

bool timesEnabled(const ZelProductInfo_VideoServer& product)
{
    return product._remoteSearchCaps.statusTimesEnabled();
}

// Steps 2 to 5: key 182, the times, the flags and the text.
void fillFixed(ZelRemoteStatus_VideoServer& status, const ZelProductInfo_VideoServer& product, const u8* p,
    const Layout& layout, Clock clock)
{
    // Key 182 and both times are written only when the product enables status times; otherwise
    // they keep what the status constructor gave.
    if (timesEnabled(product)) {
        status._tag182 = mapped(u32At(p, layout.word182));
        setTime(status._time200, u32At(p, layout.time200), clock);
        setTime(status._time201, u32At(p, layout.time201), clock);
    }
    const u32 w = u32At(p, layout.flagWord);
    // The bits go into the flags in the order 0, 4, 1, 2, 3. For example, w = 0x11 gives {1, 1, 0,
    // 0, 0}.
    status._flags = {static_cast<u8>(w & 1), static_cast<u8>((w >> 4) & 1), static_cast<u8>((w >> 1) & 1),
        static_cast<u8>((w >> 2) & 1), static_cast<u8>((w >> 3) & 1)};
    // Exactly kTextBytes bytes starting at the layout's text offset.
    status._texts[0] = narrowDeviceText(p + layout.text, kTextBytes);
}

// Steps 1 to 5 of the 4-, 9- and 16-channel layouts.
void fillLayout(ZelRemoteStatus_VideoServer& status, const ZelProductInfo_VideoServer& product, const u8* p,
    const Layout& layout, Clock clock)
{
    const Caps& caps = product._deviceCaps;
    const u32 ch = layout.channels;
    fillList(status, 140, p, layout.motion, caps._cameras, ch);
    fillList(status, 144, p, layout.alarmIn, caps._alarmIns, ch);
    fillList(status, 146, p, layout.textIn, caps._textIns, ch);
    // Video loss takes the camera count, while fault (key 181) takes the alarm-input count, as
    // alarm-in does.
    fillList(status, 180, p, layout.videoLoss, caps._cameras, ch);
    fillList(status, 181, p, layout.fault, caps._alarmIns, ch);
    fillList(status, 145, p, layout.alarmOut, caps._alarmOuts, ch);
    fillFixed(status, product, p, layout, clock);
}

// A list of the 32-channel layout: channels 0-15 at low + i, 16-31 at high + i - 16.
void fillList32(ZelRemoteStatus_VideoServer& status, u8 key, const u8* p, u32 low, u32 high, u32 count)
{
    const std::vector<u8>* list = status.list(key);
    if (list == nullptr || list->empty())
        return;
    // For example, channel 20 is read at high + 4 and channel 5 at low + 5.
    const u32 n = std::min<u32>(count, 32);
    for (u32 i = 0; i < n; ++i)
        status.setEntry(key, i, mapped(p[i < 16 ? low + i : high + i - 16]));
}

// The 200000 to 204000 families: 0 and 1 of these ranges arrive inverted. The ranges are the
// recorders' own: they leave motion and alarm-out of channels 16-31 (140-155, 232-247) as they are
// and take in 172-187 and 248-263, which no field of the layout reads.
void invertFamilyBytes(u8* p)
{
    // The ranges are inclusive. Only 0 and 1 swap, so 2 and above stay as they are. The work is
    // done on the local copy, never on the payload.
    static constexpr u32 ranges[][2]
        = {{0, 15}, {16, 31}, {100, 115}, {156, 171}, {172, 187}, {248, 263}, {264, 295}, {392, 423}};
    for (const auto& r : ranges) {
        for (u32 i = r[0]; i <= r[1]; ++i) {
            if (p[i] <= 1)
                p[i] ^= 1;
        }
    }
    // This one two-byte value at 220 is replaced by 2, 2, which mapped keeps as 2.
    if (p[220] == 0xAD && p[221] == 0x32) {
        p[220] = 2;
        p[221] = 2;
    }
}

std::unique_ptr<ZelRemoteStatus> convertFamily200000(const ZelProductInfo_VideoServer& product,
    const u8* payload, u32 length, std::shared_ptr<const ZelProductInfo>* updatedProduct)
{
    // Only the first kLength32 bytes are copied and read; anything past them is ignored.
    if (length < kLength32)
        return nullptr;
    u8 p[kLength32];
    std::copy(payload, payload + kLength32, p);
    invertFamilyBytes(p);

    const ZelProductInfo_VideoServer* statusProduct = &product;
    std::shared_ptr<ZelProductInfo_VideoServer> updated;
    // Both the model code and the product's type must match before the recorder's own counts are
    // trusted.
    if (product.modelCode() == 200002
        && dynamic_cast<const ZelProductInfo_DVR_Model200002*>(&product) != nullptr) {
        // The layout has room for 32 channels of each kind.
        auto clamp = [](u8 v) { return std::min<u8>(v, 32); };
        Caps caps;
        caps._cameras = clamp(p[296]);
        caps._audioIns = clamp(p[308]);
        // The block carries no audio-out count, so it is set to 1.
        caps._audioOuts = 1;
        caps._alarmIns = clamp(p[300]);
        caps._alarmOuts = clamp(p[152]);
        caps._textIns = clamp(p[304]);
        // updated owns the copy, and the counts are written into the copy, never into product.
        updated.reset(static_cast<ZelProductInfo_VideoServer*>(product.copy()));
        ZelProductInfo_OldDVR::updateDeviceCaps(*updated, caps);
        statusProduct = updated.get();
    }

    // The status is built for statusProduct, so on model 200002 its lists are sized by the counts
    // just read from the block.
    auto status = std::make_unique<ZelRemoteStatus_VideoServer>(statusProduct);
    const Caps& caps = statusProduct->_deviceCaps;
    fillList32(*status, 140, p, kLayout16.motion, kMotionHigh, caps._cameras);
    fillList32(*status, 144, p, kLayout16.alarmIn, kAlarmInHigh, caps._alarmIns);
    fillList32(*status, 145, p, kLayout16.alarmOut, kAlarmOutHigh, caps._alarmOuts);
    fillList32(*status, 180, p, kLayout16.videoLoss, kVideoLossHigh, caps._cameras);
    fillList32(*status, 181, p, kLayout16.fault, kFaultHigh, caps._alarmIns);
    // Text inputs have no high block: entries up to 32 come from textIn + i.
    fillList(*status, 146, p, kLayout16.textIn, caps._textIns, 32);
    fillFixed(*status, *statusProduct, p, kLayout16, Clock::Seconds);
    const u32 cameras = std::min<u32>(caps._cameras, 32);
    for (u32 i = 0; i < cameras; ++i) {
        status->setObjectTrackerState(i, mapped(p[kObjectTracker32 + i]));
        status->setCameraState(i, mapped(p[kCameraState32 + i]));
        status->setEntry(147, i, mapped(p[kEvents120At32 + i]));
    }
    // Overwrites the flags fillFixed derived from the flag word, so these recorders always report
    // {1, 0, 0, 0, 0}.
    status->_flags = {1, 0, 0, 0, 0};
    // *updatedProduct changes only when a copy was made and the caller asked for it; otherwise it
    // is left as it was.
    if (updated != nullptr && updatedProduct != nullptr)
        *updatedProduct = std::move(updated);
    return status;
}

} // namespace

std::unique_ptr<ZelRemoteStatus> convertLegacyStatus(const ZelProductInfo& product, const u8* payload,
    u32 length, std::shared_ptr<const ZelProductInfo>* updatedProduct)
{
    if (payload == nullptr)
        return nullptr;
    const u32 m = product.modelCode();
    const auto* server = dynamic_cast<const ZelProductInfo_VideoServer*>(&product);

    // This test must come before the near-20000 rule, since 20003 lies within 99 of 20000. It
    // needs 88 bytes: the 72-byte block plus the four 4-byte lists at 72 to 87.
    if (m == 20003 || nearAny(m, {50000, 170000, 130000, 180000})) {
        if (dynamic_cast<const ZelProductInfo_IpCamera*>(&product) == nullptr || length < 88)
            return nullptr;
        auto status = std::make_unique<ZelRemoteStatus_IpCamera>(&product);
        const Caps& caps = server->_deviceCaps;
        fillLayout(*status, *server, payload, kLayout4, Clock::DevicePacked);
        fillList(*status, 141, payload, 72, caps._cameras, 4);
        fillList(*status, 143, payload, 76, caps._audioIns, 4);
        fillList(*status, 149, payload, 80, caps._cameras, 4);
        fillList(*status, 150, payload, 84, caps._cameras, 4);
        return status;
    }
    // It needs 80 bytes: the 72-byte block plus lists 141 at 72 and 143 at 76.
    if (near(m, 20000)) {
        if (server == nullptr || length < 80)
            return nullptr;
        auto status = std::make_unique<ZelRemoteStatus_VideoServer>(&product);
        fillLayout(*status, *server, payload, kLayout4, Clock::DevicePacked);
        fillList(*status, 141, payload, 72, server->_deviceCaps._cameras, 4);
        fillList(*status, 143, payload, 76, server->_deviceCaps._audioIns, 4);
        return status;
    }
    // The length check reaches only the end of the text (152 bytes), not the count word, which
    // this path never reads.
    if (nearAny(m, {60000, 150000, 160000, 190000, 10200})) {
        if (server == nullptr || length < kLayout16.text + kTextBytes)
            return nullptr;
        auto status = std::make_unique<ZelRemoteStatus_VideoServer>(&product);
        fillLayout(*status, *server, payload, kLayout16, Clock::DevicePacked);
        return status;
    }
    if (nearAny(m, {200000, 201000, 202000, 203000, 204000})) {
        if (server == nullptr)
            return nullptr;
        return convertFamily200000(*server, payload, length, updatedProduct);
    }
    // Any other model code is read with the 16-channel layout and must hold its full 156 bytes.
    if (server == nullptr || length < kLength16)
        return nullptr;
    auto status = std::make_unique<ZelRemoteStatus_VideoServer>(&product);
    // Lists 142 and 141 lie behind the 16-channel layout; only the entries this product has are
    // read, so a plain 16-channel block suffices for a product without those lists.
    const u32 cameras = std::min<u32>(server->_deviceCaps._cameras, 16);
    // The extra bytes are required only for lists the status really has. For example, 16 cameras
    // with list 141 present need 172 + 16 = 188 bytes, while a product without either list passes
    // with 156.
    for (const auto& [key, offset] : {std::pair<u8, u32> {142, kObjectTracker16}, {141, kVideoBlind16}}) {
        const std::vector<u8>* list = status->list(key);
        if (list != nullptr && !list->empty() && length < offset + cameras)
            return nullptr;
    }
    fillLayout(*status, *server, payload, kLayout16, Clock::DevicePacked);
    fillList(*status, 142, payload, kObjectTracker16, server->_deviceCaps._cameras, 16);
    fillList(*status, 141, payload, kVideoBlind16, server->_deviceCaps._cameras, 16);
    return status;
}

std::unique_ptr<ZelRemoteStatus> convertLegacyStatus(
    const VersionInfo& version, const u8* payload, u32 length)
{
    if (payload == nullptr)
        return nullptr;
    const i32 t = version._type;
    const i32 m = version._model;
    const Layout* layout = nullptr;
    auto in = [m](std::initializer_list<i32> models) {
        return std::find(models.begin(), models.end(), m) != models.end();
    };
    // Type 4 always uses the 16-channel layout, and type 7 chooses by model. Types 8, 9 and 14 use
    // the 4-channel layout; every other pair leaves layout null and gives no status.
    if (t == 4)
        layout = &kLayout16;
    else if (t == 7) {
        if (in({1, 7, 8, 14, 15, 16, 17}))
            layout = &kLayout16;
        else if (in({3, 4, 10, 11}))
            layout = &kLayout4;
        else if (in({5, 6, 12, 13}))
            layout = &kLayout9;
    } else if (t == 8 || t == 9 || t == 14)
        layout = &kLayout4;
    // Unlike the product rule, this entry needs the whole block through the count word, since the
    // count word is read below.
    if (layout == nullptr || length < layout->countWord + 4)
        return nullptr;

    const ZelProductInfo_OldDVR product(version);
    auto status = std::make_unique<ZelRemoteStatus_VideoServer>(&product);
    fillLayout(*status, product, payload, *layout, Clock::DevicePacked);

    // The flag word is a recording mode here.
    const u32 mode = u32At(payload, layout->flagWord);
    // The flag word is read as a mode: 1 sets flag 2, 2 sets flag 4, and any other value sets flag
    // 0. For example, mode 7 gives {1, 0, 0, 0, 0}.
    status->_flags = {0, 0, 0, 0, 0};
    if (mode == 1)
        status->_flags[2] = 1;
    else if (mode == 2)
        status->_flags[4] = 1;
    else
        status->_flags[0] = 1;

    // Only in mode 1 are the motion, alarm-in, video-loss and fault entries of each motion channel
    // marked NOT_AVAILABLE, along with key 182 and the first text-in entry.
    if (status->_flags[2] == 1) {
        const u32 motion = status->motionChannelCount();
        for (u32 i = 0; i < motion; ++i) {
            for (u8 key : {140, 144, 180, 181})
                status->setEntry(key, i, ZelRemoteStatus_VideoServer::NOT_AVAILABLE);
        }
        const u32 c = u32At(payload, layout->countWord);
        u32 outs = 0;
        // The count word sets how many alarm outputs are marked. For example, c = 4 marks 3
        // outputs and c = 16 marks 16. Any other c marks 1 for type 7 models 1, 16 and 17, and
        // otherwise none.
        if (c >= 3 && c <= 5)
            outs = c - 1;
        else if (c == 16)
            outs = 16;
        else if (t == 7 && in({1, 16, 17}))
            outs = 1;
        for (u32 i = 0; i < outs; ++i)
            status->setEntry(145, i, ZelRemoteStatus_VideoServer::NOT_AVAILABLE);
        status->_tag182 = ZelRemoteStatus_VideoServer::NOT_AVAILABLE;
        status->setEntry(146, 0, ZelRemoteStatus_VideoServer::NOT_AVAILABLE);
    }
    return status;
}

} // namespace Tavo
