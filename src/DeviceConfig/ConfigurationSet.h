#pragma once
// The unit of device setup exchanged with a recorder: the selected categories, the format
// version of each category, the valid values, one configuration per category, the account
// changes and the peer's setup capability. Only the configurations whose category is selected
// travel in an archive, in the order of the category list.
//
// A read that throws leaves the set partly read (whatever came before the failure, bound as far
// as the read got); such a set is dropped, never handed on.
#include "DeviceConfig/AccountModification.h"
#include "DeviceConfig/AlarmOutConfig.h"
#include "DeviceConfig/AudioAlarmConfig.h"
#include "DeviceConfig/AudioConfig.h"
#include "DeviceConfig/CameraConfig.h"
#include "DeviceConfig/ConfigurationCategory.h"
#include "DeviceConfig/DisplayConfig.h"
#include "DeviceConfig/EventConfig.h"
#include "DeviceConfig/NetworkConfig.h"
#include "DeviceConfig/RecordingConfig.h"
#include "DeviceConfig/RemoteControlConfig.h"
#include "DeviceConfig/SystemConfig.h"
#include "DeviceConfig/UserConfig.h"
#include "DeviceConfig/VideoConfig.h"
#include "DeviceConfig/ZelSetupCapability.h"
#include "DeviceConfig/ZelSetupValidValue.h"
#include "DeviceModel/ZelProductInfo.h"

#include <memory>

namespace Tavo {

class ConfigurationSet : public ZelObject {
public:
    // Archive keys of the parts that are not configurations (those travel under their category
    // id).
    static constexpr u8 kCategoriesKey = 255;
    static constexpr u8 kVersionKey = 2;
    static constexpr u8 kValidValuesKey = 253;
    static constexpr u8 kCapabilityKey = 200;

    // The format version of each category; a read copies an entry into its configuration
    // before reading it.
    class Version : public ZelObject {
    public:
        Version() = default;
        Version(const Version&) = default;
        Version& operator=(const Version&) = default;
        ~Version() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Items 2, 1, 3, 4, 6 to 12. The event entry is not archived: a reader keeps its own.
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // The entry that feeds the configuration of a category id; none for the audio alarm
        // configuration (7) and for ids that name no configuration.
        const u32* entryFor(u8 categoryId) const;

        u32 system = 1; // item 1
        u32 camera = 1; // item 2
        u32 network = 17; // item 3
        u32 user = 1; // item 4
        u32 entry5 = 1; // item 6; feeds no configuration
        u32 audio = 2; // item 7
        u32 alarmOut = 1; // item 8
        u32 display = 1; // item 9
        u32 remoteControl = 1; // item 10
        u32 event = 2; // not archived
        u32 recording = 1; // item 11
        u32 video = 2; // item 12
    };

    // The capability root follows the peer's model codes; no peer, no capability tree.
    explicit ConfigurationSet(std::shared_ptr<const ZelProductInfo> peer = nullptr);
    // Copies every member and binds the copy to its own category list.
    ConfigurationSet(const ConfigurationSet& other);
    ConfigurationSet& operator=(const ConfigurationSet& other);
    ~ConfigurationSet() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // 255 the category list, 2 the versions, 253 the valid values, the selected configurations
    // in list order, 200 the capability.
    void writeTo(ZelArchive& archive) const override;
    // The same order; the categories are bound right after the category list is read.
    void readFrom(ZelArchive& archive) override;

    // Every configuration is unbound, then each top-level node binds the configuration of its
    // id (a category listed twice: the later node wins).
    void bindCategories();

    ConfigurationCategory categories;
    Version version;
    SystemConfig system;
    CameraConfig camera;
    UserConfig users;
    AccountModification accountChanges; // never archived
    NetworkConfig network;
    AudioConfig audio;
    AlarmOutConfig alarmOut;
    DisplayConfig display;
    RemoteControlConfig remoteControl;
    RecordingConfig recording;
    EventConfig event;
    VideoConfig video;
    AudioAlarmConfig audioAlarm;
    std::shared_ptr<const ZelProductInfo> peerProduct; // never archived
    ZelSetupCapability capability;
    ZelSetupValidValue validValues;

private:
    // Calls visit with the configuration of a category id (3 to 14); false for other ids.
    template <class Set, class Visit> static bool visitConfiguration(Set& set, u8 categoryId, Visit&& visit);
};

} // namespace Tavo
