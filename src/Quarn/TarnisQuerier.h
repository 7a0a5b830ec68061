#pragma once
// Asks the device name service for the address and ports registered under a name.
//
// Messages: a 12-byte header (u16 magic 0xA412, u16 version 0x0100, u16 command, u16 payload
// length, u32 0), little-endian, then the payload. Query 1003 (1034 with the query flag): a
// 64-byte name field and the flag byte. Reply 1004: u32 unused, the IPv4 address (network
// order), 16 u16 ports, u32 second value, u32 status (0 found).
#include "Quarn/NameServiceByteSource.h"
#include "Quarn/TarnisClient.h"

namespace Tavo {

class TarnisQuerier : public TarnisClient {
public:
    static constexpr u16 Magic = 0xA412;
    static constexpr u16 Version = 0x0100;
    static constexpr u16 QueryCommand = 1003;
    static constexpr u16 FlaggedQueryCommand = 1034;
    static constexpr u16 ReplyCommand = 1004;
    static constexpr u32 NameFieldSize = 64;
    static constexpr u32 RequestSize = HeaderSize + NameFieldSize + 1;
    static constexpr u32 ReplyRecordSize = 48;
    static constexpr u32 MaxPorts = 16;

    // Results of query.
    enum : i32 {
        Found = 0,
        // After the connection was made: a wait ran out, a socket call failed, or the reply was
        // cut short, held no address or was otherwise unusable.
        Failed = 1,
        NoConnection = 2,
        WrongReply = 3, // the reply's command is not 1004
        StatusThree = 201,
        OtherStatus = 202,
    };

    TarnisQuerier() = default;
    ~TarnisQuerier() override;

    // name: UTF-8, cut to 63 bytes at a character boundary. On Found, address (network order),
    // secondValue and the first min(portCount mod 256, 16) ports are set. Never throws.
    i32 query(const char* name, u32& address, u32& secondValue, u16* ports, u32 portCount, bool queryFlag);

    // Writes the request into the send buffer; answers its size (77).
    u32 buildRequest(const char* name, bool queryFlag);
    // Reads one whole reply (header and the payload it announces) from source into the receive
    // buffer, all of it before deadline: Found, or Failed with the reason in failureText.
    i32 readReply(NameServiceByteSource& source, Clock::time_point deadline);
    // The reply in the receive buffer, as query answers it.
    i32 parseReply(u32& address, u32& secondValue, u16* ports, u32 portCount);

    const u8* sendBuffer() const { return _sendBuffer.get(); }

private:
    bool sendRequest(u32 count);

    u32 _replyPayloadLength = 0;
};

} // namespace Tavo
