/*
 * Tests VersionInfo on its own: default and program values, reset and setVersion, its binary
 * stream form including short streams, and its archive form including partial reads. It also
 * checks how major and minor numbers are parsed from the version string and how protocolNumber
 * depends on the oem value. toString prints type, model, version and oem separated by spaces,
 * which lets most checks compare a single string. The last test checks the legacy device count
 * functions for many (type, model) pairs.
 */
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/LegacyModelTables.h"

#include "ProductTestKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;

TEST(VersionInfo, DefaultAndProgramVersions)
{
    // A default VersionInfo prints type -1, model 1, version 0000 and oem 0, and reset() brings
    // any value back to exactly this.
    VersionInfo info;
    EXPECT_EQ(info.toString().toUtf8(), "-1 1 0000 0");
    EXPECT_EQ(VersionInfo::programVersion().toString().toUtf8(), "6 22000 0100 0");

    info = VersionInfo(3, 4, ZelString(u"0512"), 170);
    info.reset();
    EXPECT_EQ(info.toString().toUtf8(), "-1 1 0000 0");
    // setVersion replaces only the stored string, as given.
    info.setVersion(ZelString(u"0312"));
    EXPECT_EQ(info._version, ZelString(u"0312"));
}

TEST(VersionInfo, StreamFormOfTheProgramVersion)
{
    // The expected stream form of the program version; reading it back below must give the same
    // four fields.
    const Bytes expected = hex("06 00 00 00  F0 55 00 00  04 00 30 31 30 30  00 00 00 00");
    EXPECT_EQ(streamForm(VersionInfo::programVersion()), expected);

    VersionInfo read;
    ByteStream in(expected);
    read.readFrom(in.stream());
    EXPECT_EQ(read.toString().toUtf8(), "6 22000 0100 0");

    // Negative type and oem values and an empty version string also have a fixed expected form.
    const Bytes negative = hex("FF FF FF FF  01 00 00 00  00 00  FE FF FF FF");
    VersionInfo signedFields(-1, 1, ZelString(), -2);
    EXPECT_EQ(streamForm(signedFields), negative);
}

TEST(VersionInfo, StreamThatEndsEarlyKeepsWhatWasReadAndThrowsNothing)
{
    VersionInfo info(9, 9, ZelString(u"0909"), 9);
    // The stream holds only type and model. readFrom keeps those two, leaves the version and oem
    // it already had (0909 and 9), and throws nothing.
    ByteStream in(hex("06 00 00 00  F0 55 00 00"));
    EXPECT_NO_THROW(info.readFrom(in.stream()));
    EXPECT_EQ(info.toString().toUtf8(), "6 22000 0909 9");

    // An eight-byte memory stream: writeTo fills it with the same eight bytes the short stream
    // above holds, then stops without throwing.
    ZelMemoryStream full(8, false);
    EXPECT_NO_THROW(VersionInfo::programVersion().writeTo(full));
    EXPECT_EQ(contents(full), hex("06 00 00 00  F0 55 00 00"));
}

TEST(VersionInfo, ArchiveForm)
{
    // Keys 1 to 4 hold type, model, version and oem; the version goes as a path with its length 4
    // and the characters as binary.
    EXPECT_EQ(dumpOf(1, VersionInfo::programVersion()),
        "{\n"
        "  [1:PATH]\n"
        "    [1:INT32]=6\n"
        "    [2:INT32]=22000\n"
        "    [3:PATH]\n"
        "      [1:UINT16]=4\n"
        "      [2:BINARY]=...\n"
        "    [4:INT32]=0\n"
        "}");
    VersionInfo read;
    ArchiveReader reader(archiveWith(1, VersionInfo::programVersion()));
    reader.archive().readObject(1, read);
    EXPECT_EQ(read.toString().toUtf8(), "6 22000 0100 0");

    // Reading an archive that holds only key 2 replaces the model and keeps the other three
    // fields.
    VersionInfo partial(7, 8, ZelString(u"0203"), 170);
    readArchive(1, partial, [](ZelArchive& a) { a.writeInt32(2, 15000); });
    EXPECT_EQ(partial.toString().toUtf8(), "7 15000 0203 170");
}

TEST(VersionInfo, VersionNumbers)
{
    struct Case {
        const char16_t* text;
        i32 major;
        i32 minor;
    };
    // The major number comes from the first two characters and the minor from the next two, each
    // -1 when it does not parse. "ab12" gives -1 and 12, "+1" gives 1 with no minor, " 2" in "01
    // 2" fails, and "1" is too short for either.
    const Case cases[] = {
        {u"0100", 1, 0},
        {u"0312", 3, 12},
        {u"0503", 5, 3},
        {u"1", -1, -1},
        {u"ab12", -1, 12},
        {u"+1", 1, -1},
        {u"", -1, -1},
        {u"01 2", 1, -1},
    };
    for (const Case& c : cases) {
        VersionInfo info(2, 1, ZelString(c.text), 0);
        SCOPED_TRACE(info._version.toUtf8());
        EXPECT_EQ(info.majorVersion(), c.major);
        EXPECT_EQ(info.minorVersion(), c.minor);
    }
}

TEST(VersionInfo, ProtocolNumberFollowsTheOemCode)
{
    struct Case {
        i32 oem;
        i32 model;
        i32 protocol;
    };
    // Seven oem values map to fixed protocol numbers. Any other oem, such as 241, 490 or 0,
    // returns the model itself, so oem 0 with model 150 gives 150, and oem 0 with model 22000
    // agrees with oem 170.
    const Case cases[] = {
        {140, 7, 15000},
        {150, 7, 18000},
        {170, 7, 22000},
        {240, 7, 19000},
        {270, 7, 20000},
        {280, 7, 21000},
        {480, 7, 23000},
        {241, 7, 7},
        {490, 7, 7},
        {0, 22000, 22000},
        {0, 150, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oem);
        EXPECT_EQ(VersionInfo(2, c.model, ZelString(u"0100"), c.oem).protocolNumber(), c.protocol);
    }
}

TEST(LegacyModelTables, DeviceCountsOfOlderModels)
{
    struct Case {
        i32 type;
        i32 model;
        i32 cameras;
        i32 alarmIns;
        i32 alarmOuts;
        i32 audioIns;
        i32 audioOuts;
    };
    // A camera count of -1 marks a model the table does not know for its type, while other counts
    // can still come from the type, as (18, 19) keeps one alarm-out. Large or zero models can
    // still give counts: (4, 77), (8, 0), (12, 1000), and (100, 99) and (100, 0) both give 16
    // cameras.
    const Case cases[] = {
        {1, 1, 16, 0, 16, 0, 0},
        {1, 3, 32, 0, 32, 0, 0},
        {1, 2, -1, 0, 0, 0, 0},
        {2, 5, -1, 0, 0, 0, 0},
        {4, 77, 4, 4, 2, 0, 0},
        {8, 0, 4, 4, 2, 0, 0},
        {9, 1, 4, 4, 2, 0, 0},
        {14, 3, 4, 4, 1, 0, 0},
        {7, 5, 9, 9, 2, 0, 0},
        {7, 9, -1, 0, 0, 0, 0},
        {7, 11, 4, 4, 4, 0, 0},
        {7, 15, 16, 16, 4, 0, 0},
        {7, 17, 16, 0, 0, 0, 0},
        {10, 6, 9, 9, 9, 0, 0},
        {10, 8, 16, 16, 16, 0, 0},
        {10, 3, -1, 0, 0, 0, 0},
        {11, 1, -1, 0, 2, 0, 0},
        {12, 1000, 16, 0, 16, 0, 0},
        {13, 5, 20, 0, 16, 0, 0},
        {13, 6, 12, 0, 8, 0, 0},
        {13, 9, 8, 0, 8, 0, 0},
        {15, 2, 8, 0, 2, 0, 0},
        {15, 3, 16, 0, 2, 0, 0},
        {16, 1, 8, 8, 2, 0, 0},
        {16, 2, 4, 4, 2, 0, 0},
        {17, 1, 1, 1, 1, 1, 1},
        {17, 2, 4, 4, 1, 1, 1},
        {17, 3, 0, 0, 0, 1, 1},
        {17, 6, -1, 0, 0, 1, 1},
        {18, 12, 4, 0, 1, 0, 0},
        {18, 16, 16, 0, 1, 0, 0},
        {18, 15, 8, 0, 1, 0, 0},
        {18, 19, -1, 0, 1, 0, 0},
        {19, 1, 1, 1, 1, 0, 0},
        {19, 2, 1, 0, 0, 1, 1},
        {20, 5, 0, 0, 0, 0, 0},
        {21, 1, 0, 0, 0, 0, 0},
        {22, 9, 1, 1, 1, 1, 1},
        {24, 2, 4, 0, 0, 0, 0},
        {24, 3, -1, 0, 0, 0, 0},
        {26, 10, 4, 0, 1, 0, 0},
        {26, 6, 16, 0, 1, 0, 0},
        {27, 8, 4, 0, 1, 0, 0},
        {27, 5, 8, 0, 1, 0, 0},
        {28, 13, 16, 0, 2, 0, 0},
        {28, 18, 8, 0, 2, 0, 0},
        {28, 19, -1, 0, 2, 0, 0},
        {29, 7, 8, 0, 2, 0, 0},
        {29, 6, 4, 0, 2, 0, 0},
        {30, 2, 1, 1, 1, 1, 0},
        {30, 3, 1, 1, 1, 1, 1},
        {30, 6, 1, 1, 1, 1, 1},
        {30, 7, 1, 1, 1, 1, 0},
        {31, 5, 8, 0, 2, 0, 0},
        {32, 7, 4, 0, 4, 0, 0},
        {32, 3, -1, 0, 4, 0, 0},
        {33, 10, 4, 0, 1, 0, 0},
        {34, 3, 16, 0, 0, 0, 0},
        {35, 4, 1, 0, 0, 1, 1},
        {36, 5, 8, 0, 1, 0, 0},
        {36, 6, 4, 0, 1, 0, 0},
        {37, 2, -1, 0, 1, 0, 0},
        {38, 2, 16, 0, 4, 0, 0},
        {39, 5, 1, 1, 1, 1, 1},
        {39, 3, 1, 0, 0, 1, 1},
        {40, 1, 1, 1, 1, 1, 1},
        {40, 2, 1, 0, 0, 1, 1},
        {100, 99, 16, 0, 0, 0, 0},
        {100, 0, 16, 0, 0, 0, 0},
        {100, 3, 9, 0, 0, 0, 0},
        {100, 9, 8, 0, 0, 0, 0},
        {100, 14, 1, 0, 0, 0, 0},
        {100, 15, 4, 0, 0, 0, 0},
        {100, 25, 1, 0, 0, 0, 0},
        {200, 1, 0, 0, 0, 0, 0},
        {200, 2, -1, 0, 0, 0, 0},
        {300, 2, 4, 0, 0, 0, 0},
        {300, 4, 1, 0, 0, 1, 0},
        {300, 5, 4, 0, 0, 0, 0},
        {300, 6, 1, 0, 0, 1, 0},
        {300, 10, -1, 0, 0, 0, 0},
        {301, 1, 1, 0, 0, 0, 0},
        {301, 2, 1, 0, 0, 1, 0},
        {301, 7, -1, 0, 0, 0, 0},
        {302, 1, 1, 0, 0, 1, 0},
        {302, 2, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " model " << c.model);
        // All five functions are checked for every pair, so each row fixes the whole set of counts
        // for that model.
        EXPECT_EQ(legacyCameraCount(c.type, c.model), c.cameras);
        EXPECT_EQ(legacyAlarmInCount(c.type, c.model), c.alarmIns);
        EXPECT_EQ(legacyAlarmOutCount(c.type, c.model), c.alarmOuts);
        EXPECT_EQ(legacyAudioInCount(c.type, c.model), c.audioIns);
        EXPECT_EQ(legacyAudioOutCount(c.type, c.model), c.audioOuts);
    }
}
