#pragma once
// Helpers for the device-model tests: archives over memory streams, byte vectors written as hex,
// hand-built archives item by item (as an older or foreign peer would send them).
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelString.h"
#include "support/ByteVectors.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tavo::Testing {

using KestromTest::Bytes;
using KestromTest::contents;
using KestromTest::hex;

// The stream form of an object.
inline Bytes streamForm(const ZelObject& object)
{
    ZelMemoryStream stream(64, true);
    object.writeTo(stream);
    return contents(stream);
}

// A stream whose readable end is exactly the end of bytes.
class ByteStream {
public:
    explicit ByteStream(Bytes bytes)
        : _bytes(std::move(bytes))
        , _stream(_bytes.empty() ? nullptr : _bytes.data(), static_cast<u32>(_bytes.size()),
              static_cast<u32>(_bytes.size()))
    {
    }
    ZelMemoryStream& stream() { return _stream; }
    u32 position() const { return _stream.position(); }

private:
    Bytes _bytes;
    ZelMemoryStream _stream;
};

// An object whose archive form is whatever the function writes: builds containers item by item.
class Items : public ZelObject {
public:
    explicit Items(std::function<void(ZelArchive&)> write)
        : _write(std::move(write))
    {
    }
    ~Items() override { }
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override { _write(archive); }

private:
    std::function<void(ZelArchive&)> _write;
};

// A new archive to write into; reopen() gives a reader over the bytes written.
class ArchiveBuffer {
public:
    ArchiveBuffer()
        : _stream(256, true)
    {
        _archive.attach(_stream, true);
    }
    ZelArchive& archive() { return _archive; }
    Bytes bytes() const { return contents(_stream); }
    std::string dump() const { return _archive.toString().toUtf8(); }

private:
    ZelMemoryStream _stream;
    ZelArchive _archive;
};

class ArchiveReader {
public:
    explicit ArchiveReader(Bytes bytes)
        : _bytes(std::move(bytes))
        , _stream(_bytes.data(), static_cast<u32>(_bytes.size()), static_cast<u32>(_bytes.size()))
    {
        _archive.attach(_stream, false);
    }
    ZelArchive& archive() { return _archive; }

private:
    Bytes _bytes;
    ZelMemoryStream _stream;
    ZelArchive _archive;
};

// An archive holding one object under key.
inline Bytes archiveWith(u8 key, const ZelObject& object)
{
    ArchiveBuffer buffer;
    buffer.archive().writeObject(key, object);
    return buffer.bytes();
}

inline std::string dumpOf(u8 key, const ZelObject& object)
{
    ArchiveBuffer buffer;
    buffer.archive().writeObject(key, object);
    return buffer.dump();
}

// Reads the object under key of an archive built by write.
inline void readArchive(u8 key, ZelObject& object, const std::function<void(ZelArchive&)>& write)
{
    ArchiveReader reader(archiveWith(key, Items(write)));
    reader.archive().readObject(key, object);
}

// A number array written item by item, its count free to lie.
inline void writeForgedArray(ZelArchive& archive, u8 key, u32 count, const Bytes& data)
{
    archive.writeObject(key, Items([&](ZelArchive& a) {
        a.writeUInt32(1, count);
        a.writeBinary(2, data.data(), static_cast<u32>(data.size()));
    }));
}

} // namespace Tavo::Testing
