// The scroll view: one content window shown on a canvas that clips it, with
// a horizontal and a vertical skinned scroll bar from the view's own layout
// moving the content inside the canvas. It shows only the bars needed,
// switches its layout between four rule sets accordingly (both bars, the
// vertical only, the horizontal only, none), keeps the bars in step with
// the sizes of canvas and content, and keeps the content's far edge in
// place when the canvas grows.
#pragma once

#include "gui/controls/ScrollBar.h"
#include "gui/controls/Static.h"
#include "gui/dialogs/BeautyDialog.h"

#include <string>

// Where the view's content lives: a skinned static that clips it.
class ScrollViewCanvas : public CZQ_Static {
public:
    CWnd* content = nullptr;
    RECT lastRect{}; // in the view's client coordinates, at the last size event
    int canvasId = 0;
    CZQ_ScrollBar* horizontalBar = nullptr;
    CZQ_ScrollBar* verticalBar = nullptr;
    bool busy = false;
};

struct ScrollViewLoadRequest {
    std::string layoutPath;
    CWnd* content = nullptr;
};

// The rule sets of the view's layout by the bars shown.
enum ScrollViewRuleSet : int {
    kScrollViewBothBars = 0,
    kScrollViewVerticalBar = 1,
    kScrollViewHorizontalBar = 2,
    kScrollViewNoBar = 3,
};

class CZQ_ScrollView : public CZQ_BeautyDialog,
                       public CZQ_ScrollBarListener,
                       public CZQ_BeautyDialogDesignerListener,
                       public CZQPropertyChangedListener {
public:
    explicit CZQ_ScrollView(CWnd* parent);
    ~CZQ_ScrollView() override;

    bool LoadLayout(const ScrollViewLoadRequest& request);
    bool SetContent(CWnd* content);
    CWnd* GetContent() const { return m_canvas.content; }
    void UpdateScrollBars(bool applyLayout);

    ScrollViewCanvas& GetCanvas() { return m_canvas; }
    CZQ_ScrollBar* GetHorizontalBar() const { return m_canvas.horizontalBar; }
    CZQ_ScrollBar* GetVerticalBar() const { return m_canvas.verticalBar; }

    // ---- events ----
    void OnScrollBarPositionChanged(const CZQ_Sender& sender, SCROLLINFO* info) override;
    void OnCreateUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect, bool create,
                                CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templ, const RECT& rect,
                               bool create, HWND* window, int* id, CZQControlTemplateCacheEntry* entry) override;
    void OnDialogWindowPosChanging(CZQ_Sender* sender, WINDOWPOS* pos) override;
    void OnPropertyChanged(CZQ_Sender* sender, int propertyId) override;

private:
    bool IsOwnDesigner(const CZQ_Sender* sender) const;
    CZQ_BeautyDialog* ContentDialog() const;
    RECT CanvasRectInView() const;
    RECT ContentRectInCanvas() const;
    void MoveContent(POINT origin);
    void OnCanvasGrown(const RECT& canvas);
    void ApplyLayoutManager();

    ScrollViewCanvas m_canvas;
};
