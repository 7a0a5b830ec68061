/*
 * Empty default bodies for every receive operation, so a facade deriving from the receiver
 * overrides only the replies it handles; each body ignores its arguments and returns at once.
 */
#include "DeviceClient/ClientPacketReceiver.h"

namespace Tavo {

// Virtual, so destroying a derived facade through a receiver pointer runs the facade's own
// destructor.
ClientPacketReceiver::~ClientPacketReceiver() = default;

void ClientPacketReceiver::onReceive129(i32) { }
void ClientPacketReceiver::onReceive134(i32, const std::array<u32, 3>&) { }
void ClientPacketReceiver::onReceiveConfiguration(i32, const ConfigurationSet&) { }
void ClientPacketReceiver::onReceiveConfigurationModifyResult(i32, const ConfigurationModifyResult&) { }
void ClientPacketReceiver::onUpgradeState(i32, u32, u32) { }
void ClientPacketReceiver::onResponseFileList(
    i32, const ZelString&, const std::vector<ZelString>&, u32, const u8*)
{
}
// The parameters follow the fields of a file block in the order FilePacketCodec::readFile returns
// them: name, length and data, flag, then length2 and data2.
void ClientPacketReceiver::onReceiveFile(i32, const ZelString&, u32, const u8*, bool, u32, const u8*) { }
void ClientPacketReceiver::onFileError(i32, const ZelString&, i32, u32, const u8*) { }
void ClientPacketReceiver::onReceiveFileAck(i32, const ZelString&, i32, u32, const u8*) { }
void ClientPacketReceiver::onResponseDeleteFileResult(i32, const ZelString&, i32, u32, const u8*) { }
void ClientPacketReceiver::onReceive253(i32, u32, u8, Packet*) { }
void ClientPacketReceiver::onReceive255(i32, u32, u8) { }
void ClientPacketReceiver::onReceive257(i32, u8) { }
void ClientPacketReceiver::onReceive265(i32, u32) { }
void ClientPacketReceiver::onReceiveFrame(i32, const ZelFrame&) { }
void ClientPacketReceiver::onReceiveDeviceControlResult(i32, const ZelDeviceControlResult&) { }
void ClientPacketReceiver::onReceive321(
    i32, u8, const std::vector<ZelUPnPPortSet>&, const std::vector<ZelUPnPPortInquiry>&)
{
}

} // namespace Tavo
