/*
 * Forwards each stream call to a borrowed ZelFile and does nothing, or answers 0, while no file is
 * attached. Counts and failures from the file are dropped.
 */
#include "ZelFoundation/ZelFileStream.h"

#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelFile.h"

namespace Tavo {

ZelFileStream::~ZelFileStream() = default;

void ZelFileStream::init(ZelFile* file)
{
    ZelASSERT(file != 0, "ZelFileStream can accept valid file only");
    if (file == nullptr)
        return; // only when a replaced assertion handler returns
    ZelASSERT(file->isOpen(), "ZelFileStream can accept opened file only");
    _file = file;
}

u32 ZelFileStream::size() const
{
    if (_file == nullptr)
        return 0;
    // The end is found by seeking there and reading the offset, then the start is restored; a
    // failed tell or seek gives 0.
    const i32 start = _file->tell();
    if (start < 0 || !_file->seek(0, 2))
        return 0;
    const i32 end = _file->tell();
    _file->seek(start, 0);
    return end < 0 ? 0 : static_cast<u32>(end);
}

u32 ZelFileStream::position() const
{
    const i32 offset = _file ? _file->tell() : -1;
    return offset < 0 ? 0 : static_cast<u32>(offset);
}

void ZelFileStream::seek(u32 position)
{
    if (_file != nullptr)
        _file->seek(static_cast<i32>(position), 0);
}

void ZelFileStream::read(void* buffer, u32 length)
{
    if (_file != nullptr)
        _file->read(buffer, length);
}

void ZelFileStream::write(const void* data, u32 length)
{
    if (_file != nullptr)
        _file->write(data, length);
}

void ZelFileStream::fill(u8 value, u32 count)
{
    if (_file == nullptr)
        return;
    // One write call per byte: a fill of count 4 makes four writes.
    for (u32 i = 0; i < count; ++i)
        _file->write(&value, 1);
}

void ZelFileStream::reset()
{
    if (_file == nullptr)
        return;
    // Truncation leaves the offset alone, so rewind first; otherwise the next write would land
    // past the new end.
    _file->seek(0, 0);
    _file->truncate(0);
}

} // namespace Tavo
