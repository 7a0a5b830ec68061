/*
 * Builds the type 3 decoder and serializes its four records, keys 60 to 63, after the
 * remote-accessible base's records. A single template, forEachRecord, fixes the key and order of
 * each record, and all four caps overrides hand it a lambda. This keeps the archive and stream
 * forms from drifting apart.
 */
#include "DeviceModel/ZelProductInfo_VideoDecoder.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

ZelProductInfo_VideoDecoder::FunctionCaps::FunctionCaps() = default;
ZelProductInfo_VideoDecoder::FunctionCaps::~FunctionCaps() = default;

ZelProductInfo_VideoDecoder::ZelProductInfo_VideoDecoder(
    u32 vendor, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_RemoteAccessable(3, vendor, model, oem, name)
{
}

ZelProductInfo_VideoDecoder::~ZelProductInfo_VideoDecoder() = default;

// Templated on Self so one list serves both the const writers and the non-const readers; a record
// added here is written and read in both forms.
template <class Self, class Visit> void ZelProductInfo_VideoDecoder::forEachRecord(Self& self, Visit&& visit)
{
    visit(60, self._videoCodecInfo);
    visit(61, self._audioCodecInfo);
    visit(62, self._functionCaps);
    visit(63, self._remoteAdminCaps);
}

void ZelProductInfo_VideoDecoder::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo_RemoteAccessable::writeCaps(archive);
    forEachRecord(*this, [&](u8 key, const ZelObject& record) { archive.writeObject(key, record); });
}

void ZelProductInfo_VideoDecoder::writeCaps(ZelStream& stream) const
{
    ZelProductInfo_RemoteAccessable::writeCaps(stream);
    // The key is ignored here, because in the stream form position alone identifies each record.
    forEachRecord(*this, [&](u8, const ZelObject& record) { record.writeTo(stream); });
}

void ZelProductInfo_VideoDecoder::readCaps(ZelArchive& archive)
{
    ZelProductInfo_RemoteAccessable::readCaps(archive);
    forEachRecord(*this, [&](u8 key, ZelObject& record) { archive.readObject(key, record); });
}

void ZelProductInfo_VideoDecoder::readCaps(ZelStream& stream)
{
    ZelProductInfo_RemoteAccessable::readCaps(stream);
    forEachRecord(*this, [&](u8, ZelObject& record) { record.readFrom(stream); });
}

} // namespace Tavo
