/*
 * Fills a look record key by key from a layout, cuts its skin pieces out of two state bitmaps and
 * later stretches a piece to a wanted size. The constructor and the member defaults supply the
 * starting values, and the reader offers each present value as its own fallback, so reading twice
 * into one record keeps earlier values where keys are missing. Pictures differ: each read that has
 * a layout drops them and cuts them again. FitSkinPart works from such a cut picture, so a read
 * with templates has to come first.
 */
#include "titles/TitleTemplateListLook.h"

#include "core/IniFileReader.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/SkinIni.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kLookSection = "initialization";

std::string Value(CZQIniFileReader* reader, const char* section, const char* key)
{
    char text[260] = {};
    if (reader->GetString(section, key, "", text, static_cast<int>(sizeof text)) <= 0)
        return {};
    return text;
}

// A colour as a COLORREF number, or as "r,g,b".
void ReadColour(CZQIniFileReader* reader, const char* key, COLORREF& colour)
{
    const std::string text = Value(reader, kLookSection, key);
    if (text.empty())
        return;
    // The comma picks the format: "255,214,146" goes to the colour parser, while "0x92D6FF" and
    // "9623295" are both read below as the same number.
    if (text.find(',') != std::string::npos) {
        (void)ParseColorString(text.c_str(), &colour);
        return;
    }
    char* end = nullptr;
    // Base 0 accepts decimal and "0x" hexadecimal, and takes a leading zero as octal.
    const unsigned long read = std::strtoul(text.c_str(), &end, 0);
    // Without a single digit read, as in "red", the old colour stays. The mask keeps the 24 colour
    // bits, so 0xFF0000FF becomes 0x0000FF.
    if (end != text.c_str())
        colour = static_cast<COLORREF>(read & 0xFFFFFF);
}

// The piece is cut where the layout places it, else at its standard place;
// none when that lies outside the bitmap.
void ReadSkinPart(CZQIniFileReader* reader, const char* key, CZQ_DIB* bitmap, TemplateListSkinPart& part)
{
    (void)ReadIniRect(reader, kTemplateListSkinSection, key, &part.rect, nullptr);
    (void)ReadIniRect(reader, kTemplateListSkinSection, (std::string(key) + "Border").c_str(), &part.borders, nullptr);
    // Dropped before the early returns, so that a failed cut does not leave the picture of an
    // earlier read beside the new rectangle.
    part.picture.reset();
    if (!bitmap || bitmap->IsEmpty())
        return;
    // The clamped rectangle is a separate copy; part.rect keeps the layout's own values.
    const RECT cut = bitmap->ClampRect(part.rect);
    if (cut.right <= cut.left || cut.bottom <= cut.top)
        return;
    auto picture = std::make_unique<CZQ_DIB>();
    if (picture->CopyFrom(*bitmap, &cut))
        part.picture = std::move(picture);
}

} // namespace

TitleTemplateListLook::TitleTemplateListLook()
{
    // A negative height asks for characters 14 pixels high rather than a line cell of that height;
    // weight 700 is bold.
    font.lfHeight = -14;
    font.lfWeight = 700;
    font.lfCharSet = 1;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Arial");
}

void ReadTitleTemplateListLook(TitleTemplateListLook& look, CZQIniFileReader* layout,
                               CZQControlTemplateCacheEntry* templates)
{
    if (!layout)
        return;
    look.groupHeight = ReadIniInt(layout, kLookSection, "zqtlc_preset_heightgroup", look.groupHeight);
    look.templateHeight = ReadIniInt(layout, kLookSection, "zqtlc_preset_heighttitle", look.templateHeight);
    look.vFaderWidth = ReadIniInt(layout, kLookSection, "zqtlc_preset_vfaderwidth", look.vFaderWidth);
    ReadColour(layout, "zqtlc_preset_textcolorgroup", look.groupText);
    ReadColour(layout, "zqtlc_preset_textcolortitle", look.templateText);
    ReadColour(layout, "zqtlc_preset_textcolortitleselected", look.selected);
    ReadColour(layout, "zqtlc_preset_bkgcolor", look.pictureBackground);
    // Read into a copy, so a font that fails halfway cannot leave the look's font partly changed.
    LOGFONT font = look.font;
    if (ReadIniFont(&font, layout, kLookSection, "zqtlc_preset_font"))
        look.font = font;
    (void)ReadIniRect(layout, kLookSection, "zqtlc_preset_iconmargins", &look.iconMargins, nullptr);
    // The size is read as a rectangle and only its extent counts: 8,2,56,38 gives 48 x 36. An
    // empty or reversed one keeps the old size.
    RECT size{0, 0, look.iconSize.cx, look.iconSize.cy};
    if (ReadIniRect(layout, kLookSection, "zqtlc_preset_iconsize", &size, nullptr) && size.right > size.left &&
        size.bottom > size.top)
        look.iconSize = SIZE{size.right - size.left, size.bottom - size.top};

    // Without templates both bitmaps are null; the rectangles and borders are still read, but the
    // pictures end up null.
    CZQ_DIB* standard = templates ? templates->GetStateDib(ZQ_STATE_STANDARD) : nullptr;
    CZQ_DIB* pressed = templates ? templates->GetStateDib(ZQ_STATE_PRESSED) : nullptr;
    ReadSkinPart(layout, "preset", standard, look.groupRow);
    ReadSkinPart(layout, "presetExp", standard, look.groupRowOpen);
    ReadSkinPart(layout, "presetVFader", pressed, look.vFader);
    ReadSkinPart(layout, "presetBkg", standard, look.background);
    look.faderTop = ReadIniInt(layout, kTemplateListSkinSection, "faderTop", look.faderTop);
    look.faderBottom = ReadIniInt(layout, kTemplateListSkinSection, "faderBottom", look.faderBottom);
}

std::unique_ptr<CZQ_DIB> FitSkinPart(const TemplateListSkinPart& part, int width, int height, int mode)
{
    if (!part.picture || width <= 0 || height <= 0)
        return nullptr;
    const RECT whole{0, 0, part.picture->GetWidth(), part.picture->GetHeight()};
    auto fitted = std::make_unique<CZQ_DIB>();
    // A failed stretch gives null, so the caller never gets a half-made picture.
    if (!fitted->CopyFromEx(*part.picture, &whole, &part.borders, width, height, mode, nullptr, 1))
        return nullptr;
    return fitted;
}
