// Arbitrary bytes read as the device records a recorder sends: attached as an archive and read
// with readRemoteStatus, readEvent, the frame reader and the device-control and set-up readers
// on the first keys, and read as the plain stream forms of events and frames. Any input must end
// in records or ZelExceptions, never a crash, a hang or a huge allocation; whatever was read
// must write back out.
#include "DeviceModel/LegacySetup/ExtraInfo.h"
#include "DeviceModel/ZelDeviceControl.h"
#include "DeviceModel/ZelDeviceControlResult.h"
#include "DeviceModel/ZelDiskEvent.h"
#include "DeviceModel/ZelFrame.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "DeviceModel/ZelTextInEvent.h"
#include "DeviceModel/ZelUPnPPortInquiry.h"
#include "DeviceModel/ZelUPnPPortSet.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace Tavo;

namespace {

using Maker = std::function<std::unique_ptr<ZelObject>()>;

void writeBack(const ZelObject& object)
{
    ZelMemoryStream stream(256, true);
    ZelArchive archive;
    archive.attach(stream, true);
    archive.writeObject(1, object);
    ZelMemoryStream plain(256, true);
    object.writeTo(plain);
}

template <class T> void guarded(T&& step)
{
    try {
        step();
    } catch (ZelException&) {
    }
}

// A frame's bytes are read wherever its index says, and must be where it says.
void checkFrame(const ZelFrame& frame)
{
    volatile u8 sink = 0;
    for (const u8 b : frame.bytes())
        sink = sink + b;
    (void)sink;
}

void readArchiveRecords(ZelArchive& archive, u8 key)
{
    static const std::vector<Maker> records = {
        [] { return std::make_unique<ZelDeviceControl>(); },
        [] { return std::make_unique<ZelDeviceControlResult>(); },
        [] { return std::make_unique<ZelUPnPPortSet>(); },
        [] { return std::make_unique<ZelUPnPPortInquiry>(); },
        [] { return std::make_unique<LegacySetup::ExtraInfo>(); },
        [] { return std::make_unique<ZelSpot>(); },
    };
    guarded([&] {
        if (auto status = readRemoteStatus(archive, key))
            writeBack(*status);
    });
    guarded([&] { writeBack(*readEvent(key, archive)); });
    guarded([&] {
        ZelFrame frame;
        if (archive.readObject(key, frame)) {
            checkFrame(frame);
            writeBack(frame);
        }
    });
    guarded([&] {
        ZelFrame frame;
        frame.setReadBuffer(std::shared_ptr<u8[]>(new u8[64]), 64);
        if (archive.readObject(key, frame))
            checkFrame(frame);
    });
    for (const Maker& make : records) {
        guarded([&] {
            const auto record = make();
            if (archive.readObject(key, *record))
                writeBack(*record);
        });
    }
}

void readStreamRecords(const uint8_t* data, size_t size)
{
    static const std::vector<Maker> records = {
        [] { return std::make_unique<ZelEvent>(); },
        [] { return std::make_unique<ZelDiskEvent>(); },
        [] { return std::make_unique<ZelTextInEvent>(); },
        [] { return std::make_unique<ZelFrame>(); },
    };
    std::vector<uint8_t> bytes(data, data + size);
    for (const Maker& make : records) {
        ZelMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()),
            static_cast<u32>(bytes.size()));
        guarded([&] {
            const auto record = make();
            record->readFrom(stream);
            if (auto* frame = dynamic_cast<ZelFrame*>(record.get()))
                checkFrame(*frame);
            writeBack(*record);
        });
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
    if (attached) {
        for (u8 key = 1; key <= 3; ++key)
            readArchiveRecords(archive, key);
    }
    readStreamRecords(data, size);
    return 0;
}
