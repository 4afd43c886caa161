// The simple control: the static window under every self-painting skinned
// control. It keeps its own copy of the window's parent, position, size and
// text, current from the window's messages, reports their changes to the
// property-changed listeners, hands keys on to the parent and paints
// nothing itself.
#pragma once

#include "gui/core/ControlBase.h"
#include "platform/mfc/StandardControls.h"

// Property ids of the skinned controls besides those of the control base.
constexpr int ZQPROP_TEXT = 13;

class CZQ_SimpleControl : public CStatic, public CZQ_ControlBase {
    DECLARE_DYNAMIC(CZQ_SimpleControl)
public:
    CZQ_SimpleControl();
    ~CZQ_SimpleControl() override;

    conceptual::Property<CZQ_SimpleControl, CString, 3> TextValue;

    virtual int ShowControl(int showCommand);
    virtual CString GetTextValue() const;
    virtual void SetTextValue(CString text);

    CZQPoint<int> GetPosition() const override { return m_position; }
    void SetPosition(CZQPoint<int> position) override;
    CZQSize<int> GetSize() const override;
    void SetSize(CZQSize<int> size) override;
    EVisibility GetVisibility() const override;
    void SetVisibility(EVisibility visibility) override;
    CString GetText() const override { return TextValue.Get(); }
    void SetText(CString text) override;

    // The set-up flag of the control base: a control redraws only once set up.
    bool IsSetUp() const { return GetIsCreated() != 0; }
    virtual void MarkSetUp() { OnCreated(); }
    // The control id senders carry (-1 before set-up).
    int ControlId() const { return static_cast<int>(GetNotificationId()); }

    CWnd* GetParentWindow() const { return m_parent; }
    void SetParentWindow(CWnd* parent) { m_parent = parent; }
    const RECT& GetClientRectangle() const { return m_client; }
    void StoreClientRect(const RECT& client) { m_client = client; }
    bool IsInside(POINT point) const { return PtInRect(&m_client, point) != FALSE; }

    // Takes the dialog item over and brings its text and geometry along.
    bool SubclassItem(UINT id, CWnd* parent);
    // The window steps that the records of the self-painting controls share,
    // by the same option bits: take the item over (0x1) or create a window
    // of `windowClass` (0x2), add the extended style (0x4), move to the
    // rectangle (0x8). False when taking over or creating fails.
    bool ApplyWindowSteps(CWnd* parent, UINT id, DWORD options, DWORD style, const RECT& rect, DWORD styleEx,
                          const char* windowClass);
    // Refreshes parent, text, position and size from the window.
    void InitGeometry();
    static void MapScreenRectToParent(CWnd* window, RECT* rect);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Raises a property change with the control as sender and its id.
    void RaiseOwnPropertyChanged(int propertyId, bool withId);

private:
    CZQ_SimpleControl* m_textOwner = nullptr;
    CWnd* m_parent = nullptr;
    RECT m_client{};
    CZQPoint<int> m_position;
    CString m_text;
};
