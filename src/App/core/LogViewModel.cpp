#include "App/core/LogViewModel.h"

#include "App/core/EventIdToString.h"
#include "App/core/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace Tavo::Kestrom {

namespace {

void putDigits(char16_t*& out, int value, int width)
{
    char16_t digits[12];
    int n = 0;
    unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        *out++ = u'-';
    for (int i = n; i < width; ++i)
        *out++ = u'0';
    while (n > 0)
        *out++ = digits[--n];
}

ZelString decimalText(i64 value)
{
    char16_t buffer[24];
    char16_t* out = buffer;
    putDigits(out, static_cast<int>(value), 1);
    return ZelString(buffer, static_cast<u32>(out - buffer));
}

// formatLogTime(time, 2) without the general formatter: the viewer makes 50,000 of them.
ZelString timeText(std::time_t time)
{
    std::tm tm {};
    if (localtime_r(&time, &tm) == nullptr)
        return formatLogTime(time, 2);
    char16_t buffer[40];
    char16_t* out = buffer;
    putDigits(out, tm.tm_mon + 1, 2);
    *out++ = u'-';
    putDigits(out, tm.tm_mday, 2);
    *out++ = u'-';
    putDigits(out, tm.tm_year + 1900, 4);
    *out++ = u' ';
    putDigits(out, tm.tm_hour, 2);
    *out++ = u':';
    putDigits(out, tm.tm_min, 2);
    *out++ = u':';
    putDigits(out, tm.tm_sec, 2);
    return ZelString(buffer, static_cast<u32>(out - buffer));
}

// multiByteToCString with a short way for plain ASCII, by far the usual case.
ZelString fieldText(const char* field)
{
    constexpr std::size_t kFieldBytes = 32;
    std::size_t n = 0;
    for (; n < kFieldBytes && field[n] != 0; ++n)
        if (static_cast<unsigned char>(field[n]) >= 0x80)
            return multiByteToCString(field, std::strlen(field));
    std::u16string text(n, u'\0');
    for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<unsigned char>(field[i]);
    return ZelString(std::move(text));
}

i64 decimalValue(const char* text)
{
    i64 value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

} // namespace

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
    const i64 id = decimalValue(cell(1));
    const i64 time = decimalValue(cell(2));
    LogViewRow row;
    row.cells[0] = decimalText(n + 1);
    row.cells[1] = fieldText(cell(4));
    row.cells[2] = fieldText(cell(5));
    row.cells[3] = static_cast<u32>(id) < 10000u ? ZelString(u"Event") : ZelString(u"System");
    row.cells[4] = EventIdToString::instance().lookup(static_cast<i32>(id));
    row.cells[5] = fieldText(cell(3));
    row.cells[6] = timeText(static_cast<std::time_t>(time));
    row.itemData = n;
    _rows.push_back(std::move(row));
    if (n + 1 == _expectedRows) {
        _expectedRows = 0;
        _sortAscending = false;
        if (_done)
            _done(n);
    }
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
    // Sorting positions and moving each row once is much cheaper than moving rows of seven texts.
    // Text columns first compare a key of their first 24 code units, one byte each (a unit above
    // 0xFF counts as 0xFF), which orders as the texts do; only equal keys compare the texts.
    struct Key {
        std::array<u64, 3> bytes;
        u32 index;
    };
    std::vector<Key> keys(_rows.size());
    for (u32 i = 0; i < keys.size(); ++i) {
        Key& key = keys[i];
        key.bytes = {};
        key.index = i;
        if (column == 0)
            continue;
        const std::u16string& text = _rows[i].cells[static_cast<std::size_t>(column)].text();
        const std::size_t n = std::min<std::size_t>(text.size(), 24);
        for (std::size_t k = 0; k < n; ++k) {
            const u64 unit = text[k] > 0xFF ? 0xFF : text[k];
            key.bytes[k / 8] |= unit << (8 * (7 - k % 8));
        }
    }
    const bool ascending = _sortAscending;
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.bytes != b.bytes)
            return ascending ? a.bytes < b.bytes : a.bytes > b.bytes;
        return compareRows(_rows[a.index], _rows[b.index], column) < 0;
    });
    std::vector<u32> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    std::vector<LogViewRow> sorted;
    sorted.reserve(_rows.size());
    for (u32 index : order)
        sorted.push_back(std::move(_rows[index]));
    _rows = std::move(sorted);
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
