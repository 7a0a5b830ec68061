#pragma once
// What a client session and the client facade ask of the client-side analyzer: the login
// packets, the protocol-version answer, the login-reply code and the file-transfer requests.
// The protocol client's client analyzers implement it.
#include "Quarn/Ostrel/PacketAnalyzer.h"
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class LoginCredentials;

class ClientSessionAnalyzer : public PacketAnalyzer {
public:
    ~ClientSessionAnalyzer() override;

    // The login mode of a login reply's code: 0 refused, 2 or 3 accepted.
    virtual i32 loginModeOf(u32 code) const;
    // Packet 0: the user field and the scrambled first ten password bytes.
    virtual bool buildLegacyLogin(Packet& packet, const LoginCredentials& credentials, u8 headerKind);
    // Packet 1: the user field and the 64-byte password field as it stands.
    virtual bool buildLogin(Packet& packet, const LoginCredentials& credentials, u8 headerKind);
    // Packet 24: the protocol number the session announces.
    virtual bool buildProtocolVersion(Packet& packet, u32 value);

    virtual bool buildRequestFileList(Packet& packet, const ZelString& name, u32 length, const u8* bytes);
    virtual bool buildRequestFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes);
    virtual bool buildFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes, bool flag,
        u32 length2, const u8* bytes2);
    virtual bool buildFileError(Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes);
    virtual bool buildReceiveFileAck(
        Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes);
    virtual bool buildRequestDeleteFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes);
};

} // namespace Tavo
