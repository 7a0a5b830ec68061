/*
 * Builds the capability presets of the software services, reads and writes the records that the
 * admin and recording record holders add, and lists the factory rows for every service code. The
 * root's defaults constructor runs preset S. The constructors of the header's templates call the
 * role and platform presets with the OEM code. Every writeCaps and readCaps override calls the
 * root's version first and then handles its own records, so the base records come first in both
 * the archive and the stream form.
 */
#include "DeviceModel/Catalog/ServiceProducts.h"

#include "ZelFoundation/ZelArchive.h"

#include <initializer_list>

namespace Tavo {

using namespace CatalogEdit;

namespace {

// KeyAdmin and KeySearch share 80. The admin record is held only by ServiceAdminMembers and the
// search record only by ServiceRecordingMembers, and no class here derives from both, so one
// archive never has both records under key 80.
enum Key : u8 { KeyAdmin = 80, KeySearch = 80, KeyClipCopy = 81, KeyEvent = 82, KeyArchive = 83 };

// The OEM code for which presetRecording, presetBackup and the network platform preset add code
// 1000000 to the search and event sets.
constexpr u32 kOemWithCode1000000 = 110;

// S: service access.
void presetServiceAccess(ZelProductInfo_RemoteAccessable& p)
{
    // The two lists cover tags 1 to 14 once each: 1, 5 and 11 in the first list and every other
    // tag in the second.
    flags(p._remoteAccessableCaps, {1, 5, 11}, {2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14});
    set(p._characterSetCaps, 1, 1);
}

// The search and event code sets, the same in both records.
void setCodes(ServiceRecordingMembers& p, std::initializer_list<u32> codes, bool addCode1000000)
{
    assign(p._remoteSearchCaps._searchCodes, codes);
    if (addCode1000000)
        insert(p._remoteSearchCaps._searchCodes, {1000000});
    // The copy is made after the optional insert, so the event set always matches the search set,
    // 1000000 included. For example, OEM 110 with codes {1, 100} gives both sets 1, 100 and
    // 1000000.
    p._eventCaps._eventCodes = p._remoteSearchCaps._searchCodes;
}

// Sets the search tags that every recording-type preset shares and sets the event record's _tag2
// to 2. Tag 8 comes from the caller: 1 for presetRecording and the platform presets, 0 for
// presetBackup.
void searchBasics(ServiceRecordingMembers& p, u32 tag8)
{
    set(p._remoteSearchCaps, 1, 3);
    set(p._remoteSearchCaps, 2, 1);
    set(p._remoteSearchCaps, 3, 2);
    flags(p._remoteSearchCaps, {6}, {4, 5});
    set(p._remoteSearchCaps, 8, tag8);
    p._eventCaps._tag2 = 2;
}

// The body shared by both platform recording presets. Compared with presetRecording, its code set
// lacks 120, 300, 1000010 and 1000011, its clip copy lists move 5 and 7 from the first list to the
// second, and it leaves _remoteArchiveCaps untouched.
void presetPlatformRecording(ServiceRecordingMembers& p, bool addCode1000000)
{
    searchBasics(p, 1);
    setCodes(p, {1, 100, 104, 201, 203, 205, 500000}, addCode1000000);
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 6, 8, 9}, {4, 5, 7});
}

} // namespace

// Sets tags 1 to 8 to 0 and tag 15 to 1. The OEM code is ignored.
void presetAdmin(ServiceAdminMembers& p, u32)
{
    set(p._remoteAdminCaps, {1, 2, 3, 4, 5, 6, 7, 8}, 0);
    set(p._remoteAdminCaps, 15, 1);
}

// Has the largest code set and is the only preset with code 300. It sets archive tag 1 to 2.
void presetRecording(ServiceRecordingMembers& p, u32 oem)
{
    searchBasics(p, 1);
    setCodes(p, {1, 100, 104, 120, 201, 203, 205, 300, 500000, 1000010, 1000011}, oem == kOemWithCode1000000);
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 5, 6, 7, 8, 9}, {4});
    set(p._remoteArchiveCaps, 1, 2);
}

// Differs from presetRecording in four places: search tag 8 is 0, code 300 is absent, clip copy
// tag 5 is in the second list, and archive tag 1 is 0.
void presetBackup(ServiceRecordingMembers& p, u32 oem)
{
    searchBasics(p, 0);
    setCodes(p, {1, 100, 104, 120, 201, 203, 205, 500000, 1000010, 1000011}, oem == kOemWithCode1000000);
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 6, 7, 8, 9}, {4, 5});
    set(p._remoteArchiveCaps, 1, 0);
}

// Writes nonzero values to tags 2, 6 and 7, which presetAdmin sets to 0. Tag 15 and the zeroed
// tags 1, 3, 4, 5 and 8 match presetAdmin.
void presetPlatformAdmin(ServiceAdminMembers& p, u32)
{
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, 6, 1);
    set(p._remoteAdminCaps, 7, 1);
    set(p._remoteAdminCaps, 15, 1);
    set(p._remoteAdminCaps, {1, 3, 4, 5, 8}, 0);
}

// Ignores the OEM code, so code 1000000 is never added.
void presetPlatformRecordingHybrid(ServiceRecordingMembers& p, u32)
{
    presetPlatformRecording(p, false);
}

void presetPlatformRecordingNetwork(ServiceRecordingMembers& p, u32 oem)
{
    presetPlatformRecording(p, oem == kOemWithCode1000000);
}

ZelProductInfo_Orvath_Service::ZelProductInfo_Orvath_Service(u32 oem, const ZelString& name)
    : ZelProductInfo_RemoteAccessable(10000, 1, 30000, oem, name)
{
}

ZelProductInfo_Orvath_Service::ZelProductInfo_Orvath_Service(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_RemoteAccessable(10000, 1, 30000, oem, name)
{
    // Every template constructor reaches this constructor first, so the given code is always
    // second in the list and S is always the first preset to run.
    appendModelCode(model);
    presetServiceAccess(*this);
}

ZelProductInfo_Orvath_Service::~ZelProductInfo_Orvath_Service() = default;

// Returns a bare root object. ServiceRole and ServicePlatform override copy again for their
// classes.
ZelProductInfo* ZelProductInfo_Orvath_Service::copy() const
{
    return new ZelProductInfo_Orvath_Service(*this);
}

ServiceAdminMembers::ServiceAdminMembers(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_Orvath_Service(kCatalogDefaults, model, oem, name)
{
}

ServiceAdminMembers::~ServiceAdminMembers() = default;

void ServiceAdminMembers::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo_Orvath_Service::writeCaps(archive);
    // The stream form has no key, so readCaps(ZelStream&) has to read the records in the order
    // they are written here.
    archive.writeObject(KeyAdmin, _remoteAdminCaps);
}

void ServiceAdminMembers::writeCaps(ZelStream& stream) const
{
    ZelProductInfo_Orvath_Service::writeCaps(stream);
    _remoteAdminCaps.writeTo(stream);
}

void ServiceAdminMembers::readCaps(ZelArchive& archive)
{
    ZelProductInfo_Orvath_Service::readCaps(archive);
    archive.readObject(KeyAdmin, _remoteAdminCaps);
}

void ServiceAdminMembers::readCaps(ZelStream& stream)
{
    ZelProductInfo_Orvath_Service::readCaps(stream);
    _remoteAdminCaps.readFrom(stream);
}

ServiceRecordingMembers::ServiceRecordingMembers(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_Orvath_Service(kCatalogDefaults, model, oem, name)
{
}

ServiceRecordingMembers::~ServiceRecordingMembers() = default;

void ServiceRecordingMembers::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo_Orvath_Service::writeCaps(archive);
    archive.writeObject(KeySearch, _remoteSearchCaps);
    archive.writeObject(KeyClipCopy, _remoteClipCopyCaps);
    archive.writeObject(KeyEvent, _eventCaps);
    archive.writeObject(KeyArchive, _remoteArchiveCaps);
}

void ServiceRecordingMembers::writeCaps(ZelStream& stream) const
{
    ZelProductInfo_Orvath_Service::writeCaps(stream);
    // The stream order is search, clip copy, event. readCaps(ZelStream&) reads in this same order.
    _remoteSearchCaps.writeTo(stream);
    _remoteClipCopyCaps.writeTo(stream);
    _eventCaps.writeTo(stream);
}

// Key 83 is deliberately not read (see the class).
void ServiceRecordingMembers::readCaps(ZelArchive& archive)
{
    ZelProductInfo_Orvath_Service::readCaps(archive);
    archive.readObject(KeySearch, _remoteSearchCaps);
    archive.readObject(KeyClipCopy, _remoteClipCopyCaps);
    archive.readObject(KeyEvent, _eventCaps);
}

void ServiceRecordingMembers::readCaps(ZelStream& stream)
{
    ZelProductInfo_Orvath_Service::readCaps(stream);
    // Reads in the write order. A record added to only one side would shift every record that
    // follows it.
    _remoteSearchCaps.readFrom(stream);
    _remoteClipCopyCaps.readFrom(stream);
    _eventCaps.readFrom(stream);
}

CatalogRows serviceProductRows()
{
    // Each row pairs 10000, the type code that the root passes to its base, with that class's
    // code.
    return {
        catalogRow<ZelProductInfo_Orvath_Service>(10000, 30000),
        catalogRow<ZelProductInfo_Orvath_FederationService>(10000, 30001),
        catalogRow<ZelProductInfo_Orvath_AdminService>(10000, 30011),
        catalogRow<ZelProductInfo_Orvath_AdminFailoverService>(10000, 30012),
        catalogRow<ZelProductInfo_Orvath_RecordingService>(10000, 30021),
        catalogRow<ZelProductInfo_Orvath_RecordingFailoverService>(10000, 30022),
        catalogRow<ZelProductInfo_Orvath_RecordingRedundantService>(10000, 30023),
        catalogRow<ZelProductInfo_Orvath_MonitoringService>(10000, 30031),
        catalogRow<ZelProductInfo_Orvath_MonitoringFailoverService>(10000, 30032),
        catalogRow<ZelProductInfo_Orvath_MonitoringFederationService>(10000, 30033),
        catalogRow<ZelProductInfo_Orvath_StreamingService>(10000, 30041),
        // The only code without a class of its own.
        catalogRow<ZelProductInfo_Orvath_StreamingService>(10000, 30091),
        catalogRow<ZelProductInfo_Orvath_BackupService>(10000, 30051),
        catalogRow<ZelProductInfo_Orvath_VideoWallService>(10000, 30061),
        catalogRow<ZelProductInfo_Orvath_AnalyticsService>(10000, 30071),
        catalogRow<ZelProductInfo_Tiberk_AdminService>(10000, 31011),
        catalogRow<ZelProductInfo_Tiberk_RecordingService>(10000, 31021),
        catalogRow<ZelProductInfo_Tiberk_MonitoringService>(10000, 31031),
        catalogRow<ZelProductInfo_Tiberk_StreamingService>(10000, 31041),
        catalogRow<ZelProductInfo_Tiberk_FederationService>(10000, 31051),
        catalogRow<ZelProductInfo_Gomrel_AdminService>(10000, 32011),
        catalogRow<ZelProductInfo_Gomrel_RecordingService>(10000, 32021),
        catalogRow<ZelProductInfo_Gomrel_MonitoringService>(10000, 32031),
        catalogRow<ZelProductInfo_Gomrel_StreamingService>(10000, 32041),
        catalogRow<ZelProductInfo_Amsvel_AdminService>(10000, 31111),
        catalogRow<ZelProductInfo_Amsvel_RecordingService>(10000, 31121),
        catalogRow<ZelProductInfo_Amsvel_MonitoringService>(10000, 31131),
        catalogRow<ZelProductInfo_Amsvel_StreamingService>(10000, 31141),
        catalogRow<ZelProductInfo_Amsvel_FederationService>(10000, 31151),
        catalogRow<ZelProductInfo_Horbek_AdminService>(10000, 31211),
        catalogRow<ZelProductInfo_Horbek_RecordingService>(10000, 31221),
        catalogRow<ZelProductInfo_Horbek_MonitoringService>(10000, 31231),
        catalogRow<ZelProductInfo_Horbek_StreamingService>(10000, 31241),
        catalogRow<ZelProductInfo_Horbek_FederationService>(10000, 31251),
        catalogRow<ZelProductInfo_Pelgar_AdminService>(10000, 32111),
        catalogRow<ZelProductInfo_Pelgar_RecordingService>(10000, 32121),
        catalogRow<ZelProductInfo_Pelgar_MonitoringService>(10000, 32131),
        catalogRow<ZelProductInfo_Pelgar_StreamingService>(10000, 32141),
        catalogRow<ZelProductInfo_Venrik_AdminService>(10000, 32211),
        catalogRow<ZelProductInfo_Venrik_RecordingService>(10000, 32221),
        catalogRow<ZelProductInfo_Venrik_MonitoringService>(10000, 32231),
        catalogRow<ZelProductInfo_Venrik_StreamingService>(10000, 32241),
        catalogRow<ZelProductInfo_Dabrov_AdminService>(10000, 32311),
        catalogRow<ZelProductInfo_Dabrov_RecordingService>(10000, 32321),
        catalogRow<ZelProductInfo_Dabrov_MonitoringService>(10000, 32331),
        catalogRow<ZelProductInfo_Dabrov_StreamingService>(10000, 32341),
        catalogRow<ZelProductInfo_Luxtor_AdminService>(10000, 32411),
        catalogRow<ZelProductInfo_Luxtor_RecordingService>(10000, 32421),
        catalogRow<ZelProductInfo_Luxtor_MonitoringService>(10000, 32431),
        catalogRow<ZelProductInfo_Luxtor_StreamingService>(10000, 32441),
    };
}

} // namespace Tavo
