/*
 * Builds the type 2 video server and serializes its sixteen capability records, keys 60 to 75,
 * after the remote-accessible base's records. forEachRecord is the single list of keys and order.
 * The archive overloads use each key, while the stream overloads ignore it and rely on position.
 * Subclasses such as the hybrid recorder and the IP camera call these overrides first and append
 * keys from 80.
 */
#include "DeviceModel/ZelProductInfo_VideoServer.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

ZelProductInfo_VideoServer::BasicInfo::BasicInfo() = default;
ZelProductInfo_VideoServer::BasicInfo::~BasicInfo() = default;
ZelProductInfo_VideoServer::DeviceCaps::DeviceCaps() = default;
ZelProductInfo_VideoServer::DeviceCaps::~DeviceCaps() = default;

// Type 2 is fixed here for every subclass, recorders and cameras alike.
ZelProductInfo_VideoServer::ZelProductInfo_VideoServer(u32 vendor, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_RemoteAccessable(2, vendor, model, oem, name)
{
}

ZelProductInfo_VideoServer::~ZelProductInfo_VideoServer() = default;

// The sixteen records with their keys, in key order: the one list both forms follow.
template <class Self, class Visit> void ZelProductInfo_VideoServer::forEachRecord(Self& self, Visit&& visit)
{
    visit(60, self._basicInfo);
    visit(61, self._deviceCaps);
    visit(62, self._remoteAccessCaps);
    visit(63, self._remotePtzCaps);
    visit(64, self._remoteAudioCaps);
    visit(65, self._remoteWatchCaps);
    visit(66, self._remoteRecordCaps);
    visit(67, self._remoteSearchCaps);
    visit(68, self._remoteClipCopyCaps);
    visit(69, self._remoteArchiveCaps);
    visit(70, self._eventCaps);
    visit(71, self._videoCodecInfo);
    visit(72, self._audioCodecInfo);
    visit(73, self._remoteAdminCaps);
    visit(74, self._textInSearchCaps);
    visit(75, self._recordDbCaps);
}

void ZelProductInfo_VideoServer::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo_RemoteAccessable::writeCaps(archive);
    forEachRecord(*this, [&](u8 key, const ZelObject& record) { archive.writeObject(key, record); });
}

void ZelProductInfo_VideoServer::writeCaps(ZelStream& stream) const
{
    ZelProductInfo_RemoteAccessable::writeCaps(stream);
    // Records follow one another with no key, so each is found only by its place in this sequence,
    // and inserting one shifts every later record.
    forEachRecord(*this, [&](u8, const ZelObject& record) { record.writeTo(stream); });
}

void ZelProductInfo_VideoServer::readCaps(ZelArchive& archive)
{
    ZelProductInfo_RemoteAccessable::readCaps(archive);
    // Each record is read by its key rather than by its position.
    forEachRecord(*this, [&](u8 key, ZelObject& record) { archive.readObject(key, record); });
}

void ZelProductInfo_VideoServer::readCaps(ZelStream& stream)
{
    ZelProductInfo_RemoteAccessable::readCaps(stream);
    forEachRecord(*this, [&](u8, ZelObject& record) { record.readFrom(stream); });
}

} // namespace Tavo
