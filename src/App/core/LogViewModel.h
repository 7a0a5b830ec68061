#pragma once
// The state of the View Logs page: the loaded rows, their order, and the view that fills them.

#include "App/core/Archiver.h"
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavo::Kestrom {

// Texts kept once however many rows share them, as UTF-8 bytes.
// Not thread-safe: one owner.
class LogTextPool {
public:
    u32 intern(std::string_view text);
    std::string_view text(u32 index) const
    {
        return std::string_view(_bytes).substr(_starts[index], _starts[index + 1] - _starts[index]);
    }
    u32 size() const { return static_cast<u32>(_starts.size() - 1); }
    bool allAscii() const { return _allAscii; }
    void clear();
    std::size_t memoryBytes() const;

private:
    void grow();

    std::string _bytes;
    // Text i is _bytes[_starts[i], _starts[i + 1]).
    std::vector<u32> _starts {0};
    // Open addressing over the texts: index + 1, 0 for a free slot.
    std::vector<u32> _slots;
    bool _allAscii = true;
};

// Not thread-safe: belongs to the user-interface thread, where the query delivers its rows.
class LogViewModel : public ArchiverListener {
public:
    static constexpr i32 kMaxRows = 50000;
    // "No.", "Site Name", "Site Address", "Log Type", "Event Desc.", "More Info.", "Time".
    static constexpr i32 kColumns = 7;

    // Called when the last expected row has arrived, with its index.
    using DoneHandler = std::function<void(i32 lastRow)>;

    // The View button: empty list, next sort descending.
    void beginView();
    void onRow(int columnCount, const char* const* values, const char* const* names) override;

    i32 rowCount() const { return static_cast<i32>(_order.size()); }
    // The text the list shows in a cell, made when asked: the list asks only for visible rows.
    ZelString cell(i32 row, i32 column) const;
    // A row's item data is its position in the list.
    i32 itemData(i32 row) const { return row; }

    // A header click: sorts by the column, flips the direction, renumbers the item data.
    void sortByColumn(i32 column);

    // The message box an export must show instead, if any.
    std::optional<ZelString> exportCheck(bool selectedOnly, const std::vector<u32>& selected) const;
    // The rows in list order to an open CSV archiver.
    void exportRows(Archiver& csv, const std::vector<u32>& rows) const;

    i32 expectedRows() const { return _expectedRows; }
    void setExpectedRows(i32 count);
    bool sortAscending() const { return _sortAscending; }
    void setDoneHandler(DoneHandler handler) { _done = std::move(handler); }

    // Heap bytes held for the loaded rows.
    std::size_t memoryBytes() const;

private:
    // A row as stored: its integers and its texts in the pool.
    struct Row {
        i64 time;
        i32 id;
        u32 site;
        u32 address;
        u32 data;
    };

    const Row& rowAt(i32 row) const { return _rows[_order[static_cast<std::size_t>(row)]]; }
    ZelString poolText(u32 index) const;
    // Keys whose order is that of the column's texts, one per stored row; false when the
    // column's texts must be compared themselves.
    bool sortKeys(i32 column, std::vector<u64>& keys) const;
    std::vector<u64> textRanks() const;

    // In load order; a row's "No." is its index + 1.
    std::vector<Row> _rows;
    // List position -> index into _rows.
    std::vector<u32> _order;
    LogTextPool _texts;
    i32 _expectedRows = 0;
    bool _sortAscending = false;
    DoneHandler _done;
};

} // namespace Tavo::Kestrom
