#pragma once
// What a page asks of the main dialog.

#include "App/core/AppMessage.h"
#include "App/core/OperationState.h"
#include "App/core/SiteInfo.h"
#include "App/ui/UiDialogs.h"

#include <vector>

class InformationMessageBox;

namespace Tavo::Kestrom {

class OperationLog;

// Not thread-safe: user-interface thread only.
class KestromPageHost {
public:
    virtual ~KestromPageHost() = default;
    // Handled before the call returns.
    virtual void sendMessage(AppMessage message, i64 wparam) = 0;
    // Handled later, on the user-interface thread.
    virtual void postMessage(AppMessage message, i64 wparam) = 0;
    virtual OperationState queryOperationState() const = 0;
    virtual std::vector<SiteInfo> setupSites() const = 0;
    virtual UiDialogs& dialogs() = 0;
    virtual InformationMessageBox& popup() = 0;
    virtual OperationLog& operationLog() = 0;
    // The Health page's pause is over: the next site may be visited.
    virtual void setHealthTick() = 0;
    // Milliseconds since the system started, 32 bits.
    virtual u32 tickCount() const = 0;
    // The wall clock, which names the CSV exports.
    virtual std::time_t now() const = 0;
};

} // namespace Tavo::Kestrom
