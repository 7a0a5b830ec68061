#pragma once
// A CSV export of log rows, named after the time it was opened.
#include "App/core/Archiver.h"

#include <ctime>
#include <functional>
#include <string>

namespace Tavo::Kestrom {

// Thread-safe as Archiver for open and close; writeRow and archive belong to the one thread that
// runs the export.
class CsvArchiver : public Archiver {
public:
    using Clock = std::function<std::time_t()>;

    // The file goes into `folder` (empty: the working directory); the clock names it.
    explicit CsvArchiver(std::string folder = {}, Clock clock = {});
    ~CsvArchiver() override;

    // Opens "MM-DD-YYYY hh;mm;ss.csv" for appending and writes the header line. True when the file
    // could be opened; when not, the later writes do nothing.
    bool open() override;
    // Writes the gathered rows and closes the file.
    void close() override;
    // Why opening or writing the file failed, as the system said it; empty while all went well.
    std::string failure() const;
    void writeRow(const CsvExportRow& row) override;
    bool archive(const SiteState& state) override;
    bool query(const LogQueryFilter& filter, ArchiverListener* listener) override;
    bool queryRecords(const LogQueryFilter& filter, std::vector<LogRecord>& records) override;

    // The file the archiver writes, with the folder.
    std::string filePath() const;

private:
    void flushPending();
    void fail(int error);

    std::string _folder;
    Clock _clock;
    // Opened and closed under _lock; written by the export's thread between the two.
    int _fd = -1;
    // The first failure of this file.
    std::string _failure;
    // Rows not yet handed to the file.
    std::string _pending;
    std::size_t _pendingBytes = 0;
    std::string _field;
};

} // namespace Tavo::Kestrom
