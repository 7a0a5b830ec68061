/*
 * Writes and reads the relay record as a keyed archive, one field per key in key order 1 to 20.
 * Reading takes no count from the peer on trust: the optional byte list is sized only after its
 * announced count matches the bytes actually stored under that key.
 */
#include "Quarn/Ostrel/ZelSkivProxyConnectionInfo.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"

#include <cstring>

namespace Tavo {

ZelSkivProxyConnectionInfo::ZelSkivProxyConnectionInfo() = default;

ZelSkivProxyConnectionInfo::~ZelSkivProxyConnectionInfo() = default;

// Takes exactly six bytes; the array reference type fixes the length at compile time.
void ZelSkivProxyConnectionInfo::setBytes6(const u8 (&bytes)[BYTES6_COUNT])
{
    std::memcpy(_bytes6, bytes, sizeof _bytes6);
}

void ZelSkivProxyConnectionInfo::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _text1);
    archive.writeUInt16(2, _value2);
    archive.writeObject(3, _text3);
    archive.writeObject(4, _text4);
    archive.writeObject(5, _natInfo);
    archive.writeUInt8Array(6, _bytes6, BYTES6_COUNT);
    archive.writeObject(7, _relayAddress);
    archive.writeObject(8, _address8);
    archive.writeObject(9, _address9);
    archive.writeObject(10, _text10);
    archive.writeObject(11, _text11);
    archive.writeBool(12, _flag12);
    archive.writeObject(13, _key);
    // An empty byte list writes no key 14 at all, which readFrom turns back into an empty list.
    if (!_byteList14.empty())
        archive.writeUInt8Array(14, _byteList14.data(), static_cast<u32>(_byteList14.size()));
    archive.writeObject(15, _text15);
    archive.writeObject(16, _text16);
    archive.writeUInt8(17, _byte17);
    archive.writeObject(18, _text18);
    archive.writeUInt8(19, _byte19);
    archive.writeUInt32(20, _version);
}

void ZelSkivProxyConnectionInfo::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _text1);
    archive.readUInt16(2, _value2);
    archive.readObject(3, _text3);
    archive.readObject(4, _text4);
    archive.readObject(5, _natInfo);
    // Reads at most the six bytes the field holds, starting at element 0.
    archive.readUInt8Array(6, _bytes6, 0, BYTES6_COUNT);
    archive.readObject(7, _relayAddress);
    archive.readObject(8, _address8);
    archive.readObject(9, _address9);
    archive.readObject(10, _text10);
    archive.readObject(11, _text11);
    archive.readBool(12, _flag12);
    archive.readObject(13, _key);
    // Cleared first so an archive without key 14 leaves the list empty rather than keeping earlier
    // contents.
    _byteList14.clear();
    if (archive.hasItem(14)) {
        const u32 count = archive.readArrayCount(14);
        // The count comes from the peer: it must match the bytes stored before it sizes anything.
        u8 type = 0;
        u32 stored = 0;
        archive.pathInto(14);
        // Looks inside key 14 for item 2 and takes its type and stored byte count; the path is
        // left again before the read below.
        const bool hasData = archive.hasItem(2, &type, &stored);
        archive.pathOut();
        // A nonzero count needs binary data of exactly that many bytes: a count of 5 over 3 stored
        // bytes throws Malformed before any vector is made. A zero count leaves the list empty.
        if (count != 0 && (!hasData || type != ZelArchive::BINARY || stored != count))
            throw ZelException(u"ZelSkivProxyConnectionInfo::readFrom", ZelArchive::Malformed);
        if (count != 0) {
            std::vector<u8> bytes(count);
            archive.readUInt8Array(14, bytes.data(), 0, count);
            // Swapped in only after the read returns, so a read that throws leaves the list empty.
            _byteList14.swap(bytes);
        }
    }
    archive.readObject(15, _text15);
    archive.readObject(16, _text16);
    archive.readUInt8(17, _byte17);
    archive.readObject(18, _text18);
    archive.readUInt8(19, _byte19);
    archive.readUInt32(20, _version);
}

} // namespace Tavo
