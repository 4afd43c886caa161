// Two small owner-drawn push buttons of the older dialogs: a 3D button with
// an icon or bitmap and a word-wrapped caption that toggles on clicks, and a
// flat button with a 16 x 16 icon and a one-pixel frame. Also the holder of
// a control's information text.
#pragma once

#include "platform/mfc/String.h"
#include "transport/controls/ColorButton.h"

#include <cstdint>

class CBitButton : public CColorButton {
public:
    CBitButton();
    ~CBitButton() override;
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // A coordinate of -1 replaced by the centred one for an image of that
    // size in the client area.
    CPoint GetCentredPosition(CPoint position, int width, int height);

    HICON m_icon = nullptr;             // owned
    HBITMAP m_bitmap = nullptr;         // owned
    HBITMAP m_disabledBitmap = nullptr; // owned
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    int32_t m_autoLayout = 1;
    int32_t m_imageMargin = 4;
    int32_t m_textMargin = 8;
    CPoint m_imagePosition{0, 0}; // used without the automatic layout
    CPoint m_textPosition{0, 0};
    int32_t m_frameWidth;
    COLORREF m_buttonFace = RGB(192, 192, 192);
    int32_t m_defaultFrame = 0;
    int32_t m_checked = 0;
    int32_t m_noToggle = 0;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

    DECLARE_MESSAGE_MAP()

private:
    void DrawImage(HDC dc, const RECT& client, bool disabled, bool captioned, int pressedOffset);
    void DrawCaption(HDC dc, const RECT& client, const CString& caption, int pressedOffset);
    void DrawFocus(HDC dc, const DRAWITEMSTRUCT& item);

    UINT m_lastAction = 0;
    UINT m_lastState = 0;
};

// Style bits of the flat button.
constexpr DWORD kOwnerDrawnFrame = 0x1;
constexpr DWORD kOwnerDrawnIcon = 0x2; // draws its icon and owns it

class COwnerDrawnButton : public CButton {
public:
    enum FrameMode { FollowPressed = 0, AlwaysSunken = 1, AlwaysRaised = 2 };

    COwnerDrawnButton();
    ~COwnerDrawnButton() override;
    // Only with kOwnerDrawnIcon: the old icon is destroyed, the new one kept.
    void SetIcon(HICON icon);
    // The checked state (1 or 2 count as checked) drawn as a pressed button;
    // a change repaints at once.
    void SetChecked(int state);
    bool IsChecked() const { return m_checked; }
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void DrawIcon(HDC dc, const RECT& item);
    void DrawFrame(HDC dc, const RECT& item, UINT state);

    COLORREF m_faceColor;
    COLORREF m_shadowColor;
    COLORREF m_highlightColor;
    DWORD m_style = 0;
    HICON m_icon = nullptr;
    int32_t m_frameMode = FollowPressed;

private:
    bool m_checked = false;
};

// A text that a control shows in an information window when asked.
class CControlInfoText {
public:
    // Sets the target window's text to the stored text when it exists.
    void Show() const;

    HWND m_target = nullptr;
    CString m_text;
};
