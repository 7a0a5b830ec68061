/*
 * Adds the IP camera's one record, key 80, after all of the video server's records, in both the
 * archive and the stream form. Each override calls the video server first, so in the stream the
 * camera record follows the server's sixteen, and a reader must keep that order.
 */
#include "DeviceModel/ZelProductInfo_IpCamera.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

namespace {
// Follows the video server's keys 60 to 75.
enum Key : u8 { KeyCamera = 80 };
}

ZelProductInfo_IpCamera::CameraCaps::CameraCaps() = default;
ZelProductInfo_IpCamera::CameraCaps::~CameraCaps() = default;

ZelProductInfo_IpCamera::ZelProductInfo_IpCamera(u32 vendor, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_VideoServer(vendor, model, oem, name)
{
}

ZelProductInfo_IpCamera::~ZelProductInfo_IpCamera() = default;

void ZelProductInfo_IpCamera::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo_VideoServer::writeCaps(archive);
    archive.writeObject(KeyCamera, _cameraCaps);
}

void ZelProductInfo_IpCamera::writeCaps(ZelStream& stream) const
{
    ZelProductInfo_VideoServer::writeCaps(stream);
    _cameraCaps.writeTo(stream);
}

void ZelProductInfo_IpCamera::readCaps(ZelArchive& archive)
{
    ZelProductInfo_VideoServer::readCaps(archive);
    archive.readObject(KeyCamera, _cameraCaps);
}

void ZelProductInfo_IpCamera::readCaps(ZelStream& stream)
{
    ZelProductInfo_VideoServer::readCaps(stream);
    _cameraCaps.readFrom(stream);
}

} // namespace Tavo
