#include "App/core/StorageKindName.h"

#include <array>

namespace Tavo::Kestrom {

const ZelString& storageKindName(i32 kind)
{
    // Index 0 is the name of every kind outside 1 to 6.
    static const std::array<ZelString, 7>& names
        = *new std::array<ZelString, 7> {ZelString(u"Unknown"), ZelString(u"Internal"), ZelString(u"SCSI"),
            ZelString(u"USB"), ZelString(u"CDRW"), ZelString(u"DVDRW"), ZelString(u"RAID")};
    return kind >= 1 && kind <= 6 ? names[static_cast<std::size_t>(kind)] : names[0];
}

} // namespace Tavo::Kestrom
