#pragma once
// What the simulated recorder says about itself in a hello reply: its announced identity and the
// archive behind the reply (item 1 the network info, item 2 the product info).
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "SimRecorder/SimWire.h"

#include <memory>
#include <string>

namespace Tavo::Sim {

struct SimIdentity {
    // Announced in the hello reply. Type 20 picks the newest older-protocol family on the client.
    i32 type = 20;
    i32 model = 1;
    // Exactly 4 bytes go on the wire: cut or zero-padded.
    std::string version = "0100";
    // A type-2 model code of the catalog. The video-server family 50000 keeps both capabilities
    // below as written when a client reads them back (some models force log access on).
    u32 productModelCode = 50000;
    // Remote-admin capability tag 3.
    bool logAccess = true;
    // Remote-accessable capability tag 1: the client then sends packet 1 with the password's
    // SHA-256 hex form.
    bool hashedLogin = false;
    bool sendProductInfo = true;
    bool sendNetworkInfo = true;
};

// The product info of the identity: the catalog class of its model code with the two
// capabilities set. Null when the catalog has no type-2 video server under that code.
std::unique_ptr<ZelProductInfo_VideoServer> simProductInfo(const SimIdentity& identity);

// The archive bytes (empty when neither item is sent). Throws std::runtime_error when the
// product info is asked for and the catalog lacks its model code.
Bytes helloArchive(const SimIdentity& identity);

} // namespace Tavo::Sim
