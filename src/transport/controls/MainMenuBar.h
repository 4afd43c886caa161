// The row of main-menu buttons behaving like a menu bar. The main frame has
// no system menu bar: its menus open below skinned buttons. While one menu
// is open, Left and Right (and the mouse) move to the neighbouring button's
// menu; a lone Alt highlights the buttons for the keyboard; Escape and
// clicks end it. The tracking runs in the main frame's timer while the
// popup's own loop runs, so it reads the asynchronous key state and the
// cursor position rather than messages.
#pragma once

#include "platform/user/UserTypes.h"
#include "platform/win32/Types.h"

#include <memory>
#include <vector>

class CWnd;

struct tagSZQMainMenuButton {
    int32_t controlId;   // a descendant of the main frame
    int32_t number;      // the main frame's own value; the bar does not use it
    int32_t opensMenu;   // 1: a click opens a popup, which the main frame shows pressed
    int32_t highlighted; // highlighted for keyboard selection
};

// After a key used inside a menu, the arrows wait this long before they switch menus.
constexpr DWORD kMenuBarKeyDelayMs = 500;

class CMainMenuBar {
public:
    CMainMenuBar() = default;
    ~CMainMenuBar();
    CMainMenuBar(const CMainMenuBar&) = delete;
    CMainMenuBar& operator=(const CMainMenuBar&) = delete;

    void AddMainMenuButton(int32_t controlId, int32_t number, int32_t opensMenu);
    // The main frame calls it with the button's id when a main-menu button
    // is used, and with 0 after its menu has closed; then a pending
    // neighbour's menu opens.
    void OpenMenu(int32_t controlId);
    void SetOpenPopup(HMENU popup) { m_openPopup = popup; }
    // One step of the main frame's timer while a main-menu popup is shown.
    void TrackMenuBar();
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    void OnActivateApp(bool active);

    void SetHighlight(int index);
    int GetHighlighted() const;
    void HighlightAt(int x, int y);
    int FindButton(int32_t controlId) const;
    CWnd* GetVisibleButton(int index) const;
    int NextVisibleButton(int index, bool forward) const;

    int GetCurrent() const { return m_current; }
    int GetPending() const { return m_pending; }
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    const tagSZQMainMenuButton& GetButton(int index) const { return *m_buttons[static_cast<size_t>(index)]; }

private:
    bool CurrentOpensMenu() const;
    void SwitchTo(int target);

    std::vector<std::unique_ptr<tagSZQMainMenuButton>> m_buttons;
    int m_current = -1;
    int m_pending = -1;
    DWORD m_keyPressTime = 0;
    int m_keyRepeat = 0; // 0 idle, 1 first step done, 2 repeating
    POINT m_lastCursor{};
    HMENU m_openPopup = nullptr;
    UINT m_menuSelectFlags = 0;
    bool m_topPopup = false;
};

// Called first from the main frame's PreTranslateMessage; 1 consumes the message.
int FilterMenuBarMessage(CMainMenuBar& bar, const MSG* message);

// A button of either control family: highlighted for the keyboard, or shown
// pressed. Any other window (or none) is left alone.
void SetButtonHighlight(CWnd* window, bool on);
void RedrawButtonControl(CWnd* window, bool pressed);
