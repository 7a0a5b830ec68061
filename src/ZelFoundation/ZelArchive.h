#pragma once
// The tagged binary archive: a tree of keyed, typed items laid into a stream. Every container
// (PATH item) chains its children by absolute stream positions; writing an existing key
// overwrites its value in place, writing a new key appends an item and links it.
//
// Archives arrive from peers, so every position, size and count read from the bytes is checked
// against the bytes present before it is followed or used: links lie inside the archive and
// point forward (no loops), nesting is limited, and an archive whose tree holds more items than
// its bytes can hold (shared subtrees) is refused. These faults are ZelException code 8.
//
// Operations that enter containers themselves (number arrays, objects, object arrays, counts)
// leave the archive in the container they started in, also when they throw, so a caller that
// catches a failure reads on where it was.
#include "ZelFoundation/ZelObject.h"
#include "ZelFoundation/ZelString.h"

#include <array>
#include <cstddef>
#include <exception>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tavo {

class ZelStream;
class ZelMemoryStream;

class ZelArchive : public ZelObject {
public:
    // Item types; the names are those of the text dump.
    enum ItemType : u8 {
        PATH = 0,
        BOOL = 1,
        INT8 = 2,
        UINT8 = 3,
        INT16 = 4,
        UINT16 = 5,
        INT32 = 6,
        UINT32 = 7,
        INT64 = 8,
        UINT64 = 9,
        FLOAT32 = 10,
        FLOAT64 = 11,
        BINARY = 12,
    };

    // Exception codes (ZelException::code) beyond the ones the format itself defines.
    enum ErrorCode : i32 {
        BadMagic = 1,
        BadVersion = 2,
        BadHeader = 3,
        NoSuchPath = 4,
        MissingItem = 5,
        WrongType = 6,
        WrongSize = 7,
        // A position outside the archive, a backward link, nesting deeper than maxDepth, more
        // items than the bytes can hold, a count larger than the data present.
        Malformed = 8,
        // The archive is used before attach.
        NotAttached = 9,
    };

    static constexpr u32 magic = 0x63569147u;
    static constexpr u8 currentVersion = 1;
    static constexpr u32 headerSize = 30; // magic, version, reserved, root item header
    static constexpr u32 itemHeaderSize = 10;
    // Containers that may be entered below the root.
    static constexpr u32 maxDepth = 64;
    // Flat object arrays hold up to this many elements; longer ones are split into groups.
    static constexpr u32 maxFlatObjects = 254;
    static constexpr u32 objectsPerGroup = 255;
    static constexpr u32 maxObjects = 254u * 255u;

    // Told about writes; the archive calls nothing else on it.
    class Listener {
    public:
        virtual ~Listener();
        virtual void itemAdded(ZelArchive& archive, u8 key);
        virtual void itemUpdated(ZelArchive& archive, u8 key);
    };

    // Callback interface of scan. A scanner constructed with a value buffer (at least 8 bytes)
    // receives the values of numeric items; without one, value items are reported without value.
    class Scanner {
    public:
        explicit Scanner(void* valueBuffer = nullptr)
            : _value(valueBuffer)
        {
        }
        virtual ~Scanner();
        virtual void onBegin();
        virtual void onHeader(ZelArchive& archive);
        // value is null for a PATH, a BINARY and a scanner without buffer.
        virtual void onItem(u8 key, u8 type, const void* value);
        virtual void onEnd();

        // Nesting level of the item being reported, 0 for children of the root.
        u32 depth() const { return _depth; }

    protected:
        u32 _depth = 0;
        void* _value = nullptr;

        friend class ZelArchive;
    };

    ZelArchive();
    ~ZelArchive() override;

    // Starts the archive at the stream's position. create writes a new header there; otherwise
    // the header is read and checked (ZelException "ZelArchive::readHeader()" codes 1 to 3) and
    // the item tree is walked once to refuse malformed bytes (code 8).
    void attach(ZelStream& stream, bool create);
    bool isAttached() const { return _stream != nullptr; }
    ZelStream* stream() const { return _stream; }
    u32 base() const { return _base; }
    u8 version() const { return _version; }

    void setListener(Listener* listener) { _listener = listener; }
    Listener* listener() const { return _listener; }

    // Enters the child container with the key (ZelException "ZelArchive::pathInto" code 4 when
    // absent); pathOut leaves the current container and never leaves the root.
    void pathInto(u8 key);
    void pathOut();

    bool hasItem(u8 key, u8* type = nullptr, u32* size = nullptr);
    // False when absent; code 6 for another type, code 7 for another data size (a PATH matches
    // whatever its size). On true the stream stands at the item's data.
    bool findItem(u8 key, u8 type, u32 size);
    // Code 5 when the item is absent.
    u32 readDataSize(u8 key);
    // Offset from the base of the element bytes of a number array written in one go.
    u32 readArrayDataPosition(u8 key);
    // Element count of a number or object array.
    u32 readArrayCount(u8 key);

    // Typed reads answer false and leave the value untouched when the key is absent.
    bool readBool(u8 key, bool& value);
    bool readInt8(u8 key, i8& value);
    bool readUInt8(u8 key, u8& value);
    bool readInt16(u8 key, i16& value);
    bool readUInt16(u8 key, u16& value);
    bool readInt32(u8 key, i32& value);
    bool readUInt32(u8 key, u32& value);
    bool readInt64(u8 key, i64& value);
    bool readUInt64(u8 key, u64& value);
    bool readFloat32(u8 key, float& value);
    bool readFloat64(u8 key, double& value);
    // The stored size must equal size.
    bool readBinary(u8 key, void* buffer, u32 size);

    void writeBool(u8 key, bool value);
    void writeInt8(u8 key, i8 value);
    void writeUInt8(u8 key, u8 value);
    void writeInt16(u8 key, i16 value);
    void writeUInt16(u8 key, u16 value);
    void writeInt32(u8 key, i32 value);
    void writeUInt32(u8 key, u32 value);
    void writeFloat32(u8 key, float value);
    void writeBinary(u8 key, const void* data, u32 size);

    // Number arrays: a container holding item 1 UINT32 count and item 2 BINARY elements. Reads
    // take elements start to start + count - 1 (count 0 = to the end) into out; range errors are
    // ZelRangeException "read...Array".
    bool readUInt8Array(u8 key, u8* out, u32 start, u32 count);
    bool readUInt16Array(u8 key, u16* out, u32 start, u32 count);
    bool readUInt32Array(u8 key, u32* out, u32 start, u32 count);
    void writeUInt8Array(u8 key, const u8* data, u32 count);
    void writeUInt16Array(u8 key, const u16* data, u32 count);
    void writeUInt32Array(u8 key, const u32* data, u32 count);

    // An object as a container of its own items.
    bool readObject(u8 key, ZelObject& object);
    void writeObject(u8 key, const ZelObject& object);

    // Object arrays. The elements are objects, or shared references (pointers, shared_ptr,
    // unique_ptr) to objects, or the values of an ordered map; the pointee is written and read.
    // Up to 254 elements lie under keys 2 to n + 1; more are split into groups of 255 under
    // group keys 2, 3, ..., each holding keys 1 to 255. More than 64,770 elements are refused
    // (ZelRangeException "ZelArchive::writeObjects") before anything is written.
    template <class Iterator> void writeObjects(u8 key, Iterator first, Iterator last);
    // Fills out[0], out[1], ... with elements start to start + count - 1 (count 0 = to the
    // end); false when the key is absent. out must hold that many elements (size it with
    // readArrayCount). Range errors: ZelRangeException "ZelArchive::readObjects".
    template <class T> bool readObjects(u8 key, T* out, u32 start, u32 count);

    // Walks every item; restores the stream position unless an exception occurs.
    void scan(Scanner& scanner);
    // The text dump: "{", one line per item indented two blanks per level, "}".
    ZelString toString() const override;

private:
    struct ItemHeader {
        u32 _position = 0;
        u8 _key = 0;
        u8 _type = 0;
        u32 _next = 0;
        u32 _size = 0;
    };

    // One entered container with what is known of its chain: the first position of each key
    // (built by one walk on the first lookup) and its last child. Appends made while the
    // container is entered keep both current; nothing else changes a chain.
    struct Level {
        ItemHeader _container;
        ItemHeader _last;
        bool _lastKnown = false;
        bool _indexed = false;
        std::array<u32, 256> _first;
    };

    // Puts the path back to the depth it had at construction when an exception unwinds the
    // operation; a successful operation balances its own entries.
    class PathGuard {
    public:
        explicit PathGuard(ZelArchive& archive)
            : _archive(archive)
            , _depth(archive._depth)
            , _exceptions(std::uncaught_exceptions())
        {
        }
        ~PathGuard()
        {
            if (std::uncaught_exceptions() > _exceptions)
                _archive.restoreDepth(_depth);
        }
        PathGuard(const PathGuard&) = delete;
        PathGuard& operator=(const PathGuard&) = delete;

    private:
        ZelArchive& _archive;
        u32 _depth;
        int _exceptions;
    };

    Level& top();
    void restoreDepth(u32 depth);
    void index(Level& level);
    u64 readableEnd() const;
    u64 maxItems() const;
    [[noreturn]] void fail(const char16_t* message, i32 code) const;

    ItemHeader readItemHeader(u32 position);
    void writeItemHeader(const ItemHeader& header);
    void writeField(u32 position, u32 value);
    ItemHeader followLink(u32 from, u32 to);
    void readArchiveHeader(ItemHeader& root);
    void walk(u32 link, u32 from, u32 depth, u64& budget, Scanner* scanner, const char16_t* message);

    bool locate(u8 key, ItemHeader& found);
    bool find(u8 key, u8 type, u64 size, ItemHeader& found);
    void enter(const ItemHeader& container);
    void link(const ItemHeader& header);
    ItemHeader appendContainer(u8 key);
    void writeValue(u8 key, u8 type, const void* bytes, u32 size);
    template <class T> bool readScalar(u8 key, u8 type, T& value);
    template <class T> void writeScalar(u8 key, u8 type, T value);
    template <class T> bool readNumberArray(u8 key, T* out, u32 start, u32 count);
    template <class T> void writeNumberArray(u8 key, const T* data, u32 count);

    // Object-array steps that need no element type; their callers hold a PathGuard.
    void beginWriteObjects(u8 key, u64 count);
    void beginWriteGroup(u8 groupKey);
    void writeElement(u8 key, const ZelObject* object);
    bool beginReadObjects(u8 key, u32 start, u32 count, u32& stored, u32& toRead);

    template <class E> static const ZelObject* elementObject(const E& element);
    template <class E> static ZelObject* elementObject(E& element);

    ZelStream* _stream = nullptr;
    ZelMemoryStream* _memoryStream = nullptr;
    u32 _base = 0;
    u8 _version = currentVersion;
    std::vector<Level> _levels; // the path, root first; never shrinks, _depth levels are in use
    u32 _depth = 0;
    Listener* _listener = nullptr;
};

namespace detail {

template <class T> struct ZelIsPair : std::false_type {
};
template <class A, class B> struct ZelIsPair<std::pair<A, B>> : std::true_type {
};

template <class T>
concept ZelDereferenceable = requires(T& t)
{
    *t;
    t == nullptr;
};

} // namespace detail

template <class E> const ZelObject* ZelArchive::elementObject(const E& element)
{
    if constexpr (detail::ZelIsPair<E>::value) {
        return elementObject(element.second);
    } else if constexpr (std::is_base_of_v<ZelObject, E>) {
        return &element;
    } else if constexpr (detail::ZelDereferenceable<const E>) {
        if (element == nullptr)
            return nullptr;
        return elementObject(*element);
    } else {
        static_assert(sizeof(E) == 0, "object-array elements are ZelObjects or references to them");
        return nullptr;
    }
}

template <class E> ZelObject* ZelArchive::elementObject(E& element)
{
    if constexpr (std::is_base_of_v<ZelObject, E>) {
        return &element;
    } else if constexpr (detail::ZelDereferenceable<E>) {
        if (element == nullptr)
            return nullptr;
        return elementObject(*element);
    } else {
        static_assert(sizeof(E) == 0, "object-array elements are ZelObjects or references to them");
        return nullptr;
    }
}

template <class Iterator> void ZelArchive::writeObjects(u8 key, Iterator first, Iterator last)
{
    const u64 count = static_cast<u64>(std::distance(first, last));
    PathGuard guard(*this);
    beginWriteObjects(key, count);
    u32 index = 0;
    for (; first != last; ++first, ++index) {
        const auto& element = *first;
        const ZelObject* object = elementObject(element);
        if (count <= maxFlatObjects) {
            writeElement(static_cast<u8>(index + 2), object);
        } else {
            if (index % objectsPerGroup == 0) {
                if (index != 0)
                    pathOut();
                beginWriteGroup(static_cast<u8>(index / objectsPerGroup + 2));
            }
            writeElement(static_cast<u8>(index % objectsPerGroup + 1), object);
        }
    }
    if (count > maxFlatObjects)
        pathOut();
    pathOut();
}

template <class T> bool ZelArchive::readObjects(u8 key, T* out, u32 start, u32 count)
{
    PathGuard guard(*this);
    u32 stored = 0;
    u32 toRead = 0;
    if (!beginReadObjects(key, start, count, stored, toRead))
        return false;
    if (stored <= maxFlatObjects) {
        for (u32 i = 0; i < toRead; ++i) {
            if (ZelObject* object = elementObject(out[i]))
                readObject(static_cast<u8>(start + i + 2), *object);
        }
    } else {
        u32 group = start / objectsPerGroup;
        u32 itemKey = start % objectsPerGroup + 1;
        bool inGroup = false;
        for (u32 i = 0; i < toRead; ++i) {
            if (!inGroup) {
                pathInto(static_cast<u8>(group + 2));
                inGroup = true;
            }
            if (ZelObject* object = elementObject(out[i]))
                readObject(static_cast<u8>(itemKey), *object);
            if (++itemKey > objectsPerGroup) {
                pathOut();
                inGroup = false;
                ++group;
                itemKey = 1;
            }
        }
        if (inGroup)
            pathOut();
    }
    pathOut();
    return true;
}

} // namespace Tavo
