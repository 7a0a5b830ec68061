/*
 * Serializes the ONVIF camera's six capability groups in two forms. The archive form writes each
 * field under a numeric tag and places the product's groups under keys 100 to 105, after the
 * IP-camera base caps. The stream form writes the same fields without tags, so every readFrom must
 * consume fields in exactly the order its writeTo produced them. In the stream, booleans are one
 * byte each, signed integers travel as their u32 bit pattern, and list counts pass through
 * bounding helpers before any element is read. Both readCaps paths end with applyLoadCorrections,
 * so a product loaded either way gets the same watch and media adjustments.
 */
#include "DeviceModel/Catalog/ZelProductInfo_ONVIF_NVT.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

namespace {

// Archive keys for the six groups. The stream form does not use them and relies on the order in
// writeCaps instead.
enum Key : u8 {
    KeyAnalytics = 100,
    KeyDevice = 101,
    KeyEvent = 102,
    KeyImaging = 103,
    KeyMedia = 104,
    KeyPtz = 105,
};

// The smallest stream form of a string: its u16 byte length.
constexpr u32 kMinStringStreamSize = 2;
// A version travels as two u32.
constexpr u32 kVersionStreamSize = 8;

void writeFlag(ZelStream& stream, bool flag)
{
    stream.writeUInt8(flag ? 1 : 0);
}

// Any nonzero byte reads as true, so a stored 2 comes back as true and is written out again as 1.
bool readFlag(ZelStream& stream)
{
    return stream.readUInt8() != 0;
}

} // namespace

using OnvifSystemCaps = ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifSystemCaps;
using OnvifVersion = OnvifSystemCaps::OnvifVersion;

// Tag i + 1 holds _flags[i]: for N = 5 the flags go under tags 1 to 5.
template <std::size_t N> void ZelProductInfo_ONVIF_NVT::OnvifFlagRecord<N>::writeTo(ZelArchive& archive) const
{
    for (std::size_t i = 0; i < N; ++i)
        archive.writeBool(static_cast<u8>(i + 1), _flags[i]);
}

template <std::size_t N> void ZelProductInfo_ONVIF_NVT::OnvifFlagRecord<N>::readFrom(ZelArchive& archive)
{
    for (std::size_t i = 0; i < N; ++i)
        archive.readBool(static_cast<u8>(i + 1), _flags[i]);
}

// The stream form is just the N bytes with no count, so reader and writer must agree on N.
template <std::size_t N> void ZelProductInfo_ONVIF_NVT::OnvifFlagRecord<N>::writeTo(ZelStream& stream) const
{
    for (bool flag : _flags)
        writeFlag(stream, flag);
}

template <std::size_t N> void ZelProductInfo_ONVIF_NVT::OnvifFlagRecord<N>::readFrom(ZelStream& stream)
{
    for (bool& flag : _flags)
        flag = readFlag(stream);
}

// The members are defined in this file, not in the header, so each N in use needs an explicit
// instantiation. These cover the streaming (3), network (5) and security (7) records, and any
// other N would fail to link.
template class ZelProductInfo_ONVIF_NVT::OnvifFlagRecord<3>;
template class ZelProductInfo_ONVIF_NVT::OnvifFlagRecord<5>;
template class ZelProductInfo_ONVIF_NVT::OnvifFlagRecord<7>;

// --- analytics

ZelProductInfo_ONVIF_NVT::OnvifAnalyticsCaps::OnvifAnalyticsCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifAnalyticsCaps::~OnvifAnalyticsCaps() = default;

void ZelProductInfo_ONVIF_NVT::OnvifAnalyticsCaps::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _address);
    archive.writeBool(2, _ruleSupport);
    archive.writeBool(3, _analyticsModuleSupport);
}

void ZelProductInfo_ONVIF_NVT::OnvifAnalyticsCaps::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _address);
    archive.readBool(2, _ruleSupport);
    archive.readBool(3, _analyticsModuleSupport);
}

void ZelProductInfo_ONVIF_NVT::OnvifAnalyticsCaps::writeTo(ZelStream& stream) const
{
    _address.writeTo(stream);
    writeFlag(stream, _ruleSupport);
    writeFlag(stream, _analyticsModuleSupport);
}

void ZelProductInfo_ONVIF_NVT::OnvifAnalyticsCaps::readFrom(ZelStream& stream)
{
    _address.readFrom(stream);
    _ruleSupport = readFlag(stream);
    _analyticsModuleSupport = readFlag(stream);
}

// --- device

ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifNetworkCaps::OnvifNetworkCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifNetworkCaps::~OnvifNetworkCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifSecurityCaps::OnvifSecurityCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifSecurityCaps::~OnvifSecurityCaps() = default;

OnvifVersion::OnvifVersion(i32 major, i32 minor)
    : _major(major)
    , _minor(minor)
{
}

OnvifVersion::~OnvifVersion() = default;

// Compares majors first and minors only on a tie: (2, 10) < (3, 0) is true, while (2, 10) < (2, 4)
// is false. As the ordering of _versions, it also decides which versions count as duplicates.
bool OnvifVersion::operator<(const OnvifVersion& other) const
{
    return _major != other._major ? _major < other._major : _minor < other._minor;
}

bool OnvifVersion::operator==(const OnvifVersion& other) const
{
    return _major == other._major && _minor == other._minor;
}

void OnvifVersion::writeTo(ZelArchive& archive) const
{
    archive.writeInt32(1, _major);
    archive.writeInt32(2, _minor);
}

void OnvifVersion::readFrom(ZelArchive& archive)
{
    archive.readInt32(1, _major);
    archive.readInt32(2, _minor);
}

// The signed parts go out as their u32 bit pattern, so -1 is written as 0xFFFFFFFF and the
// reader's cast turns it back into -1.
void OnvifVersion::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(static_cast<u32>(_major));
    stream.writeUInt32(static_cast<u32>(_minor));
}

void OnvifVersion::readFrom(ZelStream& stream)
{
    _major = static_cast<i32>(stream.readUInt32());
    _minor = static_cast<i32>(stream.readUInt32());
}

OnvifSystemCaps::OnvifSystemCaps() = default;
OnvifSystemCaps::~OnvifSystemCaps() = default;

// Flags go under tags 1 to 6 in array order, followed by the versions under tag 7 in ascending set
// order.
void OnvifSystemCaps::writeTo(ZelArchive& archive) const
{
    for (std::size_t i = 0; i < _flags.size(); ++i)
        archive.writeBool(static_cast<u8>(i + 1), _flags[i]);
    archive.writeObjects(7, _versions.begin(), _versions.end());
}

void OnvifSystemCaps::readFrom(ZelArchive& archive)
{
    for (std::size_t i = 0; i < _flags.size(); ++i)
        archive.readBool(static_cast<u8>(i + 1), _flags[i]);
    // Cleared first, so a zero count leaves the set empty instead of keeping earlier versions.
    _versions.clear();
    // Every writer puts the array here, empty or not: a record without it is the archive's
    // missing-item error, not an empty set.
    const u32 count = readBoundedObjectCount(archive, 7);
    if (count == 0)
        return;
    // The versions are read into a vector first because a set cannot be filled in place.
    std::vector<OnvifVersion> versions(count);
    archive.readObjects(7, versions.data(), 0, 0);
    // Duplicates collapse here: a stored list of (1, 0), (1, 0), (2, 0) loads as two versions.
    _versions.insert(versions.begin(), versions.end());
}

void OnvifSystemCaps::writeTo(ZelStream& stream) const
{
    for (bool flag : _flags)
        writeFlag(stream, flag);
    // Writes the count, then each version as 8 bytes in ascending order; a set of three takes 4 +
    // 24 bytes.
    stream.writeUInt32(static_cast<u32>(_versions.size()));
    for (const OnvifVersion& version : _versions)
        version.writeTo(stream);
}

void OnvifSystemCaps::readFrom(ZelStream& stream)
{
    for (bool& flag : _flags)
        flag = readFlag(stream);
    _versions.clear();
    // Passes the 8-byte size of one version as the per-element size for the bound.
    const u32 count = readBoundedCount(stream, kVersionStreamSize);
    for (u32 i = 0; i < count; ++i) {
        OnvifVersion version;
        version.readFrom(stream);
        _versions.insert(version);
    }
}

ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifIoCaps::OnvifIoCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifIoCaps::~OnvifIoCaps() = default;

void ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifIoCaps::writeTo(ZelArchive& archive) const
{
    archive.writeInt32(1, _inputConnectors);
    archive.writeInt32(2, _relayOutputs);
}

void ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifIoCaps::readFrom(ZelArchive& archive)
{
    archive.readInt32(1, _inputConnectors);
    archive.readInt32(2, _relayOutputs);
}

void ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifIoCaps::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(static_cast<u32>(_inputConnectors));
    stream.writeUInt32(static_cast<u32>(_relayOutputs));
}

void ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifIoCaps::readFrom(ZelStream& stream)
{
    _inputConnectors = static_cast<i32>(stream.readUInt32());
    _relayOutputs = static_cast<i32>(stream.readUInt32());
}

ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::OnvifDeviceCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::~OnvifDeviceCaps() = default;

void ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _address);
    archive.writeObject(2, _network);
    archive.writeObject(3, _system);
    archive.writeObject(4, _io);
    archive.writeObject(5, _security);
    archive.writeUInt8(6, _tag6);
    archive.writeUInt8(7, _tag7);
    archive.writeUInt8(8, _tag8);
}

void ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _address);
    archive.readObject(2, _network);
    archive.readObject(3, _system);
    archive.readObject(4, _io);
    archive.readObject(5, _security);
    archive.readUInt8(6, _tag6);
    archive.readUInt8(7, _tag7);
    archive.readUInt8(8, _tag8);
}

void ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::writeTo(ZelStream& stream) const
{
    _address.writeTo(stream);
    _network.writeTo(stream);
    _system.writeTo(stream);
    _io.writeTo(stream);
    _security.writeTo(stream);
    stream.writeUInt8(_tag6);
    stream.writeUInt8(_tag7);
    stream.writeUInt8(_tag8);
}

// Reads in the writer's order: address, network, system, io, security, then the three bytes. A
// change to one side must be made to the other as well.
void ZelProductInfo_ONVIF_NVT::OnvifDeviceCaps::readFrom(ZelStream& stream)
{
    _address.readFrom(stream);
    _network.readFrom(stream);
    _system.readFrom(stream);
    _io.readFrom(stream);
    _security.readFrom(stream);
    _tag6 = stream.readUInt8();
    _tag7 = stream.readUInt8();
    _tag8 = stream.readUInt8();
}

// --- events

ZelProductInfo_ONVIF_NVT::OnvifEventCaps::OnvifEventCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifEventCaps::~OnvifEventCaps() = default;

void ZelProductInfo_ONVIF_NVT::OnvifEventCaps::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _address);
    archive.writeBool(2, _subscriptionPolicySupport);
    archive.writeBool(3, _pullPointSupport);
    archive.writeBool(4, _pausableSubscriptionManagerSupport);
    archive.writeObjects(5, _tag5.begin(), _tag5.end());
    archive.writeBool(6, _tag6);
}

void ZelProductInfo_ONVIF_NVT::OnvifEventCaps::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _address);
    archive.readBool(2, _subscriptionPolicySupport);
    archive.readBool(3, _pullPointSupport);
    archive.readBool(4, _pausableSubscriptionManagerSupport);
    // Tag 5 is optional here, unlike tag 7 of the system caps. When it is absent, the list keeps
    // whatever it held before this call.
    if (archive.hasItem(5)) {
        // Read aside, as the stream form does: a bad element leaves the list as it was.
        const u32 count = readBoundedObjectCount(archive, 5);
        std::vector<ZelString> texts(count);
        // A zero count skips readObjects, and the swap then empties the list.
        if (count != 0)
            archive.readObjects(5, texts.data(), 0, 0);
        _tag5.swap(texts);
    }
    archive.readBool(6, _tag6);
}

void ZelProductInfo_ONVIF_NVT::OnvifEventCaps::writeTo(ZelStream& stream) const
{
    _address.writeTo(stream);
    writeFlag(stream, _subscriptionPolicySupport);
    writeFlag(stream, _pullPointSupport);
    writeFlag(stream, _pausableSubscriptionManagerSupport);
    // The count is written as u32, but the reader treats it as signed.
    stream.writeUInt32(static_cast<u32>(_tag5.size()));
    for (const ZelString& text : _tag5)
        text.writeTo(stream);
    writeFlag(stream, _tag6);
}

void ZelProductInfo_ONVIF_NVT::OnvifEventCaps::readFrom(ZelStream& stream)
{
    _address.readFrom(stream);
    _subscriptionPolicySupport = readFlag(stream);
    _pullPointSupport = readFlag(stream);
    _pausableSubscriptionManagerSupport = readFlag(stream);
    const i32 signedCount = static_cast<i32>(stream.readUInt32());
    // A count with the top bit set, such as 0x80000000, reads as negative and is taken as 0. The
    // list then loads empty, and the next byte is read as tag 6.
    const u32 count = signedCount < 0 ? 0 : static_cast<u32>(signedCount);
    // Each string needs at least its 2-byte length, so count times 2 bytes must remain: 1000
    // strings need 2000 bytes. The product is formed in u64 and checked before the vector is
    // sized.
    requireRemaining(stream, static_cast<u64>(count) * kMinStringStreamSize);
    std::vector<ZelString> texts(count);
    for (ZelString& text : texts)
        text.readFrom(stream);
    // The old list is replaced only after every string has been read into the new vector.
    _tag5.swap(texts);
    _tag6 = readFlag(stream);
}

// --- imaging, PTZ, media

void ZelProductInfo_ONVIF_NVT::OnvifAddressCaps::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _address);
}

void ZelProductInfo_ONVIF_NVT::OnvifAddressCaps::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _address);
}

void ZelProductInfo_ONVIF_NVT::OnvifAddressCaps::writeTo(ZelStream& stream) const
{
    _address.writeTo(stream);
}

void ZelProductInfo_ONVIF_NVT::OnvifAddressCaps::readFrom(ZelStream& stream)
{
    _address.readFrom(stream);
}

ZelProductInfo_ONVIF_NVT::OnvifImagingCaps::OnvifImagingCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifImagingCaps::~OnvifImagingCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifPtzCaps::OnvifPtzCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifPtzCaps::~OnvifPtzCaps() = default;

ZelProductInfo_ONVIF_NVT::OnvifMediaCaps::OnvifRealTimeStreamingCaps::OnvifRealTimeStreamingCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifMediaCaps::OnvifRealTimeStreamingCaps::~OnvifRealTimeStreamingCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifMediaCaps::OnvifMediaCaps() = default;
ZelProductInfo_ONVIF_NVT::OnvifMediaCaps::~OnvifMediaCaps() = default;

// _tag3 is stored as it stands; a 0 read back is later replaced by applyLoadCorrections.
void ZelProductInfo_ONVIF_NVT::OnvifMediaCaps::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _address);
    archive.writeObject(2, _streaming);
    archive.writeUInt8(3, _tag3);
}

void ZelProductInfo_ONVIF_NVT::OnvifMediaCaps::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _address);
    archive.readObject(2, _streaming);
    archive.readUInt8(3, _tag3);
}

void ZelProductInfo_ONVIF_NVT::OnvifMediaCaps::writeTo(ZelStream& stream) const
{
    _address.writeTo(stream);
    _streaming.writeTo(stream);
    stream.writeUInt8(_tag3);
}

void ZelProductInfo_ONVIF_NVT::OnvifMediaCaps::readFrom(ZelStream& stream)
{
    _address.readFrom(stream);
    _streaming.readFrom(stream);
    _tag3 = stream.readUInt8();
}

// --- the product

ZelProductInfo_ONVIF_NVT::ZelProductInfo_ONVIF_NVT(const ZelString& name)
    : ZelProductInfo_IpCamera(kVendor, kModel, kOem, name)
{
}

ZelProductInfo_ONVIF_NVT::ZelProductInfo_ONVIF_NVT(const ZelProductInfo_ONVIF_NVT& other) = default;
ZelProductInfo_ONVIF_NVT::~ZelProductInfo_ONVIF_NVT() = default;

// Allocates with new through the member-wise copy constructor, so every capability group is copied
// along with the base.
ZelProductInfo_ONVIF_NVT* ZelProductInfo_ONVIF_NVT::copy() const
{
    return new ZelProductInfo_ONVIF_NVT(*this);
}

// Base caps come first, then keys 100 to 105 in group order.
void ZelProductInfo_ONVIF_NVT::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo_IpCamera::writeCaps(archive);
    archive.writeObject(KeyAnalytics, _analytics);
    archive.writeObject(KeyDevice, _device);
    archive.writeObject(KeyEvent, _event);
    archive.writeObject(KeyImaging, _imaging);
    archive.writeObject(KeyMedia, _media);
    archive.writeObject(KeyPtz, _ptz);
}

// Same order as the archive form but without keys; readCaps(ZelStream&) must read the groups in
// exactly this order.
void ZelProductInfo_ONVIF_NVT::writeCaps(ZelStream& stream) const
{
    ZelProductInfo_IpCamera::writeCaps(stream);
    _analytics.writeTo(stream);
    _device.writeTo(stream);
    _event.writeTo(stream);
    _imaging.writeTo(stream);
    _media.writeTo(stream);
    _ptz.writeTo(stream);
}

// Corrections run only after the whole record is read, since they compare values from the base
// caps and from the media group.
void ZelProductInfo_ONVIF_NVT::readCaps(ZelArchive& archive)
{
    ZelProductInfo_IpCamera::readCaps(archive);
    archive.readObject(KeyAnalytics, _analytics);
    archive.readObject(KeyDevice, _device);
    archive.readObject(KeyEvent, _event);
    archive.readObject(KeyImaging, _imaging);
    archive.readObject(KeyMedia, _media);
    archive.readObject(KeyPtz, _ptz);
    applyLoadCorrections();
}

void ZelProductInfo_ONVIF_NVT::readCaps(ZelStream& stream)
{
    ZelProductInfo_IpCamera::readCaps(stream);
    _analytics.readFrom(stream);
    _device.readFrom(stream);
    _event.readFrom(stream);
    _imaging.readFrom(stream);
    _media.readFrom(stream);
    _ptz.readFrom(stream);
    applyLoadCorrections();
}

// A media tag 3 of 0 becomes 1 when the name contains the phrase below, compared without case, and
// 3 otherwise, which is the value a new OnvifMediaCaps starts with. Any nonzero value, such as 2,
// is kept.
void ZelProductInfo_ONVIF_NVT::applyLoadCorrections()
{
    // A loaded product with search tag 2 equal to 1 always ends up with watch tag 7 nonzero; any
    // other combination stays as read.
    if (_remoteSearchCaps._tag2 == 1 && _remoteWatchCaps._tag7 == 0)
        _remoteWatchCaps._tag7 = 1;
    // Some of one maker's cameras need the other media mode; the name is all that tells them.
    if (_media._tag3 == 0)
        _media._tag3 = name().findNoCase(ZelString(u"panasonic wv")) >= 0 ? 1 : 3;
}

} // namespace Tavo
