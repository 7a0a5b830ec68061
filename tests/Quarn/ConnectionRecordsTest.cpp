// Connection records: archive and stream forms against bytes laid out by hand, peer archives
// with bad counts, the login form's limits, and the framework's exceptions.
#include "Quarn/Ostrel/ConnectInfo.h"
#include "Quarn/Ostrel/InvalidHandleException.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Ostrel/LoginInfoEx.h"
#include "Quarn/Ostrel/NullPacketAnalyzerException.h"
#include "Quarn/Ostrel/QueueOverflowException.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "Quarn/Ostrel/UnsupportedPacketTypeException.h"
#include "Quarn/Ostrel/ZelSkivProxyConnectionInfo.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelRangeException.h"
#include "support/ByteVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Tavo;

namespace {

using namespace KestromTest;

// The left operand is taken by value, extended and returned, so chains such as archiveHeader(30) +
// archiveItem(...) build one vector from left to right.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A minimal writer of the archive format for peer input: items are appended in order and
// chained into the open container.
class RawArchive {
public:
    // Offset 20 is treated as the root container. When the first top-level item is linked, its
    // first-child field at 26 is patched, replacing the 0 given to archiveHeader.
    RawArchive()
        : _bytes(archiveHeader(0))
    {
        _open.push_back(20);
    }

    // The data size goes in the item header, followed by the data itself. The next field starts at
    // 0 and is patched only if a sibling follows.
    void value(u8 key, u8 type, const Bytes& data)
    {
        link(append(archiveItem(key, type, 0, static_cast<u32>(data.size())) + data));
    }
    // The container starts with no child, and items written after it link into it until close().
    void open(u8 key)
    {
        const u32 at = append(archiveItem(key, 0, 0, 0));
        link(at);
        _open.push_back(at);
    }
    // Closing only stops linking into the container; the bytes of the items are already in place.
    void close() { _open.pop_back(); }
    // The count at key 1 is written as given rather than taken from data.size(), so tests can
    // write counts that disagree with the data.
    void u8Array(u8 key, const Bytes& data, u32 count)
    {
        open(key);
        value(1, 7, le32(count));
        value(2, 12, data);
        close();
    }
    // Each UTF-16 unit becomes two little-endian bytes, and the count is the number of units, not
    // bytes.
    void u16Array(u8 key, const std::u16string& units)
    {
        Bytes data;
        for (char16_t u : units)
            data = data + le16(u);
        open(key);
        value(1, 7, le32(static_cast<u32>(units.size())));
        value(2, 12, data);
        close();
    }
    // A text is a UINT16 byte length at key 1. The data item at key 2 is left out when the text is
    // empty.
    void text(u8 key, const std::string& utf8)
    {
        open(key);
        value(1, 5, le16(static_cast<u16>(utf8.size())));
        if (!utf8.empty())
            value(2, 12, Bytes(utf8.begin(), utf8.end()));
        close();
    }
    const Bytes& bytes() const { return _bytes; }

private:
    // Returns the offset where b starts, which serves as the item's address in later links.
    u32 append(const Bytes& b)
    {
        const u32 at = static_cast<u32>(_bytes.size());
        _bytes = _bytes + b;
        return at;
    }
    void put32(u32 at, u32 v) { std::memcpy(&_bytes[at], le32(v).data(), 4); }
    // The first item in a container goes into the container's first-child field (+6); each later
    // item goes into the previous sibling's next field (+2). For example, the first top-level
    // item's offset is written at 26.
    void link(u32 at)
    {
        const u32 container = _open.back();
        auto last = _last.find(container);
        if (last == _last.end())
            put32(container + 6, at);
        else
            put32(last->second + 2, at);
        _last[container] = at;
    }

    Bytes _bytes;
    // Stack of offsets of the containers still open; new items link into the top one.
    std::vector<u32> _open;
    // Last item linked so far in each container, keyed by the container's offset.
    std::map<u32, u32> _last;
};

// Serializes into a memory stream and returns exactly the bytes written, no more.
template <class T> Bytes written(const T& object)
{
    ZelMemoryStream stream(256, true);
    ZelArchive archive;
    archive.attach(stream, true);
    object.writeTo(archive);
    return Bytes(stream.buffer(), stream.buffer() + stream.size());
}

// bytes is taken by value, so the stream reads from this local copy for as long as the read runs.
template <class T> void readInto(T& object, Bytes bytes)
{
    ZelMemoryStream stream(bytes.data(), static_cast<u32>(bytes.size()), static_cast<u32>(bytes.size()));
    ZelArchive archive;
    archive.attach(stream, false);
    object.readFrom(archive);
}

// The server's record, laid out item by item:
//   30 PATH 1 -> first child 40, next 70
//   40 UINT32 1 = 6 (next 54); 54 BINARY 2, 6 bytes
//   70 INT32 2 = -2 (next 84)
//   84 PATH 3 -> first child 94; 94 UINT32 1 = 9 (next 108); 108 BINARY 2, 18 bytes
const Bytes serverInfoBytes = archiveHeader(30) + archiveItem(1, 0, 70, 40) + archiveItem(1, 7, 54, 4)
    + le32(6) + archiveItem(2, 12, 0, 6) + Bytes {1, 2, 3, 4, 5, 6} + archiveItem(2, 6, 84, 4)
    + le32(0xFFFFFFFE) + archiveItem(3, 0, 0, 94) + archiveItem(1, 7, 108, 4) + le32(9)
    + archiveItem(2, 12, 0, 18) + Bytes {'A', 0, 'B', 0} + Bytes(14, 0);

TEST(ServerNetworkInfoTest, ArchiveFormMatchesTheLayoutByHand)
{
    // The last item starts at 108, with a 10-byte header and 18 data bytes, so the layout ends at
    // 136.
    ASSERT_EQ(serverInfoBytes.size(), 136u);
    ServerNetworkInfo info;
    info.setServerId({1, 2, 3, 4, 5, 6});
    info.setSecurityMode(-2);
    info.setShortName(u"AB");
    // The name "AB" is written as nine UTF-16 units (18 bytes), padded with zeros and with a count
    // of 9.
    EXPECT_EQ(written(info), serverInfoBytes);

    ServerNetworkInfo back;
    readInto(back, serverInfoBytes);
    EXPECT_EQ(Bytes(back.serverId(), back.serverId() + 6), (Bytes {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(back.securityMode(), -2);
    EXPECT_EQ(back.shortName(), ZelString(u"AB"));
    // clear() zeroes the mode, empties the name and zeroes all six identifier bytes.
    back.clear();
    EXPECT_EQ(back.securityMode(), 0);
    EXPECT_TRUE(back.shortName().isEmpty());
    EXPECT_EQ(Bytes(back.serverId(), back.serverId() + 6), Bytes(6, 0));
}

TEST(ServerNetworkInfoTest, PeerArraysAreCutToTheirFields)
{
    RawArchive a;
    // From eight identifier bytes only the first six are kept, and a 12-unit name keeps nine
    // units; setShortName cuts names the same way.
    a.u8Array(1, {1, 2, 3, 4, 5, 6, 7, 8}, 8);
    a.value(2, 6, le32(3));
    a.u16Array(3, u"ABCDEFGHIJKL");
    ServerNetworkInfo info;
    readInto(info, a.bytes());
    EXPECT_EQ(Bytes(info.serverId(), info.serverId() + 6), (Bytes {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(info.securityMode(), 3);
    EXPECT_EQ(info.shortName(), ZelString(u"ABCDEFGHI"));
    info.setShortName(u"ABCDEFGHIJKL");
    EXPECT_EQ(info.shortName(), ZelString(u"ABCDEFGHI"));

    // Without key 3 the name stays; a shorter key 3 replaces all of it.
    RawArchive noName;
    noName.u8Array(1, Bytes(6, 9), 6);
    readInto(info, noName.bytes());
    EXPECT_EQ(info.shortName(), ZelString(u"ABCDEFGHI"));
    RawArchive shortName;
    shortName.u16Array(3, u"XY");
    readInto(info, shortName.bytes());
    EXPECT_EQ(info.shortName(), ZelString(u"XY"));
}

TEST(ServerNetworkInfoTest, MalformedPeerArchivesFailInAnOrderlyWay)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    RawArchive shortId;
    shortId.u8Array(1, {1, 2, 3, 4}, 4);
    RawArchive unsignedMode; // key 2 is INT32 on the wire
    unsignedMode.u8Array(1, Bytes(6, 1), 6);
    unsignedMode.value(2, 7, le32(3));
    RawArchive hugeCount;
    hugeCount.u8Array(1, Bytes(6, 1), 6);
    hugeCount.open(3);
    // A count of 0x40000000 units against only 18 data bytes must be refused rather than trusted
    // to size a read.
    hugeCount.value(1, 7, le32(0x40000000));
    hugeCount.value(2, 12, Bytes(18, 0));
    hugeCount.close();
    const Case cases[] = {
        {"identifier shorter than 6 bytes", shortId.bytes()},
        {"security mode as UINT32", unsignedMode.bytes()},
        {"name count far beyond its bytes", hugeCount.bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerNetworkInfo info;
        EXPECT_THROW(readInto(info, c.bytes), ZelException);
    }
}

// Sets every field to a value that differs from its default, so copies and round trips can be
// compared field by field.
ZelSkivProxyConnectionInfo filledRelay()
{
    ZelSkivProxyConnectionInfo r;
    r.setText1(u"one");
    r.setValue2(0xBEEF);
    r.setText3(u"three");
    r.setText4(u"four");
    r.natInfo().setVersion(300);
    r.natInfo().setNatType(5);
    r.natInfo().setPortMapping(2);
    r.setBytes6({6, 5, 4, 3, 2, 1});
    r.relayAddress().resolve(u"10.1.2.3", 5000);
    r.address8().resolve(u"10.8.8.8", 8);
    r.address9().resolve(u"10.9.9.9", 9);
    r.setText10(u"ten");
    r.setText11(u"eleven");
    r.setFlag12(true);
    r.key().setVersion(512);
    r.key().setKeyText(u"s3cret-key");
    r.setByteList14({14, 15, 16});
    r.setText15(u"192.168.0.15");
    r.setText16(u"192.168.0.16");
    r.setByte17(0xAB);
    r.setText18(u"eighteen");
    r.setByte19(19);
    // 0x10000 differs from the default version of 257.
    r.setVersion(0x10000);
    return r;
}

// Compares every field, including each address's text and port, the relay address's unset state,
// and the nested NAT and key records.
void expectSameRelay(const ZelSkivProxyConnectionInfo& a, const ZelSkivProxyConnectionInfo& b)
{
    EXPECT_EQ(a.text1(), b.text1());
    EXPECT_EQ(a.value2(), b.value2());
    EXPECT_EQ(a.text3(), b.text3());
    EXPECT_EQ(a.text4(), b.text4());
    EXPECT_EQ(a.natInfo().version(), b.natInfo().version());
    EXPECT_EQ(a.natInfo().natType(), b.natInfo().natType());
    EXPECT_EQ(a.natInfo().portMapping(), b.natInfo().portMapping());
    EXPECT_EQ(Bytes(a.bytes6(), a.bytes6() + 6), Bytes(b.bytes6(), b.bytes6() + 6));
    EXPECT_EQ(a.relayAddress().addressText(), b.relayAddress().addressText());
    EXPECT_EQ(a.relayAddress().port(), b.relayAddress().port());
    EXPECT_EQ(a.relayAddress().isUnset(), b.relayAddress().isUnset());
    EXPECT_EQ(a.address8().addressText(), b.address8().addressText());
    EXPECT_EQ(a.address8().port(), b.address8().port());
    EXPECT_EQ(a.address9().addressText(), b.address9().addressText());
    EXPECT_EQ(a.address9().port(), b.address9().port());
    EXPECT_EQ(a.text10(), b.text10());
    EXPECT_EQ(a.text11(), b.text11());
    EXPECT_EQ(a.flag12(), b.flag12());
    EXPECT_EQ(a.key().version(), b.key().version());
    EXPECT_EQ(a.key().keyText(), b.key().keyText());
    EXPECT_EQ(a.byteList14(), b.byteList14());
    EXPECT_EQ(a.text15(), b.text15());
    EXPECT_EQ(a.text16(), b.text16());
    EXPECT_EQ(a.byte17(), b.byte17());
    EXPECT_EQ(a.text18(), b.text18());
    EXPECT_EQ(a.byte19(), b.byte19());
    EXPECT_EQ(a.version(), b.version());
}

TEST(RelayRecordTest, DefaultsAndCopies)
{
    ZelSkivProxyConnectionInfo r;
    // The defaults are version 257, 255 for byte19, an unset relay address and version 256 in both
    // nested records.
    EXPECT_EQ(r.version(), 257u);
    EXPECT_EQ(r.byte19(), 255);
    EXPECT_EQ(r.byte17(), 0);
    EXPECT_EQ(r.value2(), 0);
    EXPECT_EQ(Bytes(r.bytes6(), r.bytes6() + 6), Bytes(6, 0));
    EXPECT_FALSE(r.flag12());
    EXPECT_TRUE(r.byteList14().empty());
    EXPECT_TRUE(r.relayAddress().isUnset());
    EXPECT_EQ(r.natInfo().version(), 256u);
    EXPECT_EQ(r.key().version(), 256u);
    EXPECT_TRUE(r.key().keyText().isEmpty());

    const ZelSkivProxyConnectionInfo filled = filledRelay();
    ZelSkivProxyConnectionInfo copy(filled);
    expectSameRelay(copy, filled);
    r = filled;
    expectSameRelay(r, filled);
}

TEST(RelayRecordTest, WriterUsesTheKeysAndItemTypesOfTheRecord)
{
    const Bytes bytes = written(filledRelay());
    ZelMemoryStream stream(
        const_cast<u8*>(bytes.data()), static_cast<u32>(bytes.size()), static_cast<u32>(bytes.size()));
    ZelArchive archive;
    archive.attach(stream, false);
    // key, item type (0 container), data size of value items
    const struct {
        u8 key;
        u8 type;
        u32 size;
    } items[] = {{1, 0, 0}, {2, 5, 2}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0},
        {9, 0, 0}, {10, 0, 0}, {11, 0, 0}, {12, 1, 1}, {13, 0, 0}, {14, 0, 0}, {15, 0, 0}, {16, 0, 0},
        {17, 3, 1}, {18, 0, 0}, {19, 3, 1}, {20, 7, 4}};
    for (const auto& item : items) {
        SCOPED_TRACE(int(item.key));
        u8 type = 99;
        u32 size = 0;
        ASSERT_TRUE(archive.hasItem(item.key, &type, &size));
        EXPECT_EQ(type, item.type);
        if (item.type != 0) {
            EXPECT_EQ(size, item.size);
        }
    }
    // Keys 6 and 14 are arrays whose counts equal the six fixed bytes and the three-byte list.
    EXPECT_EQ(archive.readArrayCount(6), 6u);
    EXPECT_EQ(archive.readArrayCount(14), 3u);
    // Nothing is written past key 20.
    EXPECT_FALSE(archive.hasItem(21));

    // An empty byte list is not written at all.
    ZelSkivProxyConnectionInfo empty = filledRelay();
    empty.setByteList14({});
    const Bytes without = written(empty);
    ZelMemoryStream s2(
        const_cast<u8*>(without.data()), static_cast<u32>(without.size()), static_cast<u32>(without.size()));
    ZelArchive a2;
    a2.attach(s2, false);
    EXPECT_FALSE(a2.hasItem(14));
    EXPECT_TRUE(a2.hasItem(15));
}

// Each key is written by hand with its item type, and the reader must put each one in its own
// field.
TEST(RelayRecordTest, ReaderTakesEachKeyIntoItsField)
{
    RawArchive a;
    a.text(1, "t1");
    a.value(2, 5, le16(0x1234));
    a.text(3, "t3");
    a.text(4, "same");
    a.open(5);
    a.value(1, 7, le32(9));
    // Inside the NAT container, key 1 is the version and keys 2 and 3 are the type and the port
    // mapping.
    a.value(2, 3, {7});
    a.value(3, 3, {4});
    a.close();
    // Seven bytes for a six-byte field: only the first six are kept.
    a.u8Array(6, {1, 2, 3, 4, 5, 6, 7}, 7);
    a.open(7);
    a.text(1, "10.0.0.7");
    a.value(2, 5, le16(7000));
    a.close();
    // Address 8 gets only a port; key 9 is absent, so address 9 stays unset.
    a.open(8);
    a.value(2, 5, le16(8));
    a.close();
    a.text(10, "t10");
    a.text(11, "\xC3\xA9"); // UTF-8 e acute
    a.value(12, 1, {1});
    a.open(13);
    a.value(1, 7, le32(2));
    a.text(2, "k");
    a.close();
    a.u8Array(14, {0xEE, 0xFF}, 2);
    a.text(15, "10.0.0.15");
    a.text(16, "same");
    a.value(17, 3, {0x42});
    a.text(18, "t18");
    a.value(19, 3, {0});
    a.value(20, 7, le32(258));

    ZelSkivProxyConnectionInfo r;
    readInto(r, a.bytes());
    EXPECT_EQ(r.text1(), ZelString(u"t1"));
    EXPECT_EQ(r.value2(), 0x1234);
    EXPECT_EQ(r.text3(), ZelString(u"t3"));
    EXPECT_EQ(r.text4(), ZelString(u"same"));
    EXPECT_EQ(r.natInfo().version(), 9u);
    EXPECT_EQ(r.natInfo().natType(), 7);
    EXPECT_EQ(r.natInfo().portMapping(), 4);
    EXPECT_EQ(Bytes(r.bytes6(), r.bytes6() + 6), (Bytes {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.relayAddress().addressText(), ZelString(u"10.0.0.7"));
    EXPECT_EQ(r.relayAddress().port(), 7000);
    EXPECT_EQ(r.address8().port(), 8);
    EXPECT_TRUE(r.address9().isUnset());
    EXPECT_EQ(r.text10(), ZelString(u"t10"));
    EXPECT_EQ(r.text11(), ZelString(u"\u00E9"));
    EXPECT_TRUE(r.flag12());
    EXPECT_EQ(r.key().version(), 2u);
    EXPECT_EQ(r.key().keyText(), ZelString(u"k"));
    EXPECT_EQ(r.byteList14(), (Bytes {0xEE, 0xFF}));
    EXPECT_EQ(r.text15(), ZelString(u"10.0.0.15"));
    EXPECT_EQ(r.text16(), ZelString(u"same"));
    EXPECT_EQ(r.byte17(), 0x42);
    EXPECT_EQ(r.text18(), ZelString(u"t18"));
    EXPECT_EQ(r.byte19(), 0);
    EXPECT_EQ(r.version(), 258u);

    // Round trip of a fully set record.
    const ZelSkivProxyConnectionInfo filled = filledRelay();
    ZelSkivProxyConnectionInfo back;
    readInto(back, written(filled));
    expectSameRelay(back, filled);
}

// Reading empties the byte list even when key 14 is absent, while the other absent keys keep the
// values from filledRelay.
TEST(RelayRecordTest, AbsentKeysKeepTheirFieldsExceptTheByteList)
{
    RawArchive a;
    a.value(17, 3, {9});
    ZelSkivProxyConnectionInfo r = filledRelay();
    readInto(r, a.bytes());
    EXPECT_TRUE(r.byteList14().empty()) << "the list is emptied even when key 14 is absent";
    EXPECT_EQ(r.byte17(), 9);
    EXPECT_EQ(r.text18(), ZelString(u"eighteen"));
    EXPECT_EQ(r.version(), 0x10000u);
    EXPECT_EQ(r.key().keyText(), ZelString(u"s3cret-key"));
}

TEST(RelayRecordTest, RelayHandshakeArchivesWithBadCountsFailInAnOrderlyWay)
{
    struct Case {
        const char* name;
        RawArchive archive;
    };
    // Each case's archive is built in place in the vector.
    std::vector<Case> cases(5);
    cases[0].name = "byte list count far beyond its data";
    cases[0].archive.u8Array(14, {1, 2, 3}, 1000000);
    cases[1].name = "byte list count of 4 GiB";
    cases[1].archive.u8Array(14, {1, 2, 3}, 0xFFFFFFFF);
    cases[2].name = "byte list without its data item";
    cases[2].archive.open(14);
    cases[2].archive.value(1, 7, le32(3));
    cases[2].archive.close();
    cases[3].name = "six bytes that are two";
    cases[3].archive.u8Array(6, {1, 2}, 2);
    cases[4].name = "relay port of the wrong type";
    cases[4].archive.open(7);
    cases[4].archive.value(2, 7, le32(80));
    cases[4].archive.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZelSkivProxyConnectionInfo r;
        // Counts larger than their data, a missing data item, a short six-byte field and a
        // mistyped port must each throw ZelException.
        EXPECT_THROW(readInto(r, c.archive.bytes()), ZelException);
    }
}

TEST(RelayRecordTest, KeyTextNeverReachesATextForm)
{
    const ZelSkivProxyConnectionInfo r = filledRelay();
    // The key text appears in neither the relay's nor the key's text form.
    const std::string texts = r.toString().toUtf8() + r.key().toString().toUtf8();
    EXPECT_EQ(texts.find("s3cret"), std::string::npos);
    LoginInfoEx login;
    login.setUser(u"admin");
    login.setPassword(u"pa55word");
    EXPECT_TRUE(login.toString().isEmpty());
    // The login record prints nothing and writes an archive with no items.
    EXPECT_EQ(written(login), archiveHeader(0)) << "the login record writes nothing";
    login.clear();
    EXPECT_TRUE(login.user().isEmpty());
    EXPECT_TRUE(login.password().isEmpty());
}

TEST(NatInfoTest, NamesAndDescription)
{
    const std::pair<u8, const char16_t*> types[] = {{0, u"Unknown"}, {1, u"Open Internet"}, {2, u"Full Cone"},
        {3, u"Restricted Cone"}, {4, u"Port Restricted Cone"}, {5, u"Symmetric"},
        {6, u"Symmetric UDP Firewall"}, {7, u"UDP Blocked"}, {8, u"Discovery Failed"}, {9, u""}, {255, u""}};
    // Unknown values map to an empty name; NAT types 9 and 255 have no name.
    for (auto [value, name] : types)
        EXPECT_EQ(ZelNatInfo::natTypeName(value), ZelString(name)) << int(value);
    // Mapping values 3 and 5 have no name, while 4 does.
    const std::pair<u8, const char16_t*> mappings[]
        = {{0, u"None"}, {1, u"Port Forwarding"}, {2, u"UPnP"}, {3, u""}, {4, u"NAT PMP"}, {5, u""}};
    for (auto [value, name] : mappings)
        EXPECT_EQ(ZelNatInfo::portMappingName(value), ZelString(name)) << int(value);

    ZelNatInfo nat;
    nat.setNatType(9);
    nat.setPortMapping(3);
    // Empty names still leave the labels and the separator in place.
    EXPECT_EQ(nat.description(), ZelString(u"Type: , Port mapping: "));
    nat.setNatType(4);
    nat.setPortMapping(4);
    EXPECT_EQ(
        ZelString::formatted(u"%@", &nat), ZelString(u"Type: Port Restricted Cone, Port mapping: NAT PMP"));
}

TEST(NatInfoTest, StreamAndArchiveForms)
{
    ZelNatInfo nat;
    nat.setNatType(2);
    nat.setPortMapping(4);
    ZelMemoryStream stream(16, true);
    nat.writeTo(static_cast<ZelStream&>(stream));
    EXPECT_EQ(
        Bytes(stream.buffer(), stream.buffer() + stream.size()), (Bytes {0x00, 0x01, 0x00, 0x00, 2, 4}));
    stream.seek(0);
    ZelNatInfo back;
    back.readStream(stream);
    EXPECT_EQ(back.version(), 256u);
    EXPECT_EQ(back.natType(), 2);
    EXPECT_EQ(back.portMapping(), 4);

    // 30 UINT32 1 = 256 (next 44); 44 UINT8 2 = 2 (next 55); 55 UINT8 3 = 4
    const Bytes expected = archiveHeader(30) + archiveItem(1, 7, 44, 4) + le32(256) + archiveItem(2, 3, 55, 1)
        + Bytes {2} + archiveItem(3, 3, 0, 1) + Bytes {4};
    EXPECT_EQ(written(nat), expected);
    ZelNatInfo fromArchive;
    // The version is set to 1 first, so the read visibly replaces it with the stored 256.
    fromArchive.setVersion(1);
    readInto(fromArchive, expected);
    EXPECT_EQ(fromArchive.version(), 256u);
    EXPECT_EQ(fromArchive.natType(), 2);
    EXPECT_EQ(fromArchive.portMapping(), 4);
}

TEST(SkivKeyTest, StreamForm)
{
    ZelSkivKey key;
    key.setVersion(0x0102);
    key.setKeyText(u"k\u00E9");
    ZelMemoryStream stream(16, true);
    key.writeTo(static_cast<ZelStream&>(stream));
    EXPECT_EQ(Bytes(stream.buffer(), stream.buffer() + stream.size()),
        (Bytes {0x02, 0x01, 0x00, 0x00, 0x03, 0x00, 'k', 0xC3, 0xA9}));
    stream.seek(0);
    ZelSkivKey back;
    back.readFrom(static_cast<ZelStream&>(stream));
    EXPECT_EQ(back.version(), 0x0102u);
    EXPECT_EQ(back.keyText(), ZelString(u"k\u00E9"));
}

// The user keeps at most 16 bytes and the password 64. A multi-byte character that would cross the
// limit is dropped whole, and set() leaves the result field alone.
TEST(LoginCredentialsTest, FieldsKeepAtMost16And64Bytes)
{
    const struct {
        const char* name;
        std::string user;
        std::string password;
        std::string keptUser;
        std::string keptPassword;
    } cases[] = {
        {"longer than the fields", std::string(20, 'u'), std::string(70, 'p'), std::string(16, 'u'),
            std::string(64, 'p')},
        {"exactly the fields", std::string(16, 'a'), std::string(64, 'b'), std::string(16, 'a'),
            std::string(64, 'b')},
        {"short", "admin", "1234", "admin", "1234"},
        {"empty", "", "", "", ""},
        // A two-byte character across the limit is left out whole.
        {"cut inside a character", std::string(15, 'x') + "\xC3\xA9", std::string(63, 'y') + "\xC3\xA9",
            std::string(15, 'x'), std::string(63, 'y')},
        {"character ending at the limit", std::string(14, 'x') + "\xC3\xA9" + "z",
            std::string(62, 'y') + "\xC3\xA9z", std::string(14, 'x') + "\xC3\xA9",
            std::string(62, 'y') + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginCredentials login;
        login.setResult(7);
        login.set(c.user.c_str(), c.password.c_str());
        EXPECT_EQ(std::string(login.user()), c.keptUser);
        EXPECT_EQ(std::string(login.password()), c.keptPassword);
        EXPECT_EQ(login.result(), 7);
    }
    LoginCredentials login;
    login.set("admin", "secret");
    // A null password is stored as an empty text.
    login.setPassword(nullptr);
    EXPECT_STREQ(login.password(), "");
    login.setResult(3);
    login.clear();
    EXPECT_STREQ(login.user(), "");
    EXPECT_EQ(login.result(), 0);
}

TEST(ConnectInfoTest, ConstructorsAndCopies)
{
    const ConnectInfo empty;
    EXPECT_TRUE(empty.host().isEmpty());
    EXPECT_EQ(empty.port(), 0);
    EXPECT_EQ(empty.versionInfo()._type, -1);
    EXPECT_EQ(empty.versionInfo()._model, 1);
    EXPECT_EQ(empty.versionInfo()._version, ZelString(u"0000"));
    // The four option fields all start at 0, so their sum is 0.
    EXPECT_EQ(empty.passwordIsHashed() + empty.option2() + empty.alternateHello() + empty.skipHello(), 0);
    EXPECT_EQ(empty.contextArg(), 0);
    EXPECT_EQ(empty.relay().version(), 257u);
    EXPECT_TRUE(empty.addressText().isEmpty());

    // The last five numbers fill passwordIsHashed, option2, alternateHello, skipHello and
    // contextArg, in that order.
    ConnectInfo info(u"10.0.0.1", 9000, u"admin", u"pw", VersionInfo(6, 22000, u"0100", 3), 1, 2, 3, 4, 5);
    EXPECT_EQ(info.host(), ZelString(u"10.0.0.1"));
    EXPECT_EQ(info.port(), 9000);
    EXPECT_EQ(info.user(), ZelString(u"admin"));
    EXPECT_EQ(info.password(), ZelString(u"pw"));
    EXPECT_EQ(info.versionInfo()._model, 22000);
    EXPECT_EQ(info.passwordIsHashed(), 1);
    EXPECT_EQ(info.option2(), 2);
    EXPECT_EQ(info.alternateHello(), 3);
    EXPECT_EQ(info.skipHello(), 4);
    EXPECT_EQ(info.contextArg(), 5);

    info.setVersionInfo(VersionInfo(2, 150, u"1203", 9));
    info.relay().relayAddress().resolve(u"10.9.8.7", 1);
    info.setAddressText(u"site");
    ConnectInfo copy;
    // Assignment copies the version info, the nested relay record, the address text and the
    // password.
    copy = info;
    EXPECT_EQ(copy.versionInfo()._type, 2);
    EXPECT_EQ(copy.versionInfo()._model, 150);
    EXPECT_EQ(copy.versionInfo()._version, ZelString(u"1203"));
    EXPECT_EQ(copy.versionInfo()._oem, 9);
    EXPECT_EQ(copy.relay().relayAddress().addressText(), ZelString(u"10.9.8.7"));
    EXPECT_EQ(copy.addressText(), ZelString(u"site"));
    EXPECT_EQ(copy.password(), ZelString(u"pw"));
}

TEST(OstrelExceptionTest, MessagesAndTheFamily)
{
    // Every exception in the family has code 0 and no data. The default message is the class name,
    // and a given text replaces it.
    const auto check = [](const OstrelException& e, const char16_t* message) {
        EXPECT_EQ(e.message(), ZelString(message));
        EXPECT_EQ(e.code(), 0);
        EXPECT_EQ(e.data(), nullptr);
    };
    check(OstrelException(), u"OstrelException");
    check(InvalidHandleException(u"CommonFacade::sessionByHandle"), u"CommonFacade::sessionByHandle");
    check(QueueOverflowException(u"CommonSession::sendPacket"), u"CommonSession::sendPacket");
    check(NullPacketAnalyzerException(u"ClientSession::packetAnalyzer"), u"ClientSession::packetAnalyzer");
    check(UnsupportedPacketTypeException(), u"UnsupportedPacketTypeException");
    try {
        throw QueueOverflowException(u"CommonSession::sendPacket");
    } catch (const OstrelException& e) {
        OstrelException copy(e);
        EXPECT_EQ(copy.message(), ZelString(u"CommonSession::sendPacket"));
    }
    // InvalidHandleException can be caught as a ZelException.
    EXPECT_THROW(throw InvalidHandleException(u"CommonFacade::disconnect"), ZelException);
}

} // namespace
