/*
 * Gives every receiver hook a default. The packet hooks do nothing, the two identity queries
 * forward to the facade, and the event-list hook converts its events. The analyzer's status
 * conversion asks statusVersionInfo and statusProductInfo which conversion to use, so a subclass
 * can override them to supply another peer identity. onReceiveEventList repacks decoded events
 * into the legacy event-log block and passes it through onReceiveEventLog. As a result, an
 * override that handles only that raw log also receives the events decoded from packet 153.
 */
#include "DeviceClient/AdminPacketReceiver.h"

#include "DeviceClient/LegacyEventLogBlock.h"
#include "DeviceModel/ZelEvent.h"
#include "DeviceModel/ZelProductInfo.h"
#include "Quarn/Ostrel/CommonFacade.h"

namespace Tavo {

AdminPacketReceiver::~AdminPacketReceiver() = default;

// May return null; convertStatus then falls back to the version-based conversion.
std::shared_ptr<const ZelProductInfo> AdminPacketReceiver::statusProductInfo(CommonFacade& facade, i32 handle)
{
    return facade.peerProductInfo(handle);
}

VersionInfo AdminPacketReceiver::statusVersionInfo(CommonFacade& facade, i32 handle)
{
    return facade.peerVersionInfo(handle);
}

void AdminPacketReceiver::onPeerProductInfoUpdated(i32, std::shared_ptr<const ZelProductInfo>) { }
void AdminPacketReceiver::onReceiveStatus(i32, std::shared_ptr<const ZelRemoteStatus>) { }
void AdminPacketReceiver::onStatusUpdated(i32) { }
void AdminPacketReceiver::onReceive102(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceiveLogInfo(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceiveEventLog(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceiveSystemLog(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceive124(i32) { }
void AdminPacketReceiver::onReceive125(i32) { }
void AdminPacketReceiver::onReceive126(i32) { }
void AdminPacketReceiver::onReceive127(i32) { }
void AdminPacketReceiver::onReceive149(i32, bool, i32, const LegacySetup::ExtraInfo&) { }
void AdminPacketReceiver::onReceiveRegistryTree(i32, const ZelRegistryTree&, const ZelRegistryTree&) { }

// The block is a local vector, so its data pointer is valid only during onReceiveEventLog; an
// override must copy whatever it keeps.
void AdminPacketReceiver::onReceiveEventList(i32 handle, const std::vector<std::unique_ptr<ZelEvent>>& events)
{
    const std::vector<u8> block = legacyEventLogBlock(events);
    onReceiveEventLog(handle, block.data(), static_cast<u32>(block.size()));
}

void AdminPacketReceiver::onReceiveDebugLog(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceive315(i32, u8) { }
void AdminPacketReceiver::onReceiveDeviceInfo(i32, const ZelDeviceInfo&) { }
void AdminPacketReceiver::onReceive1205(i32) { }
void AdminPacketReceiver::onReceiveSystemLogPart(i32, const u8*, u32, u32) { }
void AdminPacketReceiver::onReceiveEventLogPart(i32, const u8*, u32, u32) { }
void AdminPacketReceiver::onReceive136(i32, const u32*, u32) { }
void AdminPacketReceiver::onReceive137(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceive138(i32, u32) { }
void AdminPacketReceiver::onReceive141(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceive144(i32, u32, u32) { }
void AdminPacketReceiver::onReceive147(i32, u32) { }
void AdminPacketReceiver::onReceiveFilePart(i32, const u8*, u32) { }
void AdminPacketReceiver::onSendNextFileBlock(i32) { }
void AdminPacketReceiver::onReceive246(i32) { }
void AdminPacketReceiver::onReceive251(i32, u32, u8) { }
void AdminPacketReceiver::onReceiveRegistryData(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceive269(i32, u32) { }
void AdminPacketReceiver::onReceive291(i32, u32) { }
void AdminPacketReceiver::onReceive281(i32, u32, const std::vector<Record281>&) { }
void AdminPacketReceiver::onReceiveStatusExtension(i32) { }
void AdminPacketReceiver::onReceiveLegacyStatus(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceiveDebugLogPart(i32, const u8*, u32) { }
void AdminPacketReceiver::onReceiveRegistryPart(i32, const u8*, u32) { }
void AdminPacketReceiver::onSetupVersionCheck(i32, const LegacySetupVersionRecord&) { }
void AdminPacketReceiver::onFileHeaderRequest(i32, const LegacyFileRequestRecord&) { }
void AdminPacketReceiver::onFileBlockRequest(i32, const LegacyFileRequestRecord&) { }
void AdminPacketReceiver::onFileBlockAck(i32) { }
void AdminPacketReceiver::onFileDone(i32) { }
void AdminPacketReceiver::onTransferComplete(i32) { }

} // namespace Tavo
