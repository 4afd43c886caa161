// Drop-down panels: a skinned dialog opened next to a control (its opener),
// in a fading pop-up that closes as soon as another window is activated.
// The container listens to the opener, places and shows the pop-up, turns
// the content dialog's commands into events for its listeners and reports
// the content's controls. Containers may be nested: a pop-up of a child
// container does not close its parent's.
#pragma once

#include "gui/controls/DropDownContainerOpener.h"
#include "gui/dialogs/BeautyDialogDesigner.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CWnd;
class CZQ_BeautyDialog;
class CZQ_DropDownDialog;

class CZQ_DropDownContainerListener : public virtual CZQ_Listener {
public:
    // True to close the drop-down.
    virtual bool OnCommand(const CZQ_Sender&, int) { return true; }
    virtual void OnOpened(const CZQ_Sender&, int) {}
    virtual void OnContentLayout(const CZQ_Sender&, CZQ_BeautyDialog*) {}
    virtual void OnContentControl(const CZQ_Sender&, CZQ_BeautyDialog*, int) {}
};

class CZQ_DropDownContainerListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_OPENED = 0x1;
    static constexpr DWORD EVENT_COMMAND = 0x2;
    static constexpr DWORD EVENT_LAYOUT = 0x4;
    static constexpr DWORD EVENT_CONTROL = 0x8;

    // True when every listener answered true (also with none).
    bool DispatchCommand(const CZQ_Sender& sender, int value);
    void DispatchOpened(const CZQ_Sender& sender);
    void DispatchContentLayout(const CZQ_Sender& sender, CZQ_BeautyDialog* dialog);
    void DispatchContentControl(const CZQ_Sender& sender, CZQ_BeautyDialog* dialog, int controlId);
    // While suspended every event is dropped.
    void SuspendEvents(bool suspend) { m_suspended = suspend; }

private:
    DWORD m_busy = 0;
    bool m_suspended = false;
};

// Opening modes and how the pop-up shows.
constexpr DWORD ZQDDC_OPEN_ON_HOVER = 0x1;
constexpr DWORD ZQDDC_OPEN_ON_PRESS = 0x2;
constexpr DWORD ZQDDC_FADE_IN = 0x4;
constexpr DWORD ZQDDC_OPAQUE = 0x8;

// Where the pop-up goes against the opener.
constexpr int ZQDDC_LEFT_TOP = 0;
constexpr int ZQDDC_RIGHT_TOP = 1;
constexpr int ZQDDC_ABOVE_LEFT = 2;
constexpr int ZQDDC_ABOVE_RIGHT = 4;
constexpr int ZQDDC_BELOW_LEFT = 8;
constexpr int ZQDDC_BELOW_RIGHT = 16;

// The pop-up's rectangle for an opener rectangle, a content size and a gap.
RECT PlaceDropDown(const RECT& opener, SIZE content, int placement, int gap);

class CZQ_DropDownContainer : public CZQ_DropDownContainerListenerAccu,
                              public IZQ_DropDownContainerOpenerListener,
                              public CZQ_BeautyDialogDesignerListener {
public:
    CZQ_DropDownContainer();
    ~CZQ_DropDownContainer() override;
    CZQ_DropDownContainer(const CZQ_DropDownContainer&) = delete;
    CZQ_DropDownContainer& operator=(const CZQ_DropDownContainer&) = delete;

    bool Create(CWnd* owner, int userValue, bool createPopup);
    bool SetOpener(CZQ_ListenerAccu* opener);
    CZQ_DropDownContainerOpener* ReleaseOpener();
    // Forgets the opener without leaving its listener list (the opener may be gone).
    void ForgetOpener()
    {
        m_openerList = nullptr;
        m_opener = nullptr;
    }
    CZQ_DropDownContainerOpener* GetOpener() const { return m_opener; }
    // A dialog made by the user with the pop-up as its parent window.
    bool SetContentDialog(CZQ_BeautyDialog* dialog);
    bool LoadContentDialog(const char* folder, const char* file, UINT templateId);
    void ReportContentControls(CZQ_BeautyDialog* dialog);
    // A WM_COMMAND of the content with this id and notification code
    // becomes the command event with the value.
    void RegisterCommand(std::pair<int, int> valueAndCode, int commandId);
    void SetPlacement(int placement, int gap);
    void SetFlags(DWORD flags);
    DWORD GetFlags() const { return m_flags; }
    int GetUserValue() const { return m_userValue; }
    CZQ_BeautyDialog* GetPopupDialog() const;
    CZQ_DropDownDialog* GetPopupWindow() const { return m_popup.get(); }
    void ShowPopup(bool show);
    bool ComputePopupRect(RECT* rect);

    // ---- nesting ----
    void AddChildContainer(std::unique_ptr<CZQ_DropDownContainer> child);
    CZQ_DropDownContainer* GetParentContainer() const { return m_parent; }
    void ActivateRootOwner();
    void HidePopupsUpTo(HWND window);
    void ShowChildPopups(int showCommand);
    bool IsChildPopup(HWND window) const;

    // ---- the opener's events ----
    void OnOpenerPressed(const CZQ_Sender& sender, int) override;
    void OnOpenerMouseMove(const CZQ_Sender& sender, int) override;

    // ---- the content dialog's designer ----
    void OnDialogSectionRead(CZQ_Sender*, tagsZQBDDDialogDesc*, CZQIniFileReader*) override;
    bool OnDialogWindowProc(CZQ_Sender*, LRESULT*, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EnsurePopup();
    void WatchContent(CZQ_BeautyDialog* dialog);
    CZQ_Sender Sender() { return CZQ_Sender(this, 0); }

    CWnd* m_owner = nullptr;
    CZQ_ListenerAccu* m_openerList = nullptr;
    CZQ_DropDownContainerOpener* m_opener = nullptr;
    std::unique_ptr<CZQ_DropDownDialog> m_popup;
    DWORD m_flags = ZQDDC_OPEN_ON_HOVER | ZQDDC_FADE_IN;
    int m_placement = ZQDDC_BELOW_LEFT;
    int m_gap = 0;
    int m_userValue = 0;
    CZQ_DropDownContainer* m_parent = nullptr;
    std::vector<std::unique_ptr<CZQ_DropDownContainer>> m_children;
    std::map<int, std::pair<int, int>> m_commands; // id -> (event value, notification code)
};
