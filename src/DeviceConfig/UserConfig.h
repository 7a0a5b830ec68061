#pragma once
// The recorder's user accounts and groups (category 6), written and read whole. Items 2 and 3
// of a user may hold a name and a password: like every configuration record these classes have
// no text form, so nothing of them reaches a log. Member names follow the item ids; the values
// are carried, not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/ConfigArchive.h"
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

class UserConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 6;

    class User : public ZelObject {
    public:
        User() = default;
        User(const User&) = default;
        User& operator=(const User&) = default;
        ~User() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u32 value1 = 0xFFFFFFFFu;
        ZelString text2;
        ZelString text3;
        bool flag4 = false;
    };

    class UserGroup : public ZelObject {
    public:
        UserGroup() = default;
        UserGroup(const UserGroup&) = default;
        UserGroup& operator=(const UserGroup&) = default;
        ~UserGroup() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        // The stored bytes of item 3 are added to the set.
        void readFrom(ZelArchive& archive) override;

        u32 value1 = 0xFFFFFFFFu;
        ZelString text2;
        ByteSet set3;
    };

    UserConfig() { reset(); }
    UserConfig(const UserConfig&) = default;
    UserConfig& operator=(const UserConfig&) = default;
    ~UserConfig() override;

    // Empties both lists.
    void reset();

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    std::vector<User> users; // item 1
    std::vector<UserGroup> groups; // item 2
};

} // namespace Tavo
