#pragma once
// Small services over the platform and the cryptography library: directory listings, the
// machine's IPv4 addresses, digests and their hexadecimal text.
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

// Counts the entries of dir (one trailing separator ignored) whose names end in "." + extension
// (any case), or all entries, "." and ".." included, when extension is empty. When at least one
// entry matches, names (if given) is replaced by the bare names in the system's order; otherwise
// 0 is returned and names is left alone.
int listDirectory(const ZelString& dir, const ZelString& extension, std::vector<ZelString>* names);

// out = the dotted IPv4 address of every adapter, in order. In search mode the list stops at the
// first address other than "0.0.0.0", and every "0.0.0.0" before it advances the remembered
// index. True when out is not empty.
bool listLocalIpv4Addresses(std::vector<ZelString>& out, bool searchMode);

// The local address at the remembered index (searching for the first real one while the index is
// 0); false when there is none.
bool selectedLocalAddress(ZelString& out);

// Test seams for the remembered index.
u32 rememberedLocalAddressIndex();
void resetRememberedLocalAddressIndex();

// Digest table bookkeeping, done once at application start and exit; safe to repeat.
void initializeDigests();
void cleanupDigests();
bool digestsRegistered();

// Digests text up to its terminating zero with the algorithm named digestName. out must hold 64
// bytes. An unknown name (or a failure) leaves out and outLength untouched.
void computeDigest(const char* text, u8* out, u32* outLength, const char* digestName);

// "%02X" of every byte, no separator.
void toHexString(ZelString& out, const u8* data, int length);

// out = the upper-case hexadecimal SHA-256 of the text's UTF-8 bytes; answers out's length (64,
// or 0 with an empty out when the digest is unavailable). The text is usually a password: never
// log it or the result.
int sha256Hex(ZelString& out, const ZelString& text);

} // namespace Tavo
