// The names of the media subtypes, for the status and trace lines that
// show what a pin delivers.
#include "tvcapture/DShowHelpers.h"

#include "platform/dshow/Bda.h"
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
struct SubtypeName {
    GUID subtype;
    const char* name;
};

// The subtypes whose identifiers the program knows, in name order: those
// the platform layer defines, those named by their four-character code and
// the first media layer's series; any other is named "unknown".
// clang-format off
constexpr std::array kSubtypeNames = {
    SubtypeName{Classic(0xE436EB88), "MEDIASUBTYPE_Avi"},
    SubtypeName{Fourcc("CFCC"), "MEDIASUBTYPE_CFCC"},
    SubtypeName{Fourcc("CLJR"), "MEDIASUBTYPE_CLJR"},
    SubtypeName{Fourcc("CPLA"), "MEDIASUBTYPE_CPLA"},
    SubtypeName{Fourcc("DVCS"), "MEDIASUBTYPE_DVCS"},
    SubtypeName{Fourcc("DVSD"), "MEDIASUBTYPE_DVSD"},
    SubtypeName{MEDIASUBTYPE_I420, "MEDIASUBTYPE_I420"},
    SubtypeName{Fourcc("IF09"), "MEDIASUBTYPE_IF09"},
    SubtypeName{Fourcc("IJPG"), "MEDIASUBTYPE_IJPG"},
    SubtypeName{Fourcc("MDVF"), "MEDIASUBTYPE_MDVF"},
    SubtypeName{Fourcc("MJPG"), "MEDIASUBTYPE_MJPG"},
    SubtypeName{MEDIASUBTYPE_MPEG1Payload, "MEDIASUBTYPE_MPEG1Payload"},
    SubtypeName{Classic(0xE436EB84), "MEDIASUBTYPE_MPEG1System"},
    SubtypeName{Classic(0xE436EB86), "MEDIASUBTYPE_MPEG1Video"},
    SubtypeName{Classic(0xE436EB85), "MEDIASUBTYPE_MPEG1VideoCD"},
    SubtypeName{MEDIASUBTYPE_MPEG2_AUDIO, "MEDIASUBTYPE_MPEG2_AUDIO"},
    SubtypeName{MEDIASUBTYPE_MPEG2_PROGRAM, "MEDIASUBTYPE_MPEG2_PROGRAM"},
    SubtypeName{MEDIASUBTYPE_MPEG2_TRANSPORT, "MEDIASUBTYPE_MPEG2_TRANSPORT"},
    SubtypeName{MEDIASUBTYPE_MPEG2_VIDEO, "MEDIASUBTYPE_MPEG2_VIDEO"},
    SubtypeName{MEDIASUBTYPE_Overlay, "MEDIASUBTYPE_Overlay"},
    SubtypeName{MEDIASUBTYPE_PCM, "MEDIASUBTYPE_PCM"},
    SubtypeName{Fourcc("Plum"), "MEDIASUBTYPE_Plum"},
    SubtypeName{MEDIASUBTYPE_RGB24, "MEDIASUBTYPE_RGB24"},
    SubtypeName{MEDIASUBTYPE_RGB32, "MEDIASUBTYPE_RGB32"},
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
static_assert(kSubtypeNames.size() == 41);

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
