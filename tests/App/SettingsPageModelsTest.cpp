/*
 * Drives the models behind the settings pages through load, edit and save calls, with no user
 * interface involved. Each model reads a Configuration in load, changes its own lists or text
 * fields, and writes them back in save; the tests check that round trip and the rules applied
 * along the way. The site page tests cover how repeated or changed selections of imported sites,
 * custom sites and duplicate ids end up in the saved site list. The event page tests cover the
 * filter ids, and the schedule, settings and status tests cover index mapping, defaults, fallbacks
 * and result texts.
 */
#include "App/core/EventPageModel.h"
#include "App/core/SchedulePageModel.h"
#include "App/core/SettingsPageModel.h"
#include "App/core/SitePageModel.h"
#include "App/core/StatusPageModel.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Kestrom;

namespace {

// Builds a site with a fixed admin port of 7658, so sites differ only in id, name and address
// unless a test sets more.
SiteInfo site(const char* id, const char* name, const char* address)
{
    SiteInfo s;
    s.siteId = id;
    s.siteName = name;
    s.address = address;
    s.adminPort = 7658;
    return s;
}

std::vector<ZelString> ids(const Configuration& config)
{
    std::vector<ZelString> out;
    for (const SiteInfo& s : config.sites)
        out.push_back(s.siteId);
    return out;
}

// Collects the display texts of a list; for sites each reads "[name] address".
std::vector<ZelString> texts(const PageListModel& list)
{
    std::vector<ZelString> out;
    for (const PageListEntry& e : list.entries())
        out.push_back(e.text);
    return out;
}

} // namespace

TEST(SitePageModel, SelectingTheSameSiteTwiceSchedulesItOnce)
{
    SitePageModel page;
    page.fillSiteList({site("7", "Alpha", "10.0.0.1"), site("8", "Beta", "10.0.0.2")});
    page.selectSites({0});
    // Selecting index 0 a second time must not add a second entry.
    page.selectSites({0});
    EXPECT_EQ(texts(page.scheduledList()), std::vector<ZelString> {u"[Alpha] 10.0.0.1"});
    Configuration config;
    page.save(config);
    EXPECT_EQ(ids(config), std::vector<ZelString> {u"7"});
    // After selecting and saving, the site list has no selection left.
    EXPECT_TRUE(page.siteList().selectedIndices().empty());
}

TEST(SitePageModel, ChangedImportUnderTheSameIdSchedulesBothVersions)
{
    SitePageModel page;
    page.fillSiteList({site("7", "Alpha", "10.0.0.1")});
    page.selectSites({0});
    // The setup file changed the address since.
    page.fillSiteList({site("7", "Alpha", "10.0.0.9")});
    page.selectSites({0});
    Configuration config;
    page.save(config);
    // Both versions are kept; the second gets the first one's id with "1" appended, here 71.
    ASSERT_EQ(ids(config), (std::vector<ZelString> {u"7", u"71"}));
    EXPECT_EQ(config.sites[0].address, ZelString(u"10.0.0.1"));
    EXPECT_EQ(config.sites[1].address, ZelString(u"10.0.0.9"));
}

TEST(SitePageModel, WatchPortAndFetchFieldsDoNotMakeADifferentSite)
{
    SitePageModel page;
    Configuration config;
    SiteInfo scheduled = site("7", "Alpha", "10.0.0.1");
    scheduled.watchPort = 9;
    scheduled.siteFetchResult = SiteFetchFetched;
    scheduled.lastFetchEndTime = 1000;
    config.sites = {scheduled};
    // The imported site matches the scheduled one in id, name, address and admin port. Differing
    // only in watch port and fetch fields, it counts as the same site, so the scheduled copy with
    // watch port 9 is the one saved.
    page.load(config, {site("7", "Alpha", "10.0.0.1")});
    page.selectSites(page.siteList().allIndices());
    page.save(config);
    ASSERT_EQ(config.sites.size(), 1u);
    EXPECT_EQ(config.sites[0].watchPort, 9);
}

TEST(SitePageModel, CustomSitesInOneTickGetDistinctIds)
{
    SitePageModel page;
    CustomSiteInput input;
    input.name = u"Custom";
    input.address = u"192.168.1.5";
    input.password = u"secret";
    input.adminPort = 7658;
    input.useTarnis = true;
    // The id is the tick count as decimal text; a second custom site in the same tick gets "1"
    // appended.
    EXPECT_EQ(page.addCustom(input, 123456u), ZelString(u"123456"));
    EXPECT_EQ(page.addCustom(input, 123456u), ZelString(u"1234561"));
    // Past 2^31 ms of uptime the id is negative.
    EXPECT_EQ(page.addCustom(input, 0x80000000u), ZelString(u"-2147483648"));
    Configuration config;
    page.save(config);
    ASSERT_EQ(config.sites.size(), 3u);
    // Save orders by id as text, and '-' sorts before '1', so the negative id comes first and
    // "123456" second.
    const SiteInfo& s = config.sites[1];
    EXPECT_EQ(s.siteId, ZelString(u"123456"));
    EXPECT_EQ(s.password, ZelString(u"secret"));
    EXPECT_TRUE(s.useTarnis);
    // Fields the input does not carry start at watch port 0, fetch result -1 and fetch time 0.
    EXPECT_EQ(s.watchPort, 0);
    EXPECT_EQ(s.siteFetchResult, -1);
    EXPECT_EQ(s.lastFetchBeginTime, 0);
}

TEST(SitePageModel, RemoveOfADuplicatedIdLeavesNoDanglingEntry)
{
    Configuration config;
    config.sites = {site("5", "First", "a"), site("5", "Second", "b"), site("6", "Other", "c")};
    SitePageModel page;
    page.load(config, {});
    ASSERT_EQ(page.scheduledList().size(), 3u);
    // The two entries of id 5 name one site; a fetch takes it once.
    std::list<SiteState> pending;
    page.copyScheduledSites(pending);
    // Three scheduled entries give two pending ones: id 5 is copied once, and the entry kept is
    // the first, First.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending.front().site.siteName, ZelString(u"First"));

    page.scheduledList().setSelected(0, true); // "[First] a"
    // Removing one entry of id 5 removes every entry with that id, so Second goes too.
    page.removeSelected();
    EXPECT_EQ(texts(page.scheduledList()), std::vector<ZelString> {u"[Other] c"});
    page.save(config);
    EXPECT_EQ(ids(config), std::vector<ZelString> {u"6"});
}

TEST(SitePageModel, CopyFollowsTheListOrderAndSaveTheIdOrder)
{
    Configuration config;
    config.sites = {site("2", "Zulu", "z"), site("10", "Alpha", "a")};
    SitePageModel page;
    page.load(config, {});
    std::list<SiteState> pending;
    page.copyScheduledSites(pending);
    ASSERT_EQ(pending.size(), 2u);
    // Alpha is second in the configuration but first here, so the list's order decides, not the
    // configuration's.
    EXPECT_EQ(pending.front().site.siteName, ZelString(u"Alpha"));
    Configuration saved;
    page.save(saved);
    // Plain character-code order: "10" before "2".
    EXPECT_EQ(ids(saved), (std::vector<ZelString> {u"10", u"2"}));
}

TEST(EventPageModel, UnknownFilterIdShowsUnknownAndIsSavedBack)
{
    EventPageModel page;
    page.fillEventList();
    Configuration config;
    // 999 is not a known event id; it shows as Unknown but is still kept through save.
    config.filterIds = {999, 10001};
    page.load(config);
    ASSERT_EQ(page.chosenList().size(), 2u);
    EXPECT_TRUE(page.chosenList().containsText(u"[Event] Unknown"));
    Configuration saved;
    page.save(saved);
    EXPECT_EQ(saved.filterIds, (std::set<i32> {999, 10001}));
}

TEST(EventPageModel, AtStartEveryIdIsChosenAndSelectAllAddsNothing)
{
    EventPageModel page;
    page.fillEventList();
    // 97 entries, one per id of the event table, and at the start all of them are chosen.
    EXPECT_EQ(page.eventList().size(), 97u);
    EXPECT_EQ(page.chosenList().size(), 97u);
    // Moving every entry adds nothing, since each one is already chosen.
    page.moveSelected(page.eventList().allIndices());
    EXPECT_EQ(page.chosenList().size(), 97u);
    std::set<i32> events, systems;
    // The chosen ids split into the five low event ids and the 92 system ids starting at 10001.
    page.splitSelectedIds(events, systems);
    EXPECT_EQ(events, (std::set<i32> {1, 2, 3, 4, 19}));
    EXPECT_EQ(systems.size(), 92u);
    EXPECT_EQ(*systems.begin(), 10001);
}

TEST(EventPageModel, RemoveSelectedTakesOnlyTheSelectedEntries)
{
    EventPageModel page;
    page.fillEventList();
    Configuration config;
    config.filterIds = {1, 2, 3};
    page.load(config);
    page.chosenList().setSelected(0, true);
    page.chosenList().setSelected(2, true);
    // Indices 0 and 2 are selected, so two of the three entries go and one remains.
    page.removeSelected();
    ASSERT_EQ(page.chosenList().size(), 1u);
    page.removeAll();
    page.save(config);
    EXPECT_TRUE(config.filterIds.empty());
}

TEST(SchedulePageModel, IndexesAndTexts)
{
    SchedulePageModel page;
    Configuration saved;
    // A fresh page saves type 0 at 07:30.
    page.save(saved);
    EXPECT_EQ(saved.scheduleType, 0);
    EXPECT_EQ(saved.scheduleHour, 7);
    EXPECT_EQ(saved.scheduleMinute, 30);

    Configuration config;
    config.scheduleType = 1;
    config.scheduleHour = 13;
    config.scheduleMinute = 37;
    page.load(config);
    // The minute list steps by five: index 7 stands for 35, so 37 is saved back as 35, and index
    // 11 reads "55".
    EXPECT_EQ(page.minuteIndex, 7);
    // Type 1 (Hourly) disables the hour field, yet the stored hour is still saved unchanged.
    EXPECT_FALSE(page.hourEnabled());
    page.save(saved);
    EXPECT_EQ(saved.scheduleMinute, 35);
    EXPECT_EQ(saved.scheduleHour, 13);

    EXPECT_EQ(SchedulePageModel::hourText(7), ZelString(u"07"));
    EXPECT_EQ(SchedulePageModel::minuteText(11), ZelString(u"55"));
    EXPECT_EQ(SchedulePageModel::typeText(1), ZelString(u"Hourly"));
}

TEST(SettingsPageModel, DefaultsAndRoundTrip)
{
    SettingsPageModel page;
    Configuration config;
    // A fresh page saves its defaults.
    page.save(config);
    EXPECT_EQ(config.retryCount, 1);
    EXPECT_EQ(config.connectionTimeout, 30);
    EXPECT_EQ(config.setupFilePath, ZelString(u"C:\\Marlix\\Marlix_Setup.xml"));
    EXPECT_EQ(config.nameServicePort, 10088);

    // A retry count outside the step range is kept as it stands.
    config.retryCount = 9;
    config.backupEnabled = true;
    config.backupFolder = u"/var/backup";
    page.load(config);
    // The retry count shows as text, and save reads that text back.
    EXPECT_EQ(page.retry, ZelString(u"9"));
    Configuration saved;
    page.save(saved);
    EXPECT_EQ(saved.retryCount, 9);
    EXPECT_TRUE(saved.backupEnabled);
    EXPECT_EQ(saved.backupFolder, ZelString(u"/var/backup"));
}

TEST(SettingsPageModel, ATimeOutWithoutSecondsKeepsTheLastOne)
{
    struct Case {
        const char16_t* typed;
        i32 saved;
    } cases[] = {
        {u"", 45},
        {u"0", 45},
        {u"000", 45},
        {u"7", 7},
        {u"0120", 120},
    };
    // An empty or all-zero timeout keeps the previous 45; other text is read as a number with
    // leading zeros ignored.
    for (const Case& c : cases) {
        Configuration config;
        config.connectionTimeout = 45;
        SettingsPageModel page;
        page.load(config);
        page.timeout = c.typed;
        page.save(config);
        EXPECT_EQ(config.connectionTimeout, c.saved) << ZelString(c.typed);
    }
}

TEST(SettingsPageModel, RetryStepsWrapWithinZeroToThree)
{
    struct Case {
        const char16_t* from;
        bool up;
        const char16_t* to;
    } cases[] = {
        {u"0", true, u"1"},
        {u"3", true, u"0"},
        {u"0", false, u"3"},
        {u"2", false, u"1"},
    };
    // Retry stepping wraps around: up from 3 gives 0, and down from 0 gives 3.
    for (const Case& c : cases)
        EXPECT_EQ(SettingsPageModel::stepRetry(c.from, c.up), ZelString(c.to)) << ZelString(c.from);
}

TEST(StatusPageModel, ResultTexts)
{
    struct Case {
        i32 result;
        const char16_t* text;
    } cases[] = {
        {4, u"Scheduled Fetch Partially Succeeded (Success/Fail : 3/1)"},
        {9, u"Unknown (Success/Fail : 3/1)"},
        {1, u"Canceled (Success/Fail : 3/1)"},
        {3, u"Manual Fetch Succeeded (Success/Fail : 3/1)"},
    };
    // Each result code has a fixed text with the success and fail counts appended; 9 has no text
    // and shows Unknown.
    for (const Case& c : cases) {
        StatusPageModel page;
        Configuration config;
        config.lastFetchResult = c.result;
        config.lastSucceeded = 3;
        config.lastFailed = 1;
        config.sites = {site("1", "a", "b"), site("2", "c", "d")};
        page.load(config);
        EXPECT_EQ(page.lastResult, ZelString(c.text));
        // With one of these results set, the time shows something other than the "-" placeholder.
        EXPECT_NE(page.lastTime, ZelString(u"-"));
        // The count from load reads "2 site(s)", while setSiteCount below writes "4 sites".
        EXPECT_EQ(page.siteCount, ZelString(u"2 site(s)"));
    }
}

TEST(StatusPageModel, NotExecutedKeepsTheTimeAndCountersAdd)
{
    StatusPageModel page;
    Configuration config;
    page.load(config);
    // A default Configuration shows Not Executed and the "-" time placeholder.
    EXPECT_EQ(page.lastResult, ZelString(u"Not Executed"));
    EXPECT_EQ(page.lastTime, ZelString(u"-"));
    page.setSiteCount(4);
    EXPECT_EQ(page.siteCount, ZelString(u"4 sites"));
    page.addRetrievedCount(5);
    page.addRetrievedCount(7);
    // Retrieved counts add across calls: 5 + 7 = 12.
    EXPECT_EQ(page.retrieved, ZelString(u"12"));
    EXPECT_EQ(StatusPageModel::stateText(0), ZelString(u"Ready"));
    EXPECT_EQ(StatusPageModel::stateText(1), ZelString(u"Scheduled Fetching"));
    EXPECT_EQ(StatusPageModel::stateText(4), ZelString(u"Manual Fetching"));
}
