#pragma once
// What the main dialog asks of every page alike.

#include "App/core/Configuration.h"

namespace Tavo::Kestrom {

class SetupPageIface {
public:
    virtual ~SetupPageIface() = default;
    virtual void enable(bool) { }
    virtual void save(Configuration&) { }
    virtual void load(const Configuration&) { }
};

} // namespace Tavo::Kestrom
