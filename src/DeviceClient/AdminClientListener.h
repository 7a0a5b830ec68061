#pragma once
// Everything the admin client reports about its sessions, one operation per event. A listener
// overrides what it needs; every other event is ignored, and no refused session is reconnected.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"
#include <vector>

namespace Tavo {

class ConfigurationModifyResult;
class ConfigurationSet;
class Packet;
class VersionInfo;
class ZelDeviceInfo;
class ZelRegistryTree;
class ZelUPnPPortInquiry;
class ZelUPnPPortSet;
namespace LegacySetup {
class ExtraInfo;
}

// Called on the admin client's dispatcher thread, and for the three callback events on the
// callback server's; an implementation guards its own state against both.
class AdminClientListener {
public:
    virtual ~AdminClientListener();

    virtual void onConnected(i32 site, i32 userData);
    virtual void onDisconnected(i32 site, i32 reason, i32 userData);
    virtual void onRemoteStatus(i32 site);
    virtual void onPacket102(i32 site);
    virtual void onLogInfo(i32 site, u32 value);
    virtual void onEventLogComplete(i32 site, u32 count);
    virtual void onSystemLogProgress(i32 site, i32 percent);
    virtual void onPacket136(i32 site, u32 value);
    virtual void onPacket137(i32 site);
    virtual void onPacket138(i32 site, u32 value);
    virtual void onPacket127(i32 site);
    virtual void onPacket129(i32 site);
    virtual void onPacket134(i32 site);
    virtual void onSystemLogs(i32 site, u32 first, u32 count);
    virtual void onEventLogs(i32 site, u32 first, u32 count);
    virtual void onTransferResult(i32 site, i32 code);
    virtual void onTransferProgress(i32 site, i32 percent);
    virtual void onTransferDone(i32 site);
    virtual void onNotice(i32 site, i32 code);
    virtual void onPacket126(i32 site);
    virtual void onPacket149(i32 site, bool flag, i32 value, const LegacySetup::ExtraInfo& extraInfo);
    virtual void onRegistryTree(i32 site, const ZelRegistryTree& first, const ZelRegistryTree& second);
    virtual void onSlot22(i32 site, i32 value);
    virtual void onStatusUpdated(i32 site);
    virtual void onSlot24(i32 site, i32 value);
    virtual void onCallbackEvent0(i32 site);
    virtual void onCallbackEvent1(i32 site);
    virtual void onCallbackEvent2(i32 site);
    virtual void onRegistryProgress(i32 site, u32 total);
    virtual void onDebugLogProgress(i32 site, u32 total);
    virtual void onPacket141(i32 site, u32 total);
    virtual void onPacket144(i32 site, u32 a, u32 b);
    virtual void onStatusExtension(i32 site);
    virtual void onSlot33(i32 site, i32 value);
    virtual void onRegistryData(i32 site);
    virtual void onPacket255(i32 site, u32 a, u8 b);
    virtual void onPacket257(i32 site, u8 value);
    // packet: positioned after the two values; null when nothing follows them.
    virtual void onPacket253(i32 site, u32 a, u8 b, Packet* packet);
    virtual void onPacket251(i32 site, u32 a, u8 b);
    virtual void onPacket265(i32 site, u32 value);
    virtual void onDebugLog(i32 site);
    virtual void onFileTransferState(i32 site, i32 code);
    virtual void onFileSendProgress(i32 site, i32 percent);
    virtual void onPacket269(i32 site, u32 value);
    virtual void onPacket291(i32 site, u32 value);
    // records: count records of 116 bytes each.
    virtual void onPacket281(i32 site, u32 count, const u8* records);
    virtual void onPacket147(i32 site, u32 value);
    virtual void onFileList(
        i32 site, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* data);
    virtual void onFile(i32 site, const ZelString& name, u32 length, const u8* data);
    virtual void onFileError(i32 site, const ZelString& name, i32 code, u32 length, const u8* data);
    virtual void onReceiveFileAck(i32 site, const ZelString& name, i32 result, u32 length, const u8* data);
    virtual void onDeleteFileResult(i32 site, const ZelString& name, i32 code, u32 length, const u8* data);
    virtual void onConfiguration(i32 site, const ConfigurationSet& configuration);
    virtual void onConfigurationModifyResult(i32 site, const ConfigurationModifyResult& result);
    virtual void onPacket315(i32 site, u8 value);
    virtual void onDeviceInfo(i32 site, const ZelDeviceInfo& info);
    virtual void onPacket321(i32 site, u8 value, const std::vector<ZelUPnPPortSet>& portSets,
        const std::vector<ZelUPnPPortInquiry>& inquiries);
    // A session was refused with reason 3: true, with next filled in, reconnects with that
    // identity.
    virtual bool shouldReconnect(i32 site, const VersionInfo& current, VersionInfo& next);
};

} // namespace Tavo
