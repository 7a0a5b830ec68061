#pragma once
// Changes to user accounts and groups. It has a BaseConfig but no category id: a configuration
// set keeps and copies one, never binds it and never puts it into its archive. The change codes
// (item 1) are carried, not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/UserConfig.h"

#include <vector>

namespace Tavo {

class AccountModification : public ZelObject, public BaseConfig {
public:
    class UserModification : public ZelObject {
    public:
        UserModification() = default;
        UserModification(const UserModification&) = default;
        UserModification& operator=(const UserModification&) = default;
        ~UserModification() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u32 value1 = 0;
        UserConfig::User user; // item 2
    };

    class GroupModification : public ZelObject {
    public:
        GroupModification() = default;
        GroupModification(const GroupModification&) = default;
        GroupModification& operator=(const GroupModification&) = default;
        ~GroupModification() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u32 value1 = 0;
        UserConfig::UserGroup group; // item 2
    };

    AccountModification() = default;
    AccountModification(const AccountModification&) = default;
    AccountModification& operator=(const AccountModification&) = default;
    ~AccountModification() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Items 3 and 4; there are no items 1 and 2.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    std::vector<GroupModification> groupChanges; // item 3
    std::vector<UserModification> userChanges; // item 4
};

} // namespace Tavo
