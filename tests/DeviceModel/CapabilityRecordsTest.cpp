/*
 * Capability records are checked here in two encodings. One is the keyed archive, built with
 * archiveWith or readArchive and shown by dumpOf. The other is the flat stream form, produced by
 * streamForm and read by readFrom. The tests fix the exact bytes and tag order each form writes,
 * and how a read handles absent, mistyped, cut or duplicate input, including which fields keep
 * their old value and which fall to 0 or empty. Codec infos keep one entry per code in ascending
 * order, and every record must survive a round trip through both forms.
 */
#include "DeviceModel/ZelProductInfoCaps.h"

#include "ProductTestKit.h"
#include "ZelFoundation/ZelException.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;
using namespace Tavo::ZelProductInfoCaps;

TEST(CapabilityRecords, AudioModeArchiveIsExactBytes)
{
    // Mode 2 under key 64 in a new archive: header, key-64 container, BOOL 1 = false (not the
    // older mode 4), UINT8 2 = 2.
    const Bytes expected = hex("47 91 56 63 01 00 00 00 00 00 00 00 00 00 00 00"
                               " 00 00 00 00 00 00 00 00 00 00 1E 00 00 00 40 00"
                               " 00 00 00 00 28 00 00 00 01 01 33 00 00 00 01 00"
                               " 00 00 00 02 03 00 00 00 00 01 00 00 00 02");
    EXPECT_EQ(archiveWith(64, RemoteAudioCaps(2)), expected);
    // The stream form of the audio record is a single byte, the mode.
    EXPECT_EQ(streamForm(RemoteAudioCaps(2)), hex("02"));
}

TEST(CapabilityRecords, AudioModeFromOlderAndNewerArchives)
{
    struct Case {
        const char* what;
        std::function<void(ZelArchive&)> items;
        u32 mode;
    };
    // Item 2 sets the mode whenever it is present. Without it, a true item 1 reads as mode 4 and a
    // false or absent item 1 reads as 0, replacing the 2 the record was built with.
    const Case cases[] = {
        {"only item 1 true", [](ZelArchive& a) { a.writeBool(1, true); }, 4},
        {"only item 1 false", [](ZelArchive& a) { a.writeBool(1, false); }, 0},
        {"neither item", [](ZelArchive&) {}, 0},
        {"item 2 wins over item 1",
            [](ZelArchive& a) {
                a.writeBool(1, false);
                a.writeUInt8(2, 1);
            },
            1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoteAudioCaps caps(2);
        readArchive(64, caps, c.items);
        EXPECT_EQ(caps._mode, c.mode);
    }
}

TEST(CapabilityRecords, RegularRecordArchiveDumpFollowsTagOrder)
{
    // The dump follows tag order. A fresh watch record holds 1 in tag 4 and 0 or false everywhere
    // else.
    EXPECT_EQ(dumpOf(65, RemoteWatchCaps()),
        "{\n"
        "  [65:PATH]\n"
        "    [1:BOOL]=false\n"
        "    [2:BOOL]=false\n"
        "    [3:BOOL]=false\n"
        "    [4:UINT8]=1\n"
        "    [5:BOOL]=false\n"
        "    [6:BOOL]=false\n"
        "    [7:UINT8]=0\n"
        "    [8:UINT8]=0\n"
        "}");

    RemoteSearchCaps search;
    search._tag1 = 0x1FF; // held wide, travels as its low byte
    search._tag4 = true;
    // Tag 7, the search-code set (shown under key 67 in the catalog goldens), is missing from the
    // dump because the set is empty.
    EXPECT_EQ(dumpOf(67, search),
        "{\n"
        "  [67:PATH]\n"
        "    [1:UINT8]=255\n"
        "    [2:UINT8]=0\n"
        "    [3:UINT8]=0\n"
        "    [4:BOOL]=true\n"
        "    [5:BOOL]=false\n"
        "    [6:BOOL]=false\n"
        "    [8:UINT8]=0\n"
        "}");
    EXPECT_EQ(streamForm(search), hex("FF 00 00 01 00 00  00 00 00 00  00"));
}

TEST(CapabilityRecords, AdminArchiveWritesTheSetAfterTag8AndTag12AfterTag11)
{
    RemoteAdminCaps admin;
    admin._tag9 = {7, 3};
    admin._tag14 = 0x1234;
    // The byte set of tag 9 sits between tags 8 and 10, as a container with its count (2) and the
    // bytes. Tag 12 defaults to 1 and tag 15 to 5, and tag 14's 0x1234 dumps as 4660.
    EXPECT_EQ(dumpOf(73, admin),
        "{\n"
        "  [73:PATH]\n"
        "    [1:BOOL]=false\n"
        "    [2:UINT8]=0\n"
        "    [3:BOOL]=false\n"
        "    [4:BOOL]=false\n"
        "    [5:BOOL]=false\n"
        "    [6:BOOL]=false\n"
        "    [7:UINT8]=0\n"
        "    [8:UINT8]=0\n"
        "    [9:PATH]\n"
        "      [1:UINT32]=2\n"
        "      [2:BINARY]=...\n"
        "    [10:BOOL]=false\n"
        "    [11:UINT8]=0\n"
        "    [12:UINT8]=1\n"
        "    [13:UINT8]=0\n"
        "    [14:UINT16]=4660\n"
        "    [15:UINT8]=5\n"
        "}");
}

TEST(CapabilityRecords, AdminStreamForm)
{
    // A fresh admin record streams as 19 bytes, the size CameraCatalogValuesTest also counts.
    // Adding the set {7, 3} inserts its two bytes after the count in ascending order.
    EXPECT_EQ(
        streamForm(RemoteAdminCaps()), hex("00 00 00 00 00  00 00 00  00 00 00 00  00 00 01 00  00 00  05"));

    RemoteAdminCaps admin;
    admin._tag9 = {7, 3};
    const Bytes withSet = hex("00 00 00 00 00  00 00 00  02 00 00 00  03 07  00 00 01 00  00 00  05");
    EXPECT_EQ(streamForm(admin), withSet);

    RemoteAdminCaps read;
    ByteStream in(hex("01 02 01 00 01  01 07 08  02 00 00 00  03 07  01 0B 0C 0D  34 12  0F"));
    read.readFrom(in.stream());
    // All 21 input bytes are consumed, and each tag is filled in stream order.
    EXPECT_EQ(in.position(), 21u);
    EXPECT_TRUE(read._tag1);
    EXPECT_EQ(read._tag2, 2);
    EXPECT_TRUE(read._tag3);
    EXPECT_FALSE(read._tag4);
    EXPECT_TRUE(read._tag5);
    EXPECT_TRUE(read._tag6);
    EXPECT_EQ(read._tag7, 7);
    EXPECT_EQ(read._tag8, 8);
    EXPECT_EQ(read._tag9, (std::set<u8> {3, 7}));
    EXPECT_TRUE(read._tag10);
    EXPECT_EQ(read._tag11, 11);
    EXPECT_EQ(read._tag12, 12);
    EXPECT_EQ(read._tag13, 13);
    EXPECT_EQ(read._tag14, 0x1234);
    EXPECT_EQ(read._tag15, 15);

    // A count of 0 keeps the set the record held.
    ByteStream none(hex("00 00 00 00 00  00 00 00  00 00 00 00  00 00 01 00  00 00  05"));
    read.readFrom(none.stream());
    EXPECT_EQ(read._tag9, (std::set<u8> {3, 7}));
}

TEST(CapabilityRecords, AdminRulesForOlderArchives)
{
    // Tag 12 absent follows tag 5; tags 13 and 14 absent fall to 0; the rest keep.
    for (const bool tag5 : {true, false}) {
        SCOPED_TRACE(tag5);
        RemoteAdminCaps admin;
        admin._tag12 = 9;
        admin._tag13 = 4;
        admin._tag14 = 500;
        admin._tag2 = 6;
        admin._tag9 = {1};
        // The archive carries tag 5 alone.
        readArchive(73, admin, [&](ZelArchive& a) { a.writeBool(5, tag5); });
        EXPECT_EQ(admin._tag12, tag5 ? 1 : 0);
        EXPECT_EQ(admin._tag13, 0);
        EXPECT_EQ(admin._tag14, 0);
        EXPECT_EQ(admin._tag2, 6);
        EXPECT_EQ(admin._tag15, 5);
        EXPECT_EQ(admin._tag9, (std::set<u8> {1}));
    }

    RemoteAdminCaps admin;
    admin._tag9 = {1, 2};
    // An empty array under tag 9 clears the set, unlike a stream count of 0, which keeps it. A
    // stored tag 12 of 3 is taken as sent instead of following tag 5.
    readArchive(73, admin, [](ZelArchive& a) {
        a.writeUInt8Array(9, nullptr, 0);
        a.writeUInt8(12, 3);
    });
    EXPECT_TRUE(admin._tag9.empty());
    EXPECT_EQ(admin._tag12, 3);
}

TEST(CapabilityRecords, AccessableNewerTagsFallToZeroWhenAbsent)
{
    RemoteAccessableCaps caps;
    caps._tag3 = true;
    caps._tag14 = true;
    caps._tag15 = 3;
    caps._tag16 = 4;
    // Only tag 1 is written. Tag 3 keeps its true, while the newer tags 14 to 16 fall to false or
    // 0.
    readArchive(40, caps, [](ZelArchive& a) { a.writeBool(1, true); });
    EXPECT_TRUE(caps._tag1);
    EXPECT_TRUE(caps._tag3);
    EXPECT_FALSE(caps._tag14);
    EXPECT_EQ(caps._tag15, 0);
    EXPECT_EQ(caps._tag16, 0);

    caps._tag2 = true;
    caps._tag16 = 0xAB;
    // The stream form is 16 bytes, with tag 16 last.
    EXPECT_EQ(streamForm(caps), hex("01 01 01 00 00 00 00 00 00 00 00 00 00 00 00 AB"));
}

TEST(CapabilityRecords, CodeSetsAndListsAreEmptiedWhenTheirItemIsAbsent)
{
    RemotePtzCaps ptz;
    ptz._tag2 = {1, 2};
    // Without item 2 the PTZ list is emptied, even though item 1 is present.
    readArchive(63, ptz, [](ZelArchive& a) { a.writeBool(1, true); });
    EXPECT_TRUE(ptz._tag1);
    EXPECT_TRUE(ptz._tag2.empty());

    RemoteSearchCaps search;
    search._searchCodes = {1, 2};
    // An empty archive empties the search-code set.
    readArchive(67, search, [](ZelArchive&) {});
    EXPECT_TRUE(search._searchCodes.empty());

    EventCaps events;
    events._eventCodes = {1, 2};
    events._tag2 = 7;
    // A mistyped tag 2 is ignored.
    readArchive(70, events, [](ZelArchive& a) { a.writeUInt16(2, 9); });
    EXPECT_TRUE(events._eventCodes.empty());
    EXPECT_EQ(events._tag2, 7);

    // A fresh event record dumps only tag 2, since its empty code set is left out.
    EXPECT_EQ(dumpOf(70, EventCaps()), "{\n  [70:PATH]\n    [2:UINT8]=0\n}");
}

TEST(CapabilityRecords, EventCodesTravelAsASetWhateverTheirOrder)
{
    EventCaps events;
    readArchive(70, events, [](ZelArchive& a) {
        const u32 codes[] = {101, 1, 2, 100};
        // Codes sent out of order land in the set sorted, and tag 2 arrives as 3.
        a.writeUInt32Array(1, codes, 4);
        a.writeUInt8(2, 3);
    });
    EXPECT_EQ(events._eventCodes, (std::set<u32> {1, 2, 100, 101}));
    EXPECT_EQ(events._tag2, 3);

    EventCaps copy;
    copy._eventCodes = {55};
    ArchiveReader reader(archiveWith(70, events));
    // Reading into a record that held {55} replaces the set rather than merging into it.
    reader.archive().readObject(70, copy);
    EXPECT_EQ(copy._eventCodes, events._eventCodes);

    EventCaps streamed;
    ByteStream in(streamForm(events));
    streamed.readFrom(in.stream());
    EXPECT_EQ(streamed._eventCodes, events._eventCodes);
    EXPECT_EQ(streamed._tag2, 3);
}

TEST(CapabilityRecords, EventStreamThatEndsAfterTheCodesKeepsTag2)
{
    EventCaps events;
    events._tag2 = 7;
    ByteStream in(hex("02 00 00 00  01 00 00 00  64 00 00 00"));
    // The stream ends right after the codes. The set becomes {1, 100}, and tag 2 keeps its 7
    // rather than falling to 0.
    events.readFrom(in.stream());
    EXPECT_EQ(events._eventCodes, (std::set<u32> {1, 100}));
    EXPECT_EQ(events._tag2, 7);
}

TEST(CapabilityRecords, PtzStreamKeepsTheListWhenTheSenderStopsEarly)
{
    RemotePtzCaps ptz;
    ByteStream full(hex("01  03 00 00 00  0A 00 0B 00 0C 00"));
    ptz.readFrom(full.stream());
    EXPECT_TRUE(ptz._tag1);
    EXPECT_EQ(ptz._tag2, (std::vector<u16> {10, 11, 12}));
    // The full stream reads tag 1 and the three values, and writes back the same bytes.
    EXPECT_EQ(streamForm(ptz), hex("01  03 00 00 00  0A 00 0B 00 0C 00"));

    // Each cut ends the stream early. Tag 1 reads false each time, while a cut-off count or
    // element list leaves the old list {5} in place.
    for (const char* cut : {"00", "00  03 00", "00  03 00 00 00  0A 00"}) {
        SCOPED_TRACE(cut);
        RemotePtzCaps older;
        older._tag1 = true;
        older._tag2 = {5};
        ByteStream in(hex(cut));
        older.readFrom(in.stream());
        EXPECT_FALSE(older._tag1);
        EXPECT_EQ(older._tag2, (std::vector<u16> {5}));
    }
}

TEST(CapabilityRecords, CodecEntriesKeepTheFirstOfACodeAndTravelAscending)
{
    VideoCodecInfo video;
    // insert returns false for a second entry with code 3 and keeps the first one, which is
    // flagged true.
    EXPECT_TRUE(video.insert(VideoCodecInfo::Codec(5, false)));
    EXPECT_TRUE(video.insert(VideoCodecInfo::Codec(3, true)));
    EXPECT_FALSE(video.insert(VideoCodecInfo::Codec(3, false)));
    EXPECT_TRUE(video.insert(VideoCodecInfo::Codec(1, true)));
    EXPECT_TRUE(video._codecs.at(3)._flag);

    // Both forms list the entries by ascending code (1, 3, 5), not in insertion order.
    EXPECT_EQ(streamForm(video), hex("03 00 00 00  01 01  03 01  05 00"));
    EXPECT_EQ(dumpOf(71, video),
        "{\n"
        "  [71:PATH]\n"
        "    [1:PATH]\n"
        "      [1:UINT32]=3\n"
        "      [2:PATH]\n"
        "        [1:UINT8]=1\n"
        "        [3:BOOL]=true\n"
        "      [3:PATH]\n"
        "        [1:UINT8]=3\n"
        "        [3:BOOL]=true\n"
        "      [4:PATH]\n"
        "        [1:UINT8]=5\n"
        "        [3:BOOL]=false\n"
        "}");
    // An empty audio info still writes its array, with count 0.
    EXPECT_EQ(dumpOf(72, AudioCodecInfo()), "{\n  [72:PATH]\n    [1:PATH]\n      [1:UINT32]=0\n}");

    VideoCodecInfo read;
    read.insert(VideoCodecInfo::Codec(9, true));
    ArchiveReader reader(archiveWith(71, video));
    // The read replaces the code-9 entry the target held, leaving exactly what was archived.
    reader.archive().readObject(71, read);
    EXPECT_EQ(streamForm(read), streamForm(video));

    AudioCodecInfo audio;
    ByteStream in(hex("03 00 00 00  07 02 07"));
    audio.readFrom(in.stream());
    // Three entries arrive, but only two distinct codes remain; they are written back in ascending
    // order.
    ASSERT_EQ(audio._codecs.size(), 2u);
    EXPECT_EQ(streamForm(audio), hex("02 00 00 00  02 07"));
}

TEST(CapabilityRecords, CodecInfoArchiveWithoutItsArrayIsAnError)
{
    AudioCodecInfo audio;
    try {
        readArchive(72, audio, [](ZelArchive&) {});
        ADD_FAILURE() << "read succeeded";
    } catch (ZelException& e) {
        // The archive's MissingItem code comes back, rather than an empty codec info.
        EXPECT_EQ(e.code(), ZelArchive::MissingItem);
    }
}

TEST(CapabilityRecords, StreamFormsOfTheSmallRecords)
{
    RemoteAccessCaps access;
    access._tag1 = 1;
    access._tag6 = 6;
    access._tag7 = 0x00080200;
    RemoteClipCopyCaps clip;
    // Tag 1 is held wider than it travels, like the search record's tag 1: 0x102 streams as its
    // low byte.
    clip._tag1 = 0x102;
    RemoteArchiveCaps archive;
    archive._tag1 = 4;
    TextInSearchCaps textIn;
    textIn._tag1 = 2;
    textIn._tag3 = true;

    struct Case {
        const char* what;
        const ZelObject& record;
        Bytes bytes;
    };
    const Case cases[] = {
        {"access", access, hex("01 00 00 00 00 06  00 02 08 00")},
        {"watch", RemoteWatchCaps(), hex("00 00 00 01 00 00 00 00")},
        {"record", RemoteRecordCaps(), hex("00 00 00")},
        {"search", RemoteSearchCaps(), hex("00 00 00 00 00 00  00 00 00 00  00")},
        {"clip copy", clip, hex("02  00 00 00 00 00 01 00 00")},
        {"archive", archive, hex("04")},
        {"text-in search", textIn, hex("02 00 01")},
        {"record db", RecordDbCaps(), hex("02")},
        {"character set", CharacterSetCaps(), hex("00")},
        {"events", EventCaps(), hex("00 00 00 00  00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(streamForm(c.record), c.bytes);
    }
}

TEST(CapabilityRecords, BothFormsRoundTripEveryField)
{
    RemoteSearchCaps search;
    search._tag1 = 1;
    search._tag2 = 2;
    search._tag3 = 3;
    search._tag5 = true;
    search._searchCodes = {200005, 1, 100};
    search._tag8 = 8;
    RemoteClipCopyCaps clip;
    clip._tag1 = 9;
    clip._tag7 = false;
    clip._tag9 = true;
    RemoteWatchCaps watch;
    watch._tag2 = true;
    watch._tag4 = 0;
    watch._tag8 = 3;

    auto archiveTrip = [](const ZelObject& from, ZelObject& to) {
        ArchiveReader reader(archiveWith(1, from));
        reader.archive().readObject(1, to);
    };
    auto streamTrip = [](const ZelObject& from, ZelObject& to) {
        ByteStream in(streamForm(from));
        to.readFrom(in.stream());
        // The read must consume exactly the bytes written, no more and no fewer.
        EXPECT_EQ(in.position(), streamForm(from).size());
    };
    // The same three records go through the archive trip and then the stream trip. Each result
    // must stream to the same bytes as its source.
    for (const auto& trip : {std::function<void(const ZelObject&, ZelObject&)>(archiveTrip), {streamTrip}}) {
        RemoteSearchCaps s;
        trip(search, s);
        EXPECT_EQ(streamForm(s), streamForm(search));
        RemoteClipCopyCaps c;
        trip(clip, c);
        EXPECT_EQ(streamForm(c), streamForm(clip));
        RemoteWatchCaps w;
        trip(watch, w);
        EXPECT_EQ(streamForm(w), streamForm(watch));
    }
}
