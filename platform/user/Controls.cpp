// The "Button" and "Static" window classes.
#include "platform/user/Controls.h"

#include "platform/user/DialogNavigation.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/ControlSupport.h"

#include <algorithm>
#include <vector>

namespace {

// Window extra words of both classes.
constexpr int kState = 0;                        // check state | BST_PUSHED | BST_FOCUS
// Zero means no font was set, and SelectFont then uses DEFAULT_GUI_FONT. Only the handle is kept;
// nothing here deletes it.
constexpr int kFont = sizeof(LONG_PTR);          // WM_SETFONT
constexpr int kImage = 2 * sizeof(LONG_PTR);     // BM_SETIMAGE / STM_SETIMAGE
// Written by BM_SETIMAGE and read by DrawButtonImage, to tell how the handle in kImage must be
// measured and drawn.
constexpr int kImageType = 3 * sizeof(LONG_PTR); // IMAGE_BITMAP or IMAGE_ICON
// Both classes reserve all four slots, 32 bytes where LONG_PTR has 8. A further slot has to raise
// this too, or its offset falls outside the reserved words.
constexpr int kWindowExtra = 4 * sizeof(LONG_PTR);
// The check mark is inset by 3 on each side, which leaves 7 pixels; the radio dot is inset by 4,
// which leaves 5.
constexpr int kBox = 13; // check box and radio circle size

using tev::user::WindowStyle;
// The types are numbers, not flags, so compare the result with == and never test single bits:
// BS_GROUPBOX (7) contains the bits of BS_CHECKBOX (2).
DWORD Type(HWND h) { return WindowStyle(h) & BS_TYPEMASK; }
LONG_PTR ButtonState(HWND h) { return GetWindowLongPtr(h, kState); }
// Replaces the whole word and does not repaint. Callers merge in the bits they want to keep and
// invalidate the window themselves.
void SetButtonState(HWND h, LONG_PTR s) { SetWindowLongPtr(h, kState, s); }

// Returns the object that was selected before; the caller selects it back before the DC is given
// up.
HGDIOBJ SelectFont(HWND hwnd, HDC dc)
{
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(GetWindowLongPtr(hwnd, kFont));
    return SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
}

// The whole client area is the one item. The result of SendDrawItem is ignored, so without a
// parent nothing is drawn.
void DrawOwnerItem(HWND hwnd, HDC dc, UINT type, UINT state)
{
    DRAWITEMSTRUCT dis{type, 0, 0, ODA_DRAWENTIRE, state, hwnd, dc, {}, 0};
    GetClientRect(hwnd, &dis.rcItem);
    tev::user::SendDrawItem(hwnd, &dis);
}

void FillWith(HDC dc, const RECT& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

// A push button's picture: centred without a text, else at the left with
// the text beside it (the face then starts right of the picture).
void DrawButtonImage(HWND hwnd, HDC dc, RECT* face, bool withText)
{
    const auto image = reinterpret_cast<HANDLE>(GetWindowLongPtr(hwnd, kImage));
    if (!image)
        return;
    SIZE size{};
    BITMAP bm{};
    const bool icon = GetWindowLongPtr(hwnd, kImageType) == IMAGE_ICON;
    // Either query can fail, for instance on a stale handle. The picture is then skipped and the
    // face stays as it was, so the text is laid out as if there were no image.
    if (icon ? !GetIconSize(static_cast<HICON>(image), &size) : !GetObject(image, sizeof bm, &bm))
        return;
    if (!icon)
        size = SIZE{bm.bmWidth, bm.bmHeight};
    // With a face from 2 to 78 and a picture 16 wide, x is (2 + 78 - 16) / 2 = 32 without text and
    // 4 with it.
    const int x = withText ? face->left + 2 : (face->left + face->right - size.cx) / 2;
    const int y = (face->top + face->bottom - size.cy) / 2;
    if (icon) {
        DrawIconEx(dc, x, y, static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
    } else {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, image);
        BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before the DC is deleted; it belongs to whoever
        // set it and must stay usable elsewhere.
        SelectObject(source, old);
        DeleteDC(source);
    }
    // The caller centres its text in what is left: a face from 2 to 98 with a 16 pixel picture
    // puts x at 4, and the text gets 20 to 98.
    if (withText)
        face->left = x + size.cx;
}

// Has to cover every pixel itself, because CommonMessage answers WM_ERASEBKGND without erasing.
// There are three paths: owner-drawn buttons go to the parent, push-like ones get a raised or
// sunken face, and the rest are drawn on the parent's background.
void PaintButton(HWND hwnd, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = WindowStyle(hwnd), type = style & BS_TYPEMASK;
    LONG_PTR state = ButtonState(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    bool pushed = (state & BST_PUSHED) != 0;
    if (type == BS_OWNERDRAW) {
        // The item states are flags and add up: a pushed button with the focus sends 0x1 | 0x10 =
        // 0x11. This path returns before a font is selected, so it has none to restore.
        UINT itemState = (pushed ? ODS_SELECTED : 0) | ((state & BST_FOCUS) ? ODS_FOCUS : 0) |
                         (enabled ? 0 : ODS_DISABLED);
        DrawOwnerItem(hwnd, dc, ODT_BUTTON, itemState);
        return;
    }
    HGDIOBJ oldFont = SelectFont(hwnd, dc);
    std::string text = tev::user::WindowTextOf(hwnd);
    SetBkMode(dc, TRANSPARENT);
    // BS_PUSHLIKE gives a check box or radio button the face of a push button; its click behaviour
    // still follows the type.
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX || type == BS_USERBUTTON ||
                (style & BS_PUSHLIKE);
    if (push) {
        tev::user::ParentBrush(hwnd, dc, WM_CTLCOLORBTN); // lets the parent set the colours
        RECT face = rc;
        // The default button's frame takes one pixel on each side, and the face shrinks by that
        // much so that the edge is drawn inside it.
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&face, -1, -1);
        }
        FillWith(dc, face, COLOR_BTNFACE);
        // A push-like check box stays down while checked, even with no mouse button held.
        bool down = pushed || ((style & BS_PUSHLIKE) && (state & BST_CHECKED));
        // BF_ADJUST shrinks the face to the inside of the edge, so picture and text do not run
        // over it.
        DrawEdge(dc, &face, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (down)
            OffsetRect(&face, 1, 1);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        // Must come before the text, since it may move the left side of the face.
        DrawButtonImage(hwnd, dc, &face, !text.empty());
        DrawText(dc, text.c_str(), -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        // The brush is kept because a group box needs it a second time, to clear the frame line
        // behind its caption.
        HBRUSH back = tev::user::ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &rc, back);
        // Has to follow ParentBrush: the parent may set a text colour while answering, and grey
        // must win on a disabled control.
        if (!enabled)
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        if (type == BS_GROUPBOX) {
            SIZE ext{};
            GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &ext);
            // The frame starts half a text height down, so its top line runs through the middle of
            // the caption: at 8 for text 16 high.
            RECT frame{rc.left, rc.top + ext.cy / 2, rc.right, rc.bottom};
            DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
            // Leaves 2 pixels free on each side of the caption. Text 40 wide gets a gap from 8 to
            // 52 and is drawn from 10 to 50.
            RECT label{rc.left + 8, rc.top, rc.left + 12 + ext.cx, rc.top + ext.cy};
            if (!text.empty()) {
                FillRect(dc, &label, back);
                label.left += 2;
                DrawText(dc, text.c_str(), -1, &label, DT_LEFT | DT_TOP | DT_SINGLELINE);
            }
        } else {
            bool leftText = (style & BS_LEFTTEXT) != 0;
            // Centres the box vertically: in a client area 25 high, top is (25 - 13) / 2 = 6 and
            // the box ends at 19.
            int top = rc.top + (rc.bottom - rc.top - kBox) / 2;
            RECT box = leftText ? RECT{rc.right - kBox, top, rc.right, top + kBox}
                                : RECT{rc.left, top, rc.left + kBox, top + kBox};
            bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
            LONG_PTR check = state & 3;
            // The field turns grey while the button is held down, which is the only sign of a
            // press on these types.
            HBRUSH field = GetSysColorBrush(pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
            if (radio) {
                HGDIOBJ oldBrush = SelectObject(dc, field);
                HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
                Ellipse(dc, box.left, box.top, box.right, box.bottom);
                if (check) {
                    // The returned brush can be dropped, since oldBrush already holds the one to
                    // put back.
                    SelectObject(dc, GetStockObject(BLACK_BRUSH));
                    Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
                }
                SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
            } else {
                FillRect(dc, &box, field);
                FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
                RECT mark = box;
                InflateRect(&mark, -3, -3);
                if (check == BST_CHECKED)
                    FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
                else if (check == BST_INDETERMINATE)
                    FillRect(dc, &mark, GetSysColorBrush(COLOR_BTNSHADOW));
            }
            // The label gets the rest of the client area, 4 pixels away from the box.
            RECT label = rc;
            if (leftText)
                label.right = box.left - 4;
            else
                label.left = box.right + 4;
            // A multi-line label breaks at its line breaks and wraps at the edge.
            const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_VCENTER | DT_SINGLELINE;
            DrawText(dc, text.c_str(), -1, &label, DT_LEFT | lines);
        }
    }
    SelectObject(dc, oldFont);
}

// What a completed click does: auto types change their check, then the
// parent hears BN_CLICKED.
void Click(HWND hwnd)
{
    // Checked here because BM_CLICK and the space key also end up in this function, and neither
    // has to pass the mouse's own checks.
    if (!IsWindowEnabled(hwnd))
        return;
    DWORD type = Type(hwnd);
    // Taken before anything changes. The three-state type steps 0, 1, 2 and back to 0 through
    // (check + 1) % 3; the two-state type only asks whether it is nonzero.
    LONG_PTR check = ButtonState(hwnd) & 3;
    if (type == BS_AUTOCHECKBOX)
        SendMessage(hwnd, BM_SETCHECK, check ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (type == BS_AUTO3STATE)
        SendMessage(hwnd, BM_SETCHECK, (check + 1) % 3, 0);
    else if (type == BS_AUTORADIOBUTTON) {
        // Checks this button first, then clears the others. Both go through SendMessage, so a
        // procedure that subclasses a button sees the change.
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        HWND parent = GetParent(hwnd);
        // The walk skips hidden and disabled controls: from a hidden button
        // it never comes back to it, so it ends at the first control seen twice.
        std::vector<HWND> seen;
        // In a group of A, B and C, a click on B visits C, then A, and stops on reaching B again.
        for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE);
             other && other != hwnd && std::find(seen.begin(), seen.end(), other) == seen.end();
             other = GetNextDlgGroupItem(parent, other, FALSE)) {
            seen.push_back(other);
            char cls[16];
            GetClassName(other, cls, sizeof cls);
            // The group may also hold other controls, so class and type are tested before a check
            // is cleared; BS_RADIOBUTTON is left alone. A class name too long for the buffer is
            // cut off and still cannot equal "button".
            if (tev::user::Lower(cls) == "button" && Type(other) == BS_AUTORADIOBUTTON)
                SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
    // Comes last so that the parent reads the new check state in its handler. The handler may
    // destroy the button, so nothing here or in the callers uses the window afterwards.
    tev::user::NotifyCommand(hwnd, BN_CLICKED);
}

// Does nothing when the state already matches, so mouse moves and a repeating space key cause no
// needless repaints.
void SetPushed(HWND hwnd, bool pushed)
{
    LONG_PTR state = ButtonState(hwnd);
    if (((state & BST_PUSHED) != 0) == pushed)
        return;
    SetButtonState(hwnd, pushed ? (state | BST_PUSHED) : (state & ~BST_PUSHED));
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool PointInside(HWND hwnd, LPARAM lParam)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Coordinates are read as signed, because with the mouse captured they can be negative. The
    // right and bottom edges count as outside: in a button 80 wide, x = 79 is in and x = 80 is
    // out.
    return PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

// Both window procedures call this first, so a message handled here never reaches their own
// switch. `handled` is separate from the result because 0 is a valid answer.
LRESULT CommonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    switch (msg) {
    case WM_SETFONT:
        SetWindowLongPtr(hwnd, kFont, static_cast<LONG_PTR>(wParam));
        // The low word of lParam is the sender's redraw flag; without it the new font shows at the
        // next paint.
        if (LOWORD(static_cast<DWORD>(lParam)))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return GetWindowLongPtr(hwnd, kFont);
    case WM_SETTEXT: {
        // The default procedure stores the text first, and only then is the repaint requested that
        // reads it back.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1; // painting covers it all
    default: *handled = false; return 0;
    }
}

} // namespace

namespace tev::user {

// A mouse click runs over several messages: the press captures the mouse and pushes the button,
// moves lift or push it again, and the release clicks only if it is still down with the pointer
// inside.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    bool handled;
    LRESULT common = CommonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(hwnd, &ps)) {
            PaintButton(hwnd, dc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_NCHITTEST:
        // A group box lets the mouse through to the controls it frames.
        if (Type(hwnd) == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (Type(hwnd) == BS_GROUPBOX)
            return 0;
        // A double-click is also an ordinary press. With BS_NOTIFY the parent hears BN_CLICKED,
        // BN_DBLCLK and, on the second release, BN_CLICKED again.
        if (msg == WM_LBUTTONDBLCLK && (WindowStyle(hwnd) & BS_NOTIFY))
            tev::user::NotifyCommand(hwnd, BN_DBLCLK);
        SetCapture(hwnd);
        SetFocus(hwnd);
        // Pushed last, so that messages sent by the capture and focus changes above cannot lift
        // the button again.
        SetPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd)
            SetPushed(hwnd, PointInside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        // Without the capture the press began elsewhere or was cancelled, so the release is no
        // click.
        if (GetCapture() != hwnd)
            return 0;
        {
            // Must be read before ReleaseCapture, which clears the bit; read later, it would lose
            // every click.
            bool wasPushed = (ButtonState(hwnd) & BST_PUSHED) != 0;
            ReleaseCapture(); // WM_CAPTURECHANGED lifts the button
            SetPushed(hwnd, false);
            if (wasPushed && PointInside(hwnd, lParam))
                Click(hwnd);
        }
        return 0;
    // lParam names the window that gains the capture. The button's own SetCapture must not lift
    // it.
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            SetPushed(hwnd, false);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            SetPushed(hwnd, true);
        return 0;
    case WM_KEYUP:
        // The click comes on release and only if the button is still pushed, so losing the focus
        // in between cancels it. The button is lifted first, so the parent's handler finds it up.
        if (wParam == VK_SPACE && (ButtonState(hwnd) & BST_PUSHED)) {
            SetPushed(hwnd, false);
            Click(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        SetButtonState(hwnd, msg == WM_SETFOCUS ? (ButtonState(hwnd) | BST_FOCUS) : (ButtonState(hwnd) & ~BST_FOCUS));
        if (msg == WM_KILLFOCUS)
            SetPushed(hwnd, false);
        if (WindowStyle(hwnd) & BS_NOTIFY)
            tev::user::NotifyCommand(hwnd, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // Tells the dialog keyboard code what kind of button this is. The answer comes from the
        // current style, so it changes when BM_SETSTYLE makes a button the default one.
        switch (Type(hwnd)) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_PUSHBOX:
        case BS_OWNERDRAW:
        case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case BM_GETCHECK: return ButtonState(hwnd) & 3;
    case BM_SETCHECK: {
        DWORD type = Type(hwnd);
        bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
        LONG_PTR check = static_cast<LONG_PTR>(wParam) & 3;
        // Types with two states have no indeterminate look, so 2 is stored as 1.
        if (check == BST_INDETERMINATE && !threeState)
            check = BST_CHECKED;
        // Only the two check bits change: a state of 0xD (checked, pushed, focused) set to
        // unchecked becomes 0xC.
        SetButtonState(hwnd, (ButtonState(hwnd) & ~3) | check);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case BM_GETSTATE: return ButtonState(hwnd);
    // Changes only the look; no click follows and the parent hears nothing.
    case BM_SETSTATE: SetPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE:
        // Replaces the low 16 bits, where the BS_ styles are, and keeps the window styles above
        // them: 0x50010000 with wParam 1 gives 0x50010001.
        SetWindowLongPtr(hwnd, GWL_STYLE,
                         static_cast<LONG_PTR>((WindowStyle(hwnd) & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF)));
        if (LOWORD(static_cast<DWORD>(lParam)))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK: Click(hwnd); return 0;
    case BM_GETIMAGE: return GetWindowLongPtr(hwnd, kImage);
    case BM_SETIMAGE: {
        SetWindowLongPtr(hwnd, kImageType, static_cast<LONG_PTR>(wParam));
        // The old handle goes back to the sender and is not deleted here.
        LONG_PTR old = SetWindowLongPtr(hwnd, kImage, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    bool handled;
    LRESULT common = CommonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    DWORD style = WindowStyle(hwnd), type = style & SS_TYPEMASK;
    switch (msg) {
    case WM_NCHITTEST: {
        // Statics let the mouse through unless they report clicks.
        LRESULT hit = DefWindowProc(hwnd, msg, wParam, lParam);
        // Only client hits are turned transparent; hits on a border or other non-client part stay
        // as they are.
        return hit == HTCLIENT && !(style & SS_NOTIFY) ? HTTRANSPARENT : hit;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Statics report on the press, without capture or release. A double-click gives
        // STN_CLICKED and then STN_DBLCLK.
        if (style & SS_NOTIFY)
            tev::user::NotifyCommand(hwnd, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_GETIMAGE: return GetWindowLongPtr(hwnd, kImage);
    case STM_SETIMAGE: {
        LONG_PTR old = SetWindowLongPtr(hwnd, kImage, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (!dc)
            return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        switch (type) {
        case SS_OWNERDRAW: DrawOwnerItem(hwnd, dc, ODT_STATIC, IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED); break;
        case SS_BLACKRECT: FillWith(dc, rc, COLOR_WINDOWFRAME); break;
        case SS_GRAYRECT: FillWith(dc, rc, COLOR_BTNSHADOW); break;
        case SS_WHITERECT: FillWith(dc, rc, COLOR_WINDOW); break;
        case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
        case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); break;
        case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); break;
        case SS_ETCHEDHORZ: DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP); break;
        case SS_ETCHEDVERT: DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT); break;
        case SS_ETCHEDFRAME: DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); break;
        case SS_BITMAP: {
            // Fills the background first, so the area around a small bitmap is covered and a
            // static without an image still paints cleanly.
            FillRect(dc, &rc, tev::user::ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
            HBITMAP image = reinterpret_cast<HBITMAP>(GetWindowLongPtr(hwnd, kImage));
            BITMAP bm{};
            if (image && GetObject(image, sizeof bm, &bm)) {
                HDC src = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(src, image);
                // A client rectangle starts at 0, so rc.right is the width. A bitmap 32 wide sits
                // at 34 in a width of 100, and at -6 in a width of 20, cut on both sides.
                int x = (style & SS_CENTERIMAGE) ? (rc.right - bm.bmWidth) / 2 : 0;
                int y = (style & SS_CENTERIMAGE) ? (rc.bottom - bm.bmHeight) / 2 : 0;
                BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
                SelectObject(src, old);
                DeleteDC(src);
            }
            break;
        }
        default: {
            FillRect(dc, &rc, tev::user::ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
            if (!IsWindowEnabled(hwnd))
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            SetBkMode(dc, TRANSPARENT);
            HGDIOBJ oldFont = SelectFont(hwnd, dc);
            UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
            if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
                format |= DT_SINGLELINE;
            else
                format |= DT_WORDBREAK;
            if (style & SS_NOPREFIX)
                format |= DT_NOPREFIX;
            // DT_VCENTER works only together with DT_SINGLELINE, so a centred text does not wrap.
            if (style & SS_CENTERIMAGE)
                format |= DT_VCENTER | DT_SINGLELINE;
            if (style & SS_ENDELLIPSIS)
                format |= DT_END_ELLIPSIS;
            if (style & SS_PATHELLIPSIS)
                format |= DT_PATH_ELLIPSIS;
            std::string text = tev::user::WindowTextOf(hwnd);
            DrawText(dc, text.c_str(), -1, &rc, format);
            SelectObject(dc, oldFont);
        }
        }
        // Drawn after the switch, so the edge lies on top of the content whatever the type.
        if (style & SS_SUNKEN)
            DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Writes to the shared state without taking a lock itself, as do the two classes set up directly
// in the loop.
void RegisterBuiltinClasses(State& s)
{
    struct Builtin {
        const char* name;
        WNDPROC proc;
        UINT style;
    };
    // CS_DBLCLKS is what makes the WM_LBUTTONDBLCLK cases above arrive. Buttons also repaint in
    // full on resizing, as their face and text depend on the size.
    for (const Builtin& b : {Builtin{"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW},
                             Builtin{"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC}}) {
        auto cls = std::make_shared<WindowClass>();
        cls->atom = s.nextAtom++;
        cls->name = b.name;
        cls->style = b.style;
        cls->proc = b.proc;
        cls->wndExtra = kWindowExtra;
        cls->cursor = LoadCursor(nullptr, IDC_ARROW);
        cls->builtin = true;
        // The key is the lower-case name, so a lookup has to lower its name as well; cls->name
        // keeps the given case.
        s.classes[Lower(b.name)] = cls;
    }
    RegisterEditClasses(s);
    RegisterListClasses(s);
    RegisterScrollBarClass(s);
    RegisterUpDownClass(s);
    RegisterTrackbarClass(s);
    RegisterStatusBarClass(s);
    RegisterTabClass(s);
    RegisterListViewClasses(s);
    RegisterTreeViewClass(s);
    RegisterDateTimeClass(s);
    RegisterMonthCalendarClass(s);
    RegisterRichEditClass(s);
    RegisterMdiClientClass(s);
}

} // namespace tev::user

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    if (!IsWindow(dialog))
        return FALSE;
    // Both ends are included and ids without a control are skipped. With 10 to 12 and checkId 11,
    // only 11 ends up checked; a checkId outside the range clears them all. BM_SETCHECK sends no
    // BN_CLICKED, so the parent is not notified.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessage(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
