#pragma once
// A serialisable description of a call: target name, selector name and an argument archive whose
// root items 1, 2, 3, ... are the arguments.
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelInvocation : public ZelObject {
public:
    // Empty names and an empty argument archive.
    ZelInvocation();
    ZelInvocation(const ZelInvocation& other);
    ZelInvocation& operator=(const ZelInvocation& other);
    ~ZelInvocation() override;

    const ZelString& target() const { return _target; }
    void setTarget(const ZelString& target) { _target = target; }
    const ZelString& selector() const { return _selector; }
    void setSelector(const ZelString& selector) { _selector = selector; }

    // Write the arguments here under keys 1, 2, 3, ...
    ZelArchive& arguments() { return _arguments; }
    const ZelMemoryStream& argumentStream() const { return _argumentStream; }

    // Items 1 target, 2 selector, 3 the argument bytes (as a memory stream).
    void writeTo(ZelArchive& archive) const override;
    // Absent target or selector items leave those fields as they were. When the argument bytes
    // are absent or not an archive, the exception is passed on and the arguments are left empty.
    void readFrom(ZelArchive& archive) override;
    // Target, selector, then the argument bytes, each in its stream form.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;

    // target.selector(arg, arg, ...)
    ZelString toString() const override;

private:
    void fitArgumentBuffer();
    void attachArguments();
    void emptyArguments();

    ZelString _target;
    ZelString _selector;
    ZelMemoryStream _argumentStream;
    ZelArchive _arguments;
};

} // namespace Tavo
