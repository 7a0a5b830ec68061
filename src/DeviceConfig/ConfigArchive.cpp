#include "DeviceConfig/ConfigArchive.h"

#include "ZelFoundation/ZelException.h"

namespace Tavo::cfg {

namespace {

// Tree reads nest through readFrom, which carries no depth of its own.
thread_local u32 treeDepth = 0;

} // namespace

u32 listCount(ZelArchive& archive, u8 key)
{
    // readArrayCount refuses a count above the format's maximum or above what the archive's
    // bytes can hold (every element needs at least one item header).
    return archive.readArrayCount(key);
}

u32 numberArrayCount(ZelArchive& archive, u8 key, u32 width)
{
    const u32 count = archive.readArrayCount(key);
    if (count == 0)
        return 0;
    archive.pathInto(key);
    u8 type = 0;
    u32 size = 0;
    bool present = false;
    try {
        present = archive.hasItem(2, &type, &size);
    } catch (...) {
        archive.pathOut();
        throw;
    }
    archive.pathOut();
    if (!present || type != ZelArchive::BINARY || static_cast<u64>(count) * width != size)
        throw ZelException(u"cfg::numberArrayCount", ZelArchive::Malformed);
    return count;
}

TreeDepthGuard::TreeDepthGuard()
{
    if (treeDepth >= kMaxTreeDepth)
        throw ZelException(u"cfg::TreeDepthGuard", ZelArchive::Malformed);
    ++treeDepth;
}

TreeDepthGuard::~TreeDepthGuard()
{
    --treeDepth;
}

} // namespace Tavo::cfg
