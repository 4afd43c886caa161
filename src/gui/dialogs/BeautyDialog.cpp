/*
 * Runs a dialog whose frame, background, caption and shape can be drawn by the program instead of
 * the system. Features are picked through the bits in m_flags, which ApplyTemplate and
 * InitDialogStyle set and the message handlers test. Handlers call Default() at the point where
 * the system's own work has to happen. The background is painted directly, copied out of a cached
 * layer, or copied out of a memory picture that is rebuilt when m_backgroundDirty is set. Resizing
 * ties the parts together: cache, shape, darkening, caption buttons and layout are renewed in that
 * order.
 */
#include "gui/dialogs/BeautyDialog.h"

#include "gui/core/DialogFont.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SafeWindow.h"
#include "gui/core/WindowRegion.h"
#include "gui/dialogs/DesignerControls.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageBox.h"
#include "platform/user/ToolTips.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CZQ_BeautyDialog, CDialog)

BEGIN_MESSAGE_MAP(CZQ_BeautyDialog, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_WM_NCPAINT()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_ACTIVATE()
    ON_WM_GETMINMAXINFO()
    ON_WM_LBUTTONDOWN()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_ENABLE()
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_WM_MEASUREITEM()
    ON_WM_NCMOUSEMOVE()
END_MESSAGE_MAP()

namespace {

constexpr DWORD kFrameStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
constexpr DWORD kFrameExStyles = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
constexpr COLORREF kRegionKey = RGB(255, 0, 255);
// 20 in each channel: red and blue from 235 up together with green up to 20 count as the key and
// are cut out.
constexpr COLORREF kRegionTolerance = 0x141414;

tagsZQGUIGenericOptions DefaultBackgroundOptions()
{
    tagsZQGUIGenericOptions o;
    InitGenericOptions(&o);
    o.borders = RECT{10, 10, 10, 10};
    o.left = o.top = o.right = o.bottom = ZQDIB_IMG_STRETCH;
    o.center = ZQDIB_IMG_STRETCH;
    return o;
}

bool InRect(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

} // namespace

CZQ_BeautyDialog::CZQ_BeautyDialog(UINT templateId, CWnd* parent, DWORD constructionOptions)
    : CDialog(templateId, parent), m_templateId(templateId), m_constructionOptions(constructionOptions)
{
    InitFields();
    // Bit 1 asks for a template with another font. Create loads it once more, for its own template
    // id; if the loading fails here, the resource named to the base class stays in use.
    if (m_constructionOptions & 1)
        LoadTemplateWithFont();
}

CZQ_BeautyDialog::CZQ_BeautyDialog() { InitFields(); }

void CZQ_BeautyDialog::InitFields()
{
    InitGenericOptions(&m_regionOptions);
    m_backgroundOptions = DefaultBackgroundOptions();
}

CZQ_BeautyDialog::~CZQ_BeautyDialog()
{
    // By now a derived class's part is gone, so messages sent while the window is destroyed reach
    // this class's handlers. OnDestroy deletes the buttons too; a second pass finds empty slots.
    DeleteCaptionButtons();
    ReleaseTemplateMemory();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CZQ_BeautyDialog::Create(UINT templateId, CWnd* parent)
{
    m_templateId = templateId;
    if ((m_constructionOptions & 1) && LoadTemplateWithFont())
        return CreateIndirect(*m_indirect, parent); // copied before OnInitDialog releases it
    return CDialog::Create(templateId, parent);
}

bool CZQ_BeautyDialog::LoadTemplateWithFont()
{
    ReleaseTemplateMemory();
    const char* name = m_templateId ? MAKEINTRESOURCE(m_templateId) : nullptr;
    std::unique_ptr<DialogTemplate> copy;
    // A failure, or no copy made, leaves the resource name in place, and Create then falls back on
    // the plain resource. On success the name is cleared, so that the copy in m_indirect is the
    // one template left.
    if (!SubstituteDialogFont(&name, &copy, &m_dialogInitData, &m_dialogInitResource) || !copy)
        return false;
    m_indirect = std::move(copy);
    m_lpszTemplateName = nullptr;
    m_templateOwned = true;
    return true;
}

void CZQ_BeautyDialog::ReleaseTemplateMemory()
{
    m_dialogInitData = nullptr;
    m_dialogInitResource = nullptr;
    if (m_templateOwned)
        m_indirect.reset();
    m_templateOwned = false;
}

// ---- flags, colours and geometry ----

DWORD CZQ_BeautyDialog::ModifyDialogFlags(DWORD bits, bool clear)
{
    // Answers the affected bits as they were: flags 0x5 with bits 0x6 set gives 0x4 and leaves
    // 0x7. Changing a bit here does not carry out its effect, such as removing the frame;
    // InitDialogStyle does that.
    DWORD previous = m_flags & bits;
    m_flags = clear ? m_flags & ~bits : m_flags | bits;
    return previous;
}

COLORREF CZQ_BeautyDialog::SetBackgroundColor(COLORREF color)
{
    COLORREF previous = m_backgroundColor;
    m_backgroundColor = color;
    m_backgroundBrush.DeleteObject();
    // -1 stands for no colour: without a brush OnCtlColor leaves the controls to the default
    // handling.
    if (color != COLORREF(-1))
        m_backgroundBrush.CreateSolidBrush(color);
    return previous;
}

BOOL CZQ_BeautyDialog::SetWindowPosFramed(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // The caller thinks in the visible rectangle, while the window still has its hidden frame
    // around it. With margins of 8, 30, 8 and 8, a request for 400 x 300 at 100, 100 becomes 416 x
    // 338 at 92, 70.
    if (Has(ZQBDLG_FLG_NO_NONCLIENT)) {
        x -= m_frameMargins.left;
        y -= m_frameMargins.top;
        cx += m_frameMargins.left + m_frameMargins.right;
        cy += m_frameMargins.top + m_frameMargins.bottom;
    }
    return SetWindowPos(insertAfter, x, y, cx, cy, flags);
}

void CZQ_BeautyDialog::GetFrameWindowRect(RECT* out) const
{
    if (!out)
        return;
    GetWindowRect(out);
    // The reverse of SetWindowPosFramed: the hidden frame is taken off again, giving the rectangle
    // the user sees.
    if (Has(ZQBDLG_FLG_NO_NONCLIENT)) {
        out->left += m_frameMargins.left;
        out->top += m_frameMargins.top;
        out->right -= m_frameMargins.right;
        out->bottom -= m_frameMargins.bottom;
    }
}

void CZQ_BeautyDialog::SetCaptionBarHeight(int height)
{
    RECT client;
    GetClientRect(&client);
    if (height >= client.top && height <= client.bottom)
        m_captionBarHeight = height;
}

void CZQ_BeautyDialog::SetCaptionButtonOffset(const POINT* offset)
{
    if (offset)
        m_captionButtonOffset = *offset;
}

bool CZQ_BeautyDialog::GetCaptionButton(DWORD which, CWnd** button, int* controlId) const
{
    // Takes a single button flag; a combination matches no slot. True means the flags ask for the
    // button, so *button can still be null when it was not created, and controlId is then left
    // unset.
    const std::unique_ptr<CWnd>* slot = which == ZQBDLG_FLG_CLOSE_BUTTON      ? &m_closeButton
                                        : which == ZQBDLG_FLG_MAXIMIZE_BUTTON ? &m_maximizeButton
                                        : which == ZQBDLG_FLG_RESTORE_BUTTON  ? &m_restoreButton
                                        : which == ZQBDLG_FLG_MINIMIZE_BUTTON ? &m_minimizeButton
                                                                              : nullptr;
    if (!slot || !Has(which))
        return false;
    if (button)
        *button = slot->get();
    if (*slot && controlId)
        *controlId = (*slot)->GetDlgCtrlID();
    return true;
}

void CZQ_BeautyDialog::EnableToolTips(bool enable)
{
    if (!enable || !GetSafeHwnd()) {
        m_toolTips.reset();
        return;
    }
    if (m_toolTips)
        return;
    m_toolTips = std::make_unique<CZQ_DialogToolTips>();
    if (!m_toolTips->Create(this))
        m_toolTips.reset();
}

bool CZQ_BeautyDialog::SetNcCursor(int key, int cursorResourceId)
{
    m_ncCursors[key] = cursorResourceId;
    return true;
}

void CZQ_BeautyDialog::RemoveDialogFrame()
{
    if (!GetSafeHwnd())
        return;
    // Measured before the styles change, so that the window can shrink to the size its client area
    // had.
    RECT client;
    GetClientRect(&client);
    // Saved on the first call alone; a second call would store the styles already stripped.
    if (!m_stylesSaved) {
        m_savedStyle = GetStyle();
        m_savedExStyle = GetExStyle();
        m_stylesSaved = true;
    }
    ModifyStyle(kFrameStyles, 0, SWP_FRAMECHANGED);
    ModifyStyleEx(kFrameExStyles, 0, SWP_FRAMECHANGED);
    SetWindowPos(nullptr, 0, 0, RectWidth(client), RectHeight(client), SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

// ---- the dialog template ----

bool CZQ_BeautyDialog::ApplyTemplate(const tagsZQBDLGTemplate* t)
{
    if (!t)
        return false;
    // The order matters: InitDialogStyle replaces all the flags and may measure the frame margins,
    // so it comes before the move and the setters that depend on them. The background options come
    // earlier still and also supply the borders for the region bitmap.
    const DWORD o = t->options;
    if (o & ZQBDLG_OPT_PREINITGENERIC)
        m_backgroundOptions = t->backgroundOptions;
    if (o & ZQBDLG_OPT_INIT)
        InitDialogStyle(t->flags, t->backgroundColor, nullptr, nullptr);
    if (o & ZQBDLG_OPT_MOVEWINDOW)
        SetWindowPosFramed(nullptr, t->windowRect.left, t->windowRect.top, RectWidth(t->windowRect),
                           RectHeight(t->windowRect), SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    if (o & ZQBDLG_OPT_CAPTIONBARHEIGHT)
        SetCaptionBarHeight(t->captionBarHeight);
    if (o & ZQBDLG_OPT_CAPTIONFONT)
        SetCaptionFont(&t->captionFont);
    if (o & ZQBDLG_OPT_BACKGROUNDDIB)
        SetBackgroundDib(t->backgroundDib, &t->backgroundPlacement);
    if (o & ZQBDLG_OPT_REGIONDIB)
        SetRegionDib(t->regionDib, &t->regionOptions);
    if (o & ZQBDLG_OPT_REGIONCORNERS) {
        POINT corners{t->regionCornerWidth, t->regionCornerHeight};
        SetRegionCorners(&corners);
    }
    if (o & ZQBDLG_OPT_REGIONPOINTS)
        SetRegionPoints(&t->regionPoints);
    if (o & ZQBDLG_OPT_ENABLE_TOOLTIPS)
        EnableToolTips(true);
    if (o & ZQBDLG_OPT_DARKEN_SURFACE)
        SetDarkenParams(t->blendInDuration, t->blendInDelay, t->blendOutDuration, t->blendOutDelay, t->targetAlpha,
                        &t->blendColor);
    return true;
}

void CZQ_BeautyDialog::SetBackgroundGenericOptions(const tagsZQGUIGenericOptions* options)
{
    if (options)
        m_backgroundOptions = *options;
}

bool CZQ_BeautyDialog::InitDialogStyle(DWORD flags, COLORREF color, const CZQ_DIB* dib, const RECT* placement)
{
    // Replaces the whole flag word, so bits set earlier through ModifyDialogFlags are lost. The
    // steps below read the new flags: the frame goes before the frame region is measured, and the
    // buttons are made last.
    m_flags = flags;
    SetBackgroundColor(color);
    SetBackgroundDib(dib, placement);
    if (Has(ZQBDLG_FLG_NO_DLGFRAME))
        RemoveDialogFrame();
    if (Has(ZQBDLG_FLG_NO_NONCLIENT))
        UpdateFrameRegion();
    if (Has(ZQBDLG_FLG_CREATE_DECORATIONWINDOW))
        CreateDarkenWindow(this);
    if (Has(ZQBDLG_FLG_USE_CONTROL_BLITTING)) {
        int options = int(GetDesignerFlags() & ZQBDD_FLAG_USE_INI_Z_ORDER);
        CreateDrawingManager(&options);
    }
    CreateCaptionButtons();
    return true;
}

void CZQ_BeautyDialog::SetBackgroundDib(const CZQ_DIB* dib, const RECT* placement)
{
    RECT fitted;
    // A missing bitmap or placement, or a failed fit, keeps the present picture; ApplyTemplate
    // counts on this when it passes null through InitDialogStyle.
    if (!dib || !placement || !FitRectToDib(&fitted, dib, placement))
        return;
    if (!m_backgroundDib)
        m_backgroundDib = std::make_unique<CZQ_DIB>();
    m_backgroundDib->CopyFrom(*dib, &fitted);
    // The copy holds just the fitted part, so drawing later uses the size of this rectangle and
    // not its position.
    m_backgroundPlacement = fitted;
    m_backgroundDirty = true;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

bool CZQ_BeautyDialog::SetRegionDib(const CZQ_DIB* dib, const tagsZQGUIGenericOptions* options)
{
    if (!dib || !options)
        return false;
    auto copy = std::make_unique<CZQ_DIB>();
    const RECT* source = IsRectEmpty(&options->source) ? nullptr : &options->source;
    // Everything is checked on the new copy first, so a failure leaves the old shape untouched.
    if (copy->CopyFrom(*dib, source) < 0 || copy->IsEmpty())
        return false;
    m_regionDib = std::move(copy);
    m_regionOptions = *options;
    // The copy was cut to the source part, so its own origin is 0, 0: a source of 10, 10 to 60, 40
    // becomes 0, 0 to 50, 30.
    m_regionOptions.source = RECT{0, 0, m_regionDib->GetWidth(), m_regionDib->GetHeight()};
    if (m_regionOptions.ROP == 0)
        m_regionOptions.ROP = SRCCOPY;
    UpdateWindowShape();
    return true;
}

bool CZQ_BeautyDialog::SetRegionCorners(const POINT* size)
{
    // Null keeps the sizes and just applies the shape again; a width or height of 0 turns rounded
    // corners off.
    if (size)
        m_regionCorners = *size;
    UpdateWindowShape();
    return true;
}

bool CZQ_BeautyDialog::SetRegionPoints(const RegionPointList* points)
{
    if (!points)
        return false;
    // Stored without rebuilding the shape: the points take effect at the next UpdateWindowShape,
    // such as the one on resizing. An empty list is stored too but answers false.
    m_regionPoints = *points;
    return !m_regionPoints.empty();
}

void CZQ_BeautyDialog::UpdateWindowShape()
{
    if (!GetSafeHwnd())
        return;
    RECT r;
    GetWindowRect(&r);
    // Window regions count from the window's top left corner, not the screen's.
    OffsetRect(&r, -r.left, -r.top);
    CRgn region;
    bool made = false;
    // One source decides: the bitmap goes before rounded corners, and those before the points. If
    // none is set or the making fails, a null region gives the window back its plain rectangle.
    if (m_regionDib) {
        made = CreateWindowRegionFromDib(&region, &r, &m_backgroundOptions.borders, m_regionDib.get(), &m_regionOptions,
                                         kRegionKey, kRegionTolerance);
    } else if (m_regionCorners.x && m_regionCorners.y) {
        made = region.CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, m_regionCorners.x, m_regionCorners.y);
    } else if (!m_regionPoints.empty()) {
        POINT* points = nullptr;
        int count = BuildRegionPoints(&points, m_regionPoints, r);
        made = count > 0 && region.CreatePolygonRgn(points, count, WINDING);
        delete[] points;
    }
    // The window owns a region it is given.
    SetWindowRgn(made ? static_cast<HRGN>(region.Detach()) : nullptr, TRUE);
    m_hasShape = made;
}

void CZQ_BeautyDialog::UpdateFrameRegion()
{
    if (!GetSafeHwnd())
        return;
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    // For a window from 100, 100 to 500, 400 with its client area from 108, 130 to 492, 392 the
    // margins are 8, 30, 8 and 8, and the region becomes 8, 30 to 392, 292.
    m_frameMargins = RECT{client.left - window.left, client.top - window.top, window.right - client.right,
                          window.bottom - client.bottom};
    RECT inWindow = client;
    OffsetRect(&inWindow, -window.left, -window.top);
    if (EqualRect(&inWindow, &m_frameRegionRect))
        return;
    SetWindowRgn(nullptr, FALSE);
    CRgn region;
    if (!region.CreateRectRgnIndirect(&inWindow))
        return;
    m_frameRegionRect = inWindow;
    SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
}

// ---- caption buttons ----

void CZQ_BeautyDialog::DeleteCaptionButtons()
{
    for (auto* button : {&m_closeButton, &m_maximizeButton, &m_restoreButton, &m_minimizeButton}) {
        if (*button && (*button)->GetSafeHwnd())
            (*button)->DestroyWindow();
        button->reset();
    }
}

void CZQ_BeautyDialog::CreateCaptionButtons()
{
    DeleteCaptionButtons();
    if (!GetSafeHwnd())
        return;
    RECT c;
    GetClientRect(&c);
    // Skinned buttons once the skinned controls are registered; plain push
    // buttons stand in before.
    const DesignerControlClass* skinned = FindDesignerControlClass("CZQ_UniButton", true);
    auto make = [&](std::unique_ptr<CWnd>& slot, int rightInset) {
        // Searched anew for each button, as the one just made has taken the last id. No button is
        // made when the free id is 0xE000 or above.
        int id = FindFreeDlgItemId(m_hWnd);
        if (id >= 0xE000)
            return;
        // A provisional 10 x 10 place: in a client area 400 wide an inset of 30 gives 370 to 380.
        // PositionCaptionButtons moves the buttons later.
        RECT r{c.right - rightInset, c.top + 5, c.right - rightInset + 10, c.top + 15};
        if (skinned && skinned->make && skinned->setup) {
            std::unique_ptr<CWnd> button(skinned->make());
            DesignerControlSetup setup;
            setup.create = true;
            setup.id = id;
            setup.style = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
            setup.rect = r;
            setup.move = true;
            if (button && skinned->setup(button.get(), this, setup))
                slot = std::move(button);
            return;
        }
        auto button = std::make_unique<CButton>();
        if (button->Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r, this, UINT(id)))
            slot = std::move(button);
    };
    if (Has(ZQBDLG_FLG_CLOSE_BUTTON))
        make(m_closeButton, 30);
    // Maximise and restore are asked for as a pair and share one place. OnCommand shows one and
    // hides the other as the window state changes.
    if (Has(ZQBDLG_FLG_MAXIMIZE_BUTTON) && Has(ZQBDLG_FLG_RESTORE_BUTTON)) {
        make(m_maximizeButton, 40);
        make(m_restoreButton, 40);
        if (m_restoreButton)
            m_restoreButton->ShowWindow(SW_HIDE);
    }
    if (Has(ZQBDLG_FLG_MINIMIZE_BUTTON))
        make(m_minimizeButton, 50);
}

void CZQ_BeautyDialog::PositionCaptionButtons()
{
    // The close button is the anchor for the others; without it none is moved.
    if (!m_closeButton || !m_closeButton->GetSafeHwnd())
        return;
    RECT c, b;
    GetClientRect(&c);
    SafeGetWindowRectInParent(m_closeButton.get(), &b);
    // With offset 5, a client width of 400 and 10-pixel buttons, close starts at 385, maximise and
    // restore both at 375, and minimise at 365.
    m_closeButton->SetWindowPos(nullptr, c.right - m_captionButtonOffset.x - RectWidth(b),
                                c.top + m_captionButtonOffset.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    CWnd* leftmost = m_closeButton.get();
    for (auto* button : {&m_maximizeButton, &m_restoreButton}) {
        if (*button) {
            AlignWindowToWindow(button->get(), m_closeButton.get(), ZQGUI_LEFT | ZQGUI_TOP, ZQGUI_RIGHT | ZQGUI_TOP,
                                false);
            leftmost = m_restoreButton ? m_restoreButton.get() : leftmost;
        }
    }
    if (m_minimizeButton)
        AlignWindowToWindow(m_minimizeButton.get(), leftmost, ZQGUI_LEFT | ZQGUI_TOP, ZQGUI_RIGHT | ZQGUI_TOP, false);
}

BOOL CZQ_BeautyDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const HWND from = reinterpret_cast<HWND>(lParam);
    const auto is = [from](const std::unique_ptr<CWnd>& b) { return b && b->GetSafeHwnd() == from; };
    // lParam holds the sender's window handle; null, as for menu commands, skips all of this.
    if (from && HIWORD(wParam) == BN_CLICKED) {
        if (is(m_closeButton)) {
            // Posted, not sent, so that the click is finished before the dialog, and this button
            // with it, may be destroyed.
            PostMessage(WM_SYSCOMMAND, SC_CLOSE);
            return TRUE;
        }
        if (is(m_maximizeButton)) {
            m_maximizeButton->ShowWindow(SW_HIDE);
            ShowWindow(SW_SHOWMAXIMIZED);
            if (m_restoreButton)
                m_restoreButton->ShowWindow(SW_SHOW);
            PositionCaptionButtons();
            return TRUE;
        }
        if (is(m_restoreButton)) {
            m_restoreButton->ShowWindow(SW_HIDE);
            SendMessage(WM_SYSCOMMAND, SC_RESTORE);
            m_maximizeButton->ShowWindow(SW_SHOW);
            PositionCaptionButtons();
            return TRUE;
        }
        if (is(m_minimizeButton)) {
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
            return TRUE;
        }
        // Another skinned button may be marked to close the dialog. The permanent handle map is
        // asked, so a window with no lasting object is passed over.
        const DesignerControlClass* button = FindDesignerControlClass("CZQ_UniButton", true);
        const CWnd* sender = CWnd::FromHandlePermanent(from);
        if (sender && button && button->closesDialog && button->closesDialog(sender)) {
            PostMessage(WM_SYSCOMMAND, SC_CLOSE);
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- overridables ----

int CZQ_BeautyDialog::OnLayoutLoadResult(bool loaded, int errorMode, const char* folder, const char* file)
{
    if (loaded)
        return 1;
    // Bit 1 reports the file in a box, bit 2 ends the dialog as cancelled; both can be set, and
    // the box then comes first.
    if (errorMode & 1) {
        char text[512];
        snprintf(text, sizeof(text), "%s%s", folder ? folder : "", file ? file : "");
        MessageBox(m_hWnd, text, "", MB_OK);
    }
    if (errorMode & 2)
        EndDialog(IDCANCEL);
    return 0;
}

bool CZQ_BeautyDialog::IsResizable() const
{
    if (IsZoomed())
        return false;
    // With the frame removed the live style has no WS_THICKFRAME any more, so the style saved
    // beforehand decides.
    const DWORD style = m_stylesSaved && Has(ZQBDLG_FLG_NO_DLGFRAME) ? m_savedStyle : GetStyle();
    return (style & WS_THICKFRAME) != 0;
}

bool CZQ_BeautyDialog::OnKeyDown(UINT virtualKey)
{
    if (virtualKey != VK_SPACE)
        return false;
    CWnd* focus = GetFocus();
    return OnSpaceKey(focus ? focus->GetDlgCtrlID() : 0);
}

bool CZQ_BeautyDialog::OnSpaceKey(int) { return false; }

BOOL CZQ_BeautyDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // By now the window has been made, so the template memory can go. Rescaling waits until the
    // base class has set up the dialog.
    if (m_constructionOptions & 1)
        ReleaseTemplateMemory();
    if (m_constructionOptions & 2)
        RescaleDialog(this);
    return TRUE;
}

void CZQ_BeautyDialog::OnOK()
{
    // Enter and a click on the OK button both arrive as IDOK, so the flag holds back both.
    // OnCancel does the same for Escape and a Cancel button.
    if (!Has(ZQBDLG_FLG_DO_NOT_CLOSE_ON_ENTER))
        CDialog::OnOK();
}

void CZQ_BeautyDialog::OnCancel()
{
    if (!Has(ZQBDLG_FLG_DO_NOT_CLOSE_ON_ESCAPE))
        CDialog::OnCancel();
}

BOOL CZQ_BeautyDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && Has(ZQBDLG_FLG_HANDLE_KEYS) && OnKeyDown(UINT(msg->wParam)))
        return TRUE;
    // Goes round CDialog, whose dialog handling would take keys such as Tab, Enter and the arrows
    // for moving between controls.
    if (Has(ZQBDLG_FLG_DONOTSWALLOWKEYS))
        return CWnd::PreTranslateMessage(msg);
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CZQ_BeautyDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A child dialog hands its non-client mouse messages to a parent of this class, whose answer
    // stands, so the parent decides on hit-testing and dragging. A parent with the same flag
    // passes them further up.
    if (Has(ZQBDLG_FLG_PARENT_NOTIFY_HITTEST)) {
        switch (message) {
        case WM_NCHITTEST:
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
            if (auto* parent = dynamic_cast<CZQ_BeautyDialog*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
                return parent->WindowProc(message, wParam, lParam);
            break;
        default: break;
        }
    }
    if (Has(ZQBDLG_FLG_NOTIFY_WINDOW_PROC)) {
        LRESULT result = 0;
        if (DispatchDialogWindowProc(&result, message, wParam, lParam))
            return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- menu tooltips ----

void CZQ_BeautyDialog::OnMenuSelectToolTip(IZQMenuToolTip* tip, UINT itemId, UINT menuFlags, HMENU menu)
{
    // This pair is how WM_MENUSELECT reports that the menu has closed; the tip is hidden.
    if (menuFlags == 0xFFFF && !menu) {
        ShowMenuToolTip(tip, "", RECT{});
        return;
    }
    for (int position = 0, count = ::GetMenuItemCount(menu); position < count; ++position) {
        // The message gives an id, but the rectangle is asked for by position, hence the search.
        // Without a match the tip stays as it is.
        if (::GetMenuItemID(menu, position) != itemId)
            continue;
        RECT rect{};
        ::GetMenuItemRect(m_hWnd, menu, static_cast<UINT>(position), &rect);
        ShowMenuToolTip(tip, DispatchMenuItemSelect(menu, position, rect).c_str(), rect);
        return;
    }
}

void CZQ_BeautyDialog::ShowMenuToolTip(IZQMenuToolTip* tip, const char* text, const RECT& rect)
{
    if (!tip)
        return;
    // The old tip is taken down first in any case, so an empty text or rectangle is the way to
    // hide it.
    tip->TrackMouse();
    tip->Deactivate();
    tip->HideAndSuspend();
    if (text && *text && !::IsRectEmpty(&rect)) {
        tip->ShowToolText(text, 0, rect);
        tip->Activate();
        tip->TrackMouse();
    }
}

// ---- background painting ----

bool CZQ_BeautyDialog::DrawBackgroundBitmap(CDC* dc, const RECT* area)
{
    if (!dc || !area)
        return false;
    // The colour goes under the picture and shows through where that is transparent or does not
    // reach.
    if (Has(ZQBDLG_FLG_CUSTOMBKGND) && Has(ZQBDLG_FLG_SOLIDERASEBKGND) && m_backgroundColor != COLORREF(-1))
        dc->FillSolidRect(area, m_backgroundColor);
    if (!m_backgroundDib || m_backgroundDib->IsEmpty())
        return true;
    if (Has(ZQBDLG_FLG_GENERICDRAWING)) {
        tagsZQGUIGenericOptions options = m_backgroundOptions;
        options.source = RECT{0, 0, RectWidth(m_backgroundPlacement), RectHeight(m_backgroundPlacement)};
        options.ROP = SRCCOPY;
        m_backgroundDib->DrawWithParams(dc->GetSafeHdc(), area, &options);
    } else {
        m_backgroundDib->DrawRect(dc->GetSafeHdc(), area->left, area->top, RectWidth(*area), RectHeight(*area),
                                  area->left, area->top);
    }
    m_renderContext.SetTransparent(m_backgroundDib->HasAlpha());
    return true;
}

void CZQ_BeautyDialog::DrawBackground(CDC* dc, const RECT* area, const RECT* source, const POINT* destination,
                                      bool drawCaption)
{
    if (!dc || !area)
        return;
    const RECT& from = source ? *source : *area;
    const POINT to = destination ? *destination : POINT{area->left, area->top};
    // The cache covers the client area from 0, 0, so client coordinates serve as its own. It holds
    // no caption, which is drawn on top below.
    if (Has(ZQBDLG_FLG_CACHE_BACKGROUND) && m_backgroundCache && m_backgroundCache->IsValid()) {
        BitBlt(dc->GetSafeHdc(), to.x, to.y, RectWidth(from), RectHeight(from), m_backgroundCache->GetDC(), from.left,
               from.top, SRCCOPY);
    } else if (source || destination) {
        // A shifted or partial copy needs a finished picture to take from, so the area is painted
        // into a layer first.
        CZQDCLayer layer(dc->GetSafeHdc(), area, BYTE(255));
        CDC* layerDC = CDC::FromHandle(layer.GetDC());
        DrawBackgroundBitmap(layerDC, area);
        BitBlt(dc->GetSafeHdc(), to.x, to.y, RectWidth(from), RectHeight(from), layer.GetDC(), from.left - area->left,
               from.top - area->top, SRCCOPY);
    } else {
        DrawBackgroundBitmap(dc, area);
    }
    if (drawCaption)
        DrawCaption(dc);
}

void CZQ_BeautyDialog::RebuildBackgroundCache()
{
    // Dropped first: with no window or an empty client area, as when minimised, no cache remains
    // and DrawBackground paints directly.
    m_backgroundCache.reset();
    if (!GetSafeHwnd())
        return;
    RECT client;
    GetClientRect(&client);
    if (IsRectEmpty(&client))
        return;
    CClientDC windowDC(this);
    m_backgroundCache = std::make_unique<CZQDCLayer>(windowDC.GetSafeHdc(), &client, BYTE(255));
    DrawBackgroundBitmap(CDC::FromHandle(m_backgroundCache->GetDC()), &client);
}

void CZQ_BeautyDialog::RenderMemoryContext(CDC* reference, const RECT& client)
{
    // The picture is kept between paints and drawn again once something has set m_backgroundDirty.
    // BeginPaint and EndPaint have to enclose the use of its DC.
    if (!m_backgroundDirty)
        return;
    m_renderContext.SetSize(CZQSize<int>(RectWidth(client), RectHeight(client)));
    m_renderContext.BeginPaint(reference);
    if (CDC* dc = m_renderContext.GetDC()) {
        DrawBackgroundBitmap(dc, &client);
        CZQMemoryRCDrawingHandler::DrawAll(&m_renderContext, &client, 3);
    }
    m_renderContext.EndPaint();
    m_backgroundDirty = false;
}

void CZQ_BeautyDialog::DrawMemoryRCBackground(CDC* dc, const RECT* client, const RECT* clip)
{
    if (!dc || !client)
        return;
    RenderMemoryContext(dc, *client);
    const RECT& part = clip ? *clip : *client;
    CopyMemoryContext(dc, POINT{part.left, part.top}, part);
    // Clipped out of the background, the drawers paint themselves over it.
    if (GetStyle() & WS_CLIPCHILDREN)
        RedrawMemoryRCDrawers();
}

void CZQ_BeautyDialog::CopyMemoryContext(CDC* dc, POINT to, const RECT& from)
{
    // Its picture is selected into its DC only while it is being painted.
    m_renderContext.BeginPaint(dc);
    if (CDC* picture = m_renderContext.GetDC())
        BitBlt(dc->GetSafeHdc(), to.x, to.y, RectWidth(from), RectHeight(from), picture->GetSafeHdc(), from.left,
               from.top, SRCCOPY);
    m_renderContext.EndPaint();
}

void CZQ_BeautyDialog::RedrawMemoryRCDrawers()
{
    for (int i = 0; i < GetControlDescCount(); ++i) {
        tagsZQBDDControlDesc desc;
        if (!GetControlDesc(i, &desc) || !desc.object || !dynamic_cast<IZQMemoryRCDrawer*>(desc.object))
            continue;
        if (desc.object->GetSafeHwnd() && desc.object->IsWindowVisible())
            desc.object->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

BOOL CZQ_BeautyDialog::OnEraseBkgnd(CDC* dc)
{
    RECT client;
    GetClientRect(&client);
    if (IsControlBlittingEnabled() && GetDrawingManager()) {
        RECT clip;
        // An empty clip box is taken as no limit, and the whole client area is copied.
        if (dc->GetClipBox(&clip) == NULLREGION || IsRectEmpty(&clip))
            clip = client;
        DrawMemoryRCBackground(dc, &client, &clip);
        return TRUE;
    }
    // Without the solid flag the base class erases first and the background is painted over it;
    // with the flag that first coat is skipped.
    const BOOL answer = Has(ZQBDLG_FLG_SOLIDERASEBKGND) ? TRUE : CDialog::OnEraseBkgnd(dc);
    // Composed off screen and copied in one go, background and caption together, to avoid flicker.
    if (Has(ZQBDLG_FLG_BACKBUFFERERASEBKGND)) {
        CZQDCLayer layer(dc->GetSafeHdc(), &client, BYTE(255));
        DrawBackground(CDC::FromHandle(layer.GetDC()), &client, nullptr, nullptr, true);
        layer.BlitTo(dc->GetSafeHdc(), &client);
    } else {
        DrawBackground(dc, &client, nullptr, nullptr, true);
    }
    return answer;
}

// Nothing is drawn here: constructing the paint DC validates the window, and has it erased if that
// is due, which is where the background is painted. Without it WM_PAINT would keep coming.
void CZQ_BeautyDialog::OnPaint() { CPaintDC dc(this); }

void CZQ_BeautyDialog::OnInvalidateRect(const RECT* rect)
{
    m_backgroundDirty = true;
    if (GetSafeHwnd())
        InvalidateRect((GetStyle() & WS_CLIPCHILDREN) ? nullptr : rect, TRUE);
}

void CZQ_BeautyDialog::InvalidateAll()
{
    m_backgroundDirty = true;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CZQ_BeautyDialog::OnDrawBackground(CDC* dc, const RECT* rect)
{
    // Copies a part of the finished background: rect is in the dialog's client coordinates and its
    // content lands at 0, 0 of dc.
    if (!dc || !rect || !(GetStyle() & WS_CLIPCHILDREN))
        return;
    RECT client;
    GetClientRect(&client);
    CClientDC reference(this);
    RenderMemoryContext(&reference, client);
    CopyMemoryContext(dc, POINT{0, 0}, *rect);
}

// ---- caption text ----

bool CZQ_BeautyDialog::SetCaptionFont(const tagsZQBDLGCaptionFont* d)
{
    if (!d)
        return false;
    auto mapper = std::make_unique<CZQTexFontMapper>();
    std::string path = d->fontPath ? d->fontPath : d->fontFile;
    // A failed load drops the old mapper too, after which DrawCaption draws nothing.
    if (!mapper->LoadFont(path.c_str())) {
        m_captionFontMapper.reset();
        return false;
    }
    mapper->SetTextColor(d->activeColor);
    mapper->SetBackgroundColor(d->backgroundColor);
    m_captionFontMapper = std::move(mapper);
    m_captionFont = *d;
    m_captionFontPath = path;
    // The path belongs to the caller and may not last, so the text is kept in m_captionFontPath
    // and the pointer cleared.
    m_captionFont.fontPath = nullptr;
    if (!(d->mode & ZQBDLG_CFM_USEDIALOGTEXT)) {
        CWnd* control = GetSafeHwnd() ? GetDlgItem(d->controlId) : nullptr;
        // The font is already in use at this point; false just tells that no control supplied the
        // text.
        if (!control)
            return false;
        char text[128] = {};
        control->GetWindowText(text, sizeof(text));
        SetWindowText(text);
    }
    if ((d->mode & ZQBDLG_CFM_SETBACKGROUND) && d->background && GetSafeHwnd()) {
        CClientDC windowDC(this);
        RECT layerRect{0, 0, d->backgroundRect.right, d->backgroundRect.bottom};
        CZQDCLayer layer(windowDC.GetSafeHdc(), &layerRect, BYTE(255));
        d->background->DrawWithParams(layer.GetDC(), &d->backgroundRect, &d->backgroundOptions);
        m_captionFontMapper->SetBackground(layer.GetDC(), &d->backgroundRect);
        m_captionFontMapper->SetDrawFlags(1);
    }
    return true;
}

void CZQ_BeautyDialog::DrawCaption(CDC* dc)
{
    if (!m_captionFontMapper || !GetSafeHwnd())
        return;
    CDC* target = dc;
    CWindowDC* windowDC = nullptr;
    // OnActivate and OnSetText pass null because they have no DC; one is then made for the window,
    // and the delete at the end frees it. With the caller's DC that delete meets a null pointer.
    if (!target) {
        windowDC = new CWindowDC(this);
        target = windowDC;
    }
    char text[128] = {};
    GetWindowText(text, sizeof(text));
    POINT at = m_captionFont.position;
    // The control with the given id serves as a placeholder: its position replaces the stored one,
    // and its text is shown unless the dialog's own is asked for.
    if (CWnd* control = GetDlgItem(m_captionFont.controlId)) {
        RECT r;
        SafeGetWindowRectInParent(control, &r);
        if (m_captionFont.mode & ZQBDLG_CFM_ERASECTRLBKGND)
            target->FillSolidRect(&r, m_captionFont.backgroundColor);
        at = POINT{r.left, r.top};
        if (!(m_captionFont.mode & ZQBDLG_CFM_USEDIALOGTEXT))
            control->GetWindowText(text, sizeof(text));
    }
    m_captionFontMapper->DrawTextLine(target->GetSafeHdc(), at.x, at.y, text, int(strlen(text)), m_captionFont.height);
    delete windowDC;
}

void CZQ_BeautyDialog::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    // First, so that the system's own activation work does not paint over the caption drawn below.
    Default();
    if (m_captionFontMapper) {
        m_captionFontMapper->SetBackgroundColor(m_captionFont.backgroundColor);
        m_captionFontMapper->SetTextColor(state == WA_INACTIVE ? m_captionFont.inactiveColor
                                                               : m_captionFont.activeColor);
        DrawCaption(nullptr);
    }
    DispatchDialogActivate(this, state, other, minimized);
}

LRESULT CZQ_BeautyDialog::OnSetText(WPARAM, LPARAM)
{
    // Has to come first: DrawCaption reads the text back from the window.
    LRESULT result = Default();
    DrawCaption(nullptr);
    DispatchDialogTextSet(this);
    return result;
}

// ---- size, move, hit-testing ----

bool CZQ_BeautyDialog::UpdateLayoutOnSize(UINT, int cx, int cy)
{
    // True asks OnSize to repaint the whole window: a stretched picture changes everywhere, and a
    // layout may have moved controls.
    bool repaint = Has(ZQBDLG_FLG_GENERICDRAWING);
    if (Has(ZQBDLG_FLG_CACHE_BACKGROUND) && GetSafeHwnd())
        RebuildBackgroundCache();
    if (IsControlBlittingEnabled())
        m_backgroundDirty = true;
    if (m_regionDib || (m_regionCorners.x && m_regionCorners.y) || !m_regionPoints.empty())
        UpdateWindowShape();
    if (Has(ZQBDLG_FLG_NO_NONCLIENT))
        UpdateFrameRegion();
    if (HasDarkenWindow()) {
        // After the two shape updates, since the darkening window takes over the dialog's region.
        CopyOwnerRegion(this);
        FitDarkenWindowTo(this);
    }
    PositionCaptionButtons();
    if (GetLayoutManager()) {
        ApplyLayout(cx, cy);
        repaint = true;
    }
    return repaint;
}

void CZQ_BeautyDialog::OnSize(UINT type, int cx, int cy)
{
    Default();
    if (IsControlBlittingEnabled())
        m_renderContext.SetSize(CZQSize<int>(cx, cy));
    if (UpdateLayoutOnSize(type, cx, cy))
        Invalidate(TRUE);
    RaisePropertyChanged(ZQPROP_RESIZED);
}

void CZQ_BeautyDialog::OnMove(int, int)
{
    Default();
    // The message gives the client area's corner; the darkening covers the frame too.
    if (HasDarkenWindow())
        FitDarkenWindowTo(this);
    RaisePropertyChanged(ZQPROP_MOVED);
}

LRESULT CZQ_BeautyDialog::OnNcHitTest(CPoint point)
{
    const LRESULT standard = Default();
    if (Has(ZQBDLG_FLG_NO_DRAGNDROP) || !(m_flags & (ZQBDLG_FLG_NO_NONCLIENT | ZQBDLG_FLG_NO_DLGFRAME |
                                                     ZQBDLG_FLG_DRAGNDROP | ZQBDLG_FLG_DRAGNDROP_EVERYWHERE)))
        return standard;
    // The system drags a window by its caption, so answering HTCAPTION for all points makes the
    // whole dialog a handle.
    if (Has(ZQBDLG_FLG_DRAGNDROP_EVERYWHERE))
        return HTCAPTION;
    RECT R;
    GetFrameWindowRect(&R);
    const RECT& b = m_resizeBorder;
    // The first band that holds the point wins, so the corners are tested before the sides: a
    // point in the top left corner lies in the left and top bands as well.
    if (IsResizable()) {
        // clang-format off
        const struct { RECT r; LRESULT hit; } bands[] = {
            {{R.left, R.top, R.left + b.left, R.top + b.top}, HTTOPLEFT},
            {{R.right - b.right, R.top, R.right, R.top + b.top}, HTTOPRIGHT},
            {{R.left, R.bottom - b.bottom, R.left + b.left, R.bottom}, HTBOTTOMLEFT},
            {{R.right - b.right, R.bottom - b.bottom, R.right, R.bottom}, HTBOTTOMRIGHT},
            {{R.left, R.top, R.left + b.left, R.bottom}, HTLEFT},
            {{R.left, R.top, R.right, R.top + b.top}, HTTOP},
            {{R.right - b.right, R.top, R.right, R.bottom}, HTRIGHT},
            {{R.left, R.bottom - b.bottom, R.right, R.bottom}, HTBOTTOM},
        };
        // clang-format on
        for (const auto& band : bands)
            if (InRect(band.r, point))
                return band.hit;
    }
    if (InRect(RECT{R.left, R.top, R.right, R.top + m_captionBarHeight}, point))
        return HTCAPTION;
    return standard;
}

void CZQ_BeautyDialog::OnNcPaint()
{
    // The frame lies outside the region set by UpdateFrameRegion, so its painting is skipped.
    if (!Has(ZQBDLG_FLG_NO_NONCLIENT))
        Default();
}

void CZQ_BeautyDialog::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (Has(ZQBDLG_FLG_NO_NONCLIENT) && info) {
        const RECT& b = m_resizeBorder;
        // The window is made larger by its resize borders, so that they fall outside when
        // maximised: with borders of 4, a window of 1920 x 1080 at 0, 0 becomes 1928 x 1088 at -4,
        // -4.
        const POINT grow{b.left + b.right, b.top + b.bottom};
        info->ptMaxPosition.x -= b.left;
        info->ptMaxPosition.y -= b.top;
        for (POINT* p : {&info->ptMaxSize, &info->ptMinTrackSize, &info->ptMaxTrackSize}) {
            p->x += grow.x;
            p->y += grow.y;
        }
    }
    Default();
}

// ---- keyboard, mouse, focus ----

void CZQ_BeautyDialog::OnLButtonDown(UINT, CPoint)
{
    // With the flag, a click beside the controls moves the focus to the dialog.
    if (Has(ZQBDLG_FLG_HANDLE_FOCUS))
        SetFocus();
    Default();
}

void CZQ_BeautyDialog::OnNcLButtonDown(UINT, CPoint)
{
    if (Has(ZQBDLG_FLG_HANDLE_FOCUS))
        SetFocus();
    Default();
}

BOOL CZQ_BeautyDialog::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (!Has(ZQBDLG_FLG_MOUSE_REFLECT))
        return static_cast<BOOL>(Default());
    // Only windows of this program hear the private wheel message: another
    // program may give the number a meaning of its own.
    HWND target = ::WindowFromPoint(point);
    DWORD process = 0;
    if (target && GetWindowThreadProcessId(target, &process) && process == GetCurrentProcessId())
        ::SendMessage(target, WM_ZQ_FORWARDED_WHEEL, WPARAM(LONG_PTR(delta)), LPARAM(flags));
    return TRUE;
}

void CZQ_BeautyDialog::OnEnable(BOOL enable)
{
    // A dialog is disabled while a modal window waits in front of it, and can be darkened for that
    // time. Enabling clears the darkening even if the feature was switched off meanwhile.
    Default();
    // A hidden dialog (one still setting itself up) has nothing to darken.
    if (IsDarkeningEnabled())
        Darken(!enable && ::IsWindowVisible(m_hWnd));
    else if (enable)
        Darken(false);
}

void CZQ_BeautyDialog::OnDestroy()
{
    ReleaseLayout();
    // Forgotten so that a window made later with the same size gets its region instead of being
    // taken for unchanged.
    m_frameRegionRect = RECT{};
    m_backgroundBrush.DeleteObject();
    m_backgroundCache.reset();
    DeleteCaptionButtons();
    DestroyDarkenWindow();
    m_toolTips.reset();
    Default();
}

void CZQ_BeautyDialog::OnWindowPosChanging(WINDOWPOS* pos)
{
    Default();
    DispatchDialogWindowPosChanging(pos);
}

HBRUSH CZQ_BeautyDialog::OnCtlColor(CDC* dc, CWnd* window, UINT type)
{
    // The text background has to match the brush, or letters would stand in boxes of another
    // colour. The brush stays the dialog's; the control does not free it.
    if (Has(ZQBDLG_FLG_CUSTOMBKGND) && m_backgroundBrush.GetSafeHandle()) {
        if (dc)
            dc->SetBkColor(m_backgroundColor);
        return m_backgroundBrush;
    }
    (void)window;
    (void)type;
    return reinterpret_cast<HBRUSH>(Default());
}

void CZQ_BeautyDialog::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    if (!Has(ZQBDLG_FLG_MEASUREPOPUPITEMS) || !item) {
        CDialog::OnMeasureItem(id, item);
        return;
    }
    if (item->CtlType == ODT_MENU) {
        // The popup being tracked (its owner hears the measuring), else the
        // dialog's own menu.
        HMENU tracked = ::GetTrackedPopupMenu();
        CMenu* holder = FindMenuOfItem(tracked ? tracked : ::GetMenu(m_hWnd), item->itemID);
        if (holder)
            holder->MeasureItem(item);
    } else if (HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID))) {
        ReflectLastMsg(control);
    }
    Default();
}

void CZQ_BeautyDialog::OnNcMouseMove(UINT, CPoint)
{
    Default();
    // Under this flag OnNcHitTest answers HTCAPTION inside the dialog as well, so moves there
    // arrive as non-client ones. The cursor is looked up under key 1, as set through SetNcCursor.
    const auto cursor = m_ncCursors.find(1);
    if (!Has(ZQBDLG_FLG_DRAGNDROP_EVERYWHERE) || cursor == m_ncCursors.end())
        return;
    const CWinApp* app = AfxGetApp();
    if (HCURSOR loaded = ::LoadCursor(app ? app->m_hInstance : nullptr, MAKEINTRESOURCE(cursor->second)))
        ::SetCursor(loaded);
}

BOOL CZQ_BeautyDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TTN_NEEDTEXT) {
        // Only tools that are windows are the designer's to describe.
        auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
        if (!(info->uFlags & TTF_IDISHWND))
            return FALSE;
        const HWND tool = reinterpret_cast<HWND>(header->idFrom);
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(tool));
        LRESULT answer = 0;
        const bool handled = DispatchToolTipNeedText(id, info, &answer);
        if (handled && result)
            *result = answer;
        return handled ? TRUE : FALSE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// ---- the control base on the window ----

CZQPoint<int> CZQ_BeautyDialog::GetPosition() const
{
    RECT r{};
    if (GetSafeHwnd())
        GetWindowRect(&r);
    return {int(r.left), int(r.top)};
}

void CZQ_BeautyDialog::SetPosition(CZQPoint<int> p)
{
    // Moves without repainting: the last two flags leave the screen as it is, so the caller has to
    // invalidate what needs drawing. SetSize works the same way.
    if (GetSafeHwnd())
        SetWindowPos(nullptr, p.x, p.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
}

CZQSize<int> CZQ_BeautyDialog::GetSize() const
{
    RECT r{};
    if (GetSafeHwnd())
        GetWindowRect(&r);
    return {RectWidth(r), RectHeight(r)};
}

void CZQ_BeautyDialog::SetSize(CZQSize<int> s)
{
    if (GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, s.cx, s.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
}
