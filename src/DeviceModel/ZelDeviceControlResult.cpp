/*
 * Writes and reads a device-control result by passing the class's fields list (keys 1 to 3) to a
 * record archive writer or reader, so both directions share one key and type table.
 */
#include "DeviceModel/ZelDeviceControlResult.h"

#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo {

ZelDeviceControlResult::ZelDeviceControlResult() = default;
ZelDeviceControlResult::~ZelDeviceControlResult() = default;

void ZelDeviceControlResult::writeTo(ZelArchive& archive) const
{
    ZelRecordArchiveWriter writer(archive);
    fields(*this, writer);
}

void ZelDeviceControlResult::readFrom(ZelArchive& archive)
{
    ZelRecordArchiveReader reader(archive);
    fields(*this, reader);
}

} // namespace Tavo
