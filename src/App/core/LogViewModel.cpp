#include "App/core/LogViewModel.h"

#include "App/core/EventIdToString.h"
#include "App/core/TextHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tavo::Kestrom {

void LogViewModel::beginView()
{
    _rows.clear();
    _sortAscending = false;
}

void LogViewModel::onRow(int columnCount, const char* const* values, const char* const*)
{
    // Columns: num, id, time, data, sitename, address. A foreign file may have fewer.
    if (columnCount < 6 || values == nullptr || _rows.size() >= static_cast<std::size_t>(kMaxRows))
        return;
    auto cell = [&](int i) { return values[i] != nullptr ? values[i] : ""; };
    const auto n = static_cast<i32>(_rows.size());
    const i64 id = std::strtoll(cell(1), nullptr, 10);
    const i64 time = std::strtoll(cell(2), nullptr, 10);
    LogViewRow row;
    row.cells[0] = ZelString::formatted(u"%d", n + 1);
    row.cells[1] = multiByteToCString(cell(4), std::strlen(cell(4)));
    row.cells[2] = multiByteToCString(cell(5), std::strlen(cell(5)));
    row.cells[3] = static_cast<u32>(id) < 10000u ? ZelString(u"Event") : ZelString(u"System");
    row.cells[4] = EventIdToString::instance().lookup(static_cast<i32>(id));
    row.cells[5] = multiByteToCString(cell(3), std::strlen(cell(3)));
    row.cells[6] = formatLogTime(static_cast<std::time_t>(time), 2);
    row.itemData = n;
    _rows.push_back(std::move(row));
    if (n + 1 == _expectedRows) {
        _expectedRows = 0;
        _sortAscending = false;
        if (_done)
            _done(n);
    }
}

i32 LogViewModel::load(Archiver& archiver, LogQueryFilter filter, LogViewNotices& notices)
{
    notices.enablePages(false);
    notices.showPopup(u"Saved logs are being loaded from database. Please wait...", false, 0);
    archiver.open();
    filter.limit = 0;
    const i32 count = archiver.count(filter);
    if (count <= 0) {
        notices.enablePages(true);
        notices.showPopup(u"There is no saved log.", true, 3000);
        return -1;
    }
    if (count < kMaxRows + 1) {
        _expectedRows = count;
    } else {
        notices.showPopup(
            ZelString::formatted(u"%d logs are being loaded out of %d", kMaxRows, count), true, 3000);
        filter.limit = kMaxRows;
        _expectedRows = kMaxRows;
    }
    archiver.queryLocked(filter, this);
    // Fewer rows than counted (a failed query, a file changed since the count): the view must
    // not leave the pages disabled.
    if (_expectedRows != 0) {
        _expectedRows = 0;
        _sortAscending = false;
        notices.hidePopup();
        notices.enablePages(true);
    }
    return 0;
}

i32 LogViewModel::compareRows(const LogViewRow& a, const LogViewRow& b, i32 column) const
{
    i32 result = 0;
    const ZelString& x = a.cells[static_cast<std::size_t>(column)];
    const ZelString& y = b.cells[static_cast<std::size_t>(column)];
    if (column == 0) {
        if (parseDecimal64(x.text()) < parseDecimal64(y.text()))
            result = -1;
        else
            result = x == y ? 0 : 1;
    } else {
        const int c = x.text().compare(y.text());
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return _sortAscending ? result : -result;
}

void LogViewModel::sortByColumn(i32 column)
{
    if (column < 0 || column >= kColumns)
        return;
    std::stable_sort(_rows.begin(), _rows.end(),
        [&](const LogViewRow& a, const LogViewRow& b) { return compareRows(a, b, column) < 0; });
    _sortAscending = !_sortAscending;
    for (std::size_t i = 0; i < _rows.size(); ++i)
        _rows[i].itemData = static_cast<i32>(i);
}

std::optional<ZelString> LogViewModel::exportCheck(bool selectedOnly, const std::vector<u32>& selected) const
{
    if (_rows.empty())
        return ZelString(u"There's no item in the list");
    if (selectedOnly && selected.empty())
        return ZelString(u"There's no item selected");
    return std::nullopt;
}

void LogViewModel::exportRows(Archiver& csv, const std::vector<u32>& rows) const
{
    for (u32 index : rows) {
        if (index >= _rows.size())
            continue;
        const auto& c = _rows[index].cells;
        csv.writeRow(CsvExportRow(c[1], c[2], c[3], c[4], c[5], c[6]));
    }
}

} // namespace Tavo::Kestrom
