#pragma once
// The entries of a list box sorted by its text, with several entries selected at once.

#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"
#include <vector>

namespace Tavo::Kestrom {

struct PageListEntry {
    ZelString text;
    // What the entry stands for: a site id, or a log id.
    ZelString key;
    i32 id = 0;
    bool selected = false;
};

// Not thread-safe: belongs to the user-interface thread.
class PageListModel {
public:
    // Inserted after every entry whose text is not greater, so equal texts keep their order.
    u32 insert(PageListEntry entry);
    void erase(u32 index);
    void clear() { _entries.clear(); }
    u32 size() const { return static_cast<u32>(_entries.size()); }
    bool empty() const { return _entries.empty(); }
    const PageListEntry& at(u32 index) const { return _entries.at(index); }
    const std::vector<PageListEntry>& entries() const { return _entries; }
    bool containsText(const ZelString& text) const;
    void setSelected(u32 index, bool selected);
    // Ascending.
    std::vector<u32> selectedIndices() const;
    std::vector<u32> allIndices() const;

private:
    std::vector<PageListEntry> _entries;
};

} // namespace Tavo::Kestrom
