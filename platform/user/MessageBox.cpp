#include "platform/user/MessageBox.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Styles.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kBoxClass = "TevMessageBox";
constexpr int kIconSize = kMessageBoxIconSize;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;

struct Box {
    const MessageBoxRequest* request;
    int answer = 0;
    bool done = false;
};

MessageBoxTexts& Texts()
{
    static MessageBoxTexts texts;
    return texts;
}

// The buttons of a MessageBox type, in their order on the screen.
std::vector<MessageBoxButton> ButtonsOf(UINT type)
{
    const MessageBoxTexts& t = Texts();
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, t.ok}, {IDCANCEL, t.cancel}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, t.abort}, {IDRETRY, t.retry}, {IDIGNORE, t.ignore}};
    case MB_YESNOCANCEL: return {{IDYES, t.yes}, {IDNO, t.no}, {IDCANCEL, t.cancel}};
    case MB_YESNO: return {{IDYES, t.yes}, {IDNO, t.no}};
    case MB_RETRYCANCEL: return {{IDRETRY, t.retry}, {IDCANCEL, t.cancel}};
    default: return {{IDOK, t.ok}};
    }
}

void PaintIcon(HDC dc, UINT icon) { DrawMessageBoxIcon(dc, icon, kMargin, kMargin); }

LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtr(hwnd, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        if (box)
            PaintIcon(dc, box->request->icon);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case DM_GETDEFID:
        return box ? MAKELRESULT(static_cast<WORD>(box->request->buttons[box->request->defaultButton].id), DC_HASDEFID)
                   : 0;
    case WM_COMMAND: {
        int id = LOWORD(static_cast<DWORD>(wParam));
        if (!box)
            return 0;
        if (id == IDCANCEL && !reinterpret_cast<HWND>(lParam)) // Escape
            id = box->request->cancelId;
        bool known = std::any_of(box->request->buttons.begin(), box->request->buttons.end(),
                                 [&](const MessageBoxButton& b) { return b.id == id; });
        if (id != 0 && known) {
            box->answer = id;
            box->done = true;
        }
        return 0;
    }
    case WM_CLOSE:
        if (box && box->request->cancelId) {
            box->answer = box->request->cancelId;
            box->done = true;
        }
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterBoxClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = BoxProc;
        wc.lpszClassName = kBoxClass;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClass(&wc);
    });
}

} // namespace

void SetMessageBoxTexts(MessageBoxTexts texts) { Texts() = std::move(texts); }

int MessageBoxWithButtons(HWND owner, const MessageBoxRequest& request)
{
    if (request.buttons.empty() || request.defaultButton >= request.buttons.size())
        return 0;
    RegisterBoxClass();
    owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The text's size at a width that keeps lines readable.
    RECT textRect{0, 0, 360, 0};
    {
        tev::user::TextMeasure measure(font);
        DrawText(measure.dc(), request.text.c_str(), -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    int iconRoom = (request.icon & MB_ICONMASK) ? kIconSize + kMargin : 0;
    int buttons = static_cast<int>(request.buttons.size());
    int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * 8;
    int clientWidth = std::max<int>(iconRoom + textRect.right, buttonsWidth) + 2 * kMargin;
    int textHeight = std::max<int>(textRect.bottom, iconRoom ? kIconSize : 0);
    int clientHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner)
        GetWindowRect(owner, &around);
    int x = std::max<int>(0, (around.left + around.right - width) / 2);
    int y = std::max<int>(0, (around.top + around.bottom - height) / 2);

    Box box{&request};
    std::string caption = request.caption.empty() ? "Error" : request.caption;
    HWND hwnd = CreateWindowEx(WS_EX_DLGMODALFRAME | (request.topmost ? WS_EX_TOPMOST : 0u), kBoxClass, caption.c_str(),
                               style, x, y, width, height, owner, nullptr, nullptr, &box);
    if (!hwnd)
        return 0;
    HWND text = CreateWindowEx(0, "Static", request.text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX,
                               kMargin + iconRoom, kMargin, textRect.right, textHeight, hwnd, nullptr, nullptr,
                               nullptr);
    SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    int bx = (clientWidth - buttonsWidth) / 2;
    HWND first = nullptr;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        const MessageBoxButton& b = request.buttons[i];
        DWORD kind = i == request.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        HWND button = CreateWindowEx(0, "Button", b.label.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind,
                                     bx + static_cast<int>(i) * (kButtonWidth + 8), kMargin + textHeight + kMargin,
                                     kButtonWidth, kButtonHeight, hwnd,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(b.id)), nullptr, nullptr);
        SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (i == request.defaultButton)
            first = button;
    }
    if (!tev::user::RunDialogLoop(hwnd, owner, first, &box.done))
        return 0;
    return box.answer;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    MessageBoxRequest request;
    request.text = text ? text : "";
    request.caption = caption ? caption : "";
    request.icon = type & MB_ICONMASK;
    request.buttons = ButtonsOf(type);
    size_t defaultButton = (type & MB_DEFMASK) >> 8;
    request.defaultButton = defaultButton < request.buttons.size() ? defaultButton : 0;
    bool hasCancel = std::any_of(request.buttons.begin(), request.buttons.end(),
                                 [](const MessageBoxButton& b) { return b.id == IDCANCEL; });
    request.cancelId = hasCancel ? IDCANCEL : request.buttons.size() == 1 ? IDOK : 0;
    request.topmost = (type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0;
    return MessageBoxWithButtons(owner, request);
}

void DrawMessageBoxIcon(HDC dc, UINT icon, int x, int y)
{
    COLORREF fill;
    const char* mark;
    switch (icon & MB_ICONMASK) {
    case MB_ICONHAND: fill = RGB(200, 30, 30), mark = "X"; break;
    case MB_ICONQUESTION: fill = RGB(30, 90, 200), mark = "?"; break;
    case MB_ICONEXCLAMATION: fill = RGB(230, 180, 0), mark = "!"; break;
    case MB_ICONASTERISK: fill = RGB(30, 90, 200), mark = "i"; break;
    default: return;
    }
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, x, y, x + kMessageBoxIconSize, y + kMessageBoxIconSize);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    RECT r{x, y, x + kMessageBoxIconSize, y + kMessageBoxIconSize};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawText(dc, mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
