#pragma once
// The name-service port over the program's own name-service client.
#include "App/core/NameServicePort.h"

namespace Tavo::Kestrom {

// Thread-safe: every query makes its own client.
class TarnisNameService : public NameServicePort {
public:
    ~TarnisNameService() override;
    i32 query(const ZelString& serverHost, i32 serverPort, const ZelString& name, u32& address, u16* ports,
        u32 portCount, const std::atomic<bool>* cancel) override;
};

} // namespace Tavo::Kestrom
