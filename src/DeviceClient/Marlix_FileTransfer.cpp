/*
 * Drives the client's file transfers over one port under a single recursive lock. These are the
 * setup transfer (version query, headers, blocks, end), the upgrade read from an image past its
 * header, pushed files written into a chosen folder, offered files read back in blocks, legacy
 * send and receive, and one-shot registry or debug-log captures. Per-session state lives in a map
 * keyed by session handle, while the setup and the upgrade each belong to one handle at a time.
 * Device replies arrive through the on-methods, and onSessionClosed releases whatever a handle
 * held.
 */
#include "DeviceClient/Marlix_FileTransfer.h"

#include "DeviceClient/NarrowDeviceText.h"
#include "DeviceClient/SetupIni.h"
#include "Quarn/Ostrel/OstrelException.h"
#include "ZelFoundation/ZelException.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tavo {

namespace {

// In the device's setup version record, the limit in MiB is copied from its start, and the version
// text is the 20 bytes from byte 5.
constexpr u32 kSetupVersionOffset = 5;
constexpr u32 kSetupVersionBytes = 20;

// Reads up to length bytes at position; the count read, -1 on an error.
i64 readAt(int fd, u8* buffer, u32 length, u64 position)
{
    u32 done = 0;
    while (done < length) {
        // pread leaves the file offset alone, so reads at explicit positions do not disturb one
        // another; a 0 return stops early and the short count is returned.
        const ssize_t n = ::pread(fd, buffer + done, length - done, static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<u32>(n);
    }
    return done;
}

bool writeAll(int fd, const u8* data, u32 length)
{
    u32 done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure instead of looping forever.
        if (n <= 0)
            return false;
        done += static_cast<u32>(n);
    }
    return true;
}

// A regular file opened for reading without following a link, with its size.
bool openForReading(const std::filesystem::path& path, int& fd, u64& size)
{
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        fd = -1;
        return false;
    }
    size = static_cast<u64>(status.st_size);
    return true;
}

// A folder of this user only, made when missing; false when it is anything else.
bool privateDirectory(const std::filesystem::path& path)
{
    // EEXIST is accepted, but the lstat below still requires a real directory owned by the
    // effective user with no group or other permission bits, so an existing foreign or shared
    // folder is refused.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & 077) == 0;
}

// A folder of this user, made 0700 when missing, never reached through a link.
bool ownedDirectory(const std::filesystem::path& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status { };
    // Unlike privateDirectory, group and other permission bits on an existing folder are accepted.
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

} // namespace

void Marlix_FileTransfer::OpenFile::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    size = 0;
    position = 0;
}

Marlix_FileTransfer::Marlix_FileTransfer(
    FileTransferPort& port, std::filesystem::path runtimeBase, u64 pushCap)
    : _port(port)
    , _runtimeBase(std::move(runtimeBase))
    , _pushCap(pushCap)
{
}

Marlix_FileTransfer::~Marlix_FileTransfer()
{
    // Every descriptor held for any session is closed under the lock; the files on disk are left.
    std::lock_guard<std::recursive_mutex> guard(_lock);
    resetUpgrade();
    for (auto& [handle, files] : _sessions) {
        (void)handle;
        if (files.push)
            files.push->file.close();
        if (files.offer)
            files.offer->file.close();
        if (files.legacySend)
            files.legacySend->close();
        files.legacyReceive.close();
    }
}

Marlix_FileTransfer::SessionFiles* Marlix_FileTransfer::files(i32 handle)
{
    const auto it = _sessions.find(handle);
    return it == _sessions.end() ? nullptr : &it->second;
}

std::optional<std::string> Marlix_FileTransfer::checkedBaseName(const ZelString& name)
{
    const std::string text = name.toUtf8();
    // Only a bare name passes: empty, '.', '..', over-long names, control characters, DEL and
    // either slash are refused, so a pushed file can only land directly inside the chosen folder.
    if (text.empty() || text == "." || text == ".." || text.size() > kMaxNameBytes)
        return std::nullopt;
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return std::nullopt;
    return text;
}

std::filesystem::path Marlix_FileTransfer::privateFolder()
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // Made once and reused; a failed mkdtemp returns an empty path and is tried again on the next
    // call.
    if (!_privateFolder.empty())
        return _privateFolder;
    std::filesystem::path base = _runtimeBase;
    if (base.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* tmp = std::getenv("TMPDIR");
        // The base is the constructor's value, then XDG_RUNTIME_DIR, then TMPDIR, then /tmp, each
        // skipped when empty.
        base = runtime != nullptr && *runtime != 0 ? runtime : (tmp != nullptr && *tmp != 0 ? tmp : "/tmp");
    }
    std::string pattern = (base / "kestrom-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700, so the buffer
    // must be writable and zero-terminated.
    if (::mkdtemp(buffer.data()) == nullptr)
        return {};
    _privateFolder = buffer.data();
    return _privateFolder;
}

// ----- starters

bool Marlix_FileTransfer::startSetupTransfer(i32 handle, const std::filesystem::path& folder)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (folder.empty() || !Marlix_FileSendManager::isFolder(folder))
        return false;
    // Any earlier setup transfer is dropped before this one claims the handle, so replies for the
    // old handle are ignored.
    resetSetup();
    _setupHandle = handle;
    _setupFolder = folder;
    try {
        _port.sendSetupVersionQuery(handle);
    } catch (const ZelException&) {
        // A failed query leaves no setup handle, so device replies for it are ignored.
        resetSetup();
        return false;
    }
    return true;
}

bool Marlix_FileTransfer::startUpgrade(i32 handle, const std::filesystem::path& image)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    resetUpgrade();
    int fd = -1;
    u64 size = 0;
    if (!openForReading(image, fd, size))
        return false;
    // An image shorter than its header has nothing to send.
    if (size < kUpgradeHeaderBytes) {
        ::close(fd);
        return false;
    }
    _upgradeFile.fd = fd;
    _upgradeFile.size = size;
    // Offsets given to the device count from the end of the header; an image of header plus 4096
    // bytes gives a total of 4096.
    _upgradeTotal = size - kUpgradeHeaderBytes;
    _upgradeOffset = 0;
    _upgradeActive = true;
    // Nothing is sent here; the first block goes out when the device reports state 1 or 2.
    _upgradeHandle = handle;
    return true;
}

bool Marlix_FileTransfer::acceptPushedFiles(i32 handle, const std::filesystem::path& folder)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (folder.empty() || !ownedDirectory(folder))
        return false;
    // operator[] creates the session entry on first use.
    SessionFiles& session = _sessions[handle];
    if (session.push)
        session.push->file.close();
    // A new push closes any descriptor of the previous one; a half-written file stays on disk.
    session.push = Push {folder, {}, {}, false};
    return true;
}

bool Marlix_FileTransfer::offerFile(i32 handle, const std::filesystem::path& path, const ZelString& name)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    Offer offer;
    offer.name = name;
    // The file is opened before the session entry is touched, so a failed open leaves any earlier
    // offer in place.
    if (!openForReading(path, offer.file.fd, offer.file.size))
        return false;
    SessionFiles& session = _sessions[handle];
    if (session.offer)
        session.offer->file.close();
    session.offer = offer;
    return true;
}

bool Marlix_FileTransfer::startLegacySend(i32 handle, const std::filesystem::path& path)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    OpenFile file;
    if (!openForReading(path, file.fd, file.size))
        return false;
    SessionFiles& session = _sessions[handle];
    if (session.legacySend)
        session.legacySend->close();
    session.legacySend = file;
    session.legacySendDone = false;
    return true;
}

bool Marlix_FileTransfer::startLegacyReceive(i32 handle, const std::filesystem::path& path)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (path.empty())
        return false;
    SessionFiles& session = _sessions[handle];
    // Nothing is opened here: the file is created and truncated when the first part arrives.
    session.legacyReceive.close();
    session.legacyReceivePath = path;
    return true;
}

bool Marlix_FileTransfer::expectRegistryData(i32 handle)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _sessions[handle].expectRegistry = true;
    return true;
}

bool Marlix_FileTransfer::expectDebugLog(i32 handle)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _sessions[handle].expectDebugLog = true;
    return true;
}

void Marlix_FileTransfer::onSessionClosed(i32 handle)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // The upgrade and the setup are dropped only when the handle that owns them closes.
    if (handle == _upgradeHandle)
        resetUpgrade();
    if (handle == _setupHandle)
        resetSetup();
    SessionFiles* session = files(handle);
    if (session == nullptr)
        return;
    if (session->push)
        session->push->file.close();
    if (session->offer)
        session->offer->file.close();
    if (session->legacySend)
        session->legacySend->close();
    session->legacyReceive.close();
    _sessions.erase(handle);
}

// ----- setup transfer

void Marlix_FileTransfer::resetSetup()
{
    _fileSendManager.close();
    _setupHandle = -1;
    _setupFolder.clear();
    _setupLimitMiB = 0;
}

void Marlix_FileTransfer::onSetupVersionCheck(i32 handle, const u8* record, u32 length)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // Records shorter than 25 bytes (the 20 version bytes ending at byte 25) are ignored.
    if (handle != _setupHandle || record == nullptr || length < kSetupVersionOffset + kSetupVersionBytes)
        return;
    const i32 site = _port.siteOfHandle(handle);
    const std::string local = SetupIni::readVersion(_setupFolder);
    if (local.empty()) {
        _port.reportTransferResult(site, CodeNoVersion);
        return;
    }
    const std::array<u32, 3> mine = SetupIni::parseVersion(local);
    const std::array<u32, 3> device
        = SetupIni::parseVersion(narrowDeviceText(record + kSetupVersionOffset, kSetupVersionBytes).toUtf8());
    // Arrays compare element by element, so {2,1,0} on the device against {2,0,9} here counts as
    // newer and stops the transfer; equal versions stop it too.
    if (device >= mine) {
        _port.reportTransferResult(site, CodeNotNewer);
        return;
    }
    try {
        // The limit is taken from the record's first bytes in host order; onFileHeaderRequest
        // later checks the folder total against it.
        std::memcpy(&_setupLimitMiB, record, sizeof _setupLimitMiB);
        _port.storeSetupInfo(handle, record, length);
        _port.sendSetupStart(handle);
    } catch (const ZelException&) {
        _port.reportTransferResult(site, CodeException);
    }
}

void Marlix_FileTransfer::onSetupVersionCheck(i32 handle, const LegacySetupVersionRecord& record)
{
    onSetupVersionCheck(handle, record.bytes.data(), LegacySetupVersionRecord::kBytes);
}

void Marlix_FileTransfer::onFileHeaderRequest(i32 handle, const LegacyFileRequestRecord& record)
{
    u32 values[2];
    // The legacy record carries two u32 values in host order; only the first is used.
    std::memcpy(values, record.bytes.data(), sizeof values);
    onFileHeaderRequest(handle, values[0], values[1]);
}

void Marlix_FileTransfer::onFileBlockRequest(i32 handle, const LegacyFileRequestRecord& record)
{
    u32 values[2];
    std::memcpy(values, record.bytes.data(), sizeof values);
    onFileBlockRequest(handle, values[0], values[1]);
}

void Marlix_FileTransfer::sendHeader(i32 handle)
{
    u8 header[Marlix_FileSendManager::kHeaderBytes] = {};
    // The result is not checked: a file that cannot be opened still gets a header, with a zero
    // size field.
    _fileSendManager.openCurrent(header);
    _port.sendSetupFileHeader(handle, header, sizeof header);
}

void Marlix_FileTransfer::onFileHeaderRequest(i32 handle, u32 first, u32)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (handle != _setupHandle)
        return;
    const i32 site = _port.siteOfHandle(handle);
    // A first value of 0 means the device refused the header.
    if (first == 0) {
        _port.reportTransferResult(site, CodeHeaderRefused);
        return;
    }
    // The folder is scanned at the first header request, so the scan sees the folder as it is
    // after the version check.
    if (!_fileSendManager.setFolder(_setupFolder)) {
        _port.reportTransferResult(site, CodeNoFiles);
        return;
    }
    if (!_fileSendManager.nextFile())
        return;
    // Whole MiB, rounded down: with a limit of 10, a total of 10,485,759 bytes (9) passes and
    // 10,485,760 (10) is refused.
    if (static_cast<u64>(_fileSendManager.totalBytes()) / 1048576 >= _setupLimitMiB) {
        _port.reportTransferResult(site, CodeOverLimit);
        return;
    }
    try {
        sendHeader(handle);
    } catch (const ZelException&) {
        _port.reportTransferResult(site, CodeException);
    }
}

void Marlix_FileTransfer::onFileBlockRequest(i32 handle, u32 first, u32)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (handle != _setupHandle)
        return;
    const i32 site = _port.siteOfHandle(handle);
    if (first == 0) {
        _port.reportTransferResult(site, CodeBlockRefused);
        return;
    }
    std::vector<u8> block(Marlix_FileSendManager::kBlockBytes);
    u32 length = 0;
    if (!_fileSendManager.readBlock(block.data(), length)) {
        _port.reportTransferResult(site, CodeNoBlock);
        return;
    }
    // Files begun, not bytes.
    _port.reportTransferProgress(
        site, static_cast<u64>(_fileSendManager.nextIndex()), static_cast<u64>(_fileSendManager.fileCount()));
    try {
        _port.sendSetupBlock(handle, block.data(), length);
    } catch (const ZelException&) {
        _port.reportTransferResult(site, CodeException);
    }
}

// Each acknowledged block pulls the next one from the same file; unlike a block request, no
// progress is reported.
void Marlix_FileTransfer::onFileBlockAck(i32 handle)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (handle != _setupHandle)
        return;
    const i32 site = _port.siteOfHandle(handle);
    std::vector<u8> block(Marlix_FileSendManager::kBlockBytes);
    u32 length = 0;
    // readBlock is false once the file is used up, so an ack after the last block reports
    // CodeNoBlock.
    if (!_fileSendManager.readBlock(block.data(), length)) {
        _port.reportTransferResult(site, CodeNoBlock);
        return;
    }
    try {
        _port.sendSetupBlock(handle, block.data(), length);
    } catch (const ZelException&) {
        _port.reportTransferResult(site, CodeException);
    }
}

void Marlix_FileTransfer::onFileDone(i32 handle)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (handle != _setupHandle)
        return;
    try {
        // The next file's header goes out, or the end marker once the list is used up.
        if (_fileSendManager.nextFile())
            sendHeader(handle);
        else
            _port.sendSetupEnd(handle);
    } catch (const ZelException&) {
        _port.reportTransferResult(_port.siteOfHandle(handle), CodeException);
    }
}

void Marlix_FileTransfer::onTransferComplete(i32 handle)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (handle != _setupHandle)
        return;
    // Reset before the report, so the handle no longer owns a setup and later setup replies from
    // it are ignored.
    resetSetup();
    _port.reportTransferDone(_port.siteOfHandle(handle));
}

// ----- upgrade

void Marlix_FileTransfer::resetUpgrade()
{
    _upgradeFile.close();
    _upgradeOffset = 0;
    _upgradeTotal = 0;
    _upgradeActive = false;
    _upgradeHandle = -1;
}

void Marlix_FileTransfer::transferFailed(i32 site, i32 code)
{
    resetUpgrade();
    _port.reportTransferResult(site, code);
}

void Marlix_FileTransfer::onUpgradeState(i32 handle, u32 state, u32 value)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (handle != _upgradeHandle)
        return;
    const i32 site = _port.siteOfHandle(handle);
    switch (state) {
    case 0:
        // State 0 carries the device's failure code in value, which becomes the reported result.
        transferFailed(site, static_cast<i32>(value));
        break;
    case 1:
    case 2:
        // States 1 and 2 both ask for the next standard-size block; other unknown states are
        // ignored.
        sendUpgradeBlock(site, kUpgradeBlockBytes, false);
        break;
    case 3:
        resetUpgrade();
        _port.reportTransferDone(site);
        break;
    default:
        break;
    }
}

void Marlix_FileTransfer::onUpgradeAck(i32 handle, u32 code)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (handle != _upgradeHandle)
        return;
    const i32 site = _port.siteOfHandle(handle);
    if (code == 0) {
        resetUpgrade();
        _port.reportTransferDone(site);
    } else if (code == 6) {
        sendUpgradeBlock(site, kUpgradeLargeBlockBytes, true);
    } else {
        transferFailed(site, static_cast<i32>(code));
    }
}

bool Marlix_FileTransfer::sendUpgradeBlock(i32 site, u32 blockBytes, bool large)
{
    // A site below 0 means the handle no longer has a channel.
    if (site < 0 || _upgradeFile.fd < 0 || !_upgradeActive)
        return false;
    const i32 handle = _upgradeHandle;
    std::vector<u8> block(blockBytes);
    // The device sees offsets within the image, while the file is read past the header.
    const u64 position = _upgradeOffset + kUpgradeHeaderBytes;
    const i64 n = readAt(_upgradeFile.fd, block.data(), blockBytes, position);
    if (n < 0) {
        transferFailed(site, CodeReadFailed);
        return false;
    }
    const u64 after = position + static_cast<u64>(n);
    // For a block size of 4096 and 10000 image bytes, the reads give 4096, 4096, then 1808, which
    // reaches the end. The standard form marks that block last; the large form sends it unmarked
    // and then an empty block marked last.
    const bool atEnd = after == _upgradeTotal + kUpgradeHeaderBytes;
    // The large form ends only on an empty read at the end, so its last block is always empty.
    const bool last = large ? (n == 0 && atEnd) : atEnd;
    // A short read before the end fails the upgrade; nothing partial is sent.
    if (static_cast<u64>(n) < blockBytes && !atEnd) {
        transferFailed(site, CodeReadFailed);
        return false;
    }
    // Image bytes only: the header went with the start.
    _port.reportTransferProgress(site, _upgradeOffset + static_cast<u64>(n), _upgradeTotal);
    try {
        // An empty block carries a null data pointer.
        _port.sendUpgradeBlock(handle, static_cast<u32>(_upgradeOffset), static_cast<u32>(n), last ? 1 : 0,
            n == 0 ? nullptr : block.data());
    } catch (const ZelException&) {
        transferFailed(site, CodeException);
        return false;
    }
    _upgradeOffset += static_cast<u64>(n);
    // After the last block the file closes, but the upgrade stays active until the device reports
    // state 3 or ack 0; further block sends return false.
    if (last)
        _upgradeFile.close();
    return true;
}

// ----- registry data and debug log

void Marlix_FileTransfer::writeInitFile(
    i32 handle, const char* name, const u8* data, u32 length, bool registry)
{
    SessionFiles* session = files(handle);
    // One write per expect call: the flag is cleared before writing, so a second record without a
    // new expect is dropped.
    if (session == nullptr || !(registry ? session->expectRegistry : session->expectDebugLog))
        return;
    (registry ? session->expectRegistry : session->expectDebugLog) = false;
    const std::filesystem::path folder = privateFolder();
    if (folder.empty() || !privateDirectory(folder / "INIT"))
        return;
    // O_TRUNC replaces an earlier capture of the same name; O_NOFOLLOW refuses a link placed
    // there.
    const int fd = ::open(
        (folder / "INIT" / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // An empty record still leaves an empty file and is reported.
    const bool written = length == 0 || writeAll(fd, data, length);
    ::close(fd);
    if (!written)
        return;
    const i32 site = _port.siteOfHandle(handle);
    if (registry)
        _port.reportRegistryData(site);
    else
        _port.reportDebugLog(site);
}

void Marlix_FileTransfer::onReceiveRegistryData(i32 handle, const u8* data, u32 length)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    writeInitFile(handle, "registry.dat", data, length, true);
}

void Marlix_FileTransfer::onReceiveDebugLog(i32 handle, const u8* data, u32 length)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    writeInitFile(handle, "debug.log", data, length, false);
}

// ----- push and fetch

void Marlix_FileTransfer::onReceiveFile(
    i32 handle, const ZelString& name, u32 length, const u8* data, bool last, u32 length2, const u8* data2)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    SessionFiles* session = files(handle);
    // Data is written only into a folder set by acceptPushedFiles; without one it is still
    // acknowledged and discarded.
    Push* push = session != nullptr && session->push ? &*session->push : nullptr;
    bool landed = false;
    if (push != nullptr) {
        const std::optional<std::string> base = checkedBaseName(name);
        // A file is opened only when none is open and the last one did not fail; O_EXCL refuses
        // any name that already exists.
        if (push->file.fd < 0 && base && !push->failed) {
            push->file.fd = ::open(
                (push->folder / *base).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            push->name = *base;
            push->file.position = 0;
        }
        // Parts for a name other than the open file's are dropped, but still acknowledged.
        if (push->file.fd >= 0 && base && *base == push->name) {
            // With a cap of 1000 and 900 bytes written, a 200-byte part fails the whole file even
            // though part of it would fit.
            if (push->file.position + length > _pushCap
                || (length != 0 && !writeAll(push->file.fd, data, length))) {
                // Over the cap or unwritable: the file goes, the rest of it is dropped.
                push->file.close();
                ::unlink((push->folder / push->name).c_str());
                push->failed = true;
            } else {
                push->file.position += length;
                landed = true;
                if (last) {
                    ::fsync(push->file.fd);
                    push->file.close();
                }
            }
        }
        // The failed flag clears on the failed file's last part, so the next name can open a new
        // file.
        if (last && push->failed && base && *base == push->name)
            push->failed = false;
    }
    // Only a fully written file is reported; the acknowledgement with result 0 goes out in every
    // case.
    if (last && landed)
        _port.reportFile(_port.siteOfHandle(handle), name, length2, data2);
    try {
        _port.sendReceiveFileAck(handle, name, 0, length2, data2);
    } catch (const OstrelException&) {
    }
}

void Marlix_FileTransfer::onReceiveFileAck(
    i32 handle, const ZelString& name, i32 result, u32 length, const u8* data)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    const i32 site = _port.siteOfHandle(handle);
    // A nonzero result from the device is passed to the owner and stops nothing here.
    if (result != 0) {
        _port.reportReceiveFileAck(site, name, result, length, data);
        return;
    }
    SessionFiles* session = files(handle);
    Offer* offer = session != nullptr && session->offer ? &*session->offer : nullptr;
    // Once every byte has been sent, an ack confirms the file: it is reported and no block
    // follows.
    if (offer != nullptr && offer->file.size != 0 && offer->file.position == offer->file.size) {
        _port.reportReceiveFileAck(site, name, 0, length, data);
        return;
    }
    std::vector<u8> block(kFileBlockBytes);
    i64 n = 0;
    bool last = false;
    // Blocks go out only for the offered name and an open file.
    if (offer != nullptr && offer->file.fd >= 0 && offer->name == name) {
        const u32 want
            = static_cast<u32>(std::min<u64>(offer->file.size - offer->file.position, kFileBlockBytes));
        n = readAt(offer->file.fd, block.data(), want, offer->file.position);
        // A short read sends nothing rather than stale bytes.
        if (n != want)
            n = 0;
        offer->file.position += static_cast<u64>(n);
        last = offer->file.position == offer->file.size;
    }
    try {
        if (n > 0) {
            _port.sendFile(handle, name, static_cast<u32>(n), block.data(), last, length, data);
            return;
        }
    } catch (const OstrelException&) {
    }
    // Reached for another name, an empty file, a short or failed read, or a failed send, all
    // reported with code 103.
    _port.reportFileError(site, name, 103, length, data);
}

// ----- legacy receive and send

void Marlix_FileTransfer::onReceiveFilePart(i32 handle, const u8* part, u32 length)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    SessionFiles* session = files(handle);
    // A part is accepted only after startLegacyReceive named a path for this session.
    if (session == nullptr || !session->legacyReceivePath || part == nullptr || length == 0)
        return;
    OpenFile& file = session->legacyReceive;
    if (file.fd < 0) {
        file.fd = ::open(
            session->legacyReceivePath->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        file.position = 0;
    }
    if (file.fd >= 0) {
        // Byte 0 of each part is the end flag and the rest is data, so a 1-byte part carries only
        // the flag.
        const u32 n = length - 1;
        // A failed or short write does not advance the position, so the next part writes at the
        // same place.
        if (::pwrite(file.fd, part + 1, n, static_cast<off_t>(file.position)) == static_cast<ssize_t>(n))
            file.position += n;
    }
    const i32 site = _port.siteOfHandle(handle);
    // A nonzero flag ends the transfer: the file is synced and closed and the path dropped, so
    // later parts are ignored until a new startLegacyReceive.
    if (part[0] != 0) {
        if (file.fd >= 0)
            ::fsync(file.fd);
        file.close();
        session->legacyReceivePath.reset();
        _port.reportFileTransferState(site, 1);
        return;
    }
    // Otherwise the next part is requested, even when the file could not be opened.
    _port.sendLegacyPartRequest(handle);
}

bool Marlix_FileTransfer::sendNextFileBlock(i32 handle)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    const i32 site = _port.siteOfHandle(handle);
    // An unmapped handle fails, which onSendNextFileBlock reports as state 4; a session with no
    // send is not a failure.
    if (site < 0)
        return false;
    SessionFiles* session = files(handle);
    if (session == nullptr || !session->legacySend)
        return true;
    OpenFile& file = *session->legacySend;
    std::vector<u8> block(kFileBlockBytes);
    i64 n = 0;
    if (file.fd >= 0) {
        const u32 want = static_cast<u32>(std::min<u64>(file.size - file.position, kFileBlockBytes));
        n = readAt(file.fd, block.data(), want, file.position);
        // A short read fails the send rather than sending a partial block.
        if (n != want)
            return false;
        file.position += static_cast<u64>(n);
        // Reaching the size closes the file and marks the send done. Later calls read and send
        // nothing, but report progress and state 3 again.
        if (file.position >= file.size) {
            ::close(file.fd);
            file.fd = -1;
            session->legacySendDone = true;
        }
    }
    try {
        if (n > 0)
            _port.sendLegacyFileBlock(handle, static_cast<u32>(n), block.data(), session->legacySendDone);
    } catch (const ZelException&) {
        return false;
    }
    // Percent sent, rounded down: 51200 of 120000 bytes gives 42.
    if (file.size > 0)
        _port.reportFileSendProgress(site, static_cast<i32>(file.position * 100 / file.size));
    if (session->legacySendDone)
        _port.reportFileTransferState(site, 3);
    return true;
}

void Marlix_FileTransfer::onSendNextFileBlock(i32 handle)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (!sendNextFileBlock(handle))
        _port.reportFileTransferState(_port.siteOfHandle(handle), 4);
}

} // namespace Tavo
