#pragma once
// An open ZelFile seen as a ZelStream. The file is not owned: it stays open when the stream
// goes. Reads and writes do not check the count transferred.
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

class ZelFile;

class ZelFileStream : public ZelStream {
public:
    ZelFileStream() = default;
    ~ZelFileStream() override;

    // file must be open (an assertion otherwise).
    void init(ZelFile* file);
    void detach() { _file = nullptr; }
    ZelFile* file() const { return _file; }

    bool isValid() const override { return _file != nullptr; }
    // Leaves the position where it was.
    u32 size() const override;
    u32 position() const override;
    void seek(u32 position) override;
    void read(void* buffer, u32 length) override;
    void write(const void* data, u32 length) override;
    void fill(u8 value, u32 count) override;
    // Empties the file.
    void reset() override;

private:
    ZelFile* _file = nullptr;
};

} // namespace Tavo
