#pragma once
// Receives the rows of an archiver's query, one call per row.

namespace Tavo::Kestrom {

class ArchiverListener {
public:
    virtual ~ArchiverListener() = default;

    // Values are UTF-8 texts, never null (a NULL cell is the empty text); they live for the call.
    virtual void onRow(int columnCount, const char* const* values, const char* const* names) = 0;
};

} // namespace Tavo::Kestrom
