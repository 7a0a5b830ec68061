#pragma once
// The identity record of any product in the system: what it is (type, vendor, the chain of model
// codes from the family down to its own code, an OEM code, a name) and which hardware and
// software it runs. Subclasses add their capability records through the four capability hooks,
// which run after the identity in both serialised forms.
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

class ZelProductInfo : public ZelObject {
public:
    // version 1, model codes [model], empty hw, sw and build.
    ZelProductInfo(u32 type, u32 vendor, u32 model, u32 oem, const ZelString& name);
    // Copies everything but version, which starts at 1 again.
    ZelProductInfo(const ZelProductInfo& other);
    ZelProductInfo& operator=(const ZelProductInfo&) = delete;
    ~ZelProductInfo() override;

    u8 version() const { return _version; }
    u32 type() const { return _type; }
    u32 vendor() const { return _vendor; }
    // Never empty: the family's code first, the product's own model code last.
    const std::vector<u32>& modelCodes() const { return _modelCodes; }
    u32 modelCode() const { return _modelCodes.empty() ? 0 : _modelCodes.back(); }
    u32 oem() const { return _oem; }
    const ZelString& name() const { return _name; }
    const ZelString& hw() const { return _hw; }
    const ZelString& sw() const { return _sw; }
    const ZelString& build() const { return _build; }

    void setOem(u32 oem) { _oem = oem; }
    void setName(const ZelString& name) { _name = name; }
    void setHw(const ZelString& hw) { _hw = hw; }
    void setSw(const ZelString& sw) { _sw = sw; }
    void setBuild(const ZelString& build) { _build = build; }

    // A plain ZelProductInfo with the identity only; classes that keep their class override it.
    ZelProductInfo* copy() const override;

    // The identity, then the capability hooks. Subclasses override the hooks, never these, so
    // the identity is always read before the capabilities and their corrections.
    // Reading refuses a record without model codes (ZelException "ZelProductInfo::readFrom()",
    // code 5) and checks the count against the bytes present before sizing the list.
    void writeTo(ZelArchive& archive) const final;
    void readFrom(ZelArchive& archive) final;
    void writeTo(ZelStream& stream) const final;
    void readFrom(ZelStream& stream) final;

    // type=2, vendor=1, model=[90000, 90001], oem=0, name="A", hw="", sw="1.0 (b)"
    ZelString toString() const override;

    // oemCodesCompatible on the two OEM codes.
    virtual bool isOemCompatible(const ZelProductInfo& other) const;

protected:
    // Capability hooks: the categories write and read their records here (archive keys 40 and
    // up), and the catalog's families apply their load-time corrections after the reads. An
    // override calls its base first.
    virtual void writeCaps(ZelArchive& archive) const;
    virtual void writeCaps(ZelStream& stream) const;
    virtual void readCaps(ZelArchive& archive);
    virtual void readCaps(ZelStream& stream);

    // Subclass constructors extend the chain below the code they passed as model.
    void appendModelCode(u32 code) { _modelCodes.push_back(code); }
    void setType(u32 type) { _type = type; }
    void setVendor(u32 vendor) { _vendor = vendor; }

private:
    u8 _version = 1;
    u32 _type = 0;
    u32 _vendor = 0;
    std::vector<u32> _modelCodes;
    u32 _oem = 0;
    ZelString _name;
    ZelString _hw;
    ZelString _sw;
    ZelString _build;
};

// OEM codes 140, 150, 170, 240, 241, 270, 280 and 480.
bool isExclusiveOem(u32 code);
// Two exclusive codes only when equal; two non-exclusive codes always; one of each only as the
// pair 170 and 490.
bool oemCodesCompatible(u32 a, u32 b);

} // namespace Tavo
