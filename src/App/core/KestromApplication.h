#pragma once
// The program's process-wide libraries: started before the main window opens and released after
// it has gone.
namespace Tavo::Kestrom {

// Not thread-safe: the main thread calls both while no other thread runs.
class KestromApplication {
public:
    // TLS and its connect-side context without certificate, the digest table, the XML library.
    static void initializeLibraries();
    // The TLS context and library, then the digest table. The XML library stays up: its users may
    // live until the process ends.
    static void releaseLibraries();
};

} // namespace Tavo::Kestrom
