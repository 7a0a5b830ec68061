/*
 * Supplies a do-nothing body for every listener event, so a subclass overrides only the events it
 * needs and the rest are dropped. Each handler ignores all of its arguments and keeps no state.
 * The one query, shouldReconnect, declines by default and leaves the identity it was given
 * unchanged.
 */
#include "DeviceClient/AdminClientListener.h"
#include "DeviceModel/VersionInfo.h"

namespace Tavo {

// Virtual and defined here, so deleting a subclass through a listener pointer runs the subclass
// destructor.
AdminClientListener::~AdminClientListener() = default;

void AdminClientListener::onConnected(i32, i32) { }

void AdminClientListener::onDisconnected(i32, i32, i32) { }

void AdminClientListener::onRemoteStatus(i32) { }

void AdminClientListener::onPacket102(i32) { }

void AdminClientListener::onLogInfo(i32, u32) { }

void AdminClientListener::onEventLogComplete(i32, u32) { }

void AdminClientListener::onSystemLogProgress(i32, i32) { }

void AdminClientListener::onPacket136(i32, u32) { }

void AdminClientListener::onPacket137(i32) { }

void AdminClientListener::onPacket138(i32, u32) { }

void AdminClientListener::onPacket127(i32) { }

void AdminClientListener::onPacket129(i32) { }

void AdminClientListener::onPacket134(i32) { }

void AdminClientListener::onSystemLogs(i32, u32, u32) { }

void AdminClientListener::onEventLogs(i32, u32, u32) { }

void AdminClientListener::onTransferResult(i32, i32) { }

void AdminClientListener::onTransferProgress(i32, i32) { }

void AdminClientListener::onTransferDone(i32) { }

void AdminClientListener::onNotice(i32, i32) { }

void AdminClientListener::onPacket126(i32) { }

// The extra info is borrowed for the call only; an override that needs it later must copy it.
void AdminClientListener::onPacket149(i32, bool, i32, const LegacySetup::ExtraInfo&) { }

// Both trees are references valid during the call; the default reads neither.
void AdminClientListener::onRegistryTree(i32, const ZelRegistryTree&, const ZelRegistryTree&) { }

void AdminClientListener::onSlot22(i32, i32) { }

void AdminClientListener::onStatusUpdated(i32) { }

void AdminClientListener::onSlot24(i32, i32) { }

void AdminClientListener::onCallbackEvent0(i32) { }

void AdminClientListener::onCallbackEvent1(i32) { }

void AdminClientListener::onCallbackEvent2(i32) { }

void AdminClientListener::onRegistryProgress(i32, u32) { }

void AdminClientListener::onDebugLogProgress(i32, u32) { }

void AdminClientListener::onPacket141(i32, u32) { }

void AdminClientListener::onPacket144(i32, u32, u32) { }

void AdminClientListener::onStatusExtension(i32) { }

void AdminClientListener::onSlot33(i32, i32) { }

void AdminClientListener::onRegistryData(i32) { }

void AdminClientListener::onPacket255(i32, u32, u8) { }

void AdminClientListener::onPacket257(i32, u8) { }

// The default neither reads from nor keeps packet; an override may read the rest of the payload
// through it, but only during the call.
void AdminClientListener::onPacket253(i32, u32, u8, Packet*) { }

void AdminClientListener::onPacket251(i32, u32, u8) { }

void AdminClientListener::onPacket265(i32, u32) { }

void AdminClientListener::onDebugLog(i32) { }

void AdminClientListener::onFileTransferState(i32, i32) { }

void AdminClientListener::onFileSendProgress(i32, i32) { }

void AdminClientListener::onPacket269(i32, u32) { }

void AdminClientListener::onPacket291(i32, u32) { }

// records is not read here, so a null pointer with count 0 is harmless to the default; an override
// must read count times 116 bytes at most.
void AdminClientListener::onPacket281(i32, u32, const u8*) { }

void AdminClientListener::onPacket147(i32, u32) { }

// name, list and data are borrowed for the call; nothing is copied by the default.
void AdminClientListener::onFileList(i32, const ZelString&, const std::vector<ZelString>&, u32, const u8*) { }

void AdminClientListener::onFile(i32, const ZelString&, u32, const u8*) { }

void AdminClientListener::onFileError(i32, const ZelString&, i32, u32, const u8*) { }

void AdminClientListener::onReceiveFileAck(i32, const ZelString&, i32, u32, const u8*) { }

void AdminClientListener::onDeleteFileResult(i32, const ZelString&, i32, u32, const u8*) { }

void AdminClientListener::onConfiguration(i32, const ConfigurationSet&) { }

void AdminClientListener::onConfigurationModifyResult(i32, const ConfigurationModifyResult&) { }

void AdminClientListener::onPacket315(i32, u8) { }

void AdminClientListener::onDeviceInfo(i32, const ZelDeviceInfo&) { }

void AdminClientListener::onPacket321(
    i32, u8, const std::vector<ZelUPnPPortSet>&, const std::vector<ZelUPnPPortInquiry>&)
{
}

// An override must both fill next and return true to reconnect; returning true with next left as
// it came in reconnects with the identity that was just refused.
bool AdminClientListener::shouldReconnect(i32, const VersionInfo&, VersionInfo&)
{
    // Declining means a session refused with reason 3 stays closed unless a subclass decides
    // otherwise.
    return false;
}

} // namespace Tavo
