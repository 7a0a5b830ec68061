#pragma once
// The server side of the current administration protocol: reading the peer's hello and logins,
// the hello and login replies, the version query, configuration, upgrade-state and file answers
// and the packets known only by number, and the decoding of a client's requests into calls of the
// server facade's receive operations. Header kind 2 and no padding; integers little endian.
#include "DeviceClient/BasicPacketAnalyzer.h"
#include "DeviceModel/VersionInfo.h"
#include "Quarn/Ostrel/ServerSessionAnalyzer.h"

namespace Tavo {

class PayloadReader;
class ServerFacade;

// Stateless past construction: parses and analyze on the dispatcher thread, builders in the
// session or under the facade's work-packet lock.
class ServerPacketAnalyzer : public BasicPacketAnalyzer<ServerSessionAnalyzer> {
public:
    static constexpr u32 kHelloMagic = 0x198C8C14;

    explicit ServerPacketAnalyzer(const VersionInfo& own);
    ~ServerPacketAnalyzer() override;

    // A client's requests go to the server facade's receive operations (any other facade gets
    // them as unhandled); every other packet goes to the base. A payload shorter than its layout,
    // an archive that does not read or a data block whose size differs from its length item
    // throws; nothing created for the packet outlives the call.
    bool analyze(i32 handle, Packet& packet, CommonFacade& facade) override;

    virtual const VersionInfo& versionInfo() const { return _own; }

    // Each reads from the payload's start and throws on a payload shorter than its layout.
    void parseHello(VersionInfo& out, Packet& packet) override;
    void parseU32(u32& out, Packet& packet) override;
    // hashed: the password becomes the upper-case hexadecimal SHA-256 of its text.
    void parseLegacyLogin(LoginCredentials& out, Packet& packet, bool hashed) override;
    void parseLogin(LoginCredentials& out, Packet& packet) override;

    bool buildHelloReply(Packet& packet, const ServerNetworkInfo* networkInfo,
        const ZelProductInfo* productInfo, const ZelRemoteStatus* status) override;
    bool buildLoginReply(Packet& packet, u32 code, u32 value) override;
    bool buildVersionQuery(Packet& packet) override;
    bool buildHelloReplyEx(Packet& packet, u8 flag, u32 value, const ServerNetworkInfo* networkInfo,
        const ZelProductInfo* productInfo, const ZelRemoteStatus* status) override;
    // The refusal: type 0xFFFFFFFF, model 0, the version text with its length in front.
    bool buildHelloReplyDefault(Packet& packet) override;
    virtual bool buildPacket134(Packet& packet, u32 a, u32 b, u32 c);
    virtual bool buildPacket129(Packet& packet);
    // Archive item 1: the set; false for no object.
    virtual bool buildConfiguration(Packet& packet, const ZelObject* object);
    // Archive item 1: the result; false for no object.
    virtual bool buildConfigurationModifyResult(Packet& packet, const ZelObject* object);
    virtual bool buildUpgradeState(Packet& packet, u32 state, u32 value);
    bool buildResponseFileList(Packet& packet, const ZelString& name, const std::vector<ZelString>& list,
        u32 length, const u8* bytes) override;
    bool buildFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes, bool flag, u32 length2,
        const u8* bytes2) override;
    bool buildFileError(
        Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes) override;
    bool buildReceiveFileAck(
        Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes) override;
    bool buildResponseDeleteFileResult(
        Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes) override;
    // The archive with item 1 follows only when object is given.
    virtual bool buildPacket253(Packet& packet, u32 a, u8 b, const ZelObject* object);
    virtual bool buildPacket255(Packet& packet, u32 a, u8 b);
    virtual bool buildPacket257(Packet& packet, u8 value);
    virtual bool buildPacket265(Packet& packet, u32 value);

protected:
    // The decoding of this class's packets; false when type is none of them.
    bool analyzeServerPacket(u32 type, i32 handle, PayloadReader& reader, ServerFacade& facade);

private:
    void writeIdentity(Packet& packet) const;

    const VersionInfo _own;
};

} // namespace Tavo
