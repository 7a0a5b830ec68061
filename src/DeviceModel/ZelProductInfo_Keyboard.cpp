/*
 * Builds the type 4 keyboard on the remote-accessible base and writes its own defaults into the
 * inherited records. It then appends a function record under key 60 and a remote-admin record
 * under key 61 after the base's keys 40 and 41, in both forms. Each override runs the base first,
 * and the stream form depends on that order when it is read back.
 */
#include "DeviceModel/ZelProductInfo_Keyboard.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

namespace {
enum Key : u8 { KeyFunction = 60, KeyRemoteAdmin = 61 };
}

ZelProductInfo_Keyboard::FunctionCaps::FunctionCaps() = default;
ZelProductInfo_Keyboard::FunctionCaps::~FunctionCaps() = default;

ZelProductInfo_Keyboard::ZelProductInfo_Keyboard(u32 vendor, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_RemoteAccessable(4, vendor, model, oem, name)
{
    // Assigning a fresh record drops anything set during base construction, so tags 2 and 5 are
    // the only changes from the record's defaults.
    _remoteAccessableCaps = ZelProductInfoCaps::RemoteAccessableCaps();
    _remoteAccessableCaps._tag2 = true;
    _remoteAccessableCaps._tag5 = true;
    _characterSetCaps._tag1 = 0;

    // Tag 12 keeps its default.
    _remoteAdminCaps._tag1 = false;
    // Every remote-admin tag listed is assigned explicitly, whatever its default; tag 2 takes 2
    // and tag 15 takes 5.
    _remoteAdminCaps._tag2 = 2;
    _remoteAdminCaps._tag3 = false;
    _remoteAdminCaps._tag4 = true;
    _remoteAdminCaps._tag5 = false;
    _remoteAdminCaps._tag6 = false;
    _remoteAdminCaps._tag7 = 0;
    _remoteAdminCaps._tag8 = 0;
    _remoteAdminCaps._tag15 = 5;
}

ZelProductInfo_Keyboard::~ZelProductInfo_Keyboard() = default;

void ZelProductInfo_Keyboard::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo_RemoteAccessable::writeCaps(archive);
    // Function first, then remote admin; the stream overloads below keep the same pair order.
    archive.writeObject(KeyFunction, _functionCaps);
    archive.writeObject(KeyRemoteAdmin, _remoteAdminCaps);
}

void ZelProductInfo_Keyboard::writeCaps(ZelStream& stream) const
{
    ZelProductInfo_RemoteAccessable::writeCaps(stream);
    _functionCaps.writeTo(stream);
    _remoteAdminCaps.writeTo(stream);
}

void ZelProductInfo_Keyboard::readCaps(ZelArchive& archive)
{
    ZelProductInfo_RemoteAccessable::readCaps(archive);
    archive.readObject(KeyFunction, _functionCaps);
    archive.readObject(KeyRemoteAdmin, _remoteAdminCaps);
}

void ZelProductInfo_Keyboard::readCaps(ZelStream& stream)
{
    ZelProductInfo_RemoteAccessable::readCaps(stream);
    _functionCaps.readFrom(stream);
    _remoteAdminCaps.readFrom(stream);
}

} // namespace Tavo
