// The colours and fonts many windows share and the active skin may set:
// two program-wide tables filled from the main-frame skin on first use
// (with one key variant per skin index, so one skin file serves several
// colour schemes), and the choice of the program's default font.
#pragma once

#include "gui/core/ProgramFont.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>

// A colour that the skin does not set: the caller uses one of its own.
constexpr COLORREF SKIN_COLOR_NONE = 0xFFFFFFFF;

constexpr int kCommonSkinColorCount = 61;
constexpr int kCommonSkinFontCount = 6;

// Indexes the program draws with by name.
constexpr int SKIN_COLOR_MENU_TEXT_NORMAL = 15;
constexpr int SKIN_COLOR_MENU_TEXT_SELECTED = 16;
constexpr int SKIN_COLOR_MENU_BKG_NORMAL = 18;
constexpr int SKIN_COLOR_MENU_BKG_SELECTED = 19;
constexpr int SKIN_COLOR_EVEN_TRACK = 20; // the strips of the arranger's tracks
constexpr int SKIN_COLOR_ODD_TRACK = 21;
constexpr int SKIN_COLOR_RUBBER_OBJECT = 60;

struct CommonSkinColorEntry {
    const char* Section;
    const char* Key;
    COLORREF Value;
};

struct CommonSkinFontEntry {
    const char* Section;
    const char* Key;
    LOGFONT Font;
};

// Entry `index` (0 to 60) of the colour table, filled on the first call;
// SKIN_COLOR_NONE for another index.
COLORREF GetCommonSkinColor(int index);
// Entry `index` (0 to 5) of the font table, filled on the first call from
// the program font as it is then (so not before the settings are loaded).
// The pointer stays valid until the program ends; null for another index.
const LOGFONT* GetCommonSkinFont(int index);

// The main-frame skin's colour of section and key, or the default.
COLORREF ReadSkinColorOr(const char* section, const char* key, COLORREF defaultColor);
// `font` with height, weight, underline and italic replaced by the four
// numbers of the skin entry, when the skin has it.
void ReadSkinFont(LOGFONT* out, const char* section, const char* key, const LOGFONT* font);
// The rubber-band colour of an object when the low byte of useSkin is set,
// else SKIN_COLOR_NONE (the caller takes the object's own envelope colour).
COLORREF GetRubberObjectColor(const void* object, int32_t useSkin);

// Empties both tables, so the next call fills them again (tests).
void ForgetCommonSkinTables();
