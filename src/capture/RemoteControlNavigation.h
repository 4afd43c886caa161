// Moving the focus of a dialog with a remote control or the arrow keys:
// the dialog's navigable controls with their screen rectangles, each
// control's nearest neighbour in the four directions, and the moves along
// them, first inside edit fields, list boxes and lists, then to the next
// control that can take the focus. CRemoteControlDialog puts it on a dialog.
#pragma once

#include "editing/MaintenanceServices.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

// Kinds of a navigation entry.
constexpr uint32_t NAV_NO_NEIGHBOURS = 0x1; // reachable, but no neighbours are computed for it
constexpr uint32_t NAV_KIND_MASK = 0xFF00;
constexpr uint32_t NAV_PLAIN = 0x000;
constexpr uint32_t NAV_SPECIAL_LIST = 0x100;
constexpr uint32_t NAV_CUSTOM = 0x200; // an entry of the derived dialog
constexpr uint32_t NAV_EDIT = 0x300;
constexpr uint32_t NAV_LIST_BOX = 0x400;

// Commands of the remote control.
constexpr int REMOTE_BACK = 16;
constexpr int REMOTE_LEFT = 17;
constexpr int REMOTE_RIGHT = 18;
constexpr int REMOTE_UP = 19;
constexpr int REMOTE_DOWN = 20;
constexpr int REMOTE_OK = 29;

// Posted to the dialog with the id of the control the remote control moved the focus to.
constexpr UINT WM_REMOTE_FOCUS_MOVED = 2077;

enum class NavDirection { Left = 0, Right = 1, Up = 2, Down = 3 };

struct NavTarget {
    int id = -1;
    uint32_t kind = NAV_PLAIN;
    HWND dialog = nullptr;
};

struct NavEntry {
    int id = -1;
    uint32_t kind = NAV_PLAIN;
    HWND dialog = nullptr;
    NavTarget neighbours[4]; // by NavDirection
    NavTarget alternative;   // where the control may also be reached
    RECT rect{};             // screen coordinates

    NavTarget& Neighbour(NavDirection direction) { return neighbours[int(direction)]; }
    const NavTarget& Neighbour(NavDirection direction) const { return neighbours[int(direction)]; }
};

// How a neighbour is chosen: 1 among controls overlapping the band across
// the direction, 2 among those lying more along the direction than across
// it, 3 the nearest centre. Mode 1 sets all four neighbours; 2 and 3 only
// those still unset.
void FindNeighbourControls(std::vector<NavEntry>& entries, size_t index, int mode);
// Modes 1, 2 and 3 in turn for every entry that takes neighbours.
void ComputeAllNeighbours(std::vector<NavEntry>& entries);

// Set once remote-control input reached a dialog.
bool WasRemoteInputSeen();

// The navigation of one dialog; the dialog class supplies its window and
// its cancel, and may take over commands, lists and entries of its own.
class CRemoteControlNavigator : public CRemoteControlConsumer {
public:
    void OnRemoteControlCommand(int command, int phase) override;

    // Hooks of the derived dialog.
    virtual int OnRemoteCommand(int command, int phase);
    virtual void FocusInitialControl();
    // False when the dialog is not shown.
    virtual bool BuildNavigationEntries();
    virtual CWnd* GetCurrentControl();
    virtual void EnterCustomEntry(const NavEntry& entry);
    virtual bool CanEnterCustomEntry(HWND dialog);
    virtual bool CanEnterList(CWnd* list);
    virtual void OnListOk(CWnd* list);
    virtual bool ListLeft(CWnd* list);
    virtual bool ListRight(CWnd* list);
    virtual bool ListDown(CWnd* list);
    virtual bool ListUp(CWnd* list);
    virtual bool ListEnterFromTop(CWnd* list);
    virtual bool ListEnterFromBottom(CWnd* list);
    virtual bool ListEnterFromRight(CWnd* list);
    virtual bool ListEnterFromLeft(CWnd* list);

    void AddEntry(int id, const RECT& rect, HWND dialog, uint32_t kind);
    const NavEntry* FindEntry(int id, HWND parent) const;
    void Move(NavDirection direction);
    const std::vector<NavEntry>& Entries() const { return m_entries; }

    // The derived dialog marks a shown popup menu, adds child dialogs whose
    // controls are navigable and lists navigated as a whole; a changed
    // layout clears the ready flag.
    bool menuOpen = false;
    bool entriesReady = false;
    bool digits = false;
    std::vector<CWnd*> subDialogs;
    std::vector<CWnd*> specialLists;

protected:
    CRemoteControlNavigator() = default;
    ~CRemoteControlNavigator() = default;

    virtual HWND NavigatedWindow() const = 0;
    virtual void CancelFromRemote() = 0;

    // Message handling shared by the dialog classes: true when the message
    // was taken, with its result.
    bool PreTranslateForRemote(const MSG* msg);
    bool HandleRemoteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // After the base handled the message.
    void AfterRemoteMessage(UINT message, WPARAM wParam);

private:
    bool PrepareNeighbours();
    bool IsDialogActive() const;
    void WalkTabOrder(HWND dialog, HWND alternative);
    CWnd* FocusedSpecialList() const;
    bool IsSpecialList(HWND window) const;
    bool MoveInside(const NavEntry& entry, NavDirection direction);
    bool TryEnter(const NavEntry& entry, NavDirection direction);
    void TakeFocus(HWND control, int id, HWND dialog);

    std::vector<NavEntry> m_entries;
    bool m_focusAfterPaint = false;
    int m_lastFocusedId = 0;
};
