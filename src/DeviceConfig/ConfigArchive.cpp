#include "DeviceConfig/ConfigArchive.h"

#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <algorithm>

namespace Tavo::cfg {

namespace {

// Tree reads nest through readFrom, which carries no depth of its own.
thread_local u32 treeDepth = 0;

// Lists whose elements are being read, and the elements the outermost of them leaves to claim.
thread_local u32 listNesting = 0;
thread_local u64 elementBudget = 0;

// Item headers the archive's readable bytes can hold, as the archive counts them.
u64 headerCapacity(const ZelArchive& archive)
{
    const ZelStream* stream = archive.stream();
    if (stream == nullptr)
        return 0;
    u64 end = stream->size();
    if (const auto* memory = dynamic_cast<const ZelMemoryStream*>(stream))
        end = std::max<u64>(end, memory->capacity());
    return end / ZelArchive::itemHeaderSize;
}

} // namespace

u32 listCount(ZelArchive& archive, u8 key)
{
    // readArrayCount refuses a count above the format's maximum or above what the archive's
    // bytes can hold (every element needs at least one item header).
    const u32 count = archive.readArrayCount(key);
    if (listNesting == 0)
        elementBudget = headerCapacity(archive);
    // Every element present is a header of its own, so the elements claimed inside one outermost
    // list cannot outnumber the headers.
    if (count > elementBudget)
        throw ZelException(u"cfg::listCount", ZelArchive::Malformed);
    elementBudget -= count;
    return count;
}

ListElementsGuard::ListElementsGuard()
{
    ++listNesting;
}

ListElementsGuard::~ListElementsGuard()
{
    --listNesting;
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
