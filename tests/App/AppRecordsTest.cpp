/*
 * Checks the value rules of SiteState and SiteInfo. A state built from a site starts with no
 * session, no failures and nothing fetched. Copying or assigning a state drops its log entries,
 * while moving it keeps them. Two sites are equal only when the fields used to reach them match.
 * The entry and sampleSite helpers build the fixtures the cases share.
 */
#include "App/core/SiteInfo.h"
#include "App/core/SiteState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tavo;
using namespace Tavo::Kestrom;

namespace {

LogRecord entry(i32 id, const char* text)
{
    LogRecord r;
    r.id = id;
    r.text = ZelString(text);
    // The time is derived from the id (id 3 gives 1003), so each entry's time can be told apart.
    r.time = 1000 + id;
    return r;
}

SiteInfo sampleSite()
{
    // Every field is set away from its default, so in the equality cases a single changed field is
    // enough to tell whether that field counts.
    SiteInfo s;
    s.siteId = ZelString("17");
    s.siteName = ZelString("North gate");
    s.address = ZelString("10.1.2.3");
    s.user = ZelString("admin");
    s.password = ZelString("secret");
    s.adminPort = 8016;
    s.watchPort = 8116;
    s.useTarnis = true;
    s.lastFetchBeginTime = 5;
    s.lastFetchEndTime = 6;
    s.siteFetchResult = SiteFetchFetched;
    return s;
}

TEST(SiteStateTest, StartsFromTheSiteWithNothingFetched)
{
    // SiteInfo() is the default site. The state copies it as is, so siteFetchResult and fetchState
    // both start at -1.
    const SiteState fromDefault {SiteInfo()};
    EXPECT_EQ(fromDefault.session, -1);
    EXPECT_EQ(fromDefault.failures, 0);
    EXPECT_TRUE(fromDefault.logs.empty());
    EXPECT_EQ(fromDefault.fetchState, -1);
    EXPECT_FALSE(fromDefault.isHealth);
    EXPECT_EQ(fromDefault.site.siteFetchResult, -1);
    EXPECT_EQ(fromDefault.site.adminPort, 0);
    EXPECT_FALSE(fromDefault.site.useTarnis);
    EXPECT_TRUE(fromDefault.site.siteId.isEmpty());
}

TEST(SiteStateTest, CopiesLeaveTheEntriesBehindAndMovesTakeThem)
{
    SiteState state(sampleSite());
    state.session = 3;
    state.failures = 2;
    state.fetchState = SiteFetchRetrying;
    state.isHealth = true;
    state.logs = {entry(10001, "a"), entry(3, "b")};

    // Copy construction carries the site and the counters but leaves logs empty, and the source
    // keeps both of its entries.
    const SiteState copy(state);
    EXPECT_TRUE(copy.logs.empty());
    EXPECT_EQ(copy.session, 3);
    EXPECT_EQ(copy.failures, 2);
    EXPECT_EQ(copy.fetchState, SiteFetchRetrying);
    EXPECT_TRUE(copy.isHealth);
    EXPECT_EQ(copy.site.siteName, ZelString("North gate"));
    EXPECT_EQ(copy.site.watchPort, 8116);
    EXPECT_EQ(state.logs.size(), 2u);

    SiteState assigned;
    assigned.logs = {entry(1, "old")};
    // Copy assignment does not keep what the target held: the target's one old entry is gone as
    // well, not just the source's entries.
    assigned = state;
    EXPECT_TRUE(assigned.logs.empty());
    EXPECT_EQ(assigned.site.password, ZelString("secret"));

    // A vector that grows moves its states: no entry may be lost on the way.
    std::vector<SiteState> states;
    // Forty push_backs force several reallocations. Each state still holds one entry whose id
    // equals its index, which shows the states were moved, since a copy would have left logs
    // empty.
    for (int i = 0; i < 40; ++i) {
        SiteState s(sampleSite());
        s.logs = {entry(i, "x")};
        states.push_back(std::move(s));
    }
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(states[static_cast<std::size_t>(i)].logs.size(), 1u);
        EXPECT_EQ(states[static_cast<std::size_t>(i)].logs[0].id, i);
    }

    SiteState queued;
    // Swapping the vectors hands the entries over without copying the state, so the entries
    // survive where a copy would drop them.
    std::swap(queued.logs, state.logs);
    EXPECT_EQ(queued.logs.size(), 2u);
    EXPECT_TRUE(state.logs.empty());
}

TEST(SiteInfoTest, EqualityComparesHowTheSiteIsReached)
{
    struct Case {
        const char* what;
        void (*change)(SiteInfo&);
        bool equal;
    };
    const Case cases[] = {
        {"same", [](SiteInfo&) {}, true},
        {"watch port", [](SiteInfo& s) { s.watchPort = 1; }, true},
        {"fetch begin", [](SiteInfo& s) { s.lastFetchBeginTime = 99; }, true},
        {"fetch end", [](SiteInfo& s) { s.lastFetchEndTime = 99; }, true},
        {"fetch result", [](SiteInfo& s) { s.siteFetchResult = SiteFetchFailed; }, true},
        {"id", [](SiteInfo& s) { s.siteId = ZelString("18"); }, false},
        {"name", [](SiteInfo& s) { s.siteName = ZelString("South gate"); }, false},
        {"address", [](SiteInfo& s) { s.address = ZelString("10.1.2.4"); }, false},
        {"user", [](SiteInfo& s) { s.user = ZelString("guest"); }, false},
        {"password", [](SiteInfo& s) { s.password = ZelString("other"); }, false},
        {"admin port", [](SiteInfo& s) { s.adminPort = 1; }, false},
        {"name service", [](SiteInfo& s) { s.useTarnis = false; }, false},
    };
    // Each case changes one field of a fresh sample and compares it with another fresh sample. The
    // watch port and the three fetch fields leave the sites equal; every other field makes them
    // differ.
    for (const Case& c : cases) {
        SiteInfo changed = sampleSite();
        c.change(changed);
        EXPECT_EQ(changed == sampleSite(), c.equal) << c.what;
    }
}

} // namespace
