#pragma once
// The record of a relay (proxy) connection. The framework reads the relay address (a client
// connects there when its text is set), the peer address texts 4, 15 and 16 and the byte
// echoed in the relay answer; it only stores, copies and transmits the rest. Arrives from peers
// (relay handshake), so every count is checked against the bytes present. Holds a key: no text
// form.
//
// Archive keys: 1 text1, 2 UINT16 value2, 3 text3, 4 text4, 5 NAT info, 6 u8 array of exactly 6
// bytes, 7 relay address, 8 and 9 addresses, 10 and 11 texts, 12 BOOL, 13 key, 14 u8 array
// (only when not empty), 15 and 16 peer address texts, 17 UINT8, 18 text, 19 UINT8, 20 UINT32
// version.
#include "Quarn/Ostrel/ZelNatInfo.h"
#include "Quarn/Ostrel/ZelSkivKey.h"
#include "Quarn/SocketAddress.h"

#include <vector>

namespace Tavo {

class ZelSkivProxyConnectionInfo : public ZelObject {
public:
    static constexpr u32 BYTES6_COUNT = 6;

    ZelSkivProxyConnectionInfo();
    ZelSkivProxyConnectionInfo(const ZelSkivProxyConnectionInfo&) = default;
    ZelSkivProxyConnectionInfo& operator=(const ZelSkivProxyConnectionInfo&) = default;
    ~ZelSkivProxyConnectionInfo() override;

    const ZelString& text1() const { return _text1; }
    void setText1(const ZelString& text) { _text1 = text; }
    u16 value2() const { return _value2; }
    void setValue2(u16 value) { _value2 = value; }
    const ZelString& text3() const { return _text3; }
    void setText3(const ZelString& text) { _text3 = text; }
    const ZelString& text4() const { return _text4; }
    void setText4(const ZelString& text) { _text4 = text; }
    const ZelNatInfo& natInfo() const { return _natInfo; }
    ZelNatInfo& natInfo() { return _natInfo; }
    const u8* bytes6() const { return _bytes6; }
    void setBytes6(const u8 (&bytes)[BYTES6_COUNT]);
    const SocketAddress& relayAddress() const { return _relayAddress; }
    SocketAddress& relayAddress() { return _relayAddress; }
    const SocketAddress& address8() const { return _address8; }
    SocketAddress& address8() { return _address8; }
    const SocketAddress& address9() const { return _address9; }
    SocketAddress& address9() { return _address9; }
    const ZelString& text10() const { return _text10; }
    void setText10(const ZelString& text) { _text10 = text; }
    const ZelString& text11() const { return _text11; }
    void setText11(const ZelString& text) { _text11 = text; }
    bool flag12() const { return _flag12; }
    void setFlag12(bool flag) { _flag12 = flag; }
    const ZelSkivKey& key() const { return _key; }
    ZelSkivKey& key() { return _key; }
    const std::vector<u8>& byteList14() const { return _byteList14; }
    void setByteList14(const std::vector<u8>& bytes) { _byteList14 = bytes; }
    const ZelString& text15() const { return _text15; }
    void setText15(const ZelString& text) { _text15 = text; }
    const ZelString& text16() const { return _text16; }
    void setText16(const ZelString& text) { _text16 = text; }
    u8 byte17() const { return _byte17; }
    void setByte17(u8 value) { _byte17 = value; }
    const ZelString& text18() const { return _text18; }
    void setText18(const ZelString& text) { _text18 = text; }
    u8 byte19() const { return _byte19; }
    void setByte19(u8 value) { _byte19 = value; }
    u32 version() const { return _version; }
    void setVersion(u32 version) { _version = version; }

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    // Keys absent from the archive leave their fields as they were, except the byte list, which
    // is emptied first.
    void readFrom(ZelArchive& archive) override;

private:
    ZelString _text1;
    u16 _value2 = 0;
    ZelString _text3;
    ZelString _text4;
    ZelNatInfo _natInfo;
    u8 _bytes6[BYTES6_COUNT] = {0, 0, 0, 0, 0, 0};
    SocketAddress _relayAddress;
    SocketAddress _address8;
    SocketAddress _address9;
    ZelString _text10;
    ZelString _text11;
    bool _flag12 = false;
    ZelSkivKey _key;
    std::vector<u8> _byteList14;
    ZelString _text15;
    ZelString _text16;
    u8 _byte17 = 0;
    ZelString _text18;
    u8 _byte19 = 255;
    u32 _version = 257;
};

} // namespace Tavo
