/*
 * Archives one full configuration exchange: the category list, the version table, the valid
 * values, one configuration per top-level category id, and the capability. bindCategories gives
 * each configuration the category node for its id. It runs after copying, after assignment and
 * after each read of the category list, before any configuration is read, because a
 * configuration's bound sub-categories decide what it writes and reads. readFrom hands each
 * configuration its version entry just before that configuration reads.
 */
#include "DeviceConfig/ConfigurationSet.h"

#include "DeviceConfig/ConfigArchive.h"

#include <bitset>
#include <vector>

namespace Tavo {

namespace {

using Ver = ConfigurationSet::Version;

// Entry 10 (event) is never archived; entry 5 travels as item 6.
constexpr auto kVersionItems = cfg::items(cfg::item<2>(&Ver::camera), cfg::item<1>(&Ver::system),
    cfg::item<3>(&Ver::network), cfg::item<4>(&Ver::user), cfg::item<6>(&Ver::entry5),
    cfg::item<7>(&Ver::audio), cfg::item<8>(&Ver::alarmOut), cfg::item<9>(&Ver::display),
    cfg::item<10>(&Ver::remoteControl), cfg::item<11>(&Ver::recording), cfg::item<12>(&Ver::video));

// The ids come in list order, with repeats and ids that have no configuration kept; callers skip
// repeats or let visitConfiguration ignore unknown ids.
std::vector<u8> topLevelIds(const ConfigurationCategory& categories)
{
    std::vector<u8> ids;
    ids.reserve(categories.nodes.size());
    for (const auto& node : categories.nodes)
        ids.push_back(node.id);
    return ids;
}

} // namespace

Ver::~Version() = default;

// Items go out in kVersionItems order, which puts item 2 (camera) before item 1 (system).
void Ver::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kVersionItems);
}

// Entries whose item is absent keep their current value.
void Ver::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kVersionItems);
}

// Returns null for any id without a case, which includes the audio alarm id. The event entry is
// returned even though kVersionItems never archives it, so its value is whatever this set already
// held.
const u32* Ver::entryFor(u8 categoryId) const
{
    switch (categoryId) {
    case SystemConfig::kCategoryId:
        return &system;
    case CameraConfig::kCategoryId:
        return &camera;
    case NetworkConfig::kCategoryId:
        return &network;
    case UserConfig::kCategoryId:
        return &user;
    case AudioConfig::kCategoryId:
        return &audio;
    case AlarmOutConfig::kCategoryId:
        return &alarmOut;
    case DisplayConfig::kCategoryId:
        return &display;
    case RemoteControlConfig::kCategoryId:
        return &remoteControl;
    case RecordingConfig::kCategoryId:
        return &recording;
    case EventConfig::kCategoryId:
        return &event;
    case VideoConfig::kCategoryId:
        return &video;
    default:
        return nullptr;
    }
}

// Templated on Set so one switch serves both const and non-const sets. visit gets the member by
// reference; the return value says whether the id names a configuration.
template <class Set, class Visit>
bool ConfigurationSet::visitConfiguration(Set& set, u8 categoryId, Visit&& visit)
{
    switch (categoryId) {
    case SystemConfig::kCategoryId:
        visit(set.system);
        return true;
    case CameraConfig::kCategoryId:
        visit(set.camera);
        return true;
    case NetworkConfig::kCategoryId:
        visit(set.network);
        return true;
    case UserConfig::kCategoryId:
        visit(set.users);
        return true;
    case AudioAlarmConfig::kCategoryId:
        visit(set.audioAlarm);
        return true;
    case AudioConfig::kCategoryId:
        visit(set.audio);
        return true;
    case AlarmOutConfig::kCategoryId:
        visit(set.alarmOut);
        return true;
    case DisplayConfig::kCategoryId:
        visit(set.display);
        return true;
    case RemoteControlConfig::kCategoryId:
        visit(set.remoteControl);
        return true;
    case RecordingConfig::kCategoryId:
        visit(set.recording);
        return true;
    case EventConfig::kCategoryId:
        visit(set.event);
        return true;
    case VideoConfig::kCategoryId:
        visit(set.video);
        return true;
    default:
        return false;
    }
}

// capability is built from the member peerProduct, not the moved-from parameter, so peerProduct
// must be declared before capability.
ConfigurationSet::ConfigurationSet(std::shared_ptr<const ZelProductInfo> peer)
    : peerProduct(std::move(peer))
    , capability(peerProduct)
{
}

// Every member is copied, then the bindings are rebuilt from the copied category list.
ConfigurationSet::ConfigurationSet(const ConfigurationSet& other)
    : ZelObject(other)
    , categories(other.categories)
    , version(other.version)
    , system(other.system)
    , camera(other.camera)
    , users(other.users)
    , accountChanges(other.accountChanges)
    , network(other.network)
    , audio(other.audio)
    , alarmOut(other.alarmOut)
    , display(other.display)
    , remoteControl(other.remoteControl)
    , recording(other.recording)
    , event(other.event)
    , video(other.video)
    , audioAlarm(other.audioAlarm)
    , peerProduct(other.peerProduct)
    , capability(other.capability)
    , validValues(other.validValues)
{
    bindCategories();
}

ConfigurationSet& ConfigurationSet::operator=(const ConfigurationSet& other)
{
    // Self-assignment returns early, skipping both the member copies and the rebinding.
    if (this == &other)
        return *this;
    categories = other.categories;
    version = other.version;
    system = other.system;
    camera = other.camera;
    users = other.users;
    accountChanges = other.accountChanges;
    network = other.network;
    audio = other.audio;
    alarmOut = other.alarmOut;
    display = other.display;
    remoteControl = other.remoteControl;
    recording = other.recording;
    event = other.event;
    video = other.video;
    audioAlarm = other.audioAlarm;
    peerProduct = other.peerProduct;
    capability = other.capability;
    validValues = other.validValues;
    // Rebinds so each configuration follows the category list just assigned.
    bindCategories();
    return *this;
}

ConfigurationSet::~ConfigurationSet() = default;

void ConfigurationSet::bindCategories()
{
    // A configuration whose category left the list must not keep its old sub-categories.
    for (u8 id = SystemConfig::kCategoryId; id <= VideoConfig::kCategoryId; ++id)
        visitConfiguration(*this, id, [](BaseConfig& config) { config.unbind(); });
    // Each top-level node binds the configuration with its id; ids with no configuration fall to
    // visitConfiguration's default and are ignored.
    for (const auto& node : categories.nodes)
        visitConfiguration(*this, node.id, [&](BaseConfig& config) { config.bind(node); });
}

// The order is categories, version and valid values, then the configurations keyed by category id,
// then capability. readFrom reads them in that order.
void ConfigurationSet::writeTo(ZelArchive& archive) const
{
    archive.writeObject(kCategoriesKey, categories);
    archive.writeObject(kVersionKey, version);
    archive.writeObject(kValidValuesKey, validValues);
    // A category listed twice is written twice, and readFrom reads it only once.
    for (u8 id : topLevelIds(categories))
        visitConfiguration(*this, id, [&](const ZelObject& config) { archive.writeObject(id, config); });
    archive.writeObject(kCapabilityKey, capability);
}

void ConfigurationSet::readFrom(ZelArchive& archive)
{
    // If the categories item is absent, the old list stays, and so do the bindings rebuilt from
    // it.
    archive.readObject(kCategoriesKey, categories);
    archive.readObject(kVersionKey, version);
    archive.readObject(kValidValuesKey, validValues);
    // This must come before the configuration reads, since each one reads only its bound
    // sub-categories.
    bindCategories();
    // A category listed again would read the same item to the same result; a peer's list of
    // repeats must not re-read a large item once per entry.
    std::bitset<256> read;
    for (u8 id : topLevelIds(categories)) {
        if (read.test(id))
            continue;
        read.set(id);
        // The generic lambda gives each configuration's own type to setVersion and readObject.
        visitConfiguration(*this, id, [&](auto& config) {
            // The audio alarm configuration has no entry and keeps its own version.
            if (const u32* entry = version.entryFor(id))
                config.setVersion(*entry);
            // The version is set before the read, so it stays in place even when item id is
            // absent.
            archive.readObject(id, config);
        });
    }
    // Capability is read last, matching the order writeTo uses.
    archive.readObject(kCapabilityKey, capability);
}

} // namespace Tavo
