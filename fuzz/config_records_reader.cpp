// Arbitrary bytes read as the configuration records a recorder sends: attached as an archive,
// item 1 read into the category and result trees, device info, the registry tree and every
// configuration (the per-sub-category ones bound to all their sub-categories, and bound again to
// the nodes of the category list read from the same bytes). Any input must end in records or
// ZelExceptions, never a crash, a hang or a huge allocation; whatever was read must write back.
#include "DeviceConfig/AccountModification.h"
#include "DeviceConfig/AlarmOutConfig.h"
#include "DeviceConfig/AudioAlarmConfig.h"
#include "DeviceConfig/AudioConfig.h"
#include "DeviceConfig/CameraConfig.h"
#include "DeviceConfig/ConfigurationCategory.h"
#include "DeviceConfig/ConfigurationModifyResult.h"
#include "DeviceConfig/DisplayConfig.h"
#include "DeviceConfig/RecordingConfig.h"
#include "DeviceConfig/RemoteControlConfig.h"
#include "DeviceConfig/SystemConfig.h"
#include "DeviceConfig/UserConfig.h"
#include "DeviceConfig/VideoConfig.h"
#include "DeviceConfig/ZelDeviceInfo.h"
#include "DeviceConfig/ZelRegistryTree.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace Tavo;

namespace {

void writeBack(const ZelObject& object)
{
    ZelMemoryStream stream(256, true);
    ZelArchive archive;
    archive.attach(stream, true);
    archive.writeObject(1, object);
}

template <class T> void guarded(T&& step)
{
    try {
        step();
    } catch (ZelException&) {
    }
}

template <class T> void readRecord(ZelArchive& archive, T& record)
{
    guarded([&] {
        if (archive.readObject(1, record))
            writeBack(record);
    });
}

template <class T> void readRecord(ZelArchive& archive)
{
    T record;
    readRecord(archive, record);
}

template <class T> void readBound(ZelArchive& archive, const ConfigurationCategory& categories)
{
    ConfigurationCategory::Category all(T::kCategoryId);
    for (u8 id = 0; id <= 21; ++id)
        all.appendChild(std::make_shared<ConfigurationCategory::Category>(id));
    T config;
    config.bind(all);
    readRecord(archive, config);
    for (const auto& node : categories.nodes) {
        if (node.id != T::kCategoryId)
            continue;
        T fromList;
        fromList.bind(node);
        readRecord(archive, fromList);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ZelMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()),
        static_cast<u32>(bytes.size()));
    ZelArchive archive;
    bool attached = false;
    guarded([&] {
        archive.attach(stream, false);
        attached = true;
    });
    if (!attached)
        return 0;

    ConfigurationCategory categories;
    readRecord(archive, categories);
    readRecord<ConfigurationModifyResult>(archive);
    readRecord<ZelDeviceInfo>(archive);
    ZelRegistryTree tree(0);
    readRecord(archive, tree);
    readRecord<UserConfig>(archive);
    readRecord<AccountModification>(archive);
    readRecord<AudioAlarmConfig>(archive);
    readRecord<AudioConfig>(archive);
    readRecord<AlarmOutConfig>(archive);
    readRecord<DisplayConfig>(archive);
    readRecord<RemoteControlConfig>(archive);
    readBound<SystemConfig>(archive, categories);
    readBound<CameraConfig>(archive, categories);
    readBound<RecordingConfig>(archive, categories);
    readBound<VideoConfig>(archive, categories);
    return 0;
}
