/*
 * Builds the log list's model from database rows that arrive one at a time through onRow. Each row
 * keeps only its numbers and indexes into a LogTextPool, which stores each distinct text once in
 * an open-addressing hash table. A separate _order maps list positions to rows, so a sort reorders
 * positions and never moves the rows themselves. beginView resets the model, setExpectedRows
 * reserves space and arms the done callback, cell formats one shown value on demand, and
 * sortByColumn turns a column into integer keys and flips the direction on each call. Export reads
 * through cell, so exported text matches the list.
 */
#include "App/core/LogViewModel.h"

#include "App/core/EventIdToString.h"
#include "App/core/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace Tavo::Kestrom {

namespace {

// The list shows at most this many bytes of a stored text.
constexpr std::size_t kFieldBytes = 32;

// Writes the sign first, then zeros up to width, then the digits, which are collected in reverse;
// the width counts digits only, so -5 at width 2 gives "-05". Negating through u64 keeps INT64_MIN
// representable.
void putDigits(char16_t*& out, i64 value, int width)
{
    char16_t digits[24];
    int n = 0;
    u64 v = value < 0 ? 0u - static_cast<u64>(value) : static_cast<u64>(value);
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
    // Twenty digits plus a sign fit in 24 units.
    char16_t buffer[24];
    char16_t* out = buffer;
    putDigits(out, value, 1);
    return ZelString(buffer, static_cast<u32>(out - buffer));
}

i64 floorDiv(i64 a, i64 b)
{
    // Rounds toward negative infinity: floorDiv(-1, 3600) is 0 - 1 = -1, so second -1 falls in the
    // hour that starts at -3600.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Local time fields as localtime_r gives them. A sort by time converts every row: within one
// UTC hour whose two ends share their offset from UTC, the fields follow by plain arithmetic.
class LocalTimes {
public:
    bool fields(std::time_t time, std::tm& out)
    {
        const i64 hour = floorDiv(time, 3600) * 3600;
        // The offset is checked once per UTC hour, so rows sorted near each other in time reuse
        // it.
        if (hour != _hour) {
            _hour = hour;
            std::tm first {}, last {};
            const std::time_t a = static_cast<std::time_t>(hour), b = static_cast<std::time_t>(hour + 3599);
            // An hour counts as steady only if both of its ends convert and share their UTC offset
            // and DST flag; a hour containing a transition goes through localtime_r for every
            // time.
            _steady = localtime_r(&a, &first) != nullptr && localtime_r(&b, &last) != nullptr
                && first.tm_gmtoff == last.tm_gmtoff && first.tm_isdst == last.tm_isdst;
            _offset = first.tm_gmtoff;
        }
        if (!_steady)
            return localtime_r(&time, &out) != nullptr;
        const i64 local = static_cast<i64>(time) + _offset;
        i64 days = floorDiv(local, 86400);
        const i64 seconds = local - days * 86400;
        // Days to the civil date, proleptic Gregorian.
        days += 719468;
        const i64 era = floorDiv(days, 146097);
        const i64 doe = days - era * 146097;
        const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const i64 mp = (5 * doy + 2) / 153;
        const i64 day = doy - (153 * mp + 2) / 5 + 1;
        const i64 month = mp < 10 ? mp + 3 : mp - 9;
        // Trace for local 0: days 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, day 1, month
        // 1, year 369 + 1600 + 1 = 1970.
        const i64 year = yoe + era * 400 + (month <= 2);
        // A year outside int's range cannot be stored in tm_year, so the library call decides.
        if (year - 1900 < INT32_MIN || year - 1900 > INT32_MAX)
            return localtime_r(&time, &out) != nullptr;
        // Only the date and time-of-day fields are filled; weekday, day of year and DST stay zero,
        // which sortKeys never reads.
        out = {};
        out.tm_year = static_cast<int>(year - 1900);
        out.tm_mon = static_cast<int>(month - 1);
        out.tm_mday = static_cast<int>(day);
        out.tm_hour = static_cast<int>(seconds / 3600);
        out.tm_min = static_cast<int>(seconds / 60 % 60);
        out.tm_sec = static_cast<int>(seconds % 60);
        return true;
    }

private:
    // No hour equals this start value, so the first call always measures its hour.
    i64 _hour = INT64_MIN;
    long _offset = 0;
    bool _steady = false;
};

// formatLogTime(time, 2) without the general formatter.
ZelString timeText(std::time_t time)
{
    // Writes "MM-DD-YYYY hh:mm:ss" directly; a year wider than four digits is written in full, and
    // a failed conversion falls back to formatLogTime.
    std::tm tm {};
    if (localtime_r(&time, &tm) == nullptr)
        return formatLogTime(time, 2);
    char16_t buffer[64];
    char16_t* out = buffer;
    putDigits(out, tm.tm_mon + 1, 2);
    *out++ = u'-';
    putDigits(out, tm.tm_mday, 2);
    *out++ = u'-';
    putDigits(out, i64 {tm.tm_year} + 1900, 4);
    *out++ = u' ';
    putDigits(out, tm.tm_hour, 2);
    *out++ = u':';
    putDigits(out, tm.tm_min, 2);
    *out++ = u':';
    putDigits(out, tm.tm_sec, 2);
    return ZelString(buffer, static_cast<u32>(out - buffer));
}

i64 decimalValue(const char* text)
{
    i64 value = 0;
    // Reads leading digits only: "12abc" gives 12, while empty, non-numeric or out-of-range text
    // leaves 0.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// The part of a stored text the list shows: up to its first zero byte, at most 32 bytes.
std::string_view fieldBytes(const char* field)
{
    // The length is the distance to the first zero byte within 32 bytes, or 32 when none is found.
    const void* zero = std::memchr(field, 0, kFieldBytes);
    return {field, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : kFieldBytes};
}

bool isEventId(i32 id)
{
    // Ids 0 to 9999 are event ids; system ids start at 10000, and a negative id wraps to a large
    // u32 and counts as a system id.
    return static_cast<u32>(id) < 10000u;
}

// A sort entry: a key below kKeyLimit, then a list position.
constexpr int kPositionBits = 17;
// Keys must stay below 2^47; the largest time key, 12319999235959, is about 1.2e13 and fits.
constexpr u64 kKeyLimit = u64 {1} << (64 - kPositionBits);
static_assert(LogViewModel::kMaxRows < (1 << kPositionBits));

// Ranks of texts in ordinal order, equal texts sharing a rank.
template <typename Text> std::vector<u64> ranksOf(const std::vector<Text>& texts)
{
    // Dense ranks: texts {"b","a","b"} give {1,0,1}, so equal texts keep equal keys.
    std::vector<u32> order(texts.size());
    for (u32 i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](u32 a, u32 b) { return texts[a] < texts[b]; });
    std::vector<u64> ranks(texts.size());
    u64 rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && texts[order[i - 1]] < texts[order[i]])
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

} // namespace

// ---- LogTextPool ---------------------------------------------------------------------------

u32 LogTextPool::intern(std::string_view text)
{
    // Grows before the table would become more than half full. Sizes start at 64 and double, so
    // the mask arithmetic always sees a power of two, and the first intern after clear always
    // grows.
    if ((size() + 1) * 2 > _slots.size())
        grow();
    const std::size_t mask = _slots.size() - 1;
    std::size_t slot = std::hash<std::string_view> {}(text)&mask;
    // Linear probing; a slot holds index + 1, so 0 marks an empty slot.
    while (_slots[slot] != 0) {
        if (this->text(_slots[slot] - 1) == text)
            return _slots[slot] - 1;
        slot = (slot + 1) & mask;
    }
    const u32 index = size();
    _bytes.append(text);
    // _starts gains the end offset of the new text within _bytes.
    _starts.push_back(static_cast<u32>(_bytes.size()));
    _slots[slot] = index + 1;
    for (const char c : text)
        _allAscii = _allAscii && static_cast<unsigned char>(c) < 0x80;
    return index;
}

void LogTextPool::grow()
{
    // Reinserts every text into a table of double the size; indexes stay the same, only their
    // slots move.
    std::vector<u32> slots(std::max<std::size_t>(64, _slots.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (u32 i = 0; i < size(); ++i) {
        std::size_t slot = std::hash<std::string_view> {}(text(i)) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = i + 1;
    }
    _slots = std::move(slots);
}

void LogTextPool::clear()
{
    _bytes.clear();
    // Keeps the leading 0 offset that the text ends are measured from.
    _starts.assign(1, 0);
    _slots.clear();
    _allAscii = true;
}

std::size_t LogTextPool::memoryBytes() const
{
    return _bytes.capacity() + _starts.capacity() * sizeof(u32) + _slots.capacity() * sizeof(u32);
}

// ---- LogViewModel --------------------------------------------------------------------------

void LogViewModel::beginView()
{
    _rows.clear();
    _order.clear();
    _texts.clear();
    // With this false, the next sortByColumn orders by descending key.
    _sortAscending = false;
}

void LogViewModel::setExpectedRows(i32 count)
{
    _expectedRows = count;
    if (count > 0) {
        // Reserves for the rows already held plus those announced, never beyond kMaxRows.
        const std::size_t total
            = std::min<std::size_t>(_rows.size() + static_cast<std::size_t>(count), kMaxRows);
        _rows.reserve(total);
        _order.reserve(total);
    }
}

void LogViewModel::onRow(int columnCount, const char* const* values, const char* const*)
{
    // Columns: num, id, time, data, sitename, address. A foreign file may have fewer.
    if (columnCount < 6 || values == nullptr || _rows.size() >= static_cast<std::size_t>(kMaxRows))
        return;
    auto cellAt = [&](int i) { return values[i] != nullptr ? values[i] : ""; };
    const auto n = static_cast<i32>(_rows.size());
    Row row;
    row.id = static_cast<i32>(decimalValue(cellAt(1)));
    row.time = decimalValue(cellAt(2));
    row.data = _texts.intern(fieldBytes(cellAt(3)));
    row.site = _texts.intern(fieldBytes(cellAt(4)));
    row.address = _texts.intern(fieldBytes(cellAt(5)));
    _rows.push_back(row);
    _order.push_back(static_cast<u32>(n));
    // When the announced count is reached, the done callback gets the index of the last row and
    // the next sort direction is reset.
    if (n + 1 == _expectedRows) {
        _expectedRows = 0;
        _sortAscending = false;
        if (_done)
            _done(n);
    }
}

ZelString LogViewModel::poolText(u32 index) const
{
    const std::string_view bytes = _texts.text(index);
    return multiByteToCString(bytes.data(), bytes.size());
}

ZelString LogViewModel::cell(i32 row, i32 column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const Row& r = rowAt(row);
    switch (column) {
    case 0:
        // Shows the row's arrival number, so numbers move with their rows when the list is sorted.
        return decimalText(i64 {_order[static_cast<std::size_t>(row)]} + 1);
    case 1:
        return poolText(r.site);
    case 2:
        return poolText(r.address);
    case 3:
        return isEventId(r.id) ? ZelString(u"Event") : ZelString(u"System");
    case 4:
        return EventIdToString::instance().lookup(r.id);
    case 5:
        return poolText(r.data);
    case 6:
        return timeText(static_cast<std::time_t>(r.time));
    default:
        return {};
    }
}

std::vector<u64> LogViewModel::textRanks() const
{
    // One rank table covers the whole pool and serves the site, address and data columns alike.
    if (_texts.allAscii()) {
        // ASCII bytes order as their UTF-16 units do.
        std::vector<std::string_view> texts(_texts.size());
        for (u32 i = 0; i < texts.size(); ++i)
            texts[i] = _texts.text(i);
        return ranksOf(texts);
    }
    // Non-ASCII texts are ranked by their UTF-16 units so the order matches the shown strings.
    std::vector<std::u16string> texts(_texts.size());
    for (u32 i = 0; i < texts.size(); ++i)
        texts[i] = poolText(i).text();
    return ranksOf(texts);
}

bool LogViewModel::sortKeys(i32 column, std::vector<u64>& keys) const
{
    keys.resize(_rows.size());
    switch (column) {
    case 0:
        // Arrival order, the same order column 0's numbers show.
        for (u32 i = 0; i < keys.size(); ++i)
            keys[i] = i;
        return true;
    case 1:
    case 2:
    case 5: {
        const std::vector<u64> ranks = textRanks();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Row& r = _rows[i];
            keys[i] = ranks[column == 1 ? r.site : column == 2 ? r.address : r.data];
        }
        return true;
    }
    case 3:
        // "Event" before "System".
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = isEventId(_rows[i].id) ? 0 : 1;
        return true;
    case 4: {
        // Ranks the shown names of the distinct ids, so each name is looked up once per id rather
        // than once per row.
        std::unordered_map<i32, u64> rankOfId;
        for (const Row& r : _rows)
            rankOfId.emplace(r.id, 0);
        std::vector<i32> ids;
        std::vector<std::u16string> names;
        for (const auto& entry : rankOfId) {
            ids.push_back(entry.first);
            names.push_back(EventIdToString::instance().lookup(entry.first).text());
        }
        const std::vector<u64> ranks = ranksOf(names);
        for (std::size_t i = 0; i < ids.size(); ++i)
            rankOfId[ids[i]] = ranks[i];
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = rankOfId[_rows[i].id];
        return true;
    }
    case 6: {
        // "MM-DD-YYYY hh:mm:ss" orders as the same digits read as one number, while every year
        // has four digits.
        LocalTimes local;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::tm tm {};
            if (!local.fields(static_cast<std::time_t>(_rows[i].time), tm))
                return false;
            const i64 fullYear = i64 {tm.tm_year} + 1900;
            // The digit key orders correctly only with four-digit years; returning false sends the
            // caller to rank the shown texts instead.
            if (fullYear < 0 || fullYear > 9999)
                return false;
            u64 key = static_cast<u64>(tm.tm_mon + 1);
            key = key * 100 + static_cast<u64>(tm.tm_mday);
            // The digits are laid out as month, day, four-digit year, then hour, minute and
            // second, matching the order of the shown text.
            key = key * 10000 + static_cast<u64>(fullYear);
            key = key * 100 + static_cast<u64>(tm.tm_hour);
            key = key * 100 + static_cast<u64>(tm.tm_min);
            key = key * 100 + static_cast<u64>(tm.tm_sec);
            keys[i] = key;
        }
        return true;
    }
    default:
        return false;
    }
}

void LogViewModel::sortByColumn(i32 column)
{
    if (column < 0 || column >= kColumns)
        return;
    std::vector<u64> keys;
    if (!sortKeys(column, keys)) {
        // Texts the keys cannot stand for: rank the texts themselves.
        std::vector<std::u16string> texts(_rows.size());
        // Texts are indexed by row, not by position, so these keys line up with those from
        // sortKeys.
        for (i32 p = 0; p < rowCount(); ++p)
            texts[_order[static_cast<std::size_t>(p)]] = cell(p, column).text();
        keys = ranksOf(texts);
    }
    // Positions move, rows stay. Each entry is the key above the row's current position, so one
    // plain sort of integers keeps rows with equal texts in their order.
    std::vector<u64> entries(_order.size());
    for (std::size_t p = 0; p < entries.size(); ++p) {
        const u64 key = keys[_order[p]];
        // Descending order uses the key's complement below kKeyLimit. Positions are unique, so
        // among equal keys the current position decides: key 5 at positions 0 and 2 gives
        // (5<<17)|0 before (5<<17)|2.
        entries[p] = ((_sortAscending ? key : kKeyLimit - 1 - key) << kPositionBits) | p;
    }
    std::sort(entries.begin(), entries.end());
    std::vector<u32> order(_order.size());
    for (std::size_t p = 0; p < entries.size(); ++p)
        order[p] = _order[entries[p] & ((u64 {1} << kPositionBits) - 1)];
    _order = std::move(order);
    _sortAscending = !_sortAscending;
}

std::optional<ZelString> LogViewModel::exportCheck(bool selectedOnly, const std::vector<u32>& selected) const
{
    // Returns the message to show, or nothing when an export may go ahead.
    if (_rows.empty())
        return ZelString(u"There's no item in the list");
    if (selectedOnly && selected.empty())
        return ZelString(u"There's no item selected");
    return std::nullopt;
}

void LogViewModel::exportRows(Archiver& csv, const std::vector<u32>& rows) const
{
    for (u32 index : rows) {
        // Entries are list positions; one past the list is skipped, and column 0's number is not
        // exported.
        if (index >= _order.size())
            continue;
        const auto p = static_cast<i32>(index);
        csv.writeRow(CsvExportRow(cell(p, 1), cell(p, 2), cell(p, 3), cell(p, 4), cell(p, 5), cell(p, 6)));
    }
}

std::size_t LogViewModel::memoryBytes() const
{
    // Counts reserved capacity rather than used size.
    return _rows.capacity() * sizeof(Row) + _order.capacity() * sizeof(u32) + _texts.memoryBytes();
}

} // namespace Tavo::Kestrom
