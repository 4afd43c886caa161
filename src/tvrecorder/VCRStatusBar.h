// The recorder's status bar: a left and a right field and the main field,
// which holds a sticky text, a text shown for four seconds, or the last
// plain text. Every part of the recorder writes its messages through
// SetStatusText.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>

class CRecorder;

// Kinds of a status text.
constexpr int VCR_STATUS_LEFT = 2;
constexpr int VCR_STATUS_RIGHT = 3;
constexpr int VCR_STATUS_MAIN = 4; // any kind but the others sets the main field
constexpr int VCR_STATUS_CLEAR = 5;
// Flags of a main text.
constexpr int VCR_STATUS_STICKY = 1;
constexpr int VCR_STATUS_TIMED = 2;   // cleared after 4 s unless replaced
constexpr int VCR_STATUS_KEEP = 4;    // not shown while a sticky or timed text is held
constexpr int VCR_STATUS_COMPACT = 8; // shortened as a path

// The timer of a timed text.
constexpr UINT_PTR kStatusTimedTextTimer = 2071;
constexpr UINT kStatusTimedTextMs = 4000;

// The recorder of a child window: its parent when that is the recorder
// window, else the program's recorder window (may be null).
CRecorder* RecorderOfChild(CWnd* parent);

// Whether a recorder child window swallows the message: the "s" key and
// Escape. A right-button release (and with moves, a mouse move) over the
// child goes to the recorder window at the recorder's client point.
bool SwallowRecorderChildMessage(const MSG* msg, HWND child, CRecorder* recorder, bool moves);

class CVCRStatusBarCtrl : public CZQPako_BeautyDialog {
public:
    explicit CVCRStatusBarCtrl(CWnd* parent = nullptr);

    void SetStatusText(const char* text, int kind, int flags);
    // Shortens the text to the control's width: as a path with
    // VCR_STATUS_COMPACT, else cut at the end with "..".
    void FitText(int control, std::string& text, int flags);

    const std::string& MainText() const { return m_strMain; }
    const std::string& StickyText() const { return m_strSticky; }
    const std::string& TimedText() const { return m_strTimed; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    virtual bool LoadSkin();
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void ShowFitted(int control, const char* text, int flags);

    CRecorder* m_pRecorder = nullptr;
    std::string m_strMain;
    std::string m_strSticky;
    std::string m_strTimed;
    int m_reserved = 0;
};
