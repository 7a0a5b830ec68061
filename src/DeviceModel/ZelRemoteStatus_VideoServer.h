#pragma once
// The status of a recorder or other video server (type 100): thirteen per-channel state lists,
// state bytes, two times and five texts. List entries are 0 off, 1 on, 2 not available.
#include "DeviceModel/ZelRemoteStatus.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTime.h"

#include <array>
#include <vector>

namespace Tavo {

class ZelProductInfo;

class ZelRemoteStatus_VideoServer : public ZelRemoteStatus {
public:
    // The state of an entry, a state byte or a flag that nothing has reported yet.
    static constexpr u8 NOT_REPORTED = 100;
    static constexpr u8 NOT_AVAILABLE = 2;
    // The archive keys of the lists, in the order they are written.
    static constexpr std::array<u8, 13> LIST_KEYS
        = {140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 180, 181};

    // Sizes the lists from a video-server product's device counts and event codes (entries 2),
    // takes its software and hardware texts; product may be null or of another category, which
    // leaves every list empty.
    explicit ZelRemoteStatus_VideoServer(const ZelProductInfo* product);
    ZelRemoteStatus_VideoServer(const ZelRemoteStatus_VideoServer&) = default;
    ZelRemoteStatus_VideoServer& operator=(const ZelRemoteStatus_VideoServer&) = default;
    ~ZelRemoteStatus_VideoServer() override;

    ZelRemoteStatus_VideoServer* copy() const override;

    // 20, 21, 120, the texts 121 to 125; without details nothing more; then the lists that are
    // not empty (UINT8 arrays), 182, the times 200 and 201, the bytes 210 to 214. A stored list
    // of one element or more replaces the list whole; an absent or empty one keeps it.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    // The list under an archive key of LIST_KEYS, null for any other key.
    std::vector<u8>* list(u8 key);
    const std::vector<u8>* list(u8 key) const;

    u32 motionChannelCount() const { return static_cast<u32>(_motion.size()); }
    // Entry position of a list; a position past the list's end is ignored (false), since a
    // peer's lists may be shorter than the device counts.
    bool setEntry(u8 key, u32 position, u8 value);
    bool setObjectTrackerState(u32 position, u8 value) { return setEntry(142, position, value); }
    bool setCameraState(u32 position, u8 value) { return setEntry(148, position, value); }

    u8 _tag120 = 0;
    std::vector<u8> _motion; // 140, per camera
    std::vector<u8> _videoBlind; // 141, per camera
    std::vector<u8> _objectTracker; // 142, per camera
    std::vector<u8> _audio; // 143, per audio input
    std::vector<u8> _alarmIn; // 144, per alarm input
    std::vector<u8> _alarmOut; // 145, per alarm output
    std::vector<u8> _textIn; // 146, per text input
    std::vector<u8> _events120; // 147, per camera, events 120/121
    std::vector<u8> _camera; // 148, per camera
    std::vector<u8> _events104; // 149, per camera, events 104/105
    std::vector<u8> _events205; // 150, per camera, events 205/206
    std::vector<u8> _videoLoss; // 180, per camera
    std::vector<u8> _alarmInFault; // 181, per alarm input
    u8 _tag182 = NOT_REPORTED;
    ZelTime _time200;
    ZelTime _time201;
    // Keys 210 to 214; 1 when reported.
    std::array<u8, 5> _flags {NOT_REPORTED, NOT_REPORTED, NOT_REPORTED, NOT_REPORTED, NOT_REPORTED};
    // Keys 121 to 125: the software and hardware versions of the product, then three more.
    std::array<ZelString, 5> _texts;
};

} // namespace Tavo
