#pragma once
// What the file transfers need of the admin facade: the site of a session, the packets they send
// (each built by the session's analyzer and queued on the main queue under the work-packet lock;
// a packet that cannot be built or queued throws) and the listener reports (through the admin
// client, which drops them while the facade is closed).
#include "ZelFoundation/ZelString.h"

namespace Tavo {

// Called on the admin dispatcher thread, or on the thread of a starter.
class FileTransferPort {
public:
    virtual ~FileTransferPort() = default;

    // -1 for a handle without a session.
    virtual i32 siteOfHandle(i32 handle) = 0;

    virtual void sendSetupVersionQuery(i32 handle) = 0; // 3003
    virtual void sendSetupStart(i32 handle) = 0; // 3005
    virtual void sendSetupFileHeader(i32 handle, const u8* header, u32 length) = 0; // 3007
    virtual void sendSetupBlock(i32 handle, const u8* data, u32 length) = 0; // 3008
    virtual void sendSetupEnd(i32 handle) = 0; // 3013
    virtual void sendUpgradeBlock(i32 handle, u32 offset, u32 length, u8 last, const u8* data) = 0; // 1203
    virtual void sendLegacyFileBlock(i32 handle, u32 length, const u8* data, bool done) = 0; // 244
    virtual void sendLegacyPartRequest(i32 handle) = 0; // 245
    virtual void sendFile(i32 handle, const ZelString& name, u32 length, const u8* data, bool last,
        u32 length2,
        const u8* data2)
        = 0; // 295
    virtual void sendReceiveFileAck(i32 handle, const ZelString& name, i32 code, u32 length, const u8* data)
        = 0; // 297

    // The device's setup-version record, once the setup transfer goes ahead with it.
    virtual void storeSetupInfo(i32, const u8*, u32) { }

    virtual void reportTransferResult(i32 site, i32 code) = 0;
    virtual void reportTransferProgress(i32 site, u64 done, u64 total) = 0;
    virtual void reportTransferDone(i32 site) = 0;
    virtual void reportRegistryData(i32 site) = 0;
    virtual void reportDebugLog(i32 site) = 0;
    virtual void reportFile(i32 site, const ZelString& name, u32 length, const u8* data) = 0;
    virtual void reportReceiveFileAck(i32 site, const ZelString& name, i32 result, u32 length, const u8* data)
        = 0;
    virtual void reportFileError(i32 site, const ZelString& name, i32 code, u32 length, const u8* data) = 0;
    virtual void reportFileTransferState(i32 site, i32 state) = 0;
    virtual void reportFileSendProgress(i32 site, i32 percent) = 0;
};

} // namespace Tavo
