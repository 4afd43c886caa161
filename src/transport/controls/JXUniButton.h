// The picture button of the owner-drawn set: one of four pictures (normal,
// pressed, hover, disabled) with an optional centred caption, as a push or
// a toggle button that may repeat its command while held. It posts its
// commands to its parent like a standard button, shows its help text in a
// static of its dialog while the mouse is over it, can play a sound when
// the mouse enters, and lets Space start and stop playback. A picture that
// is missing is not drawn (and traced once).
#pragma once

#include "pictures/DIB.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/StandardControls.h"
#include "transport/controls/MemorySurface.h"

#include <cstdint>
#include <memory>
#include <string>

// Flags of the parameter record.
constexpr DWORD JXB_TOGGLE = 0x001;
constexpr DWORD JXB_CAPTION_FROM_WINDOW = 0x002;
constexpr DWORD JXB_SHADOWED_CAPTION = 0x004;
constexpr DWORD JXB_SIZE_TO_PICTURE = 0x008;
constexpr DWORD JXB_COMMAND_ON_PRESS = 0x010;
constexpr DWORD JXB_DIRECT = 0x020;        // no double buffer: drawn keyed (magenta) onto the window
constexpr DWORD JXB_DIRECT_BOTTOM = 0x040; // direct mode: aligned to the bottom
constexpr DWORD JXB_DIRECT_RIGHT = 0x080;  // direct mode: aligned to the right
constexpr DWORD JXB_AUTO_REPEAT = 0x100;
constexpr DWORD JXB_NO_PRESSED_LOOK = 0x200;
constexpr DWORD JXB_STRETCHED = 0x400;
constexpr DWORD JXB_HELP_ARGUMENTS = 0x800; // the help string's "%s" filled from the arguments
constexpr DWORD JXB_KEEP_USER_VALUE = 0x1000;

// Notification codes of the posted WM_COMMAND.
constexpr WORD JXB_CLICKED = 0;
constexpr WORD JXB_RIGHT_CLICKED = 2;
constexpr WORD JXB_DOUBLE_CLICKED = 5;

constexpr UINT JXB_REPEAT_DELAY = 180;
// The tick of the held button that posts the first repeated command.
constexpr int JXB_FIRST_REPEAT_TICK = 5;

struct JXUniButtonParams {
    uint32_t controlId = 0;
    const char* normalPicture = nullptr;
    const char* pressedPicture = nullptr;
    CString caption;
    DWORD flags = 0;
    uint32_t infoControlId = 0;
    UINT helpStringId = 0;
    const char* disabledPicture = nullptr;
    COLORREF textColor = 0;
    COLORREF pressedTextColor = 0;
    const CString* soundFile = nullptr;
    const char* hoverPicture = nullptr;
    const char* const* helpArguments = nullptr; // null-terminated
    int32_t userValue = 0;
    int32_t textOffsetX = 0;
    int32_t textOffsetY = 0;
};

// The help string with each "%s" replaced, left to right, by the next
// argument; the text is never handed to a formatter, so other % sequences
// stay as they are. A "%s" without an argument is dropped; `missing` tells
// whether that happened.
std::string FillHelpArguments(const char* text, const char* const* arguments, bool* missing);

class JX_UniButton : public CStatic {
public:
    JX_UniButton();
    ~JX_UniButton() override;

    void Init(const JXUniButtonParams& params);
    void SetChecked(int value);
    int GetCheckState() const;
    void SetHover();
    void ClearHover();
    const CString& GetHelpText() const { return m_helpText; }
    const CString& GetCaption() const { return m_caption; }
    bool HasCaption() const { return m_hasCaption; }
    bool IsSoundAvailable() const { return m_soundAvailable; }
    bool IsPressedLook() const { return m_pressedLook; }
    bool IsHoverLook() const { return m_hoverLook; }
    int32_t GetUserValue() const { return m_userValue; }
    const RECT& GetDrawingRect() const { return m_drawingRect; }

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnPaint();
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnEnable(BOOL enable);
    void OnTimer(UINT_PTR id);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void DrawButton(CDC& dc);
    void DrawCaption(CDC& dc);
    void PaintDirect();
    // The picture, or null after tracing (once per picture) that it is missing.
    const CDIB* Needed(const std::unique_ptr<CDIB>& picture, unsigned which, const char* what);
    void PostCommand(WORD code);
    void SetInfoText(const char* text);
    void ResetHover();
    bool InDrawingRect(CPoint point) const { return PtInRect(&m_drawingRect, point) != FALSE; }
    UINT TimerId() const { return m_controlId & 0xFFFF; }

    uint32_t m_controlId = 0;
    std::unique_ptr<CDIB> m_normal, m_pressed, m_disabled, m_hover;
    unsigned m_reportedMissing = 0;
    CString m_caption;
    bool m_hasCaption = false;
    COLORREF m_textColor = 0;
    COLORREF m_pressedTextColor = 0;
    int32_t m_textOffsetX = 0;
    int32_t m_textOffsetY = 0;
    int m_fontWeight = 400;
    CString m_helpText;
    uint32_t m_infoControlId = 0;
    CString m_soundFile;
    bool m_soundAvailable = false;
    bool m_soundPlaying = false;
    // State.
    bool m_enabled = true;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_pressedLook = false;
    bool m_checked = false;
    bool m_hoverLook = false;
    bool m_hoverLoaded = false;
    bool m_noPressedPicture = false;
    DWORD m_flags = 0;
    int m_ticks = 0;
    UINT m_repeatDelay = JXB_REPEAT_DELAY;
    MemorySurface m_surface;
    RECT m_drawingRect{0, 0, 0, 0};
    int32_t m_userValue = 0;
};
