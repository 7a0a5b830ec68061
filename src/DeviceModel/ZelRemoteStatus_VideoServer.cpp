/*
 * Builds, edits and archives a video-server status whose thirteen lists are all handled through
 * the rows table. Each row ties an archive key to a list member, a product device count and an
 * optional event pair. The constructor sizes the lists from that table. list and setEntry find a
 * list by its key. writeTo and readFrom walk the same rows, so the table's order is the archive
 * order of the lists.
 */
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "DeviceModel/ZelEventType.h"
#include "DeviceModel/ZelProductInfo_HybridDVR.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelRangeException.h"

#include <limits>

namespace Tavo {

namespace {

using List = std::vector<u8> ZelRemoteStatus_VideoServer::*;
using Count = u8 ZelProductInfo_VideoServer::DeviceCaps::*;
using DeviceCaps = ZelProductInfo_VideoServer::DeviceCaps;
namespace Ev = ZelEventType;

// How each list is sized for a product: the device count it has one entry per, and the event
// pair of which the product must report one (none: always sized).
struct ListRow {
    u8 key;
    List list;
    Count count;
    i32 on;
    i32 off;
};

constexpr i32 ALWAYS = -1;

constexpr ListRow rows[] = {
    {140, &ZelRemoteStatus_VideoServer::_motion, &DeviceCaps::_cameras, Ev::MotionOn, Ev::MotionOff},
    {141, &ZelRemoteStatus_VideoServer::_videoBlind, &DeviceCaps::_cameras, Ev::VideoBlindOn,
        Ev::VideoBlindOff},
    {142, &ZelRemoteStatus_VideoServer::_objectTracker, &DeviceCaps::_cameras, Ev::ObjectTrackerOn,
        Ev::ObjectTrackerOff},
    {143, &ZelRemoteStatus_VideoServer::_audio, &DeviceCaps::_audioIns, Ev::AudioOn, Ev::AudioOff},
    {144, &ZelRemoteStatus_VideoServer::_alarmIn, &DeviceCaps::_alarmIns, Ev::AlarmInOn, Ev::AlarmInOff},
    {145, &ZelRemoteStatus_VideoServer::_alarmOut, &DeviceCaps::_alarmOuts, ALWAYS, ALWAYS},
    {146, &ZelRemoteStatus_VideoServer::_textIn, &DeviceCaps::_textIns, Ev::TextInOn, Ev::TextInOff},
    {147, &ZelRemoteStatus_VideoServer::_events120, &DeviceCaps::_cameras, Ev::Event120, Ev::Event121},
    {148, &ZelRemoteStatus_VideoServer::_camera, &DeviceCaps::_cameras, ALWAYS, ALWAYS},
    {149, &ZelRemoteStatus_VideoServer::_events104, &DeviceCaps::_cameras, Ev::Event104, Ev::Event105},
    {150, &ZelRemoteStatus_VideoServer::_events205, &DeviceCaps::_cameras, Ev::Event205, Ev::Event206},
    {180, &ZelRemoteStatus_VideoServer::_videoLoss, &DeviceCaps::_cameras, Ev::VideoLoss, Ev::VideoBack},
    {181, &ZelRemoteStatus_VideoServer::_alarmInFault, &DeviceCaps::_alarmIns, Ev::AlarmInFaultOn,
        Ev::AlarmInFaultOff},
};

// This checks only the count; each row's key must still match LIST_KEYS in value and position by
// hand.
static_assert(std::size(rows) == ZelRemoteStatus_VideoServer::LIST_KEYS.size());

// Hybrid recorders whose alarm-input fault list has one entry per value of their hybrid record's
// tag 2 instead of per alarm input.
bool hasHybridFaultCount(const ZelProductInfo_HybridDVR& product)
{
    switch (product.modelCode()) {
    case 102001:
    case 102002:
    case 102004:
    case 102101:
    case 102102:
        return true;
    default:
        return false;
    }
}

bool reports(const ZelProductInfo_VideoServer& product, i32 code)
{
    return product._eventCaps._eventCodes.count(static_cast<u32>(code)) != 0;
}

u32 listSize(const std::vector<u8>& list)
{
    // Guards the narrowing to the array item's u32 count: a list longer than u32 can count throws
    // instead of being written with a wrapped length.
    if (list.size() > std::numeric_limits<u32>::max())
        throw ZelRangeException(u"ZelRemoteStatus_VideoServer::writeTo()",
            {0, std::numeric_limits<i32>::max(), std::numeric_limits<i32>::max()});
    return static_cast<u32>(list.size());
}

} // namespace

ZelRemoteStatus_VideoServer::ZelRemoteStatus_VideoServer(const ZelProductInfo* product)
{
    _type = TYPE_VIDEO_SERVER;
    const auto* server = dynamic_cast<const ZelProductInfo_VideoServer*>(product);
    if (server == nullptr)
        return;
    // This is null unless the product is a hybrid recorder, and it matters only for the fault list
    // under key 181.
    const auto* hybrid = dynamic_cast<const ZelProductInfo_HybridDVR*>(product);
    for (const ListRow& row : rows) {
        const u8 count = server->_deviceCaps.*row.count;
        // Worked example: a product with 4 cameras that reports MotionOn but not MotionOff gets
        // _motion as four entries of 2. With 0 cameras, or with neither code reported, _motion
        // stays empty.
        if (count == 0)
            continue;
        if (row.on != ALWAYS && !reports(*server, row.on) && !reports(*server, row.off))
            continue;
        u32 length = count;
        // Reaching this needs a non-zero alarm-input count and a reported fault event. For the
        // listed hybrid models the list is then sized by hybrid tag 2, whatever the alarm-input
        // count.
        if (row.key == 181 && hybrid != nullptr && hasHybridFaultCount(*hybrid))
            length = hybrid->_hybridDeviceCaps._tag2;
        (this->*row.list).assign(length, NOT_AVAILABLE);
    }
    // Texts 121 and 122 come from the product; the other three keep their defaults.
    _texts[0] = server->sw();
    _texts[1] = server->hw();
}

ZelRemoteStatus_VideoServer::~ZelRemoteStatus_VideoServer() = default;

ZelRemoteStatus_VideoServer* ZelRemoteStatus_VideoServer::copy() const
{
    return new ZelRemoteStatus_VideoServer(*this);
}

std::vector<u8>* ZelRemoteStatus_VideoServer::list(u8 key)
{
    for (const ListRow& row : rows) {
        if (row.key == key)
            return &(this->*row.list);
    }
    return nullptr;
}

const std::vector<u8>* ZelRemoteStatus_VideoServer::list(u8 key) const
{
    // The const overload forwards to the other one so the key lookup exists once; its result is
    // handed back as a const pointer.
    return const_cast<ZelRemoteStatus_VideoServer*>(this)->list(key);
}

bool ZelRemoteStatus_VideoServer::setEntry(u8 key, u32 position, u8 value)
{
    std::vector<u8>* entries = list(key);
    // An unknown key, or a position at or past the end, changes nothing; for example, position 4
    // on a four-entry list returns false.
    if (entries == nullptr || position >= entries->size())
        return false;
    (*entries)[position] = value;
    return true;
}

void ZelRemoteStatus_VideoServer::writeTo(ZelArchive& archive) const
{
    ZelRemoteStatus::writeTo(archive);
    archive.writeUInt8(120, _tag120);
    for (u8 i = 0; i < _texts.size(); ++i)
        archive.writeObject(static_cast<u8>(121 + i), _texts[i]);
    if (!_details)
        return;
    for (const ListRow& row : rows) {
        const std::vector<u8>& entries = this->*row.list;
        // An empty list writes no item, and readFrom treats that like an absent item, so the
        // reader's list keeps its size and entries.
        if (!entries.empty())
            archive.writeUInt8Array(row.key, entries.data(), listSize(entries));
    }
    archive.writeUInt8(182, _tag182);
    archive.writeObject(200, _time200);
    archive.writeObject(201, _time201);
    for (u8 i = 0; i < _flags.size(); ++i)
        archive.writeUInt8(static_cast<u8>(210 + i), _flags[i]);
}

void ZelRemoteStatus_VideoServer::readFrom(ZelArchive& archive)
{
    ZelRemoteStatus::readFrom(archive);
    archive.readUInt8(120, _tag120);
    for (u8 i = 0; i < _texts.size(); ++i)
        archive.readObject(static_cast<u8>(121 + i), _texts[i]);
    for (const ListRow& row : rows) {
        std::vector<u8> stored;
        // The array is read into a fresh vector and swapped in only when the read succeeds and
        // yields elements, so the constructor's sized list otherwise survives.
        if (readBoundedArray(archive, row.key, stored) && !stored.empty())
            (this->*row.list).swap(stored);
    }
    archive.readUInt8(182, _tag182);
    archive.readObject(200, _time200);
    archive.readObject(201, _time201);
    for (u8 i = 0; i < _flags.size(); ++i)
        archive.readUInt8(static_cast<u8>(210 + i), _flags[i]);
}

} // namespace Tavo
