/*
 * Archives the base status's type and its byte, and rebuilds a status of the right class by
 * reading the stored object twice. The first read goes into a base probe to learn the type. The
 * second goes into an object of the class that type names.
 */
#include "DeviceModel/ZelRemoteStatus.h"

#include "DeviceModel/ZelRemoteStatus_IpCamera.h"
#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

ZelRemoteStatus::ZelRemoteStatus() = default;
ZelRemoteStatus::~ZelRemoteStatus() = default;

ZelRemoteStatus* ZelRemoteStatus::copy() const
{
    return new ZelRemoteStatus(*this);
}

void ZelRemoteStatus::writeTo(ZelArchive& archive) const
{
    archive.writeUInt32(20, _type);
    archive.writeUInt8(21, _tag21);
}

void ZelRemoteStatus::readFrom(ZelArchive& archive)
{
    archive.readUInt32(20, _type);
    archive.readUInt8(21, _tag21);
}

std::unique_ptr<ZelRemoteStatus> readRemoteStatus(ZelArchive& archive, u8 key)
{
    ZelRemoteStatus probe;
    if (!archive.readObject(key, probe))
        return nullptr;
    std::unique_ptr<ZelRemoteStatus> status;
    // For example, a stored type of 200 builds an IP-camera status with no product, so its lists
    // start empty and the second read fills them. Any other type re-reads into a copy of the
    // probe.
    switch (probe._type) {
    case ZelRemoteStatus::TYPE_VIDEO_SERVER:
        status = std::make_unique<ZelRemoteStatus_VideoServer>(nullptr);
        break;
    case ZelRemoteStatus::TYPE_IP_CAMERA:
        status = std::make_unique<ZelRemoteStatus_IpCamera>(nullptr);
        break;
    default:
        status = std::make_unique<ZelRemoteStatus>(probe);
        break;
    }
    archive.readObject(key, *status);
    return status;
}

} // namespace Tavo
