#include "ZelFoundation/ZelSystemUtils.h"

#include "ZelFoundation/ZelAdapterList.h"
#include "ZelFoundation/ZelMutex.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <memory>
#include <mutex>
#include <string>

namespace Tavo {

namespace {

// Advanced only by search-mode listing, read by selectedLocalAddress, set back to 0 only by
// resetRememberedLocalAddressIndex.
std::atomic<u32> rememberedIndex {0};

struct DigestRegistry {
    ZelMutex mutex {false};
    std::atomic<i32> registered {0};

    ~DigestRegistry() { release(); }

    void release()
    {
        if (registered.load() == 0)
            return;
        std::lock_guard guard(mutex);
        // OpenSSL 3 releases its tables itself at exit; only the flag is ours to reset.
        registered = 0;
    }
};

DigestRegistry& digestRegistry()
{
    static DigestRegistry* const registry = new DigestRegistry; // never destroyed
    return *registry;
}

ZelMutex& computationLock()
{
    static ZelMutex* const lock = new ZelMutex(false); // never destroyed
    return *lock;
}

// Only '*' and '?' are wildcards in an extension, as in the platform search this replaces.
std::string extensionPattern(const std::string& extension)
{
    // Example: "a[b" gives "*.a\[b", so fnmatch takes the bracket literally, while "t?t" keeps ?
    // as a wildcard.
    std::string pattern = "*.";
    for (char c : extension) {
        if (c == '[' || c == ']' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace

int listDirectory(const ZelString& dir, const ZelString& extension, std::vector<ZelString>* names)
{
    ZelString path = dir;
    removeTrailingPathSeparator(path);
    const std::string folder = path.toSystemUtf8();
    if (folder.empty())
        return 0;
    DIR* handle = opendir(folder.c_str());
    if (handle == nullptr)
        return 0;

    const bool everything = extension.isEmpty();
    const std::string pattern = everything ? std::string() : extensionPattern(extension.toSystemUtf8());
    std::vector<ZelString> found;
    while (const dirent* entry = readdir(handle)) {
        // FNM_CASEFOLD lets "NOTE.TXT" match "*.txt".
        if (!everything && fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0)
            continue;
        found.emplace_back(entry->d_name);
    }
    closedir(handle);

    // Returning before the move leaves the caller's names untouched when nothing matched.
    if (found.empty())
        return 0;
    if (names != nullptr)
        *names = std::move(found);
    // found has been moved from when names is given, so the count comes from names.
    return static_cast<int>(names != nullptr ? names->size() : found.size());
}

bool listLocalIpv4Addresses(std::vector<ZelString>& out, bool searchMode)
{
    out.clear();
    std::vector<std::string> addresses;
    if (!listAdapterAddresses(addresses))
        return !out.empty();
    for (const std::string& address : addresses) {
        const std::string dotted = address.substr(0, 15);
        out.emplace_back(dotted);
        if (searchMode) {
            if (dotted != "0.0.0.0")
                return true;
            ++rememberedIndex;
        }
    }
    return !out.empty();
}

bool selectedLocalAddress(ZelString& out)
{
    std::vector<ZelString> addresses;
    // Searching only while the index is 0 keeps a found index fixed: later calls list every
    // address and read the same position.
    if (!listLocalIpv4Addresses(addresses, rememberedIndex.load() == 0))
        return false;
    const u32 index = rememberedIndex.load();
    if (index >= addresses.size())
        return false;
    out = addresses[index];
    return true;
}

u32 rememberedLocalAddressIndex()
{
    return rememberedIndex.load();
}

void resetRememberedLocalAddressIndex()
{
    rememberedIndex = 0;
}

void initializeDigests()
{
    DigestRegistry& registry = digestRegistry();
    if (registry.registered.load() != 0)
        return;
    std::lock_guard guard(registry.mutex);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    // Set only after loading, so digestsRegistered never reports tables still being loaded.
    registry.registered = 1;
}

void cleanupDigests()
{
    digestRegistry().release();
}

bool digestsRegistered()
{
    return digestRegistry().registered.load() != 0;
}

void computeDigest(const char* text, u8* out, u32* outLength, const char* digestName)
{
    if (text == nullptr || out == nullptr || outLength == nullptr || digestName == nullptr)
        return;
    initializeDigests();
    std::lock_guard guard(computationLock());

    // A failed lookup queues errors on this thread; keep them away from later TLS calls.
    ERR_set_mark();
    std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(
        EVP_MD_fetch(nullptr, digestName, nullptr), &EVP_MD_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The chain stops at the first failure, so an unknown name leaves done false; the size checks
    // keep length within digest for the copy.
    const bool done = md && context && EVP_MD_get_size(md.get()) > 0
        && EVP_MD_get_size(md.get()) <= EVP_MAX_MD_SIZE
        && EVP_DigestInit_ex(context.get(), md.get(), nullptr) == 1
        && EVP_DigestUpdate(context.get(), text, std::strlen(text)) == 1
        && EVP_DigestFinal_ex(context.get(), digest, &length) == 1;
    // Drops the errors queued since the mark, whether the digest succeeded or not.
    ERR_pop_to_mark();
    if (!done)
        return;
    std::memcpy(out, digest, length);
    *outLength = length;
}

void toHexString(ZelString& out, const u8* data, int length)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    if (data != nullptr && length > 0) {
        text.reserve(static_cast<std::size_t>(length) * 2);
        for (int i = 0; i < length; ++i) {
            // High nibble first: byte 0xA7 becomes "A7".
            text += digits[data[i] >> 4];
            text += digits[data[i] & 0x0F];
        }
    }
    out = ZelString(std::move(text));
}

int sha256Hex(ZelString& out, const ZelString& text)
{
    // SHA-256 fills 32 of these bytes, giving 64 digits; on failure length stays 0, so out is
    // empty and 0 is returned.
    u8 digest[64] = {};
    u32 length = 0;
    computeDigest(text.toUtf8().c_str(), digest, &length, "sha256");
    toHexString(out, digest, static_cast<int>(length));
    return static_cast<int>(length * 2);
}

} // namespace Tavo
