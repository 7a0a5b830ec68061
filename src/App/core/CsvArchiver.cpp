#include "App/core/CsvArchiver.h"

#include "App/core/DeviceEventTypeName.h"
#include "App/core/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tavo::Kestrom {

namespace {

constexpr const char* kHeader
    = "Log Type (System/Event),Site Name,Site Address,Event Name,Event Info,Occur Time\r\n";

std::string withoutColons(std::string name)
{
    for (char& c : name)
        if (c == ':')
            c = ';';
    return name;
}

// The format has no quoting: a comma or a line break inside a field would move the columns.
constexpr char fieldChar(char c)
{
    return c == ',' ? '.' : (c == '\r' || c == '\n') ? ' ' : c;
}

constexpr std::array<char, 128> makeAsciiTable()
{
    std::array<char, 128> table {};
    for (int c = 0; c < 128; ++c)
        table[static_cast<std::size_t>(c)] = fieldChar(static_cast<char>(c));
    return table;
}

constexpr auto kAscii = makeAsciiTable();

constexpr std::size_t kPendingBytes = 64 * 1024;

#if defined(__SSE2__)
// Eight units of plain ASCII (1 to 0x7F each) made safe for the format and narrowed to bytes at
// out; false, with nothing written, when any unit is not.
inline bool putAscii8(char* out, const char16_t* units)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i zero = _mm_setzero_si128();
    const __m128i outside = _mm_or_si128(_mm_cmpeq_epi16(v, zero),
        _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-128)), zero), _mm_set1_epi16(-1)));
    if (_mm_movemask_epi8(outside) != 0)
        return false;
    const __m128i comma = _mm_cmpeq_epi16(v, _mm_set1_epi16(','));
    const __m128i lineBreak
        = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\r')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\n')));
    __m128i safe = _mm_or_si128(_mm_andnot_si128(comma, v), _mm_and_si128(comma, _mm_set1_epi16('.')));
    safe = _mm_or_si128(_mm_andnot_si128(lineBreak, safe), _mm_and_si128(lineBreak, _mm_set1_epi16(' ')));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(safe, safe));
    return true;
}
#endif

// Writes the field's UTF-8, made safe for the format, at out; returns the end. `scratch` holds
// the UTF-8 of a field that is not plain ASCII.
inline char* putField(char* out, const ZelString& text, std::string& scratch)
{
    const char16_t* units = text.text().data();
    const std::size_t count = text.text().size();
    // Nearly every field is plain ASCII and goes through without the encoder.
    std::size_t i = 0;
#if defined(__SSE2__)
    if (count >= 8) {
        bool ascii = true;
        for (; ascii && i + 8 <= count; i += 8)
            ascii = putAscii8(out + i, units + i);
        // The last eight units again, overlapping what is done, instead of a slow tail.
        if (ascii && i != count)
            ascii = putAscii8(out + count - 8, units + count - 8);
        if (ascii)
            return out + count;
        i = 0;
    }
#endif
    while (i < count && static_cast<unsigned>(units[i]) - 1u < 0x7Fu) {
        out[i] = kAscii[units[i]];
        ++i;
    }
    if (i == count || units[i] == 0)
        return out + i;
    encodeUtf8Lenient(text, scratch);
    for (const char c : scratch)
        *out++ = fieldChar(c);
    return out;
}

} // namespace

CsvArchiver::CsvArchiver(std::string folder, Clock clock)
    : _folder(std::move(folder))
    , _clock(clock ? std::move(clock) : Clock([] { return std::time(nullptr); }))
{
}

CsvArchiver::~CsvArchiver()
{
    CsvArchiver::close();
}

std::string CsvArchiver::filePath() const
{
    std::lock_guard guard(_lock);
    const std::string name = encodeUtf8Lenient(_path);
    return _folder.empty() || name.empty() ? name : _folder + "/" + name;
}

bool CsvArchiver::open()
{
    std::lock_guard guard(_lock);
    if (_opened)
        return true;
    _path = ZelString(withoutColons(encodeUtf8Lenient(formatLogTime(_clock(), 2)) + ".csv"));
    _failure.clear();
    _pendingBytes = 0;
    // Appending, so two exports in one second keep both.
    _fd = ::open(filePath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (_fd < 0) {
        fail(errno);
        return false;
    }
    _pending.assign(kHeader);
    _pendingBytes = _pending.size();
    flushPending();
    _opened = _failure.empty();
    return _opened;
}

void CsvArchiver::close()
{
    std::lock_guard guard(_lock);
    flushPending();
    if (_fd >= 0 && ::close(_fd) != 0)
        fail(errno);
    _fd = -1;
    _opened = false;
    _path.clear();
}

std::string CsvArchiver::failure() const
{
    std::lock_guard guard(_lock);
    return _failure;
}

void CsvArchiver::fail(int error)
{
    if (_failure.empty())
        _failure = std::strerror(error);
}

void CsvArchiver::flushPending()
{
    const char* data = _pending.data();
    std::size_t left = _pendingBytes;
    _pendingBytes = 0;
    // After a failed write the rest of the export is dropped: its reason is what counts.
    while (left > 0 && _fd >= 0 && _failure.empty()) {
        const ssize_t written = ::write(_fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? errno : EIO);
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void CsvArchiver::writeRow(const CsvExportRow& row)
{
    // No lock: an export belongs to the one thread that runs it.
    if (!_opened)
        return;
    const ZelString* fields[]
        = {&row.logType, &row.siteName, &row.siteAddress, &row.eventName, &row.eventInfo, &row.occurTime};
    std::size_t bound = 8;
    for (const ZelString* f : fields) {
        // The six texts lie apart in memory: fetching all of them at once overlaps the waits.
        __builtin_prefetch(f->text().data());
        bound += f->text().size() * 3 + 1;
    }
    // Rows gather in one large buffer that goes to the file in big writes; it only grows, so a
    // row costs no allocation.
    if (_pendingBytes + bound > _pending.size()) {
        flushPending();
        if (bound > _pending.size())
            _pending.resize(std::max(bound, kPendingBytes));
    }
    char* const begin = _pending.data() + _pendingBytes;
    char* p = begin;
    for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0)
            *p++ = ',';
        p = putField(p, *fields[i], _field);
    }
    *p++ = '\r';
    *p++ = '\n';
    _pendingBytes += static_cast<std::size_t>(p - begin);
}

bool CsvArchiver::archive(const SiteState& state)
{
    std::ofstream out(filePath(), std::ios::out | std::ios::binary);
    for (const LogRecord& record : state.logs) {
        out << (record.kind == LogKindSystem ? "System Log" : "Event Log") << ','
            << encodeUtf8Lenient(deviceEventTypeName(record.id)) << ',' << encodeUtf8Lenient(record.text)
            << ',' << encodeUtf8Lenient(formatLogTime(record.time, 2)) << "\r\n";
    }
    out.flush();
    return out.good();
}

bool CsvArchiver::query(const LogQueryFilter&, ArchiverListener*)
{
    return false;
}

bool CsvArchiver::queryRecords(const LogQueryFilter&, std::vector<LogRecord>&)
{
    return false;
}

} // namespace Tavo::Kestrom
