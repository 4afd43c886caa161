// The owner-drawn push, toggle and auto-repeat button of the control set.
// Its faces are cut from skin pictures (normal, pressed, disabled,
// alternate); it draws a caption with alignment, shadow and ellipsis, shows
// hover and focus feedback, can preview a sound while the mouse is over it,
// and reports to its parent through WM_COMMAND and private messages.
#pragma once

#include "pictures/DIB.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/StandardControls.h"
#include "transport/controls/OwnerDrawnButtons.h"

#include <cstdint>
#include <string>

// The base of the skinned controls that a window can copy into another
// parent.
class CZJ_Base : public CStatic {
public:
    // A new control under the parent, or none.
    virtual CZJ_Base* Clone(CWnd* parent);
    virtual int GetControlId();
};

// Flags of ZJ_UniButton.
constexpr DWORD ZJB_TOGGLE = 0x1;
constexpr DWORD ZJB_WINDOW_TEXT = 0x2;   // without a caption, take the window text
constexpr DWORD ZJB_SHADOW = 0x4;        // caption first in white, one pixel right and down
constexpr DWORD ZJB_BITMAP_SIZE = 0x8;   // the button is the normal face's size at (0, 0)
constexpr DWORD ZJB_FONT_SIZES = 0x7F0;  // 0x10 .. 0x400: font height 8 .. 14
constexpr DWORD ZJB_SKIN_PLACED = 0x800; // pressed face's size; the parent's background copied once
constexpr DWORD ZJB_ANCHOR_BOTTOM = 0x1000;
constexpr DWORD ZJB_ANCHOR_RIGHT = 0x2000;
constexpr DWORD ZJB_AUTO_REPEAT = 0x4000;
constexpr DWORD ZJB_DIRECT = 0x8000; // faces straight onto the window, magenta transparent
constexpr DWORD ZJB_IGNORE_CLICKS = 0x10000;
constexpr DWORD ZJB_FOCUS_MARKS = 0x20000;
constexpr DWORD ZJB_SMOOTH_FACES = 0x2000000;
constexpr DWORD ZJB_PRIVATE_MESSAGES = 0x4000000;
constexpr DWORD ZJB_CAPTION_RECT = 0x8000000;
constexpr DWORD ZJB_CAPTION_LEFT = 0x10000000;
constexpr DWORD ZJB_CAPTION_RIGHT = 0x20000000;
constexpr DWORD ZJB_CAPTION_TOP = 0x40000000;
constexpr DWORD ZJB_CAPTION_BOTTOM = 0x80000000;
// Extended flags.
constexpr DWORD ZJB_EX_CLICK_ON_PRESS = 0x1;
constexpr DWORD ZJB_EX_FIT_TO_CLIENT = 0x2; // faces 1:1, caption neither shortened nor stretched

// Messages to the parent; wParam is the button's id unless said otherwise.
enum ZJButtonMessage : UINT {
    ZJB_MSG_HIDE_TIPS = 1186, // wParam and lParam 0: every left press
    ZJB_MSG_DRAG_OVER = 1238, // lParam the pressed look
    ZJB_MSG_DRAG_OFF = 1239,  // lParam the pressed look
    ZJB_MSG_HOVER = 1240,     // lParam 1 on each hover move, 0 when the capture ends
    ZJB_MSG_PRESSED = 1241,   // lParam the pressed look
    ZJB_MSG_RELEASED = 1242,  // lParam the pressed look
};
// WM_COMMAND notification codes in the high word.
constexpr WORD ZJB_CODE_PRESS = 0x4D9;
constexpr WORD ZJB_CODE_RELEASE = 0x4DA;
constexpr WORD ZJB_CODE_DOUBLE_CLICK = 5;
constexpr WORD ZJB_CODE_RIGHT_CLICK = 2;

class ZJ_UniButton : public CZJ_Base {
public:
    ZJ_UniButton();
    ~ZJ_UniButton() override;

    void SetBitmaps(int id, const CDIB* normalPicture, const CDIB* pressedPicture, const char* caption, DWORD flags,
                    const CDIB* fourthPicture, const CDIB* fifthPicture, const CDIB* disabledPicture, int left, int top,
                    int right, int bottom, DWORD extendedFlags);
    void SetBitmapsEx(int id, const CDIB* normalPicture, const CDIB* pressedPicture, const char* caption,
                      int captionLeft, int captionTop, int captionRight, int captionBottom, int fontHeight, DWORD flags,
                      const CDIB* fourthPicture, const CDIB* fifthPicture, const CDIB* disabledPicture, int left,
                      int top, int right, int bottom, DWORD extendedFlags);
    void SetAlternateBitmap(const CDIB* picture, int left, int top, int right, int bottom);
    void ShowAlternate(BOOL on);
    BOOL IsAlternateShown() const { return m_alternateState & 1; }
    // Toggle buttons only: pressed look and checked become the argument.
    void SetCheck(BOOL checked);
    BOOL GetCheck() const { return m_checked; }
    BOOL IsPressedLook() const { return m_pressedLook; }
    void Press();
    void Release();
    COLORREF SetTextColor(COLORREF colour);
    int SetFontHeight(int height);
    int GetFontHeight() const;
    void SetFont(const LOGFONT& font);
    void SetCaption(const char* text);
    const char* GetCaption() const { return m_caption.c_str(); }
    void SetPressedTextColor(COLORREF colour);
    void SetPressFlashColor(COLORREF colour);
    void SetAlternateTextColor(COLORREF colour);
    void SetRepeatTiming(int firstDelay, int interval);
    // The caption cut to 95 percent of the width, ending in "..." (UTF-8
    // characters are dropped whole).
    std::string ShortenCaption(HDC dc, const std::string& text, int width) const;

    CZJ_Base* Clone(CWnd* parent) override;
    int GetControlId() override { return m_id; }
    virtual void DrawFace(HDC dc, POINT origin, const RECT& button);
    virtual void DrawCaption(HDC dc, POINT origin, const RECT& button);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CControlInfoText m_statusText;
    CPoint m_captionOffset{0, 0};
    BOOL m_hoverSound = FALSE;
    std::string m_soundFile;
    int32_t m_pressedTextDrop = 0;
    COLORREF m_disabledTextColor = static_cast<COLORREF>(-1);
    BOOL m_noFace = FALSE;

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* window);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnEnable(BOOL enabled);

    DECLARE_MESSAGE_MAP()

private:
    bool Inside(CPoint point) const;
    void SendToParent(UINT message, WPARAM wParam, LPARAM lParam) const;
    void SendCommand(WORD code) const;
    void SendPrivate(UINT message, LPARAM lParam) const;
    void EndHoverSound();
    void PaintNow();
    // Places a face of the given size in the client rectangle by the anchors.
    RECT AnchoredRect(int width, int height) const;
    void DrawStretched(HDC dc, const CDIB& face, int clientWidth, int clientHeight) const;
    void CreateCaptionFont(int height);
    void CopyParentBackground();

    DWORD m_flags = 0;
    DWORD m_extendedFlags = 0;
    BOOL m_enabled = TRUE;
    BOOL m_captured = FALSE;
    BOOL m_rightPressed = FALSE;
    BOOL m_leftPressed = FALSE; // a left press began on the button
    BOOL m_pressedLook = FALSE;
    BOOL m_captionOn = FALSE;
    BOOL m_checked = FALSE;
    BOOL m_focused = FALSE;
    BOOL m_noPressedBitmap = FALSE;
    BOOL m_soundStarted = FALSE;
    DWORD m_alternateState = 0; // bit 0 shown, bit 1 while hovering
    BOOL m_alternatePresent = FALSE;
    int32_t m_repeatInterval = 160;
    int32_t m_firstRepeatDelay = 160;
    RECT m_buttonRect{0, 0, 0, 0};
    RECT m_client{0, 0, 0, 0};
    RECT m_captionRect{0, 0, 0, 0};
    RECT m_sourceRect{0, 0, 0, 0};
    CDIB m_normal, m_pressed, m_disabled, m_alternate, m_fourth, m_fifth;
    const CDIB* m_normalPicture = nullptr;
    const CDIB* m_pressedPicture = nullptr;
    const CDIB* m_fourthPicture = nullptr;
    const CDIB* m_fifthPicture = nullptr;
    const CDIB* m_disabledPicture = nullptr;
    const CDIB* m_alternatePicture = nullptr;
    std::string m_caption;
    int32_t m_id = 0;
    int32_t m_fontHeight = 14;
    CFont m_font;
    COLORREF m_textColor = 0;
    COLORREF m_pressedTextColor = 0;
    BOOL m_pressedTextColorOn = FALSE;
    COLORREF m_pressFlashColor = 0;
    BOOL m_pressFlashColorOn = FALSE;
    COLORREF m_alternateTextColor = 0;
    BOOL m_alternateTextColorOn = FALSE;
    BOOL m_backgroundCopied = FALSE;
};
