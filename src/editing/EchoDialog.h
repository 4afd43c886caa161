// The echo and reverb settings: delay and intensity for the echo modes,
// and for the reverb also the room size and the sound colour, each change
// heard at once in the playing project. Cancel brings back the reverb as it
// was when the dialog opened.
#pragma once

#include "audio/BusReverb.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>

// The caller's echo: a level of 16384 is 100 %.
struct EchoRecord {
    int32_t delay; // ms
    int32_t level;
    int32_t mode;
};

constexpr int32_t kEchoFullLevel = 16384;

enum EchoMode : int32_t {
    ECHO_SINGLE_DELAY = 0,
    ECHO_FEEDBACK = 1,
    ECHO_MULTI_TAP = 2,
    ECHO_TRACK_DELAY = 3,
    ECHO_REVERB = 4,
};

class CEcho : public CDialog {
public:
    CEcho(UINT templateId, EchoRecord* record, BusReverb* reverb, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The reverb as it was when the dialog was made is heard again.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Each one limits the value as the mode asks, shows it and writes the
    // caller's record; a reverb value is heard at once.
    void SetDelay(long delay);
    void SetLevel(long level);
    void SetTempo(double tempo);
    void SetRoomSize(float roomSize);
    void SetColour(float colour);
    void SetMode(int32_t mode);

    int32_t Level() const { return m_level; }
    int32_t Delay() const { return m_delay; }
    int32_t Mode() const { return m_mode; }

protected:
    // A typed value is taken when its edit loses the focus.
    void OnEditLeft(UINT id);
    void OnModeClicked(UINT id);
    void OnTest();
    // The impulse response, drawn off-screen and then copied onto the dialog.
    void OnPaint();
    void OnDelay1000() { SetDelay(1000); }
    void OnDelay500() { SetDelay(500); }
    void OnDelay200() { SetDelay(200); }
    void OnLevel95() { SetLevel(95); }
    void OnLevel80() { SetLevel(80); }
    void OnLevel50() { SetLevel(50); }
    DECLARE_MESSAGE_MAP()

private:
    bool EditsReverb() const { return m_mode == ECHO_REVERB && m_reverb; }
    int DelayScale() const { return m_mode == ECHO_REVERB ? 10000 : 2000; }
    void ApplyReverb(const BusReverbValues& values);
    void ShowReverbValues(const BusReverbValues& values);
    // Writes the caller's record and draws the response again.
    void Changed();

    EchoRecord* m_record;
    BusReverb* m_reverb;
    BusReverbValues m_before{};
    // Set by Cancel: an edit that loses the focus as the window goes is not taken.
    bool m_cancelled = false;
    int32_t m_level = 0;
    int32_t m_delay = 0;
    int32_t m_mode = ECHO_FEEDBACK;
};

// The dialog over the caller's records; the dialog's result.
INT_PTR EditReverbSettings(UINT templateId, EchoRecord* record, BusReverb* reverb);

// The echo the built-in reverb opens with: its reverb time as the delay,
// its wet share as the level.
EchoRecord BuiltInReverbEcho(const BusReverb* reverb);
// The built-in reverb of the project's mix in its dialog.
void OpenBuiltInReverbSettings(ProjektInfo* project, int32_t kind);

// The level and delay a dialog without a record starts with (OK keeps its own).
int32_t EchoDefaultLevel();
int32_t EchoDefaultDelay();
