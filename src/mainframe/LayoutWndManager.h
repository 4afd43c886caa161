// The one object that ties the main screen's windows to the layouts: it
// keeps every registered layout window, every layout read at start-up and
// the number of the active one. It applies a layout (creating missing
// windows, switching styles, calculating, moving, showing and hiding in a
// fixed order), switches layouts and their embedded and free variants,
// feeds every move back into the active layout and those linked to it, and
// saves the layouts at exit.
#pragma once

#include "mainframe/Layout.h"
#include "mainframe/LayoutWnd.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Creates a window class's layout window on demand.
struct _creationEntry {
    std::function<CLayoutWnd*()> create;
    _tLayoutWndID id = 0;
    UINT titleId = 0;
};

class CLayoutWndManager {
public:
    // The creation entries are the on-demand window classes (normally
    // the program's creation table).
    explicit CLayoutWndManager(std::vector<_creationEntry> creation = CreationTable());
    ~CLayoutWndManager();
    CLayoutWndManager(const CLayoutWndManager&) = delete;
    CLayoutWndManager& operator=(const CLayoutWndManager&) = delete;

    // Each on-demand window class fills its slot before the manager exists.
    static std::vector<_creationEntry>& CreationTable();

    bool LoadLayouts(_tLayoutNumber initialNumber);
    // Reads the layout list of one store; true when it read any layout.
    bool LoadLayoutList(DWORD store);
    CLayout* AddLayout(const _tLayoutPresetData& header);
    CLayout* FindLayout(_tLayoutNumber number);
    void SetLayoutForNumber(CLayout* layout, _tLayoutNumber number);
    CLayout* GetActiveLayout() { return FindLayout(m_currentNumber); }
    const std::vector<std::unique_ptr<CLayout>>& Layouts() const { return m_layouts; }

    _tLayoutWndID GetVisibleWindows();
    DWORD GetOptions();
    _tLayoutWndID GetMaximizedWindows();
    void SetVisibleWindows(_tLayoutWndID windows);
    bool GetLayoutRect(_tLayoutWndID id, RECT* rect, DWORD flags);

    _tLayoutNumber GetCurrentNumber() const { return m_currentNumber; }
    _tLayoutNumber GetPreviousNumber() const { return m_previousNumber; }
    _tLayoutNumber GetSavedLayoutNumber() const { return m_savedNumber; }
    void SetSavedLayoutNumber(_tLayoutNumber number) { m_savedNumber = number; }
    void SetCurrentLayout(_tLayoutNumber number);
    bool SelectLayoutVariant(const std::string& name);
    void ToggleLayoutWindows(_tLayoutWndID windows);
    bool HasModePartner();
    void ShowLayoutWindows(_tLayoutWndID windows, DWORD options, DWORD applyFlags, _tLayoutWndID maximize = 0,
                           _tLayoutWndID restore = 0);
    void Recalculate(bool force);

    void OnWindowRectChanged(_tLayoutWndID id, const RECT& rect, DWORD flags);
    void ReportWindowRect(_tLayoutWndID id, const RECT& rect, DWORD flags);
    DWORD SetFeedback(DWORD value);

    void RegisterWindow(CLayoutWnd* window);
    void UnregisterWindow(CLayoutWnd* window);
    bool IsRegistered(const CLayoutWnd* window) const;
    CLayoutWnd* FindLayoutWindow(_tLayoutWndID id) const;
    const std::vector<CLayoutWnd*>& Windows() const { return m_windows; }
    bool SetActiveFrameWindow(HWND window);
    CLayoutWnd* GetActiveFrameWindow() const { return m_activeFrame; }

    void SetStartup(bool startup) { m_startup = startup; }
    void UpdateStateFlags(DWORD set, DWORD clear) { m_stateFlags = set | (m_stateFlags & ~clear); }
    DWORD GetStateFlags() const { return m_stateFlags; }
    DWORD GetApplyFlags() const { return m_applyFlags; }
    bool IsBusy() const { return m_busy; }
    void SaveLayoutList(DWORD store);

private:
    CLayout* SwitchLayoutMode(_tLayoutWndID& windows, DWORD options);
    void CreateWindowsOnDemand(_tLayoutWndID windows, CLayout* layout);
    void PrepareWindowForLayout(CLayoutWnd* window, CLayout* layout, _tLayoutWndID windows, DWORD options,
                                bool maximized);
    void ShowWindowForLayout(CLayoutWnd* window, CLayout* layout, _tLayoutWndID windows, bool maximized);
    void LinkMaximizedStates(CLayout* active);
    void MoveToRects(CLayout* layout, const LayoutRectMap& rects, bool onlyVisible);

    std::vector<CLayoutWnd*> m_windows;
    std::vector<std::unique_ptr<CLayout>> m_layouts;
    std::map<_tLayoutNumber, CLayout*> m_numberMap;
    _tLayoutNumber m_currentNumber = LAYOUT_NUM_DEFAULT;
    _tLayoutNumber m_previousNumber = LAYOUT_NUM_DEFAULT;
    _tLayoutNumber m_savedNumber = LAYOUT_NUM_DEFAULT;
    std::map<_tLayoutWndID, _creationEntry> m_creation;
    CLayoutWnd* m_activeFrame = nullptr;
    bool m_startup = false;
    DWORD m_feedback = 1;
    DWORD m_stateFlags = 0;
    DWORD m_applyFlags = 0;
    bool m_busy = false;
};

// State flag: the window set or the number map changed since the last pass.
constexpr DWORD LAYOUT_STATE_CHANGED = 0x200;

// The application's manager; none before it exists and after it is gone.
CLayoutWndManager* GetLayoutManager();
void SetLayoutManager(CLayoutWndManager* manager);

_tLayoutWndID GetVisibleLayoutWindows();
DWORD GetCurrentLayoutOptions();
_tLayoutNumber GetCurrentLayoutNumber();
void SetCurrentLayout(_tLayoutNumber number);
bool SelectLayoutVariant(const std::string& name);
bool SelectOriginalPresetVariant();
_tLayoutNumber GetSavedLayoutNumber();
void SetSavedLayoutNumber(_tLayoutNumber number);
bool HasModePartner();
void ToggleLayoutMode();
void ReapplyCurrentLayout();
void ShowLayoutWindows(_tLayoutWndID windows, DWORD options, DWORD applyFlags, _tLayoutWndID maximize = 0,
                       _tLayoutWndID restore = 0);
DWORD SetLayoutFeedback(DWORD value);
void ReportLayoutWindowRect(_tLayoutWndID id, const RECT& rect, DWORD flags);
// The window that took the focus: its layout window shows the active-frame
// marker.
void SetActiveLayoutFrameWindow(HWND window);
