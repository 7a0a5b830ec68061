/*
 * Checks what createVideoServerProductInfo builds for IP-camera code lists before any read: which
 * class each list yields, the capability values of family and model objects, and where the OEM
 * code changes them. The helpers reduce an object to a one-line signature of device counts and
 * selected tags, or to capsText, so one table row compares many fields in one assertion. build
 * casts the factory result to an IP camera. Further tests cover the Axis network version texts
 * through copy, stream form and archive item, an ONVIF product made both by a read and by the
 * factory, and the irregular rows of family 210000.
 */
#include "DeviceModel/Catalog/IpCameraFamilies.h"
#include "DeviceModel/Catalog/OtherMakersCameras.h"
#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/Catalog/ZelProductInfo_ONVIF_NVT.h"

#include "CameraGoldens.h"
#include "ZelFoundation/ZelRangeException.h"
#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// Name given to every object these tests construct; no assertion reads it.
const ZelString kName(u"N");

// Comma-separated ascending list, or "-" when the set is empty, so an empty field stays visible
// inside a signature; {100, 2} gives "2,100".
std::string joined(const std::set<u32>& codes)
{
    std::string text;
    for (u32 c : codes)
        text += (text.empty() ? "" : ",") + std::to_string(c);
    return text.empty() ? "-" : text;
}

// Six device counts in the order cameras, audio inputs, audio outputs, alarm inputs, alarm outputs
// and text inputs, as in "1/1/0/1/1/0". Unary + promotes each count to an integer, so byte-sized
// counts print as numbers rather than characters.
std::string counts(const ZelProductInfo_IpCamera& p)
{
    const auto& d = p._deviceCaps;
    std::ostringstream out;
    out << +d._cameras << '/' << +d._audioIns << '/' << +d._audioOuts << '/' << +d._alarmIns << '/'
        << +d._alarmOuts << '/' << +d._textIns;
    return out.str();
}

// Counts, camera flag, PTZ flag, audio mode, access tag 7 and watch tag 4.
std::string ownSignature(const ZelProductInfo_IpCamera& p)
{
    std::ostringstream out;
    // Bool fields print as 0 or 1, and the audio mode and access tag 7 print as plain numbers.
    // This gives rows such as "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3".
    out << counts(p) << " flag=" << p._cameraCaps._tag1 << " ptz=" << p._remotePtzCaps._tag1
        << " mode=" << p._remoteAudioCaps._mode << " a7=" << p._remoteAccessCaps._tag7
        << " w4=" << +p._remoteWatchCaps._tag4;
    return out.str();
}

// Signature for other makers' models: vendor, counts, video codes with "f" for flagged entries,
// audio codes, audio mode, access tag 5, accessable tags 4 and 13, basic-info tag 1 and events,
// with "-" for an empty list. Example for Axis 210: "v=3 1/0/0/1/0/0 video=1f,3f,5f audio=- ...".
std::string otherSignature(const ZelProductInfo_IpCamera& p)
{
    std::string video;
    // Video codes follow the map's order with their flag letter, so "1,3f" means code 1 unflagged
    // and code 3 flagged.
    for (const auto& [code, entry] : p._videoCodecInfo._codecs)
        video += (video.empty() ? "" : ",") + std::to_string(code) + (entry._flag ? "f" : "");
    // Audio codes go into a set so that joined prints them in ascending order and gives "-" when
    // the model has none.
    std::set<u32> audio;
    for (const auto& entry : p._audioCodecInfo._codecs)
        audio.insert(entry.first);
    std::ostringstream out;
    out << "v=" << p.vendor() << ' ' << counts(p) << " video=" << (video.empty() ? "-" : video)
        << " audio=" << joined(audio) << " mode=" << p._remoteAudioCaps._mode
        << " a5=" << +p._remoteAccessCaps._tag5 << " ab4=" << p._remoteAccessableCaps._tag4
        << " ab13=" << p._remoteAccessableCaps._tag13 << " bi1=" << p._basicInfo._tag1
        << " events=" << joined(p._eventCaps._eventCodes);
    return out.str();
}

// Built by the type-2 factory (with the extra arguments of its row), before any read.
std::unique_ptr<ZelProductInfo_IpCamera> build(const std::vector<u32>& codes, u32 oem = 0)
{
    // The factory takes the code list, the OEM code and the name. Only an IP-camera result is
    // handed on. Anything else, or a null result, gives nullptr, and built deletes what it holds.
    // release() follows the successful cast, so exactly one owner exists at each step.
    auto built = createVideoServerProductInfo(codes, oem, kName);
    auto* camera = dynamic_cast<ZelProductInfo_IpCamera*>(built.get());
    if (camera == nullptr)
        return nullptr;
    built.release();
    return std::unique_ptr<ZelProductInfo_IpCamera>(camera);
}

} // namespace

// Type-2 factory wiring. Each case gives a code list, the class expected (nullptr where no object
// should come) and the code list the object should report.
TEST(CameraFamilies, FactoryWiring)
{
    // A trailing unknown code falls back to the last known one: {1000000, 12345} gives the AXIS
    // family with {1000000}, and {180000, 180099} gives Family180000. A lone 1021001 still yields
    // WV_CAMERA1000 reporting {1020000, 1021001}, while a lone 1029999 yields nothing. BASLER and
    // MOBOTIX report their model code first, even the family objects: {1060000} reports {1060001}.
    const WiringCase cases[] = {
        {2, {1000000}, &typeid(ZelProductInfo_AXIS), {1000000}},
        {2, {1000000, 1000002}, &typeid(ZelProductInfo_AXISCAMERA1000), {1000000, 1000002}},
        {2, {1000000, 1000003}, &typeid(ZelProductInfo_AXISENCODER4000), {1000000, 1000003}},
        {2, {1000000, 1000004}, &typeid(ZelProductInfo_AXIS_210), {1000000, 1000004}},
        {2, {1000000, 1000005}, &typeid(ZelProductInfo_AXIS_213_PTZ), {1000000, 1000005}},
        {2, {1000000, 1000006}, &typeid(ZelProductInfo_AXIS_241Q), {1000000, 1000006}},
        {2, {1000000, 1000007}, &typeid(ZelProductInfo_AXISCAMERA_H264), {1000000, 1000007}},
        {2, {1000000, 1000008}, &typeid(ZelProductInfo_AXIS_P3301), {1000000, 1000008}},
        {2, {1000000, 1000009}, &typeid(ZelProductInfo_AXIS_Q1755), {1000000, 1000009}},
        {2, {1000000, 1000010}, &typeid(ZelProductInfo_AXIS_P3343), {1000000, 1000010}},
        {2, {1000000, 1000011}, &typeid(ZelProductInfo_AXIS_P5534), {1000000, 1000011}},
        {2, {1000000, 1000012}, &typeid(ZelProductInfo_AXIS_CAMERA), {1000000, 1000012}},
        {2, {1010000}, &typeid(ZelProductInfo_HITRON), {1010000}},
        {2, {1010000, 1010001}, &typeid(ZelProductInfo_HITRONCAMERA1000), {1010000, 1010001}},
        {2, {1010000, 1010002}, &typeid(ZelProductInfo_HITRONENCODER4000), {1010000, 1010002}},
        {2, {1020000}, &typeid(ZelProductInfo_Panasonic), {1020000}},
        {2, {1020000, 1020001}, &typeid(ZelProductInfo_PANASONIC_BB_CAMERA1000), {1020000, 1020001}},
        {2, {1020000, 1020002}, &typeid(ZelProductInfo_PANASONIC_BB_HCM515), {1020000, 1020002}},
        {2, {1020000, 1021001}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA1000), {1020000, 1021001}},
        {2, {1020000, 1021002}, &typeid(ZelProductInfo_PANASONIC_WV_NP244), {1020000, 1021002}},
        {2, {1020000, 1021003}, &typeid(ZelProductInfo_PANASONIC_WV_NP1004), {1020000, 1021003}},
        {2, {1020000, 1021004}, &typeid(ZelProductInfo_PANASONIC_WV_NS202A), {1020000, 1021004}},
        {2, {1020000, 1021005}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA_RTSP), {1020000, 1021005}},
        {2, {1020000, 1021006}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_MPEG4), {1020000, 1021006}},
        {2, {1020000, 1021007}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_H264), {1020000, 1021007}},
        {2, {1020000, 1021008}, &typeid(ZelProductInfo_PANASONIC_WV_SC385), {1020000, 1021008}},
        {2, {1050000}, &typeid(ZelProductInfo_RTSP), {1050000}},
        {2, {1050000, 1050001}, &typeid(ZelProductInfo_RTSP_CAMERA), {1050000, 1050001}},
        {2, {1060000}, &typeid(ZelProductInfo_BASLER), {1060001}},
        {2, {1060000, 1060001}, &typeid(ZelProductInfo_BASLER_CAMERA), {1060001, 1060001}},
        {2, {1070000}, &typeid(ZelProductInfo_MOBOTIX), {1070001}},
        {2, {1070000, 1070001}, &typeid(ZelProductInfo_MOBOTIX_CAMERA), {1070001, 1070001}},
        {2, {1030001}, &typeid(ZelProductInfo_ONVIF_NVT), {1030001}},
        {2, {50000}, &typeid(ZelProductInfo_IpCamera_Family50000), {50000}},
        {2, {50000, 50001}, &typeid(ZelProductInfo_IpCamera_Model50001), {50000, 50001}},
        {2, {50000, 50002}, &typeid(ZelProductInfo_IpCamera_Model50002), {50000, 50002}},
        {2, {50000, 50003}, &typeid(ZelProductInfo_IpCamera_Model50003), {50000, 50003}},
        {2, {50000, 50004}, &typeid(ZelProductInfo_IpCamera_Model50004), {50000, 50004}},
        {2, {50000, 50005}, &typeid(ZelProductInfo_IpCamera_Model50005), {50000, 50005}},
        {2, {50000, 50006}, &typeid(ZelProductInfo_IpCamera_Model50006), {50000, 50006}},
        {2, {50000, 50011}, &typeid(ZelProductInfo_IpCamera_Model50011), {50000, 50011}},
        {2, {50000, 50012}, &typeid(ZelProductInfo_IpCamera_Model50012), {50000, 50012}},
        {2, {50000, 50013}, &typeid(ZelProductInfo_IpCamera_Model50013), {50000, 50013}},
        {2, {50000, 50014}, &typeid(ZelProductInfo_IpCamera_Model50014), {50000, 50014}},
        {2, {50000, 50015}, &typeid(ZelProductInfo_IpCamera_Model50015), {50000, 50015}},
        {2, {50000, 50016}, &typeid(ZelProductInfo_IpCamera_Model50016), {50000, 50016}},
        {2, {50000, 50021}, &typeid(ZelProductInfo_IpCamera_Model50021), {50000, 50021}},
        {2, {50000, 50022}, &typeid(ZelProductInfo_IpCamera_Model50022), {50000, 50022}},
        {2, {50000, 50023}, &typeid(ZelProductInfo_IpCamera_Model50023), {50000, 50023}},
        {2, {50000, 50024}, &typeid(ZelProductInfo_IpCamera_Model50024), {50000, 50024}},
        {2, {50000, 50025}, &typeid(ZelProductInfo_IpCamera_Model50025), {50000, 50025}},
        {2, {50000, 50026}, &typeid(ZelProductInfo_IpCamera_Model50026), {50000, 50026}},
        {2, {130000}, &typeid(ZelProductInfo_IpCamera_Family130000), {130000}},
        {2, {130000, 130001}, &typeid(ZelProductInfo_IpCamera_Model130001), {130000, 130001}},
        {2, {130000, 130002}, &typeid(ZelProductInfo_IpCamera_Model130002), {130000, 130002}},
        {2, {130000, 130003}, &typeid(ZelProductInfo_IpCamera_Model130003), {130000, 130003}},
        {2, {130000, 130004}, &typeid(ZelProductInfo_IpCamera_Model130004), {130000, 130004}},
        {2, {130000, 130005}, &typeid(ZelProductInfo_IpCamera_Model130005), {130000, 130005}},
        {2, {130000, 130006}, &typeid(ZelProductInfo_IpCamera_Model130006), {130000, 130006}},
        {2, {170000}, &typeid(ZelProductInfo_IpCamera_Family170000), {170000}},
        {2, {170000, 170001}, &typeid(ZelProductInfo_IpCamera_Model170001), {170000, 170001}},
        {2, {170000, 170002}, &typeid(ZelProductInfo_IpCamera_Model170002), {170000, 170002}},
        {2, {170000, 170003}, &typeid(ZelProductInfo_IpCamera_Model170003), {170000, 170003}},
        {2, {170000, 170004}, &typeid(ZelProductInfo_IpCamera_Model170004), {170000, 170004}},
        {2, {170000, 170005}, &typeid(ZelProductInfo_IpCamera_Model170005), {170000, 170005}},
        {2, {170000, 170006}, &typeid(ZelProductInfo_IpCamera_Model170006), {170000, 170006}},
        {2, {180000}, &typeid(ZelProductInfo_IpCamera_Family180000), {180000}},
        {2, {180000, 180001}, &typeid(ZelProductInfo_IpCamera_Model180001), {180000, 180001}},
        {2, {180000, 180002}, &typeid(ZelProductInfo_IpCamera_Model180002), {180000, 180002}},
        {2, {180000, 180003}, &typeid(ZelProductInfo_IpCamera_Model180003), {180000, 180003}},
        {2, {180000, 180004}, &typeid(ZelProductInfo_IpCamera_Model180004), {180000, 180004}},
        {2, {180000, 180005}, &typeid(ZelProductInfo_IpCamera_Model180005), {180000, 180005}},
        {2, {180000, 180006}, &typeid(ZelProductInfo_IpCamera_Model180006), {180000, 180006}},
        {2, {180000, 180007}, &typeid(ZelProductInfo_IpCamera_Model180007), {180000, 180007}},
        {2, {180000, 180008}, &typeid(ZelProductInfo_IpCamera_Model180008), {180000, 180008}},
        {2, {180000, 180009}, &typeid(ZelProductInfo_IpCamera_Model180009), {180000, 180009}},
        {2, {180000, 180010}, &typeid(ZelProductInfo_IpCamera_Model180010), {180000, 180010}},
        {2, {180000, 180011}, &typeid(ZelProductInfo_IpCamera_Model180011), {180000, 180011}},
        {2, {180000, 180012}, &typeid(ZelProductInfo_IpCamera_Model180012), {180000, 180012}},
        {2, {180000, 180013}, &typeid(ZelProductInfo_IpCamera_Model180013), {180000, 180013}},
        {2, {180000, 180014}, &typeid(ZelProductInfo_IpCamera_Model180014), {180000, 180014}},
        {2, {180000, 180015}, &typeid(ZelProductInfo_IpCamera_Model180015), {180000, 180015}},
        {2, {180000, 180016}, &typeid(ZelProductInfo_IpCamera_Model180016), {180000, 180016}},
        {2, {180000, 180017}, &typeid(ZelProductInfo_IpCamera_Model180017), {180000, 180017}},
        {2, {210000}, &typeid(ZelProductInfo_IpCamera_Family210000), {210000}},
        {2, {210000, 210001}, &typeid(ZelProductInfo_IpCamera_Model210001), {210000, 210001}},
        {2, {210000, 210002}, &typeid(ZelProductInfo_IpCamera_Model210002), {210000, 210002}},
        {2, {210000, 210003}, &typeid(ZelProductInfo_IpCamera_Model210003), {210000, 210003}},
        {2, {210000, 210004}, &typeid(ZelProductInfo_IpCamera_Model210004), {210000, 210004}},
        {2, {210000, 210005}, &typeid(ZelProductInfo_IpCamera_Model210005), {210000, 210005}},
        {2, {220000}, &typeid(ZelProductInfo_IpCamera_Family220000), {220000}},
        {2, {220000, 220001}, &typeid(ZelProductInfo_IpCamera_Model220001), {220000, 220001}},
        {2, {220000, 220002}, &typeid(ZelProductInfo_IpCamera_Model220002), {220000, 220002}},
        {2, {220000, 220003}, &typeid(ZelProductInfo_IpCamera_Model220003), {220000, 220003}},
        {2, {220000, 220004}, &typeid(ZelProductInfo_IpCamera_Model220004), {220000, 220004}},
        {2, {220000, 220005}, &typeid(ZelProductInfo_IpCamera_Model220005), {220000, 220005}},
        {2, {220000, 220006}, &typeid(ZelProductInfo_IpCamera_Model220006), {220000, 220006}},
        {2, {220000, 220007}, &typeid(ZelProductInfo_IpCamera_Model220007), {220000, 220007}},
        {2, {220000, 220008}, &typeid(ZelProductInfo_IpCamera_Model220008), {220000, 220008}},
        {2, {220000, 220009}, &typeid(ZelProductInfo_IpCamera_Model220009), {220000, 220009}},
        {2, {220000, 220010}, &typeid(ZelProductInfo_IpCamera_Model220010), {220000, 220010}},
        {2, {220000, 220011}, &typeid(ZelProductInfo_IpCamera_Model220011), {220000, 220011}},
        {2, {220000, 220012}, &typeid(ZelProductInfo_IpCamera_Model220012), {220000, 220012}},
        {2, {220000, 220013}, &typeid(ZelProductInfo_IpCamera_Model220013), {220000, 220013}},
        {2, {220000, 220014}, &typeid(ZelProductInfo_IpCamera_Model220014), {220000, 220014}},
        {2, {220000, 220015}, &typeid(ZelProductInfo_IpCamera_Model220015), {220000, 220015}},
        {2, {220000, 220016}, &typeid(ZelProductInfo_IpCamera_Model220016), {220000, 220016}},
        {2, {220000, 220017}, &typeid(ZelProductInfo_IpCamera_Model220017), {220000, 220017}},
        {2, {220000, 220018}, &typeid(ZelProductInfo_IpCamera_Model220018), {220000, 220018}},
        {2, {220000, 220019}, &typeid(ZelProductInfo_IpCamera_Model220019), {220000, 220019}},
        {2, {220000, 220020}, &typeid(ZelProductInfo_IpCamera_Model220020), {220000, 220020}},
        {2, {220000, 220021}, &typeid(ZelProductInfo_IpCamera_Model220021), {220000, 220021}},
        {2, {220000, 220022}, &typeid(ZelProductInfo_IpCamera_Model220022), {220000, 220022}},
        {2, {220000, 220023}, &typeid(ZelProductInfo_IpCamera_Model220023), {220000, 220023}},
        {2, {220000, 220024}, &typeid(ZelProductInfo_IpCamera_Model220024), {220000, 220024}},
        {2, {220000, 220025}, &typeid(ZelProductInfo_IpCamera_Model220025), {220000, 220025}},
        {2, {220000, 220026}, &typeid(ZelProductInfo_IpCamera_Model220026), {220000, 220026}},
        {2, {220000, 220027}, &typeid(ZelProductInfo_IpCamera_Model220027), {220000, 220027}},
        {2, {220000, 220028}, &typeid(ZelProductInfo_IpCamera_Model220028), {220000, 220028}},
        {2, {230000}, &typeid(ZelProductInfo_IpCamera_Family230000), {230000}},
        {2, {230000, 230001}, &typeid(ZelProductInfo_IpCamera_Model230001), {230000, 230001}},
        {2, {230000, 230002}, &typeid(ZelProductInfo_IpCamera_Model230002), {230000, 230002}},
        {2, {230000, 230003}, &typeid(ZelProductInfo_IpCamera_Model230003), {230000, 230003}},
        // The walk: the last known code wins; the peer's list comes back on the read.
        {2, {1000000, 12345}, &typeid(ZelProductInfo_AXIS), {1000000}},
        {2, {1020000, 1029999}, &typeid(ZelProductInfo_Panasonic), {1020000}},
        {2, {1020000, 1021003, 7}, &typeid(ZelProductInfo_PANASONIC_WV_NP1004), {1020000, 1021003}},
        {2, {50000, 50001, 7}, &typeid(ZelProductInfo_IpCamera_Model50001), {50000, 50001}},
        {2, {180000, 180099}, &typeid(ZelProductInfo_IpCamera_Family180000), {180000}},
        {2, {1029999}, nullptr, {}},
        {2, {1021001}, &typeid(ZelProductInfo_PANASONIC_WV_CAMERA1000), {1020000, 1021001}},
    };
    // EXPECT rather than ASSERT, so every wrong case is reported and not only the first.
    for (const WiringCase& c : cases)
        EXPECT_TRUE(checkWiring(c));
}

// Each family object built with OEM 200 must give exactly the capsText of a plain IP-camera object
// and report its own vendor. The vendors are 2 for 1010000, 4 for 1020000, 0 for 1050000, 7 for
// 1060000, 8 for 1070000 and 1 for the numbered own families. The Axis family is checked on its
// own because it adds a key-100 line with both texts at "1.0".
TEST(CameraFamilies, FamilyObjectsCarryTheCategoryDefaultsOnly)
{
    // Baseline object of the camera category; its capsText is the text that every family object in
    // the table must match.
    const ZelProductInfo_IpCamera category(1, 0, 0, kName);
    const std::string defaults = capsText(category);
    struct Row {
        std::vector<u32> codes;
        // Vendor code each family object must report.
        u32 vendor;
    };
    const Row rows[]
        = {{{1010000}, 2}, {{1020000}, 4}, {{1050000}, 0}, {{1060000}, 7}, {{1070000}, 8}, {{50000}, 1},
            {{130000}, 1}, {{170000}, 1}, {{180000}, 1}, {{210000}, 1}, {{220000}, 1}, {{230000}, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(codesText(row.codes));
        // OEM 200 reaches no family object (the 180000 rule belongs to its defaults constructor).
        const auto p = build(row.codes, 200);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->vendor(), row.vendor);
        EXPECT_EQ(capsText(*p), defaults);
        EXPECT_TRUE(copyIsPlain(*p));
    }
    const auto axis = build({1000000});
    ASSERT_NE(axis, nullptr);
    // This is the same "1.0" line the archive test below reads for an Axis model item without a
    // key-100 record.
    EXPECT_EQ(capsText(*axis), defaults + "100: 1=\"1.0\" 2=\"1.0\"\n");
}

// The capsText of one model per table block or preset must equal the matching golden text in
// CameraGoldens. Family 180000 has four presets and family 220000 has three, and each preset is
// checked through one model.
TEST(CameraFamilies, BlocksAndPresetsAsTheTablesGiveThem)
{
    using namespace CameraGoldens;
    struct Row {
        std::vector<u32> codes;
        // Reference to a golden string defined in CameraGoldens.
        const std::string& golden;
    };
    const Row rows[] = {
        {{1000000, 1000012}, kPresetV},
        {{1010000, 1010001}, kPresetH},
        {{50000, 50001}, kBlock50000},
        {{130000, 130001}, kModel130001},
        {{170000, 170003}, kBlock170000},
        {{180000, 180001}, kPreset180000_1},
        {{180000, 180007}, kPreset180000_2},
        {{180000, 180003}, kPreset180000_3},
        {{180000, 180015}, kPreset180000_4},
        {{210000, 210001}, kModel210001},
        {{210000, 210004}, kModel210004},
        {{220000, 220001}, kPreset220000_1},
        {{220000, 220009}, kPreset220000_2},
        {{220000, 220027}, kPreset220000_3},
        {{230000, 230001}, kBlock230000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(codesText(row.codes));
        // Built with OEM 0, the default of build.
        const auto p = build(row.codes);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(capsText(*p), row.golden);
    }
}

// Each own-family model built with OEM 0 must report vendor 1, match its signature and keep its
// class when copied. In these rows the audio mode follows the counts: 4 where there is one audio
// input and one output, 1 where there is only an input (130001, 130002), and 0 where there is no
// audio (180015, 210004, 220001). Within 50000 the camera flag is 1 on odd codes and 0 on even
// ones, and PTZ is 0 only for 50011 to 50016.
TEST(CameraFamilies, OwnModelRows)
{
    struct Row {
        u32 family;
        u32 code;
        const char* signature;
    };
    const Row rows[] = {
        {50000, 50001, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50002, "1/1/1/1/1/0 flag=0 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50003, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50004, "1/1/1/1/1/0 flag=0 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50005, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50006, "1/1/1/1/1/0 flag=0 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50011, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=0 w4=2"},
        {50000, 50012, "1/1/1/1/1/0 flag=0 ptz=0 mode=4 a7=0 w4=2"},
        {50000, 50013, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=0 w4=2"},
        {50000, 50014, "1/1/1/1/1/0 flag=0 ptz=0 mode=4 a7=0 w4=2"},
        {50000, 50015, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=0 w4=2"},
        {50000, 50016, "1/1/1/1/1/0 flag=0 ptz=0 mode=4 a7=0 w4=2"},
        {50000, 50021, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50022, "1/1/1/1/1/0 flag=0 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50023, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50024, "1/1/1/1/1/0 flag=0 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50025, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {50000, 50026, "1/1/1/1/1/0 flag=0 ptz=1 mode=4 a7=0 w4=2"},
        {130000, 130001, "1/1/0/1/1/0 flag=1 ptz=1 mode=1 a7=0 w4=2"},
        {130000, 130002, "1/1/0/1/1/0 flag=1 ptz=1 mode=1 a7=0 w4=2"},
        {130000, 130003, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {130000, 130004, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {130000, 130005, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {130000, 130006, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {170000, 170001, "1/1/1/0/0/0 flag=0 ptz=1 mode=4 a7=0 w4=2"},
        {170000, 170002, "1/1/1/0/0/0 flag=0 ptz=1 mode=4 a7=0 w4=2"},
        {170000, 170003, "1/1/1/0/0/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {170000, 170004, "1/1/1/0/0/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {170000, 170005, "1/1/1/0/0/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {170000, 170006, "1/1/1/0/0/0 flag=1 ptz=1 mode=4 a7=0 w4=2"},
        {180000, 180001, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180002, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180003, "1/1/1/0/0/0 flag=1 ptz=0 mode=4 a7=1106 w4=3"},
        {180000, 180004, "1/1/1/0/0/0 flag=1 ptz=0 mode=4 a7=1106 w4=3"},
        {180000, 180005, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180006, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180007, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {180000, 180008, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {180000, 180009, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180010, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {180000, 180011, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180012, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180013, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180014, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180015, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {180000, 180016, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {180000, 180017, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {210000, 210001, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=0 w4=2"},
        {210000, 210002, "1/1/1/0/0/0 flag=1 ptz=0 mode=4 a7=0 w4=2"},
        {210000, 210003, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=0 w4=3"},
        {210000, 210004, "1/0/0/1/1/0 flag=1 ptz=0 mode=0 a7=0 w4=3"},
        {210000, 210005, "1/0/0/1/1/0 flag=1 ptz=0 mode=0 a7=0 w4=3"},
        {220000, 220001, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220002, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220003, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220004, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220005, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220006, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220007, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220008, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220009, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220010, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220011, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220012, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220013, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220014, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220015, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220016, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220017, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220018, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220019, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220020, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220021, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220022, "1/1/1/1/1/0 flag=1 ptz=0 mode=4 a7=13650 w4=3"},
        {220000, 220023, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220024, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220025, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220026, "1/0/0/0/0/0 flag=1 ptz=0 mode=0 a7=1106 w4=3"},
        {220000, 220027, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {220000, 220028, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {230000, 230001, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {230000, 230002, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
        {230000, 230003, "1/1/1/1/1/0 flag=1 ptz=1 mode=4 a7=13778 w4=3"},
    };
    for (const Row& row : rows) {
        // The model code alone tells the rows apart in a failure trace.
        SCOPED_TRACE(row.code);
        const auto p = build({row.family, row.code});
        ASSERT_NE(p, nullptr);
        // Vendor 1 on every own-family model, matching the vendor of the own family objects in
        // FamilyObjectsCarryTheCategoryDefaultsOnly.
        EXPECT_EQ(p->vendor(), 1u);
        EXPECT_EQ(ownSignature(*p), row.signature);
        EXPECT_TRUE(copyKeepsClass(*p));
    }
}

// Other makers' models from the factory, with vendor 3 for Axis, 2 for Hitron, 4 for Panasonic, 0
// for RTSP, 7 for Basler and 8 for Mobotix. Every Axis model carries events 1,2,100,101 except
// 1000012, whose counts, codecs and events are all empty. Both Hitron models use audio mode 2.
// WV_SC385 is the only row with accessable tag 13 set and with audio 4 and 5.
TEST(CameraFamilies, OtherMakersModelRows)
{
    struct Row {
        std::vector<u32> codes;
        const char* signature;
    };
    const Row rows[] = {
        {{1000000, 1000002},
            "v=3 1/0/0/1/0/0 video=3f audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000003},
            "v=3 4/0/0/1/0/0 video=3f audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000004},
            "v=3 1/0/0/1/0/0 video=1f,3f,5f audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000005},
            "v=3 1/1/0/1/0/0 video=1f,3f,5f audio=3,5,10 mode=4 a5=1 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000006},
            "v=3 4/0/0/1/0/0 video=1,3f audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000007},
            "v=3 1/0/0/1/0/0 video=4 audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000008},
            "v=3 1/1/0/1/0/0 video=1,4,5 audio=4,5,11 mode=4 a5=1 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000009},
            "v=3 1/1/0/1/0/0 video=1,4,5 audio=4,5,11 mode=4 a5=1 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000010},
            "v=3 1/1/0/1/0/0 video=1,4,5 audio=4,5,11 mode=4 a5=1 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000011},
            "v=3 1/1/0/1/0/0 video=1,4,5 audio=4,5,11 mode=4 a5=1 ab4=1 ab13=0 bi1=0 events=1,2,100,101"},
        {{1000000, 1000012}, "v=3 0/0/0/0/0/0 video=- audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=0 events=-"},
        {{1010000, 1010001}, "v=2 1/1/0/0/0/0 video=0f audio=- mode=2 a5=0 ab4=1 ab13=0 bi1=1 events=-"},
        {{1010000, 1010002}, "v=2 4/1/0/0/0/0 video=0f audio=- mode=2 a5=0 ab4=1 ab13=0 bi1=1 events=-"},
        {{1020000, 1020001}, "v=4 1/1/0/0/0/0 video=3f audio=- mode=0 a5=1 ab4=1 ab13=0 bi1=1 events=-"},
        {{1020000, 1020002}, "v=4 1/1/0/0/0/0 video=3f audio=4 mode=1 a5=1 ab4=1 ab13=0 bi1=1 events=-"},
        {{1020000, 1021001}, "v=4 1/0/0/0/0/0 video=3f audio=- mode=0 a5=0 ab4=0 ab13=0 bi1=1 events=-"},
        {{1020000, 1021002}, "v=4 1/1/0/0/0/0 video=3f audio=4 mode=1 a5=1 ab4=0 ab13=0 bi1=1 events=-"},
        {{1020000, 1021003}, "v=4 1/1/0/0/0/0 video=3f audio=4 mode=1 a5=1 ab4=0 ab13=0 bi1=1 events=-"},
        {{1020000, 1021004}, "v=4 1/1/0/0/0/0 video=3f audio=4 mode=1 a5=1 ab4=0 ab13=0 bi1=1 events=-"},
        {{1020000, 1021005}, "v=4 1/1/0/0/0/0 video=3f,4 audio=4 mode=1 a5=1 ab4=1 ab13=0 bi1=1 events=-"},
        {{1020000, 1021006}, "v=4 1/1/0/0/0/0 video=3f audio=4 mode=1 a5=1 ab4=1 ab13=0 bi1=1 events=-"},
        {{1020000, 1021007}, "v=4 1/1/0/0/0/0 video=4 audio=4 mode=1 a5=1 ab4=1 ab13=0 bi1=1 events=-"},
        {{1020000, 1021008}, "v=4 1/1/0/0/0/0 video=3f,4 audio=4,5 mode=1 a5=1 ab4=1 ab13=1 bi1=1 events=-"},
        {{1050000, 1050001}, "v=0 1/0/0/0/0/0 video=- audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=0 events=-"},
        {{1060000, 1060001}, "v=7 1/0/0/0/0/0 video=- audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=1 events=-"},
        {{1070000, 1070001}, "v=8 1/0/0/0/0/0 video=- audio=- mode=0 a5=0 ab4=1 ab13=0 bi1=1 events=-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(codesText(row.codes));
        const auto p = build(row.codes);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(otherSignature(*p), row.signature);
        EXPECT_TRUE(copyKeepsClass(*p));
    }
    // Intended: BASLER and MOBOTIX lists start with the model code itself.
    EXPECT_EQ(build({1060000, 1060001})->modelCodes(), (std::vector<u32> {1060001, 1060001}));
    EXPECT_EQ(build({1070000, 1070001})->modelCodes(), (std::vector<u32> {1070001, 1070001}));
}

// OEM 200 compared with OEM 0 where the tables depend on it. At 200, accessable tag 15 is 1 for
// the 180000 rows and for 210003 to 210005. Watch tag 4 rises to 4 on 210003 to 210005, whose OEM
// 0 rows show 3. 210001 and 210002 stay at 0 and 2. At OEM 0, accessable tag 15 is 0 in every row.
TEST(CameraFamilies, OemCodeMattersOnlyWhereTheTablesSaySo)
{
    struct Row {
        std::vector<u32> codes;
        // Expected accessable tag 15 at OEM 200.
        u32 accessable15;
        // Expected watch tag 4 at OEM 200.
        u32 watch4;
    };
    const Row rows[] = {
        {{180000, 180001}, 1, 3},
        {{180000, 180015}, 1, 3},
        {{210000, 210003}, 1, 4},
        {{210000, 210004}, 1, 4},
        {{210000, 210005}, 1, 4},
        {{210000, 210001}, 0, 2},
        {{210000, 210002}, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(codesText(row.codes));
        // Each row builds the same code list twice, differing only in the OEM code.
        const auto at200 = build(row.codes, 200);
        const auto at0 = build(row.codes, 0);
        EXPECT_EQ(at200->_remoteAccessableCaps._tag15, row.accessable15);
        EXPECT_EQ(at200->_remoteWatchCaps._tag4, row.watch4);
        EXPECT_EQ(at0->_remoteAccessableCaps._tag15, 0);
    }
    // At OEM 0, 210003 keeps watch tag 4 = 3, the value its OwnModelRows row shows, against 4 at
    // OEM 200.
    EXPECT_EQ(build({210000, 210003}, 0)->_remoteWatchCaps._tag4, 3);
    // No other OEM test in these families: everything but the identity is the same at 200.
    for (const std::vector<u32>& codes :
        std::vector<std::vector<u32>> {{210000, 210001}, {220000, 220001}, {220000, 220028}, {230000, 230002},
            {50000, 50003}, {130000, 130004}, {170000, 170005}, {1000000, 1000008}, {1020000, 1021008}}) {
        SCOPED_TRACE(codesText(codes));
        // The capability texts of these models, drawn from every family, must match between OEM
        // 200 and OEM 0.
        EXPECT_EQ(capsText(*build(codes, 200)), capsText(*build(codes, 0)));
    }
}

// Network version texts of the Axis 213 PTZ under capability key 100. Tags 1 and 2 are set here to
// "2.5" and "b". They must survive copy(), print through capsLine, end the stream form and read
// back from it. A stream cut short throws ZelRangeException, and reading an archive item replaces
// only the texts its key-100 record carries.
TEST(CameraFamilies, AxisNetworkVersionTexts)
{
    ZelProductInfo_AXIS_213_PTZ source(0, kName);
    source._networkVersionCaps._tag1 = ZelString(u"2.5");
    source._networkVersionCaps._tag2 = ZelString(u"b");

    // A copy keeps the texts; so do both forms.
    std::unique_ptr<ZelProductInfo> copy(source.copy());
    auto* axis = dynamic_cast<ZelProductInfo_AXIS_213_PTZ*>(copy.get());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->_networkVersionCaps._tag2.toUtf8(), "b");
    EXPECT_EQ(capsLine(source, 100), "1=\"2.5\" 2=\"b\"");

    ZelProductInfo_AXIS_213_PTZ fromStream(0, kName);
    const Bytes stream = streamForm(source);
    // The stream ends with the two texts after the camera flag: 03 00 "2.5", 01 00 "b".
    EXPECT_EQ(Bytes(stream.end() - 9, stream.end()), hex("01  03 00 32 2E 35  01 00 62"));
    ByteStream in(stream);
    // A fresh 213 PTZ object read from that stream recovers both texts.
    fromStream.readFrom(in.stream());
    EXPECT_EQ(fromStream._networkVersionCaps._tag1.toUtf8(), "2.5");
    EXPECT_EQ(fromStream._networkVersionCaps._tag2.toUtf8(), "b");

    // A stream that stops before the texts is short.
    ZelProductInfo_AXIS_213_PTZ shortRead(0, kName);
    // Dropping the last 4 bytes removes the second text and the last character of the first, so
    // readFrom runs out of input.
    ByteStream cut(Bytes(stream.begin(), stream.end() - 4));
    EXPECT_THROW(shortRead.readFrom(cut.stream()), ZelRangeException);

    // An archive without key 100 leaves "1.0"; one with it replaces the texts.
    const auto without = ProductItem(2, {1000000, 1000005}).vendor(3).read();
    EXPECT_EQ(capsLine(*without, 100), "1=\"1.0\" 2=\"1.0\"");
    // A key-100 record with only text tag 2 replaces tag 2 with "x", and tag 1 keeps "1.0".
    const auto with = ProductItem(2, {1000000, 1000005}).record(100, {text(2, u"x")}).read();
    EXPECT_EQ(capsLine(*with, 100), "1=\"1.0\" 2=\"x\"");

    // The Axis family object must pass copyIsPlain, like the family objects checked earlier.
    EXPECT_TRUE(copyIsPlain(ZelProductInfo_AXIS(0, kName)));
}

// An ONVIF product (code 1030001) read from an item takes vendor 9 and OEM 44 from the item, keeps
// its class when copied and reads back as itself. Built through the factory with 5 as the OEM
// argument, it reports vendor 5 and OEM 1000.
TEST(CameraFamilies, OnvifProductThroughTheFactory)
{
    const auto read = ProductItem(2, {1030001}).vendor(9).oem(44).name(u"Panasonic WV-1").read();
    auto* onvif = dynamic_cast<ZelProductInfo_ONVIF_NVT*>(read.get());
    ASSERT_NE(onvif, nullptr);
    EXPECT_EQ(onvif->vendor(), 9u);
    EXPECT_EQ(onvif->oem(), 44u);
    // No ONVIF records in the item: media tag 3 keeps its default 3, as the correction leaves a
    // non-zero value alone.
    EXPECT_EQ(onvif->_media._tag3, 3);
    EXPECT_TRUE(copyKeepsClass(*onvif));
    EXPECT_TRUE(readsBackAsItself(*onvif));

    const auto built = build({1030001}, 5);
    EXPECT_EQ(built->vendor(), 5u);
    EXPECT_EQ(built->oem(), 1000u);
}

// Three 210000 models whose sets follow no common pattern. The search set of 210002 lacks 1 and 2,
// and its admin tag 12 is 1. 210003 has the 500000 and 500001 pair in both sets and audio 4 and 5.
// 210005 has neither the pair nor any audio codec.
TEST(CameraFamilies, IrregularRowsOf210000)
{
    struct Row {
        u32 code;
        const char* search;
        const char* events;
        const char* audio;
        // Expected admin tag 12.
        u32 admin12;
    };
    const Row rows[] = {
        {210002, "100,203,500000,500001", "100,101,203,204,200006,200007,300000,500000,500001", "4,5", 1},
        {210003, "1,2,100,104,105,205,206,500000,500001",
            "1,2,3,4,100,101,104,105,205,206,200006,200007,300000,500000,500001", "4,5", 2},
        {210005, "1,2,100,104,105,205,206", "1,2,3,4,100,101,104,105,205,206,200006,200007,300000", "-", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const auto p = build({210000, row.code});
        ASSERT_NE(p, nullptr);
        // Audio codes are collected into a set, so joined gives "-" for 210005, which has none.
        std::set<u32> audio;
        for (const auto& entry : p->_audioCodecInfo._codecs)
            audio.insert(entry.first);
        EXPECT_EQ(joined(p->_remoteSearchCaps._searchCodes), row.search);
        EXPECT_EQ(joined(p->_eventCaps._eventCodes), row.events);
        EXPECT_EQ(joined(audio), row.audio);
        EXPECT_EQ(p->_remoteAdminCaps._tag12, row.admin12);
    }
    // 210005 is 210004 in everything but its code.
    EXPECT_EQ(capsText(*build({210000, 210005})), CameraGoldens::kModel210004);
}
