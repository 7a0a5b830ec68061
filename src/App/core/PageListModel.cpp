/*
 * Keeps list-box entries ordered by their text's character units and tracks a selected flag per
 * entry. Indices are positions in that order, so insert and erase shift the indices of every later
 * entry.
 */
#include "App/core/PageListModel.h"

#include <algorithm>

namespace Tavo::Kestrom {

u32 PageListModel::insert(PageListEntry entry)
{
    // upper_bound finds the first entry whose text is greater: inserting "B" into A, B, C lands at
    // index 2, after the existing B.
    auto at = std::upper_bound(_entries.begin(), _entries.end(), entry.text,
        [](const ZelString& text, const PageListEntry& e) { return text.text() < e.text.text(); });
    const auto index = static_cast<u32>(at - _entries.begin());
    _entries.insert(at, std::move(entry));
    return index;
}

void PageListModel::erase(u32 index)
{
    // An index past the end is ignored instead of throwing.
    if (index < _entries.size())
        _entries.erase(_entries.begin() + index);
}

bool PageListModel::containsText(const ZelString& text) const
{
    // A linear scan, so each call walks the whole list.
    return std::any_of(
        _entries.begin(), _entries.end(), [&](const PageListEntry& e) { return e.text == text; });
}

void PageListModel::setSelected(u32 index, bool selected)
{
    if (index < _entries.size())
        _entries[index].selected = selected;
}

std::vector<u32> PageListModel::selectedIndices() const
{
    std::vector<u32> out;
    for (u32 i = 0; i < _entries.size(); ++i)
        if (_entries[i].selected)
            out.push_back(i);
    return out;
}

std::vector<u32> PageListModel::allIndices() const
{
    std::vector<u32> out(_entries.size());
    for (u32 i = 0; i < out.size(); ++i)
        out[i] = i;
    return out;
}

} // namespace Tavo::Kestrom
