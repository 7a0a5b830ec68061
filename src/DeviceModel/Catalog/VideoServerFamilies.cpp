/*
 * Builds the capability defaults for video-server families 20000 and 1040000 and their models, and
 * lists them as catalog rows. Each family has two constructors: the one taking only oem and name
 * runs no block, while the CatalogDefaults one appends the model code and then runs the family
 * block, which sets tags across the capability groups. Model classes add their own rows or
 * constructor edits on top of the family's values, and Model20005 removes some codecs and events
 * that block20000 adds. correctVideoServerFamily20000 is passed to CatalogCorrected as the family
 * 20000 correction and changes only models 20001 to 20004.
 */
#include "DeviceModel/Catalog/VideoServerFamilies.h"

namespace Tavo {

using namespace CatalogEdit;

namespace {

constexpr u32 kFamily20000 = 20000;
constexpr u32 kFamily1040000 = 1040000;

void block20000(ZelProductInfo_VideoServer& p)
{
    // Accessable tag 8 is not part of the block.
    flags(p._remoteAccessableCaps, {1, 2, 5, 6, 9, 10, 11}, {3, 4, 7, 12, 13, 14});
    set(p._characterSetCaps, 1, 0);
    flags(p._basicInfo, {1}, {2});
    insertCodec(p._videoCodecInfo, 1, false);
    insertCodec(p._videoCodecInfo, 3, true);
    insertCodec(p._videoCodecInfo, 4, true);
    insertCodec(p._audioCodecInfo, 1);
    set(p._deviceCaps, 6, 0);
    set(p._remoteAccessCaps, 1, 3);
    set(p._remoteAccessCaps, 2, 20);
    set(p._remoteAccessCaps, 3, 0);
    set(p._remoteAccessCaps, 4, 1);
    p._remotePtzCaps._tag1 = true;
    // Admin tag 3 stays false: an encoder is asked for its logs only when it says so itself.
    flags(p._remoteAdminCaps, {4}, {1, 3, 5, 6});
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {7, 8}, 0);
    flags(p._remoteWatchCaps, {1, 3}, {2, 5, 6});
    set(p._remoteWatchCaps, {4, 7, 8}, 1);
    set(p._remoteRecordCaps, {1, 2, 3}, 1);
    set(p._remoteSearchCaps, {1, 3}, 0);
    set(p._remoteSearchCaps, 2, 1);
    set(p._remoteSearchCaps, {4, 5, 6}, 0);
    // Search codes are emptied here; Model20005 later replaces them with its own list through
    // assign.
    p._remoteSearchCaps._searchCodes.clear();
    set(p._remoteClipCopyCaps, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0);
    set(p._textInSearchCaps, {1, 2, 3}, 0);
    set(p._remoteArchiveCaps, 1, 0);
    // This list includes 203 and 204, which Model20005 erases again, and 300000, which the
    // correction also adds for models 20001 to 20004.
    insert(p._eventCaps._eventCodes, {100, 101, 203, 204, 300000});
}

// Unlike block20000, this block sets PTZ tag 1 and the audio mode itself and applies device counts
// {1, 1, 0, 0, 0, 0} directly rather than through a model row.
void block1040000(ZelProductInfo_VideoServer& p)
{
    flags(p._remoteAccessableCaps, {6}, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14});
    set(p._characterSetCaps, 1, 0);
    flags(p._basicInfo, {1}, {2});
    insertCodec(p._videoCodecInfo, 3, true);
    insertCodec(p._videoCodecInfo, 4, true);
    insertCodec(p._audioCodecInfo, 4);
    insertCodec(p._audioCodecInfo, 13);
    applyDeviceCounts(p, DeviceCountsRow {1, 1, 0, 0, 0, 0});
    set(p._remoteAccessCaps, {1, 3, 4, 5, 6}, 0);
    set(p._remoteAccessCaps, 2, 1);
    p._remotePtzCaps._tag1 = false;
    p._remoteAudioCaps._mode = 0;
    set(p._remoteAdminCaps, {1, 2, 3, 4, 5, 6, 7, 8}, 0);
    set(p._remoteAdminCaps, 15, 1);
    set(p._remoteWatchCaps, {1, 2, 3, 5, 6, 8}, 0);
    set(p._remoteWatchCaps, {4, 7}, 1);
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, {1, 3, 4, 5, 6}, 0);
    set(p._remoteSearchCaps, 2, 1);
    p._remoteSearchCaps._searchCodes.clear();
    set(p._remoteClipCopyCaps, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0);
    set(p._remoteArchiveCaps, 1, 0);
    set(p._textInSearchCaps, {1, 2, 3}, 0);
    insert(p._eventCaps._eventCodes, {100});
}

} // namespace

// Codes outside 20001 to 20004, including the family code 20000 and model 20005, return untouched.
// For 20001 and 20002, the pair 3 and 4 is added only when 3 is absent, so a set that holds 3 but
// not 4 still lacks 4 afterwards.
void correctVideoServerFamily20000(ZelProductInfo_VideoServer& p)
{
    const u32 model = p.modelCode();
    if (model < 20001 || model > 20004)
        return;
    auto& events = p._eventCaps._eventCodes;
    events.insert(300000);
    if ((model == 20001 || model == 20002) && events.count(3) == 0)
        insert(events, {3, 4});
    raise(p._remoteAdminCaps, 2, 2);
    raise(p._remoteAdminCaps, 4, 1);
}

// No block runs here, so the object keeps the base defaults under family code 20000.
ZelProductInfo_VideoServer_Family20000::ZelProductInfo_VideoServer_Family20000(u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily20000, oem, name)
{
}

ZelProductInfo_VideoServer_Family20000::ZelProductInfo_VideoServer_Family20000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily20000, oem, name)
{
    // The model code is appended first, and block20000 then writes its tags over the base
    // defaults.
    appendModelCode(model);
    block20000(*this);
}

ZelProductInfo_VideoServer_Family20000::~ZelProductInfo_VideoServer_Family20000() = default;

// Accessable tag 8 drives three values together: a row with accessable8 true gets Access tags 5
// and 6 set to 1 and audio mode 4, while false gives 0, 0 and mode 0, as for model 20004. Tags 3,
// 4 and 13, the events and PTZ are only ever changed in one direction, so a false field leaves the
// block's value in place. Record database tag 1 is zeroed for every row.
void ZelProductInfo_VideoServer_Family20000::applyModelRow(const Row20000& row)
{
    if (row.accessable3And4And13)
        set(_remoteAccessableCaps, {3, 4, 13}, 1);
    set(_remoteAccessableCaps, 8, row.accessable8);
    set(_remoteAccessCaps, {5, 6}, row.accessable8 ? 1 : 0);
    _remoteAudioCaps._mode = row.accessable8 ? 4 : 0;
    if (row.events1To4And201And202)
        insert(_eventCaps._eventCodes, {1, 2, 3, 4, 201, 202});
    if (row.ptzOff)
        _remotePtzCaps._tag1 = false;
    set(_recordDbCaps, 1, 0);
}

ZelProductInfo_VideoServer_Model20005::ZelProductInfo_VideoServer_Model20005(u32 oem, const ZelString& name)
    : CatalogModel(oem, name)
{
    flags(_remoteAccessableCaps, {3, 4, 7, 13}, {8});
    set(_remoteAccessCaps, 2, 20);
    set(_remoteAccessCaps, 3, 1);
    set(_remoteAccessCaps, 5, 20);
    set(_remoteAccessCaps, 6, 1);
    // Video codec 3 and audio codec 1, both inserted by block20000, are removed, and audio codecs
    // 5 and 4 are added in their place.
    _videoCodecInfo._codecs.erase(3);
    _audioCodecInfo._codecs.erase(1);
    insertCodec(_audioCodecInfo, 5);
    insertCodec(_audioCodecInfo, 4);
    _remoteAudioCaps._mode = 4;
    flags(_remoteAdminCaps, {3, 5, 6}, {1});
    set(_remoteAdminCaps, 7, 1);
    set(_remoteAdminCaps, 12, 2);
    set(_remoteWatchCaps, 2, 1);
    set(_remoteWatchCaps, 4, 3);
    set(_remoteWatchCaps, 6, 1);
    set(_remoteWatchCaps, 7, 1);
    set(_remoteWatchCaps, 8, 2);
    set(_remoteSearchCaps, 1, 2);
    set(_remoteSearchCaps, 2, 1);
    set(_remoteSearchCaps, 3, 2);
    flags(_remoteSearchCaps, {6}, {4, 5});
    assign(_remoteSearchCaps._searchCodes, {1, 2, 100, 104, 105, 201, 202, 205, 206, 500000, 500001});
    set(_remoteClipCopyCaps, 1, 2);
    flags(_remoteClipCopyCaps, {2, 3, 4, 7}, {5, 6, 8, 9});
    insert(
        _eventCaps._eventCodes, {1, 2, 3, 4, 104, 105, 201, 202, 205, 206, 200006, 200007, 500000, 500001});
    // 203 and 204 come from block20000 and are erased after the insert above.
    _eventCaps._eventCodes.erase(203);
    _eventCaps._eventCodes.erase(204);
    set(_recordDbCaps, 1, 2);
}

ZelProductInfo_VideoServer_Family1040000::ZelProductInfo_VideoServer_Family1040000(
    u32 oem, const ZelString& name)
    : ZelProductInfo_VideoServer(1, kFamily1040000, oem, name)
{
}

// Appends the model code and then applies block1040000; the constructor taking only oem and name
// applies nothing.
ZelProductInfo_VideoServer_Family1040000::ZelProductInfo_VideoServer_Family1040000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_VideoServer(6, kFamily1040000, oem, name)
{
    appendModelCode(model);
    block1040000(*this);
}

ZelProductInfo_VideoServer_Family1040000::~ZelProductInfo_VideoServer_Family1040000() = default;

// Each row pairs a class with its code. The family classes appear under their bare codes 20000 and
// 1040000 next to the model classes, and every row has 2 as its first argument.
CatalogRows videoServerFamilyRows()
{
    return {
        catalogRow<ZelProductInfo_VideoServer_Family20000>(2, 20000),
        catalogRow<ZelProductInfo_VideoServer_Model20001>(2, 20001),
        catalogRow<ZelProductInfo_VideoServer_Model20002>(2, 20002),
        catalogRow<ZelProductInfo_VideoServer_Model20003>(2, 20003),
        catalogRow<ZelProductInfo_VideoServer_Model20004>(2, 20004),
        catalogRow<ZelProductInfo_VideoServer_Model20005>(2, 20005),
        catalogRow<ZelProductInfo_VideoServer_Family1040000>(2, 1040000),
        catalogRow<ZelProductInfo_VideoServer_Model1040001>(2, 1040001),
    };
}

} // namespace Tavo
