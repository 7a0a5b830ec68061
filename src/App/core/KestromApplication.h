#pragma once
// The program's process-wide libraries: started before the main window opens and released after
// it has gone.
#include "ZelFoundation/ZelString.h"

namespace Tavo::Kestrom {

class InstanceLock;

// Not thread-safe: the main thread calls both while no other thread runs.
class KestromApplication {
public:
    // TLS and its connect-side context without certificate, the digest table, the XML library.
    static void initializeLibraries();
    // The TLS context and library, then the digest table. The XML library stays up: its users may
    // live until the process ends.
    static void releaseLibraries();

    // Takes the settings folder's lock before any file is touched. Empty when this copy may go
    // on; otherwise what the operator is told before the program ends. A lock that cannot be
    // taken at all (an unwritable folder) lets the program go on, with a line on stderr.
    static ZelString claimSettingsFolder(InstanceLock& lock);
};

} // namespace Tavo::Kestrom
