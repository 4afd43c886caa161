// The tempo finder: a modal dialog for the first selected audio object of
// an arrangement. It analyses the object's material, plays it with the
// live analysis and its click, lets the user correct the tempo (typed, by
// fader, by alternatives, by tapping), the bar start and the off-beat, and
// then gives the arrangement the tempo with the object on the bar grid.
#pragma once

#include "tempo/dialogs/TempoDialogState.h"
#include "tempo/dialogs/TempoTipsPart.h"
#include "tempo/dialogs/YJ_Status.h"

#include "gui/dialogs/DialogToolTips.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/StandardControls.h"
#include "transport/controls/JXFader.h"
#include "transport/controls/JXUniButton.h"

#include <cstdint>
#include <memory>
#include <vector>

struct PlayListEntry;
struct ProjektInfo;
struct TempoStretchContext;

// The tempo fader: position = tempo x 100 - 2000 over 20.00 .. 300.00 BPM.
constexpr int kTempoFaderRange = 28000;
// trunc((20 - 20 ln 1.5) x 5): a click gain of 1/1.5.
constexpr int kClickFaderStart = 59;
constexpr double kLowestTypedTempo = 20.0, kHighestTypedTempo = 300.0;

// The finder's tool tip of a control, null when it has none.
const char* BpmFinderToolTipText(int controlId);
// The help topic of the finder (the help button).
constexpr uint32_t kBpmFinderHelpTopic = 0x20000 + 1687;

class CFindBPMNew : public CDialog, public TempoDialogHost {
public:
    CFindBPMNew(TempoStretchContext& context, ProjektInfo* wave, ProjektInfo* arrangement, PlayListEntry* object,
                CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Where the analysed range of the wave shows in the wave view, in the
    // dialog's client coordinates; empty while nothing of it is visible.
    RECT RangeRect();
    // Whether the sizing cursor shows at p (client coordinates): while a
    // marker or range drag of the views runs, or on an edge of the analysed
    // range over the wave view's scroll band.
    bool ShowsSizingCursor(POINT p);

    CWnd& DialogWindow() override { return *this; }
    YJ_Status* StatusDisplay() override { return &m_status; }
    ProjektInfo* WaveProject() override { return m_wave; }
    SampleInfo* ViewRecord() override;
    bool RedrawWave() override;
    void RefreshTempoDisplay() override;
    void ShowClickState() override;

    double Tempo() const { return m_tempo; }
    void SetTempo(double tempo) { m_tempo = tempo; }
    int BeatsPerBar() const { return m_beatsPerBar; }
    bool TipsHidden() const { return m_tips.Hidden(); }
    // The tool tips' popup, null while they are off.
    CZQ_DialogToolTips* ToolTips() const { return m_toolTips.get(); }
    // The tempo of edit 187 applied: clamped into 20 .. 300 (the edit then
    // shows the clamped value), the nearest alternative within 3.5 BPM made
    // current, and the fader moved.
    void ApplyTypedTempo();
    void OnFaderMoved(int id, int position);

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnStartStop();
    void OnTap();
    // The metronome click on or off.
    void OnClickToggled();
    void OnTakeTempo();
    void OnPreviousAlternative();
    void OnNextAlternative();
    void OnBarEarlier() { MoveBarStart(-1); }
    void OnBarLater() { MoveBarStart(1); }
    void OnPreviousPhase();
    void OnNextPhase();
    void OnCut();
    void OnZoomIn() { Zoom(true); }
    void OnZoomOut() { Zoom(false); }
    void OnCancelButton() { OnCancel(); }
    void OnHideTips() { ShowTips(false, false); }
    void OnHintClicked() { ShowTips(m_tips.Hidden(), false); }
    void OnHelpButton();
    void OnClose();
    void OnTimer(UINT_PTR id);
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    LRESULT OnFaderMessage(WPARAM wParam, LPARAM lParam);

private:
    void StopLivePlayback();
    void CreateFader(JX_Fader& fader, int id, int range, int start);
    // The skin's picture buttons in place of the template's buttons.
    void CreatePictureButtons();
    void Zoom(bool in);
    void ShowTips(bool show, bool forced);
    void MoveBarStart(int step);
    void SetItemNumber(int id, const char* format, double value);
    // The wave redrawn as if the project had `tempo`; its own tempo is kept.
    void RedrawAtTempo(double tempo);

    TempoStretchContext& m_context;
    ProjektInfo* m_wave;
    ProjektInfo* m_arrangement;
    PlayListEntry* m_object;
    double m_tempo = 120;
    int m_beatsPerBar = 4;
    int32_t m_rate = 44100;
    YJ_Status m_status;
    JX_Fader m_tempoFader, m_clickFader;
    std::vector<std::unique_ptr<JX_UniButton>> m_buttons;
    TempoTipsPart m_tips;
    std::unique_ptr<CZQ_DialogToolTips> m_toolTips; // while tool tips are on

    DECLARE_MESSAGE_MAP()
};

// Opens the tempo finder for the arrangement's first selected audio object.
void RunBpmFinderDialog(TempoStretchContext& context, ProjektInfo* arrangement);
