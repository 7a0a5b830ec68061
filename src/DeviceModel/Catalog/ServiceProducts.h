/*
 * Declares the service classes as chains of root, role, platform and model, built from the
 * ServiceRole and ServicePlatform templates, with a record holder between the root and each admin
 * or recording role. Each template has a public value constructor and a protected defaults
 * constructor that passes kCatalogDefaults down, so every chain ends in the root's defaults
 * constructor, which appends the first own code and runs preset S. A role's preset runs only in
 * the role's value constructor, and a platform's preset only in the platform's defaults
 * constructor. A model therefore gets S and its platform preset but never its role preset.
 */
#pragma once
// The software services (type 10000, vendor 1): the service root, the generic services of each
// role, the platform services of the hybrid-recorder (Tiberk) and network-recorder (Gomrel)
// platforms, and the services of their models. Every class keeps its class on copy; every
// constructor in a chain appends its own code, so a model's list is
// [30000, role code, platform code, model code].
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/ZelProductInfoCaps/EventCaps.h"
#include "DeviceModel/ZelProductInfoCaps/RemoteAdminCaps.h"
#include "DeviceModel/ZelProductInfoCaps/RemoteArchiveCaps.h"
#include "DeviceModel/ZelProductInfoCaps/RemoteClipCopyCaps.h"
#include "DeviceModel/ZelProductInfoCaps/RemoteSearchCaps.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"

#include <cstddef>
#include <type_traits>

namespace Tavo {

// The root of every service chain. The record holders below extend the caps hooks of
// ZelProductInfo_RemoteAccessable.
class ZelProductInfo_Orvath_Service : public ZelProductInfo_RemoteAccessable {
public:
    // Model codes [30000]; no access flag set.
    ZelProductInfo_Orvath_Service(u32 oem, const ZelString& name);
    ~ZelProductInfo_Orvath_Service() override;

    // Returns a root object. Both templates override copy again, so only a bare root copies as
    // this class.
    ZelProductInfo* copy() const override;

protected:
    // Model codes [30000, model] and the service access preset.
    ZelProductInfo_Orvath_Service(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
};

// The member of the admin-type services (federation, admin, admin failover and their platforms
// and models): RemoteAdminCaps under key 80, after the remote-accessible records in both forms.
class ServiceAdminMembers : public ZelProductInfo_Orvath_Service {
public:
    ~ServiceAdminMembers() override;

    // Filled only by presetAdmin or presetPlatformAdmin. A platform's own value object runs
    // neither, so it keeps what the record's own constructor gives.
    ZelProductInfoCaps::RemoteAdminCaps _remoteAdminCaps; // key 80

protected:
    // Protected, so this holder exists only as the base of a role class.
    ServiceAdminMembers(CatalogDefaults, u32 model, u32 oem, const ZelString& name);

    void writeCaps(ZelArchive& archive) const override;
    // The stream form has no keys. readCaps(ZelStream&) has to consume exactly what this writes,
    // in the same order.
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;
};

// The members of the recording-type services (recording, its failover and redundant variants,
// backup, and the recording platforms and models), keys 80 to 83. The archive record is written
// under key 83 but never read, and is not part of the stream form: a peer's value is ignored and
// the constructor's stays, as older peers expect.
class ServiceRecordingMembers : public ZelProductInfo_Orvath_Service {
public:
    ~ServiceRecordingMembers() override;

    // Filled by searchBasics and setCodes. Every recording-type preset also copies its code set
    // into _eventCaps._eventCodes.
    ZelProductInfoCaps::RemoteSearchCaps _remoteSearchCaps; // key 80
    ZelProductInfoCaps::RemoteClipCopyCaps _remoteClipCopyCaps; // key 81
    // After any recording-type preset, its event codes equal the search codes and _tag2 is 2.
    ZelProductInfoCaps::EventCaps _eventCaps; // key 82
    // presetRecording sets tag 1 to 2 and presetBackup sets it to 0. The platform presets leave it
    // alone.
    ZelProductInfoCaps::RemoteArchiveCaps _remoteArchiveCaps; // key 83

protected:
    // Protected, so this holder exists only as the base of a role class.
    ServiceRecordingMembers(CatalogDefaults, u32 model, u32 oem, const ZelString& name);

    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    // Reads the three stream records in the order writeCaps(ZelStream&) writes them.
    void readCaps(ZelStream& stream) override;
};

// Presets, each given the OEM code passed to the constructor.
void presetAdmin(ServiceAdminMembers& product, u32 oem); // A
// Runs only in the value constructors of the three recording roles.
void presetRecording(ServiceRecordingMembers& product, u32 oem); // R
// Runs only in the backup role's value constructor.
void presetBackup(ServiceRecordingMembers& product, u32 oem); // K
// Runs in the defaults constructors of the Tiberk and Gomrel admin platforms and the Tiberk
// federation platform. It reaches their models but not the platforms' own value objects.
void presetPlatformAdmin(ServiceAdminMembers& product, u32 oem); // B
// Passes false to the shared body whatever the OEM code is.
void presetPlatformRecordingHybrid(ServiceRecordingMembers& product, u32 oem); // P, no OEM rule
void presetPlatformRecordingNetwork(ServiceRecordingMembers& product, u32 oem); // P with the OEM-110 rule

// A generic service of one role. Value constructor: the root's defaults constructor with Code,
// then Preset. Defaults constructor: the same without the preset, then the given code.
template <class Self, class Base, u32 Code, auto Preset> class ServiceRole : public Base {
public:
    // Example: Orvath_RecordingService(110, name) builds the list 30000, 30021 and runs S in the
    // root. presetRecording then adds 1000000 to the search and event codes.
    ServiceRole(u32 oem, const ZelString& name)
        : Base(kCatalogDefaults, Code, oem, name)
    {
        // With nullptr, decltype(Preset) is std::nullptr_t and the discarded branch is never
        // instantiated, so a role without a preset compiles with no call.
        if constexpr (!std::is_same_v<decltype(Preset), std::nullptr_t>)
            Preset(*this, oem);
    }

    // Self is the concrete class, so the cast and its copy constructor keep that class.
    // ServicePlatform overrides this again for its own Self.
    ZelProductInfo* copy() const override { return new Self(static_cast<const Self&>(*this)); }

protected:
    // Used only by platforms. Base gets this role's Code, then the platform's code is appended,
    // giving 30000, role code, platform code. Unlike the value constructor, this constructor never
    // runs Preset.
    ServiceRole(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
        : Base(kCatalogDefaults, Code, oem, name)
    {
        this->appendModelCode(model);
    }
};

// A platform service. Value constructor: its role's defaults constructor with Code, nothing more.
// Defaults constructor: the same, then the given code and the platform preset.
template <class Self, class Role, u32 Code, auto Preset> class ServicePlatform : public Role {
public:
    // Example: Tiberk_RecordingService(oem, name) yields 30000, 30021, 31021 with S only. Neither
    // presetRecording nor the hybrid preset runs, so its search, clip copy and archive records
    // keep what their constructors give.
    ServicePlatform(u32 oem, const ZelString& name)
        : Role(kCatalogDefaults, Code, oem, name)
    {
    }

    ZelProductInfo* copy() const override { return new Self(static_cast<const Self&>(*this)); }

protected:
    // Used by the models. The role's defaults constructor runs first, then the model code is
    // appended, then Preset. No role preset ran before it, so Preset starts from the records as S
    // left them.
    ServicePlatform(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
        : Role(kCatalogDefaults, Code, oem, name)
    {
        this->appendModelCode(model);
        // Runs after every code is appended. With nullptr, the branch compiles away just as in
        // ServiceRole.
        if constexpr (!std::is_same_v<decltype(Preset), std::nullptr_t>)
            Preset(*this, oem);
    }
};

// An admin-type role. Only its value constructor runs presetAdmin. The Tiberk federation platform
// builds on it.
class ZelProductInfo_Orvath_FederationService
    : public ServiceRole<ZelProductInfo_Orvath_FederationService, ServiceAdminMembers, 30001, &presetAdmin> {
public:
    using ServiceRole::ServiceRole;
};

// The base of both admin platforms. Their objects never run presetAdmin.
class ZelProductInfo_Orvath_AdminService
    : public ServiceRole<ZelProductInfo_Orvath_AdminService, ServiceAdminMembers, 30011, &presetAdmin> {
public:
    using ServiceRole::ServiceRole;
};

// No platform builds on this role, so presetAdmin reaches only its own value objects.
class ZelProductInfo_Orvath_AdminFailoverService
    : public ServiceRole<ZelProductInfo_Orvath_AdminFailoverService, ServiceAdminMembers, 30012,
          &presetAdmin> {
public:
    using ServiceRole::ServiceRole;
};

// The base of both recording platforms, whose objects skip presetRecording.
class ZelProductInfo_Orvath_RecordingService : public ServiceRole<ZelProductInfo_Orvath_RecordingService,
                                                   ServiceRecordingMembers, 30021, &presetRecording> {
public:
    using ServiceRole::ServiceRole;
};

// Carries the same preset and records as the recording role. Only the code, 30022, differs.
class ZelProductInfo_Orvath_RecordingFailoverService
    : public ServiceRole<ZelProductInfo_Orvath_RecordingFailoverService, ServiceRecordingMembers, 30022,
          &presetRecording> {
public:
    using ServiceRole::ServiceRole;
};

// Same as the failover variant, but with code 30023.
class ZelProductInfo_Orvath_RecordingRedundantService
    : public ServiceRole<ZelProductInfo_Orvath_RecordingRedundantService, ServiceRecordingMembers, 30023,
          &presetRecording> {
public:
    using ServiceRole::ServiceRole;
};

// Holds no extra records. Its value object and those of the platforms built on it carry only S.
class ZelProductInfo_Orvath_MonitoringService : public ServiceRole<ZelProductInfo_Orvath_MonitoringService,
                                                    ZelProductInfo_Orvath_Service, 30031, nullptr> {
public:
    using ServiceRole::ServiceRole;
};

// Root records only, with preset S and the code 30032.
class ZelProductInfo_Orvath_MonitoringFailoverService
    : public ServiceRole<ZelProductInfo_Orvath_MonitoringFailoverService, ZelProductInfo_Orvath_Service,
          30032, nullptr> {
public:
    using ServiceRole::ServiceRole;
};

// Root records only, with preset S and the code 30033.
class ZelProductInfo_Orvath_MonitoringFederationService
    : public ServiceRole<ZelProductInfo_Orvath_MonitoringFederationService, ZelProductInfo_Orvath_Service,
          30033, nullptr> {
public:
    using ServiceRole::ServiceRole;
};

// The base of both streaming platforms. The factory also uses this class for code 30091.
class ZelProductInfo_Orvath_StreamingService : public ServiceRole<ZelProductInfo_Orvath_StreamingService,
                                                   ZelProductInfo_Orvath_Service, 30041, nullptr> {
public:
    using ServiceRole::ServiceRole;
};

// Has the recording records, but its value object runs presetBackup instead of presetRecording.
class ZelProductInfo_Orvath_BackupService
    : public ServiceRole<ZelProductInfo_Orvath_BackupService, ServiceRecordingMembers, 30051, &presetBackup> {
public:
    using ServiceRole::ServiceRole;
};

// Root records only, with preset S and the code 30061.
class ZelProductInfo_Orvath_VideoWallService : public ServiceRole<ZelProductInfo_Orvath_VideoWallService,
                                                   ZelProductInfo_Orvath_Service, 30061, nullptr> {
public:
    using ServiceRole::ServiceRole;
};

// Root records only, with preset S and the code 30071.
class ZelProductInfo_Orvath_AnalyticsService : public ServiceRole<ZelProductInfo_Orvath_AnalyticsService,
                                                   ZelProductInfo_Orvath_Service, 30071, nullptr> {
public:
    using ServiceRole::ServiceRole;
};

// The platforms: the value constructor carries preset S only; the defaults constructor (used by
// the models) adds the platform preset.

class ZelProductInfo_Tiberk_AdminService
    : public ServicePlatform<ZelProductInfo_Tiberk_AdminService, ZelProductInfo_Orvath_AdminService, 31011,
          &presetPlatformAdmin> {
public:
    using ServicePlatform::ServicePlatform;
};

// Its value object runs no recording preset. Its models run presetPlatformRecordingHybrid.
class ZelProductInfo_Tiberk_RecordingService
    : public ServicePlatform<ZelProductInfo_Tiberk_RecordingService, ZelProductInfo_Orvath_RecordingService,
          31021, &presetPlatformRecordingHybrid> {
public:
    using ServicePlatform::ServicePlatform;
};

// The preset is nullptr, so this platform's value object and its models alike carry only S.
class ZelProductInfo_Tiberk_MonitoringService
    : public ServicePlatform<ZelProductInfo_Tiberk_MonitoringService, ZelProductInfo_Orvath_MonitoringService,
          31031, nullptr> {
public:
    using ServicePlatform::ServicePlatform;
};

class ZelProductInfo_Tiberk_StreamingService : public ServicePlatform<ZelProductInfo_Tiberk_StreamingService,
                                                   ZelProductInfo_Orvath_StreamingService, 31041, nullptr> {
public:
    using ServicePlatform::ServicePlatform;
};

// Builds on the federation role but takes the admin platform preset.
class ZelProductInfo_Tiberk_FederationService
    : public ServicePlatform<ZelProductInfo_Tiberk_FederationService, ZelProductInfo_Orvath_FederationService,
          31051, &presetPlatformAdmin> {
public:
    using ServicePlatform::ServicePlatform;
};

// Its value object keeps the admin record's constructed values. Its models run
// presetPlatformAdmin.
class ZelProductInfo_Gomrel_AdminService
    : public ServicePlatform<ZelProductInfo_Gomrel_AdminService, ZelProductInfo_Orvath_AdminService, 32011,
          &presetPlatformAdmin> {
public:
    using ServicePlatform::ServicePlatform;
};

// Its models get code 1000000 in their search and event sets only when built with OEM code 110.
class ZelProductInfo_Gomrel_RecordingService
    : public ServicePlatform<ZelProductInfo_Gomrel_RecordingService, ZelProductInfo_Orvath_RecordingService,
          32021, &presetPlatformRecordingNetwork> {
public:
    using ServicePlatform::ServicePlatform;
};

// The preset is nullptr, so this platform and its models carry only S.
class ZelProductInfo_Gomrel_MonitoringService
    : public ServicePlatform<ZelProductInfo_Gomrel_MonitoringService, ZelProductInfo_Orvath_MonitoringService,
          32031, nullptr> {
public:
    using ServicePlatform::ServicePlatform;
};

// The preset is nullptr, so this platform and its models carry only S.
class ZelProductInfo_Gomrel_StreamingService : public ServicePlatform<ZelProductInfo_Gomrel_StreamingService,
                                                   ZelProductInfo_Orvath_StreamingService, 32041, nullptr> {
public:
    using ServicePlatform::ServicePlatform;
};

// The models: the platform's defaults constructor with the model's own code.

class ZelProductInfo_Amsvel_AdminService final
    : public CatalogModel<ZelProductInfo_Amsvel_AdminService, ZelProductInfo_Tiberk_AdminService, 31111> {
public:
    using CatalogModel::CatalogModel;
};

// Code list 30000, 30021, 31021, 31121. The recording records come from the hybrid platform
// preset, with no 1000000 for any OEM.
class ZelProductInfo_Amsvel_RecordingService final
    : public CatalogModel<ZelProductInfo_Amsvel_RecordingService, ZelProductInfo_Tiberk_RecordingService,
          31121> {
public:
    using CatalogModel::CatalogModel;
};

// Code list 30000, 30031, 31031, 31131, carrying S only.
class ZelProductInfo_Amsvel_MonitoringService final
    : public CatalogModel<ZelProductInfo_Amsvel_MonitoringService, ZelProductInfo_Tiberk_MonitoringService,
          31131> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Amsvel_StreamingService final
    : public CatalogModel<ZelProductInfo_Amsvel_StreamingService, ZelProductInfo_Tiberk_StreamingService,
          31141> {
public:
    using CatalogModel::CatalogModel;
};

// Code list 30000, 30001, 31051, 31151. The admin record is set by presetPlatformAdmin.
class ZelProductInfo_Amsvel_FederationService final
    : public CatalogModel<ZelProductInfo_Amsvel_FederationService, ZelProductInfo_Tiberk_FederationService,
          31151> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Horbek_AdminService final
    : public CatalogModel<ZelProductInfo_Horbek_AdminService, ZelProductInfo_Tiberk_AdminService, 31211> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Horbek_RecordingService final
    : public CatalogModel<ZelProductInfo_Horbek_RecordingService, ZelProductInfo_Tiberk_RecordingService,
          31221> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Horbek_MonitoringService final
    : public CatalogModel<ZelProductInfo_Horbek_MonitoringService, ZelProductInfo_Tiberk_MonitoringService,
          31231> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Horbek_StreamingService final
    : public CatalogModel<ZelProductInfo_Horbek_StreamingService, ZelProductInfo_Tiberk_StreamingService,
          31241> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Horbek_FederationService final
    : public CatalogModel<ZelProductInfo_Horbek_FederationService, ZelProductInfo_Tiberk_FederationService,
          31251> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Pelgar_AdminService final
    : public CatalogModel<ZelProductInfo_Pelgar_AdminService, ZelProductInfo_Gomrel_AdminService, 32111> {
public:
    using CatalogModel::CatalogModel;
};

// Code list 30000, 30021, 32021, 32121. Built with OEM code 110, both of its code sets also
// contain 1000000.
class ZelProductInfo_Pelgar_RecordingService final
    : public CatalogModel<ZelProductInfo_Pelgar_RecordingService, ZelProductInfo_Gomrel_RecordingService,
          32121> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Pelgar_MonitoringService final
    : public CatalogModel<ZelProductInfo_Pelgar_MonitoringService, ZelProductInfo_Gomrel_MonitoringService,
          32131> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Pelgar_StreamingService final
    : public CatalogModel<ZelProductInfo_Pelgar_StreamingService, ZelProductInfo_Gomrel_StreamingService,
          32141> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Venrik_AdminService final
    : public CatalogModel<ZelProductInfo_Venrik_AdminService, ZelProductInfo_Gomrel_AdminService, 32211> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Venrik_RecordingService final
    : public CatalogModel<ZelProductInfo_Venrik_RecordingService, ZelProductInfo_Gomrel_RecordingService,
          32221> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Venrik_MonitoringService final
    : public CatalogModel<ZelProductInfo_Venrik_MonitoringService, ZelProductInfo_Gomrel_MonitoringService,
          32231> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Venrik_StreamingService final
    : public CatalogModel<ZelProductInfo_Venrik_StreamingService, ZelProductInfo_Gomrel_StreamingService,
          32241> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Dabrov_AdminService final
    : public CatalogModel<ZelProductInfo_Dabrov_AdminService, ZelProductInfo_Gomrel_AdminService, 32311> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Dabrov_RecordingService final
    : public CatalogModel<ZelProductInfo_Dabrov_RecordingService, ZelProductInfo_Gomrel_RecordingService,
          32321> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Dabrov_MonitoringService final
    : public CatalogModel<ZelProductInfo_Dabrov_MonitoringService, ZelProductInfo_Gomrel_MonitoringService,
          32331> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Dabrov_StreamingService final
    : public CatalogModel<ZelProductInfo_Dabrov_StreamingService, ZelProductInfo_Gomrel_StreamingService,
          32341> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Luxtor_AdminService final
    : public CatalogModel<ZelProductInfo_Luxtor_AdminService, ZelProductInfo_Gomrel_AdminService, 32411> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Luxtor_RecordingService final
    : public CatalogModel<ZelProductInfo_Luxtor_RecordingService, ZelProductInfo_Gomrel_RecordingService,
          32421> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_Luxtor_MonitoringService final
    : public CatalogModel<ZelProductInfo_Luxtor_MonitoringService, ZelProductInfo_Gomrel_MonitoringService,
          32431> {
public:
    using CatalogModel::CatalogModel;
};

// Code list 30000, 30041, 32041, 32441, carrying S only.
class ZelProductInfo_Luxtor_StreamingService final
    : public CatalogModel<ZelProductInfo_Luxtor_StreamingService, ZelProductInfo_Gomrel_StreamingService,
          32441> {
public:
    using CatalogModel::CatalogModel;
};

// Returns one row for each service code. Codes 30041 and 30091 share the streaming role class.
CatalogRows serviceProductRows();

} // namespace Tavo
