/*
 * Serializes the per-camera set-up results. Each Result writes its six fields under keys 1 to 6,
 * and the outer object stores the whole list as one object array under key 1. Reading checks the
 * stored count against the archive's size before allocating, then reads into a new vector.
 */
#include "DeviceModel/LegacySetup/IPCameraSetupResult.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"

namespace Tavo::LegacySetup {

IPCameraSetupResult::Result::Result() = default;
IPCameraSetupResult::Result::~Result() = default;

void IPCameraSetupResult::Result::writeTo(ZelArchive& archive) const
{
    archive.writeUInt8(1, _tag1);
    archive.writeUInt8(2, _tag2);
    archive.writeObject(3, _text3);
    archive.writeObject(4, _text4);
    archive.writeObject(5, _text5);
    archive.writeUInt32(6, _tag6);
}

void IPCameraSetupResult::Result::readFrom(ZelArchive& archive)
{
    archive.readUInt8(1, _tag1);
    archive.readUInt8(2, _tag2);
    archive.readObject(3, _text3);
    archive.readObject(4, _text4);
    archive.readObject(5, _text5);
    archive.readUInt32(6, _tag6);
}

IPCameraSetupResult::IPCameraSetupResult() = default;
IPCameraSetupResult::~IPCameraSetupResult() = default;

void IPCameraSetupResult::writeTo(ZelArchive& archive) const
{
    // Nothing is written for an empty list, so a later read finds no item 1.
    if (!_results.empty())
        archive.writeObjects(1, _results.begin(), _results.end());
}

void IPCameraSetupResult::readFrom(ZelArchive& archive)
{
    if (!archive.findItem(1, ZelArchive::PATH, 0))
        return;
    // The count is checked against the bytes present before the list is sized.
    std::vector<Result> results(readBoundedObjectCount(archive, 1));
    // Filling a temporary and swapping it in keeps _results untouched if the count check or an
    // element read throws.
    archive.readObjects(1, results.data(), 0, 0);
    _results.swap(results);
}

} // namespace Tavo::LegacySetup
