/*
 * Checks how the health page turns a video-server status into its 16-row table. The `status`
 * helper fills one of four per-channel lists. `showSiteStatus` loads that list for a channel
 * count. The `column` helper reads a column's 16 rows back as text through `cellValue` and
 * `cellText`. The cases cover how list bytes become On, Off or x in each column, blank rows past
 * the channel count, and x for channels a short list does not reach.
 */
#include "App/core/HealthPageModel.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Kestrom;

namespace {

// Column 1 alarm-in, 2 motion, 3 video loss, 4 video blind.
std::shared_ptr<ZelRemoteStatus_VideoServer> status(i32 column, std::vector<u8> list)
{
    auto s = std::make_shared<ZelRemoteStatus_VideoServer>(nullptr);
    // The array is in column order, so column 1 fills `_alarmIn` and column 4 fills `_videoBlind`;
    // column must be 1 to 4.
    std::vector<u8>* lists[] = {&s->_alarmIn, &s->_motion, &s->_videoLoss, &s->_videoBlind};
    *lists[column - 1] = std::move(list);
    return s;
}

std::vector<std::u16string> column(const HealthPageModel& page, i32 column)
{
    std::vector<std::u16string> out;
    // Rows are 1-based and run to `kRows`, which gives the 16 texts each case lists.
    for (i32 row = 1; row <= HealthPageModel::kRows; ++row)
        out.push_back(HealthPageModel::cellText(page.cellValue(row, column)));
    return out;
}

} // namespace

TEST(HealthPageModel, CellTable)
{
    struct Case {
        const char* what;
        i32 channels;
        i32 column;
        std::vector<u8> list;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"alarm-in", 4, 1, {1, 0, 2, 1},
            {u"On", u"Off", u"x", u"On", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u""}},
        {"video loss inverted", 3, 3, {0, 1, 2},
            {u"On", u"Off", u"Off", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u""}},
        {"video loss unread", 1, 3, {100},
            {u"Off", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u""}},
        {"motion unread", 1, 2, {100},
            {u"x", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u""}},
        {"short blind list", 8, 4, {0, 0, 0, 0},
            {u"Off", u"Off", u"Off", u"Off", u"x", u"x", u"x", u"x", u"", u"", u"", u"", u"", u"", u"", u""}},
    };
    // Each case builds a fresh page and site, so no earlier status carries into the next case.
    for (const Case& c : cases) {
        HealthPageModel page;
        SiteState site;
        site.site.siteName = u"Depot";
        // For example, "short blind list" has 8 channels but 4 zeros, so rows 1 to 4 read Off,
        // rows 5 to 8 read x, and rows 9 to 16 stay blank.
        page.showSiteStatus(site, status(c.column, c.list), c.channels);
        EXPECT_EQ(column(page, c.column), c.rows) << c.what;
        EXPECT_EQ(page.siteText(), ZelString(u"Current Site : Depot"));
    }
}

TEST(HealthPageModel, BeforeAnyStatusAndWithoutAVideoServerStatus)
{
    HealthPageModel page;
    // Before any `showSiteStatus`, all 16 rows of all 4 columns read x.
    EXPECT_FALSE(page.hasStatus());
    for (i32 c = 1; c <= 4; ++c)
        EXPECT_EQ(column(page, c), std::vector<std::u16string>(16, u"x"));

    // With a null status and 2 channels, row 2 is within the count and reads not configured, while
    // row 3 is past it and reads empty.
    page.showSiteStatus(SiteState(), nullptr, 2);
    EXPECT_EQ(page.cellValue(2, 1), HealthCellNotConfigured);
    EXPECT_EQ(page.cellValue(3, 1), HealthCellEmpty);

    // More than 16 channels: the first 16 show.
    page.showSiteStatus(SiteState(), status(1, std::vector<u8>(20, 1)), 20);
    // Column 1 holds twenty 1s, so row 16 is On and row 17 gives Empty.
    EXPECT_EQ(page.cellValue(16, 1), HealthCellOn);
    EXPECT_EQ(page.cellValue(17, 1), HealthCellEmpty);
}
