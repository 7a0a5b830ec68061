/*
 * Builds the default records of DVR families 110000, 111000, 111100, 111200, 111300 and 120000 and
 * their models, the corrections applied by model code, and the row list. The family constructors
 * append a model code and run one block each. Blocks 111000 to 111300 write only a few tags each.
 * Family 111300 is built by first running the 111100 defaults constructor and then block111300.
 * Model constructors apply counts and OEM edits on top of the record they copy. The corrections
 * repair records by model code, OEM and software string, then either trim a non-empty search set
 * or fill an empty one.
 */
#include "DeviceModel/Catalog/RecorderFamily110000.h"

#include "DeviceModel/Catalog/RecorderFamiliesAConstants.h"

namespace Tavo {

using namespace CatalogEdit;
using namespace RecorderFamiliesAEdit;

namespace {

constexpr u32 kVendor = 1;

// Seventeen search codes shared by blocks 110000 and 120000; block120000 adds two more.
const std::initializer_list<u32> kSearch110000 = {
    1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 300003, 400000};
// Thirty-two event codes shared by blocks 110000 and 120000.
const std::initializer_list<u32> kEvents110000 = {1, 2, 3, 4, 100, 101, 201, 202, 203, 204, 300, 301, 100000,
    100001, 100002, 100003, 200000, 200001, 200002, 200003, 200004, 200005, 300000, 300001, 300002, 300003,
    300004, 300005, 300006, 300007, 400000, 400001};

// Counts arrive by value, so zeroing the audio fields does not touch the caller's copy. For
// example, {8, 4, 1, 8, 2, 8} without audio writes {8, 0, 0, 8, 2, 8}.
void setCountsWithAudio(ZelProductInfo_DVR& p, Counts counts, bool audio)
{
    if (!audio) {
        counts.audioIns = 0;
        counts.audioOuts = 0;
    }
    setCounts(p, counts);
}

void block110000(ZelProductInfo_DVR& p)
{
    // Accessable 15 and 16 are written separately on the next line.
    flags(p._remoteAccessableCaps, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, {9, 12, 13});
    set(p._remoteAccessableCaps, {15, 16}, 0);
    set(p._characterSetCaps, 1, 0);
    set(p._basicInfo, 1, 1);
    set(p._basicInfo, 2, 0);
    insertCodec(p._videoCodecInfo, 4, false);
    insertCodec(p._audioCodecInfo, 7);
    set(p._deviceCaps, 2, 4);
    set(p._deviceCaps, 3, 1);
    set(p._deviceCaps, 4, 4);
    set(p._deviceCaps, 5, 1);
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, {5, 6}, 1);
    set(p._remoteAccessCaps, 7, 1048543);
    p._remotePtzCaps._tag1 = true;
    p._remoteAudioCaps._mode = 4;
    set(p._remoteAdminCaps, 1, 1);
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {3, 5}, 1);
    set(p._remoteAdminCaps, {6, 7}, 0);
    set(p._remoteAdminCaps, 8, 1);
    set(p._remoteAdminCaps, 11, 1);
    set(p._remoteWatchCaps, {1, 2, 3, 5, 6, 7, 8}, 0);
    set(p._remoteWatchCaps, 4, 1);
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, {1, 3}, 2);
    set(p._remoteSearchCaps, {2, 4}, 0);
    set(p._remoteSearchCaps, {5, 6}, 1);
    assign(p._remoteSearchCaps._searchCodes, kSearch110000);
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 4, 5, 7}, {8, 9});
    set(p._remoteArchiveCaps, 1, 2);
    assign(p._eventCaps._eventCodes, kEvents110000);
}

void block111000(ZelProductInfo_DVR& p, bool audio)
{
    set(p._remoteAccessableCaps, 14, 1);
    set(p._remoteAdminCaps, 4, 1);
    set(p._remoteAdminCaps, 15, 6);
    set(p._remoteAdminCaps, 14, p.oem() == 200 ? 1 : 0);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 1);
    if (!audio)
        adjustNoAudio(p);
}

void block111100(ZelProductInfo_DVR& p)
{
    const u32 oem = p.oem();
    set(p._remoteAccessableCaps, 14, 0);
    // OEMs 242 and 440 share the Accessable 8, Accessable 15 and Watch 2 edits. They then split:
    // 242 gains Accessable 16, and 440 instead sets Access 5 to 10.
    if (oem == 242 || oem == 440) {
        set(p._remoteAccessableCaps, 8, 0);
        set(p._remoteAccessableCaps, 15, 1);
        set(p._remoteWatchCaps, 2, 1);
        if (oem == 242)
            set(p._remoteAccessableCaps, 16, 1);
        else
            set(p._remoteAccessCaps, 5, 10);
    }
    // Bit 19 is cleared for every OEM before OEM 480 sets bits 20 and 21.
    clearAccessBits(p, kAccessBit19);
    if (oem == 480)
        setAccessBits(p, kAccessBits20And21);
    set(p._remoteAdminCaps, {5, 8, 11}, 0);
    set(p._remoteAdminCaps, 15, 5);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, oem == 241 ? 1 : 0);
    // For OEMs 240 and 242, TextIn tag 1 is written back to 0 after the line above set it to 2.
    // The search set and the event set lose matching codes (203 and 300 from search; those plus
    // 204 and 301 from events).
    if (oem == 240 || oem == 242) {
        dropCodes(p._remoteSearchCaps._searchCodes, {203, 300});
        set(p._remoteClipCopyCaps, 5, 0);
        set(p._textInSearchCaps, 1, 0);
        dropCodes(p._eventCaps._eventCodes, {203, 204, 300, 301});
    }
    set(p._remoteArchiveCaps, 1, 1);
}

// Block111200 switches off a smaller set of features than 111100 and applies its code drops for
// every OEM, not just 240 and 242.
void block111200(ZelProductInfo_DVR& p)
{
    set(p._remoteAccessableCaps, 14, 0);
    set(p._remoteAccessCaps, 7, 524255);
    set(p._remoteAdminCaps, 8, 0);
    dropCodes(p._remoteSearchCaps._searchCodes, {203, 300});
    dropCodes(p._eventCaps._eventCodes, {203, 204, 300, 301});
    set(p._remoteClipCopyCaps, 5, 0);
    set(p._textInSearchCaps, {1, 2, 3}, 0);
    set(p._remoteArchiveCaps, 1, 1);
}

void block111300(ZelProductInfo_DVR& p, bool audio)
{
    set(p._remoteAccessableCaps, 8, 0);
    // Accessable 8 goes off in all cases; audio-in 1 and Watch 2 are written only when audio is
    // present.
    if (audio) {
        set(p._deviceCaps, 2, 1);
        set(p._remoteWatchCaps, 2, 1);
    }
}

void block120000(ZelProductInfo_DVR& p)
{
    flags(p._remoteAccessableCaps, {1, 2, 3, 4, 5, 6, 7, 8, 11}, {9, 10, 12, 13, 14});
    set(p._characterSetCaps, 1, 0);
    set(p._basicInfo, 1, 1);
    set(p._basicInfo, 2, 0);
    insertCodec(p._videoCodecInfo, 4, false);
    insertCodec(p._audioCodecInfo, 7);
    set(p._deviceCaps, 2, 2);
    set(p._deviceCaps, 3, 1);
    set(p._deviceCaps, 4, 8);
    set(p._deviceCaps, 5, 2);
    set(p._remoteAccessCaps, 1, p.oem() == 220 ? 6 : 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, {5, 6}, 1);
    set(p._remoteAccessCaps, 7, 4603871);
    p._remotePtzCaps._tag1 = true;
    p._remoteAudioCaps._mode = 4;
    set(p._remoteAdminCaps, 1, 1);
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {3, 4}, 1);
    set(p._remoteAdminCaps, {5, 6, 7, 8}, 0);
    set(p._remoteAdminCaps, 10, 1);
    // Admin tag 9 is assigned as a set holding 2, not written through set.
    p._remoteAdminCaps._tag9 = {2};
    set(p._remoteWatchCaps, {1, 2, 3, 5, 6, 7, 8}, 0);
    set(p._remoteWatchCaps, 4, 1);
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, {1, 3}, 2);
    set(p._remoteSearchCaps, {2, 4}, 0);
    set(p._remoteSearchCaps, {5, 6}, 1);
    assign(p._remoteSearchCaps._searchCodes, kSearch110000);
    insert(p._remoteSearchCaps._searchCodes, {1100000100, 1100000101});
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 4, 5, 6, 7}, {8, 9});
    set(p._remoteArchiveCaps, 1, 2);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 0);
    // The event set becomes the shared 32 codes plus three, one of them 200008.
    assign(p._eventCaps._eventCodes, kEvents110000);
    insert(p._eventCaps._eventCodes, {200008, 1100000100, 1100000101});
}

// The OEM-280 variant of 110001, 110002, 111001 and 111002.
void rowOem280(ZelProductInfo_DVR& p)
{
    // Removes text-in, Accessable 1 to 4, and search/event codes 300 and 200005 (events also lose
    // 301). The callers apply it after their own writes so that these removals win.
    clearAccessBits(p, kAccessBits17And18);
    set(p._deviceCaps, 6, 0);
    set(p._remoteAccessableCaps, {1, 2, 3, 4}, 0);
    set(p._remoteAccessCaps, 2, 4);
    dropCodes(p._remoteSearchCaps._searchCodes, {300, 200005});
    set(p._remoteClipCopyCaps, {5, 6}, 0);
    set(p._textInSearchCaps, {1, 2, 3}, 0);
    dropCodes(p._eventCaps._eventCodes, {300, 301, 200005});
}

void setExtraFlag(ZelProductInfo_DVR& p, bool extra)
{
    set(p._remoteAccessableCaps, 14, extra ? 1 : 0);
    // Without extra, access bit 19 is also cleared besides Accessable 14.
    if (!extra)
        clearAccessBits(p, kAccessBit19);
}

void row110001(ZelProductInfo_DVR& p, bool extra)
{
    // Models 110001 and 110002 share these counts: 4 cameras, 4 audio-in, 1 audio-out, 4 alarm-in,
    // 1 alarm-out, 4 text-in.
    setCounts(p, {4, 4, 1, 4, 1, 4});
    set(p._remoteAdminCaps, 4, 1);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 1);
    setExtraFlag(p, extra);
    set(p._remoteClipCopyCaps, 6, 1);
    // At OEM 280 Accessable 14 and Admin 4 end false even when extra is true, because this runs
    // after setExtraFlag and the Admin write above.
    if (p.oem() == 280) {
        rowOem280(p);
        set(p._remoteAccessableCaps, 14, 0);
        set(p._remoteAdminCaps, 4, 0);
    }
}

void row111001(ZelProductInfo_DVR& p, const Counts& counts, bool audio, bool extra)
{
    setCountsWithAudio(p, counts, audio);
    setExtraFlag(p, extra);
    set(p._remoteClipCopyCaps, 6, 1);
    // Each OEM case runs after the Clip Copy tag 6 write above. So for 140 and 240 it ends false,
    // and for other OEMs it stays true.
    switch (p.oem()) {
    case 140:
        set(p._remoteAccessableCaps, 12, 1);
        set(p._remoteClipCopyCaps, 6, 0);
        insert(p._eventCaps._eventCodes, {1200000000, 1200000001});
        break;
    case 240:
        set(p._remoteClipCopyCaps, 6, 0);
        break;
    case 280:
        rowOem280(p);
        break;
    case 480:
        setAccessBits(p, kAccessBits20And21);
        break;
    default:
        break;
    }
}

// Search-set step of C111200 and C120000. A fill may hold codes that the non-empty branch drops:
// a product written back and read again loses them on that second read.
void dropOrFill(std::set<u32>& search, std::initializer_list<u32> drop, std::initializer_list<u32> fill)
{
    // An empty set is taken to mean nothing was read, and only then is the fill list used.
    if (!search.empty())
        dropCodes(search, drop);
    else
        insert(search, fill);
}

} // namespace

// ---- Corrections

void correctFamily110000(ZelProductInfo_DVR& p)
{
    // Only 110001 is corrected; 110002 leaves here unchanged.
    if (p.modelCode() != 110001)
        return;
    repairAudioCodec(p, {4, 10}, 7);
    if (swIs(p, u"1.1.0") && tag(p._remoteWatchCaps, 3) != 0)
        set(p._remoteWatchCaps, 3, 0);
    repairAdmin(p);
    repairTextIn(p);
    const auto& events = p._eventCaps._eventCodes;
    // events is a reference, so the fill below already sees this drop. At OEM 280, 200005 is
    // therefore not added to the search set.
    if (p.oem() == 280)
        dropCodes(p._eventCaps._eventCodes, {200005});
    auto& search = p._remoteSearchCaps._searchCodes;
    // A set that was read is only trimmed. The fill below adds 202 and 300004, which this branch
    // would remove if the product were read again.
    if (!search.empty()) {
        dropCodes(search, {202, 300004});
        return;
    }
    // Fill trace: if events hold neither 300 nor 200005, the set gets 6 + 8 + 2 = 16 codes; with
    // both present it gets 18.
    insert(search, {1, 2, 100, 201, 202, 203});
    if (holds(events, 300))
        insert(search, {300});
    insert(search, {300001, 300002, 400000, 3, 100002, 200000, 200001, 200003});
    if (holds(events, 200005))
        insert(search, {200005});
    insert(search, {300003, 300004});
}

void correctFamily111000(ZelProductInfo_DVR& p)
{
    const u32 model = p.modelCode();
    if (model != 111001 && model != 111002)
        return;
    repairAudioCodec(p, {4, 10}, 7);
    // An alarm-out count of 1 is raised to 2 whatever the software string.
    if (p._deviceCaps._alarmOuts == 1)
        p._deviceCaps._alarmOuts = 2;
    if (swIs(p, u"1.1.0")) {
        if (tag(p._remoteWatchCaps, 3) != 0)
            set(p._remoteWatchCaps, 3, 0);
        // Inside the software check: only 111002 raises 8 alarm-ins to 16, and only OEMs 240, 280
        // and 140 lose event 200005.
        if (model == 111002 && p._deviceCaps._alarmIns == 8)
            p._deviceCaps._alarmIns = 16;
        const u32 oem = p.oem();
        if (oem == 240)
            set(p._remoteAccessableCaps, {3, 4}, 0);
        if (oem == 240 || oem == 280 || oem == 140)
            dropCodes(p._eventCaps._eventCodes, {200005});
    }
    repairAdmin(p);
    repairTextIn(p);
    const auto& events = p._eventCaps._eventCodes;
    auto& search = p._remoteSearchCaps._searchCodes;
    // 202 is dropped only below build A, while 300004 is always dropped. The fill below contains
    // neither, so a filled set stays the same when read again.
    if (!search.empty()) {
        if (buildBelow(p, kRecorderBuildIdentifierA))
            dropCodes(search, {202});
        dropCodes(search, {300004});
        return;
    }
    insert(search, {1, 2, 100, 201, 203});
    if (holds(events, 300))
        insert(search, {300});
    insert(search, {300001, 300002, 400000, 3, 100002, 200000, 200001, 200003});
    if (holds(events, 200005))
        insert(search, {200005});
    insert(search, {300003});
}

void correctFamily111100(ZelProductInfo_DVR& p)
{
    if (p.modelCode() != 111101)
        return;
    // raise is used for Accessable 15 and 16 only on these two software strings.
    if (swIs(p, u"1.2.0") || swIs(p, u"1.2.2")) {
        raise(p._remoteAccessableCaps, 15, 1);
        raise(p._remoteAccessableCaps, 16, 1);
    }
    if (swIs(p, u"1.1.0") && tag(p._remoteWatchCaps, 3) != 0)
        set(p._remoteWatchCaps, 3, 0);
    if (p.oem() == 240 && (swIs(p, u"1.0.0") || swIs(p, u"1.0.1") || swIs(p, u"1.0.2")))
        dropCodes(p._eventCaps._eventCodes, {200005, 300005, 300006, 300007});
    repairAdmin(p);
    repairTextIn(p);
    auto& search = p._remoteSearchCaps._searchCodes;
    // Here 202 is removed only below build B, but the fill includes 202 and 300004 as well as 300
    // without checking the event set.
    if (!search.empty()) {
        if (buildBelow(p, kRecorderBuildIdentifierB))
            dropCodes(search, {202});
        dropCodes(search, {300004});
    } else {
        insert(search,
            {1, 2, 100, 201, 202, 203, 300, 300001, 300002, 400000, 3, 100002, 200000, 200001, 200003});
        if (holds(p._eventCaps._eventCodes, 200005))
            insert(search, {200005});
        insert(search, {300003, 300004});
    }
    // The audio codec repair runs last here, after the search step, and only for codec 10, while
    // the other corrections also pass codec 4.
    repairAudioCodec(p, {10}, 7);
}

void correctFamily111200(ZelProductInfo_DVR& p)
{
    const u32 model = p.modelCode();
    if (model != 111201 && model != 111202)
        return;
    // A 111201 read with an empty set gets 16 codes. Read again, it loses 202 and 300004 and keeps
    // 14.
    dropOrFill(p._remoteSearchCaps._searchCodes, {202, 300004},
        {1, 2, 100, 201, 202, 300001, 300002, 400000, 3, 100002, 200000, 200001, 200003, 200005, 300003,
            300004});
    repairAudioCodec(p, {10}, 7);
}

void correctFamily120000(ZelProductInfo_DVR& p)
{
    const u32 model = p.modelCode();
    if (model != 120001 && model != 120002 && model != 120003)
        return;
    repairAudioCodec(p, {4, 10}, 7);
    if (swIs(p, u"1.1.0") && tag(p._remoteWatchCaps, 3) != 0)
        set(p._remoteWatchCaps, 3, 0);
    // An audio-in count of 4 is lowered to 2 for every software string.
    if (p._deviceCaps._audioIns == 4)
        p._deviceCaps._audioIns = 2;
    repairAdmin(p);
    repairTextIn(p);
    // This fill holds neither 202 nor 300004, so unlike 111200 it stays unchanged when read again.
    dropOrFill(p._remoteSearchCaps._searchCodes, {202, 300004},
        {1, 2, 100, 201, 203, 300, 300001, 300002, 400000, 3, 100002, 200000, 200001, 200003, 200005,
            300003});
}

// ---- Families

ZelProductInfo_DVR_Family110000::ZelProductInfo_DVR_Family110000(u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 110000, oem, name)
{
}

ZelProductInfo_DVR_Family110000::ZelProductInfo_DVR_Family110000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 110000, oem, name)
{
    appendModelCode(model);
    block110000(*this);
}

ZelProductInfo_DVR_Family110000::~ZelProductInfo_DVR_Family110000() = default;

// The base receives kCatalogDefaults and 111000, where 110000 and 120000 pass kVendor.
ZelProductInfo_DVR_Family111000::ZelProductInfo_DVR_Family111000(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 111000, oem, name)
{
}

ZelProductInfo_DVR_Family111000::ZelProductInfo_DVR_Family111000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool audio)
    : CatalogCorrected(kCatalogDefaults, 111000, oem, name)
{
    appendModelCode(model);
    block111000(*this, audio);
}

ZelProductInfo_DVR_Family111000::~ZelProductInfo_DVR_Family111000() = default;

ZelProductInfo_DVR_Family111100::ZelProductInfo_DVR_Family111100(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 111100, oem, name, true)
{
}

ZelProductInfo_DVR_Family111100::ZelProductInfo_DVR_Family111100(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool audio)
    : CatalogCorrected(kCatalogDefaults, 111100, oem, name, audio)
{
    appendModelCode(model);
    block111100(*this);
}

ZelProductInfo_DVR_Family111100::~ZelProductInfo_DVR_Family111100() = default;

// The public constructor passes false as the last base argument and the defaults constructor
// passes true, while 111100 passes true in both.
ZelProductInfo_DVR_Family111200::ZelProductInfo_DVR_Family111200(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 111200, oem, name, false)
{
}

ZelProductInfo_DVR_Family111200::ZelProductInfo_DVR_Family111200(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 111200, oem, name, true)
{
    appendModelCode(model);
    block111200(*this);
}

ZelProductInfo_DVR_Family111200::~ZelProductInfo_DVR_Family111200() = default;

// The bare 111300 code is built as a full 111100 defaults record with 111300 as its model code.
// Block111300 is not run on it.
ZelProductInfo_DVR_Family111300::ZelProductInfo_DVR_Family111300(u32 oem, const ZelString& name)
    : ZelProductInfo_DVR_Family111100(kCatalogDefaults, 111300, oem, name, true)
{
}

ZelProductInfo_DVR_Family111300::ZelProductInfo_DVR_Family111300(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool audio)
    : ZelProductInfo_DVR_Family111100(kCatalogDefaults, 111300, oem, name, audio)
{
    // The 111100 constructor has already appended 111300, so a model such as 111301 is added after
    // it.
    appendModelCode(model);
    block111300(*this, audio);
}

ZelProductInfo_DVR_Family111300::~ZelProductInfo_DVR_Family111300() = default;

ZelProductInfo_DVR_Family120000::ZelProductInfo_DVR_Family120000(u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 120000, oem, name)
{
}

ZelProductInfo_DVR_Family120000::ZelProductInfo_DVR_Family120000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 120000, oem, name)
{
    appendModelCode(model);
    block120000(*this);
}

ZelProductInfo_DVR_Family120000::~ZelProductInfo_DVR_Family120000() = default;

// ---- Models

ZelProductInfo_DVR_Model110001::ZelProductInfo_DVR_Model110001(u32 oem, const ZelString& name, bool extra)
    : CatalogCopy(kCatalogDefaults, 110001, oem, name)
{
    row110001(*this, extra);
}

// Model 110002 uses the same row as 110001, so its counts are identical.
ZelProductInfo_DVR_Model110002::ZelProductInfo_DVR_Model110002(u32 oem, const ZelString& name, bool extra)
    : CatalogCopy(kCatalogDefaults, 110002, oem, name)
{
    row110001(*this, extra);
}

ZelProductInfo_DVR_Model111001::ZelProductInfo_DVR_Model111001(
    u32 oem, const ZelString& name, bool audio, bool extra)
    : CatalogCopy(kCatalogDefaults, 111001, oem, name, audio)
{
    row111001(*this, {8, 4, 1, 8, 2, 8}, audio, extra);
}

ZelProductInfo_DVR_Model111002::ZelProductInfo_DVR_Model111002(
    u32 oem, const ZelString& name, bool audio, bool extra)
    : CatalogCopy(kCatalogDefaults, 111002, oem, name, audio)
{
    row111001(*this, {16, 4, 1, 16, 2, 16}, audio, extra);
}

ZelProductInfo_DVR_Model111101::ZelProductInfo_DVR_Model111101(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 111101, oem, name, audio)
{
    setCountsWithAudio(*this, {16, 4, 1, 16, 1, 16}, audio);
    // The counts are written first. At OEMs 240 and 242, audio-in is then forced to 8 even when
    // audio is false and setCountsWithAudio wrote 0.
    if (oem == 240 || oem == 242) {
        set(_deviceCaps, 6, 0);
        set(_deviceCaps, 2, 8);
    }
}

ZelProductInfo_DVR_Model111301::ZelProductInfo_DVR_Model111301(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 111301, oem, name, audio)
{
    setCountsWithAudio(*this, {8, 1, 1, 4, 1, 8}, audio);
}

ZelProductInfo_DVR_Model111302::ZelProductInfo_DVR_Model111302(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 111302, oem, name, audio)
{
    setCountsWithAudio(*this, {16, 1, 1, 4, 1, 16}, audio);
}

CatalogRows recorderFamily110000Rows()
{
    // Family rows come before their model rows. The alias 111003 reuses the 111001 class with the
    // same flags.
    return {
        catalogRow<ZelProductInfo_DVR_Family110000>(2, 110000),
        catalogRow<ZelProductInfo_DVR_Model110001, false>(2, 110001),
        catalogRow<ZelProductInfo_DVR_Model110002, false>(2, 110002),
        catalogRow<ZelProductInfo_DVR_Family111000>(2, 111000),
        catalogRow<ZelProductInfo_DVR_Model111001, true, false>(2, 111001),
        catalogRow<ZelProductInfo_DVR_Model111002, true, false>(2, 111002),
        // An alias: the model list read over it ends in 111003, which no correction knows.
        catalogRow<ZelProductInfo_DVR_Model111001, true, false>(2, 111003),
        catalogRow<ZelProductInfo_DVR_Family111100>(2, 111100),
        catalogRow<ZelProductInfo_DVR_Model111101, true>(2, 111101),
        catalogRow<ZelProductInfo_DVR_Family111200>(2, 111200),
        catalogRow<ZelProductInfo_DVR_Model111201>(2, 111201),
        catalogRow<ZelProductInfo_DVR_Model111202>(2, 111202),
        catalogRow<ZelProductInfo_DVR_Family111300>(2, 111300),
        catalogRow<ZelProductInfo_DVR_Model111301, true>(2, 111301),
        catalogRow<ZelProductInfo_DVR_Model111302, true>(2, 111302),
        catalogRow<ZelProductInfo_DVR_Family120000>(2, 120000),
        catalogRow<ZelProductInfo_DVR_Model120001>(2, 120001),
        catalogRow<ZelProductInfo_DVR_Model120002>(2, 120002),
        catalogRow<ZelProductInfo_DVR_Model120003>(2, 120003),
        catalogRow<ZelProductInfo_DVR_Model120004>(2, 120004),
    };
}

} // namespace Tavo
