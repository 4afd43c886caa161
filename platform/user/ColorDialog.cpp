/*
 * Runs a modal colour picker built on its own window class: ChooseColor creates the window and its
 * children, then waits in RunDialogLoop, which is given the done flag that the window procedure
 * sets. The choice lives in a ColorChooser on ChooseColor's stack, reached from the window through
 * GWLP_USERDATA. A click on the grid writes the colour into the number fields, and typing in a
 * field writes it back, with the updating flag keeping the two from feeding each other. The
 * caller's record gets the colour only when the dialog is answered with OK.
 */
#include "platform/user/ColorDialog.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/Edit.h"
#include "platform/user/Styles.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

constexpr const char* kChooserClass = "TevColorChooser";
constexpr int kFieldWidth = 44, kRowHeight = 22, kOkCancelWidth = 72, kOkCancelHeight = 24;
constexpr int kGridWidth = kColorGridColumns * kColorSwatchSize, kGridHeight = kColorGridRows * kColorSwatchSize;
constexpr int kPanelLeft = kColorGridLeft + kGridWidth + 14;

// Lasts as long as the ChooseColor call that created it; record points at the caller's structure,
// whose Flags are read again at each paint.
struct ColorChooser {
    CHOOSECOLOR* record;
    COLORREF colour;
    bool answered = false;
    bool done = false;
    bool updating = false; // the fields are being set from the colour
};

ColorChooser* Of(HWND hwnd) { return reinterpret_cast<ColorChooser*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

// Leaves two pixels free on each side of the cell; Paint fills that margin with black around the
// chosen colour.
RECT SwatchRect(int column, int row)
{
    const int x = kColorGridLeft + column * kColorSwatchSize, y = kColorGridTop + row * kColorSwatchSize;
    return RECT{x + 2, y + 2, x + kColorSwatchSize - 2, y + kColorSwatchSize - 2};
}

// Shared by Paint and ShowColour, so the area invalidated is the area drawn.
RECT PreviewRect() { return RECT{kPanelLeft, kColorGridTop, kPanelLeft + 100, kColorGridTop + 40}; }

void ShowColour(HWND hwnd, ColorChooser& c)
{
    // Setting a field's text raises EN_CHANGE. Without the flag, the first of these would read the
    // colour back from one new field and two old ones.
    c.updating = true;
    const int parts[] = {GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour)};
    const int fields[] = {kColorRedField, kColorGreenField, kColorBlueField};
    for (int i = 0; i < 3; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", parts[i]);
        SetDlgItemText(hwnd, fields[i], text);
    }
    c.updating = false;
    RECT preview = PreviewRect();
    InvalidateRect(hwnd, &preview, FALSE);
}

// The colour of the three fields, each read as 0..255.
COLORREF ColourOfFields(HWND hwnd)
{
    int parts[3];
    const int fields[] = {kColorRedField, kColorGreenField, kColorBlueField};
    for (int i = 0; i < 3; ++i) {
        char text[16] = {};
        GetDlgItemText(hwnd, fields[i], text, sizeof text);
        // An empty field reads as 0, and 300, which the limit of three characters lets through,
        // becomes 255.
        parts[i] = std::clamp(std::atoi(text), 0, 255);
    }
    return RGB(parts[0], parts[1], parts[2]);
}

void Paint(HWND hwnd, const ColorChooser& c)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    for (int row = 0; row < kColorGridRows; ++row) {
        for (int column = 0; column < kColorGridColumns; ++column) {
            RECT r = SwatchRect(column, row);
            const COLORREF colour = GetBasicColor(column, row);
            // The mark covers the whole cell and the swatch is then filled over its middle, which
            // leaves a black frame; drawn the other way round, the mark would hide the swatch.
            if (colour == c.colour) {
                RECT mark{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
                FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            HBRUSH brush = CreateSolidBrush(colour);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
    }
    if (c.record->Flags & CC_FULLOPEN) {
        RECT preview = PreviewRect();
        HBRUSH brush = CreateSolidBrush(c.colour);
        FillRect(dc, &preview, brush);
        DeleteObject(brush);
        FrameRect(dc, &preview, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ColorChooserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_NCCREATE has stored the pointer, so the cases that use it test it first.
    ColorChooser* c = Of(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtr(hwnd, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        if (c)
            Paint(hwnd, *c);
        return 0;
    // Paint fills the whole client area, so erasing it first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int column = (p.x - kColorGridLeft) / kColorSwatchSize, row = (p.y - kColorGridTop) / kColorSwatchSize;
        // The lower bounds are tested on the point itself because integer division rounds toward
        // zero: a click just left of the grid would otherwise count as column 0. The margin around
        // a swatch belongs to its cell.
        if (c && p.x >= kColorGridLeft && p.y >= kColorGridTop && column < kColorGridColumns && row < kColorGridRows) {
            c->colour = GetBasicColor(column, row);
            ShowColour(hwnd, *c);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_COMMAND: {
        const int id = LOWORD(static_cast<DWORD>(wParam));
        if (!c)
            return 0;
        if (HIWORD(static_cast<DWORD>(wParam)) == EN_CHANGE) {
            if (!c->updating) {
                c->colour = ColourOfFields(hwnd);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        }
        if (id == IDOK || id == IDCANCEL) {
            c->answered = id == IDOK;
            c->done = true;
        }
        return 0;
    }
    // Counts as Cancel, since answered stays false. The message isn't passed on to DefWindowProc,
    // whose usual answer is to destroy the window, here while the loop still runs.
    case WM_CLOSE:
        if (c)
            c->done = true;
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The class is registered once per process, however often and from however many threads
// ChooseColor is called.
void RegisterChooserClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = ColorChooserProc;
        wc.lpszClassName = kChooserClass;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClass(&wc);
    });
}

HWND MakeChild(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, int id)
{
    HWND child = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return child;
}

} // namespace

COLORREF GetBasicColor(int column, int row)
{
    // Eight hues (the last column greys), each in six rows: three tints,
    // the pure hue, two shades.
    static const COLORREF kHues[kColorGridColumns] = {RGB(255, 0, 0),   RGB(255, 128, 0),  RGB(255, 255, 0),
                                                      RGB(0, 255, 0),   RGB(0, 255, 255),  RGB(0, 0, 255),
                                                      RGB(255, 0, 255), RGB(255, 255, 255)};
    static const int kTowardWhite[kColorGridRows] = {192, 128, 64, 0, 0, 0}; // of 256
    static const int kKept[kColorGridRows] = {256, 256, 256, 256, 170, 85};  // of 256
    column = std::clamp(column, 0, kColorGridColumns - 1);
    row = std::clamp(row, 0, kColorGridRows - 1);
    if (column == kColorGridColumns - 1) {
        // Even steps from white to black: row 0 gives 255, row 2 gives 153 and row 5 gives 0.
        const int grey = 255 - row * 51;
        return RGB(grey, grey, grey);
    }
    // Tints first, then shades. For pure red, row 1 lifts a part of 0 to 255 * 128 / 256 = 127,
    // giving (255, 127, 127); row 4 scales 255 by 170 / 256, giving (169, 0, 0).
    const auto mix = [&](int part) { return (part + (255 - part) * kTowardWhite[row] / 256) * kKept[row] / 256; };
    const COLORREF hue = kHues[column];
    return RGB(mix(GetRValue(hue)), mix(GetGValue(hue)), mix(GetBValue(hue)));
}

BOOL ChooseColor(CHOOSECOLOR* choice)
{
    if (!choice)
        return FALSE;
    RegisterChooserClass();
    HWND owner = choice->hwndOwner ? GetAncestor(choice->hwndOwner, GA_ROOT) : nullptr;
    const bool full = (choice->Flags & CC_FULLOPEN) != 0;
    const int clientWidth = (full ? kPanelLeft + 110 : kColorGridLeft + kGridWidth + 10);
    // With the number fields the panel needs 114 pixels: a preview of 40, a gap of 8 and three
    // rows of 22. The taller of panel and grid decides.
    const int clientHeight = kColorGridTop + std::max(kGridHeight, full ? 40 + 3 * kRowHeight + 8 : 0) + 12 +
                             kOkCancelHeight + 10;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner)
        GetWindowRect(owner, &around);
    // Centres the dialog: an owner spanning 100 to 500 and a dialog 200 wide give (600 - 200) / 2
    // = 200. A dialog larger than its owner could come out negative, hence the floor of 0.
    const int x = std::max<int>(0, (around.left + around.right - width) / 2);
    const int y = std::max<int>(0, (around.top + around.bottom - height) / 2);

    ColorChooser c{choice, (choice->Flags & CC_RGBINIT) ? choice->rgbResult : RGB(0, 0, 0)};
    HWND hwnd = CreateWindowEx(WS_EX_DLGMODALFRAME, kChooserClass, "Color", style, x, y, width, height, owner, nullptr,
                               nullptr, &c);
    if (!hwnd)
        return FALSE;
    HWND first = nullptr;
    if (full) {
        const char* labels[] = {"&Red:", "&Green:", "B&lue:"};
        const int fields[] = {kColorRedField, kColorGreenField, kColorBlueField};
        for (int i = 0; i < 3; ++i) {
            const int rowY = kColorGridTop + 48 + i * kRowHeight;
            MakeChild(hwnd, "Static", labels[i], 0, kPanelLeft, rowY + 3, 50, 16, -1);
            HWND field = MakeChild(hwnd, "Edit", "", WS_BORDER | WS_TABSTOP | ES_NUMBER, kPanelLeft + 54, rowY,
                                   kFieldWidth, 20, fields[i]);
            SendMessage(field, EM_LIMITTEXT, 3, 0);
            first = first ? first : field;
        }
        // Waits until all three fields exist, since it writes to each of them.
        ShowColour(hwnd, c);
    }
    const int buttonsY = clientHeight - kOkCancelHeight - 10;
    // OK ends 90 pixels from the right edge and Cancel begins at 82, which leaves a gap of 8
    // between them.
    HWND ok = MakeChild(hwnd, "Button", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, clientWidth - 2 * kOkCancelWidth - 18,
                        buttonsY, kOkCancelWidth, kOkCancelHeight, IDOK);
    MakeChild(hwnd, "Button", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, clientWidth - kOkCancelWidth - 10, buttonsY,
              kOkCancelWidth, kOkCancelHeight, IDCANCEL);
    // Called once the children exist, so the hook can find and change them; this is the only
    // message it is given.
    if ((choice->Flags & CC_ENABLEHOOK) && choice->lpfnHook)
        choice->lpfnHook(hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(choice));
    if (!tev::user::RunDialogLoop(hwnd, owner, first ? first : ok, &c.done))
        return FALSE;
    if (c.answered)
        choice->rgbResult = c.colour;
    return c.answered ? TRUE : FALSE;
}
