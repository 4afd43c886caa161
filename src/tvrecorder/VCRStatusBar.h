// The recorder's status bar: a left field, a main field and a right field
// in a strip at the foot of the recorder window. Every part of the recorder
// writes its messages into the main field; a sticky text stays until a
// text that is not kept replaces it, a timed one goes after four seconds
// unless a newer text replaced it.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <functional>
#include <string>

// Kinds of SetStatusText: the left field, the right field, all fields
// cleared; any other kind (the recorder writes 4) is the main field.
constexpr int VCR_STATUS_LEFT = 2, VCR_STATUS_RIGHT = 3, VCR_STATUS_MAIN = 4, VCR_STATUS_CLEAR = 5,
              VCR_STATUS_MAIN_AGAIN = 10;
// Flags of SetStatusText: sticky, timed, kept behind a sticky or timed
// text, compacted as a path when too wide.
constexpr unsigned VCR_STATUS_STICKY = 1, VCR_STATUS_TIMED = 2, VCR_STATUS_KEEP = 4, VCR_STATUS_COMPACT = 8;
// The time-out of a timed text.
constexpr UINT ID_VCR_STATUS_TIMER = 2071, kStatusTimedMs = 4000;

class CVCRStatusBarCtrl : public CZQPako_BeautyDialog {
public:
    // The recorder window gets the bar's right-button releases and mouse moves.
    explicit CVCRStatusBarCtrl(CWnd* recorder);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;

    void SetStatusText(const std::string& text, int kind, unsigned flags);
    // The processor load in the left field while a capture runs (nothing
    // for a load that could not be read).
    void ShowProcessorLoad(double percent);
    // The free space of the capture folder in the right field.
    void ShowFreeSpace(uint64_t freeBytes);
    // The text cut to the width of the control: "..", and whole characters
    // before it given up until it fits; with VCR_STATUS_COMPACT as a path.
    std::string FitText(UINT controlId, const std::string& text, unsigned flags);

    const std::string& MainText() const { return m_strMain; }
    const std::string& StickyText() const { return m_strSticky; }
    const std::string& TimedText() const { return m_strTimed; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowField(UINT controlId, const std::string& text, unsigned flags);
    void PlaceFields(int width);
    void OnTimedTextTimer();

    CWnd* m_pRecorder;
    std::string m_strMain, m_strSticky, m_strTimed;
};

// "CPU: 12.5% ": the left field's text of a processor load in per cent.
std::string FormatProcessorLoad(double percent);
// "Libero: 1.234MB": the right field's text of a free byte count, in whole
// megabytes with thousands separators.
std::string FormatFreeSpace(uint64_t freeBytes);

// The text cut to fit: `fits` tells whether a candidate is narrow enough.
// Whole UTF-8 characters go, never a part of one.
std::string ShortenStatusText(const std::string& text, const std::function<bool(const std::string&)>& fits);
