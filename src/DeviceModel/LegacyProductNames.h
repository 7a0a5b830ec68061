/*
 * Holds the fixed UTF-16 name texts that the product table in VersionInfo.cpp pairs with a device
 * type and model range. Each is an inline constexpr array, so every translation unit that includes
 * the header shares one definition.
 */
#pragma once
// The product names under which the older devices, those that identify themselves by their short
// identity only, are known. The devices do not send them; these texts are our own, one per sold
// model name (two short identities share N45).

namespace Tavo {

inline constexpr char16_t kProductNameN1[] = u"KB-80001";
inline constexpr char16_t kProductNameN2[] = u"VS-20004";
inline constexpr char16_t kProductNameN3[] = u"VS-20003";
inline constexpr char16_t kProductNameN4[] = u"DVR-111202";
inline constexpr char16_t kProductNameN5[] = u"DVR-111201";
inline constexpr char16_t kProductNameN6[] = u"DVR-120002";
inline constexpr char16_t kProductNameN7[] = u"DVR-120001";
inline constexpr char16_t kProductNameN8[] = u"DVR-111001";
// Type 28 models 9-12, built with the same catalog class as N8 (models 1-4) but with a different
// first fixed argument.
inline constexpr char16_t kProductNameN9[] = u"DVR-111001N";
inline constexpr char16_t kProductNameN10[] = u"DVR-111002";
inline constexpr char16_t kProductNameN11[] = u"DVR-111002N";
inline constexpr char16_t kProductNameN12[] = u"DVR-110001";
inline constexpr char16_t kProductNameN13[] = u"DVR-90001";
inline constexpr char16_t kProductNameN14[] = u"DVR-90001N";
inline constexpr char16_t kProductNameN15[] = u"DVR-60016";
inline constexpr char16_t kProductNameN16[] = u"DVR-60012";
inline constexpr char16_t kProductNameN17[] = u"DVR-60013";
inline constexpr char16_t kProductNameN18[] = u"DVR-60011";
inline constexpr char16_t kProductNameN19[] = u"DVR-60010";
// Type 18 model 11, built with the same catalog class as N30 (model 1) but with the other fixed
// argument.
inline constexpr char16_t kProductNameN20[] = u"DVR-60001N";
inline constexpr char16_t kProductNameN21[] = u"DVR-60002B";
inline constexpr char16_t kProductNameN22[] = u"DVR-60009";
inline constexpr char16_t kProductNameN23[] = u"DVR-60008";
inline constexpr char16_t kProductNameN24[] = u"DVR-60007";
inline constexpr char16_t kProductNameN25[] = u"DVR-60006";
inline constexpr char16_t kProductNameN26[] = u"DVR-60005";
inline constexpr char16_t kProductNameN27[] = u"DVR-60004";
inline constexpr char16_t kProductNameN28[] = u"DVR-60003";
// N29 and N21 name type 18 models 2 and 10, which both use one catalog class with no fixed
// argument.
inline constexpr char16_t kProductNameN29[] = u"DVR-60002";
inline constexpr char16_t kProductNameN30[] = u"DVR-60001";
inline constexpr char16_t kProductNameN31[] = u"DVR-190002";
inline constexpr char16_t kProductNameN32[] = u"DVR-160001";
inline constexpr char16_t kProductNameN33[] = u"DVR-160002";
inline constexpr char16_t kProductNameN34[] = u"DVR-10201";
inline constexpr char16_t kProductNameN35[] = u"DVR-10202";
inline constexpr char16_t kProductNameN36[] = u"DVR-10211";
inline constexpr char16_t kProductNameN37[] = u"DVR-10212";
// Names both type 13 model 3 and model 9, which use the same catalog class with true and false as
// fixed argument. N39 pairs models 2 and 8, and N40 pairs models 1 and 7, the same way.
inline constexpr char16_t kProductNameN38[] = u"DVR-150001";
inline constexpr char16_t kProductNameN39[] = u"DVR-150002";
inline constexpr char16_t kProductNameN40[] = u"DVR-150003";
inline constexpr char16_t kProductNameN41[] = u"DVR-140001";
inline constexpr char16_t kProductNameN42[] = u"DVR-200002";
inline constexpr char16_t kProductNameN43[] = u"DVR-200001";
inline constexpr char16_t kProductNameN44[] = u"DVR-10104";
// Used by type 9 model 3 and by type 16 model 2, whose catalog classes differ.
inline constexpr char16_t kProductNameN45[] = u"DVR-10103";
inline constexpr char16_t kProductNameN46[] = u"DVR-10102";
inline constexpr char16_t kProductNameN47[] = u"DVR-10101";

} // namespace Tavo
