#pragma once
// What a server session and the server facade ask of the server-side analyzer: reading the
// hello, the version answer and the logins, building the hello replies, the version query, the
// login reply and the file-transfer answers. The protocol client's server analyzer implements it.
// A parse that meets a payload shorter than its layout throws; the session then ends.
#include "Quarn/Ostrel/PacketAnalyzer.h"
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

class LoginCredentials;
class ServerNetworkInfo;
class VersionInfo;
class ZelProductInfo;
class ZelRemoteStatus;

class ServerSessionAnalyzer : public PacketAnalyzer {
public:
    ~ServerSessionAnalyzer() override;

    virtual void parseHello(VersionInfo& out, Packet& packet) = 0;
    virtual void parseU32(u32& out, Packet& packet) = 0;
    virtual void parseLegacyLogin(LoginCredentials& out, Packet& packet, bool hashed) = 0;
    virtual void parseLogin(LoginCredentials& out, Packet& packet) = 0;
    virtual bool buildHelloReply(Packet& packet, const ServerNetworkInfo* networkInfo,
        const ZelProductInfo* productInfo, const ZelRemoteStatus* status)
        = 0;
    virtual bool buildLoginReply(Packet& packet, u32 code, u32 value) = 0;
    virtual bool buildVersionQuery(Packet& packet) = 0;
    virtual bool buildHelloReplyEx(Packet& packet, u8 flag, u32 value, const ServerNetworkInfo* networkInfo,
        const ZelProductInfo* productInfo, const ZelRemoteStatus* status)
        = 0;
    virtual bool buildHelloReplyDefault(Packet& packet) = 0;

    virtual bool buildResponseFileList(Packet& packet, const ZelString& name,
        const std::vector<ZelString>& list, u32 length, const u8* bytes);
    virtual bool buildFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes, bool flag,
        u32 length2, const u8* bytes2);
    virtual bool buildFileError(Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes);
    virtual bool buildReceiveFileAck(
        Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes);
    virtual bool buildResponseDeleteFileResult(
        Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes);
};

} // namespace Tavo
