/*
 * Starts and stops the process-wide libraries, and turns the instance lock's outcome into an empty
 * string, meaning start-up goes on, or the message the operator is shown.
 */
#include "App/core/KestromApplication.h"
#include "App/core/InstanceLock.h"
#include "App/core/XmlPlatform.h"
#include "Quarn/TlsLibrary.h"
#include "ZelFoundation/ZelSystemUtils.h"

#include <cstdio>

namespace Tavo::Kestrom {

void KestromApplication::initializeLibraries()
{
    initializeSsl();
    createClientSslContext(false, nullptr, nullptr);
    initializeDigests();
    try {
        XmlPlatform::ensureInitialized();
    } catch (...) {
        // Start-up goes on without it; the settings readers then fail cleanly.
    }
}

void KestromApplication::releaseLibraries()
{
    // The client context is freed before the TLS library it belongs to is cleaned up.
    freeClientSslContext();
    cleanupSsl();
    cleanupDigests();
}

ZelString KestromApplication::claimSettingsFolder(InstanceLock& lock)
{
    // Only HeldElsewhere returns a message; Acquired and Unavailable both reach the empty return.
    switch (lock.acquire()) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldElsewhere:
        return ZelString("Kestrom is already running with the settings in \"" + lock.folder()
            + "\". Use the window that is open, or close it before starting Kestrom again.");
    case InstanceLock::Result::Unavailable:
        std::fprintf(
            stderr, "Kestrom: a second running copy cannot be detected: %s\n", lock.reason().c_str());
        break;
    }
    return ZelString();
}

} // namespace Tavo::Kestrom
