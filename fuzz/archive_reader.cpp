// Arbitrary bytes attached as a received archive and walked with every read the archive offers:
// any input must end in values or ZelExceptions, never a crash, a hang or a huge allocation.
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace Tavo;

namespace {

// A small record like the device model's: a number and a nested text.
class Element : public ZelObject {
public:
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Stores the number under key 1 and the text as a nested object under key 2; readFrom reads
    // the same keys back, which is what readObjects in readAll drives on fuzzed items.
    void writeTo(ZelArchive& ar) const override
    {
        ar.writeUInt32(1, _number);
        ar.writeObject(2, _text);
    }
    void readFrom(ZelArchive& ar) override
    {
        ar.readUInt32(1, _number);
        ar.readObject(2, _text);
    }

private:
    // Starts at zero, so elements that readObjects never fills still hold a defined value.
    u32 _number = 0;
    ZelString _text;
};

// Walks an attached archive depth first: each level probes every key, reads each present item in
// all forms, and enters path items; _keys holds the keys of the levels entered so far.
class Walker {
public:
    explicit Walker(ZelArchive& ar)
        : _ar(ar)
    {
    }

    void walkFromRoot()
    {
        // Printing is tried on its own, so a throw from it does not stop the key walk.
        attempt([&] { _ar.toString(); });
        walk();
    }

private:
    void walk()
    {
        // The counter is u32 so the loop can reach 256 and end; a u8 counter would wrap to 0 and
        // loop forever.
        for (u32 k = 0; k < 256; ++k) {
            const u8 key = static_cast<u8>(k);
            u8 type = 0;
            u32 size = 0;
            bool present = false;
            // hasItem also reports the stored type, which readAll uses to choose the binary,
            // object and path reads.
            attempt([&] { present = _ar.hasItem(key, &type, &size); });
            if (present)
                readAll(key, type);
        }
        // One absent-or-odd key through every read as well.
        readAll(0xFF, ZelArchive::BINARY);
    }

    // A failed read leaves the archive where it was, so the walk goes on.
    template <class F> void attempt(F&& f)
    {
        try {
            f();
        } catch (ZelException&) {
        }
    }

    // Every scalar read runs whatever the stored type, so mismatched types and sizes meet the
    // archive's checks; the object, array and path reads run only for PATH items.
    void readAll(u8 key, u8 type)
    {
        attempt([&] {
            bool b;
            _ar.readBool(key, b);
        });
        attempt([&] {
            i8 v;
            _ar.readInt8(key, v);
        });
        attempt([&] {
            u8 v;
            _ar.readUInt8(key, v);
        });
        attempt([&] {
            i16 v;
            _ar.readInt16(key, v);
        });
        attempt([&] {
            u16 v;
            _ar.readUInt16(key, v);
        });
        attempt([&] {
            i32 v;
            _ar.readInt32(key, v);
        });
        attempt([&] {
            u32 v;
            _ar.readUInt32(key, v);
        });
        attempt([&] {
            i64 v;
            _ar.readInt64(key, v);
        });
        attempt([&] {
            u64 v;
            _ar.readUInt64(key, v);
        });
        attempt([&] {
            float v;
            _ar.readFloat32(key, v);
        });
        attempt([&] {
            double v;
            _ar.readFloat64(key, v);
        });
        attempt([&] {
            // The buffer is sized from the size the archive declares, so readBinary is asked for
            // exactly that many bytes.
            const u32 size = _ar.readDataSize(key);
            _ar.readArrayDataPosition(key);
            if (type == ZelArchive::BINARY) {
                std::vector<u8> data(size);
                _ar.readBinary(key, data.data(), size);
            }
        });
        if (type != ZelArchive::PATH)
            return;
        attempt([&] {
            ZelString text;
            _ar.readObject(key, text);
        });
        attempt([&] {
            ZelMemoryStream stream(16, true);
            _ar.readObject(key, stream);
        });
        attempt([&] {
            ZelException e;
            _ar.readObject(key, e);
        });
        attempt([&] {
            // All three arrays are sized to the declared count before the typed array reads run.
            const u32 count = _ar.readArrayCount(key);
            std::vector<u32> words(count);
            std::vector<u16> halves(count);
            std::vector<u8> bytes(count);
            _ar.readUInt8Array(key, bytes.data(), 0, 0);
            _ar.readUInt16Array(key, halves.data(), 0, 0);
            _ar.readUInt32Array(key, words.data(), 0, 0);
        });
        attempt([&] {
            const u32 count = _ar.readArrayCount(key);
            std::vector<Element> elements(count);
            _ar.readObjects(key, elements.data(), 0, 0);
            // Only counts above 2 get the second call, which passes count / 2 and 1; for a count
            // of 7 that is 3 and 1.
            if (count > 2)
                _ar.readObjects(key, elements.data(), count / 2, 1);
        });
        // maxDepth bounds the recursion, so nested path items cannot recurse without end.
        if (_keys.size() < ZelArchive::maxDepth) {
            bool entered = false;
            attempt([&] {
                _ar.pathInto(key);
                entered = true;
            });
            // pathOut runs only after a successful pathInto, keeping enter and leave paired; the
            // parent's key loop then resumes at its own level.
            if (entered) {
                _keys.push_back(key);
                walk();
                _keys.pop_back();
                _ar.pathOut();
            }
        }
    }

    ZelArchive& _ar;
    std::vector<u8> _keys;
};

void readAs(const u8* data, u32 size, u8 byteOrder)
{
    // An exact-size copy, so any read past the received bytes is caught.
    std::unique_ptr<u8[]> bytes(new u8[size ? size : 1]);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    ZelMemoryStream stream(bytes.get(), size, size);
    stream.setByteOrder(byteOrder);
    ZelArchive ar;
    try {
        // Bytes that do not attach end this byte order; neither the walk nor the writes run.
        ar.attach(stream, false);
    } catch (ZelException&) {
        return;
    }
    Walker(ar).walkFromRoot();

    // Writes into a copy of the received archive: appends link into hostile chains.
    try {
        ZelMemoryStream copy(size + 64, true);
        copy.setByteOrder(byteOrder);
        copy.write(bytes.get(), size);
        // Rewinds after the copy's write, so attach starts at the first received byte.
        copy.seek(0);
        ZelArchive w;
        w.attach(copy, false);
        w.writeUInt8(1, 1);
        w.writeObject(250, Element());
        w.toString();
    } catch (ZelException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 64 KiB are skipped, which keeps the u32 casts exact and the copies small.
    if (size > (1u << 16))
        return 0;
    // Each input is read under byte order 0 and then 1.
    readAs(data, static_cast<u32>(size), 0);
    readAs(data, static_cast<u32>(size), 1);
    return 0;
}
