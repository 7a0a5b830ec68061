// The configuration records as a peer sees them: every class's items (key, type, default, write
// order) typed from the record layouts, read back under the same keys, and the irregular forms:
// the motion grid, the event audio list, the LAN number map, the display and pan/tilt/zoom
// tables, the older stream form, the capability trees, the valid values, the version table and
// the order of a configuration set.
#include "ConfigTestKit.h"
#include "DeviceConfig/AccountModification.h"
#include "DeviceConfig/AlarmOutConfig.h"
#include "DeviceConfig/AudioAlarmConfig.h"
#include "DeviceConfig/AudioConfig.h"
#include "DeviceConfig/CameraConfig.h"
#include "DeviceConfig/ConfigurationCategory.h"
#include "DeviceConfig/ConfigurationModifyResult.h"
#include "DeviceConfig/ConfigurationSet.h"
#include "DeviceConfig/DisplayConfig.h"
#include "DeviceConfig/EventConfig.h"
#include "DeviceConfig/NetworkConfig.h"
#include "DeviceConfig/RecordingConfig.h"
#include "DeviceConfig/RemoteControlConfig.h"
#include "DeviceConfig/SystemConfig.h"
#include "DeviceConfig/UserConfig.h"
#include "DeviceConfig/VideoConfig.h"
#include "DeviceConfig/ZelDeviceInfo.h"
#include "DeviceConfig/ZelDiskInfo.h"
#include "DeviceConfig/ZelRegistryTree.h"
#include "DeviceConfig/ZelSetupCapability.h"
#include "DeviceConfig/ZelSetupValidValue.h"
#include "DeviceModel/ZelProductInfo.h"
#include "ZelFoundation/ZelException.h"
#include "support/ConfigArchiveText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Tavo;
using namespace KestromTest;

namespace {

// Braces round an object's items, the form a nested object takes after its key.
std::string in(const std::string& text)
{
    return "{" + text + "}";
}

// One object array: the count, then the elements under keys 2, 3, ...
std::string objects(const std::vector<std::string>& elements)
{
    // objects({"a", "b"}) gives "{1:U32=2 2{a} 3{b}}": the count as item 1, then the elements from
    // key 2.
    std::string text = std::to_string(elements.size());
    text = "1:U32=" + text;
    for (std::size_t i = 0; i < elements.size(); ++i)
        text += " " + std::to_string(i + 2) + in(elements[i]);
    return in(text);
}

// An object array of texts.
std::string texts(const std::vector<std::string>& values)
{
    // texts({"a"}) gives "{1:U32=1 2:STR=\"a\"}": strings stand directly under their keys, without
    // braces.
    std::string text = "1:U32=" + std::to_string(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        text += " " + std::to_string(i + 2) + ":STR=\"" + values[i] + "\"";
    return in(text);
}

// ---------------------------------------------------------------------------------------------
// Default items of every class, in write order.

const std::string kAction = "1:U32=0 2:I32=-1 3:BOOL=false 4:U32=0 5:I8=-1 6:I8=-1 7:BOOL=false "
                            "8:U32=0 9:BOOL=false 10:U8=0 11:U8=0 13:BOOL=false";
const std::string kSetting = "1:U8=0 2:U8=0 3:U8=0 4:U16=0";
// The same three trailing items GeneralScheduleItem writes on keys 253 to 255.
const std::string kSchedule = "253:U8=255 254:U32=0 255:U32=0";
const std::string kUser = R"(1:U32=4294967295 2:STR="" 3:STR="" 4:BOOL=false)";
const std::string kGroup = R"(1:U32=4294967295 2:STR="")";
const std::string kPort = "1:U8=0 2:U8=5 3:U8=8 4:U8=1 5:U8=0 6:U16=0";
// The constant is written in decimal, the form a U32 value takes in the text.
const std::string kInvalidTime = std::to_string(0x03419F7Du);
// Key 9 is written before key 8, so the write order follows the record rather than the keys.
const std::string kTextInSetup = "1" + in(kPort) + R"( 2:U8=1 3:BOOL=false 4:STR="" 5:STR="" 6:U8=0 )"
    + R"(7:STR="" 9:BOOL=false 8:STR="" 10:U32=)" + kInvalidTime;
const std::string kValue = R"(1:U8=0 2:STR="")";
// Items 3, 4 and 5 each hold a default value entry.
const std::string kValidValue
    = "1:U8=0 2:U8=0 3" + in(kValue) + " 4" + in(kValue) + " 5" + in(kValue) + R"( 6:STR="" 7:U32=0)";
// Key 2 is written before key 1, and key 5 not at all.
const std::string kVersion
    = "2:U32=1 1:U32=1 3:U32=17 4:U32=1 6:U32=1 7:U32=2 8:U32=1 9:U32=1 10:U32=1 11:U32=1 12:U32=2";

struct LayoutCase {
    const char* name;
    std::function<std::unique_ptr<ZelObject>()> make;
    std::string defaults;
};

// The constructor arguments are captured by value, so every call of the returned function builds a
// new object from the same arguments.
template <class T, class... Args> std::function<std::unique_ptr<ZelObject>()> maker(Args... args)
{
    return [=] { return std::make_unique<T>(args...); };
}

using EC = EventConfig;
using NC = NetworkConfig;
using VC = VideoConfig;
using RC = RecordingConfig;

const std::vector<LayoutCase>& layoutCases()
{
    // Keys missing from a default text, such as 12 in kAction or 5 in the memory card, are lists:
    // an empty list writes nothing, and classes whose text is "" write only lists, while a filled
    // list appears in its place as ListsAreWrittenInTheirPlace shows.
    static const std::vector<LayoutCase> cases = {
        // Frame.
        {"Category list", maker<ConfigurationCategory>(), ""},
        {"Category node", maker<ConfigurationCategory::Category>(u8(0)), "1:U8=0"},
        {"Modify result list", maker<ConfigurationModifyResult>(), ""},
        {"Modify result node", maker<ConfigurationModifyResult::Result>(u8(0), u8(0)), "1:U8=0 2:U8=0"},
        // System and camera.
        {"System general", maker<SystemConfig::General>(),
            R"(1:STR="" 2:U32=0 3{1:STR="Europe/London" 2:U8=0} 4:U16=1 5:U8=1 6:U32=61 7:U8=2)"},
        {"System ntp", maker<SystemConfig::Ntp>(),
            R"(1:STR="" 2:U16=0 3:BOOL=false 4:BOOL=false 5:BOOL=false)"},
        {"Camera general", maker<CameraConfig::General>(), ""},
        {"Camera ptz", maker<CameraConfig::Ptz>(), "3:U8=0 4:U8=0 5:U8=0 6:U8=0 7:U8=0"},
        // Recording.
        {"Recording general", maker<RC::General>(),
            "1:BOOL=false 2:U16=0 3:BOOL=false 4:U16=0 5:U16=0 6:BOOL=false 7:BOOL=false 8:U8=0 9:U8=0 "
            "10:U8=0 11:U8=0 12:U8=0"},
        {"Recording schedule", maker<RC::Schedule>(), "1:BOOL=false"},
        {"Recording schedule entry", maker<RC::Schedule::ScheduleItem>(), kSchedule},
        {"Recording setting", maker<RC::Schedule::Setting>(), kSetting},
        {"Recording pre-event", maker<RC::PreEvent>(), ""},
        {"Recording pre-event entry", maker<RC::PreEvent::PreEventItem>(), "1:BOOL=false 2" + in(kSetting)},
        {"Recording memory card", maker<RC::SDRecording>(),
            "1:BOOL=false 2:BOOL=false 3:U32=0 4:U32=0 6:U8=0 7:U8=0 8:U8=0 9:U8=0"},
        // Video.
        {"Video camera", maker<VC::Camera>(),
            "1:U8=0 2:U8=0 3:I32=0 4:U8=0 5:U32=0 6:U32=0 7:U8=0 8:U8=0 9:U8=0 10:U8=0 11:F32=0 12:F32=0 "
            "13:I32=0 14:U8=0 15:U8=0 16:U8=0 17:U8=0 18:U32=0 19:U32=0 20:U8=0 21:U8=0"},
        {"Video streaming", maker<VC::Streaming>(), "13:U32=0 14:U32=0 15:U32=0 16:U32=0"},
        {"Video rectangle", maker<VC::Rectangle>(), R"(1:U32=0 2:U32=0 3:U32=0 4:U32=0 5:STR="")"},
        {"Video webcasting", maker<VC::Webcasting>(), ""},
        {"Video mat", maker<VC::Mat>(), "1:U8=0 2:U32=0 3:U32=0"},
        {"Video privacy mask", maker<VC::PrivacyMask>(), "2:U32=0 3:U32=0 4:U32=0 5:U16=0 6:U16=0"},
        {"Video privacy mask entry", maker<VC::PrivacyMask::PrivacyMaskItem>(), "2:BOOL=false"},
        // Audio, alarm out, display, remote control.
        {"Audio alarm", maker<AudioAlarmConfig>(), ""},
        {"Audio alarm entry", maker<AudioAlarmConfig::ScheduleItem>(), "2:BOOL=false " + kSchedule},
        {"Audio alarm setting", maker<AudioAlarmConfig::Setting>(), "1:I32=-1"},
        {"Audio", maker<AudioConfig>(), "1:U16=0"},
        {"Audio in", maker<AudioConfig::AudioIn>(), "1:U8=0 2:U32=0 3:U32=0"},
        {"Audio out", maker<AudioConfig::AudioOut>(), "1:U8=0 2:U32=0"},
        {"Alarm out", maker<AlarmOutConfig>(), "1:U16=0"},
        {"Alarm out entry", maker<AlarmOutConfig::AlarmOutItem>(), R"(1:U8=0 2:STR="")"},
        {"Alarm out schedule entry", maker<AlarmOutConfig::ScheduleItem>(), "1:U32=0 2:U8=0 " + kSchedule},
        {"Display", maker<DisplayConfig>(), "3:U16=0 4:U8=0 5:U16=0 6:BOOL=false 7:U8=0 8:U16=0"},
        {"Remote control", maker<RemoteControlConfig>(), "1:U8=0 2:U8=0 3:U8=5 4:U8=8 5:U8=1 6:U8=0"},
        // Users.
        {"Users", maker<UserConfig>(), ""},
        {"User", maker<UserConfig::User>(), kUser},
        {"User group", maker<UserConfig::UserGroup>(), kGroup},
        {"Account changes", maker<AccountModification>(), ""},
        {"User change", maker<AccountModification::UserModification>(), "1:U32=0 2" + in(kUser)},
        {"Group change", maker<AccountModification::GroupModification>(), "1:U32=0 2" + in(kGroup)},
        // Device info.
        {"Device info", maker<ZelDeviceInfo>(), "1:U32=1"},
        {"Disk info", maker<ZelDiskInfo>(), R"(1:U32=1 2:STR="" 3:STR="")"},
        {"Registry root", maker<ZelRegistryTree>(u8(9)), "1:U8=9"},
        {"Registry child", maker<ZelRegistryTree::SubTree>(), "1:U8=0"},
        // Events.
        {"Event action", maker<EC::ActionToTake>(), kAction},
        {"Event alarm in", maker<EC::AlarmIn>(), "2:I8=-1"},
        {"Event alarm in entry", maker<EC::AlarmIn::AlarmInItem>(),
            R"(1:BOOL=false 2:STR="" 3:U8=0 4)" + in(kAction)},
        {"Event motion", maker<EC::Motion>(),
            "1:U16=0 2:U16=0 3:U16=0 4:U16=0 5:BOOL=false 6:I32=-1 7:U32=0 8:U32=0"},
        {"Event motion entry", maker<EC::Motion::MotionItem>(u16(3), u16(2)),
            "1:BOOL=false 3:U32=1 4:U32=1 5:U32=1 6:U32=1 7:BOOL=false 8" + in(kAction)},
        {"Event video loss", maker<EC::VideoLoss>(), "2:BOOL=false 3:U32=0 4:U32=0 5:U16=0"},
        {"Event video loss entry", maker<EC::VideoLoss::VideoLossItem>(), "1:F32=0.1 2" + in(kAction)},
        {"Event video blind", maker<EC::VideoBlind>(), "2:BOOL=false 3:U32=0 4:U32=0"},
        {"Event video blind entry", maker<EC::VideoBlind::VideoBlindItem>(),
            "5:BOOL=false 1:U8=1 2:U8=1 3:I16=0 4" + in(kAction)},
        {"Event text in", maker<EC::TextIn>(), ""},
        {"Event text in entry", maker<EC::TextIn::TextInItem>(),
            "1" + in(kTextInSetup) + R"( 2:STR="" 3)" + in(kAction)},
        {"Event text in setup", maker<EC::TextIn::TextInItem::TextInSetup>(), kTextInSetup},
        {"Event text in port", maker<EC::TextIn::TextInItem::TextInSetup::TextInPort>(), kPort},
        {"Event system", maker<EC::System>(),
            "1:U16=0 2" + in(kAction) + " 3" + in(kAction) + " 4" + in(kAction) + " 5" + in(kAction) + " 7"
                + in(kAction) + " 9" + in(kAction) + " 10:U8=50 11" + in(kAction) + " 12" + in(kAction)
                + " 13:U8=50 14" + in(kAction) + " 15:U8=0 16:U8=50 17" + in(kAction) + " 18" + in(kAction)
                + " 19" + in(kAction) + " 20" + in(kAction) + " 21" + in(kAction) + " 22:BOOL=false 23"
                + in(kAction)},
        {"Event record check", maker<EC::System::RecordCheckSchedule>(), "1:U8=255 2:U32=0 3:U32=0 4:U16=0"},
        {"Event audio", maker<EC::Audio>(), ""},
        {"Event audio entry", maker<EC::Audio::AudioItem>(),
            "1:BOOL=false 2:U8=1 3:F32=0 4:BOOL=false 5:U32=0 6:U32=0 7:U8=0 8" + in(kAction)},
        {"Event trip zone", maker<EC::TripZone>(), "1:I32=-1 2:U32=0 3:U32=0 5:U16=0 6:U16=0"},
        {"Event trip zone entry", maker<EC::TripZone::TripZoneItem>(),
            "1:BOOL=false 2:U32=1 3:U32=1 4:BOOL=false 6" + in(kAction) + " 7:U8=0"},
        {"Event tampering", maker<EC::Tampering>(), "2:BOOL=false 3:U32=0 4:U32=0"},
        {"Event tampering entry", maker<EC::Tampering::TamperingItem>(),
            "1:BOOL=false 2:U8=1 3:I16=-1 4" + in(kAction)},
        {"Event notification", maker<EC::NotificationSchedule>(), ""},
        {"Event notification entry", maker<EC::NotificationSchedule::ScheduleItem>(),
            "1" + in(kAction) + " " + kSchedule},
        // Network.
        {"Network common", maker<NC::Common>(),
            "1:U32=0 2:U32=0 3:U32=0 4:U32=0 5:U32=0 6:U32=0 7:U32=0 8:F32=0 9:U32=0"},
        {"Network lan", maker<NC::Lan>(), ""},
        {"Network interface", maker<NC::Lan::NetworkInterface>(),
            R"(1:U32=0 2:STR="" 3:STR="" 4:STR="" 5:STR="" 6:STR="" 8:BOOL=false 9:BOOL=false 10:STR="" )"
            R"(11:BOOL=false 12:STR="" 13:U16=0 14:U8=0)"},
        {"Network modem", maker<NC::Modem>(), ""},
        {"Network name service", maker<NC::Tarnis>(),
            R"(1:BOOL=false 2:BOOL=false 3:U32=0 4:U32=0 5:STR="" 6:STR="")"},
        {"Network carvolt", maker<NC::Carvolt>(), "1:BOOL=false 2:U32=0 3:BOOL=false"},
        {"Network callback server", maker<NC::CallbackServer>(), "1:BOOL=false 3:U32=0 5:U16=30"},
        {"Network ddns", maker<NC::Ddns>(), R"(1:BOOL=false 2:STR="" 3:STR="" 4:STR="" 5:BOOL=false)"},
        {"Network dashboard", maker<NC::Dashboard>(), R"(1:U32=0 2:STR="" 3:STR="" 4:BOOL=false)"},
        {"Network rtsp", maker<NC::Rtsp>(), "1:BOOL=false 2:U32=0 3:U32=0 4:U32=0 5:BOOL=false 6:BOOL=false"},
        {"Network ip filtering", maker<NC::IpFiltering>(), "1:BOOL=false 2:U8=0 3:U8=0 4:U8=0 5{} 6{}"},
        {"Network ip group", maker<NC::IpFiltering::IpAddressGroup>(), ""},
        {"Network onvif", maker<NC::Onvif>(), "1:U16=0 2:U8=0 3:U8=0"},
        {"Network 802.1x", maker<NC::IEEE8021x>(),
            R"(1:BOOL=false 2:U8=0 3:U8=0 4:STR="" 5:STR="" 6:STR="")"},
        {"Network upgrade server", maker<NC::UpgradeServer>(), "1:BOOL=false"},
        {"Network upgrade host", maker<NC::UpgradeServer::Host>(), R"(1:STR="" 2:U32=0 3:BOOL=false)"},
        {"Network mail", maker<NC::Mail>(),
            R"(1:BOOL=false 2:BOOL=false 3:BOOL=false 4:U32=25 5:STR="" 6:STR="" 8:STR="" 9:STR="")"},
        {"Network ftp", maker<NC::Ftp>(),
            R"(1:BOOL=false 2:U32=0 3:U32=0 4:U32=0 5:U32=0 6:U32=0 7:U32=0 8:U32=0 9:STR="")"},
        {"Network ftp server", maker<NC::Ftp::Server>(), R"(1:STR="" 2:STR="" 3:STR="" 4:STR="" 5:U32=0)"},
        {"Network master slave", maker<NC::MasterSlave>(),
            R"(1:BOOL=true 2:STR="127.0.0.1" 3:U16=0 4:BOOL=false 5:STR="" 6:U16=0)"},
        {"Network sns", maker<NC::Sns>(), ""},
        {"Network sns entry", maker<NC::Sns::SnsItem>(),
            R"(1:BOOL=false 2:U32=0 3:STR="" 4:STR="" 5:STR="")"},
        {"Network direct ip", maker<NC::DirectIp>(), "1:U8=0"},
        {"Network image transfer", maker<NC::ImageTransfer>(), "1:BOOL=false 2:U32=0"},
        {"Network texting", maker<NC::Texting>(), "2:BOOL=false"},
        {"Network texting entry", maker<NC::Texting::TextingItem>(), R"(1:BOOL=false 2:STR="")"},
        // Capability, valid values, version table, the set.
        {"Capability root without product",
            maker<ZelSetupCapability>(std::shared_ptr<const ZelProductInfo>()), "1:U8=0"},
        {"Valid value", maker<ZelSetupValidValue>(), kValidValue},
        {"Valid value entry", maker<ZelSetupValidValue::Value>(u8(0), ZelString()), kValue},
        {"Version table", maker<ConfigurationSet::Version>(), kVersion},
        {"Set without categories", maker<ConfigurationSet>(std::shared_ptr<const ZelProductInfo>()),
            "255{} 2" + in(kVersion) + " 253" + in(kValidValue) + " 200{1:U8=0}"},
    };
    return cases;
}

TEST(ConfigLayoutValues, EveryDefaultObjectWritesItsItemsInWriteOrder)
{
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(objectText(*c.make()), c.defaults);
    }
}

// Every scalar and string of a default text changed: bools flipped, numbers xor 5, floats +1.5,
// texts with a letter added. Number arrays and raw bytes stay as they are.
std::string changedValue(const std::string& type, const std::string& value)
{
    if (type == "BOOL")
        return value == "true" ? "false" : "true";
    // Quoted texts keep their quotes: "" becomes "q" and "Europe/London" becomes "Europe/Londonq".
    if (type == "STR")
        return value.substr(0, value.size() - 1) + "q\"";
    // Unsigned values xor 5: 0 becomes 5, 1 becomes 4, 4294967295 becomes 4294967290.
    if (type == "U8" || type == "U16" || type == "U32")
        return std::to_string(std::stoull(value) ^ 5u);
    // Signed values xor 5 on the two's complement value: -1 becomes -6, 0 becomes 5.
    if (type == "I8" || type == "I16" || type == "I32")
        return std::to_string(std::stoll(value) ^ 5);
    if (type == "F32") {
        char buf[32];
        // %g keeps short forms: 0 becomes 1.5 and 0.1 becomes 1.6.
        std::snprintf(buf, sizeof buf, "%g", std::stod(value) + 1.5);
        return buf;
    }
    // Array types such as U8[] and BIN fall through unchanged.
    return value;
}

std::string changedText(const std::string& text)
{
    std::string out;
    std::size_t p = 0;
    while (p < text.size()) {
        // Each pass copies the text up to and including the next '=', which carries the key, the
        // spaces and any opening braces, then replaces the value that follows.
        const std::size_t colon = text.find(':', p);
        // No ':' left: the rest is only closing braces or empty objects, copied as it is.
        if (colon == std::string::npos) {
            out += text.substr(p);
            break;
        }
        const std::size_t eq = text.find('=', colon);
        // The type is the text between ':' and '=', such as "U8[]" or "STR".
        const std::string type = text.substr(colon + 1, eq - colon - 1);
        out += text.substr(p, eq + 1 - p);
        std::size_t end = eq + 1;
        // A quoted value runs to the next quote; any other value ends at a space or a closing
        // brace, so "3{1:U8=0}" yields "0".
        if (end < text.size() && text[end] == '"') {
            end = text.find('"', end + 1) + 1;
        } else {
            while (end < text.size() && text[end] != ' ' && text[end] != '}')
                ++end;
        }
        out += changedValue(type, text.substr(eq + 1, end - eq - 1));
        // The space or brace after the value is copied with the next prefix or by the final
        // branch.
        p = end;
    }
    return out;
}

// Reading hand-made bytes in which every value differs from the default, then writing again,
// gives the same items: each item is read under its own key and type.
TEST(ConfigLayoutValues, EveryValueIsReadBackUnderItsOwnKey)
{
    for (const LayoutCase& c : layoutCases()) {
        const std::string sample = changedText(c.defaults);
        // Texts with no scalar or string, such as "" or a text made only of lists, give nothing to
        // check.
        if (sample == c.defaults)
            continue;
        SCOPED_TRACE(c.name);
        auto object = c.make();
        // Reading the changed text and writing it back must give the same text: a value read under
        // the wrong key or type would come out under another key or at its default.
        readObjectText(*object, sample);
        EXPECT_EQ(objectText(*object), sample);
    }
}

// Lists in the middle of a record keep their place in the write order.
TEST(ConfigLayoutValues, ListsAreWrittenInTheirPlace)
{
    // Filled versions of kUser, kGroup and kAction: the group's item 3 and the action's item 12
    // are lists left out of their defaults.
    const std::string user = R"(1:U32=7 2:STR="ann" 3:STR="pw" 4:BOOL=true)";
    const std::string group = R"(1:U32=2 2:STR="ops" 3:U8[]=1,4,9)";
    const std::string action = "1:U32=0 2:I32=-1 3:BOOL=false 4:U32=0 5:I8=-1 6:I8=-1 7:BOOL=false "
                               "8:U32=0 9:BOOL=false 10:U8=0 11:U8=0 12:U8[]=3,1 13:BOOL=true";
    // Each text gives the items in the exact order the class writes them, lists included; the
    // names list that order.
    const struct {
        const char* name;
        std::function<std::unique_ptr<ZelObject>()> make;
        std::string text;
    } cases[] = {
        {"Camera general: 1, 3, 2", maker<CameraConfig::General>(),
            R"(1:U8[]=1,2 3:U8[]=3 2)" + texts({"a"})},
        {"Camera ptz: texts before keys", maker<CameraConfig::Ptz>(),
            "1:U16[]=1,2 2:U16[]=3 3:U8=1 4:U8=2 5:U8=3 6:U8=4 7:U8=5 8" + texts({"a", "b"})
                + " 9:U16[]=4,9"},
        {"Alarm out: 1, 3, 2", maker<AlarmOutConfig>(),
            "1:U16=4 3" + objects({R"(1:U8=1 2:STR="relay")"}) + " 2"
                + objects({"1:U32=6 2:U8=7 253:U8=1 254:U32=2 255:U32=3"})},
        {"Audio alarm entry: 2, 1, 253", maker<AudioAlarmConfig::ScheduleItem>(),
            "2:BOOL=true 1" + objects({"1:I32=4"}) + " " + kSchedule},
        {"Display: sets, values, keys, values", maker<DisplayConfig>(),
            "1:U8[]=2,5 2:U8[]=7 3:U16=1 4:U8=2 5:U16=3 6:BOOL=true 7:U8=4 8:U16=5 9:U8[]=1,6 "
            "10:U16[]=100,600"},
        {"Account changes: 3, 4", maker<AccountModification>(),
            "3" + objects({"1:U32=1 2" + in(group)}) + " 4" + objects({"1:U32=2 2" + in(user)})},
        {"Schedule entry: six lists, then 253", maker<RC::Schedule::ScheduleItem>(),
            "1" + objects({kSetting}) + " 3" + objects({"1:U8=1 2:U8=2 3:U8=3 4:U16=4"}) + " 6"
                + objects({kSetting}) + " 253:U8=9 254:U32=8 255:U32=7"},
        {"Memory card: list 5 between 4 and 6", maker<RC::SDRecording>(),
            "1:BOOL=true 2:BOOL=false 3:U32=3 4:U32=4 5:U8[]=9,8 6:U8=6 7:U8=7 8:U8=8 9:U8=9"},
        {"Privacy mask entry: 2, 1", maker<VC::PrivacyMask::PrivacyMaskItem>(),
            "2:BOOL=true 1" + objects({R"(1:U32=1 2:U32=2 3:U32=3 4:U32=4 5:STR="r")"})},
        {"Mat: list 4 last", maker<VC::Mat>(), "1:U8=1 2:U32=2 3:U32=3 4:U32[]=70000,1"},
        {"Event system: 8 and 6 after 5", maker<EC::System>(),
            "1:U16=0 2" + in(action) + " 3" + in(kAction) + " 4" + in(kAction) + " 5" + in(kAction)
                + " 8:U16[]=300,2 6" + objects({"1:U8=1 2:U32=2 3:U32=3 4:U16=4"}) + " 7" + in(kAction) + " 9"
                + in(kAction) + " 10:U8=50 11" + in(kAction) + " 12" + in(kAction) + " 13:U8=50 14"
                + in(kAction) + " 15:U8=0 16:U8=50 17" + in(kAction) + " 18" + in(kAction) + " 19"
                + in(kAction) + " 20" + in(kAction) + " 21" + in(kAction) + " 22:BOOL=false 23"
                + in(kAction)},
        {"Event trip zone: entries last", maker<EC::TripZone>(),
            "1:I32=-1 2:U32=2 3:U32=3 5:U16=5 6:U16=6 4"
                + objects(
                    {"1:BOOL=true 2:U32=1 3:U32=1 4:BOOL=true 5:U8[]=1,0,1 6" + in(kAction) + " 7:U8=7"})},
        {"Event tampering: entries first", maker<EC::Tampering>(),
            "1" + objects({"1:BOOL=true 2:U8=1 3:I16=-1 4" + in(kAction)}) + " 2:BOOL=true 3:U32=3 4:U32=4"},
        {"Event notification entry: 1, 2, 253", maker<EC::NotificationSchedule::ScheduleItem>(),
            "1" + in(kAction) + " 2:U16[]=5,6 253:U8=1 254:U32=2 255:U32=3"},
        {"Callback server: 1, 2, 4, 3, 5", maker<NC::CallbackServer>(),
            "1:BOOL=true 2" + texts({"h"}) + " 4:U16[]=8201 3:U32=3 5:U16=30"},
        {"Mail: list 7 between 6 and 8", maker<NC::Mail>(),
            R"(1:BOOL=true 2:BOOL=false 3:BOOL=true 4:U32=587 5:STR="a" 6:STR="b" 7)" + texts({"c"})
                + R"( 8:STR="d" 9:STR="e")"},
        {"Ftp: servers last", maker<NC::Ftp>(),
            R"(1:BOOL=true 2:U32=2 3:U32=3 4:U32=4 5:U32=5 6:U32=6 7:U32=7 8:U32=8 9:STR="p" 10)"
                + objects({R"(1:STR="h" 2:STR="u" 3:STR="w" 4:STR="d" 5:U32=21)"})},
        {"Ip group: 1, 2, 3", maker<NC::IpFiltering::IpAddressGroup>(),
            "1:U8[]=4 2" + texts({"a"}) + " 3" + texts({"b"})},
        {"Texting: 2, then 1", maker<NC::Texting>(), "2:BOOL=true 1" + objects({R"(1:BOOL=true 2:STR="s")"})},
        {"Users: 1, 2", maker<UserConfig>(), "1" + objects({user}) + " 2" + objects({group})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = c.make();
        // Reading and writing again must give the text back unchanged, with each list in the same
        // place.
        readObjectText(*object, c.text);
        EXPECT_EQ(objectText(*object), c.text);
    }
}

// ---------------------------------------------------------------------------------------------
// Read rules: lists read over in place, tree nodes fresh, byte sets added to.

TEST(ConfigLayoutValues, ListElementsAreReadOverInPlaceTreeNodesAfresh)
{
    AudioAlarmConfig::ScheduleItem entry;
    // One existing element holding value1 4.
    entry.settings.resize(1);
    entry.settings[0].value1 = 4;
    // Count 3: element 2{} carries nothing and is read over the existing one, element 3 sets 6,
    // and element 4{} is new and keeps the default -1.
    readObjectText(entry, "1{1:U32=3 2{} 3{1:I32=6} 4{}}");
    ASSERT_EQ(entry.settings.size(), 3u);
    EXPECT_EQ(
        std::vector<i32>({entry.settings[0].value1, entry.settings[1].value1, entry.settings[2].value1}),
        std::vector<i32>({4, 6, -1}));
    // The list under key 1 is written after item 2, as the record orders them.
    EXPECT_EQ(objectText(entry), "2:BOOL=false 1{1:U32=3 2{1:I32=4} 3{1:I32=6} 4{1:I32=-1}} " + kSchedule);

    UserConfig::UserGroup group;
    group.set3.insert(5);
    // The stored 5 and the 5 read fall together, since a set holds each byte once.
    readObjectText(group, "3:U8[]=1,5");
    EXPECT_EQ(std::vector<u8>(group.set3.begin(), group.set3.end()), (std::vector<u8> {1, 5}));

    // The top-level nodes are read in place; a node's children are replaced by fresh nodes, so
    // a copy made before the read keeps the old ones.
    ConfigurationCategory list;
    // One node 5 with children 1 and 2; the copy taken next keeps these for the final check.
    list.append(categoryNode(5, {1, 2}));
    const ConfigurationCategory copy = list;
    // Node 0 is read over with id 13 and no child array, so it keeps children 1 and 2; node 1 is
    // added and its count of 0 leaves it childless.
    readObjectText(list, "1{1:U32=2 2{1:U8=13} 3{1:U8=14 2{1:U32=0}}}");
    ASSERT_EQ(list.nodes.size(), 2u);
    EXPECT_EQ(list.nodes[0].id, 13);
    EXPECT_EQ(list.nodes[0].children.size(), 2u);
    EXPECT_EQ(list.nodes[1].id, 14);
    EXPECT_TRUE(list.nodes[1].children.empty());
    // Count 1 drops node 1; node 0 has no id item and keeps 13, while its child array of count 1
    // replaces children 1 and 2 with a fresh node 9.
    readObjectText(list, "1{1:U32=1 2{2{1:U32=1 2{1:U8=9}}}}");
    ASSERT_EQ(list.nodes.size(), 1u);
    EXPECT_EQ(objectText(list), "1{1:U32=1 2{1:U8=13 2{1:U32=1 2{1:U8=9}}}}");
    // The copy still writes node 5 with children 1 and 2: its top-level nodes are its own, and the
    // children it shared were swapped out rather than written into.
    EXPECT_EQ(objectText(copy), "1{1:U32=1 2{1:U8=5 2{1:U32=2 2{1:U8=1} 3{1:U8=2}}}}");

    // Two result nodes, the first with a child, round-trip unchanged.
    const std::string results = "1{1:U32=2 2{1:U8=3 2:U8=1 3{1:U32=1 2{1:U8=2 2:U8=7}}} 3{1:U8=12 2:U8=0}}";
    ConfigurationModifyResult result;
    readObjectText(result, results);
    EXPECT_EQ(objectText(result), results);
}

// ---------------------------------------------------------------------------------------------
// Per-sub-category walks.

TEST(ConfigLayoutValues, SubCategoriesAreWrittenInListOrderAndOthersSkipped)
{
    // A config from boundConfig writes one item per listed sub-category id, in list order, under
    // that id.
    const std::string general
        = R"(1:STR="" 2:U32=0 3{1:STR="Europe/London" 2:U8=0} 4:U16=1 5:U8=1 6:U32=61 7:U8=2)";
    const std::string ntp = R"(1:STR="" 2:U16=0 3:BOOL=false 4:BOOL=false 5:BOOL=false)";
    // Ids 2 then 1 put the ntp record before the general one.
    EXPECT_EQ(objectText(boundConfig<SystemConfig>({2, 1})), "2" + in(ntp) + " 1" + in(general));
    // Bound to no ids, or not bound at all, the config writes nothing.
    EXPECT_EQ(objectText(boundConfig<SystemConfig>({})), "");
    EXPECT_EQ(objectText(SystemConfig()), "");

    // Ids 0 and 21 write nothing; 14, 13 and 3 are written in the order given.
    EXPECT_EQ(objectText(boundConfig<NetworkConfig>({14, 13, 3, 0, 21})),
        R"(14{1:BOOL=false 2:BOOL=false 3:BOOL=false 4:U32=25 5:STR="" 6:STR="" 8:STR="" 9:STR=""} )"
        "13{1:BOOL=false} 3{}");
    // Ids 0 and 11 are skipped.
    EXPECT_EQ(
        objectText(boundConfig<EventConfig>({9, 0, 11, 1})), "9{2:BOOL=false 3:U32=0 4:U32=0} 1{2:I8=-1}");
    // Id 5 is skipped.
    EXPECT_EQ(objectText(boundConfig<RecordingConfig>({3, 2, 5})), "3{} 2{1:BOOL=false}");
    // Id 6 is skipped.
    EXPECT_EQ(objectText(boundConfig<VideoConfig>({3, 4, 6})), "3{} 4{1:U8=0 2:U32=0 3:U32=0}");
    EXPECT_EQ(objectText(boundConfig<CameraConfig>({2})), "2{3:U8=0 4:U8=0 5:U8=0 6:U8=0 7:U8=0}");
}

// ---------------------------------------------------------------------------------------------
// Motion zone grid.

// The cells are given row after row.
struct GridCase {
    u16 width;
    u16 height;
    std::vector<u8> cells;
    std::string packed; // item 2 as written
};

// Row r holds bits r*w to r*w+w-1 with column c at bit r*w+w-1-c, and bit b goes to byte b/8 as
// value 1<<(b%8); for 3x2, cell (0,0) is bit 2 and cell (2,1) bit 3, giving 4+8 = 12; for 4x3,
// bits 3 and 6 give 72 in byte 0 and bit 8 gives 1 in byte 1.
const GridCase kGrids[] = {
    {3, 2, {1, 0, 0, 0, 0, 1}, "12"}, // bits 2 and 3
    {4, 3, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "72,1"}, // bits 3, 6 and 8
    {10, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "0,2"}, // bit 9
    {8, 1, {0, 0, 0, 0, 0, 0, 0, 1}, "1"}, // column 7: bit 0
    {8, 2, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "192,1"}, // bits 7, 6 and 8
};

// Comma-joined numbers, the form a U8[] value takes in the text.
std::string cellsText(const std::vector<u8>& cells)
{
    std::string text;
    for (u8 c : cells)
        text += (text.empty() ? "" : ",") + std::to_string(c);
    return text;
}

// Defaults written after the grid items, with kAction under key 8.
const std::string kMotionEntryTail = " 3:U32=1 4:U32=1 5:U32=1 6:U32=1 7:BOOL=false 8" + in(kAction);

TEST(ConfigLayoutValues, MotionGridIsPackedRowByRowFromTheHighBitOfEachRow)
{
    for (const GridCase& g : kGrids) {
        SCOPED_TRACE(std::to_string(g.width) + "x" + std::to_string(g.height));
        EventConfig::Motion::MotionItem entry(g.width, g.height);
        entry.grid = g.cells;
        // Both forms are written: item 2 packed and item 9 with one byte per cell.
        EXPECT_EQ(objectText(entry),
            "1:BOOL=false 2:U8[]=" + g.packed + " 9:U8[]=" + cellsText(g.cells) + kMotionEntryTail);
    }
}

// An entry list that carries a packed older grid (item 2 only) is expanded with the grid size of
// the motion record; written again, the older item carries one byte per cell.
TEST(ConfigLayoutValues, PackedMotionGridIsExpandedAndWrittenBackOneBytePerCell)
{
    for (const GridCase& g : kGrids) {
        // A buffer of 0 and 1 bytes only is not recognised as packed.
        bool aboveOne = false;
        // Walks the comma-separated bytes of packed; at the last number find gives npos, and npos
        // + 1 wraps to 0, so the break below is what ends the loop.
        for (std::size_t p = 0; p < g.packed.size(); p = g.packed.find(',', p) + 1) {
            aboveOne |= std::stoul(g.packed.substr(p)) > 1;
            if (g.packed.find(',', p) == std::string::npos)
                break;
        }
        // The 8x1 grid packs to "1", which would read as cells, so it is skipped.
        if (!aboveOne)
            continue;
        SCOPED_TRACE(std::to_string(g.width) + "x" + std::to_string(g.height));
        EventConfig::Motion motion;
        // The record's width and height, then an entry list whose one entry carries only item 2;
        // the entry is expanded with the record's size.
        readObjectText(motion,
            "3:U16=" + std::to_string(g.width) + " 4:U16=" + std::to_string(g.height)
                + " 9{1:U32=1 2{2:U8[]=" + g.packed + "}}");
        ASSERT_EQ(motion.items.size(), 1u);
        EXPECT_EQ(motion.items[0].grid, g.cells);
        // Written back, item 2 no longer holds the packed bytes but the cells, the same as item 9.
        EXPECT_EQ(objectText(motion.items[0]),
            "1:BOOL=false 2:U8[]=" + cellsText(g.cells) + " 9:U8[]=" + cellsText(g.cells) + kMotionEntryTail);
    }
}

TEST(ConfigLayoutValues, MotionGridReadingRules)
{
    // Each read starts with one entry of the given size whose grid is {1, 1, 1}, so the result
    // shows whether the grid was replaced, emptied or kept.
    const auto read = [](const std::string& gridItems, u16 width = 3, u16 height = 2) {
        EventConfig::Motion motion;
        motion.items.assign(1, EventConfig::Motion::MotionItem(width, height));
        motion.items[0].grid = {1, 1, 1};
        readObjectText(motion,
            "3:U16=" + std::to_string(width) + " 4:U16=" + std::to_string(height) + " 9{1:U32=1 2{"
                + gridItems + "}}");
        return motion.items.at(0).grid;
    };
    // Item 9 wins over item 2.
    EXPECT_EQ(read("2:U8[]=12 9:U8[]=0,1,0,0,0,0"), (std::vector<u8> {0, 1, 0, 0, 0, 0}));
    // A packed grid whose bytes are all 0 or 1 is taken as cells.
    EXPECT_EQ(read("2:U8[]=1,0", 10, 1), (std::vector<u8> {1, 0}));
    // Neither item: the grid is emptied, unlike the other members.
    EXPECT_EQ(read("1:BOOL=true"), std::vector<u8>());
    // No cells to expand into.
    EXPECT_EQ(read("2:U8[]=12", 0, 2), std::vector<u8>());
    EXPECT_EQ(read("2:U8[]=12", 3, 0), std::vector<u8>());
    // A row wider than 255 cells: column 0 is bit 299, byte 37, value 8.
    std::string wide = "0";
    // Bytes 0 to 36 are zero, then byte 37 holds the 8.
    for (int i = 1; i < 37; ++i)
        wide += ",0";
    wide += ",8";
    std::vector<u8> expected(300, 0);
    expected[0] = 1;
    EXPECT_EQ(read("2:U8[]=" + wide, 300, 1), expected);
    // Rows above 255: 2 x 300 cells, the last cell (299, 1) is bit 598, byte 74, value 64.
    std::string tall = "0";
    // Bytes 0 to 73 are zero, then 64; with 300 rows the row index passes 255, and cell 599 in row
    // order is the last.
    for (int i = 1; i < 74; ++i)
        tall += ",0";
    tall += ",64";
    std::vector<u8> tallExpected(600, 0);
    tallExpected[599] = 1;
    EXPECT_EQ(read("2:U8[]=" + tall, 2, 300), tallExpected);
}

// Without the entry list the entries keep their grid size and are not expanded.
TEST(ConfigLayoutValues, MotionWithoutEntriesLeavesTheirGridAlone)
{
    EventConfig::Motion motion;
    motion.items.assign(1, EventConfig::Motion::MotionItem(3, 2));
    // A one-byte grid on a 3x2 entry shows afterwards that the entry was not touched.
    motion.items[0].grid = {12};
    readObjectText(motion, "3:U16=8 4:U16=8");
    // The record takes the new size 8 while its entry keeps 3x2 and its grid.
    EXPECT_EQ(motion.gridWidth, 8);
    EXPECT_EQ(motion.items[0].gridWidth, 3);
    EXPECT_EQ(motion.items[0].gridHeight, 2);
    EXPECT_EQ(motion.items[0].grid, std::vector<u8> {12});
}

// Fewer packed bytes than the grid needs: refused, nothing read outside the bytes received.
TEST(ConfigLayoutValues, ShortPackedMotionGridIsRefused)
{
    EventConfig::Motion motion;
    try {
        // 16x2 needs 32 bits, 4 bytes; bytes 7 and 9 are above 1, so the item is taken as packed,
        // and two bytes are too few.
        readObjectText(motion, "3:U16=16 4:U16=2 9{1:U32=1 2{2:U8[]=7,9}}");
        FAIL() << "a 16 x 2 grid needs four bytes";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), 8);
    }
}

// ---------------------------------------------------------------------------------------------
// Event audio list in two forms.

const std::string kAudioEntry
    = "1:BOOL=true 2:U8=3 3:F32=0.5 4:BOOL=true 5:U32=5 6:U32=6 7:U8=7 8" + in(kAction);
// Every value differs from kAudioEntry's, so an entry read from the wrong place shows.
const std::string kAudioEntry2
    = "1:BOOL=false 2:U8=9 3:F32=0 4:BOOL=false 5:U32=0 6:U32=0 7:U8=0 8" + in(kAction);

TEST(ConfigLayoutValues, EventAudioWritesTheListAndTheFirstEntryBesideIt)
{
    EventConfig::Audio audio;
    // Key 200 holds the entry list.
    readObjectText(audio, "200" + objects({kAudioEntry, kAudioEntry2}));
    ASSERT_EQ(audio.items.size(), 2u);
    // When written, the list is followed by the first entry's items at top level.
    EXPECT_EQ(objectText(audio), "200" + objects({kAudioEntry, kAudioEntry2}) + " " + kAudioEntry);
}

TEST(ConfigLayoutValues, EventAudioReadsTheOlderFormAsExactlyOneEntry)
{
    EventConfig::Audio audio;
    audio.items.resize(3);
    // Items at top level, with no key 200, become a single entry that replaces the three.
    readObjectText(audio, kAudioEntry);
    ASSERT_EQ(audio.items.size(), 1u);
    EXPECT_EQ(objectText(audio.items[0]), kAudioEntry);

    // With the list present, the items beside it are not read.
    EventConfig::Audio fromList;
    // Key 200 holds kAudioEntry2 and the top-level items carry kAudioEntry; only the list is
    // taken.
    readObjectText(fromList, "200" + objects({kAudioEntry2}) + " " + kAudioEntry);
    ASSERT_EQ(fromList.items.size(), 1u);
    EXPECT_EQ(objectText(fromList.items[0]), kAudioEntry2);
}

// ---------------------------------------------------------------------------------------------
// Maps.

TEST(ConfigLayoutValues, LanNumberMapIsTwoArraysInKeyOrder)
{
    NetworkConfig::Lan lan;
    lan.table = {{7, 70}, {3, 30}};
    // The map writes its keys as item 2 and its values as item 3, both ascending by key as the
    // std::map holds them.
    EXPECT_EQ(objectText(lan), "2:U32[]=3,7 3:U32[]=30,70");

    const struct {
        const char* name;
        std::string text;
        std::map<u32, u32> expected;
    } reads[] = {
        {"pairs by index", "2:U32[]=9,4 3:U32[]=90,40", {{4, 40}, {9, 90}}},
        {"a repeated key keeps its last value", "2:U32[]=5,5 3:U32[]=1,2", {{5, 2}}},
        {"values beyond the keys are not paired", "2:U32[]=8 3:U32[]=80,81", {{8, 80}}},
        {"no keys: the map stays", "1{1:U32=0}", {{1, 11}}},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        NetworkConfig::Lan reader;
        // The reader starts with {1, 11}; each read with keys replaces the whole map, and one
        // without keys leaves it.
        reader.table = {{1, 11}};
        readObjectText(reader, r.text);
        EXPECT_EQ(reader.table, r.expected);
    }

    NetworkConfig::Lan reader;
    try {
        // Keys with no value array make the read throw, with code 5.
        readObjectText(reader, "2:U32[]=1");
        FAIL() << "keys without their values";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), 5);
    }
}

TEST(ConfigLayoutValues, DisplaySetsAddAndTableFollowsTheKeys)
{
    DisplayConfig display;
    display.set1.insert(3);
    display.set2.insert(9);
    display.table = {{1, 1}};
    // set1 gets 2 and 1 added to its 3; set2 is not in the text and keeps 9; keys 4 and 2 pair
    // with 40 and 20 by index, and the third value 99 has no key.
    readObjectText(display, "1:U8[]=2,1 9:U8[]=4,2 10:U16[]=40,20,99");
    EXPECT_EQ(std::vector<u8>(display.set1.begin(), display.set1.end()), (std::vector<u8> {1, 2, 3}));
    EXPECT_EQ(std::vector<u8>(display.set2.begin(), display.set2.end()), (std::vector<u8> {9}));
    EXPECT_EQ(display.table, (std::map<u8, u16> {{2, 20}, {4, 40}}));

    // Keys without values, and keys with too few values, leave the table.
    readObjectText(display, "9:U8[]=7");
    readObjectText(display, "9:U8[]=7,8 10:U16[]=70");
    EXPECT_EQ(display.table, (std::map<u8, u16> {{2, 20}, {4, 40}}));
    // A full pairing replaces the table, and the repeated key 6 keeps its last value 2.
    readObjectText(display, "9:U8[]=6,6 10:U16[]=1,2");
    EXPECT_EQ(display.table, (std::map<u8, u16> {{6, 2}}));
}

TEST(ConfigLayoutValues, PtzTextTableNeedsEqualCounts)
{
    CameraConfig::Ptz ptz;
    ptz.texts = {{1, ZelString(u"x")}};
    // Three texts against two keys: the counts differ and the table stays.
    readObjectText(ptz, "8" + texts({"a", "b", "a"}) + " 9:U16[]=1,2");
    ASSERT_EQ(ptz.texts.size(), 1u);
    EXPECT_EQ(ptz.texts.at(1), ZelString(u"x"));
    // Equal counts replace the table, and key 7 given twice keeps the later "b".
    readObjectText(ptz, "8" + texts({"a", "b"}) + " 9:U16[]=7,7");
    ASSERT_EQ(ptz.texts.size(), 1u);
    EXPECT_EQ(ptz.texts.at(7), ZelString(u"b"));
    // Keys without texts leave the table.
    readObjectText(ptz, "9:U16[]=3");
    EXPECT_EQ(ptz.texts.count(7), 1u);
}

// ---------------------------------------------------------------------------------------------
// Older two-stream form.

TEST(ConfigLayoutValues, StreamModeOfTheOlderForm)
{
    using Stream = VideoConfig::Streaming::StreamConfig;
    // Mode 2 when the first stream is on and the second off; mode 1 when both are on with the
    // first's second flag set and the second's clear; every other combination gives 0.
    const struct {
        bool aOn, aSecond, bOn, bSecond;
        int mode;
    } writes[] = {
        {true, false, false, false, 2},
        {true, true, false, true, 2},
        {true, true, true, false, 1},
        {true, false, true, true, 0},
        {true, true, true, true, 0},
        {true, false, true, false, 0},
        {false, true, true, false, 0},
        {false, false, false, false, 0},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.mode);
        VideoConfig::Streaming streaming;
        // Only the first two streams feed the older items; the third is ignored there.
        streaming.streams = {Stream(w.aOn, w.aSecond, 1, 2, 3, 4, 5, 0, 0),
            Stream(w.bOn, w.bSecond, 6, 7, 8, 9, 10, 0, 0), Stream(true, true, 11, 12, 13, 14, 15, 0, 0)};
        const std::string text = objectText(streaming);
        const std::string marker = "16:U32=0 ";
        ASSERT_NE(text.find(marker), std::string::npos);
        // After item 16 come item 1 with the mode, then items 2 to 11 with values 3 to 7 of the
        // first stream (1 to 5) and of the second (6 to 10).
        EXPECT_EQ(text.substr(text.find(marker) + marker.size()),
            "1:U8=" + std::to_string(w.mode)
                + " 2:U8=1 3:U8=2 4:U8=3 5:U8=4 6:U8=5 7:U8=6 8:U8=7 9:U8=8 10:U8=9 11:U8=10");
    }

    // One stream: no older items.
    VideoConfig::Streaming one;
    one.streams = {Stream(true, true, 1, 2, 3, 4, 5, 0, 0)};
    // With one stream the older items are left out.
    EXPECT_EQ(objectText(one).find(" 1:U8="), std::string::npos);

    // Each mode read gives these flags to the two streams.
    const struct {
        int mode;
        bool aOn, aSecond, bOn, bSecond;
    } reads[] = {
        {0, true, false, true, true},
        {1, true, true, true, false},
        {2, true, true, false, false},
        {3, false, false, false, false},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.mode);
        VideoConfig::Streaming streaming;
        streaming.value13 = 77;
        // Three preset streams with every value 9, and value13 at 77.
        streaming.streams.assign(3, Stream(true, true, 9, 9, 9, 9, 9, 9, 9));
        readObjectText(streaming,
            "1:U8=" + std::to_string(r.mode)
                + " 2:U8=1 3:U8=2 4:U8=3 5:U8=4 6:U8=5 7:U8=6 9:U8=8 11:U8=10 13:U32=5");
        // The older form replaces the three streams with exactly two.
        ASSERT_EQ(streaming.streams.size(), 2u);
        const Stream& a = streaming.streams[0];
        const Stream& b = streaming.streams[1];
        EXPECT_EQ(a.on, r.aOn);
        EXPECT_EQ(a.second, r.aSecond);
        EXPECT_EQ(b.on, r.bOn);
        EXPECT_EQ(b.second, r.bSecond);
        // value9 and value10 come out 0 rather than the preset 9, because the two streams are new.
        EXPECT_EQ(std::vector<int>({a.value3, a.value4, a.value5, a.value6, a.value7, a.value9, a.value10}),
            std::vector<int>({1, 2, 3, 4, 5, 0, 0}));
        // Absent items 8 and 10 give 0.
        EXPECT_EQ(std::vector<int>({b.value3, b.value4, b.value5, b.value6, b.value7}),
            std::vector<int>({6, 0, 8, 0, 10}));
        // The older form alone: items 13 to 16 are not read.
        EXPECT_EQ(streaming.value13, 77u);
    }

    // The current form with a count of 0 keeps the streams and reads 13 to 16.
    VideoConfig::Streaming kept;
    kept.streams.assign(3, Stream(true, false, 1, 1, 1, 1, 1, 1, 1));
    // Key 12 marks the current form; with count 0 the three streams stay.
    readObjectText(kept, "12{1:U32=0} 13:U32=4 14:U32=5 15:U32=6 16:U32=7");
    EXPECT_EQ(kept.streams.size(), 3u);
    EXPECT_EQ(std::vector<u32>({kept.value13, kept.value14, kept.value15, kept.value16}),
        std::vector<u32>({4, 5, 6, 7}));
}

// ---------------------------------------------------------------------------------------------
// Capability trees and valid values.

class CodedProduct : public ZelProductInfo {
public:
    // The first code goes to the base constructor and each later one is appended, so the codes
    // keep their order.
    explicit CodedProduct(const std::vector<u32>& codes)
        : ZelProductInfo(1, 1, codes.front(), 0, ZelString(u"p"))
    {
        for (std::size_t i = 1; i < codes.size(); ++i)
            appendModelCode(codes[i]);
    }
};

// The three nodes as the child array of a root, count first.
const std::string kExtendedTree
    = "1:U32=3 2{1:U8=5 2{1:U32=4 2{1:U8=2 2{1:U32=1 2{1:U8=1}}} 3{1:U8=6} 4{1:U8=10 2{1:U32=1 2{1:U8=1}}} "
      "5{1:U8=11}}} 3{1:U8=13 2{1:U32=1 2{1:U8=2}}} 4{1:U8=14 2{1:U32=1 2{1:U8=2}}}";
// The same three nodes as bare "{...}" groups, for split and rootText.
const std::string kExtendedNodes = "{1:U8=5 2{1:U32=4 2{1:U8=2 2{1:U32=1 2{1:U8=1}}} 3{1:U8=6} 4{1:U8=10 "
                                   "2{1:U32=1 2{1:U8=1}}} 5{1:U8=11}}}"
                                   " {1:U8=13 2{1:U32=1 2{1:U8=2}}} {1:U8=14 2{1:U32=1 2{1:U8=2}}}";
// The one node that the code lists {180000} and {210000, 180000} give.
const std::string kNameServiceNode = "{1:U8=5 2{1:U32=2 2{1:U8=2 2{1:U32=1 2{1:U8=1}}} 3{1:U8=4}}}";

// The root's items given its children as "{...}" nodes.
std::string rootText(const std::vector<std::string>& nodes)
{
    // A root with no children writes only its id.
    if (nodes.empty())
        return "1:U8=0";
    std::string text = "1:U8=0 2{1:U32=" + std::to_string(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        text += " " + std::to_string(i + 2) + nodes[i];
    return text + "}";
}

std::vector<std::string> split(const std::string& nodes)
{
    // Top-level "{...}" groups.
    std::vector<std::string> out;
    // Counts brace depth: a group starts at a '{' met at depth 0 and ends at the '}' that brings
    // it back to 0, so nested groups stay inside.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // depth++ == 0 tests the depth before this brace.
        if (nodes[i] == '{' && depth++ == 0)
            start = i;
        else if (nodes[i] == '}' && --depth == 0)
            out.push_back(nodes.substr(start, i - start + 1));
    }
    return out;
}

TEST(ConfigLayoutValues, CapabilityTreeFollowsTheModelCodes)
{
    const auto extended = split(kExtendedNodes);
    const auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Expected nodes per code list; order matters, as {180000, 210000} and {210000, 180000} give
    // different trees, and {1000, 2000} gives none.
    const struct {
        std::vector<u32> codes;
        std::vector<std::string> nodes;
    } cases[] = {
        {{1000, 50000}, extended},
        {{50000, 1000}, extended},
        {{50000, 210000}, concat(extended, extended)},
        {{180000, 210000}, concat(extended, {kNameServiceNode})},
        {{210000, 180000}, {kNameServiceNode}},
        {{180000}, {kNameServiceNode}},
        {{210000, 7, 50000}, extended},
        {{1000, 2000}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.codes));
        ZelSetupCapability root(std::make_shared<CodedProduct>(c.codes));
        EXPECT_EQ(objectText(root), rootText(c.nodes));
    }
    ZelSetupCapability extendedRoot(std::make_shared<CodedProduct>(std::vector<u32> {50000}));
    // A lone 50000 writes exactly kExtendedTree under the root's item 2.
    EXPECT_EQ(objectText(extendedRoot), "1:U8=0 2{" + kExtendedTree + "}");

    // A stored root without children keeps the built tree; a count of 0 empties it.
    readObjectText(extendedRoot, "1:U8=0");
    EXPECT_EQ(extendedRoot.children.size(), 3u);
    // A set takes its capability tree from its peer.
    const ConfigurationSet set(std::make_shared<CodedProduct>(std::vector<u32> {180000}));
    // The set ends with key 200 holding a root built from its product's codes; only that tail is
    // compared.
    const std::string setText = objectText(set);
    const std::string tail = " 200" + in(rootText({kNameServiceNode}));
    ASSERT_GE(setText.size(), tail.size());
    EXPECT_EQ(setText.substr(setText.size() - tail.size()), tail);

    // Built without a product, then assigned from the extended root.
    ZelSetupCapability shared(nullptr, 0);
    shared = extendedRoot;
    ASSERT_EQ(shared.children.size(), 3u);
    // Assignment shares the child nodes: both hold the same pointer.
    EXPECT_EQ(shared.children[0], extendedRoot.children[0]);
    // Count 0 empties extendedRoot while shared keeps its three, so the read replaced the vector
    // and left the shared nodes alone.
    readObjectText(extendedRoot, "1:U8=0 2{1:U32=0}");
    EXPECT_TRUE(extendedRoot.children.empty());
    EXPECT_EQ(shared.children.size(), 3u);
}

TEST(ConfigLayoutValues, ValidValueTreeReadsAndWritesEveryLevel)
{
    // A value entry with all three items set, raw bytes included.
    const std::string value = R"(1:U8=3 2:STR="v" 3:BIN=0a0b0c)";
    const std::string nested = "1:U8=4 2:U8=5 3" + in(kValue) + " 4" + in(kValue) + " 5" + in(kValue)
        + R"( 6:STR="n" 7:U32=6 8)" + objects({value, kValue, value});
    const std::string leaf
        = "1:U8=0 2:U8=0 3" + in(kValue) + " 4" + in(value) + " 5" + in(kValue) + R"( 6:STR="" 7:U32=0)";
    // Items 8, 9 and 10 are lists of values, of leaf records and of nested records, the nested one
    // holding its own list 8.
    const std::string tree = "1:U8=1 2:U8=2 3" + in(value) + " 4" + in(kValue) + " 5" + in(kValue)
        + R"( 6:STR="t" 7:U32=4000000000 8)" + objects({value}) + " 9" + objects({leaf}) + " 10"
        + objects({nested, leaf});
    ZelSetupValidValue record;
    readObjectText(record, tree);
    // Every level, down to the values of nested records, writes back as read.
    EXPECT_EQ(objectText(record), tree);
    ASSERT_EQ(record.records10.size(), 2u);
    EXPECT_EQ(record.records10[0]->values.size(), 3u);
    // value3 was read from the filled entry and value4 from a default one.
    EXPECT_FALSE(record.value3.isEmpty());
    EXPECT_TRUE(record.value4.isEmpty());

    // A copy shares the entries; a later read puts fresh ones in, the copy keeps its own.
    ZelSetupValidValue copy;
    copy = record;
    // The copy holds its own three values; raw bytes read again replace the old ones.
    readObjectText(record, "3{3:BIN=ff} 8" + objects({kValue}) + " 10" + objects({leaf}));
    EXPECT_EQ(objectText(record.value3), R"(1:U8=3 2:STR="v" 3:BIN=ff)");
    // The copy keeps its single entry from the first read, still not empty, though record's list
    // now holds a default entry.
    EXPECT_EQ(copy.values.size(), 1u);
    EXPECT_FALSE(copy.values[0]->isEmpty());
    EXPECT_EQ(copy.records10.size(), 2u);
    // The copy writes the whole first tree, untouched by the later read.
    EXPECT_EQ(objectText(copy), tree);
}

// ---------------------------------------------------------------------------------------------
// Version table and the set.

TEST(ConfigLayoutValues, VersionTableRows)
{
    ConfigurationSet::Version version;
    version.event = 44;
    // Keys 1 to 12, each with its own value, show which key reaches which member.
    readObjectText(version,
        "1:U32=101 2:U32=102 3:U32=103 4:U32=104 5:U32=105 6:U32=106 7:U32=107 "
        "8:U32=108 9:U32=109 10:U32=110 11:U32=111 12:U32=112");
    // Key 5 reaches no listed member, key 6 goes to entry5, key 10 to remoteControl, and event
    // keeps its 44.
    EXPECT_EQ(std::vector<u32>({version.system, version.camera, version.network, version.user, version.entry5,
                  version.audio, version.alarmOut, version.display, version.remoteControl, version.event,
                  version.recording, version.video}),
        std::vector<u32>({101, 102, 103, 104, 106, 107, 108, 109, 110, 44, 111, 112}));
    // Written: 2 before 1, no key 5, and event not at all.
    EXPECT_EQ(objectText(version),
        "2:U32=102 1:U32=101 3:U32=103 4:U32=104 6:U32=106 7:U32=107 8:U32=108 9:U32=109 10:U32=110 "
        "11:U32=111 12:U32=112");
}

std::string categoryList(const std::vector<std::pair<u8, std::vector<u8>>>& nodes)
{
    // categoryList({{3, {2}}}) gives "1{1:U32=1 2{1:U8=3 2{1:U32=1 2{1:U8=2}}}}"; a node with no
    // children gets no child array.
    std::vector<std::string> elements;
    for (const auto& [id, children] : nodes) {
        std::string node = "1:U8=" + std::to_string(id);
        if (!children.empty()) {
            std::vector<std::string> kids;
            for (u8 child : children)
                kids.push_back("1:U8=" + std::to_string(child));
            node += " 2" + objects(kids);
        }
        elements.push_back(node);
    }
    return "1" + objects(elements);
}

TEST(ConfigLayoutValues, SetWritesSelectedConfigurationsInListOrder)
{
    ConfigurationSet set;
    // Only container 255 is read, holding the list.
    readObjectText(set,
        "255"
            + in(categoryList(
                {{12, {1}}, {3, {2}}, {1, {}}, {2, {1}}, {15, {}}, {200, {}}, {255, {}}, {11, {}}})));
    // Written: the list, the version table (2), the valid values (253), then configurations in
    // list order, 12 with its sub 1, 3 with its sub 2 and 11; the other ids add nothing here, and
    // 200 closes with the capability root.
    EXPECT_EQ(objectText(set),
        "255"
            + in(categoryList(
                {{12, {1}}, {3, {2}}, {1, {}}, {2, {1}}, {15, {}}, {200, {}}, {255, {}}, {11, {}}}))
            + " 2" + in(kVersion) + " 253" + in(kValidValue)
            + " 12{1{1:BOOL=false 2:U16=0 3:BOOL=false 4:U16=0 5:U16=0 6:BOOL=false 7:BOOL=false 8:U8=0 "
              "9:U8=0 "
              "10:U8=0 11:U8=0 12:U8=0}}"
            + R"( 3{2{1:STR="" 2:U16=0 3:BOOL=false 4:BOOL=false 5:BOOL=false}})"
            + " 11{1:U8=0 2:U8=0 3:U8=5 4:U8=8 5:U8=1 6:U8=0} 200{1:U8=0}");
    EXPECT_EQ(set.remoteControl.categoryId(), 11);
    // Id 7 is not in the list, so the audio alarm config stays unbound.
    EXPECT_EQ(set.audioAlarm.categoryId(), BaseConfig::kNotBound);
}

TEST(ConfigLayoutValues, SetCopiesVersionsIntoTheConfigurationsItReads)
{
    ConfigurationSet set;
    // Event's version comes from this preset, as the version table never reads it.
    set.version.event = 9;
    // One user change, to show the account changes survive the read untouched.
    set.accountChanges.userChanges.resize(1);
    readObjectText(set,
        "255" + in(categoryList({{5, {}}, {13, {}}, {7, {}}, {8, {}}, {14, {}}}))
            + " 2{3:U32=40 7:U32=41 12:U32=42}" + " 7{2" + texts({"a"}) + "} 8{1:U16=3}");
    // Versions 40, 41 and 42 from keys 3, 7 and 12 reach network, audio and video.
    EXPECT_EQ(set.network.version(), 40u);
    EXPECT_EQ(set.audio.version(), 41u);
    EXPECT_EQ(set.video.version(), 42u);
    // Event takes 9 from the set's table, while the audio alarm keeps 1 though its category is
    // listed.
    EXPECT_EQ(set.event.version(), 9u);
    EXPECT_EQ(set.audioAlarm.version(), 1u);
    EXPECT_EQ(set.audio.value1, 3);
    EXPECT_EQ(set.audioAlarm.texts.size(), 1u);
    EXPECT_EQ(set.audioAlarm.categoryId(), 7);
    // The account changes are neither written nor read.
    EXPECT_EQ(set.accountChanges.userChanges.size(), 1u);
    const std::string withChanges = objectText(set);
    set.accountChanges = AccountModification();
    // Writing again after the changes are cleared gives the same text.
    EXPECT_EQ(objectText(set), withChanges);
}

TEST(ConfigLayoutValues, SetBindsTheLaterNodeAndKeepsItsListWithoutContainer255)
{
    const std::string general
        = R"(1:STR="" 2:U32=0 3{1:STR="Europe/London" 2:U8=0} 4:U16=1 5:U8=1 6:U32=61 7:U8=2)";
    auto source = std::make_unique<ConfigurationSet>();
    // Category 3 appears twice, first with child 2, then with child 1.
    readObjectText(*source, "255" + in(categoryList({{3, {2}}, {3, {1}}})));
    ConfigurationSet copy;
    copy = *source;
    // The copy must not rely on the source, which is destroyed here.
    source.reset();
    // Both nodes are written back in the list, but system is bound to the later one, so only sub
    // 1, the general record, is written.
    EXPECT_EQ(objectText(copy),
        "255" + in(categoryList({{3, {2}}, {3, {1}}})) + " 2" + in(kVersion) + " 253" + in(kValidValue)
            + " 3{1" + in(general) + "} 200{1:U8=0}");
    EXPECT_EQ(copy.system.subCategoryIds(), std::vector<u8>({1}));

    // Without container 255 the list stays and selects what is read.
    ConfigurationSet set;
    // The first read stores a list holding only 11.
    readObjectText(set, "255" + in(categoryList({{11, {}}})));
    // The second read has no 255: the stored list selects 11, read into the remote control, and
    // passes 10 over, so the display keeps 0.
    readObjectText(set, "11{3:U8=9} 10{3:U16=4}");
    EXPECT_EQ(set.remoteControl.value3, 9);
    EXPECT_EQ(set.display.value3, 0);
}

// ---------------------------------------------------------------------------------------------
// Device info and registry trees: a count of 0 keeps disks but empties children.

TEST(ConfigLayoutValues, DeviceInfoKeepsDisksOnCountZeroRegistryDoesNot)
{
    ZelDeviceInfo info;
    info.disks.resize(2);
    // Count 0 under item 2 keeps both disks.
    readObjectText(info, "1:U32=5 2{1:U32=0}");
    EXPECT_EQ(info.value1, 5u);
    EXPECT_EQ(info.disks.size(), 2u);
    // Count 1 replaces them with the one disk read.
    readObjectText(info, R"(2{1:U32=1 2{1:U32=3 2:STR="sda" 3:STR="ok"}})");
    ASSERT_EQ(info.disks.size(), 1u);
    EXPECT_EQ(objectText(info), R"(1:U32=5 2{1:U32=1 2{1:U32=3 2:STR="sda" 3:STR="ok"}})");

    ZelRegistryTree root(0);
    // addChild returns the new child, so this 7 gets its own child 1; adding 7 again makes a
    // second node rather than reusing the first.
    root.addChild(7)->addChild(1);
    root.addChild(3);
    root.addChild(7);
    EXPECT_EQ(objectText(root), "1:U8=0 2{1:U32=3 2{1:U8=7 2{1:U32=1 2{1:U8=1}}} 3{1:U8=3} 4{1:U8=7}}");
    // No child array: the three children stay and the id becomes 4.
    readObjectText(root, "1:U8=4");
    EXPECT_EQ(root.children.size(), 3u);
    // Count 0 empties the children; the id stays 4 from the earlier read.
    readObjectText(root, "2{1:U32=0}");
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.id, 4);
}

} // namespace
