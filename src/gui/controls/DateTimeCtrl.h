// The skinned date-time picker: a standard picker whose arrow strip can be
// covered by a skinned button that hands its clicks on to the picker, whose
// spin can be replaced by a skinned spin, and whose background and a custom
// non-client edge come from a skin picture drawn with borders. Listeners may
// take over the set-up of the button and of the spin.
#pragma once

#include "gui/controls/SpinButtonCtrl.h"
#include "gui/controls/UniButton.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/GdiObject.h"

constexpr DWORD ZQDTC_OPTION_NONE = 0x0;
constexpr DWORD ZQDTC_OPTION_CREATE = 0x1;
constexpr DWORD ZQDTC_OPTION_SUBCLASS = 0x2;
constexpr DWORD ZQDTC_OPTION_MOVEWINDOW = 0x4;

constexpr unsigned ZQDTC_FLAG_NONE = 0x0;
constexpr unsigned ZQDTC_FLAG_CUSTOMDROPDOWN = 0x1;
constexpr unsigned ZQDTC_FLAG_CUSTOMSPIN = 0x2;

// The template's record plus the window style fields it has no keys for.
struct tagsZQDTCDescription : tagsZQDateTimeTemplate {
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD styleEx = 0;
};

class CZQ_DateTimeCtrlListener : public virtual CZQ_Listener {
public:
    // True: the listener set the button (or the spin) up itself.
    virtual bool OnCreateDropDownButton(const CZQ_Sender&, CZQ_UniButton*, const tagsZQBDescription*) { return false; }
    virtual bool OnSkinSpin(const CZQ_Sender&, CZQ_SpinButtonCtrl*, const tagsZQSPDescription*) { return false; }
};

// One dispatch mark for both events; each stops at the first listener
// that answers true.
class CZQ_DateTimeCtrlListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_CREATEDROPDOWN = 0x1, EVENT_SKINSPIN = 0x2;
    bool FireCreateDropDownButton(const CZQ_Sender& sender, CZQ_UniButton* button, const tagsZQBDescription* record);
    bool FireSkinSpin(const CZQ_Sender& sender, CZQ_SpinButtonCtrl* spin, const tagsZQSPDescription* record);

private:
    DWORD m_busy = 0;
};

class CZQ_DateTimeCtrl : public CDateTimeCtrl, public CZQ_DateTimeCtrlListenerAccu, public CZQ_UniButtonListener {
    DECLARE_DYNAMIC(CZQ_DateTimeCtrl)
public:
    static constexpr UINT kDropDownId = 101;

    CZQ_DateTimeCtrl();
    ~CZQ_DateTimeCtrl() override;

    bool Setup(const tagsZQDTCDescription* record);
    bool Init(unsigned flags, const tagsZQBDescription* dropDown, const tagsZQSPDescription* spin);
    void SetFont(const LOGFONT* font, BOOL redraw);
    bool SetBackground(CZQ_DIB* source, const tagsZQGUIGenericOptions* options);
    // Returns the previous widths.
    RECT SetNonClientEdge(const RECT* widths);
    // The strip of the picker's arrow: the client area's right side, as wide
    // as a vertical scroll bar.
    RECT GetDropDownRect() const;

    unsigned GetDateTimeFlags() const { return m_flags; }
    CZQ_UniButton* GetDropDownButton() { return &m_button; }
    CZQ_SpinButtonCtrl* GetSpin() { return &m_spin; }
    RECT GetNonClientEdge() const { return m_edge; }

    // The drop-down button's presses, handed on to the picker's arrow.
    void OnButtonDown(const CZQ_Sender&, UINT keys, POINT* point) override;
    void OnButtonUp(const CZQ_Sender&, UINT keys, POINT* point) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateDropDownButton(const tagsZQBDescription* record);
    bool SkinSpin(const tagsZQSPDescription* record);
    bool DrawBackground(HDC dc, const RECT& target, const RECT& margins) const;
    void PaintNonClientEdge();

private:
    bool HasEdge() const { return m_edge.left || m_edge.top || m_edge.right || m_edge.bottom; }
    void ForwardButton(UINT message, UINT keys, const POINT* point);

    unsigned m_flags = 0;
    CZQ_UniButton m_button;
    CZQ_SpinButtonCtrl m_spin;
    CFont m_font;
    RECT m_edge{};
    CZQ_DIB m_background;
    tagsZQGUIGenericOptions m_options;
};
