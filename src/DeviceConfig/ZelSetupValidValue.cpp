/*
 * Writes and reads valid-value records through two item tables, one per record and one per value.
 * A value adds its raw bytes as item 3 on top of its table.
 */
#include "DeviceConfig/ZelSetupValidValue.h"

#include "DeviceConfig/ConfigArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelStream.h"

#include <algorithm>

namespace Tavo {

namespace {

using VV = ZelSetupValidValue;
using Val = VV::Value;

constexpr u8 kRawBytes = 3;

constexpr auto kValueItems = cfg::items(cfg::item<1>(&Val::type), cfg::item<2>(&Val::text));
// Items 9 and 10 go to records9 and records10 by this table, whatever order the members are
// declared in.
constexpr auto kItems = cfg::items(cfg::item<1>(&VV::code1), cfg::item<2>(&VV::code2),
    cfg::item<3>(&VV::value3), cfg::item<4>(&VV::value4), cfg::item<5>(&VV::value5), cfg::item<6>(&VV::text6),
    cfg::item<7>(&VV::number7), cfg::item<8>(&VV::values), cfg::item<9>(&VV::records9),
    cfg::item<10>(&VV::records10));

} // namespace

Val::Value(u8 valueType, const ZelString& valueText)
    : type(valueType)
    , text(valueText)
    , _raw(kInitialCapacity, true)
{
}

Val::~Value() = default;

void Val::setRaw(const void* data, u32 size)
{
    // Reset first, so the new bytes replace the old ones. A size of 0 leaves the stream empty but
    // still clears the flag, so writeTo then emits item 3 with no bytes.
    _raw.reset();
    if (size != 0)
        _raw.write(data, size);
    _empty = false;
}

void Val::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kValueItems);
    // A value that was never given bytes, by setRaw or by a read, writes no item 3.
    if (!_empty)
        archive.writeBinary(kRawBytes, _raw.buffer(), _raw.size());
}

void Val::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kValueItems);
    // With item 3 absent, the raw bytes and the empty flag stay as they were.
    if (!archive.hasItem(kRawBytes))
        return;
    // The size comes from the peer: it must lie within the bytes received before anything is
    // sized from it.
    const u32 size = archive.readDataSize(kRawBytes);
    // An archive with no stream is rejected with the same Malformed error.
    if (archive.stream() == nullptr || size > archive.stream()->size())
        throw ZelException(u"ZelSetupValidValue::Value::readFrom()", ZelArchive::Malformed);
    // At least one element, so bytes.data() points at storage even when the size is 0.
    std::vector<u8> bytes(std::max<u32>(size, 1));
    archive.readBinary(kRawBytes, bytes.data(), size);
    // A second read replaces the bytes rather than appending to them.
    setRaw(bytes.data(), size);
}

VV::~ZelSetupValidValue() = default;

void VV::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}

void VV::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
