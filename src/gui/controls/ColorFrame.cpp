#include "gui/controls/ColorFrame.h"
#include "gui/controls/RectSize.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CZQ_ColorFrame, CZQ_SimpleControl)

namespace {

} // namespace

CZQ_ColorFrame::~CZQ_ColorFrame() { DestroyRenderer(); }

bool CZQ_ColorFrame::Setup(CWnd* parent, int id, const tagsZQCOLFDescription* d)
{
    if (!parent || !d)
        return false;
    const DWORD o = d->options;
    // The frame's record has no extended style; its move bit is 0x4.
    const DWORD windowSteps = (o & (ZQCOLF_OPT_SUBCLASS | ZQCOLF_OPT_CREATE)) | ((o & ZQCOLF_OPT_MOVEWINDOW) ? 0x8 : 0);
    if (!ApplyWindowSteps(parent, static_cast<UINT>(id), windowSteps, d->style, d->windowRect, 0, "STATIC"))
        return false;
    SetNotificationId(static_cast<unsigned>(id));
    if (o & ZQCOLF_OPT_INIT)
        Initialise(d->flags, d->graphicDib, d->placement);
    if (o & ZQCOLF_OPT_FRAMECOLOR)
        SetColor(ZQCOLF_COLOR_BORDER, d->frameColor, false);
    if (o & ZQCOLF_OPT_BKGCOLOR)
        SetColor(ZQCOLF_COLOR_BACKGROUND, d->backgroundColor, false);
    if (o & ZQCOLF_OPT_GRAPHICS) {
        const RECT& m = d->genericOffset;
        SetGraphics(m.left, m.top, m.right, m.bottom, d->placement);
    }
    if (o & ZQCOLF_OPT_GENERICOPTIONS)
        SetGenericOptions(&d->generic);
    if (o & ZQCOLF_OPT_TEXTOFFSET)
        SetTextOffset(d->textOffset);
    if (o & ZQCOLF_OPT_SETFONT)
        SetCaptionFont(&d->font, d->captionColor);
    if (o & ZQCOLF_OPT_CAPTIONHEIGHT)
        SetCaptionHeight(d->captionHeight);
    if (o & ZQCOLF_OPT_DRAWTEXTFORMAT)
        SetTextFormat(d->textFormat);
    if (o & ZQCOLF_OPT_FRAMEMARGINS)
        SetFrameMargins(d->frameMargins);
    if (o & ZQCOLF_OPT_SETTEXT) {
        SetText(d->text);
        if (GetSafeHwnd())
            SetWindowText(d->text);
    }
    if (o & ZQCOLF_OPT_TRANSPARENCY)
        SetTransparencyColor(d->transparencyColor);
    MarkSetUp();
    return true;
}

void CZQ_ColorFrame::Initialise(unsigned flags, CZQ_DIB* graphic, RECT placement)
{
    SetFrameFlags(flags);
    CreateRenderer(GetFlags());
    if ((GetFlags() & ZQCOLF_FLG_EXTENDEDDESIGN) && !IsEmptyRect(placement) && graphic && m_renderer)
        m_renderer->SetGraphic(0, graphic, &placement, this);
}

unsigned CZQ_ColorFrame::SetFrameFlags(unsigned flags)
{
    const unsigned previous = GetFlags();
    SetFlags(flags);
    return previous;
}

void CZQ_ColorFrame::CreateRenderer(unsigned flags)
{
    DestroyRenderer();
    m_renderer = (flags & ZQCOLF_FLG_EXTENDEDDESIGN) ? new CZQ_ColorFrameExtended : new CZQ_ColorFrameGUIBase;
    CZQPropertyChangedListenerAccu::AddListener(static_cast<CZQPropertyChangedListener*>(m_renderer), 0);
    if (GetFlags() & ZQCOLF_FLG_SIMPLE)
        SetFrameMargins({1, 1, 1, 1});
}

void CZQ_ColorFrame::DestroyRenderer()
{
    if (!m_renderer)
        return;
    CZQPropertyChangedListenerAccu::DetachListener(static_cast<CZQPropertyChangedListener*>(m_renderer));
    delete m_renderer;
    m_renderer = nullptr;
}

int CZQ_ColorFrame::SetColor(int index, COLORREF colour, bool redraw)
{
    if (index < 0 || index >= ZQCOLF_COLOR_SLOTS)
        return 0;
    if (m_renderer)
        m_renderer->SetColorSlot(index, FromColorRef(colour));
    if (!redraw || !GetSafeHwnd())
        return 0;
    return RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CZQ_ColorFrame::SetTransparencyColor(COLORREF colour)
{
    if (m_renderer)
        m_renderer->TransparencyColor.Set(FromColorRef(colour));
}

void CZQ_ColorFrame::SetGraphics(int left, int top, int right, int bottom, RECT placement)
{
    SmartPointer<tagsZQGUIGenericOptions> options = m_renderer ? m_renderer->GetGenericOptions()
                                                               : SmartPointer<tagsZQGUIGenericOptions>{};
    if (!options)
        return;
    // Changed in place: the renderer sees it at its next drawing.
    options->borders = {left, top, right, bottom};
    options->source = {0, 0, placement.right - placement.left, placement.bottom - placement.top};
    options->left = options->top = options->right = options->bottom = 1;
    options->center = 1;
    options->ROP = SRCCOPY;
}

void CZQ_ColorFrame::SetGenericOptions(const tagsZQGUIGenericOptions* options)
{
    SmartPointer<tagsZQGUIGenericOptions> current = m_renderer ? m_renderer->GetGenericOptions()
                                                               : SmartPointer<tagsZQGUIGenericOptions>{};
    if (!current || !options)
        return;
    *current = *options;
    m_renderer->GenericOptions.Set(current);
}

RECT CZQ_ColorFrame::SetFrameMargins(RECT margins)
{
    if (!m_renderer)
        return {};
    m_renderer->FrameMargins.Set(OffsetFromMargins(margins));
    return MarginsOf(m_renderer->FrameMargins.Get());
}

RECT CZQ_ColorFrame::SetTextOffset(RECT offset)
{
    if (!m_renderer)
        return {};
    m_renderer->TextOffset.Set(OffsetFromMargins(offset));
    return MarginsOf(m_renderer->TextOffset.Get());
}

unsigned CZQ_ColorFrame::SetTextFormat(unsigned format)
{
    if (!m_renderer)
        return 0;
    m_renderer->TextFormat.Set(format);
    return m_renderer->TextFormat.Get();
}

void CZQ_ColorFrame::SetCaptionHeight(int height)
{
    if (m_renderer)
        m_renderer->CaptionHeight.Set(height);
}

void CZQ_ColorFrame::SetCaptionFont(const LOGFONT* font, COLORREF colour)
{
    if (font && m_renderer)
        m_renderer->CaptionFont.Set(SmartPointer<LOGFONT>(new LOGFONT(*font)));
    if (m_renderer && colour != 0xFFFFFFFF)
        m_renderer->TextColor.Set(FromColorRef(colour));
}

int CZQ_ColorFrame::AddClipWindow(CWnd* window, const RECT* offsets)
{
    if (!window || !window->GetSafeHwnd())
        return -1;
    RECT r;
    window->GetWindowRect(&r);
    if (GetSafeHwnd())
        ScreenToClient(&r);
    m_clipAreas.push_back({r, offsets ? *offsets : RECT{}});
    return static_cast<int>(m_clipAreas.size());
}

int CZQ_ColorFrame::AddClipArea(const RECT* rect, const RECT* offsets)
{
    if (!rect)
        return -1;
    RECT r = *rect;
    if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr) {
        parent->ClientToScreen(&r);
        ScreenToClient(&r);
    }
    m_clipAreas.push_back({r, offsets ? *offsets : RECT{}});
    return static_cast<int>(m_clipAreas.size());
}

void CZQ_ColorFrame::MarkSetUp()
{
    CZQ_DrawnControl::MarkSetUp();
    RenderContext().SetSize(GetSize());
}

void CZQ_ColorFrame::Paint()
{
    CPaintDC dc(this);
    if (!m_renderer)
        return;
    HDC hdc = dc.GetSafeHdc();
    const CZQSize<int> size = GetSize();
    if (GetFlags() & ZQCOLF_FLG_CLIPPING) {
        // Siblings wholly inside the frame stay unpainted.
        RECT own;
        GetWindowRect(&own);
        for (CWnd* w = GetParent() ? GetParent()->GetWindow(GW_CHILD) : nullptr; w; w = w->GetWindow(GW_HWNDNEXT)) {
            if (w->GetSafeHwnd() == GetSafeHwnd() || !w->IsWindowVisible())
                continue;
            RECT r;
            w->GetWindowRect(&r);
            if (r.left >= own.left && r.top >= own.top && r.right <= own.right && r.bottom <= own.bottom)
                ExcludeClipRect(hdc, r.left - own.left, r.top - own.top, r.right - own.left, r.bottom - own.top);
        }
    }
    if (!m_clipAreas.empty()) {
        HRGN region = CreateRectRgn(0, 0, size.cx, size.cy);
        for (auto it = m_clipAreas.rbegin(); it != m_clipAreas.rend(); ++it) {
            const RECT& a = it->area;
            const RECT& o = it->offsets;
            HRGN cut = CreateRectRgn(a.left + o.left, a.top + o.top, a.right + o.right, a.bottom + o.bottom);
            CombineRgn(region, region, cut, RGN_DIFF);
            DeleteObject(cut);
        }
        ExtSelectClipRgn(hdc, region, RGN_AND);
        DeleteObject(region);
    }
    if (!(GetFlags() & ZQCOLF_FLG_SOLID)) {
        const RECT m = MarginsOf(m_renderer->FrameMargins.Get());
        // Unless solid, the interior shows what lies under the frame.
        if (m.left || m.top || m.right || m.bottom)
            ExcludeClipRect(hdc, m.left, m.top, size.cx - m.right, size.cy - m.bottom);
    }
    if (!IsSetUp())
        return;
    DrawInto(&dc);
    const RECT client{0, 0, size.cx, size.cy};
    RenderContext().Blit(&dc, &client, 0);
}

LRESULT CZQ_ColorFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_SETTEXT: {
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
        return result;
    }
    case WM_LBUTTONDOWN:
        if ((GetFlags() & ZQCOLF_FLG_NOTIFY_CAPTIONCLICKED) && m_renderer &&
            static_cast<short>(HIWORD(lParam)) < m_renderer->CaptionHeight.Get()) {
            CZQ_Sender sender(this, GetNotificationId());
            RaiseCaptionClicked(&sender);
        }
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case WM_SIZE: {
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        if (m_renderer)
            m_renderer->Invalidate(this);
        InvalidateRect(nullptr, TRUE);
        return result;
    }
    case WM_NCCALCSIZE: return 0; // the frame never has a non-client area
    default: return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    }
}
