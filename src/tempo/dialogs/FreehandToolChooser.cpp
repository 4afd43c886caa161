/*
 * The popup lives entirely inside its constructor, with one options record serving as input and
 * output. On opening, the dialog sizes itself around the requested centre and attaches a button
 * object to each control in use. A left click flips the button's own check, then sends the parent
 * a command; the dialog settles the group, copies the checks into the record and closes. The
 * template must be registered before a dialog is constructed with options.
 */
#include "tempo/dialogs/FreehandToolChooser.h"

#include "tempo/dialogs/ToolPictures.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <string>

namespace {

constexpr COLORREF kFace = RGB(200, 200, 200), kPressedFace = RGB(90, 90, 90);

} // namespace

BEGIN_MESSAGE_MAP(FreehandToolButton, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

FreehandToolButton::~FreehandToolButton()
{
    // The button owns both bitmaps; a handle stays null where no picture was loaded.
    for (HBITMAP b : {m_normal, m_pressed})
        if (b)
            DeleteObject(b);
}

void FreehandToolButton::SetPictures(const std::string& normal, const std::string& pressed)
{
    m_normal = LoadToolPicture(normal);
    m_pressed = LoadToolPicture(pressed);
}

void FreehandToolButton::SetCheck(bool checked)
{
    m_checked = checked;
    // The check may be set before a window is attached. Nothing is sent to the parent, so OnButton
    // can call this without being re-entered.
    if (m_hWnd)
        Invalidate(FALSE);
}

void FreehandToolButton::OnPaint()
{
    // Must be constructed even on the early return below: it validates the window, and without
    // that WM_PAINT would keep arriving.
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    HBITMAP picture = m_checked ? m_pressed : m_normal;
    if (!picture) {
        dc.FillSolidRect(&r, m_checked ? kPressedFace : kFace);
        return;
    }
    BITMAP size{};
    GetObject(picture, sizeof size, &size);
    HDC source = CreateCompatibleDC(dc.GetSafeHdc());
    HGDIOBJ old = SelectObject(source, picture);
    StretchBlt(dc.GetSafeHdc(), 0, 0, r.right, r.bottom, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    // The bitmap has to leave the DC before the DC goes, because the destructor deletes it later.
    SelectObject(source, old);
    DeleteDC(source);
}

void FreehandToolButton::Tell(WORD code)
{
    ::SendMessage(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void FreehandToolButton::OnLButtonUp(UINT, CPoint)
{
    // Toggle first: OnButton reads GetCheck as the state after the click.
    SetCheck(!m_checked);
    Tell(BN_CLICKED);
}

void FreehandToolButton::OnRButtonUp(UINT, CPoint point)
{
    RECT r{};
    GetClientRect(&r);
    // Releasing outside the button cancels. The right and bottom edges count as outside: at width
    // 24, x = 23 is in and 24 is out.
    if (PtInRect(&r, point))
        Tell(kToolRightClicked);
}

BEGIN_MESSAGE_MAP(CYJ_Freehand_MouseModeDialog, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, kFirstButton, kFirstButton + 9, OnButton)
    // A right click on any button closes the chooser as it stands.
    ON_CONTROL_RANGE(FreehandToolButton::kToolRightClicked, kFirstButton, kFirstButton + 9, OnButtonRightClick)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CYJ_Freehand_MouseModeDialog::RegisterTemplate()
{
    if (FindDialogTemplate(kTemplate))
        return;
    DialogTemplate t;
    t.style = WS_POPUP;
    // These sizes are only initial; OnInitDialog replaces them with pixel sizes from the options.
    t.cx = 40;
    t.cy = 20;
    for (UINT i = 0; i < FreehandToolOptions::kMaxButtons; ++i) {
        DialogItemTemplate item;
        item.className = "BUTTON";
        item.style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
        item.cx = item.cy = 10;
        item.id = static_cast<WORD>(kFirstButton + i);
        t.items.push_back(item);
    }
    RegisterDialogTemplate(kTemplate, t);
}

CYJ_Freehand_MouseModeDialog::CYJ_Freehand_MouseModeDialog(CWnd* parent, FreehandToolOptions* options)
    : CDialog(kTemplate, parent), m_options(options)
{
    if (!options)
        return;
    // Clamped before the window opens, since the count bounds indexing into the ten-element
    // arrays.
    options->buttonCount = std::clamp(options->buttonCount, 0, FreehandToolOptions::kMaxButtons);
    DoModal();
}

CYJ_Freehand_MouseModeDialog::~CYJ_Freehand_MouseModeDialog()
{
    if (m_brush)
        DeleteObject(m_brush);
}

BOOL CYJ_Freehand_MouseModeDialog::OnInitDialog()
{
    FreehandToolOptions& o = *m_options;
    const int count = o.buttonCount, size = o.buttonSize, margin = o.margin;
    // Three buttons of 24 with spacing 2 and margin 4 give 72 + 4 + 8 = 84. With no buttons the
    // popup is still one button wide.
    const int width = count > 0 ? count * size + o.spacing * (count - 1) + 2 * margin : size + 2 * margin;
    const int height = size + 2 * margin;
    // Centre becomes corner: x = 500 at width 84 gives 458. A record used again needs its centre
    // set afresh.
    o.x = std::max(0, o.x - width / 2);
    o.y = std::max(0, o.y - height / 2);
    SetWindowPos(nullptr, o.x, o.y, width, height, SWP_NOZORDER);
    CDialog::OnInitDialog();
    for (int i = 0; i < FreehandToolOptions::kMaxButtons; ++i) {
        HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(kFirstButton) + i);
        if (!control)
            continue;
        // Spare controls are hidden and never attached to a button object.
        if (i >= count) {
            ::SetWindowPos(control, nullptr, margin, margin, size, size, SWP_NOZORDER);
            ::ShowWindow(control, SW_HIDE);
            continue;
        }
        FreehandToolButton& b = m_buttons[i];
        b.SubclassWindow(control);
        b.SetPictures(o.normalPictures[i], o.pressedPictures[i]);
        b.SetCheck(o.checked[i]);
        ::SetWindowPos(control, HWND_TOP, margin + i * (size + o.spacing), margin, size, size, 0);
    }
    // FALSE keeps the dialog manager from setting the default focus.
    return FALSE;
}

void CYJ_Freehand_MouseModeDialog::OnButton(UINT id)
{
    FreehandToolOptions& o = *m_options;
    const int i = static_cast<int>(id - kFirstButton);
    if (i < 0 || i >= o.buttonCount)
        return;
    // The button has already toggled. Group 0 switches freely, any other group refuses to switch
    // off, and only a positive group clears its other members. With groups 1, 1, 0 and the first
    // checked, clicking the second unchecks the first and leaves the third alone.
    if (m_buttons[i].GetCheck()) {
        o.checked[i] = true;
    } else if (o.groups[i] != 0) {
        m_buttons[i].SetCheck(true); // a radio button cannot be switched off
    } else {
        o.checked[i] = false;
    }
    if (o.groups[i] > 0)
        for (int k = 0; k < o.buttonCount; ++k)
            if (k != i && o.groups[k] == o.groups[i]) {
                m_buttons[k].SetCheck(false);
                o.checked[k] = false;
            }
    OnOK();
}

void CYJ_Freehand_MouseModeDialog::OnOK()
{
    // Left and right clicks both end here, so the buttons' own state decides what the caller gets.
    for (int i = 0; i < m_options->buttonCount; ++i)
        m_options->checked[i] = m_buttons[i].GetCheck();
    EndDialog(IDOK);
}

HBRUSH CYJ_Freehand_MouseModeDialog::OnCtlColor(CDC*, CWnd*, UINT)
{
    // Made on first request and kept until the destructor, as the system paints with the returned
    // handle.
    if (!m_brush)
        m_brush = CreateSolidBrush(m_options->background);
    return m_brush;
}
