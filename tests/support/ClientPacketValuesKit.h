#pragma once
// An admin client whose facade channels can be given a session handle without a network session,
// so that packets made by hand can run through a family analyzer, the facade's receive slots and
// the listener as they would on the dispatcher thread.
#include "support/AdminClientTestKit.h"

#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/Marlix_AdminClientFacade.h"
#include "DeviceClient/Marlix_AdminClientRepository.h"
#include "DeviceModel/VersionInfo.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <memory>

namespace KestromTest {

class HandBoundFacade : public Tavo::Marlix_AdminClientFacade {
public:
    using Tavo::Marlix_AdminClientFacade::Marlix_AdminClientFacade;

    // The channel's session is handle, and its device announced version.
    void bind(Tavo::i32 channel, Tavo::i32 handle, const Tavo::VersionInfo& version)
    {
        Tavo::ZelMutexGuard guard(&mutex());
        _handleMap.add(channel, handle);
        repositoryManager().setKey(handle, channel);
        repositoryManager().find(handle)->setPeerVersionInfo(version);
    }
};

class HandBoundClient : public Tavo::Marlix_AdminClient {
public:
    HandBoundFacade& bound() { return *static_cast<HandBoundFacade*>(facade()); }

protected:
    std::unique_ptr<Tavo::Marlix_AdminClientFacade> createFacade(
        Tavo::i32 maxSessions, Tavo::i32 idleTimeoutMs) override
    {
        return std::make_unique<HandBoundFacade>(this, maxSessions, idleTimeoutMs);
    }
};

} // namespace KestromTest
