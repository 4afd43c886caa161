// The look of the title editor's template list as its layout gives it: row
// heights, colours, font, picture size and margins from the section
// "initialization", the group rows, the list's background and its scroll
// bar cut from the control templates' general bitmaps by the keys of the
// list's own section. Every missing key keeps the list's standard look.
#pragma once

#include "gui/core/DIB.h"
#include "platform/gdi/GdiTypes.h"

#include <memory>

class CZQIniFileReader;
class CZQControlTemplateCacheEntry;

// A piece of a general bitmap: where it is cut and the edges kept unstretched.
struct TemplateListSkinPart {
    RECT rect{};
    RECT borders{};
    // The cut piece; null when its bitmap is missing or holds no part of it.
    std::unique_ptr<CZQ_DIB> picture;
};

struct TitleTemplateListLook {
    TitleTemplateListLook();

    int groupHeight = 26;
    int templateHeight = 44;
    int vFaderWidth = 17;
    COLORREF groupText = 0xF6F6F6;
    COLORREF templateText = 0x81746C;
    COLORREF selected = 0x92D6FF; // a selected template's row and picture background
    COLORREF pictureBackground = 0;
    LOGFONT font{};
    RECT iconMargins{8, 2, 8, 2};
    SIZE iconSize{48, 36};

    TemplateListSkinPart groupRow{{0, 0, 179, 26}, {50, 0, 30, 0}, nullptr};
    TemplateListSkinPart groupRowOpen{{0, 26, 179, 52}, {50, 0, 30, 0}, nullptr};
    TemplateListSkinPart vFader{{120, 52, 180, 172}, {10, 31, 20, 32}, nullptr};
    TemplateListSkinPart background{{120, 52, 180, 172}, {10, 31, 20, 32}, nullptr};
    int faderTop = 25;
    int faderBottom = 28;
};

// The section of the layout that skins the list.
inline constexpr const char* kTemplateListSkinSection = "IDC_TTL_PRESETS";

// Reads the look from the dialog's layout; the pictures come from the
// standard (group rows, background) and pressed (scroll bar) general
// bitmaps of `templates`. Null arguments leave what they would give.
void ReadTitleTemplateListLook(TitleTemplateListLook& look, CZQIniFileReader* layout,
                               CZQControlTemplateCacheEntry* templates);

// A skin piece made to width x height with its borders kept (mode as
// CZQ_DIBBase::CopyFromEx takes it); null without a picture.
std::unique_ptr<CZQ_DIB> FitSkinPart(const TemplateListSkinPart& part, int width, int height, int mode);
