#pragma once
// Expands strftime-style patterns for a ZelTime in the "C" locale, with optional texts for the
// morning and afternoon marks.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelTime;

class ZelTimeFormatter : public ZelObject {
public:
    ZelTimeFormatter() = default;
    explicit ZelTimeFormatter(const ZelString& pattern);
    ZelTimeFormatter(const ZelTimeFormatter&) = default;
    ZelTimeFormatter& operator=(const ZelTimeFormatter&) = default;
    ~ZelTimeFormatter() override;

    const ZelString& pattern() const { return _pattern; }
    void setPattern(const ZelString& pattern) { _pattern = pattern; }
    // Empty: the "C" locale's mark.
    const ZelString& am() const { return _am; }
    const ZelString& pm() const { return _pm; }
    void setAm(const ZelString& am) { _am = am; }
    void setPm(const ZelString& pm) { _pm = pm; }

    // A pattern with a '%' that no directive letter follows is a programming error: one line
    // to stderr and exit code 3.
    ZelString formatTime(const ZelTime& time) const;

    ZelTimeFormatter* copy() const override;
    // Archive form: objects 1 pattern, 2 am, 3 pm.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: pattern, am, pm.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    ZelString toString() const override;

private:
    ZelString _pattern;
    ZelString _am;
    ZelString _pm;
};

} // namespace Tavo
