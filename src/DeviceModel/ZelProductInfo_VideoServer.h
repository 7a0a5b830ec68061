/*
 * Declares the type 2 video server category, the base of recorders and IP cameras, with its
 * sixteen capability records as public fields. Two of them are defined here: BasicInfo, whose
 * flags and byte open the list at key 60, and DeviceCaps, with six per-device counts at key 61.
 * The rest come from ZelProductInfoCaps. The private forEachRecord ties each field to its key for
 * the caps overrides.
 */
#pragma once
#include "DeviceModel/ZelProductInfoCaps.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"

namespace Tavo {

// Type 2: recorders, hybrid and network recorders, encoders and IP cameras.
class ZelProductInfo_VideoServer : public ZelProductInfo_RemoteAccessable {
public:
    // Three fields, all false or zero at construction; fields() visits them in tag order 1 to 3.
    class BasicInfo : public ZelTaggedRecord<BasicInfo> {
    public:
        BasicInfo();
        ~BasicInfo() override;

        // Decides the header kind of the login after a secure handshake.
        bool _tag1 = false;
        // Set by the hybrid-recorder category.
        bool _tag2 = false;
        u8 _tag3 = 0;

        template <class Self, class Fields> static void fields(Self& r, Fields& f)
        {
            f.boolean(1, r._tag1);
            f.boolean(2, r._tag2);
            f.uint8(3, r._tag3);
        }
    };

    // The six device counts.
    class DeviceCaps : public ZelTaggedRecord<DeviceCaps> {
    public:
        DeviceCaps();
        ~DeviceCaps() override;

        // Each count is a single byte, so no kind can exceed 255; fields() lists them at tags 1 to
        // 6 in this order.
        u8 _cameras = 0;
        u8 _audioIns = 0;
        u8 _audioOuts = 0;
        u8 _alarmIns = 0;
        u8 _alarmOuts = 0;
        u8 _textIns = 0;

        template <class Self, class Fields> static void fields(Self& r, Fields& f)
        {
            f.uint8(1, r._cameras);
            f.uint8(2, r._audioIns);
            f.uint8(3, r._audioOuts);
            f.uint8(4, r._alarmIns);
            f.uint8(5, r._alarmOuts);
            f.uint8(6, r._textIns);
        }
    };

    // Passes type 2 to the remote-accessible base; subclasses supply vendor, model, OEM and name.
    ZelProductInfo_VideoServer(u32 vendor, u32 model, u32 oem, const ZelString& name);
    ZelProductInfo_VideoServer(const ZelProductInfo_VideoServer&) = default;
    ~ZelProductInfo_VideoServer() override;

    // In archive-key order, which is also the order of the stream form.
    BasicInfo _basicInfo; // 60
    DeviceCaps _deviceCaps; // 61
    ZelProductInfoCaps::RemoteAccessCaps _remoteAccessCaps; // 62
    ZelProductInfoCaps::RemotePtzCaps _remotePtzCaps; // 63
    // This is the only record here constructed with an argument, 0, rather than by default.
    ZelProductInfoCaps::RemoteAudioCaps _remoteAudioCaps {0}; // 64
    ZelProductInfoCaps::RemoteWatchCaps _remoteWatchCaps; // 65
    ZelProductInfoCaps::RemoteRecordCaps _remoteRecordCaps; // 66
    ZelProductInfoCaps::RemoteSearchCaps _remoteSearchCaps; // 67
    ZelProductInfoCaps::RemoteClipCopyCaps _remoteClipCopyCaps; // 68
    ZelProductInfoCaps::RemoteArchiveCaps _remoteArchiveCaps; // 69
    ZelProductInfoCaps::EventCaps _eventCaps; // 70
    ZelProductInfoCaps::VideoCodecInfo _videoCodecInfo; // 71
    ZelProductInfoCaps::AudioCodecInfo _audioCodecInfo; // 72
    ZelProductInfoCaps::RemoteAdminCaps _remoteAdminCaps; // 73
    ZelProductInfoCaps::TextInSearchCaps _textInSearchCaps; // 74
    ZelProductInfoCaps::RecordDbCaps _recordDbCaps; // 75

protected:
    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;

private:
    // Self may be const for the writers or non-const for the readers; visit gets each key with its
    // record, 60 to 75 in order.
    template <class Self, class Visit> static void forEachRecord(Self& self, Visit&& visit);
};

} // namespace Tavo
