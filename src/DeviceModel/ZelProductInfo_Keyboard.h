#pragma once
#include "DeviceModel/ZelProductInfoCaps/RemoteAdminCaps.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"

namespace Tavo {

// Type 4: control keyboards.
class ZelProductInfo_Keyboard : public ZelProductInfo_RemoteAccessable {
public:
    // The keyboard's function value, set by the keyboard models.
    class FunctionCaps : public ZelTaggedRecord<FunctionCaps> {
    public:
        FunctionCaps();
        ~FunctionCaps() override;

        u32 _value = 0;

        template <class Self, class Fields> static void fields(Self& r, Fields& f) { f.uint32(1, r._value); }
    };

    // Writes the keyboard defaults over the records' own.
    ZelProductInfo_Keyboard(u32 vendor, u32 model, u32 oem, const ZelString& name);
    ZelProductInfo_Keyboard(const ZelProductInfo_Keyboard&) = default;
    ~ZelProductInfo_Keyboard() override;

    FunctionCaps _functionCaps; // key 60
    ZelProductInfoCaps::RemoteAdminCaps _remoteAdminCaps; // key 61

protected:
    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;
};

} // namespace Tavo
