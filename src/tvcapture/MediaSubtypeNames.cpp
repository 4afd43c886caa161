// The names of the media subtypes, for the status and trace lines that
// show what a pin delivers.
#include "tvcapture/DShowHelpers.h"

#include "platform/dshow/MediaTypes.h"

#include <array>
#include <string_view>

namespace {

// Subtypes named by a four-character code in the platform's base GUID.
constexpr GUID Fourcc(const char (&code)[5])
{
    const DWORD value = DWORD(BYTE(code[0])) | DWORD(BYTE(code[1])) << 8 | DWORD(BYTE(code[2])) << 16 |
                        DWORD(BYTE(code[3])) << 24;
    return {value, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
// The subtypes of the platform's first media layer, numbered in one series.
constexpr GUID Classic(DWORD first)
{
    return {first, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
}
constexpr GUID AnalogVideo(DWORD first)
{
    return {first, 0x7817, 0x11CF, {0x8A, 0x03, 0x00, 0xAA, 0x00, 0x6E, 0xCB, 0x65}};
}
constexpr GUID Mpeg2(DWORD first) { return {first, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}}; }
constexpr GUID Line21(DWORD first) { return {first, 0x310C, 0x11D0, {0xB7, 0x9A, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}}; }

struct SubtypeName {
    GUID subtype;
    const char* name;
};

// clang-format off
constexpr std::array kSubtypeNames = {
    SubtypeName{Classic(0xE436EB8D), "MEDIASUBTYPE_AIFF"},
    SubtypeName{Classic(0xE436EB8C), "MEDIASUBTYPE_AU"},
    SubtypeName{AnalogVideo(0x0482DDE2), "MEDIASUBTYPE_AnalogVideo_NTSC_M"},
    SubtypeName{AnalogVideo(0x0482DDE5), "MEDIASUBTYPE_AnalogVideo_PAL_B"},
    SubtypeName{AnalogVideo(0x0482DDE6), "MEDIASUBTYPE_AnalogVideo_PAL_D"},
    SubtypeName{AnalogVideo(0x0482DDE7), "MEDIASUBTYPE_AnalogVideo_PAL_G"},
    SubtypeName{AnalogVideo(0x0482DDE8), "MEDIASUBTYPE_AnalogVideo_PAL_H"},
    SubtypeName{AnalogVideo(0x0482DDE9), "MEDIASUBTYPE_AnalogVideo_PAL_I"},
    SubtypeName{AnalogVideo(0x0482DDEA), "MEDIASUBTYPE_AnalogVideo_PAL_M"},
    SubtypeName{AnalogVideo(0x0482DDEB), "MEDIASUBTYPE_AnalogVideo_PAL_N"},
    SubtypeName{AnalogVideo(0x0482DDF0), "MEDIASUBTYPE_AnalogVideo_SECAM_B"},
    SubtypeName{AnalogVideo(0x0482DDF1), "MEDIASUBTYPE_AnalogVideo_SECAM_D"},
    SubtypeName{AnalogVideo(0x0482DDF2), "MEDIASUBTYPE_AnalogVideo_SECAM_G"},
    SubtypeName{AnalogVideo(0x0482DDF3), "MEDIASUBTYPE_AnalogVideo_SECAM_H"},
    SubtypeName{AnalogVideo(0x0482DDF4), "MEDIASUBTYPE_AnalogVideo_SECAM_K"},
    SubtypeName{AnalogVideo(0x0482DDF5), "MEDIASUBTYPE_AnalogVideo_SECAM_K1"},
    SubtypeName{AnalogVideo(0x0482DDF6), "MEDIASUBTYPE_AnalogVideo_SECAM_L"},
    SubtypeName{{0x3DB80F90, 0x9412, 0x11D1, {0xAD, 0xED, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x99}}, "MEDIASUBTYPE_Asf"},
    SubtypeName{Classic(0xE436EB88), "MEDIASUBTYPE_Avi"},
    SubtypeName{Fourcc("CFCC"), "MEDIASUBTYPE_CFCC"},
    SubtypeName{Fourcc("CLJR"), "MEDIASUBTYPE_CLJR"},
    SubtypeName{Fourcc("CPLA"), "MEDIASUBTYPE_CPLA"},
    SubtypeName{Mpeg2(0xE06D802C), "MEDIASUBTYPE_DOLBY_AC3"},
    SubtypeName{Fourcc("DVCS"), "MEDIASUBTYPE_DVCS"},
    SubtypeName{Mpeg2(0xE06D8032), "MEDIASUBTYPE_DVD_LPCM_AUDIO"},
    SubtypeName{Mpeg2(0xE06D8030), "MEDIASUBTYPE_DVD_NAVIGATION_DSI"},
    SubtypeName{Mpeg2(0xE06D802F), "MEDIASUBTYPE_DVD_NAVIGATION_PCI"},
    SubtypeName{Mpeg2(0xE06D8031), "MEDIASUBTYPE_DVD_NAVIGATION_PROVIDER"},
    SubtypeName{Mpeg2(0xE06D802D), "MEDIASUBTYPE_DVD_SUBPICTURE"},
    SubtypeName{Fourcc("DVSD"), "MEDIASUBTYPE_DVSD"},
    SubtypeName{{0xA0AF4F82, 0xE163, 0x11D0, {0xBA, 0xD9, 0x00, 0x60, 0x97, 0x44, 0x11, 0x1A}}, "MEDIASUBTYPE_DssAudio"},
    SubtypeName{{0xA0AF4F81, 0xE163, 0x11D0, {0xBA, 0xD9, 0x00, 0x60, 0x97, 0x44, 0x11, 0x1A}}, "MEDIASUBTYPE_DssVideo"},
    SubtypeName{Fourcc("I420"), "MEDIASUBTYPE_I420"},
    SubtypeName{Fourcc("IF09"), "MEDIASUBTYPE_IF09"},
    SubtypeName{Fourcc("IJPG"), "MEDIASUBTYPE_IJPG"},
    SubtypeName{Line21(0x6E8D4A22), "MEDIASUBTYPE_Line21_BytePair"},
    SubtypeName{Line21(0x6E8D4A23), "MEDIASUBTYPE_Line21_GOPPacket"},
    SubtypeName{Line21(0x6E8D4A24), "MEDIASUBTYPE_Line21_VBIRawData"},
    SubtypeName{Fourcc("MDVF"), "MEDIASUBTYPE_MDVF"},
    SubtypeName{Fourcc("MJPG"), "MEDIASUBTYPE_MJPG"},
    SubtypeName{Classic(0xE436EB87), "MEDIASUBTYPE_MPEG1Audio"},
    SubtypeName{{0x00000050, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}, "MEDIASUBTYPE_MPEG1AudioPayload"},
    SubtypeName{Classic(0xE436EB80), "MEDIASUBTYPE_MPEG1Packet"},
    SubtypeName{MEDIASUBTYPE_MPEG1Payload, "MEDIASUBTYPE_MPEG1Payload"},
    SubtypeName{Classic(0xE436EB84), "MEDIASUBTYPE_MPEG1System"},
    SubtypeName{Classic(0xE436EB86), "MEDIASUBTYPE_MPEG1Video"},
    SubtypeName{Classic(0xE436EB85), "MEDIASUBTYPE_MPEG1VideoCD"},
    SubtypeName{Mpeg2(0xE06D802B), "MEDIASUBTYPE_MPEG2_AUDIO"},
    SubtypeName{MEDIASUBTYPE_MPEG2_PROGRAM, "MEDIASUBTYPE_MPEG2_PROGRAM"},
    SubtypeName{MEDIASUBTYPE_MPEG2_TRANSPORT, "MEDIASUBTYPE_MPEG2_TRANSPORT"},
    SubtypeName{MEDIASUBTYPE_MPEG2_VIDEO, "MEDIASUBTYPE_MPEG2_VIDEO"},
    SubtypeName{Classic(0xE436EB8E), "MEDIASUBTYPE_None"},
    SubtypeName{MEDIASUBTYPE_Overlay, "MEDIASUBTYPE_Overlay"},
    SubtypeName{MEDIASUBTYPE_PCM, "MEDIASUBTYPE_PCM"},
    SubtypeName{Classic(0xE436EB8A), "MEDIASUBTYPE_PCMAudio_Obsolete"},
    SubtypeName{Fourcc("Plum"), "MEDIASUBTYPE_Plum"},
    SubtypeName{Fourcc("jpeg"), "MEDIASUBTYPE_QTJpeg"},
    SubtypeName{Classic(0xE436EB89), "MEDIASUBTYPE_QTMovie"},
    SubtypeName{Fourcc("rle "), "MEDIASUBTYPE_QTRle"},
    SubtypeName{Fourcc("rpza"), "MEDIASUBTYPE_QTRpza"},
    SubtypeName{Fourcc("smc "), "MEDIASUBTYPE_QTSmc"},
    SubtypeName{Classic(0xE436EB78), "MEDIASUBTYPE_RGB1"},
    SubtypeName{MEDIASUBTYPE_RGB24, "MEDIASUBTYPE_RGB24"},
    SubtypeName{MEDIASUBTYPE_RGB32, "MEDIASUBTYPE_RGB32"},
    SubtypeName{Classic(0xE436EB79), "MEDIASUBTYPE_RGB4"},
    SubtypeName{Classic(0xE436EB7C), "MEDIASUBTYPE_RGB555"},
    SubtypeName{Classic(0xE436EB7B), "MEDIASUBTYPE_RGB565"},
    SubtypeName{MEDIASUBTYPE_RGB8, "MEDIASUBTYPE_RGB8"},
    SubtypeName{Fourcc("TVMJ"), "MEDIASUBTYPE_TVMJ"},
    SubtypeName{MEDIASUBTYPE_UYVY, "MEDIASUBTYPE_UYVY"},
    SubtypeName{MEDIASUBTYPE_VPVBI, "MEDIASUBTYPE_VPVBI"},
    SubtypeName{MEDIASUBTYPE_VPVideo, "MEDIASUBTYPE_VPVideo"},
    SubtypeName{Fourcc("WAKE"), "MEDIASUBTYPE_WAKE"},
    SubtypeName{Classic(0xE436EB8B), "MEDIASUBTYPE_WAVE"},
    SubtypeName{Fourcc("Y211"), "MEDIASUBTYPE_Y211"},
    SubtypeName{Fourcc("Y411"), "MEDIASUBTYPE_Y411"},
    SubtypeName{Fourcc("Y41P"), "MEDIASUBTYPE_Y41P"},
    SubtypeName{MEDIASUBTYPE_YUY2, "MEDIASUBTYPE_YUY2"},
    SubtypeName{MEDIASUBTYPE_YV12, "MEDIASUBTYPE_YV12"},
    SubtypeName{MEDIASUBTYPE_YVU9, "MEDIASUBTYPE_YVU9"},
    SubtypeName{Fourcc("YVYU"), "MEDIASUBTYPE_YVYU"},
    SubtypeName{MEDIASUBTYPE_dvhd, "MEDIASUBTYPE_dvhd"},
    SubtypeName{MEDIASUBTYPE_dvsd, "MEDIASUBTYPE_dvsd"},
    SubtypeName{MEDIASUBTYPE_dvsl, "MEDIASUBTYPE_dvsl"},
};
// clang-format on
static_assert(kSubtypeNames.size() == 84);

constexpr std::string_view kSubtypePrefix = "MEDIASUBTYPE_";

} // namespace

std::string GetMediaSubtypeName(REFGUID subtype, bool stripPrefix)
{
    for (const SubtypeName& entry : kSubtypeNames) {
        if (entry.subtype == subtype) {
            const std::string_view name = entry.name;
            return std::string(stripPrefix ? name.substr(kSubtypePrefix.size()) : name);
        }
    }
    return "unknown";
}
