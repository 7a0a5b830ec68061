#pragma once
// The admin facade's file transfers: the setup-folder transfer (3004-3014), the upgrade image
// (1203 paced by 1204 and the acknowledgement), registry data and debug log (259, 267), the file a
// device pushes (295) or fetches (297), and the legacy receive and send (244, 245). Every
// transfer stays inert until the program starts it for a session; the device's packets of other
// sessions, or of a transfer nobody started, change nothing.
#include "DeviceClient/FileTransferPort.h"
#include "DeviceClient/LegacyFileRequestRecord.h"
#include "DeviceClient/LegacySetupVersionRecord.h"
#include "DeviceClient/Marlix_FileSendManager.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace Tavo {

// Thread-safe: starters from any thread, the slots on the admin dispatcher thread; _lock
// (recursive) guards every field and is held while the port is called, so a listener must not
// wait for another thread that starts a transfer.
class Marlix_FileTransfer {
public:
    static constexpr u32 kUpgradeHeaderBytes = 48;
    static constexpr u32 kUpgradeBlockBytes = 51200;
    static constexpr u32 kUpgradeLargeBlockBytes = 115200;
    static constexpr u32 kFileBlockBytes = 16384;
    static constexpr u64 kDefaultPushCap = 104857600;
    static constexpr std::size_t kMaxNameBytes = 255;

    // Result codes reported through reportTransferResult.
    enum Code : i32 {
        CodeException = 12,
        CodeReadFailed = 15,
        CodeNoVersion = 16,
        CodeHeaderRefused = 30,
        CodeOverLimit = 31,
        CodeNoFiles = 32,
        CodeNoBlock = 33,
        CodeBlockRefused = 34,
        CodeNotNewer = 35,
    };

    // runtimeBase: where the private folder for registry data and debug logs is made (empty:
    // $XDG_RUNTIME_DIR, else the temporary folder).
    explicit Marlix_FileTransfer(
        FileTransferPort& port, std::filesystem::path runtimeBase = {}, u64 pushCap = kDefaultPushCap);
    Marlix_FileTransfer(const Marlix_FileTransfer&) = delete;
    Marlix_FileTransfer& operator=(const Marlix_FileTransfer&) = delete;
    ~Marlix_FileTransfer();

    // Starters. Each binds its transfer to the session of handle.
    // Sends the setup-version query; the device's answer starts the exchange.
    bool startSetupTransfer(i32 handle, const std::filesystem::path& folder);
    // The image is read from its start; its first 48 bytes are the header the device already has.
    bool startUpgrade(i32 handle, const std::filesystem::path& image);
    // Pushed files land in folder (a folder of this user, not a link; made 0700 when missing).
    bool acceptPushedFiles(i32 handle, const std::filesystem::path& folder);
    // The file a device fetches under name.
    bool offerFile(i32 handle, const std::filesystem::path& path, const ZelString& name);
    bool startLegacySend(i32 handle, const std::filesystem::path& path);
    bool startLegacyReceive(i32 handle, const std::filesystem::path& path);
    // The next 259 or 267 of the session is written to the private folder's INIT subfolder.
    bool expectRegistryData(i32 handle);
    bool expectDebugLog(i32 handle);
    // The private folder (0700), made on first use; empty when it cannot be made.
    std::filesystem::path privateFolder();

    // Slots, each with the session's handle.
    void onUpgradeState(i32 handle, u32 state, u32 value);
    void onUpgradeAck(i32 handle, u32 code);
    void onSetupVersionCheck(i32 handle, const u8* record, u32 length);
    void onSetupVersionCheck(i32 handle, const LegacySetupVersionRecord& record);
    void onFileHeaderRequest(i32 handle, u32 first, u32 second);
    void onFileHeaderRequest(i32 handle, const LegacyFileRequestRecord& record);
    void onFileBlockRequest(i32 handle, u32 first, u32 second);
    void onFileBlockRequest(i32 handle, const LegacyFileRequestRecord& record);
    void onFileBlockAck(i32 handle);
    void onFileDone(i32 handle);
    void onTransferComplete(i32 handle);
    void onReceiveRegistryData(i32 handle, const u8* data, u32 length);
    void onReceiveDebugLog(i32 handle, const u8* data, u32 length);
    void onReceiveFile(i32 handle, const ZelString& name, u32 length, const u8* data, bool last, u32 length2,
        const u8* data2);
    void onReceiveFileAck(i32 handle, const ZelString& name, i32 result, u32 length, const u8* data);
    void onReceiveFilePart(i32 handle, const u8* part, u32 length);
    void onSendNextFileBlock(i32 handle);
    bool sendNextFileBlock(i32 handle);
    // Closes the session's files and forgets its transfers.
    void onSessionClosed(i32 handle);

    // A device's file name as a base name inside a folder; nullopt for an empty name, "." or "..",
    // separators, NUL or control characters, or more than 255 bytes.
    static std::optional<std::string> checkedBaseName(const ZelString& name);

private:
    struct OpenFile {
        int fd = -1;
        u64 size = 0;
        u64 position = 0;
        void close();
    };
    struct Push {
        std::filesystem::path folder;
        std::string name;
        OpenFile file;
        bool failed = false;
    };
    struct Offer {
        ZelString name;
        OpenFile file;
    };
    struct SessionFiles {
        std::optional<Push> push;
        std::optional<Offer> offer;
        std::optional<OpenFile> legacySend;
        bool legacySendDone = false;
        std::optional<std::filesystem::path> legacyReceivePath;
        OpenFile legacyReceive;
        bool expectRegistry = false;
        bool expectDebugLog = false;
    };

    bool sendUpgradeBlock(i32 site, u32 blockBytes, bool large);
    void transferFailed(i32 site, i32 code);
    void resetUpgrade();
    void resetSetup();
    void sendHeader(i32 handle);
    void writeInitFile(i32 handle, const char* name, const u8* data, u32 length, bool registry);
    SessionFiles* files(i32 handle);

    FileTransferPort& _port;
    std::filesystem::path _runtimeBase;
    const u64 _pushCap;
    std::recursive_mutex _lock;
    std::filesystem::path _privateFolder;

    // Setup transfer.
    i32 _setupHandle = -1;
    std::filesystem::path _setupFolder;
    u32 _setupLimitMiB = 0;
    Marlix_FileSendManager _fileSendManager;

    // Upgrade.
    i32 _upgradeHandle = -1;
    OpenFile _upgradeFile;
    u64 _upgradeOffset = 0;
    u64 _upgradeTotal = 0;
    bool _upgradeActive = false;

    std::map<i32, SessionFiles> _sessions;
};

} // namespace Tavo
