/*
 * Marks the status as type 200 and adds the camera's own byte and three flags under keys 220 to
 * 223. They are written and read after all the video-server items, so they follow the lists in the
 * archive.
 */
#include "DeviceModel/ZelRemoteStatus_IpCamera.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

ZelRemoteStatus_IpCamera::ZelRemoteStatus_IpCamera(const ZelProductInfo* product)
    : ZelRemoteStatus_VideoServer(product)
{
    // This is set after the base constructor has set 100, so the archived type makes
    // readRemoteStatus build this class.
    _type = TYPE_IP_CAMERA;
}

ZelRemoteStatus_IpCamera::~ZelRemoteStatus_IpCamera() = default;

ZelRemoteStatus_IpCamera* ZelRemoteStatus_IpCamera::copy() const
{
    return new ZelRemoteStatus_IpCamera(*this);
}

void ZelRemoteStatus_IpCamera::writeTo(ZelArchive& archive) const
{
    ZelRemoteStatus_VideoServer::writeTo(archive);
    archive.writeUInt8(220, _tag220);
    archive.writeBool(221, _tag221);
    archive.writeBool(222, _tag222);
    archive.writeBool(223, _tag223);
}

void ZelRemoteStatus_IpCamera::readFrom(ZelArchive& archive)
{
    ZelRemoteStatus_VideoServer::readFrom(archive);
    archive.readUInt8(220, _tag220);
    archive.readBool(221, _tag221);
    archive.readBool(222, _tag222);
    archive.readBool(223, _tag223);
}

} // namespace Tavo
