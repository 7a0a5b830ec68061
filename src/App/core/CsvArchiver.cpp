#include "App/core/CsvArchiver.h"

#include "App/core/DeviceEventTypeName.h"
#include "App/core/TextHelpers.h"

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
    // Binary, so the line ends are CR LF exactly; appending, so two exports in one second keep
    // both.
    _out.clear();
    _out.open(filePath(), std::ios::out | std::ios::app | std::ios::binary);
    _out << kHeader;
    _out.flush();
    _opened = _out.good();
    return _opened;
}

void CsvArchiver::close()
{
    std::lock_guard guard(_lock);
    if (_out.is_open())
        _out.close();
    _opened = false;
    _path.clear();
}

void CsvArchiver::appendField(const ZelString& text)
{
    encodeUtf8Lenient(text, _field);
    // The format has no quoting: a comma or a line break inside a field would move the columns.
    for (char c : _field) {
        if (c == ',')
            c = '.';
        else if (c == '\r' || c == '\n')
            c = ' ';
        _line += c;
    }
}

void CsvArchiver::writeRow(const CsvExportRow& row)
{
    std::lock_guard guard(_lock);
    if (!_opened)
        return;
    _line.clear();
    appendField(row.logType);
    _line += ',';
    appendField(row.siteName);
    _line += ',';
    appendField(row.siteAddress);
    _line += ',';
    appendField(row.eventName);
    _line += ',';
    appendField(row.eventInfo);
    _line += ',';
    appendField(row.occurTime);
    _line += "\r\n";
    _out.write(_line.data(), static_cast<std::streamsize>(_line.size()));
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
