#pragma once
// The state of the View Logs page: the loaded rows, their order, and the view that fills them.

#include "App/core/Archiver.h"
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace Tavo::Kestrom {

struct LogViewRow {
    // "No.", "Site Name", "Site Address", "Log Type", "Event Desc.", "More Info.", "Time".
    std::array<ZelString, 7> cells;
    i32 itemData = 0;
};

// Not thread-safe: belongs to the user-interface thread, where the query delivers its rows.
class LogViewModel : public ArchiverListener {
public:
    static constexpr i32 kMaxRows = 50000;
    static constexpr i32 kColumns = 7;

    // Called when the last expected row has arrived, with its index.
    using DoneHandler = std::function<void(i32 lastRow)>;

    // The View button: empty list, next sort descending.
    void beginView();
    void onRow(int columnCount, const char* const* values, const char* const* names) override;

    // A header click: sorts by the column, flips the direction, renumbers the item data.
    void sortByColumn(i32 column);
    // -1, 0 or 1, already turned for the current direction.
    i32 compareRows(const LogViewRow& a, const LogViewRow& b, i32 column) const;

    // The message box an export must show instead, if any.
    std::optional<ZelString> exportCheck(bool selectedOnly, const std::vector<u32>& selected) const;
    // The rows in list order to an open CSV archiver.
    void exportRows(Archiver& csv, const std::vector<u32>& rows) const;

    const std::vector<LogViewRow>& rows() const { return _rows; }
    i32 expectedRows() const { return _expectedRows; }
    void setExpectedRows(i32 count)
    {
        _expectedRows = count;
        if (count > 0)
            _rows.reserve(_rows.size() + static_cast<std::size_t>(count));
    }
    bool sortAscending() const { return _sortAscending; }
    void setDoneHandler(DoneHandler handler) { _done = std::move(handler); }

private:
    std::vector<LogViewRow> _rows;
    i32 _expectedRows = 0;
    bool _sortAscending = false;
    DoneHandler _done;
};

} // namespace Tavo::Kestrom
