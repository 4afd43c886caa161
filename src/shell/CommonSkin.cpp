/*
 * Serves shared colours and fonts by fixed index from two static tables. The first valid request
 * fills a whole table: each row's key gets the suffix of the active colour scheme, the skin is
 * asked for it, and a built-in colour or the program font stands in where the skin has no entry.
 * Later requests read the stored values, so a new skin index or program font shows up only after
 * ForgetCommonSkinTables has cleared the loaded marks.
 */
#include "shell/CommonSkin.h"

#include "core/ServiceCall.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"
#include "listeners/TransportServices.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Lies outside the 24-bit colour range, so it cannot be confused with white, 0xFFFFFF.
constexpr COLORREF NONE = SKIN_COLOR_NONE;

// The position of a row is its public index, so the order must agree with the SKIN_COLOR_
// constants: row 15 is the normal menu text, row 20 the even track and row 60 the rubber object.
// Insert or remove a row only together with those constants and the count. A missing row would
// leave a null key at the end, from which SchemeKey cannot build a string. Values are COLORREFs
// with red in the low byte, so 0x0000FF is red.
const CommonSkinColorEntry kColorDefaults[kCommonSkinColorCount] = {
    {"MAINFRAME", "COMMON_COLOR_TEXT_NORMAL", NONE},
    {"MAINFRAME", "COMMON_COLOR_TEXT_MENUBUTTON_ALTERNATE", NONE},
    {"MAINFRAME", "COMMON_COLOR_TEXT_MENUBUTTON_PULLDOWN_ACTIVE", NONE},
    {"MAINFRAME", "COMMON_COLOR_TEXT_MENUBUTTON_HIGHLIGHT", NONE},
    {"MAINFRAME", "COMMON_COLOR_TEXT_CPU_DISPLAY", 0xFFFFFF},
    {"MAINFRAME", "COMMON_COLOR_TEXT_BPM_DISPLAY", 0xF3DAB8},
    {"MAINFRAME", "COMMON_COLOR_TEXT_RASTER_DISPLAY", 0xF3DAB8},
    {"MAINFRAME", "COMMON_COLOR_TEXT_PLAY_POSITION", 0xF7D7B4},
    {"MAINFRAME", "COMMON_COLOR_TEXT_ZOOM_BUTTON", NONE},
    {"MAINFRAME", "COMMON_COLOR_TEXT_VIDEO_MONITOR_BUTTONS", NONE},
    {"MAINFRAME", "COMMON_COLOR_WORK_DISPLAY_TEXT", NONE},
    {"MAINFRAME", "COMMON_COLOR_WORK_DISPLAY_TRIANGLE", NONE},
    {"MAINFRAME", "COMMON_COLOR_WORK_DISPLAY_FRAME", NONE},
    {"MAINFRAME", "COMMON_COLOR_WORK_DISPLAY_PROGRESS_BAR", NONE},
    {"HELP_IMAGE", "TextColor", 0x000000},
    {"MENU_COLORS", "COMMON_COLOR_MENU_TEXT_NORMAL", 0x0000FF},
    {"MENU_COLORS", "COMMON_COLOR_MENU_TEXT_SELECTED", 0xFFFFFF},
    {"MENU_COLORS", "COMMON_COLOR_MENU_TEXT_DISABLED", 0x505050},
    {"MENU_COLORS", "COMMON_COLOR_MENU_BKG_NORMAL", 0x808080},
    {"MENU_COLORS", "COMMON_COLOR_MENU_BKG_SELECTED", 0x808080},
    {"ARRANGER", "EVEN_TRACK_COLOR", NONE},
    {"ARRANGER", "ODD_TRACK_COLOR", NONE},
    {"ARRANGER", "GADGET_UNSELECTED_TEXT_COLOR", 0xFFFFFF},
    {"ARRANGER", "GADGET_SELECTED_TEXT_COLOR", 0xDB9B90},
    {"ARRANGER", "GADGET_HIGHLIGHT_TEXT_COLOR", 0x0080FF},
    {"ARRANGER", "GADGET_DISABLED_TEXT_COLOR", NONE},
    {"ARRANGER", "COMMON_COLOR_GRID_TEXT_NORMAL", 0xC0C0C0},
    {"ARRANGER", "COMMON_COLOR_GRID_TEXT_HIGHLIGHT", 0xC0C0C0},
    {"ARRANGER", "COMMON_COLOR_GRID_TRACK_NORMAL", 0xC0C0C0},
    {"ARRANGER", "COMMON_COLOR_GRID_TRACK_HIGHLIGHT", 0xC0C0C0},
    {"ARRANGER", "COMMON_COLOR_TRACK_TOP", 0xB5B5B5},
    {"ARRANGER", "COMMON_COLOR_TRACK_BOTTOM", 0xFFFFFF},
    {"ARRANGER", "COMMON_COLOR_TRACK_CUT", NONE},
    {"ARRANGER", "COMMON_COLOR_MULTICAM_1", 0xD5A5B5},
    {"ARRANGER", "COMMON_COLOR_MULTICAM_2", 0x3977BB},
    {"ARRANGER", "COMMON_COLOR_MULTICAM_3", 0xE9B10C},
    {"ARRANGER", "COMMON_COLOR_MULTICAM_4", 0x419E45},
    {"ARRANGER", "COMMON_COLOR_MULTICAM_MASTERAUDIO", 0x960000},
    {"ARRANGEMENT_OBJECT", "NO_CONTENT_OBJECT", 0xEAEAEA},
    {"ARRANGEMENT_OBJECT", "OBJECT_BACKGROUND_COLOR_TTL", 0x5ED1FF},
    {"ARRANGEMENT_OBJECT", "OBJECT_WAVE_SHADOW", 0x939393},
    {"ARRANGEMENT_OBJECT", "SB_TEXT_COLOR", 0xFFFFFF},
    {"ARRANGEMENT_OBJECT", "OBJECT_TITLE_FG", NONE},
    {"ARRANGEMENT_OBJECT", "OBJECT_TITLE_BG", NONE},
    {"ARRANGEMENT_OBJECT", "OBJECT_BORDER", 0x505050},
    {"ARRANGEMENT_OBJECT", "OBJECT_VOL_HANDLES", NONE},
    {"ARRANGEMENT_OBJECT", "OBJECT_VOLUME_LINE", NONE},
    {"ARRANGEMENT_OBJECT", "OBJECT_START_END_HANDLES", NONE},
    {"ARRANGEMENT_OBJECT", "OBJECT_FILMSTRIP", NONE},
    {"ARRANGEMENT_OBJECT", "SB_TEXT_COLOR_SELECTED", 0xFFFFFF},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_TITLE_FG", 0x505050},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_TITLE_BG", 0x3EACFE},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_BORDER", 0x0468FF},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_VOL_HANDLES", 0x3EACFE},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_VOLUME_LINE", NONE},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_START_END_HANDLES", 0x3EACFE},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_BKG", NONE},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_FG", NONE},
    {"ARRANGEMENT_OBJECT", "SEL_OBJECT_FILMSTRIP", NONE},
    {"ARRANGER", "COMMON_COLOR_RUBBER_TRACK", 0xFFFFFF},
    {"ARRANGER", "COMMON_COLOR_RUBBER_OBJECT", 0x0000FF},
};

// Section and key by font index. There is no default column because the program font is the
// default for all rows.
const char* const kFontKeys[kCommonSkinFontCount][2] = {
    {"MAINFRAME", "COMMON_FONT_NORMAL"},       {"ARRANGER", "GADGET_UNSELECTED_TEXT_FONT"},
    {"ARRANGER", "GADGET_SELECTED_TEXT_FONT"}, {"ARRANGER", "TRACK_FRAMEBKG_FONT"},
    {"ARRANGEMENT_OBJECT", "SB_TEXT_FONT"},    {"ARRANGEMENT_OBJECT", "TL_TITLE_FONT"},
};

struct ColorTable {
    CommonSkinColorEntry Entries[kCommonSkinColorCount];
    int32_t Loaded = 0;
};
struct FontTable {
    CommonSkinFontEntry Entries[kCommonSkinFontCount];
    int32_t Loaded = 0;
};

ColorTable g_colors;
FontTable g_fonts;

// The key of the active colour scheme: "<key>_SKIN<nn>" from scheme 1 on.
std::string SchemeKey(const char* key)
{
    // For the key "OBJECT_BORDER", index 0 gives the key unchanged and index 3 gives
    // "OBJECT_BORDER_SKIN03". The number has at least two digits.
    const int index = SaveSampleBase.MainframeSkinIndex;
    if (index < 1)
        return key;
    char text[128];
    std::snprintf(text, sizeof text, "%s%s%02d", key, "_SKIN", index);
    return text;
}

void FillColorTable()
{
    for (int i = 0; i < kCommonSkinColorCount; ++i) {
        const CommonSkinColorEntry& entry = kColorDefaults[i];
        g_colors.Entries[i] = entry;
        // Only the lookup uses the scheme key; the stored Key stays plain. If the scheme key is
        // not found, the built-in value applies, and the plain key is not tried as a second choice
        // here.
        g_colors.Entries[i].Value = ReadSkinColorOr(entry.Section, SchemeKey(entry.Key).c_str(), entry.Value);
    }
    g_colors.Loaded = 1;
}

void FillFontTable()
{
    for (int i = 0; i < kCommonSkinFontCount; ++i) {
        CommonSkinFontEntry& entry = g_fonts.Entries[i];
        entry.Section = kFontKeys[i][0];
        entry.Key = kFontKeys[i][1];
        // The copy fixes the default at fill time; later changes of ProgramFont do not reach the
        // table until it is filled again.
        const LOGFONT font = ProgramFont;
        ReadSkinFont(&entry.Font, entry.Section, SchemeKey(entry.Key).c_str(), &font);
    }
    g_fonts.Loaded = 1;
}

} // namespace

COLORREF GetCommonSkinColor(int index)
{
    // Checked before the fill, so a bad index neither loads the table nor reads outside it.
    if (index < 0 || index >= kCommonSkinColorCount)
        return SKIN_COLOR_NONE;
    if (!g_colors.Loaded)
        FillColorTable();
    return g_colors.Entries[index].Value;
}

const LOGFONT* GetCommonSkinFont(int index)
{
    if (index < 0 || index >= kCommonSkinFontCount)
        return nullptr;
    if (!g_fonts.Loaded)
        FillFontTable();
    // Points into the static table. A refill overwrites the font in place, so a pointer kept by a
    // caller then shows the new values.
    return &g_fonts.Entries[index].Font;
}

void ForgetCommonSkinTables()
{
    // Only the marks are cleared. The old entries stay in memory until the next getter call
    // overwrites them.
    g_colors.Loaded = 0;
    g_fonts.Loaded = 0;
}

COLORREF ReadSkinColorOr(const char* section, const char* key, COLORREF defaultColor)
{
    COLORREF color = defaultColor;
    // The default is returned explicitly on failure, whatever the call may have left in the local
    // colour.
    return GetTransportServices().ReadSkinColor(section, key, &color) ? color : defaultColor;
}

void ReadSkinFont(LOGFONT* out, const char* section, const char* key, const LOGFONT* font)
{
    *out = *font;
    // The rectangle is just a carrier for four integers. The full copy of the font comes first, so
    // face name, character set and the other fields keep their values, and a missing entry leaves
    // the plain copy.
    RECT numbers{};
    if (!GetTransportServices().ReadSkinRect(section, key, &numbers))
        return;
    // Left, top, right and bottom mean height, weight, underline and italic: -12, 700, 0, 1 gives
    // a bold italic font of height -12 without underline.
    out->lfHeight = numbers.left;
    out->lfWeight = numbers.top;
    out->lfUnderline = static_cast<BYTE>(numbers.right);
    out->lfItalic = static_cast<BYTE>(numbers.bottom);
}

COLORREF GetRubberObjectColor(const void*, int32_t useSkin)
{
    // Only the low byte counts: 1 selects the table colour, while 0x100 is treated as off.
    return (useSkin & 0xFF) ? GetCommonSkinColor(SKIN_COLOR_RUBBER_OBJECT) : SKIN_COLOR_NONE;
}
