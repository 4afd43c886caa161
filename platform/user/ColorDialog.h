// The colour chooser as a real modal window: the basic colours as a grid of
// swatches, and (fully open) red, green and blue fields with a preview.
// Clicking a swatch or typing values picks the colour; OK answers it,
// Cancel, Escape and the close box answer nothing.
#pragma once

#include "platform/user/UserTypes.h"

constexpr DWORD CC_RGBINIT = 0x00000001;    // start at rgbResult
constexpr DWORD CC_FULLOPEN = 0x00000002;   // show the value fields at once
constexpr DWORD CC_ENABLEHOOK = 0x00000010; // lpfnHook hears WM_INITDIALOG
constexpr DWORD CC_ANYCOLOR = 0x00000100;   // every colour may be chosen
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr; // 16 entries, may be null
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    LPCCHOOKPROC lpfnHook = nullptr; // with CC_ENABLEHOOK: WM_INITDIALOG, lParam = this record
    LPCSTR lpTemplateName = nullptr;
};

// True with the chosen colour in rgbResult; false when cancelled.
BOOL ChooseColor(CHOOSECOLOR* choice);

// Control ids of the chooser's window (tests drive it through them).
constexpr int kColorRedField = 706;
constexpr int kColorGreenField = 707;
constexpr int kColorBlueField = 708;
constexpr int kColorPreview = 709;
// The basic colour swatches: 8 columns by 6 rows, kColorSwatchSize apart
// from (kColorGridLeft, kColorGridTop) of the client area.
constexpr int kColorGridLeft = 10, kColorGridTop = 10, kColorSwatchSize = 22;
constexpr int kColorGridColumns = 8, kColorGridRows = 6;
COLORREF GetBasicColor(int column, int row);
