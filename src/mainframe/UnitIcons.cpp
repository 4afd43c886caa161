/*
 * Draws a row of labelled cells with GDI and converts it to a DIB that is shared from then on. The
 * drawing happens at the first request, and the labels it uses can also be read by index.
 */
#include "mainframe/UnitIcons.h"

#include "gui/core/DIB.h"
#include "gui/core/ProgramFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Paint.h"

#include <cstring>
#include <memory>

namespace {

constexpr COLORREF kGround = RGB(240, 240, 240);
constexpr COLORREF kLabel = RGB(40, 40, 40);
constexpr int kLabelHeight = 9;

// The formats of the cells, in the order the time-code edit indexes them.
constexpr const char* kLabels[UNIT_ICON_COUNT] = {"25",  "24",  "DF",  "ND",   "30",  "ms",  "smp", "CD",
                                                  "f16", "f35", "bbt", "hms.", "hms", "m:s", "ms."};

std::unique_ptr<CZQ_DIB> DrawStrip()
{
    const int width = UNIT_ICON_COUNT * UNIT_ICON_WIDTH;
    // The bitmap is made from the screen DC, as a new memory DC holds a monochrome bitmap and
    // would yield another one.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, UNIT_ICON_HEIGHT);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, UNIT_ICON_HEIGHT};
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &all, ground);
    DeleteObject(ground);
    // A negative height asks for the character height, 9 pixels, without internal leading.
    HFONT font = CreateFont(-kLabelHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, GetDefaultFontName(0));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLabel);
    for (int i = 0; i < UNIT_ICON_COUNT; ++i) {
        // Cell 2 spans x from 38 to 57, the right edge excluded, so neighbours do not overlap.
        RECT cell{i * UNIT_ICON_WIDTH, 0, (i + 1) * UNIT_ICON_WIDTH, UNIT_ICON_HEIGHT};
        DrawText(dc, kLabels[i], static_cast<int>(std::strlen(kLabels[i])), &cell,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The old objects are selected back first, because a GDI object must not be deleted while a DC
    // holds it.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    auto strip = std::make_unique<CZQ_DIB>();
    const bool loaded = strip->LoadFromHBITMAP(bitmap) > 0;
    DeleteObject(bitmap);
    return loaded ? std::move(strip) : nullptr;
}

} // namespace

const CZQ_DIB* GetUnitIconStrip()
{
    // Made once and kept until the program ends; a failed attempt is kept as null and not
    // repeated.
    static const std::unique_ptr<CZQ_DIB> strip = DrawStrip();
    return strip.get();
}

const char* UnitIconLabel(int index) { return index >= 0 && index < UNIT_ICON_COUNT ? kLabels[index] : ""; }
