/*
 * Reads and writes a device-control request in archive form. The outer record holds a UINT8 under
 * key 1 and the nested AlarmIn object under key 2. AlarmIn's two fields go through its fields
 * template, which the record writer and the record reader each walk in the same key order.
 */
#include "DeviceModel/ZelDeviceControl.h"

#include "DeviceModel/ZelTaggedRecord.h"
#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

ZelDeviceControl::AlarmIn::AlarmIn() = default;
ZelDeviceControl::AlarmIn::~AlarmIn() = default;

void ZelDeviceControl::AlarmIn::writeTo(ZelArchive& archive) const
{
    ZelRecordArchiveWriter fields(archive);
    // One fields list drives both directions, so a key or type changed there changes writing and
    // reading together.
    AlarmIn::fields(*this, fields);
}

void ZelDeviceControl::AlarmIn::readFrom(ZelArchive& archive)
{
    ZelRecordArchiveReader fields(archive);
    AlarmIn::fields(*this, fields);
}

ZelDeviceControl::ZelDeviceControl() = default;
ZelDeviceControl::~ZelDeviceControl() = default;

void ZelDeviceControl::writeTo(ZelArchive& archive) const
{
    archive.writeUInt8(1, _tag1);
    archive.writeObject(2, _alarmIn);
}

void ZelDeviceControl::readFrom(ZelArchive& archive)
{
    archive.readUInt8(1, _tag1);
    archive.readObject(2, _alarmIn);
}

} // namespace Tavo
