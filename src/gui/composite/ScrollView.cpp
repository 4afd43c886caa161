#include "gui/composite/ScrollView.h"
#include "gui/controls/RectSize.h"

#include "gui/core/GuiLibrary.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr DWORD kScrollViewStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kCanvasStyle = kScrollViewStyle | 0x100;
constexpr DWORD kCanvasOptions = ZQS_OPT_CREATE | ZQS_OPT_STYLEEX | ZQS_OPT_INIT | ZQS_OPT_BKGCOLOR;

RECT RectIn(const CWnd* window, const CWnd* frame)
{
    RECT r{};
    if (!window || !window->GetSafeHwnd())
        return r;
    window->GetWindowRect(&r);
    if (frame && frame->GetSafeHwnd())
        ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Controls raise property events with either their window or their control
// base as the sender.
bool SentBy(const CZQ_Sender* sender, CWnd* window)
{
    if (!sender || !window)
        return false;
    if (sender->m_pSender == static_cast<void*>(window))
        return true;
    auto* base = dynamic_cast<CZQ_ControlBase*>(window);
    return base && sender->m_pSender == static_cast<void*>(base);
}

// Limits a content origin so that the content covers the canvas: between
// (canvas extent - content extent) and 0, and 0 when the content fits.
int ClampOrigin(int origin, int canvasExtent, int contentExtent)
{
    return std::clamp(origin, std::min(0, canvasExtent - contentExtent), 0);
}

} // namespace

CZQ_ScrollView::CZQ_ScrollView(CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd())
        return;
    const int id = GetFreeControlId(parent->m_hWnd);
    DialogTemplate t;
    t.style = kScrollViewStyle;
    t.exStyle = WS_EX_CONTROLPARENT;
    t.title = "ZQ ScrollView Control";
    if (!CreateIndirect(t, parent))
        return;
    SetDlgCtrlID(id);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 10, 10, SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

CZQ_ScrollView::~CZQ_ScrollView()
{
    CWnd* content = m_canvas.content;
    SetContent(nullptr);
    // The content belongs to whoever gave it: it leaves before the canvas goes.
    if (content && content->GetSafeHwnd() && GetSafeHwnd()) {
        content->ShowWindow(SW_HIDE);
        content->SetParent(GetParent());
    }
    m_canvas.CZQPropertyChangedListenerAccu::DetachListener(static_cast<CZQPropertyChangedListener*>(this));
    for (CZQ_ScrollBar* bar : {m_canvas.horizontalBar, m_canvas.verticalBar})
        if (bar)
            bar->CZQ_ScrollBarListenerAccu::DetachListener(static_cast<CZQ_ScrollBarListener*>(this));
    if (GetSafeHwnd())
        DestroyWindow();
}

bool CZQ_ScrollView::IsOwnDesigner(const CZQ_Sender* sender) const
{
    return sender && sender->m_pSender == static_cast<const void*>(static_cast<const CZQ_BeautyDialogDesigner*>(this));
}

CZQ_BeautyDialog* CZQ_ScrollView::ContentDialog() const { return dynamic_cast<CZQ_BeautyDialog*>(m_canvas.content); }

// ---- loading and content ----

bool CZQ_ScrollView::LoadLayout(const ScrollViewLoadRequest& request)
{
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    const std::filesystem::path path(request.layoutPath);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() + "/" : std::string();
    const std::string file = path.filename().string();
    if (!CZQ_BeautyDialogDesigner::LoadLayout(folder.c_str(), file.c_str(), this))
        return false;
    tagsZQBDDControlDesc d;
    for (int i = 0; GetControlDesc(i, &d); ++i) {
        auto* bar = dynamic_cast<CZQ_ScrollBar*>(d.object);
        if (!bar || !bar->GetSafeHwnd())
            continue;
        if (bar->GetFlags() & ZQSB_FLAG_HORIZONTAL)
            m_canvas.horizontalBar = bar;
        if (bar->GetFlags() & ZQSB_FLAG_VERTICAL)
            m_canvas.verticalBar = bar;
        bar->CZQ_ScrollBarListenerAccu::AddListener(static_cast<CZQ_ScrollBarListener*>(this), 0);
    }
    return request.content ? SetContent(request.content) : true;
}

bool CZQ_ScrollView::SetContent(CWnd* content)
{
    if (CWnd* previous = m_canvas.content) {
        if (auto* base = dynamic_cast<CZQ_ControlBase*>(previous))
            base->CZQPropertyChangedListenerAccu::DetachListener(static_cast<CZQPropertyChangedListener*>(this));
        if (CZQ_BeautyDialog* dialog = ContentDialog())
            dialog->CZQ_BeautyDialogDesigner::DetachListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this));
        m_canvas.content = nullptr;
    }
    // Without a canvas there is nowhere to put the content.
    if (!content || !m_canvas.GetSafeHwnd())
        return false;
    m_canvas.content = content;
    if (auto* base = dynamic_cast<CZQ_ControlBase*>(content))
        base->CZQPropertyChangedListenerAccu::AddListener(static_cast<CZQPropertyChangedListener*>(this), 0);
    content->SetParent(&m_canvas);
    if (CZQ_BeautyDialog* dialog = ContentDialog())
        dialog->CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    return true;
}

// ---- geometry ----

RECT CZQ_ScrollView::CanvasRectInView() const { return RectIn(&m_canvas, this); }

RECT CZQ_ScrollView::ContentRectInCanvas() const { return RectIn(m_canvas.content, &m_canvas); }

void CZQ_ScrollView::MoveContent(POINT origin)
{
    m_canvas.content->SetWindowPos(nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZQ_ScrollView::ApplyLayoutManager()
{
    RECT client;
    GetClientRect(&client);
    ApplyLayout(client.right, client.bottom);
}

void CZQ_ScrollView::UpdateScrollBars(bool applyLayout)
{
    CWnd* content = m_canvas.content;
    if (!content || !content->GetSafeHwnd())
        return;
    const RECT c = RectIn(content, nullptr), k = RectIn(&m_canvas, nullptr);
    const bool horizontal = Width(k) < Width(c), vertical = Height(k) < Height(c);
    if (m_canvas.horizontalBar)
        m_canvas.horizontalBar->ShowScrollBar(horizontal ? SW_SHOW : SW_HIDE);
    if (m_canvas.verticalBar)
        m_canvas.verticalBar->ShowScrollBar(vertical ? SW_SHOW : SW_HIDE);
    if (CZQLayoutManager* manager = GetLayoutManager())
        manager->SelectRuleSet(horizontal && vertical ? kScrollViewBothBars
                               : vertical             ? kScrollViewVerticalBar
                               : horizontal           ? kScrollViewHorizontalBar
                                                      : kScrollViewNoBar);
    const auto give = [](CZQ_ScrollBar* bar, int contentExtent, int canvasExtent, int position) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = contentExtent;
        info.nPage = UINT(canvasExtent);
        info.nPos = position;
        bar->SetScrollInfo(&info, TRUE);
    };
    if (m_canvas.verticalBar && vertical)
        give(m_canvas.verticalBar, Height(c), Height(k), k.top - c.top);
    if (m_canvas.horizontalBar && horizontal)
        give(m_canvas.horizontalBar, Width(c), Width(k), k.left - c.left);
    if (applyLayout)
        ApplyLayoutManager();
}

// ---- events ----

void CZQ_ScrollView::OnScrollBarPositionChanged(const CZQ_Sender& sender, SCROLLINFO* info)
{
    if (!m_canvas.content || !info)
        return;
    const bool vertical = m_canvas.verticalBar && sender.m_pSender == static_cast<void*>(m_canvas.verticalBar);
    const bool horizontal = m_canvas.horizontalBar && sender.m_pSender == static_cast<void*>(m_canvas.horizontalBar);
    if (!vertical && !horizontal)
        return;
    const RECT r = ContentRectInCanvas();
    MoveContent(vertical ? POINT{r.left, -info->nPos} : POINT{-info->nPos, r.top});
}

void CZQ_ScrollView::OnCreateUnknownControl(CZQ_Sender* sender, const std::string&, const RECT&, bool, CWnd** object)
{
    if (!IsOwnDesigner(sender) || !object)
        return;
    if (!m_canvas.GetSafeHwnd()) {
        tagsZQSDescription d;
        d.options = kCanvasOptions;
        d.style = kCanvasStyle;
        d.styleEx = WS_EX_CONTROLPARENT;
        d.windowRect = {0, 0, 10, 10};
        d.flags = ZQS_USER_BACKGRND; // the dialog's colour shows where the content does not reach
        d.backgroundColor = GetBackgroundColor() == COLORREF(-1) ? GetButtonFaceColor() : GetBackgroundColor();
        m_canvas.canvasId = GetFreeControlId(m_hWnd);
        if (!m_canvas.Setup(this, UINT(m_canvas.canvasId), &d))
            return;
        m_canvas.CZQPropertyChangedListenerAccu::AddListener(static_cast<CZQPropertyChangedListener*>(this), 0);
    }
    // The view owns the canvas; the designer never deletes controls it did not make.
    *object = &m_canvas;
}

void CZQ_ScrollView::OnSetupUnknownControl(CZQ_Sender* sender, const std::string&, const std::string&, const RECT&,
                                           bool, HWND* window, int* id, CZQControlTemplateCacheEntry*)
{
    if (!IsOwnDesigner(sender) || !m_canvas.GetSafeHwnd() || !window || !id)
        return;
    *window = m_canvas.m_hWnd;
    *id = m_canvas.canvasId;
}

void CZQ_ScrollView::OnDialogWindowPosChanging(CZQ_Sender* sender, WINDOWPOS* pos)
{
    CZQ_BeautyDialog* content = ContentDialog();
    if (!content || !pos || !sender || (pos->flags & SWP_NOMOVE) ||
        sender->m_pSender != static_cast<void*>(static_cast<CZQ_BeautyDialogDesigner*>(content)))
        return;
    RECT own = RectIn(content, nullptr);
    const int width = (pos->flags & SWP_NOSIZE) ? Width(own) : pos->cx;
    const int height = (pos->flags & SWP_NOSIZE) ? Height(own) : pos->cy;
    RECT canvas;
    m_canvas.GetClientRect(&canvas);
    pos->x = m_canvas.horizontalBar ? ClampOrigin(pos->x, canvas.right, width) : 0;
    pos->y = m_canvas.verticalBar ? ClampOrigin(pos->y, canvas.bottom, height) : 0;
}

void CZQ_ScrollView::OnCanvasGrown(const RECT& canvas)
{
    const RECT& last = m_canvas.lastRect;
    const int gainedHeight = Height(canvas) - Height(last), gainedWidth = Width(canvas) - Width(last);
    if (gainedHeight <= 0 && gainedWidth <= 0)
        return;
    RECT content = ContentRectInCanvas();
    // A content scrolled to its far edge follows the canvas's growing far
    // edge, so no empty band opens beyond it.
    if (gainedHeight > 0 && Height(canvas) < Height(content) && content.bottom < Height(canvas))
        OffsetRect(&content, 0, gainedHeight);
    if (gainedWidth > 0 && Width(canvas) < Width(content) && content.right < Width(canvas))
        OffsetRect(&content, gainedWidth, 0);
    MoveContent({content.left, content.top});
}

void CZQ_ScrollView::OnPropertyChanged(CZQ_Sender* sender, int propertyId)
{
    if (m_canvas.busy)
        return;
    CWnd* content = m_canvas.content;
    const bool fromContent = SentBy(sender, content), fromCanvas = SentBy(sender, &m_canvas);
    m_canvas.busy = true;
    if (propertyId == ZQPROP_MOVED && fromContent) {
        UpdateScrollBars(false);
    } else if (propertyId == ZQPROP_RESIZED && (fromContent || fromCanvas)) {
        if (fromCanvas) {
            const RECT canvas = CanvasRectInView();
            if (content && content->GetSafeHwnd())
                OnCanvasGrown(canvas);
            m_canvas.lastRect = canvas;
        }
        UpdateScrollBars(false);
        ApplyLayoutManager();
    }
    m_canvas.busy = false;
}
