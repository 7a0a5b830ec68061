/*
 * The inquiry's archive form, from the one field list in the header: writeTo runs it through a
 * record writer, readFrom through a record reader.
 */
#include "DeviceModel/ZelUPnPPortInquiry.h"

#include "DeviceModel/ZelTaggedRecord.h"

namespace Tavo {

ZelUPnPPortInquiry::ZelUPnPPortInquiry() = default;
ZelUPnPPortInquiry::~ZelUPnPPortInquiry() = default;

void ZelUPnPPortInquiry::writeTo(ZelArchive& archive) const
{
    ZelRecordArchiveWriter writer(archive);
    // The same fields call serves both directions, so writing and reading use the same tags in the
    // same order.
    fields(*this, writer);
}

void ZelUPnPPortInquiry::readFrom(ZelArchive& archive)
{
    ZelRecordArchiveReader reader(archive);
    fields(*this, reader);
}

} // namespace Tavo
