// One window layout: which main-screen windows it shows, whether they are
// docked into the main frame or float, and one record per window with its
// alignment rules, size limits, default and stored rectangles. Rectangles
// are client areas in screen coordinates. The defaults come from the skin's
// surface.ini, the user's changes from the program ini.
#pragma once

#include "mainframe/LayoutDependencyGraph.h"
#include "mainframe/LayoutSettings.h"

#include "platform/user/WindowData.h"

#include <memory>
#include <set>
#include <string>

class CLayoutWnd;
class CLayoutWndManager;
class CLayoutCalculator;
class CLayoutDock;

using LayoutRectMap = std::map<_tLayoutWndID, RECT>;

// Flags of the rectangle getters.
constexpr DWORD LAYOUT_RECT_FIT_ASPECT = 0x1;  // correct to the aspect of the rectangle passed in
constexpr DWORD LAYOUT_RECT_RAW = 0x2;         // skip the layout window's conversions
constexpr DWORD LAYOUT_RECT_PREVIOUS = 0x4;    // previousPosition instead of position
constexpr DWORD LAYOUT_RECT_WORK_AREA = 0x100; // the work area of the result's monitor
constexpr DWORD LAYOUT_RECT_CLIENT = 0x400;    // client coordinates of the parent for child windows
// Flags of StoreWindowRect.
constexpr DWORD LAYOUT_STORE_RAW = 0x2;
constexpr DWORD LAYOUT_STORE_PREVIOUS = 0x4;
constexpr DWORD LAYOUT_STORE_SNAPSHOT = 0x8;
constexpr DWORD LAYOUT_STORE_SNAPSHOT_ALL = 0x10;
constexpr DWORD LAYOUT_STORE_WINDOW_RECT = 0x20; // snapshots: the window's present rectangle
constexpr DWORD LAYOUT_STORE_MAXIMIZED_TOO = 0x80;
constexpr DWORD LAYOUT_STORE_BEFORE_FIRST = 0x200;
constexpr DWORD LAYOUT_STORE_CLIENT = 0x400;

class CLayout {
public:
    explicit CLayout(CLayoutWndManager* manager);
    virtual ~CLayout();
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    bool LoadFromPresetData(const _tLayoutPresetData& data);
    bool UpdateFromPresetData(const _tLayoutPresetData& data);
    bool CopyFrom(const CLayout& other, const char* name, const char* displayName);
    bool IsNameUnique(const std::string& name) const;

    const std::string& GetName(bool display = false) const { return display ? m_displayName : m_name; }
    DWORD GetOptions() const { return m_options; }
    void SetOptions(DWORD options) { m_options = options; }
    void SetOptionsKeepingMode(DWORD options);
    _tLayoutNumber GetNumber() const { return m_number; }
    _tLayoutWndID GetVisibleWindows() const { return m_visibleWindows; }
    bool SetVisibleWindows(_tLayoutWndID windows);
    _tLayoutWndID GetAllowedWindows() const { return m_allowedWindows; }
    const std::string& GetOriginalPreset() const { return m_originalPreset; }
    CLayoutWndManager* GetManager() const { return m_manager; }
    CLayoutDock* GetDock() const { return m_dock.get(); }
    bool WasCalculated() const { return m_wasCalculated; }
    bool IsLoaded() const { return m_isLoaded; }

    bool GetWindowInfo(_tLayoutWndID id, _tLayoutWindowInfo* info) const;
    void SetWindowInfo(_tLayoutWindowInfo info);
    bool ResetWindowInfo(_tLayoutWndID id);
    DWORD GetWindowFlags(_tLayoutWndID id) const;
    void SetWindowFlags(_tLayoutWndID id, DWORD flags);
    _tLayoutWndID GetMaximizedWindows() const;
    _tLayoutWndID GetAlwaysMaximizedWindows() const;
    void SetMaximizedWindows(_tLayoutWndID windows);
    const LayoutInfoMap& WindowInfos() const { return m_windowInfos; }

    bool OnWindowRegistered(_tLayoutWndID id);
    void OnWindowUnregistered(CLayoutWnd* window);
    bool BuildDependencies(_tLayoutWndID id);
    CLayoutDependencyGraph& Dependencies() { return m_dependencies; }
    // Rules refused because their references would close a cycle.
    bool IsRuleRefused(_tLayoutWndID id, int index) const { return m_refusedRules.count({id, index}) != 0; }

    bool GetWindowRect(_tLayoutWndID id, RECT* rect, DWORD flags) const;
    bool GetDefaultRect(_tLayoutWndID id, RECT* rect, DWORD flags) const;
    bool GetMinSize(_tLayoutWndID id, SIZE* size, DWORD flags) const;
    bool GetMaxSize(_tLayoutWndID id, SIZE* size, DWORD flags) const;
    void StoreWindowRect(_tLayoutWndID id, RECT rect, DWORD flags);
    void StorePreviousPosition(_tLayoutWndID id, DWORD flags);
    void StorePreviousPositions(DWORD flags);
    bool GetWindowOwnRect(_tLayoutWndID id, RECT* rect, int mode) const;

    virtual std::unique_ptr<CLayoutCalculator> CreateCalculator();
    DWORD Calculate(LayoutRectMap* result, DWORD calcFlags, CLayout* other, _tLayoutWndID maximized);
    RECT GetRequiredRect();

    bool IsWindowShown(const CLayoutWnd* window) const { return m_shownWindows.count(window) != 0; }
    void MarkWindowShown(const CLayoutWnd* window) { m_shownWindows.insert(window); }
    CLayoutWnd* GetDefaultFocusWindow() const;
    bool FocusDefaultWindow() const;
    bool IsZOrderDone() const { return m_zOrderDone; }
    void SetZOrderDone(bool done) { m_zOrderDone = done; }

    // Header and windows into the program ini.
    bool Save() const;
    // What the program keeps of one window (position, flags, states), beside
    // its defaults; false when the layout holds no info for it.
    bool SaveWindowInfo(DWORD store, _tLayoutWndID id) const;
    // The window section of this layout in a store, over the current infos.
    bool ReadWindowInfo(const LayoutValueReader& read, _tLayoutWndID id, LayoutInfoMap& target, DWORD mode) const;

private:
    CLayoutWnd* LayoutWindowOf(_tLayoutWndID id) const;
    const _tLayoutWindowInfo* CurrentInfo(_tLayoutWndID id) const;
    bool IsAllowed(_tLayoutWndID id) const { return (m_allowedWindows & id) != 0; }
    bool GetSizeLimit(_tLayoutWndID id, SIZE* size, DWORD flags, bool minimum) const;

    _tLayoutWndID m_origVisibleWindows = 0;
    DWORD m_origOptions = 0;
    _tLayoutWndID m_visibleWindows = 0;
    DWORD m_options = 0;
    std::string m_name;
    std::string m_displayName;
    std::string m_originalPreset;
    _tLayoutNumber m_number = LAYOUT_NUM_BURN_DVDAUDIO;
    LayoutInfoMap m_windowInfos;
    LayoutInfoMap m_defaultWindowInfos;
    bool m_isLoaded = false;
    CLayoutWndManager* m_manager = nullptr;
    bool m_wasCalculated = false;
    std::string m_fallbackCalculator;
    std::map<_tLayoutWndID, bool> m_preparedWindows;
    CLayoutDependencyGraph m_dependencies;
    std::set<std::pair<_tLayoutWndID, int>> m_refusedRules;
    _tLayoutWndID m_allowedWindows = 0;
    _tLayoutWndID m_defaultFocus = 0;
    std::unique_ptr<CLayoutDock> m_dock;
    FILETIME m_timeStamp{};
    bool m_zOrderDone = false;
    uint16_t m_version = 2;
    std::set<const CLayoutWnd*> m_shownWindows;
};

// Helpers of the layout code.
// The monitor's information copied to the caller; false without monitor or
// record, or when the query fails.
bool GetMonitorInfoCopy(HMONITOR monitor, MONITORINFO* info);
bool MoveRectToMonitor(const RECT& reference, RECT* rect);
struct DisplayMonitor;
// The display nearest to the primary monitor's work area other than the
// primary; false with one monitor.
bool FindSecondaryMonitor(DisplayMonitor* monitor);
