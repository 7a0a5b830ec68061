/*
 * Exercises the event types: spots with their serial sequence comparison, channel sets, and the
 * base event with its text-in and disk subclasses. Each type is checked in its flat stream form
 * against exact bytes through streamForm and readStream, and in its keyed archive form through
 * dumpOf, archiveWith and readArchive. createEvent and readEvent pick the subclass from a stored
 * type, so several tests read through readEvent and check the dynamic class with typeid. Forged
 * counts, mistyped items and missing items must throw, and the tests then check that the target's
 * fields or the archive's position survive.
 */
#include "DeviceModel/ZelDiskEvent.h"
#include "DeviceModel/ZelEvent.h"
#include "DeviceModel/ZelTextInEvent.h"

#include "ProductTestKit.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelRangeException.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// Builds a spot from its three fields; the comparison and validity tests vary one field at a time.
ZelSpot spot(u32 identifier, const ZelTime& time, u32 sequence)
{
    ZelSpot s;
    s._identifier = identifier;
    s._time = time;
    s._sequence = sequence;
    return s;
}

// Default-constructs a T and reads it from the start of the bytes; any bytes left over are not
// checked.
template <class T> T readStream(const Bytes& bytes)
{
    ByteStream in(bytes);
    T object;
    object.readFrom(in.stream());
    return object;
}

} // namespace

TEST(Spot, SequenceNumbersCompareInSerialOrder)
{
    struct Case {
        u32 a, b;
        i32 expected;
    };
    // compareSequenceNumbers returns 1 when b follows a on the 32-bit ring. For example,
    // 0xFFFFFFF0 against 0x10 gives 1 because counting forward from a reaches b after 0x20 steps,
    // while 5 against 0xFFFFFFFF gives 1 because 0xFFFFFFFF wraps to just before 0. At exactly
    // half the ring apart, the first argument counts as the earlier one in both orders shown, and
    // equal values give 0.
    const Case cases[] = {
        {5, 7, 1},
        {7, 5, -1},
        {0xFFFFFFF0, 0x10, 1}, // wrapped
        {0x10, 0xFFFFFFF0, -1},
        {0, 5, 1},
        {5, 0, -1},
        {5, 0xFFFFFFFF, 1},
        {0xFFFFFFFF, 5, -1},
        {1, 0x80000001, 1}, // exactly half the ring apart
        {0x80000001, 1, -1},
        {9, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(compareSequenceNumbers(c.a, c.b), c.expected);
    }
}

TEST(Spot, SpotsCompareByIdentifierThenTimeThenSequence)
{
    const ZelTime early(2011, 3, 5, 14, 7, 9);
    const ZelTime late(2012, 1, 1, 0, 0, 0);
    // The identifier decides first: 3 sorts before 4 although its time is later, and the result is
    // 1 when the first spot comes first.
    EXPECT_EQ(compareSpots(spot(3, late, 9), spot(4, early, 1)), 1);
    EXPECT_EQ(compareSpots(spot(4, early, 1), spot(3, late, 9)), -1);
    // With the same identifier, the earlier time wins over a larger sequence number.
    EXPECT_EQ(compareSpots(spot(3, early, 9), spot(3, late, 1)), 1);
    EXPECT_EQ(compareSpots(spot(3, early, 9), spot(3, early, 9)), 0);
    // With the same identifier and time, sequence numbers compare in serial order, so 0xFFFFFFF0
    // comes before 0x10.
    EXPECT_EQ(compareSpots(spot(3, early, 0xFFFFFFF0), spot(3, early, 0x10)), 1);
}

TEST(Spot, ValidityAndInvalidateKeepTheSequence)
{
    ZelSpot s = spot(12, ZelTime(2011, 3, 5, 14, 7, 9), 7);
    EXPECT_TRUE(s.isValid());
    EXPECT_EQ(s.toString().toUtf8(), "(12) 2011-03-05 14:07:09 7");
    // invalidate sets the identifier to 0xFFFFFFFF and makes the time invalid, but leaves the
    // sequence at 7.
    s.invalidate();
    EXPECT_FALSE(s.isValid());
    EXPECT_EQ(s._identifier, 0xFFFFFFFFu);
    EXPECT_FALSE(s._time.isValid());
    EXPECT_EQ(s._sequence, 7u);
    // An invalid time alone makes the spot invalid, even with a valid identifier.
    EXPECT_FALSE(spot(12, ZelTime(), 0).isValid());
    // mktime normalises the fields of the invalid time (TZ=UTC).
    EXPECT_EQ(ZelSpot().toString().toUtf8(), "(4294967295) 1971-01-01 02:02:01 0");
}

TEST(Spot, ArchiveFormHoldsTheTimeAsAnObject)
{
    // The spot's time is written as a nested object under key 2, not as a plain value.
    EXPECT_EQ(dumpOf(1, spot(12, ZelTime(), 7)),
        "{\n"
        "  [1:PATH]\n"
        "    [1:UINT32]=12\n"
        "    [2:PATH]\n"
        "      [1:UINT32]=54632317\n"
        "    [3:UINT32]=7\n"
        "}");
    // Absent items keep their fields.
    ZelSpot s = spot(12, ZelTime(2011, 3, 5, 14, 7, 9), 7);
    // Only key 3 is written, so the sequence changes to 8 while the identifier and time keep their
    // values.
    readArchive(1, s, [](ZelArchive& a) { a.writeUInt32(3, 8); });
    EXPECT_EQ(s._identifier, 12u);
    EXPECT_EQ(s._time, ZelTime(2011, 3, 5, 14, 7, 9));
    EXPECT_EQ(s._sequence, 8u);
}

TEST(ChannelSet, TextIsAscendingWithoutDuplicates)
{
    ZelChannelSet set;
    EXPECT_EQ(set.toString().toUtf8(), "{}");
    // Inserting 2 twice and in no particular order still yields three channels, listed in
    // ascending order in the text.
    for (u16 c : {3, 1, 2, 2})
        set.insert(c);
    EXPECT_EQ(set.toString().toUtf8(), "{1, 2, 3}");
    EXPECT_EQ(set, (ZelChannelSet {1, 2, 3}));
    EXPECT_FALSE(set == (ZelChannelSet {1, 2}));
}

TEST(ChannelSet, StreamFormAndForgedCount)
{
    // The stream form is a 32-bit count followed by each channel as 16 bits in ascending order, so
    // 2 comes before 300 although 300 was given first.
    EXPECT_EQ(streamForm(ZelChannelSet {300, 2}), hex("02 00 00 00 02 00 2C 01"));
    // Reading folds duplicates: the three stored channels 5, 1, 5 give the set {1, 5}.
    EXPECT_EQ(readStream<ZelChannelSet>(hex("03 00 00 00 05 00 01 00 05 00")), (ZelChannelSet {1, 5}));
    // A count that the bytes cannot hold (0x40000001 x 2 wraps in 32 bits) is refused.
    ByteStream in(hex("01 00 00 40 01 00 02 00"));
    ZelChannelSet set;
    EXPECT_THROW(set.readFrom(in.stream()), ZelRangeException);
}

TEST(ChannelSet, ArchiveReadEmptiesThenFoldsStoredChannels)
{
    ZelChannelSet set {9};
    // An archive read first empties the set, so the old channel 9 is gone after reading {5, 1, 5}.
    readArchive(1, set, [](ZelArchive& a) {
        const u16 stored[] = {5, 1, 5};
        a.writeUInt16Array(1, stored, 3);
    });
    EXPECT_EQ(set, (ZelChannelSet {1, 5}));
    // With no array item the set ends up empty, unlike the records whose absent items keep their
    // fields.
    readArchive(1, set, [](ZelArchive&) {});
    EXPECT_TRUE(set.isEmpty());
    // An empty set writes its container and no array.
    EXPECT_EQ(dumpOf(1, ZelChannelSet()), "{\n  [1:PATH]\n}");
}

TEST(Event, StreamFormIsExactBytes)
{
    // ZelEvent(100, 2) sets the type and value; the spot, text and channels stay at their
    // defaults.
    ZelEvent event(100, 2);
    event._channels = {1, 3};
    const Bytes expected = hex("64 00 00 00  02 00 00 00" // type, value
                               " FF FF FF FF  7D 9F 41 03  00 00 00 00" // spot: none, invalid time, 0
                               " 00 00" // empty text
                               " 02 00 00 00  01 00 03 00"); // channels {1, 3}
    EXPECT_EQ(streamForm(event), expected);
    EXPECT_TRUE(readStream<ZelEvent>(expected).isEqual(event));
}

TEST(Event, SubclassStreamFormsAddTheirFields)
{
    ZelTextInEvent text;
    text._text = u"A";
    text._tag22 = 5;
    text._tag23 = 6;
    text._textBytes = {'h', 'i'};
    // A text-in event has type 302 and value 0xFFFF by default. After the base fields come _tag22
    // and _tag23 as single bytes, then a counted run of text bytes.
    const Bytes textBytes = hex("2E 01 00 00  FF FF 00 00" // 302, no value
                                " FF FF FF FF  7D 9F 41 03  00 00 00 00"
                                " 01 00 41  00 00 00 00" // "A", no channels
                                " 05 06  02 00 00 00  68 69");
    EXPECT_EQ(streamForm(text), textBytes);
    const auto back = readStream<ZelTextInEvent>(textBytes);
    EXPECT_TRUE(back.isEqual(text));
    EXPECT_EQ(back._tag22, 5);
    EXPECT_EQ(back._tag23, 6);
    EXPECT_EQ(back._textBytes, text._textBytes);

    ZelDiskEvent disk;
    // _tag22 is left unset and is written as its default of -1. A disk event appends _tag22 and
    // _tag23 as 32-bit values where a text-in event uses single bytes.
    disk._type = 200001;
    disk._tag23 = 7;
    const Bytes diskBytes = hex("41 0D 03 00  FF FF 00 00"
                                " FF FF FF FF  7D 9F 41 03  00 00 00 00"
                                " 00 00  00 00 00 00"
                                " FF FF FF FF  07 00 00 00");
    EXPECT_EQ(streamForm(disk), diskBytes);
    const auto diskBack = readStream<ZelDiskEvent>(diskBytes);
    EXPECT_EQ(diskBack._type, 200001);
    EXPECT_EQ(diskBack._tag22, -1);
    EXPECT_EQ(diskBack._tag23, 7);
}

TEST(Event, ForgedTextByteCountIsRefused)
{
    // The text byte count here claims far more bytes than the two that follow. The read must throw
    // a range error and keep the old _textBytes of {1}.
    Bytes bytes = hex("2E 01 00 00 FF FF 00 00 FF FF FF FF 7D 9F 41 03 00 00 00 00 00 00 00 00 00 00 05 06");
    for (u8 b : hex("FF FF FF 7F 68 69"))
        bytes.push_back(b);
    ByteStream in(bytes);
    ZelTextInEvent event;
    event._textBytes = {1};
    EXPECT_THROW(event.readFrom(in.stream()), ZelRangeException);
    EXPECT_EQ(event._textBytes, (std::vector<u8> {1}));
}

TEST(Event, HashIsComputedIn32Bits)
{
    struct Case {
        i32 type;
        u32 value;
        u32 hash;
    };
    // Most expected hashes follow type × 1032 + value, taken modulo 2^32, while the low 16 bits of
    // the value are below 0xFFFF. For example, 100 × 1032 + 2 = 103202, 5000000 × 1032 wraps to
    // 865032704, and -1 × 1032 gives 4294966264. When the low bits are 0xFFFF, the value and 64503
    // are subtracted instead. For the type 1100000002 the hash is the type itself.
    const Case cases[] = {
        {100, 2, 103202},
        {100, 0xFFFC, 168732},
        {100, 0xFFFF, 4294940458u}, // 103200 - 65535 - 64503
        {100, 0x1FFFF, 4294874922u}, // low 16 bits decide, the full value is subtracted
        {1100000002, 7, 1100000002},
        {5000000, 0, 865032704}, // type x 1032 wraps
        {-1, 0, 4294966264u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ZelEvent(c.type, c.value).hash(), c.hash);
    }
}

TEST(Event, EqualityLooksAtEventFieldsOnly)
{
    ZelDiskEvent a;
    // Disk events that differ only in _tag22 still compare equal, because equality covers only the
    // base event's fields.
    a._type = 200003;
    ZelDiskEvent b = a;
    b._tag22 = 4;
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a.isNotEqual(b));

    ZelEvent c(100, 2);
    ZelEvent d(c);
    // An extra channel makes the events unequal, and so does a different spot sequence after
    // reassignment.
    d._channels.insert(4);
    EXPECT_TRUE(c.isNotEqual(d));
    d = c;
    EXPECT_TRUE(c.isEqual(d));
    d._spot._sequence = 1;
    EXPECT_FALSE(c.isEqual(d));

    // Assigning an event to itself keeps its channels.
    ZelEvent e(1, 0);
    e._channels = {2, 3};
    e.assign(e);
    EXPECT_EQ(e._channels, (ZelChannelSet {2, 3}));
}

TEST(Event, CopyKeepsTheClassAndItsFields)
{
    ZelTextInEvent text;
    text._textBytes = {1, 2};
    text._localState = 9;
    // copy is called through a ZelEvent reference, so the dynamic class and the subclass-only
    // fields, _localState included, must carry over.
    std::unique_ptr<ZelEvent> copy(static_cast<const ZelEvent&>(text).copy());
    auto* textCopy = dynamic_cast<ZelTextInEvent*>(copy.get());
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(textCopy->_textBytes, text._textBytes);
    EXPECT_EQ(textCopy->_localState, 9);

    ZelDiskEvent disk;
    disk._tag22 = 3;
    std::unique_ptr<ZelEvent> diskCopy(static_cast<const ZelEvent&>(disk).copy());
    ASSERT_NE(dynamic_cast<ZelDiskEvent*>(diskCopy.get()), nullptr);
    EXPECT_EQ(static_cast<ZelDiskEvent&>(*diskCopy)._tag22, 3);
}

TEST(Event, TextInHasTextAndClear)
{
    ZelTextInEvent event;
    event._spot = spot(1, ZelTime(2011, 3, 5, 14, 7, 9), 4);
    EXPECT_FALSE(event.hasText());
    event._textBytes = {'x'};
    EXPECT_TRUE(event.hasText());
    // clear empties the text bytes and invalidates the spot the way invalidate does, keeping its
    // sequence of 4.
    event.clear();
    EXPECT_FALSE(event.hasText());
    EXPECT_TRUE(event._textBytes.empty());
    EXPECT_FALSE(event._spot.isValid());
    EXPECT_EQ(event._spot._sequence, 4u);
}

TEST(Event, ArchiveFormWritesEveryItemInKeyOrder)
{
    ZelEvent event(100, 2);
    event._channels = {1, 3};
    // The channels {1, 3} go under key 5 as an array object with count 2, while the empty text
    // under key 4 is just a zero length.
    EXPECT_EQ(dumpOf(1, event),
        "{\n"
        "  [1:PATH]\n"
        "    [1:INT32]=100\n"
        "    [2:UINT32]=2\n"
        "    [3:PATH]\n"
        "      [1:UINT32]=4294967295\n"
        "      [2:PATH]\n"
        "        [1:UINT32]=54632317\n"
        "      [3:UINT32]=0\n"
        "    [4:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [5:PATH]\n"
        "      [1:PATH]\n"
        "        [1:UINT32]=2\n"
        "        [2:BINARY]=...\n"
        "}");

    ZelTextInEvent text;
    // A text-in event with no channels writes an empty key-5 container. With no text bytes it
    // writes no key 24 after keys 22 and 23.
    EXPECT_EQ(dumpOf(1, text),
        "{\n"
        "  [1:PATH]\n"
        "    [1:INT32]=302\n"
        "    [2:UINT32]=65535\n"
        "    [3:PATH]\n"
        "      [1:UINT32]=4294967295\n"
        "      [2:PATH]\n"
        "        [1:UINT32]=54632317\n"
        "      [3:UINT32]=0\n"
        "    [4:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [5:PATH]\n"
        "    [22:UINT8]=0\n"
        "    [23:UINT8]=0\n"
        "}");
}

TEST(Event, ReadEventBuildsTheClassTheStoredTypeNames)
{
    struct Case {
        i32 type;
        const std::type_info& expected;
    };
    // 302 maps to the text-in class, and 200000 and 200007 map to the disk class. Their neighbours
    // 199999 and 200008, and also 100, stay plain events.
    const Case cases[] = {
        {302, typeid(ZelTextInEvent)},
        {200000, typeid(ZelDiskEvent)},
        {200007, typeid(ZelDiskEvent)},
        {200008, typeid(ZelEvent)},
        {199999, typeid(ZelEvent)},
        {100, typeid(ZelEvent)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(typeid(*createEvent(c.type)), c.expected);
        // readEvent must build the same class from the stored type and still read the type and
        // value into it.
        ArchiveReader reader(archiveWith(4, ZelEvent(c.type, 1)));
        const std::unique_ptr<ZelEvent> event = readEvent(4, reader.archive());
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(typeid(*event), c.expected);
        EXPECT_EQ(event->_type, c.type);
        EXPECT_EQ(event->_value, 1u);
    }
    // A disk event made for reading has no type until it is read.
    EXPECT_EQ(createEvent(200003)->_type, 0);
    // A plain event made for reading starts with value 0xFFFF, not 0.
    EXPECT_EQ(createEvent(7)->_value, 0xFFFFu);
}

TEST(Event, ArchiveRoundTripsKeepEveryField)
{
    ZelDiskEvent disk;
    disk._type = 200005;
    disk._value = 3;
    disk._spot = spot(7, ZelTime(2011, 3, 5, 14, 7, 9), 2);
    disk._text = u"Disk";
    disk._channels = {0, 15};
    disk._tag22 = -4;
    disk._tag23 = 99;
    ArchiveReader diskReader(archiveWith(1, disk));
    // readEvent picks the disk class from type 200005, so the subclass fields come back along with
    // the base ones.
    const auto diskBack = readEvent(1, diskReader.archive());
    EXPECT_TRUE(diskBack->isEqual(disk));
    EXPECT_EQ(static_cast<ZelDiskEvent&>(*diskBack)._tag22, -4);
    EXPECT_EQ(static_cast<ZelDiskEvent&>(*diskBack)._tag23, 99);

    ZelTextInEvent text;
    text._tag22 = 1;
    text._tag23 = 2;
    // The 0 byte between 'a' and 'b' must survive the archive round trip.
    text._textBytes = {'a', 0, 'b'};
    ArchiveReader textReader(archiveWith(1, text));
    const auto textBack = readEvent(1, textReader.archive());
    EXPECT_TRUE(textBack->isEqual(text));
    EXPECT_EQ(static_cast<ZelTextInEvent&>(*textBack)._tag23, 2);
    EXPECT_EQ(static_cast<ZelTextInEvent&>(*textBack)._textBytes, text._textBytes);
}

TEST(Event, TextInBytesReplacedOnlyByAPresentItem)
{
    ZelTextInEvent event;
    event._textBytes = {1, 2};
    // With no item 24 the bytes stay {1, 2}; an item 24 of zero length then replaces them with
    // nothing.
    readArchive(1, event, [](ZelArchive&) {});
    EXPECT_EQ(event._textBytes, (std::vector<u8> {1, 2}));
    readArchive(1, event, [](ZelArchive& a) { a.writeUInt8Array(24, nullptr, 0); });
    EXPECT_TRUE(event._textBytes.empty());
}

TEST(Event, HostileItemsFailAndLeaveTheArchiveWhereItWas)
{
    struct Case {
        const char* what;
        std::function<void(ZelArchive&)> write;
        i32 code;
    };
    // The cases are a missing key-1 item, a scalar where an object belongs, a missing type, items
    // of the wrong kind, and a forged count. Each must throw with the listed code.
    const Case cases[] = {
        {"absent item", [](ZelArchive&) {}, 4},
        {"scalar under the key", [](ZelArchive& a) { a.writeUInt32(1, 100); }, 6},
        {"no type",
            [](ZelArchive& a) { a.writeObject(1, Items([](ZelArchive& e) { e.writeUInt32(2, 1); })); }, 5},
        {"type of another kind",
            [](ZelArchive& a) { a.writeObject(1, Items([](ZelArchive& e) { e.writeUInt8(1, 100); })); }, 6},
        {"spot time that is no container",
            [](ZelArchive& a) {
                a.writeObject(1, Items([](ZelArchive& e) {
                    e.writeInt32(1, 100);
                    e.writeObject(3, Items([](ZelArchive& s) { s.writeUInt32(2, 5); }));
                }));
            },
            6},
        {"channel array whose count is of another kind",
            [](ZelArchive& a) {
                a.writeObject(1, Items([](ZelArchive& e) {
                    e.writeInt32(1, 302);
                    e.writeObject(5, Items([](ZelArchive& c) {
                        c.writeObject(1, Items([](ZelArchive& arr) { arr.writeUInt8(1, 2); }));
                    }));
                }));
            },
            6},
        {"text bytes whose count lies",
            [](ZelArchive& a) {
                a.writeObject(1, Items([](ZelArchive& e) {
                    e.writeInt32(1, 302);
                    // writeForgedArray stores a count of 1000000 over only two real bytes.
                    writeForgedArray(e, 24, 1000000, hex("41 42"));
                }));
            },
            8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveBuffer buffer;
        c.write(buffer.archive());
        // The sibling item written after the event lets the test check, once the read has failed,
        // that the archive is back at the outer level and can still read key 9.
        buffer.archive().writeUInt32(9, 77);
        ArchiveReader reader(buffer.bytes());
        try {
            readEvent(1, reader.archive());
            ADD_FAILURE() << "no exception";
        } catch (const ZelException& e) {
            EXPECT_EQ(e.code(), c.code);
            // An absent item is the archive's own failure to enter it.
            if (c.code == ZelArchive::NoSuchPath) {
                EXPECT_EQ(e.message(), ZelString(u"ZelArchive::pathInto"));
            }
        }
        u32 value = 0;
        EXPECT_TRUE(reader.archive().readUInt32(9, value));
        EXPECT_EQ(value, 77u);
    }
}
