/*
 * Resolves region identifiers against the process-wide zone database. init records the identifier
 * and sets the daylight-saving state from whether the zone has daylight saving and from the
 * caller's wish. minutesFromGmt reads the zone's base offset back out of its rendered text. The
 * serialised forms store the identifier and the state byte as they are.
 */
#include "ZelFoundation/ZelTimeZone.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"
#include "ZelFoundation/ZelTimeZoneTable.h"

#include <string>

namespace Tavo {

ZelTimeZone::ZelTimeZone(const ZelString& id, bool useDst)
{
    init(id, useDst);
}

ZelTimeZone::~ZelTimeZone() = default;

void ZelTimeZone::init(const ZelString& id, bool useDst)
{
    _id = id;
    const auto zone = zoneDatabase().time_zone_from_region(id.toUtf8());
    if (!zone || !zone->has_dst())
        _dstState = NoDst;
    else
        _dstState = useDst ? DstUsed : DstNotUsed;
}

int ZelTimeZone::minutesFromGmt(const ZelString& id)
{
    const auto zone = zoneDatabase().time_zone_from_region(id.toUtf8());
    if (!zone)
        return 0;
    // The table stores hours WEST of Greenwich; the rendered offset ([-]HH:MM:SS) is turned
    // around, the minutes taking the sign of the hours.
    const std::string text = boost::posix_time::to_simple_string(zone->base_utc_offset());
    const std::size_t first = text.find(':');
    const std::size_t second = text.find(':', first + 1);
    // Without two colons the text is not an offset, and 0 is answered.
    if (first == std::string::npos || second == std::string::npos)
        return 0;
    const i32 hours = ZelString(text.substr(0, first)).toInt32();
    const i32 minutes = ZelString(text.substr(first + 1, second - first - 1)).toInt32();
    // Traced: "-05:30:00" gives hours -5 and minutes 30, and so 330; "05:30:00" gives -330.
    return hours * 60 >= 0 ? -(hours * 60) - minutes : -(hours * 60) + minutes;
}

void ZelTimeZone::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _id);
    archive.writeUInt8(2, static_cast<u8>(_dstState));
}

void ZelTimeZone::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _id);
    u8 state = 0;
    // A missing item 2 leaves the state as it was.
    if (archive.readUInt8(2, state))
        _dstState = state;
}

void ZelTimeZone::writeTo(ZelStream& stream) const
{
    _id.writeTo(stream);
    stream.writeUInt8(static_cast<u8>(_dstState));
}

void ZelTimeZone::readFrom(ZelStream& stream)
{
    _id.readFrom(stream);
    _dstState = stream.readUInt8();
}

ZelString ZelTimeZone::toString() const
{
    // NoDst prints as not-used as well.
    return ZelString::formatted(u"id=%@ (min-from-gmt=%d), dst=%@", _id, minutesFromGmt(_id),
        ZelString(_dstState == DstUsed ? u"used" : u"not-used"));
}

} // namespace Tavo
