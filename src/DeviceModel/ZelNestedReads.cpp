/*
 * Reads optional nested items; each function returns false when its key is absent and otherwise
 * reads an object, an array or an array's count under it. The array paths first check the array
 * container through checkArray. They then hand over to readBoundedArray or readArrayCount, which
 * address the item by the outer key.
 */
#include "DeviceModel/ZelNestedReads.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelException.h"

namespace Tavo {

namespace {

// An array container whose count item has another type would otherwise be refused from inside
// the container, leaving the archive there.
bool checkArray(ZelArchive& archive, u8 key)
{
    if (!archive.hasItem(key))
        return false;
    // The scope leaves the container when it ends, including when one of the throws below unwinds
    // it.
    ZelArchivePathScope scope(archive, key);
    u8 type = 0;
    u32 size = 0;
    // An absent count item passes this check; only a present one of the wrong type or size is
    // refused, with WrongType or WrongSize.
    if (archive.hasItem(1, &type, &size)) {
        if (type != ZelArchive::UINT32)
            throw ZelException(u"ZelArchive::findItem()", ZelArchive::WrongType);
        if (size != sizeof(u32))
            throw ZelException(u"ZelArchive::findItem()", ZelArchive::WrongSize);
    }
    return true;
}

template <class T> bool readArray(ZelArchive& archive, u8 key, std::vector<T>& out)
{
    if (!checkArray(archive, key))
        return false;
    return readBoundedArray(archive, key, out);
}

} // namespace

bool readNestedObject(ZelArchive& archive, u8 key, ZelObject& object)
{
    // When findItem reports no path item under key, the object is left untouched and false is
    // returned.
    if (!archive.findItem(key, ZelArchive::PATH, 0))
        return false;
    ZelArchivePathScope scope(archive, key);
    // The object reads its items relative to the nested container the scope entered, and the scope
    // leaves that container even when readFrom throws.
    object.readFrom(archive);
    return true;
}

bool readNestedArray(ZelArchive& archive, u8 key, std::vector<u8>& out)
{
    return readArray(archive, key, out);
}

bool readNestedArray(ZelArchive& archive, u8 key, std::vector<u16>& out)
{
    return readArray(archive, key, out);
}

bool readNestedArrayCount(ZelArchive& archive, u8 key, u32& count)
{
    if (!checkArray(archive, key))
        return false;
    // readArrayCount takes the outer key, so the archive is back in the outer container when it
    // runs.
    count = archive.readArrayCount(key);
    return true;
}

} // namespace Tavo
