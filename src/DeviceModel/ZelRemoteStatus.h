#pragma once
// The live state of a device as peers exchange it. This base carries the status type; the
// classes of types 100 and 200 add the per-channel lists, state bytes, times and texts.
#include "ZelFoundation/ZelObject.h"

#include <memory>

namespace Tavo {

class ZelRemoteStatus : public ZelObject {
public:
    static constexpr u32 TYPE_VIDEO_SERVER = 100;
    static constexpr u32 TYPE_IP_CAMERA = 200;

    // Type 0, byte 0, with details.
    ZelRemoteStatus();
    ZelRemoteStatus(const ZelRemoteStatus&) = default;
    ZelRemoteStatus& operator=(const ZelRemoteStatus&) = default;
    ~ZelRemoteStatus() override;

    // A heap copy of the same class, owned by the caller.
    ZelRemoteStatus* copy() const override;

    // Archive form: 20 the type (UINT32), 21 its byte (UINT8); reading leaves the field of an
    // absent item as it was. A status has no stream form.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u32 _type = 0;
    u8 _tag21 = 0;
    // Not archived: without details a video-server status is written up to its texts only.
    bool _details = true;
};

// The status stored as the object item under key, of the class its type names (100 video
// server, 200 IP camera, any other this base), with exactly the stored lists; null when the
// archive has no object item under key. The archive's exceptions pass to the caller.
std::unique_ptr<ZelRemoteStatus> readRemoteStatus(ZelArchive& archive, u8 key);

} // namespace Tavo
