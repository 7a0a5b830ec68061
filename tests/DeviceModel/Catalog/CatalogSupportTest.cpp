/*
 * Tests the CatalogEdit helpers against real capability records: writing fields by tag, reading
 * scalars by tag, raising values, inserting or replacing codec entries, and comparing version
 * texts. Each test builds fresh default records and checks their fields directly, so a helper that
 * reaches the wrong field shows up as a changed neighbour.
 */
#include "DeviceModel/Catalog/CatalogSupport.h"

#include "DeviceModel/ZelProductInfoCaps/RemoteAdminCaps.h"
#include "DeviceModel/ZelProductInfoCaps/RemoteClipCopyCaps.h"
#include "DeviceModel/ZelProductInfoCaps/RemoteSearchCaps.h"
#include "DeviceModel/ZelProductInfoCaps/VideoCodecInfo.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Tavo;
using namespace Tavo::CatalogEdit;

namespace {

TEST(CatalogSupport, EditsReachTheFieldOfEachTag)
{
    ZelProductInfoCaps::RemoteAdminCaps admin;
    set(admin, 14, 0x1234); // u16
    set(admin, 12, 0); // the field between tags 5 and 6
    set(admin, {3, 6}, 1);
    EXPECT_EQ(admin._tag14, 0x1234);
    EXPECT_EQ(admin._tag12, 0);
    EXPECT_TRUE(admin._tag3);
    EXPECT_TRUE(admin._tag6);
    EXPECT_FALSE(admin._tag5);
    // Tag 15 was never edited, so this reads the constructed value 5.
    EXPECT_EQ(tag(admin, 15), 5u);

    ZelProductInfoCaps::RemoteSearchCaps search;
    set(search, 2, 300); // u32 held, u8 sent: kept whole in memory
    EXPECT_EQ(search._tag2, 300u);

    ZelProductInfoCaps::RemoteClipCopyCaps clip;
    // The first list is set to true and the second to false, in one call.
    flags(clip, {2, 9}, {7});
    EXPECT_TRUE(clip._tag2);
    EXPECT_TRUE(clip._tag9);
    EXPECT_FALSE(clip._tag7);

    // Tag 10 has no settable field in this record, so the edit throws rather than being ignored.
    EXPECT_THROW(set(clip, 10, 1), std::logic_error);
    EXPECT_THROW(tag(search, 7), std::logic_error); // a set, not a scalar
}

TEST(CatalogSupport, RaiseSetsOnlyZeroOrFalse)
{
    ZelProductInfoCaps::RemoteAdminCaps admin;
    admin._tag2 = 1;
    // The raise to 2 is skipped because tag 2 already holds 1; tag 7 starts at 0 and becomes 3.
    raise(admin, 2, 2);
    raise(admin, 7, 3);
    raise(admin, 4, 1);
    EXPECT_EQ(admin._tag2, 1);
    EXPECT_EQ(admin._tag7, 3);
    EXPECT_TRUE(admin._tag4);
}

TEST(CatalogSupport, InsertKeepsAnEntryReplaceChangesIt)
{
    ZelProductInfoCaps::VideoCodecInfo video;
    insertCodec(video, 3, true);
    // The second insert for key 3 is dropped, so the first value, true, survives.
    insertCodec(video, 3, false);
    EXPECT_TRUE(video._codecs.at(3)._flag);
    replaceCodec(video, 3, false);
    EXPECT_FALSE(video._codecs.at(3)._flag);
    EXPECT_EQ(video._codecs.size(), 1u);
}

TEST(CatalogSupport, VersionTextsCompareWholeAndByCodeUnit)
{
    const ZelString v(u"1.0.0");
    EXPECT_TRUE(textIs(v, u"1.0.0"));
    EXPECT_FALSE(textIs(v, u"1.0.0 "));
    EXPECT_FALSE(textIs(v, u"1.0"));
    // '1' sorts before '2' at the third code unit, so 4.10.0 counts as below 4.2.0; there is no
    // numeric ordering.
    EXPECT_TRUE(textBelow(ZelString(u"4.10.0"), u"4.2.0"));
    EXPECT_TRUE(textBelow(ZelString(u"4.2"), u"4.2.0")); // a proper prefix sorts first
    EXPECT_FALSE(textBelow(ZelString(u"4.2.0"), u"4.2.0"));
    EXPECT_TRUE(textAbove(ZelString(u"4.2.1"), u"4.2.0"));
    EXPECT_TRUE(textAbove(ZelString(u"\u00e9"), u"z")); // code units, not a locale's order
    // An empty text is below any non-empty one.
    EXPECT_TRUE(textBelow(ZelString(), u"A"));
}

} // namespace
