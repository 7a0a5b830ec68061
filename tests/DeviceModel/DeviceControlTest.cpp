/*
 * Checks the archive form of the device-control records and of the camera setup results nested in
 * ExtraInfo. Each test does one of three things: compares a record's dumpOf text, round-trips the
 * record through archiveWith and ArchiveReader, or feeds readArchive a hand-written item list to
 * see how a read treats absent, mismatched or forged items. In the dumps, each field sits under
 * its own numbered key in ascending order. A string appears as a length item plus its bytes, and
 * an array as a count followed by one object per element.
 */
#include "DeviceModel/LegacySetup/ExtraInfo.h"
#include "DeviceModel/ZelDeviceControl.h"
#include "DeviceModel/ZelDeviceControlResult.h"
#include "DeviceModel/ZelUPnPPortInquiry.h"
#include "DeviceModel/ZelUPnPPortSet.h"

#include "ProductTestKit.h"
#include "ZelFoundation/ZelException.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;
using LegacySetup::ExtraInfo;
using LegacySetup::IPCameraSetupResult;

namespace {

// Builds one setup result whose second tag is derived from the first, so a dump shows both values.
// A first tag of 255 would wrap the second to 0 through the u8 cast. _text5 is always "z" and the
// fourth text is left at its default, which the dumps show as length 0.
IPCameraSetupResult::Result result(u8 first, const char16_t* text, u32 last)
{
    IPCameraSetupResult::Result r;
    r._tag1 = first;
    r._tag2 = static_cast<u8>(first + 1);
    r._text3 = text;
    r._text5 = u"z";
    r._tag6 = last;
    return r;
}

} // namespace

TEST(DeviceControl, ArchiveFormsInKeyOrder)
{
    ZelDeviceControl control;
    control._tag1 = 3;
    control._alarmIn._tag1 = 4;
    control._alarmIn._tag2 = 5;
    // The nested alarm-in record is written as an object under key 2 of the control, and its own
    // keys start again at 1.
    EXPECT_EQ(dumpOf(1, control),
        "{\n"
        "  [1:PATH]\n"
        "    [1:UINT8]=3\n"
        "    [2:PATH]\n"
        "      [1:UINT8]=4\n"
        "      [2:UINT32]=5\n"
        "}");

    ZelDeviceControlResult answer;
    answer._tag2 = 1;
    answer._tag3 = 70000;
    // _tag1 was never set yet is written as 0, so this record writes its items even at their
    // default values.
    EXPECT_EQ(dumpOf(1, answer), "{\n  [1:PATH]\n    [1:UINT8]=0\n    [2:UINT8]=1\n    [3:UINT32]=70000\n}");

    ZelUPnPPortSet ports;
    ports._tag1 = 80;
    ports._tag2 = 8080;
    ports._tag3 = -5;
    ports._tag4 = 1;
    ports._text5 = u"TCP";
    // The text "TCP" becomes a length item of 3 plus its bytes. The unset _text6 becomes only a
    // length of 0, with no byte item.
    EXPECT_EQ(dumpOf(1, ports),
        "{\n"
        "  [1:PATH]\n"
        "    [1:UINT16]=80\n"
        "    [2:UINT16]=8080\n"
        "    [3:INT32]=-5\n"
        "    [4:UINT32]=1\n"
        "    [5:PATH]\n"
        "      [1:UINT16]=3\n"
        "      [2:BINARY]=...\n"
        "    [6:PATH]\n"
        "      [1:UINT16]=0\n"
        "}");

    // A default inquiry carries 12 in its third field, which the round-trip tests use to tell a
    // kept default from a value that was read.
    EXPECT_EQ(dumpOf(1, ZelUPnPPortInquiry()),
        "{\n  [1:PATH]\n    [1:UINT16]=0\n    [2:UINT16]=0\n    [3:UINT8]=12\n}");
}

TEST(DeviceControl, RoundTripsAndAbsentItemsKeepFields)
{
    ZelUPnPPortSet ports;
    ports._tag1 = 1;
    ports._tag2 = 2;
    ports._tag3 = -3;
    ports._tag4 = 4;
    ports._text5 = u"five";
    ports._text6 = u"six";
    ZelUPnPPortSet back;
    ArchiveReader reader(archiveWith(1, ports));
    ASSERT_TRUE(reader.archive().readObject(1, back));
    EXPECT_EQ(dumpOf(1, back), dumpOf(1, ports));
    const ZelUPnPPortSet copy(back);
    EXPECT_EQ(copy._text6.toUtf8(), "six");
    EXPECT_EQ(copy._tag3, -3);

    ZelDeviceControl control;
    control._alarmIn._tag2 = 9;
    // Only key 1 is present, so _tag1 becomes 6, while the absent alarm-in object leaves
    // _alarmIn._tag2 at 9.
    readArchive(1, control, [](ZelArchive& a) { a.writeUInt8(1, 6); });
    EXPECT_EQ(control._tag1, 6);
    EXPECT_EQ(control._alarmIn._tag2, 9u);

    ZelUPnPPortInquiry inquiry;
    readArchive(1, inquiry, [](ZelArchive& a) { a.writeUInt16(2, 554); });
    EXPECT_EQ(inquiry._tag1, 0);
    EXPECT_EQ(inquiry._tag2, 554);
    // _tag3 keeps its default of 12 because key 3 is absent, and _tag1 stays at its default of 0.
    EXPECT_EQ(inquiry._tag3, 12);

    ZelDeviceControlResult answer;
    // Key 3 holds a UINT16 where the result expects a UINT32, so the read throws instead of
    // converting the value.
    EXPECT_THROW(readArchive(1, answer, [](ZelArchive& a) { a.writeUInt16(3, 1); }), ZelException);
}

TEST(DeviceControl, EveryRecordRoundTripsIntoAFreshOne)
{
    ZelDeviceControl control;
    control._tag1 = 1;
    control._alarmIn._tag1 = 2;
    control._alarmIn._tag2 = 0xFFFFFFFE;
    ZelDeviceControlResult answer;
    answer._tag1 = 3;
    answer._tag2 = 4;
    answer._tag3 = 5;
    ZelUPnPPortInquiry inquiry;
    inquiry._tag1 = 6;
    inquiry._tag2 = 7;
    // Set to 0 so that this inquiry differs from a default one, whose third field is 12.
    inquiry._tag3 = 0;
    struct Case {
        const char* what;
        const ZelObject& written;
        std::function<std::unique_ptr<ZelObject>()> fresh;
    };
    const Case cases[] = {
        {"control", control, [] { return std::make_unique<ZelDeviceControl>(); }},
        {"result", answer, [] { return std::make_unique<ZelDeviceControlResult>(); }},
        {"inquiry", inquiry, [] { return std::make_unique<ZelUPnPPortInquiry>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto back = c.fresh();
        ArchiveReader reader(archiveWith(1, c.written));
        ASSERT_TRUE(reader.archive().readObject(1, *back));
        EXPECT_EQ(dumpOf(1, *back), dumpOf(1, c.written));
        // A fresh record must dump differently from the written one; otherwise the equality check
        // above would pass even if reading did nothing.
        EXPECT_NE(dumpOf(1, *c.fresh()), dumpOf(1, c.written));
    }
}

TEST(SetupResult, EmptyListWritesNoArrayAndAbsentArrayKeepsTheList)
{
    ExtraInfo info;
    info._tag1 = 2;
    // With an empty result list, the setup result writes its container under key 2 and no array
    // inside it.
    EXPECT_EQ(dumpOf(5, info), "{\n  [5:PATH]\n    [1:UINT8]=2\n    [2:PATH]\n}");

    IPCameraSetupResult list;
    list._results = {result(1, u"a", 10)};
    // With no array item at all, the one stored result stays in place; the explicit empty array
    // written next then clears the list.
    readArchive(2, list, [](ZelArchive&) {});
    EXPECT_EQ(list._results.size(), 1u);
    readArchive(2, list, [](ZelArchive& a) {
        const std::vector<IPCameraSetupResult::Result> none;
        a.writeObjects(1, none.begin(), none.end());
    });
    EXPECT_TRUE(list._results.empty());
}

TEST(SetupResult, ResultsRoundTripThroughTheExtraInfo)
{
    ExtraInfo info;
    info._tag1 = 1;
    info._setupResult._results = {result(1, u"cam1", 100), result(7, u"", 0xFFFFFFFF)};
    // The array under key 1 holds its count of 2 at key 1 and the two elements at keys 2 and 3.
    // The second element's empty _text3 has length 0, and its _tag6 of 0xFFFFFFFF is written
    // unsigned.
    EXPECT_EQ(dumpOf(5, info),
        "{\n"
        "  [5:PATH]\n"
        "    [1:UINT8]=1\n"
        "    [2:PATH]\n"
        "      [1:PATH]\n"
        "        [1:UINT32]=2\n"
        "        [2:PATH]\n"
        "          [1:UINT8]=1\n"
        "          [2:UINT8]=2\n"
        "          [3:PATH]\n"
        "            [1:UINT16]=4\n"
        "            [2:BINARY]=...\n"
        "          [4:PATH]\n"
        "            [1:UINT16]=0\n"
        "          [5:PATH]\n"
        "            [1:UINT16]=1\n"
        "            [2:BINARY]=...\n"
        "          [6:UINT32]=100\n"
        "        [3:PATH]\n"
        "          [1:UINT8]=7\n"
        "          [2:UINT8]=8\n"
        "          [3:PATH]\n"
        "            [1:UINT16]=0\n"
        "          [4:PATH]\n"
        "            [1:UINT16]=0\n"
        "          [5:PATH]\n"
        "            [1:UINT16]=1\n"
        "            [2:BINARY]=...\n"
        "          [6:UINT32]=4294967295\n"
        "}");
    ExtraInfo back;
    ArchiveReader reader(archiveWith(5, info));
    ASSERT_TRUE(reader.archive().readObject(5, back));
    ASSERT_EQ(back._setupResult._results.size(), 2u);
    EXPECT_EQ(back._setupResult._results[0]._text3.toUtf8(), "cam1");
    // The expected 8 comes from result(7, ...) setting _tag2 to first + 1.
    EXPECT_EQ(back._setupResult._results[1]._tag2, 8);
    EXPECT_EQ(back._setupResult._results[1]._tag6, 0xFFFFFFFFu);
    EXPECT_EQ(dumpOf(5, back), dumpOf(5, info));
}

TEST(SetupResult, ForgedCountIsRefusedBeforeSizing)
{
    IPCameraSetupResult list;
    list._results = {result(1, u"a", 10)};
    try {
        readArchive(2, list, [](ZelArchive& a) {
            // The array claims 60000 elements but holds none. The read fails with code 8 and the
            // list keeps its single entry.
            a.writeObject(1, Items([](ZelArchive& arr) { arr.writeUInt32(1, 60000); }));
        });
        ADD_FAILURE() << "no exception";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), 8);
    }
    EXPECT_EQ(list._results.size(), 1u);
}
