#pragma once
// The receive operations of the older admin protocol, which the legacy admin analyzers call
// with the decoded values of a device's reply. The admin facade derives from this as well as
// from its client facade; the analyzers hand these packets for any other facade on to their
// base. Data pointers point into the received payload and, like the objects and lists, live only
// for the call.
#include "DeviceClient/LegacyFileRequestRecord.h"
#include "DeviceClient/LegacySetupVersionRecord.h"
#include "DeviceClient/Record281.h"
#include "DeviceModel/VersionInfo.h"

#include <memory>
#include <vector>

namespace Tavo {

class CommonFacade;
class ZelDeviceInfo;
class ZelEvent;
class ZelProductInfo;
class ZelRegistryTree;
class ZelRemoteStatus;

namespace LegacySetup {
class ExtraInfo;
}

// Called on the dispatcher thread only. Every receive operation does nothing unless overridden.
class AdminPacketReceiver {
public:
    virtual ~AdminPacketReceiver();

    // The session's peer data the status conversion goes by: the facade's copies.
    virtual std::shared_ptr<const ZelProductInfo> statusProductInfo(CommonFacade& facade, i32 handle);
    virtual VersionInfo statusVersionInfo(CommonFacade& facade, i32 handle);
    // A status carried new device counts for the session's product: productInfo is the updated
    // copy that is to replace the session's shared one.
    virtual void onPeerProductInfoUpdated(i32 handle, std::shared_ptr<const ZelProductInfo> productInfo);

    // status is empty when the payload converted to none.
    virtual void onReceiveStatus(i32 handle, std::shared_ptr<const ZelRemoteStatus> status);
    virtual void onStatusUpdated(i32 handle);
    virtual void onReceive102(i32 handle, const u8* data, u32 length);
    virtual void onReceiveLogInfo(i32 handle, const u8* data, u32 length);
    virtual void onReceiveEventLog(i32 handle, const u8* data, u32 length);
    virtual void onReceiveSystemLog(i32 handle, const u8* data, u32 length);
    virtual void onReceive124(i32 handle);
    virtual void onReceive125(i32 handle);
    virtual void onReceive126(i32 handle);
    virtual void onReceive127(i32 handle);
    virtual void onReceive149(i32 handle, bool flag, i32 value, const LegacySetup::ExtraInfo& extraInfo);
    virtual void onReceiveRegistryTree(
        i32 handle, const ZelRegistryTree& first, const ZelRegistryTree& second);
    // Converts the list into the event-log block of packet 113 (legacyEventLogBlock) and hands it
    // to onReceiveEventLog, so both forms are read the same way.
    virtual void onReceiveEventList(i32 handle, const std::vector<std::unique_ptr<ZelEvent>>& events);
    virtual void onReceiveDebugLog(i32 handle, const u8* data, u32 length);
    virtual void onReceive315(i32 handle, u8 value);
    virtual void onReceiveDeviceInfo(i32 handle, const ZelDeviceInfo& deviceInfo);
    virtual void onReceive1205(i32 handle);

    virtual void onReceiveSystemLogPart(i32 handle, const u8* data, u32 length, u32 value);
    virtual void onReceiveEventLogPart(i32 handle, const u8* data, u32 length, u32 value);
    virtual void onReceive136(i32 handle, const u32* value, u32 extra);
    virtual void onReceive137(i32 handle, const u8* data, u32 length);
    virtual void onReceive138(i32 handle, u32 value);
    virtual void onReceive141(i32 handle, const u8* data, u32 length);
    virtual void onReceive144(i32 handle, u32 a, u32 b);
    virtual void onReceive147(i32 handle, u32 value);
    virtual void onReceiveFilePart(i32 handle, const u8* data, u32 length);
    virtual void onSendNextFileBlock(i32 handle);
    virtual void onReceive246(i32 handle);
    virtual void onReceive251(i32 handle, u32 a, u8 b);
    virtual void onReceiveRegistryData(i32 handle, const u8* data, u32 length);
    virtual void onReceive269(i32 handle, u32 value);
    virtual void onReceive291(i32 handle, u32 value);
    virtual void onReceive281(i32 handle, u32 count, const std::vector<Record281>& records);

    virtual void onReceiveStatusExtension(i32 handle);
    virtual void onReceiveLegacyStatus(i32 handle, const u8* data, u32 length);
    virtual void onReceiveDebugLogPart(i32 handle, const u8* data, u32 length);
    virtual void onReceiveRegistryPart(i32 handle, const u8* data, u32 length);
    virtual void onSetupVersionCheck(i32 handle, const LegacySetupVersionRecord& record);
    virtual void onFileHeaderRequest(i32 handle, const LegacyFileRequestRecord& record);
    virtual void onFileBlockRequest(i32 handle, const LegacyFileRequestRecord& record);
    virtual void onFileBlockAck(i32 handle);
    virtual void onFileDone(i32 handle);
    virtual void onTransferComplete(i32 handle);
};

} // namespace Tavo
