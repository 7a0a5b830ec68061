#pragma once
// The client side of the current administration protocol: the login packets, the protocol
// version, configuration, upgrade and file-transfer requests and the requests known only by
// number, and the decoding of the device's replies into calls of the client facade's receive
// operations. The older admin analyzers derive from it. Header kind 2 and no padding everywhere but
// in the logins, whose kind the session chooses; integers little endian.
#include "DeviceClient/BasicPacketAnalyzer.h"
#include "DeviceClient/Record264.h"
#include "DeviceClient/UpgradeHeaderRecord.h"
#include "Quarn/Ostrel/ClientSessionAnalyzer.h"

#include <ctime>

namespace Tavo {

class ClientFacade;
class PayloadReader;

// Stateless: analyze on the dispatcher thread, builders under the facade's work-packet lock or in
// the session.
class ClientPacketAnalyzer : public BasicPacketAnalyzer<ClientSessionAnalyzer> {
public:
    ClientPacketAnalyzer();
    ~ClientPacketAnalyzer() override;

    // Packets of this side go to the client facade's receive operations (any other facade gets
    // them as unhandled); every other packet goes to the base. A payload shorter than
    // its layout, an archive that does not read or a data block whose size differs from its
    // length item throws; nothing created for the packet outlives the call.
    bool analyze(i32 handle, Packet& packet, CommonFacade& facade) override;

    // Bits 0-5 year − 2000, 6-9 month, 10-14 day, 15-19 hour, 20-25 minute, 26-31 second, as a
    // local time_t.
    virtual std::time_t deviceTimeToTimeT(u32 deviceTime);
    bool buildLegacyLogin(Packet& packet, const LoginCredentials& credentials, u8 headerKind) override;
    bool buildLogin(Packet& packet, const LoginCredentials& credentials, u8 headerKind) override;
    bool buildProtocolVersion(Packet& packet, u32 value) override;
    virtual bool buildPacket133(Packet& packet);
    virtual bool buildPacket128(Packet& packet, u32 a, u32 b, u32 c);
    // Archive item 1: the category naming what is wanted; false for no object.
    virtual bool buildConfigurationRequest(Packet& packet, const ZelObject* object);
    // Archive item 1: the set to apply; false for no object.
    virtual bool buildConfigurationChange(Packet& packet, const ZelObject* object);
    // 271 in the old form, else 1201.
    virtual bool buildUpgradeStart(Packet& packet, const UpgradeHeaderRecord& header, bool oldForm);
    virtual bool buildUpgradeHeader(Packet& packet, const u8* bytes, u32 length);
    virtual bool buildUpgradeEnd(Packet& packet);
    virtual bool buildUpgradeBlock(Packet& packet, u32 offset, u32 length, u8 last, const u8* bytes);
    bool buildRequestFileList(Packet& packet, const ZelString& name, u32 length, const u8* bytes) override;
    bool buildRequestFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes) override;
    bool buildFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes, bool flag, u32 length2,
        const u8* bytes2) override;
    bool buildFileError(
        Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes) override;
    bool buildReceiveFileAck(
        Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes) override;
    bool buildRequestDeleteFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes) override;
    virtual bool buildPacket252(Packet& packet, u32 value);
    virtual bool buildPacket254(Packet& packet, u32 value);
    virtual bool buildPacket256(Packet& packet);
    virtual bool buildPacket264(Packet& packet, const Record264& record);

protected:
    // The decoding of this class's packets; false when type is none of them.
    bool analyzeClientPacket(u32 type, i32 handle, PayloadReader& reader, ClientFacade& facade);
};

} // namespace Tavo
