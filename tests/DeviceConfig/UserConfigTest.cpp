// User accounts and account changes: their tables and read rules.
#include "DeviceConfig/UserConfig.h"
#include "DeviceConfig/AccountModification.h"
#include "support/ConfigArchiveText.h"
#include "support/ConfigTableSuite.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace KestromTest;

namespace {

// A fresh user holds the all-ones u32 in item 1, which is 0xFFFFFFFF as
// UsersGrownByAReadStartAtTheirDefaults checks. Its texts are empty and its flag is false;
// AccountModification writes this same text for a default user change.
const std::string kUser = R"(1:U32=4294967295 2:STR="" 3:STR="" 4:BOOL=false)";
const std::string kUserSample = R"(1:U32=3 2:STR="admin" 3:STR="secret" 4:BOOL=true)";
const std::string kGroup = R"(1:U32=4294967295 2:STR="")";
// Item 3, a byte set, appears only in the sample, because an empty set is not written.
const std::string kGroupSample = R"(1:U32=1 2:STR="operators" 3:U8[]=1,5)";

// Each list is written as a container holding its count under item 1 and one sub-container per
// element from item 2 on. Empty lists write nothing, hence the empty text for a fresh UserConfig
// and a fresh AccountModification.
const ConfigCase kCases[] = {
    {"UserConfig_User", make<UserConfig::User>, kUser, kUserSample},
    {"UserConfig_UserGroup", make<UserConfig::UserGroup>, kGroup, kGroupSample},
    {"UserConfig", make<UserConfig>, "",
        "1{1:U32=1 2{" + kUserSample + "}} 2{1:U32=1 2{" + kGroupSample + "}}"},
    {"AccountModification_UserModification", make<AccountModification::UserModification>,
        "1:U32=0 2{" + kUser + "}", "1:U32=2 2{" + kUserSample + "}"},
    {"AccountModification_GroupModification", make<AccountModification::GroupModification>,
        "1:U32=0 2{" + kGroup + "}", "1:U32=4 2{" + kGroupSample + "}"},
    {"AccountModification", make<AccountModification>, "",
        "3{1:U32=1 2{1:U32=4 2{" + kGroupSample + "}}} 4{1:U32=2 2{1:U32=2 2{" + kUserSample
            + "}} 3{1:U32=0 2{" + kUser + "}}}"},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Users, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);

TEST(UserConfig, EmptyContainerKeepsTheLists)
{
    UserConfig config;
    readObjectText(config, "1{1:U32=1 2{" + kUserSample + "}}");
    // An empty text has no item 1, so the user read before is kept rather than cleared.
    readObjectText(config, "");
    ASSERT_EQ(config.users.size(), 1u);
    EXPECT_EQ(config.users[0].value1, 3u);
}

TEST(UserConfig, UsersGrownByAReadStartAtTheirDefaults)
{
    UserConfig config;
    // A count of 2 grows the list to two users whose containers carry only item 2. Every other
    // item of each user keeps its default.
    readObjectText(config, R"(1{1:U32=2 2{2:STR="a"} 3{2:STR="b"}})");
    ASSERT_EQ(config.users.size(), 2u);
    for (const UserConfig::User& user : config.users) {
        EXPECT_EQ(user.value1, 0xFFFFFFFFu);
        EXPECT_TRUE(user.text3.isEmpty());
        EXPECT_FALSE(user.flag4);
    }
    EXPECT_EQ(config.users[1].text2, ZelString(u"b"));
}

TEST(UserConfig, GroupSetIsAddedTo)
{
    UserConfig::UserGroup group;
    group.set3 = {5};
    // The stored bytes 1 and 5 are added to the existing {5}, and the duplicate 5 collapses.
    readObjectText(group, "3:U8[]=1,5");
    EXPECT_EQ(group.set3, (ByteSet {1, 5}));

    UserConfig::UserGroup assigned;
    assigned.set3 = {9};
    assigned = group;
    EXPECT_EQ(assigned.set3, (ByteSet {1, 5})) << "assignment replaces the set";
}

// Account texts may be credentials: the records have no text form.
TEST(UserConfig, AccountRecordsHaveNoTextForm)
{
    UserConfig::User user;
    readObjectText(user, kUserSample);
    EXPECT_TRUE(user.toString().isEmpty());
    EXPECT_TRUE(UserConfig().toString().isEmpty());
    EXPECT_TRUE(AccountModification().toString().isEmpty());
}

TEST(AccountModification, OnlyUserChangesWriteItem4Alone)
{
    AccountModification changes;
    // This is one default user change and no group change, so only item 4 is written. Its single
    // element holds item 1 = 0 and the default user text.
    changes.userChanges.resize(1);
    EXPECT_EQ(objectText(changes), "4{1:U32=1 2{1:U32=0 2{" + kUser + "}}}");
    EXPECT_EQ(changes.version(), 1u);
    EXPECT_EQ(changes.categoryId(), 255);
}
