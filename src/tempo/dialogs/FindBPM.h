// The loop finder: the sound of the arrangement's first selected audio
// object with a start and an end marker around one loop. The user taps along
// with playback, the markers land on the tapped loop and snap to the sound's
// onsets, they move beat by beat, and the tempo is typed or set with the
// fader. OK gives the sample and the arrangement the tempo; the object can
// also be stretched or resampled to the arrangement's tempo, or cut to the
// loop. Painting only draws: the sound's tempo changes on OK alone.
#pragma once

#include "tempo/dialogs/TempoTaps.h"
#include "tempo/dialogs/TempoTipsPart.h"

#include "gui/controls/Fader.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

// The dialog's timers: the end of a tap sequence (kTapTimeoutTimer), the end of playback.
constexpr UINT_PTR kPlaybackEndTimer = 101;

class CFindBPM : public CZQPako_BeautyDialog {
public:
    CFindBPM(ProjektInfo* arrangement, PlayListEntry* object, CWnd* parent = nullptr);
    ~CFindBPM() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // One tap of the sequence (the T key, a click in the tap area).
    void TapTempo();
    // The tempo of `beats` beats in `ms` milliseconds, at most 300, shown.
    void ShowTappedTempo(int32_t beats, double ms);
    // A marker to the sound's next or previous onset; keepLength moves
    // the end marker along with the start marker.
    void MoveMarkerToBeat(bool endMarker, bool later, bool keepLength);
    void OnPlayStop();

    double Tempo() const { return m_tempo; }
    void SetTempo(double tempo) { m_tempo = tempo; }
    int32_t TapIndex() const { return m_tapIndex; }
    int32_t StartPosition() const;
    int32_t EndPosition() const;
    ProjektInfo* Source() const { return m_source; }
    // Where the loop is drawn inverted over the wave display.
    const RECT& MarkerRegion() const { return m_region; }
    bool FactorReset() const { return m_factorReset; }
    void SetFactorReset(bool reset) { m_factorReset = reset; }

    CZQ_Fader m_fader;
    BOOL m_makeLoop = FALSE;
    BOOL m_hintsHidden = FALSE;

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnCutToLoop();
    void OnObjectTempo(UINT id);
    void OnMoveMarker(UINT id);
    void OnZoom(UINT id);
    void OnShowMarker(UINT id);
    void OnTempoEdited();
    void OnBeatsEdited();
    void OnHideHints();
    void OnMakeLoopClicked();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    MarkerListEntry* StartMarker();
    MarkerListEntry* EndMarker();
    void SetMarkers(int64_t start, int64_t end);
    int32_t Rate() const;
    int32_t ReadBeats();
    void SetText(int id, const char* format, double value);
    void ShowIdleHint();
    void StopFinderPlayback();
    void OnFaderMoved();
    // The markers' drag over the display by the mouse (dialog coordinates).
    void OnMarkerMouse(UINT message, WPARAM flags, int x, int y);
    // A drag runs, or the mouse is on an edge of the loop drawn (wider than 7 pixels).
    bool OverMarkerEdge();
    // The visible range of the sound: [start, end) of the display.
    void SetView(int64_t start, int64_t end);
    int32_t ViewStart() const;
    int32_t ViewEnd() const;
    int32_t FinderViewSpan() const;
    // The loop length in samples of the beats at the tempo; 0 when there is none.
    int64_t LoopLength(int32_t beats) const;
    // Moves the object later to the next multiple of the length.
    void AlignObjectStart(int64_t length);
    void SwitchOnBarRaster();
    void DrawMarkerRegion(bool erase);
    void ShowHints(bool show, bool force);
    void RedrawFinder();

    ProjektInfo* m_arrangement;
    PlayListEntry* m_object;
    ProjektInfo* m_source;
    double m_tempo = 120.0;
    int32_t m_beats = 4;
    int32_t m_tapIndex = -1;
    int64_t m_viewSpan = 0;
    bool m_factorReset = false;
    // The hints panel; hidden, the window ends above it (an option bit).
    TempoTipsPart m_hints;
    // The tap sequence: times in ms of the clock, positions in samples.
    DWORD m_firstTapTime = 0, m_secondTapTime = 0;
    int64_t m_tapStart = 0, m_secondTapPosition = 0;
    RECT m_region{};
    DWORD m_pressTime = 0;
};

// The finder that runs now (once its window exists), or null.
CFindBPM* GetBpmFinderWindow();
// The running finder's tool tips on or off; nothing without a finder.
void EnableBpmFinderToolTips(bool on);
// The tool tip of a control of the finder; null for one without.
const char* FinderToolTipText(int controlId);

// The loop finder for the arrangement's first selected audio object; its
// result applied.
void OpenBpmFinder(ProjektInfo* arrangement);
