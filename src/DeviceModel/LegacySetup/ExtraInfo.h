#pragma once
// What an older device adds to its camera set-up reply: a byte and the per-camera results.
#include "DeviceModel/LegacySetup/IPCameraSetupResult.h"

namespace Tavo::LegacySetup {

class ExtraInfo : public ZelObject {
public:
    ExtraInfo();
    ExtraInfo(const ExtraInfo&) = default;
    ExtraInfo& operator=(const ExtraInfo&) = default;
    ~ExtraInfo() override;

    // 1 (UINT8), 2 the results (object); each read when present.
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u8 _tag1 = 0;
    IPCameraSetupResult _setupResult;
};

} // namespace Tavo::LegacySetup
