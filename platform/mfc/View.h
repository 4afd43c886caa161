// Views: the child window of a frame that shows a document (CView), and a
// view larger than its window with scroll bars (CScrollView).
#pragma once

#include "platform/mfc/Document.h"
#include "platform/mfc/Wnd.h"

class CFrameWnd;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Drawing: OnPaint prepares the DC and calls OnDraw.
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnPrepareDC(CDC* dc) { (void)dc; }
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    // Something in the document changed: redraw everything by default.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame) { (void)state, (void)frame; }

    // The view first, then its document.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override; // views are made on the heap and delete themselves

protected:
    friend class CDocument;
    friend class CFrameWnd;
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    LRESULT OnMouseActivate(WPARAM, LPARAM);

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    // MM_TEXT only: sizes are in pixels. Page and line default to a tenth
    // and a hundredth of the total.
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{0, 0}, SIZE line = SIZE{0, 0});
    CPoint GetScrollPosition() const { return m_position; }
    CSize GetTotalSize() const { return m_total; }
    void ScrollToPosition(POINT position);
    // Moves the DC's origin by the scroll position.
    void OnPrepareDC(CDC* dc) override;

protected:
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnHScroll(WPARAM wParam, LPARAM);
    LRESULT OnVScroll(WPARAM wParam, LPARAM);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void UpdateBars();
    // The new position of one axis for a scroll code.
    int ScrollAxis(int axis, UINT code, UINT thumb) const;

    CSize m_total{0, 0};
    CSize m_page{0, 0};
    CSize m_line{0, 0};
    CPoint m_position{0, 0};

    DECLARE_MESSAGE_MAP()
};
