// The skinned tab control: a standard tab control that can show its tabs as
// skinned buttons beside it in the same parent, lying over its tab row,
// which it cuts off with a window region. Pressing a button selects its tab
// and tells the parent; the button of the selected tab is the only checked
// one.
#pragma once

#include "gui/controls/UniButton.h"
#include "platform/mfc/CommonControls.h"

#include <memory>
#include <vector>

// Style flags.
constexpr unsigned ZQTC_BUTTONS = 0x1;         // tabs are shown as skinned buttons
constexpr unsigned ZQTC_BUTTON_CAPTIONS = 0x2; // buttons take the tab texts
constexpr unsigned ZQTC_PAINT_LAYOUT = 0x4;    // painting lays the buttons out and raises OnTabCtrlPaint

struct tagSZQTCButton {
    CString text;
    std::unique_ptr<CZQ_UniButton> button;
};

class CZQ_TabCtrlListener : public virtual CZQ_Listener {
public:
    // `area` is the client rectangle below the tab row.
    virtual void OnTabCtrlPaint(const CZQ_Sender&, CDC*, const RECT*) {}
};

class CZQ_TabCtrlListenerAccu : public CZQ_ListenerAccu {};

class CZQ_TabCtrl : public CTabCtrl, public CZQ_UniButtonListener, public CZQ_TabCtrlListenerAccu {
    DECLARE_DYNAMIC(CZQ_TabCtrl)
public:
    static constexpr DWORD EVENT_PAINT = 0x1;

    CZQ_TabCtrl() = default;
    ~CZQ_TabCtrl() override;

    // Tabs inserted before the buttons were asked for get theirs here.
    void SetStyleFlags(unsigned flags);
    unsigned GetStyleFlags() const { return m_styleFlags; }
    int InsertItem(int index, const char* text);
    int SetupTabButton(int index, UINT id, tagsZQBDescription* record);
    CZQ_UniButton* GetTabButton(int index) const;
    int FindTabButton(const void* object) const;
    int GetItemRect(int index, RECT* rect) const;
    void NotifyParent(int code);
    void UpdateButtonChecks(unsigned index, bool checkIt);

    void OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnButtonUp(const CZQ_Sender& sender, UINT keys, POINT* point) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool ButtonMode() const { return (m_styleFlags & ZQTC_BUTTONS) != 0; }
    void AddButtonRecord(size_t at, const char* text);
    int TabRowHeight() const;
    void LayOutButtons();

    bool m_regionSet = false;
    unsigned m_styleFlags = 0;
    std::vector<std::unique_ptr<tagSZQTCButton>> m_items;
    DWORD m_busy = 0;
};
