// The video performance monitor: the tree of performance timers beside a
// list of their figures (average, maximum, minimum, last and share of the
// measurement period), refreshed by a timer, with buttons to reset, disable
// and choose which timers exist; and the frame that holds tree and list.
#pragma once

#include "core/PerformanceTimers.h"
#include "diagnostics/DebugDialog.h"
#include "platform/mfc/CommonControls.h"

class CVideoEngineOptionsDialog;

// A tree at the left and a list at the right of a movable split.
class CTreeListFrame : public CWnd {
public:
    bool CreateFrame(CWnd* parent, const RECT& rect, UINT id);
    CTreeCtrl& GetTree() { return m_tree; }
    CListCtrl& GetList() { return m_list; }

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Place(int cx, int cy);
    CTreeCtrl m_tree;
    CListCtrl m_list;
    int m_split = -1; // the tree's width; -1: a third of the frame
    bool m_dragging = false;
};

constexpr UINT WM_PERFTIMER_CREATED = 0x0400 + 1;
constexpr UINT kPerformanceUpdateTimer = 1654;
constexpr int kDefaultPerformanceUpdatePeriod = 500;

class CPerformanceDialog : public CZQ_DebugDialog {
public:
    explicit CPerformanceDialog(CWnd* parent);
    ~CPerformanceDialog() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Rebuilds the list from the visible tree items.
    void FillList();
    CTreeListFrame& GetFrame() { return m_frame; }
    int GetUpdatePeriod() const { return m_updatePeriod; }
    void ForgetOptionsDialog() { m_options = nullptr; }
    CVideoEngineOptionsDialog* GetOptionsDialog() const { return m_options; }

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void PostNcDestroy() override;
    LRESULT OnTimerCreated(WPARAM wParam, LPARAM lParam);
    void OnReset();
    void OnDisable();
    void OnSetPeriod();
    void OnAll();
    void OnDynamicAdd();
    void OnVideoEngineOptions();
    DECLARE_MESSAGE_MAP()

private:
    void BuildTree();
    void InsertNode(PerformanceTimerNode* node, HTREEITEM parent, int depth);
    HTREEITEM FindItem(HTREEITEM from, const PerformanceTimerNode* node);
    void StartUpdates();
    void NewPeriod();
    void LayoutControls(int cx, int cy);

    CTreeListFrame m_frame;
    int m_updatePeriod = kDefaultPerformanceUpdatePeriod;
    DWORD m_periodStart = 0;
    CVideoEngineOptionsDialog* m_options = nullptr;
};

// Opens the monitor (parent: the given window or the main window) or
// closes the open one.
void TogglePerformanceDialog(CWnd* parent);
bool IsPerformanceDialogOpen();
// The open monitor hears of a new timer (a posted message); at exit it goes
// without the user closing it, so it opens again at the next start. Both do
// nothing while no monitor is open.
void PostCreatedTimerToMonitor(PerformanceTimerNode* node);
void CloseOpenPerformanceMonitor();
CPerformanceDialog* GetPerformanceDialog();
