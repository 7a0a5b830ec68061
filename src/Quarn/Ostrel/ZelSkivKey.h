#pragma once
// A relay record's key: a version and the key text. The text is a secret: the record has no
// text form.
// Archive: key 1 UINT32 version, key 2 the text as an object. Stream: u32 version, the text's
// stream form.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelSkivKey : public ZelObject {
public:
    ZelSkivKey() = default;
    ZelSkivKey(const ZelSkivKey&) = default;
    ZelSkivKey& operator=(const ZelSkivKey&) = default;
    ~ZelSkivKey() override;

    u32 version() const { return _version; }
    void setVersion(u32 version) { _version = version; }
    const ZelString& keyText() const { return _keyText; }
    void setKeyText(const ZelString& text) { _keyText = text; }

    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;

private:
    u32 _version = 256;
    ZelString _keyText;
};

} // namespace Tavo
