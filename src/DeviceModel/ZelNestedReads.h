#pragma once
// Reads of nested items that put the archive back into the container they started in, whatever
// a malformed item throws on the way, so a caller that catches the failure can read on.
#include "ZelFoundation/ZelArchive.h"

#include <vector>

namespace Tavo {

// Inside the container under key for the lifetime of the scope (ZelArchive::pathInto's
// exceptions when it is absent or not a container).
class ZelArchivePathScope {
public:
    ZelArchivePathScope(ZelArchive& archive, u8 key)
        : _archive(archive)
    {
        archive.pathInto(key);
    }
    ~ZelArchivePathScope() { _archive.pathOut(); }
    ZelArchivePathScope(const ZelArchivePathScope&) = delete;
    ZelArchivePathScope& operator=(const ZelArchivePathScope&) = delete;

private:
    ZelArchive& _archive;
};

// ZelArchive::readObject: false when the key is absent, code 6 when it is not a container.
bool readNestedObject(ZelArchive& archive, u8 key, ZelObject& object);

// readBoundedArray: false when the key is absent (out untouched), else out holds the stored
// elements; the array's count item is checked for its type before anything else enters it.
bool readNestedArray(ZelArchive& archive, u8 key, std::vector<u8>& out);
bool readNestedArray(ZelArchive& archive, u8 key, std::vector<u16>& out);

// The stored element count of the number array under key, checked as readNestedArray does;
// false when the key is absent.
bool readNestedArrayCount(ZelArchive& archive, u8 key, u32& count);

} // namespace Tavo
