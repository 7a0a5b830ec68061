/*
 * Reads and writes a tree of keyed, typed items in a stream: a 20-byte header, then a root
 * container, then items that each have a header holding key, type, next link and size, followed by
 * their data. A container (PATH) uses its size field as the link to its first child, so each level
 * is a linked chain of absolute stream positions that grows only at the stream's end. attach
 * checks the whole tree once, then a stack of Levels tracks the entered containers and caches
 * per-key lookups. Writers overwrite a matching item in place or append and link a new one.
 */
#include "ZelFoundation/ZelArchive.h"

#include "ZelFoundation/ZelByteOrder.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace Tavo {

namespace {

// The header before the root is 4 bytes of magic, 1 version byte and 15 reserved zero bytes: 4 + 1
// + 15 = 20.
constexpr u32 rootOffset = 20;

// Data width of the fixed-size types; 0 for PATH, BINARY and unknown codes.
u32 typeWidth(u8 type)
{
    switch (type) {
    case ZelArchive::BOOL:
    case ZelArchive::INT8:
    case ZelArchive::UINT8:
        return 1;
    case ZelArchive::INT16:
    case ZelArchive::UINT16:
        return 2;
    case ZelArchive::INT32:
    case ZelArchive::UINT32:
    case ZelArchive::FLOAT32:
        return 4;
    case ZelArchive::INT64:
    case ZelArchive::UINT64:
    case ZelArchive::FLOAT64:
        return 8;
    default:
        return 0;
    }
}

// Maps a value to the unsigned integer of the same size, so byte swapping and bit_cast work the
// same way for signed, unsigned and floating types; a float becomes a u32, for example.
template <class T> auto toUnsigned(T value)
{
    if constexpr (sizeof(T) == 1)
        return std::bit_cast<u8>(value);
    else if constexpr (sizeof(T) == 2)
        return std::bit_cast<u16>(value);
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<u32>(value);
    else
        return std::bit_cast<u64>(value);
}

// Reverses the byte order of a 2-, 4- or 8-byte value; a single byte needs no swap.
template <class U> U swapped(U value)
{
    if constexpr (sizeof(U) == 1)
        return value;
    else if constexpr (sizeof(U) == 2)
        return byteSwap16(value);
    else if constexpr (sizeof(U) == 4)
        return byteSwap32(value);
    else
        return byteSwap64(value);
}

// Answers null for an unknown type code, and the dump then prints UNKNOWN with the number.
const char16_t* typeName(u8 type)
{
    switch (type) {
    case ZelArchive::PATH:
        return u"PATH";
    case ZelArchive::BOOL:
        return u"BOOL";
    case ZelArchive::INT8:
        return u"INT8";
    case ZelArchive::UINT8:
        return u"UINT8";
    case ZelArchive::INT16:
        return u"INT16";
    case ZelArchive::UINT16:
        return u"UINT16";
    case ZelArchive::INT32:
        return u"INT32";
    case ZelArchive::UINT32:
        return u"UINT32";
    case ZelArchive::INT64:
        return u"INT64";
    case ZelArchive::UINT64:
        return u"UINT64";
    case ZelArchive::FLOAT32:
        return u"FLOAT32";
    case ZelArchive::FLOAT64:
        return u"FLOAT64";
    case ZelArchive::BINARY:
        return u"BINARY";
    default:
        return nullptr;
    }
}

// Builds the text dump; the value buffer receives each numeric value as the scan reads it.
class DumpScanner : public ZelArchive::Scanner {
public:
    // Hands the scan an 8-byte buffer, wide enough for the widest fixed type, so walk reads each
    // numeric value into it.
    DumpScanner()
        : Scanner(&_buffer)
    {
    }

    // Resets the text, so each scan starts a new dump.
    void onBegin() override { _text.assign(1, u'{'); }

    void onItem(u8 key, u8 type, const void* value) override
    {
        _text += u'\n';
        // Children of the root have depth 0 and get two spaces; each deeper level adds two more,
        // so depth 2 indents by six.
        _text.append(2 * static_cast<std::size_t>(_depth) + 2, u' ');
        const u32 k = key;
        ZelString line;
        const char16_t* name = typeName(type);
        if (name == nullptr) {
            line = ZelString::formatted(u"[%u:UNKNOWN(%u)]", k, static_cast<u32>(type));
        } else if (type == ZelArchive::PATH) {
            line = ZelString::formatted(u"[%u:PATH]", k);
        } else if (type == ZelArchive::BINARY) {
            line = ZelString::formatted(u"[%u:BINARY]=...", k);
        } else if (value == nullptr) {
            line = ZelString::formatted(u"[%u:%@]", k, ZelString(name));
        } else {
            const ZelString typeText(name);
            switch (type) {
            case ZelArchive::BOOL:
                line = ZelString::formatted(u"[%u:BOOL]=%s", k, load<u8>(value) ? "true" : "false");
                break;
            case ZelArchive::INT8:
                // The byte is reinterpreted as signed before printing, so a stored 0xFF prints as
                // -1.
                line = ZelString::formatted(u"[%u:%@]=%d", k, typeText, static_cast<i8>(load<u8>(value)));
                break;
            case ZelArchive::UINT8:
                line = ZelString::formatted(u"[%u:%@]=%u", k, typeText, load<u8>(value));
                break;
            case ZelArchive::INT16:
                line = ZelString::formatted(u"[%u:%@]=%d", k, typeText, static_cast<i16>(load<u16>(value)));
                break;
            case ZelArchive::UINT16:
                line = ZelString::formatted(u"[%u:%@]=%u", k, typeText, load<u16>(value));
                break;
            case ZelArchive::INT32:
                line = ZelString::formatted(u"[%u:%@]=%d", k, typeText, static_cast<i32>(load<u32>(value)));
                break;
            case ZelArchive::UINT32:
                line = ZelString::formatted(u"[%u:%@]=%u", k, typeText, load<u32>(value));
                break;
            case ZelArchive::INT64:
                line = ZelString::formatted(u"[%u:%@]=%lld", k, typeText, static_cast<i64>(load<u64>(value)));
                break;
            case ZelArchive::UINT64:
                line = ZelString::formatted(u"[%u:%@]=%llu", k, typeText, load<u64>(value));
                break;
            case ZelArchive::FLOAT32:
                line = ZelString::formatted(u"[%u:%@]=%f", k, typeText, load<float>(value));
                break;
            default: // FLOAT64
                line = ZelString::formatted(u"[%u:%@]=%f", k, typeText, load<double>(value));
                break;
            }
        }
        _text += line.text();
    }

    void onEnd() override { _text += u"\n}"; }

    ZelString text() const { return ZelString(_text); }

private:
    // memcpy reinterprets the buffer's bytes as T, which a pointer cast from u64 to float or
    // double would not do within aliasing rules.
    template <class T> static T load(const void* value)
    {
        T v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }

    u64 _buffer = 0;
    std::u16string _text;
};

} // namespace

ZelArchive::Listener::~Listener() = default;
void ZelArchive::Listener::itemAdded(ZelArchive&, u8) { }
void ZelArchive::Listener::itemUpdated(ZelArchive&, u8) { }

ZelArchive::Scanner::~Scanner() = default;
void ZelArchive::Scanner::onBegin() { }
void ZelArchive::Scanner::onHeader(ZelArchive&) { }
void ZelArchive::Scanner::onItem(u8, u8, const void*) { }
void ZelArchive::Scanner::onEnd() { }

ZelArchive::ZelArchive() = default;

ZelArchive::~ZelArchive() = default;

// Always throws, so callers treat it as a call that does not return.
void ZelArchive::fail(const char16_t* message, i32 code) const
{
    throw ZelException(ZelString(message), code);
}

ZelArchive::Level& ZelArchive::top()
{
    // Depth 0 means nothing is attached, or attach failed.
    if (_depth == 0)
        fail(u"ZelArchive::attach", NotAttached);
    return _levels[_depth - 1];
}

void ZelArchive::restoreDepth(u32 depth)
{
    // Only back out, and never past the root (depth 0 means the operation began detached).
    if (depth != 0 && _depth > depth)
        _depth = depth;
}

// Walks the level's chain from the container's first-child link and records the first position
// seen for each key and the final header. A 0 in _first means absent, and no item can sit at 0
// because every link lies past the root header.
void ZelArchive::index(Level& level)
{
    level._first.fill(0);
    u32 holder = level._container._position;
    u32 link = level._container._size;
    while (link != 0) {
        const ItemHeader h = followLink(holder, link);
        // Keeps the first occurrence, so a repeated key resolves in chain order.
        if (level._first[h._key] == 0)
            level._first[h._key] = h._position;
        level._last = h;
        level._lastKnown = true;
        holder = h._position;
        link = h._next;
    }
    level._indexed = true;
}

u64 ZelArchive::readableEnd() const
{
    // A memory stream is readable up to its capacity (received bytes are set up that way).
    if (_memoryStream != nullptr)
        return std::max<u64>(_memoryStream->size(), _memoryStream->capacity());
    return _stream->size();
}

u64 ZelArchive::maxItems() const
{
    const u64 end = readableEnd();
    const u64 first = static_cast<u64>(_base) + headerSize;
    // Counts how many whole item headers fit after the archive header; with room for 5 headers
    // plus 3 spare bytes, the answer is 5.
    return end > first ? (end - first) / itemHeaderSize : 0;
}

// Layout: key at byte 0, type at byte 1, next link at byte 2 and size at byte 6. Both 32-bit
// fields are stored in the stream's byte order and swapped when that differs from the host's.
ZelArchive::ItemHeader ZelArchive::readItemHeader(u32 position)
{
    u8 bytes[itemHeaderSize];
    _stream->seek(position);
    // Leaves the stream just past the header, at the item's data, which locate and the writers
    // rely on.
    _stream->read(bytes, itemHeaderSize);
    ItemHeader h;
    h._position = position;
    h._key = bytes[0];
    h._type = bytes[1];
    std::memcpy(&h._next, bytes + 2, 4);
    std::memcpy(&h._size, bytes + 6, 4);
    if (_stream->byteOrder() != hostByteOrder()) {
        h._next = byteSwap32(h._next);
        h._size = byteSwap32(h._size);
    }
    return h;
}

// Writes a single 32-bit field in the stream's byte order; link uses it to patch a next link at
// offset 2 or a container's first-child link at offset 6.
void ZelArchive::writeField(u32 position, u32 value)
{
    if (_stream->byteOrder() != hostByteOrder())
        value = byteSwap32(value);
    _stream->seek(position);
    _stream->write(&value, sizeof value);
}

void ZelArchive::writeItemHeader(const ItemHeader& h)
{
    u8 bytes[itemHeaderSize];
    u32 next = h._next;
    u32 size = h._size;
    if (_stream->byteOrder() != hostByteOrder()) {
        next = byteSwap32(next);
        size = byteSwap32(size);
    }
    bytes[0] = h._key;
    bytes[1] = h._type;
    std::memcpy(bytes + 2, &next, 4);
    std::memcpy(bytes + 6, &size, 4);
    _stream->seek(h._position);
    _stream->write(bytes, itemHeaderSize);
}

// Every writer appends new items after everything that exists and links older headers to them,
// so a link always points past the header holding it. Refusing anything else rules out loops
// and bounds every walk by the archive's length.
ZelArchive::ItemHeader ZelArchive::followLink(u32 from, u32 to)
{
    const u64 end = readableEnd();
    // Example: a holder at 100 may link only to 100 + itemHeaderSize or later, and the whole
    // target header must end within readableEnd.
    if (static_cast<u64>(to) < static_cast<u64>(from) + itemHeaderSize
        || static_cast<u64>(to) + itemHeaderSize > end)
        fail(u"ZelArchive::readItem()", Malformed);
    ItemHeader h = readItemHeader(to);
    // Containers are exempt, because their size field holds a link that is checked when their own
    // chain is followed.
    if (h._type != PATH && static_cast<u64>(to) + itemHeaderSize + h._size > end)
        fail(u"ZelArchive::readItem()", Malformed);
    return h;
}

void ZelArchive::readArchiveHeader(ItemHeader& root)
{
    static const char16_t* const message = u"ZelArchive::readHeader()";
    if (static_cast<u64>(_base) + headerSize > readableEnd())
        fail(message, Malformed);
    _stream->seek(_base);
    if (_stream->readUInt32() != magic)
        fail(message, BadMagic);
    _version = _stream->readUInt8();
    if (_version > currentVersion)
        fail(message, BadVersion);
    u8 reserved[15];
    _stream->read(reserved, sizeof reserved);
    // Any nonzero reserved byte is refused as BadHeader.
    if (std::any_of(std::begin(reserved), std::end(reserved), [](u8 b) { return b != 0; }))
        fail(message, BadHeader);
    root = readItemHeader(_base + rootOffset);
    // The root must be a container with key 0 placed directly after the header.
    if (root._key != 0 || root._type != PATH)
        fail(message, BadHeader);
}

void ZelArchive::attach(ZelStream& stream, bool create)
{
    _stream = &stream;
    // Null for any other stream type, and readableEnd then uses the stream's size.
    _memoryStream = dynamic_cast<ZelMemoryStream*>(&stream);
    // The archive may start partway into a stream; every stored link is an absolute stream
    // position, and _base marks where this archive begins.
    _base = stream.position();
    _depth = 0;
    try {
        ItemHeader root;
        root._position = _base + rootOffset;
        if (create) {
            static const u8 zeros[15] = {};
            _version = currentVersion;
            stream.writeUInt32(magic);
            stream.writeUInt8(currentVersion);
            stream.write(zeros, sizeof zeros);
            // The root header goes at _base + 20, directly after the 20 header bytes.
            writeItemHeader(root);
        } else {
            readArchiveHeader(root);
            // One walk over the tree refuses bad links, deep nesting and shared subtrees before
            // any reader trusts the bytes.
            u64 budget = maxItems();
            walk(root._size, root._position, 0, budget, nullptr, u"ZelArchive::attach");
        }
        // The root becomes level 1, and pathOut never leaves it.
        enter(root);
    } catch (...) {
        // On any failure the archive is left detached, so later reads and writes fail with
        // NotAttached instead of using half-set state.
        _stream = nullptr;
        _memoryStream = nullptr;
        _depth = 0;
        throw;
    }
}

// Visits a chain and, depth first, the chains of its containers. The budget is the number of
// item headers the bytes can hold: a tree that needs more visits shares subtrees, which no
// writer produces and which would let a few bytes cost unbounded work.
void ZelArchive::walk(u32 link, u32 from, u32 depth, u64& budget, Scanner* scanner, const char16_t* message)
{
    u32 holder = from;
    while (link != 0) {
        const ItemHeader h = followLink(holder, link);
        // Each visited header costs one unit; running out means more visits than the bytes could
        // hold.
        if (budget == 0)
            fail(message, Malformed);
        --budget;
        if (h._type == PATH) {
            if (scanner != nullptr) {
                scanner->_depth = depth;
                scanner->onItem(h._key, PATH, nullptr);
            }
            if (h._size != 0) {
                // Nesting deeper than maxDepth is refused before recursing, which also bounds the
                // recursion's stack use.
                if (depth + 1 > maxDepth)
                    fail(message, Malformed);
                walk(h._size, h._position, depth + 1, budget, scanner, message);
            }
        } else if (scanner != nullptr) {
            const void* value = nullptr;
            const u32 width = typeWidth(h._type);
            // Values are supplied only to a scanner that has a buffer, and only for fixed-width
            // types; BINARY and unknown types arrive with null.
            if (scanner->_value != nullptr && width != 0) {
                // Checked here because followLink bounds the data by the header's size field,
                // which need not equal the type's width.
                if (static_cast<u64>(h._position) + itemHeaderSize + width > readableEnd())
                    fail(u"ZelArchive::readItem()", Malformed);
                _stream->seek(h._position + itemHeaderSize);
                void* buffer = scanner->_value;
                switch (width) {
                case 1: {
                    const u8 v = _stream->readUInt8();
                    std::memcpy(buffer, &v, sizeof v);
                    break;
                }
                case 2: {
                    const u16 v = _stream->readUInt16();
                    std::memcpy(buffer, &v, sizeof v);
                    break;
                }
                case 4:
                    if (h._type == FLOAT32) {
                        const float v = _stream->readFloat32();
                        std::memcpy(buffer, &v, sizeof v);
                    } else {
                        const u32 v = _stream->readUInt32();
                        std::memcpy(buffer, &v, sizeof v);
                    }
                    break;
                default:
                    if (h._type == FLOAT64) {
                        const double v = _stream->readFloat64();
                        std::memcpy(buffer, &v, sizeof v);
                    } else {
                        const u64 v = _stream->readUInt64();
                        std::memcpy(buffer, &v, sizeof v);
                    }
                    break;
                }
                value = buffer;
            }
            scanner->_depth = depth;
            scanner->onItem(h._key, h._type, value);
        }
        holder = h._position;
        link = h._next;
    }
}

void ZelArchive::scan(Scanner& scanner)
{
    if (_stream == nullptr)
        fail(u"ZelArchive::attach", NotAttached);
    // The scan moves the stream, and the old position is put back at the end so an ongoing read or
    // write resumes where it left off.
    const u32 saved = _stream->position();
    scanner.onBegin();
    ItemHeader root;
    // Rereads the header from the stream instead of trusting attach, so the scan reflects any
    // writes made since.
    readArchiveHeader(root);
    scanner.onHeader(*this);
    // A fresh budget, since the walk during attach spent its own.
    u64 budget = maxItems();
    walk(root._size, root._position, 0, budget, &scanner, u"ZelArchive::scan()");
    scanner.onEnd();
    _stream->seek(saved);
}

ZelString ZelArchive::toString() const
{
    DumpScanner dump;
    // scan only moves the stream position and then restores it, so a const dump casts const away.
    const_cast<ZelArchive*>(this)->scan(dump);
    return dump.text();
}

// A lookup takes the first child with the key in chain order.
bool ZelArchive::locate(u8 key, ItemHeader& found)
{
    Level& level = top();
    // The index is built on the first lookup in a level, and link keeps it current afterward.
    if (!level._indexed)
        index(level);
    const u32 position = level._first[key];
    if (position == 0)
        return false;
    found = readItemHeader(position); // the stream stands at the item's data
    return true;
}

bool ZelArchive::find(u8 key, u8 type, u64 size, ItemHeader& found)
{
    if (!locate(key, found))
        return false;
    // A key that holds another type is an error, not a miss, so no write ever adds a second item
    // of a different type under the same key.
    if (found._type != type)
        fail(u"ZelArchive::findItem()", WrongType);
    // Sizes must match exactly; containers are exempt because their size field is a link.
    if (type != PATH && found._size != size)
        fail(u"ZelArchive::findItem()", WrongSize);
    return true;
}

bool ZelArchive::findItem(u8 key, u8 type, u32 size)
{
    ItemHeader h;
    return find(key, type, size, h);
}

// Either out pointer may be null, and no type check is made.
bool ZelArchive::hasItem(u8 key, u8* type, u32* size)
{
    ItemHeader h;
    if (!locate(key, h))
        return false;
    if (type != nullptr)
        *type = h._type;
    if (size != nullptr)
        *size = h._size;
    return true;
}

u32 ZelArchive::readDataSize(u8 key)
{
    ItemHeader h;
    // Unlike the read methods, a missing key throws MissingItem instead of answering false.
    if (!locate(key, h))
        fail(u"readDataSize", MissingItem);
    return h._size;
}

u32 ZelArchive::readArrayDataPosition(u8 key)
{
    ItemHeader h;
    if (!locate(key, h))
        fail(u"readArrayDataPosition", MissingItem);
    // The answer is measured from _base, the archive's start, not from the start of the stream.
    return h._position - _base + 34;
}

u32 ZelArchive::readArrayCount(u8 key)
{
    static const char16_t* const message = u"readArrayCount";
    PathGuard guard(*this);
    ItemHeader h;
    if (!find(key, PATH, 0, h))
        fail(message, MissingItem);
    enter(h);
    u32 count = 0;
    // The count lives at key 1 inside the array container, and the data at key 2.
    if (!readScalar(1, UINT32, count))
        fail(message, MissingItem);
    // Callers size their storage from this count, so it must be backed by bytes: a number
    // array's elements are at least a byte each, an object array's at least an item header.
    ItemHeader data;
    bool backed;
    // Example: a count of 1000 backed by a 12-byte data item is refused as Malformed.
    if (locate(2, data) && data._type == BINARY)
        backed = count <= data._size;
    else
        backed = count <= maxObjects && count <= maxItems();
    // Leaves the container before failing, so the depth returns to the caller's level.
    pathOut();
    if (!backed)
        fail(message, Malformed);
    return count;
}

void ZelArchive::enter(const ItemHeader& container)
{
    // Refuses to push once the stack already holds more than maxDepth levels.
    if (_depth > maxDepth)
        fail(u"ZelArchive::pathInto", Malformed);
    // Levels are kept after pathOut and reused, so the vector only grows.
    if (_levels.size() <= _depth)
        _levels.resize(_depth + 1);
    Level& level = _levels[_depth++];
    level._container = container;
    // A reused Level still carries another container's caches, so both are cleared and rebuilt on
    // first use.
    level._lastKnown = false;
    level._indexed = false;
}

void ZelArchive::pathInto(u8 key)
{
    ItemHeader h;
    if (!locate(key, h))
        fail(u"ZelArchive::pathInto", NoSuchPath);
    // Entering a value item would take its size for a link and let writes rewrite it.
    if (h._type != PATH)
        fail(u"ZelArchive::findItem()", WrongType);
    enter(h);
}

void ZelArchive::pathOut()
{
    // Depth 1 is the root, which stays entered.
    if (_depth > 1)
        --_depth;
}

// Only the link field changes: the cached headers may be older than the stream elsewhere.
void ZelArchive::link(const ItemHeader& header)
{
    Level& level = top();
    ItemHeader& container = level._container;
    // An empty container keeps its first-child link in its size field at offset 6; otherwise the
    // next field at offset 2 of the chain's last header is patched. Example: appending at 500 to
    // an empty container at 120 writes 500 into bytes 126 to 129.
    if (container._size == 0) {
        container._size = header._position;
        writeField(container._position + 6, header._position);
    } else {
        // Finding the last item needs a walk of the whole chain, unless an earlier link or index
        // has already recorded it.
        if (!level._lastKnown)
            index(level);
        level._last._next = header._position;
        writeField(level._last._position + 2, header._position);
    }
    // When the level is not indexed yet, the later index walk picks up this item anyway.
    if (level._indexed && level._first[header._key] == 0)
        level._first[header._key] = header._position;
    level._last = header;
    level._lastKnown = true;
}

ZelArchive::ItemHeader ZelArchive::appendContainer(u8 key)
{
    // Fails with NotAttached before the stream is touched when the archive is detached.
    top();
    ItemHeader h;
    // New items always go at the stream's end, which keeps every link pointing forward, as
    // followLink demands.
    h._position = _stream->size();
    h._key = key;
    h._type = PATH;
    writeItemHeader(h);
    link(h);
    return h;
}

void ZelArchive::writeValue(u8 key, u8 type, const void* bytes, u32 size)
{
    ItemHeader h;
    // An existing item with the same key, type and size is overwritten in place, since locate left
    // the stream at its data.
    if (find(key, type, size, h)) {
        if (size != 0)
            _stream->write(bytes, size);
        if (_listener != nullptr)
            _listener->itemUpdated(*this, key);
        return;
    }
    h._position = _stream->size();
    h._key = key;
    h._type = type;
    h._next = 0;
    h._size = size;
    // The header and the data are written before link, so a chain only ever reaches a complete
    // item.
    writeItemHeader(h);
    if (size != 0)
        _stream->write(bytes, size);
    link(h);
    if (_listener != nullptr)
        _listener->itemAdded(*this, key);
}

template <class T> bool ZelArchive::readScalar(u8 key, u8 type, T& value)
{
    ItemHeader h;
    if (!find(key, type, sizeof(T), h))
        return false;
    // The raw bits are read at the same width, swapped when the stream's byte order differs from
    // the host's, then cast back to T.
    decltype(toUnsigned(value)) bits;
    _stream->read(&bits, sizeof bits);
    if (_stream->byteOrder() != hostByteOrder())
        bits = swapped(bits);
    value = std::bit_cast<T>(bits);
    return true;
}

template <class T> void ZelArchive::writeScalar(u8 key, u8 type, T value)
{
    // Fails with NotAttached before _stream is dereferenced, because a detached archive has a null
    // stream.
    top();
    auto bits = toUnsigned(value);
    if (_stream->byteOrder() != hostByteOrder())
        bits = swapped(bits);
    writeValue(key, type, &bits, sizeof bits);
}

bool ZelArchive::readBool(u8 key, bool& value)
{
    u8 b = 0;
    if (!readScalar(key, BOOL, b))
        return false;
    // Any nonzero stored byte reads as true.
    value = b != 0;
    return true;
}

bool ZelArchive::readInt8(u8 key, i8& value)
{
    return readScalar(key, INT8, value);
}
bool ZelArchive::readUInt8(u8 key, u8& value)
{
    return readScalar(key, UINT8, value);
}
bool ZelArchive::readInt16(u8 key, i16& value)
{
    return readScalar(key, INT16, value);
}
bool ZelArchive::readUInt16(u8 key, u16& value)
{
    return readScalar(key, UINT16, value);
}
bool ZelArchive::readInt32(u8 key, i32& value)
{
    return readScalar(key, INT32, value);
}
bool ZelArchive::readUInt32(u8 key, u32& value)
{
    return readScalar(key, UINT32, value);
}
bool ZelArchive::readInt64(u8 key, i64& value)
{
    return readScalar(key, INT64, value);
}
bool ZelArchive::readUInt64(u8 key, u64& value)
{
    return readScalar(key, UINT64, value);
}
bool ZelArchive::readFloat32(u8 key, float& value)
{
    return readScalar(key, FLOAT32, value);
}
bool ZelArchive::readFloat64(u8 key, double& value)
{
    return readScalar(key, FLOAT64, value);
}

bool ZelArchive::readBinary(u8 key, void* buffer, u32 size)
{
    ItemHeader h;
    // size must equal the stored data size exactly, or find throws WrongSize.
    if (!find(key, BINARY, size, h))
        return false;
    if (size != 0)
        _stream->read(buffer, size);
    return true;
}

void ZelArchive::writeBool(u8 key, bool value)
{
    writeScalar<u8>(key, BOOL, value ? 1 : 0);
}
void ZelArchive::writeInt8(u8 key, i8 value)
{
    writeScalar(key, INT8, value);
}
void ZelArchive::writeUInt8(u8 key, u8 value)
{
    writeScalar(key, UINT8, value);
}
void ZelArchive::writeInt16(u8 key, i16 value)
{
    writeScalar(key, INT16, value);
}
void ZelArchive::writeUInt16(u8 key, u16 value)
{
    writeScalar(key, UINT16, value);
}
void ZelArchive::writeInt32(u8 key, i32 value)
{
    writeScalar(key, INT32, value);
}
void ZelArchive::writeUInt32(u8 key, u32 value)
{
    writeScalar(key, UINT32, value);
}
void ZelArchive::writeFloat32(u8 key, float value)
{
    writeScalar(key, FLOAT32, value);
}

void ZelArchive::writeBinary(u8 key, const void* data, u32 size)
{
    writeValue(key, BINARY, data, size);
}

template <class T> void ZelArchive::writeNumberArray(u8 key, const T* data, u32 count)
{
    PathGuard guard(*this);
    ItemHeader h;
    if (find(key, PATH, 0, h))
        enter(h);
    else {
        enter(appendContainer(key));
    }
    const u64 bytes = static_cast<u64>(count) * sizeof(T);
    // Example: 0x40000000 u32 elements need 2^32 bytes, which is past the u32 limit, so the call
    // throws with a largest allowed count of 1073741823.
    if (bytes > std::numeric_limits<u32>::max())
        throw ZelRangeException(u"write...Array",
            ZelRange {
                0, static_cast<i32>(std::numeric_limits<u32>::max() / sizeof(T)), static_cast<i32>(count)});
    // The data item is checked before the count is stored, so a rewrite with another count
    // fails without changing the archive.
    ItemHeader existing;
    const bool exists = find(2, BINARY, bytes, existing);
    // This inner write also reports key 1 to the listener, before the array's own notification
    // below.
    writeUInt32(1, count);
    if (exists) {
        // The stream stands just past the data item's header, so the new elements overwrite the
        // old ones.
        _stream->seek(existing._position + itemHeaderSize);
    } else {
        existing._position = _stream->size();
        existing._key = 2;
        existing._type = BINARY;
        existing._next = 0;
        existing._size = static_cast<u32>(bytes);
        // writeItemHeader leaves the stream just past the header, so the elements follow it
        // directly.
        writeItemHeader(existing);
    }
    if (count != 0) {
        if constexpr (sizeof(T) == 1)
            _stream->write(data, count);
        else if constexpr (sizeof(T) == 2)
            _stream->writeUInt16Array(data, count);
        else
            _stream->writeUInt32Array(data, count);
    }
    // A new data item is linked only after its bytes exist.
    if (!exists)
        link(existing);
    // The listener hears the array's own key, not the inner key 2.
    if (_listener != nullptr) {
        if (exists)
            _listener->itemUpdated(*this, key);
        else
            _listener->itemAdded(*this, key);
    }
    pathOut();
}

template <class T> bool ZelArchive::readNumberArray(u8 key, T* out, u32 start, u32 count)
{
    static const char16_t* const message = u"read...Array";
    PathGuard guard(*this);
    ItemHeader h;
    if (!find(key, PATH, 0, h))
        return false;
    enter(h);
    u32 stored = 0;
    if (!readScalar(1, UINT32, stored))
        fail(message, MissingItem);
    u32 toRead;
    // A count of 0 means everything from start to the end. With 10 stored, start 4 and count 0
    // reads 6, while start 4 and count 7 would need 11 and throws with a limit of 6.
    if (count != 0) {
        if (start >= stored)
            throw ZelRangeException(
                message, ZelRange {0, static_cast<i32>(stored - 1), static_cast<i32>(start)});
        if (static_cast<u64>(start) + count > stored)
            throw ZelRangeException(
                message, ZelRange {1, static_cast<i32>(stored - start), static_cast<i32>(count)});
        toRead = count;
    } else {
        if (start > stored)
            throw ZelRangeException(
                message, ZelRange {0, static_cast<i32>(stored - 1), static_cast<i32>(start)});
        toRead = stored - start;
    }
    ItemHeader data;
    // The data item must hold exactly the stored number of elements, or this throws WrongSize; out
    // must have room for toRead elements.
    if (!find(2, BINARY, static_cast<u64>(stored) * sizeof(T), data))
        fail(message, MissingItem);
    _stream->seek(data._position + itemHeaderSize + start * static_cast<u32>(sizeof(T)));
    if (toRead != 0) {
        if constexpr (sizeof(T) == 1)
            _stream->read(out, toRead);
        else if constexpr (sizeof(T) == 2)
            _stream->readUInt16Array(out, toRead);
        else
            _stream->readUInt32Array(out, toRead);
    }
    pathOut();
    return true;
}

bool ZelArchive::readUInt8Array(u8 key, u8* out, u32 start, u32 count)
{
    return readNumberArray(key, out, start, count);
}
bool ZelArchive::readUInt16Array(u8 key, u16* out, u32 start, u32 count)
{
    return readNumberArray(key, out, start, count);
}
bool ZelArchive::readUInt32Array(u8 key, u32* out, u32 start, u32 count)
{
    return readNumberArray(key, out, start, count);
}
void ZelArchive::writeUInt8Array(u8 key, const u8* data, u32 count)
{
    writeNumberArray(key, data, count);
}
void ZelArchive::writeUInt16Array(u8 key, const u16* data, u32 count)
{
    writeNumberArray(key, data, count);
}
void ZelArchive::writeUInt32Array(u8 key, const u32* data, u32 count)
{
    writeNumberArray(key, data, count);
}

bool ZelArchive::readObject(u8 key, ZelObject& object)
{
    PathGuard guard(*this);
    ItemHeader h;
    if (!find(key, PATH, 0, h))
        return false;
    enter(h);
    // The object reads its fields with this container as the current level.
    object.readFrom(*this);
    pathOut();
    return true;
}

void ZelArchive::writeObject(u8 key, const ZelObject& object)
{
    writeElement(key, &object);
}

// A null element (an empty shared reference) still gets its container, so the keys of the
// elements after it stay where readers look for them.
void ZelArchive::writeElement(u8 key, const ZelObject* object)
{
    PathGuard guard(*this);
    ItemHeader h;
    const bool existed = find(key, PATH, 0, h);
    if (existed)
        enter(h);
    else {
        enter(appendContainer(key));
    }
    // A null object leaves its container empty.
    if (object != nullptr)
        object->writeTo(*this);
    pathOut();
    // The listener is told after pathOut, so it sees the caller's level.
    if (_listener != nullptr) {
        if (existed)
            _listener->itemUpdated(*this, key);
        else
            _listener->itemAdded(*this, key);
    }
}

void ZelArchive::beginWriteObjects(u8 key, u64 count)
{
    if (count > maxObjects)
        throw ZelRangeException(u"ZelArchive::writeObjects",
            ZelRange {0, static_cast<i32>(maxObjects),
                static_cast<i32>(std::min<u64>(count, std::numeric_limits<i32>::max()))});
    ItemHeader h;
    if (find(key, PATH, 0, h))
        enter(h);
    else {
        enter(appendContainer(key));
    }
    // Returns with the container still entered, so the elements that follow are written inside it,
    // after the count at key 1.
    writeUInt32(1, static_cast<u32>(count));
}

// Groups are always appended; entering takes the first group with the key, so a rewrite fills
// the old groups and leaves an empty duplicate behind, as every writer of the format does.
void ZelArchive::beginWriteGroup(u8 groupKey)
{
    // link records the new group in the index only when no earlier group uses the key, so pathInto
    // enters the oldest group with that key.
    appendContainer(groupKey);
    pathInto(groupKey);
}

bool ZelArchive::beginReadObjects(u8 key, u32 start, u32 count, u32& stored, u32& toRead)
{
    static const char16_t* const message = u"ZelArchive::readObjects";
    ItemHeader h;
    if (!find(key, PATH, 0, h))
        return false;
    enter(h);
    u32 n = 0;
    if (!readScalar(1, UINT32, n))
        fail(message, MissingItem);
    // Every element is at least one item header, and the layout holds no more than maxObjects.
    if (n > maxObjects || n > maxItems())
        fail(message, Malformed);
    // Example with 5 stored: start 2 and count 0 gives toRead 3, while start 5 and count 1 throws.
    if (count != 0) {
        if (start >= n)
            throw ZelRangeException(message, ZelRange {0, static_cast<i32>(n - 1), static_cast<i32>(start)});
        if (static_cast<u64>(start) + count > n)
            throw ZelRangeException(
                message, ZelRange {1, static_cast<i32>(n - start), static_cast<i32>(count)});
        toRead = count;
    } else {
        if (start > n)
            throw ZelRangeException(message, ZelRange {0, static_cast<i32>(n - 1), static_cast<i32>(start)});
        toRead = n - start;
    }
    // Returns with the container entered, so the caller reads the elements inside it.
    stored = n;
    return true;
}

} // namespace Tavo
