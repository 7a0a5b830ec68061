#include "App/core/KestromApplication.h"
#include "App/core/XmlPlatform.h"
#include "Quarn/TlsLibrary.h"
#include "ZelFoundation/ZelSystemUtils.h"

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
    freeClientSslContext();
    cleanupSsl();
    cleanupDigests();
}

} // namespace Tavo::Kestrom
