/*
 * Holds the single MixerState of the process and makes and deletes its GDI objects. InitMixerState
 * overwrites the record before it makes the pens, so FreeMixerState must come between two inits or
 * the first pens' handles are lost. No fonts are made here: only their heights are set, with a
 * font scale of -1.
 */
#include "mixer/MixerState.h"

#include "platform/gdi/Gdi.h"
#include "core/UiSink.h"
#include "platform/win32/MessageBoxCodes.h"

#include <cstdarg>
#include <cstdio>

namespace {

MixerState g_state;

// Colours are COLORREFs with blue in the highest of the three bytes: 0x0000FF is red, 0x9696FF a
// light red.
struct PenColour {
    int32_t slot;
    int32_t width;
    COLORREF colour;
};

// The painters' pens by index; the knob-mark pens follow from the colours
// and slots 2, 4 and 6 stay empty.
constexpr PenColour kFixedPens[] = {
    {kPenBlack, 1, 0x000000},
    {kPenDarkEdge, 1, 0x141414},
    {kPenLightEdge, 1, 0xDCDCDC},
    {kPenRed, 1, 0x0000FF},
    {kPenSelected, 1, 0xC87878},
    {kPenSelectedInverted, 1, 0x7878C8},
    {kPenCurrentInverted, 1, 0x5050C8},
    {kPenCurrent, 1, 0x505050},
    {kPenSecondPointer, 2, 0x969696},
    {14, 2, 0x9696FF},
    {15, 2, 0x96FFFF},
    {kPenGreen, 1, 0x00FF00},
};

constexpr MixerColours kDefaultColours = {
    0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA,
    0xAAAAAA, 0xAAAAAA, 0xF0F0F0, 0xC8C8C8, 0x0000F0, 0xFAFAFA, 0x787878, 0,        5,
};

constexpr int32_t kDefaultFontHeights[kMixerFontSlots] = {-10, -10, 10, 13, 0, 0, 0, 0, 0, 0, 0, 0, -18, 18, -14};

} // namespace

MixerState& GetMixerState() { return g_state; }

void InitMixerState()
{
    g_state = MixerState{};
    g_state.drawScaleX = g_state.drawScaleY = 1.0;
    g_state.colours = kDefaultColours;
    for (int i = 0; i < kMixerFontSlots; ++i)
        g_state.fontHeights[i] = kDefaultFontHeights[i];
    g_state.fontScale = -1.0;
    g_state.scratchWidth = 150;
    g_state.scratchHeight = 300;
    for (const PenColour& pen : kFixedPens)
        g_state.pens[pen.slot] = CreatePen(PS_SOLID, pen.width, pen.colour);
    // These two read the colours, so kDefaultColours must be in place first.
    g_state.pens[kKnobMarkPen] = CreatePen(PS_SOLID, 2, g_state.colours.knobMark);
    g_state.pens[kKnobMarkDefaultPen] = CreatePen(PS_SOLID, 2, g_state.colours.knobMarkDefault);
}

void FreeMixerState()
{
    for (HPEN& pen : g_state.pens) {
        // Slots without a pen are null. Nulling each handle lets a second call pass over it.
        if (pen)
            DeleteObject(pen);
        pen = nullptr;
    }
    for (HFONT& font : g_state.fonts) {
        if (font)
            DeleteObject(font);
        font = nullptr;
    }
    g_state.fontScale = -1.0;
}

int MixerMessageBox(const char* format, ...)
{
    char text[128];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 127 characters plus the terminating zero.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Through the installed sink: a box of its own without a display.
    ShowMessageText(text, MB_OK | MB_ICONWARNING);
    return 0;
}
