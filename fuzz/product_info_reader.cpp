// Arbitrary bytes read as a peer's product information: attached as an archive and read into
// every product category and every capability record, and read as the plain stream forms of the
// same. Any input must end in values or ZelExceptions, never a crash, a hang or a huge allocation;
// whatever was read must write back out.
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfoCaps.h"
#include "DeviceModel/ZelProductInfo_Camera.h"
#include "DeviceModel/ZelProductInfo_HybridDVR.h"
#include "DeviceModel/ZelProductInfo_IpCamera.h"
#include "DeviceModel/ZelProductInfo_Keyboard.h"
#include "DeviceModel/ZelProductInfo_NVR.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"
#include "DeviceModel/ZelProductInfo_VideoDecoder.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace Tavo;
using namespace Tavo::ZelProductInfoCaps;

namespace {

using Maker = std::function<std::unique_ptr<ZelObject>()>;

std::vector<Maker> products()
{
    const ZelString name(u"F");
    return {
        [] { return std::make_unique<ZelProductInfo>(0, 0, 0, 0, ZelString()); },
        [=] { return std::make_unique<ZelProductInfo_VideoServer>(1, 90001, 0, name); },
        [=] { return std::make_unique<ZelProductInfo_HybridDVR>(1, 102001, 0, name); },
        [=] { return std::make_unique<ZelProductInfo_NVR>(1, 270001, 0, name); },
        [=] { return std::make_unique<ZelProductInfo_IpCamera>(1, 50001, 0, name); },
        [=] { return std::make_unique<ZelProductInfo_VideoDecoder>(1, 70001, 0, name); },
        [=] { return std::make_unique<ZelProductInfo_Keyboard>(1, 80001, 0, name); },
        [=] { return std::make_unique<ZelProductInfo_Orvath_Client>(0, name); },
        [] { return std::make_unique<ZelProductInfo_Camera>(); },
    };
}

// Each record with the product-level key it is kept under.
std::vector<std::pair<u8, Maker>> records()
{
    return {
        {40, [] { return std::make_unique<RemoteAccessableCaps>(); }},
        {41, [] { return std::make_unique<CharacterSetCaps>(); }},
        {60, [] { return std::make_unique<ZelProductInfo_VideoServer::BasicInfo>(); }},
        {61, [] { return std::make_unique<ZelProductInfo_VideoServer::DeviceCaps>(); }},
        {62, [] { return std::make_unique<RemoteAccessCaps>(); }},
        {63, [] { return std::make_unique<RemotePtzCaps>(); }},
        {64, [] { return std::make_unique<RemoteAudioCaps>(); }},
        {65, [] { return std::make_unique<RemoteWatchCaps>(); }},
        {66, [] { return std::make_unique<RemoteRecordCaps>(); }},
        {67, [] { return std::make_unique<RemoteSearchCaps>(); }},
        {68, [] { return std::make_unique<RemoteClipCopyCaps>(); }},
        {69, [] { return std::make_unique<RemoteArchiveCaps>(); }},
        {70, [] { return std::make_unique<EventCaps>(); }},
        {71, [] { return std::make_unique<VideoCodecInfo>(); }},
        {72, [] { return std::make_unique<AudioCodecInfo>(); }},
        {73, [] { return std::make_unique<RemoteAdminCaps>(); }},
        {74, [] { return std::make_unique<TextInSearchCaps>(); }},
        {75, [] { return std::make_unique<RecordDbCaps>(); }},
        {80, [] { return std::make_unique<ZelProductInfo_HybridDVR::HybridDeviceCaps>(); }},
        {81, [] { return std::make_unique<ZelProductInfo_HybridDVR::HybridRelayCaps>(); }},
        {82, [] { return std::make_unique<ZelProductInfo_IpCamera::CameraCaps>(); }},
        {83, [] { return std::make_unique<ZelProductInfo_VideoDecoder::FunctionCaps>(); }},
        {84, [] { return std::make_unique<VersionInfo>(); }},
    };
}

// Whatever was read writes back out in both forms.
void writeBack(const ZelObject& object)
{
    ZelMemoryStream stream(256, true);
    ZelArchive archive;
    archive.attach(stream, true);
    archive.writeObject(1, object);
    ZelMemoryStream plain(256, true);
    object.writeTo(plain);
    object.toString();
}

void readArchive(ZelArchive& archive, u8 key, const Maker& make)
{
    const auto object = make();
    try {
        if (archive.readObject(key, *object))
            writeBack(*object);
    } catch (ZelException&) {
    }
}

// Copies the input into its own vector and wraps that in a fresh stream, so every maker reads from
// byte 0 of an untouched block of exactly the input's size.
void readStream(const uint8_t* data, size_t size, const Maker& make)
{
    std::vector<uint8_t> bytes(data, data + size);
    // An empty input hands the stream a null pointer with size 0 rather than the data pointer of
    // an empty vector.
    ZelMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()),
        static_cast<u32>(bytes.size()));
    const auto object = make();
    try {
        object->readFrom(stream);
        writeBack(*object);
    } catch (ZelException&) {
    }
}

} // namespace

// Each input is tried both as an archive and as a plain stream; every read goes into a freshly
// made object, and any ZelException counts as a permitted outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs above 1 MiB are skipped, which bounds each run's time and memory.
    if (size > 1 << 20)
        return 0;
    // The maker tables are built once per process and reused by every input.
    static const std::vector<Maker> productMakers = products();
    static const std::vector<std::pair<u8, Maker>> recordMakers = records();

    std::vector<uint8_t> bytes(data, data + size);
    ZelMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()),
        static_cast<u32>(bytes.size()));
    ZelArchive archive;
    bool attached = false;
    try {
        // Attaching can throw on bytes that do not form an archive; the archive reads are then
        // skipped, but the stream forms below still run.
        archive.attach(stream, false);
        attached = true;
    } catch (ZelException&) {
    }
    if (attached) {
        // Every product category is offered each of the keys 1 to 3 in turn, all against the one
        // attached archive.
        for (u8 key = 1; key <= 3; ++key) {
            for (const Maker& make : productMakers)
                readArchive(archive, key, make);
        }
        for (const auto& [key, make] : recordMakers) {
            // A record is tried under its own product-level key, for example key 70 for EventCaps,
            // and then under key 1 as well.
            readArchive(archive, key, make);
            readArchive(archive, 1, make);
        }
    }

    // This step does not depend on whether the attach succeeded.
    for (const Maker& make : productMakers)
        readStream(data, size, make);
    for (const auto& entry : recordMakers)
        readStream(data, size, entry.second);
    return 0;
}
