/*
 * Ties a child window to a document and to the frame that holds it, and paints the part of a
 * drawing that its scroll position selects. Creation joins the view to the document; destruction
 * first clears the frame's active view, then leaves the document and frees the object. Painting
 * prepares the DC before drawing, which is where the scrolling view shifts the origin. Scroll bar
 * and wheel input both end in ScrollToPosition, which keeps the position inside the document and
 * repaints.
 */
#include "platform/mfc/View.h"

#include "platform/mfc/Frame.h"
#include "platform/user/WindowData.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class chosen by the caller stays. The default one redraws the whole view when its width or
    // height changes, so a drawing that depends on the window's size stays right.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                           ::GetSysColorBrush(COLOR_WINDOW));
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    // The frame hands the document over in the creation parameters.
    if (auto* context = static_cast<CCreateContext*>(cs->lpCreateParams); context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame would otherwise keep a pointer to a view that PostNcDestroy is about to delete.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    Default();
}

void CView::PostNcDestroy()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    // This has to stay the last statement, since no member may be touched once the object is gone.
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::OnMouseActivate(WPARAM, LPARAM)
{
    // The default answer comes first because it can refuse activation; in that case neither the
    // focus nor the active view changes.
    LRESULT result = Default();
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return result;
    // The active view clicked while the focus is elsewhere takes it back;
    // a window inside the view keeps it.
    const HWND focus = ::GetFocus();
    if (frame->GetActiveView() == this && focus != m_hWnd && !::IsChild(m_hWnd, focus))
        OnActivateView(TRUE, this, this);
    else
        frame->SetActiveView(this);
    return result;
}

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL activate, CView* activated, CView*)
{
    if (activate && activated == this && ::GetFocus() != m_hWnd)
        SetFocus();
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- CScrollView ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_MESSAGE(WM_HSCROLL, OnHScroll)
    ON_MESSAGE(WM_VSCROLL, OnVScroll)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int, SIZE total, SIZE page, SIZE line)
{
    m_total = CSize(std::max(0L, static_cast<long>(total.cx)), std::max(0L, static_cast<long>(total.cy)));
    // A zero component takes its default: a total width of 2000 gives a page of 200 and a line of
    // 20. A width of 50 gives a page of 5, while 50 / 100 rounds to 0 and the line is raised to 1
    // so that the arrows still move.
    m_page = CSize(page.cx ? page.cx : m_total.cx / 10, page.cy ? page.cy : m_total.cy / 10);
    m_line = CSize(line.cx ? line.cx : std::max(1, static_cast<int>(m_total.cx / 100)),
                   line.cy ? line.cy : std::max(1, static_cast<int>(m_total.cy / 100)));
    // Before the window exists the sizes are only stored; OnSize brings the bars up to date later.
    if (m_hWnd)
        UpdateBars();
}

void CScrollView::UpdateBars()
{
    RECT client{};
    GetClientRect(&client);
    const int extent[2] = {client.right, client.bottom};
    const int total[2] = {m_total.cx, m_total.cy};
    LONG* position[2] = {&m_position.x, &m_position.y};
    for (int axis = 0; axis < 2; ++axis) {
        // With a total of 1000 and a client extent of 300 the position may run from 0 to 700. A
        // window that grew or a total that shrank pulls the old position back into that range.
        int maximum = std::max(0, total[axis] - extent[axis]);
        *position[axis] = std::clamp(static_cast<int>(*position[axis]), 0, maximum);
        // The range is inclusive, so 1000 pixels are 0 to 999. With a page of 300 the thumb stops
        // at 999 - 300 + 1 = 700, the same limit as the clamp.
        SCROLLINFO info{sizeof info,
                        SIF_ALL,
                        0,
                        std::max(0, total[axis] - 1),
                        static_cast<UINT>(extent[axis]),
                        static_cast<int>(*position[axis]),
                        0};
        ::SetScrollInfo(m_hWnd, axis == 0 ? SB_HORZ : SB_VERT, &info, TRUE);
    }
}

void CScrollView::ScrollToPosition(POINT position)
{
    RECT client{};
    GetClientRect(&client);
    CPoint wanted(
        std::clamp(static_cast<int>(position.x), 0, std::max(0, static_cast<int>(m_total.cx) - client.right)),
        std::clamp(static_cast<int>(position.y), 0, std::max(0, static_cast<int>(m_total.cy) - client.bottom)));
    // Scrolling against an end changes nothing and so costs no repaint.
    if (wanted.x == m_position.x && wanted.y == m_position.y)
        return;
    m_position = wanted;
    ::SetScrollPos(m_hWnd, SB_HORZ, m_position.x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, m_position.y, TRUE);
    Invalidate(TRUE);
}

void CScrollView::OnPrepareDC(CDC* dc)
{
    // At scroll position 200 the origin moves to -200, so document row 250 is drawn at client row
    // 50.
    dc->SetViewportOrg(-m_position.x, -m_position.y);
    CView::OnPrepareDC(dc);
}

void CScrollView::OnSize(UINT, int, int)
{
    Default();
    UpdateBars();
}

int CScrollView::ScrollAxis(int axis, UINT code, UINT thumb) const
{
    int position = axis == 0 ? m_position.x : m_position.y;
    int page = axis == 0 ? m_page.cx : m_page.cy;
    int line = axis == 0 ? m_line.cx : m_line.cy;
    switch (code) {
    case SB_LINEUP: return position - line;
    case SB_LINEDOWN: return position + line;
    case SB_PAGEUP: return position - page;
    case SB_PAGEDOWN: return position + page;
    case SB_TOP: return 0;
    // This lies past the last valid position; ScrollToPosition brings it back to the total minus
    // the client size.
    case SB_BOTTOM: return axis == 0 ? m_total.cx : m_total.cy;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return static_cast<int>(thumb);
    default: return position;
    }
}

LRESULT CScrollView::OnHScroll(WPARAM wParam, LPARAM)
{
    int x = ScrollAxis(0, LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
    ScrollToPosition(POINT{x, m_position.y});
    return 0;
}

LRESULT CScrollView::OnVScroll(WPARAM wParam, LPARAM)
{
    int y = ScrollAxis(1, LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
    ScrollToPosition(POINT{m_position.x, y});
    return 0;
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint)
{
    // A positive delta scrolls up: 120 gives -1 * 3 = -3 lines, or 60 pixels up when a line is 20.
    int lines = -delta / WHEEL_DELTA * 3;
    ScrollToPosition(POINT{m_position.x, m_position.y + lines * m_line.cy});
    return TRUE;
}
