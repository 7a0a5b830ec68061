#pragma once
// Texts the recorder families 110000 and 111100 compare against.
namespace Tavo {

// Build identifiers A and B: a peer whose build text compares below one of them (UTF-16 code
// units, a proper prefix first) runs firmware that still reports search code 202. The values are
// ours, chosen in the build-identifier form these recorders use (a three-letter family
// abbreviation and a four-digit build number); nothing outside the catalog depends on them.
inline constexpr const char16_t* kRecorderBuildIdentifierA = u"RDV2140";
inline constexpr const char16_t* kRecorderBuildIdentifierB = u"RDV2310";

} // namespace Tavo
