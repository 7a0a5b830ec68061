#pragma once
// The receive operations of the client side of the current protocol, which the client packet
// analyzer calls with the decoded values of a device's reply. A client facade that wants them
// derives from this as well; the analyzer hands replies for any other facade to its unhandled-
// packet operation. Objects, lists and data blocks live only for the call.
#include "ZelFoundation/ZelString.h"

#include <array>
#include <vector>

namespace Tavo {

class ConfigurationModifyResult;
class ConfigurationSet;
class Packet;
class ZelDeviceControlResult;
class ZelFrame;
class ZelUPnPPortInquiry;
class ZelUPnPPortSet;

// Called on the dispatcher thread only. Every operation does nothing unless overridden.
class ClientPacketReceiver {
public:
    virtual ~ClientPacketReceiver();

    virtual void onReceive129(i32 handle);
    virtual void onReceive134(i32 handle, const std::array<u32, 3>& values);
    virtual void onReceiveConfiguration(i32 handle, const ConfigurationSet& set);
    virtual void onReceiveConfigurationModifyResult(i32 handle, const ConfigurationModifyResult& result);
    virtual void onUpgradeState(i32 handle, u32 state, u32 value);
    // data is null when length is 0.
    virtual void onResponseFileList(
        i32 handle, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* data);
    virtual void onReceiveFile(i32 handle, const ZelString& name, u32 length, const u8* data, bool flag,
        u32 length2, const u8* data2);
    virtual void onFileError(i32 handle, const ZelString& name, i32 code, u32 length, const u8* data);
    virtual void onReceiveFileAck(i32 handle, const ZelString& name, i32 code, u32 length, const u8* data);
    virtual void onResponseDeleteFileResult(
        i32 handle, const ZelString& name, i32 code, u32 length, const u8* data);
    // rest: the packet positioned after b, bounded by its payload; null when nothing follows.
    virtual void onReceive253(i32 handle, u32 a, u8 b, Packet* rest);
    virtual void onReceive255(i32 handle, u32 a, u8 b);
    virtual void onReceive257(i32 handle, u8 value);
    virtual void onReceive265(i32 handle, u32 value);
    virtual void onReceiveFrame(i32 handle, const ZelFrame& frame);
    virtual void onReceiveDeviceControlResult(i32 handle, const ZelDeviceControlResult& result);
    virtual void onReceive321(i32 handle, u8 value, const std::vector<ZelUPnPPortSet>& portSets,
        const std::vector<ZelUPnPPortInquiry>& inquiries);
};

} // namespace Tavo
