/*
 * Holds a peer's short identity (type, model, four-character version, OEM code), stores it in
 * keyed archives and plain streams, and turns it into product information for older peers.
 * createProductInfo finds the first row of a constant table whose type matches and whose inclusive
 * model range holds the model. It builds that row's catalog class with OEM code 0 and the row's
 * name, then passes the result to adjustCapabilities. adjustCapabilities reads majorVersion and
 * minorVersion, both parsed from _version, so the firmware-dependent flags follow the version
 * field at the time of the call.
 */
#include "DeviceModel/VersionInfo.h"

#include "DeviceModel/Catalog/DecodersAndKeyboards.h"
#include "DeviceModel/Catalog/RecorderFamilies60000.h"
#include "DeviceModel/Catalog/RecorderFamiliesA.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/Catalog/VideoServerFamilies.h"
#include "DeviceModel/LegacyProductNames.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelBadCastException.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelStream.h"

#include <cstdint>

namespace Tavo {

namespace {

// Archive keys shared by writeTo and readFrom; the two must keep the same key for each field.
enum Key : u8 { KeyType = 1, KeyModel = 2, KeyVersion = 3, KeyOem = 4 };

// Parses two characters at position as a decimal number: for "0100", position 0 gives 1 and
// position 2 gives 0. Only the range and bad-cast exceptions become -1; any other exception from
// substring or toInt32 still propagates.
i32 twoDigits(const ZelString& version, u32 position)
{
    try {
        return version.substring(position, 2).toInt32();
    } catch (ZelRangeException&) {
        return -1;
    } catch (ZelBadCastException&) {
        return -1;
    }
}

} // namespace

VersionInfo::VersionInfo()
    : _version(u"0000")
{
}

VersionInfo::VersionInfo(i32 type, i32 model, const ZelString& version, i32 oem)
    : _type(type)
    , _model(model)
    , _version(version)
    , _oem(oem)
{
}

VersionInfo::~VersionInfo() = default;

VersionInfo VersionInfo::programVersion()
{
    return VersionInfo(6, 22000, ZelString(u"0100"), 0);
}

// Restores the same values the default constructor and the member initializers give.
void VersionInfo::reset()
{
    _type = -1;
    _model = 1;
    _version = ZelString(u"0000");
    _oem = 0;
}

i32 VersionInfo::majorVersion() const
{
    return twoDigits(_version, 0);
}

i32 VersionInfo::minorVersion() const
{
    return twoDigits(_version, 2);
}

// Example: programVersion() has OEM 0 and so announces its model, 22000. A peer with OEM 170 also
// announces 22000 whatever its model, and OEM 480 gives 23000.
i32 VersionInfo::protocolNumber() const
{
    switch (_oem) {
    case 140:
        return 15000;
    case 150:
        return 18000;
    case 170:
        return 22000;
    case 240:
        return 19000;
    case 270:
        return 20000;
    case 280:
        return 21000;
    case 480:
        return 23000;
    default:
        return _model;
    }
}

void VersionInfo::writeTo(ZelArchive& archive) const
{
    archive.writeInt32(KeyType, _type);
    archive.writeInt32(KeyModel, _model);
    archive.writeObject(KeyVersion, _version);
    archive.writeInt32(KeyOem, _oem);
}

void VersionInfo::readFrom(ZelArchive& archive)
{
    archive.readInt32(KeyType, _type);
    archive.readInt32(KeyModel, _model);
    archive.readObject(KeyVersion, _version);
    archive.readInt32(KeyOem, _oem);
}

// The casts keep the bit pattern, so a type of -1 goes out as 0xFFFFFFFF. The field order here
// must match readFrom.
void VersionInfo::writeTo(ZelStream& stream) const
{
    try {
        stream.writeUInt32(static_cast<u32>(_type));
        stream.writeUInt32(static_cast<u32>(_model));
        _version.writeTo(stream);
        stream.writeUInt32(static_cast<u32>(_oem));
    } catch (ZelException&) {
    }
}

void VersionInfo::readFrom(ZelStream& stream)
{
    try {
        _type = static_cast<i32>(stream.readUInt32());
        _model = static_cast<i32>(stream.readUInt32());
        _version.readFrom(stream);
        _oem = static_cast<i32>(stream.readUInt32());
    } catch (ZelException&) {
    }
}

ZelString VersionInfo::toString() const
{
    return ZelString::formatted(u"%d %d %@ %d", _type, _model, _version, _oem);
}

namespace {

// One row of the model-name table: a type, a range of model numbers and the class to build with
// its product name and the fixed extra arguments of its constructor.
struct LegacyProductRow {
    i32 type;
    i32 firstModel;
    i32 lastModel;
    const char16_t* name;
    // Points to a separate instantiation of constructCatalogClass for each class and Extra
    // combination used in the table.
    std::unique_ptr<ZelProductInfo> (*create)(u32 oem, const ZelString& name);
};

// Together these cover the whole i32 range, so a row using them matches every model under the
// inclusive checks in createProductInfo; only the type 12 row does so.
constexpr i32 kAnyModelFirst = INT32_MIN;
constexpr i32 kAnyModelLast = INT32_MAX;

template <class Class, auto... Extra>
constexpr LegacyProductRow row(i32 type, i32 first, i32 last, const char16_t* name)
{
    return LegacyProductRow {type, first, last, name, &constructCatalogClass<Class, Extra...>};
}
// Single-model form: forwards with first and last both equal to model.
template <class Class, auto... Extra>
constexpr LegacyProductRow row(i32 type, i32 model, const char16_t* name)
{
    return row<Class, Extra...>(type, model, model, name);
}

// The first matching row wins. Pairs not listed, such as type 18 model 14 or 17, get no product.
// Type 13 models 1-3 pass true and models 7-9 pass false to the same three classes, under the same
// names.
const LegacyProductRow kLegacyProducts[] = {
    row<ZelProductInfo_DVR_Model200001>(1, 1, kProductNameN43),
    row<ZelProductInfo_DVR_Model200002>(1, 3, kProductNameN42),
    row<ZelProductInfo_DVR_Model10101>(9, 1, kProductNameN47),
    row<ZelProductInfo_DVR_Model10102>(9, 2, kProductNameN46),
    row<ZelProductInfo_DVR_Model10103>(9, 3, kProductNameN45),
    row<ZelProductInfo_DVR_Model10104>(9, 4, kProductNameN44),
    row<ZelProductInfo_DVR_Model10201>(10, 1, 2, kProductNameN34),
    row<ZelProductInfo_DVR_Model10202>(10, 3, 4, kProductNameN35),
    row<ZelProductInfo_DVR_Model10211>(10, 5, 6, kProductNameN36),
    row<ZelProductInfo_DVR_Model10212>(10, 7, 8, kProductNameN37),
    row<ZelProductInfo_DVR_Model140001>(12, kAnyModelFirst, kAnyModelLast, kProductNameN41),
    row<ZelProductInfo_DVR_Model150003, true>(13, 1, kProductNameN40),
    row<ZelProductInfo_DVR_Model150002, true>(13, 2, kProductNameN39),
    row<ZelProductInfo_DVR_Model150001, true>(13, 3, kProductNameN38),
    row<ZelProductInfo_DVR_Model150003, false>(13, 7, kProductNameN40),
    row<ZelProductInfo_DVR_Model150002, false>(13, 8, kProductNameN39),
    row<ZelProductInfo_DVR_Model150001, false>(13, 9, kProductNameN38),
    row<ZelProductInfo_DVR_Model160002>(15, 1, kProductNameN33),
    row<ZelProductInfo_DVR_Model160001>(15, 2, kProductNameN32),
    row<ZelProductInfo_DVR_Model190002>(16, 1, kProductNameN31),
    row<ZelProductInfo_DVR_Model190001>(16, 2, kProductNameN45),
    row<ZelProductInfo_DVR_Model60001, true>(18, 1, kProductNameN30),
    row<ZelProductInfo_DVR_Model60002>(18, 2, kProductNameN29),
    row<ZelProductInfo_DVR_Model60003, true>(18, 3, kProductNameN28),
    row<ZelProductInfo_DVR_Model60004, true>(18, 4, kProductNameN27),
    row<ZelProductInfo_DVR_Model60005>(18, 5, kProductNameN26),
    row<ZelProductInfo_DVR_Model60006>(18, 6, kProductNameN25),
    row<ZelProductInfo_DVR_Model60007, true>(18, 7, kProductNameN24),
    row<ZelProductInfo_DVR_Model60008, true>(18, 8, kProductNameN23),
    row<ZelProductInfo_DVR_Model60009, true>(18, 9, kProductNameN22),
    row<ZelProductInfo_DVR_Model60002>(18, 10, kProductNameN21),
    row<ZelProductInfo_DVR_Model60001, false>(18, 11, kProductNameN20),
    row<ZelProductInfo_DVR_Model60010, true>(18, 12, kProductNameN19),
    row<ZelProductInfo_DVR_Model60011, true>(18, 13, kProductNameN18),
    row<ZelProductInfo_DVR_Model60013, true>(18, 15, kProductNameN17),
    row<ZelProductInfo_DVR_Model60012, true>(18, 16, kProductNameN16),
    row<ZelProductInfo_DVR_Model60016, true>(18, 18, kProductNameN15),
    row<ZelProductInfo_VideoServer_Model20003>(19, 2, kProductNameN3),
    row<ZelProductInfo_VideoServer_Model20004>(19, 3, kProductNameN2),
    row<ZelProductInfo_Keyboard_Model80001>(21, 1, kProductNameN1),
    row<ZelProductInfo_DVR_Model90001, false>(26, 1, kProductNameN14),
    row<ZelProductInfo_DVR_Model90001, true>(26, 4, kProductNameN13),
    row<ZelProductInfo_DVR_Model110001, false>(27, 1, kProductNameN12),
    row<ZelProductInfo_DVR_Model111001, true, false>(28, 1, 4, kProductNameN8),
    row<ZelProductInfo_DVR_Model111002, true, false>(28, 5, 8, kProductNameN10),
    row<ZelProductInfo_DVR_Model111001, false, false>(28, 9, 12, kProductNameN9),
    row<ZelProductInfo_DVR_Model111002, false, false>(28, 13, 16, kProductNameN11),
    row<ZelProductInfo_DVR_Model120001>(29, 1, kProductNameN7),
    row<ZelProductInfo_DVR_Model120002>(29, 2, kProductNameN6),
    row<ZelProductInfo_DVR_Model111201>(31, 2, kProductNameN5),
    row<ZelProductInfo_DVR_Model111202>(31, 3, kProductNameN4),
};

} // namespace

std::unique_ptr<ZelProductInfo> VersionInfo::createProductInfo() const
{
    for (const LegacyProductRow& r : kLegacyProducts) {
        if (r.type == _type && r.firstModel <= _model && _model <= r.lastModel) {
            // OEM code 0 is passed regardless of _oem.
            std::unique_ptr<ZelProductInfo> product = r.create(0, ZelString(r.name));
            adjustCapabilities(*product);
            return product;
        }
    }
    return nullptr;
}

void VersionInfo::adjustCapabilities(ZelProductInfo& product) const
{
    using namespace CatalogEdit;
    // A product that is not remote-accessable is returned unchanged. Only when the second cast
    // also succeeds do the video-server flags and the firmware checks run.
    auto* accessable = dynamic_cast<ZelProductInfo_RemoteAccessable*>(&product);
    if (accessable == nullptr)
        return;
    set(accessable->_remoteAccessableCaps, {1, 3, 4, 12, 13, 14}, 0);
    set(accessable->_characterSetCaps, 1, 0);

    auto* p = dynamic_cast<ZelProductInfo_VideoServer*>(&product);
    if (p == nullptr)
        return;
    set(p->_remoteAdminCaps, {4, 5, 6, 7, 8}, 0);
    set(p->_remoteWatchCaps, 6, 0);
    set(p->_remoteClipCopyCaps, 6, 0);
    set(p->_textInSearchCaps, {2, 3}, 0);
    if (_type == 16) {
        p->_remoteSearchCaps._searchCodes.insert(200005);
        p->_eventCaps._eventCodes.insert(200005);
    }

    // Both are -1 when the version text cannot be parsed, which makes newFirmware false for every
    // type.
    const i32 major = majorVersion();
    const i32 minor = minorVersion();
    bool newFirmware = false;
    // Thresholds differ by type. "0203" counts as new for type 15 and for the other types, but not
    // for type 16, which needs major 3 with minor above 2, or major above 3. "0202" is old for all
    // types and "0400" is new for all.
    if (_type == 15)
        newFirmware = ((major == 2 || major == 3) && minor > 2) || major > 3;
    else if (_type == 16)
        newFirmware = (major == 3 && minor > 2) || major > 3;
    else
        newFirmware = (major == 2 && minor > 2) || major > 2;

    // Tag 1 can only be lowered: a set tag becomes newFirmware, and a clear one stays clear.
    if (p->_remoteAdminCaps._tag1)
        p->_remoteAdminCaps._tag1 = newFirmware;
    // Tag 2 is touched only when it is 2, dropping to 1 on old firmware; any other value is left
    // as it is.
    if (p->_remoteAdminCaps._tag2 == 2)
        p->_remoteAdminCaps._tag2 = newFirmware ? 2 : 1;

    // The type 15 branch also runs when the version cannot be parsed, since -1 is below 2.
    if (_type == 12)
        insertCodec(p->_videoCodecInfo, 2, true);
    else if (_type == 15 && major < 2)
        insertCodec(p->_videoCodecInfo, 3, true);
}

} // namespace Tavo
