// The curve editor's tool chooser: a small borderless modal popup with a
// row of up to ten picture buttons (pen, pen with magnet, eraser). The
// caller fills an options record, the popup runs from its constructor, and
// the record carries which buttons are checked back.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <string>

struct FreehandToolOptions {
    static constexpr int kMaxButtons = 10;
    COLORREF background = 0;
    int16_t spacing = 0, buttonSize = 0, margin = 0;
    int32_t x = 0, y = 0; // the popup's centre on the screen in; its top left corner out
    int32_t groups[kMaxButtons] = {};
    int32_t buttonCount = 0;
    bool checked[kMaxButtons] = {};
    std::string pressedPictures[kMaxButtons], normalPictures[kMaxButtons];
};

// A two-state check button drawn from a normal and a pressed picture,
// stretched over the button (a plain face where a picture file is missing); a click toggles it and tells
// the parent with BN_CLICKED, a right click with kToolRightClicked.
class FreehandToolButton : public CWnd {
public:
    static constexpr WORD kToolRightClicked = 2;
    ~FreehandToolButton() override;
    void SetPictures(const std::string& normal, const std::string& pressed);
    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked; }

protected:
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Tell(WORD code);
    bool m_checked = false;
    HBITMAP m_normal = nullptr, m_pressed = nullptr;
};

class CYJ_Freehand_MouseModeDialog : public CDialog {
public:
    static constexpr UINT kTemplate = 1117;
    static constexpr UINT kFirstButton = 2266;
    // With options, clamps the button count to 0..10 and runs modally at once.
    CYJ_Freehand_MouseModeDialog(CWnd* parent, FreehandToolOptions* options);
    ~CYJ_Freehand_MouseModeDialog() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The template of ten buttons 2266..2275 in a borderless popup, registered
    // once; the program ships no dialog resource for it.
    static void RegisterTemplate();

protected:
    void OnButton(UINT id);
    void OnButtonRightClick(UINT) { OnOK(); }
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    DECLARE_MESSAGE_MAP()

private:
    FreehandToolButton m_buttons[FreehandToolOptions::kMaxButtons];
    FreehandToolOptions* m_options;
    HBRUSH m_brush = nullptr;
};
