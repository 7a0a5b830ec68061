#pragma once
// The short identity two peers exchange when a session starts: a device type, a model number, a
// four-character firmware version ("0100": major 01, minor 00) and an OEM code.
#include "DeviceModel/LegacyModelTables.h"
#include "ZelFoundation/ZelString.h"

#include <memory>

namespace Tavo {

class ZelProductInfo;

class VersionInfo : public ZelObject {
public:
    // type -1, model 1, version "0000", OEM 0.
    VersionInfo();
    VersionInfo(i32 type, i32 model, const ZelString& version, i32 oem);
    VersionInfo(const VersionInfo&) = default;
    VersionInfo& operator=(const VersionInfo&) = default;
    ~VersionInfo() override;

    // This program's own: 6, 22000, "0100", 0.
    static VersionInfo programVersion();

    void reset();
    void setVersion(const ZelString& version) { _version = version; }

    // Characters 0-1 and 2-3 of the version as decimal numbers; -1 when the text is too short
    // or not a number there.
    i32 majorVersion() const;
    i32 minorVersion() const;
    // The protocol number announced in the hello: fixed per exclusive OEM code, otherwise the
    // model number.
    i32 protocolNumber() const;

    // The product information of an older peer, which sends only this short identity: the
    // catalog model of the (type, model) pair, built with OEM code 0 under its product name and
    // adjusted to the firmware version. Null for a pair no table row names.
    std::unique_ptr<ZelProductInfo> createProductInfo() const;
    // Clears what the older firmware lacks (alternative login, character set, the newer admin,
    // watch, clip-copy and text-in flags) and settles admin tags 1 and 2 and a few codecs by
    // type and version.
    void adjustCapabilities(ZelProductInfo& product) const;

    // Archive keys 1 type, 2 model, 3 version, 4 OEM; an absent key keeps its field.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // type, model, the version's stream form, OEM. A stream that fails part-way ends the
    // operation quietly; the fields read so far keep their new values.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    // "type model version oem"
    ZelString toString() const override;

    i32 _type = -1;
    // Holds the protocol number in a peer's hello.
    i32 _model = 1;
    ZelString _version;
    i32 _oem = 0;
};

} // namespace Tavo
