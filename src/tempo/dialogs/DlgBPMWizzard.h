// The tempo and bar wizard: four stacked pages that walk the user through
// the automatic analysis of an object's material, the tempo and off-beat
// correction, the bar start and the manipulations applied on "Apply".
#pragma once

#include "tempo/dialogs/TStackedDialogBeauty.h"
#include "tempo/dialogs/TempoDialogState.h"
#include "tempo/dialogs/TempoTipsPart.h"
#include "tempo/dialogs/YJ_Status.h"

#include "platform/mfc/StandardControls.h"
#include "transport/controls/OwnerDrawnButtons.h"
#include "transport/controls/SkinnedFader.h"

#include <cstdint>
#include <memory>

struct ProjektInfo;
struct SampleInfo;
struct TempoStretchContext;

// The pages' requests to the wizard (WM_USER + 255), lparam the request.
constexpr UINT kWizardRequest = 0x4FF;
enum WizardRequest : int {
    kRequestPlay = 1,
    kRequestStop = 2,
    kRequestAnalysisStart = 5,
    kRequestRedraw = 6,
    kRequestSpace = 9,
};

// Option bits of the caller.
constexpr int kWizardFileInformation = 0x1;
constexpr int kWizardFirstOnlyChecked = 0x2;
constexpr int kWizardNoLimits = 0x4;
// The help page of a wizard opened with no other option than the missing limits.
constexpr UINT kWizardNoLimitsHelpId = 5148;
constexpr int kWizardKeepAllChecked = 0x8;

class CDlgBPMWizzard : public TStackedDialogBeauty, public TempoDialogHost {
public:
    CDlgBPMWizzard(TempoStretchContext& context, ProjektInfo* wave, SampleInfo* firstSample, CWnd* parent, int options);

    TStackedPageBeauty* CreatePage(int templateId) override;
    void OnPageShown(int templateId, int shown) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CWnd& DialogWindow() override { return *this; }
    YJ_Status* StatusDisplay() override { return &m_status; }
    ProjektInfo* WaveProject() override { return m_wave; }
    SampleInfo* ViewRecord() override { return m_firstSample; }
    bool RedrawWave() override;
    void RefreshTempoDisplay() override;
    void ShowClickState() override;

    // The phase of the visible page (0, 1, 3, 4), -1 when none shows.
    int Phase();
    int Options() const { return m_options; }
    bool TipsHidden() const { return m_tips.Hidden(); }
    TempoStretchContext& Context() { return m_context; }
    void RefreshWizard();
    // Keys the pages pass on: true when handled.
    bool HandleKey(const MSG& msg);

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnCancelButton();
    void OnClose();
    void OnBack();
    void OnNext();
    void OnJumpToBar();
    void OnSkip();
    void OnFileInformation();
    void OnSplit();
    void OnAdapt();
    void OnHideTips() { ShowTips(false, false); }
    void OnToggleTips() { ShowTips(m_tips.Hidden(), false); }
    // The metronome click on or off.
    void OnClickToggled();
    void OnPlay() { TogglePlayback(true); }
    void OnStop() { TogglePlayback(false); }
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    LRESULT OnRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnClickFader(WPARAM wParam, LPARAM lParam);

private:
    void TogglePlayback(bool start);
    float ClickGain();
    void ChooseAction(uint32_t bit, bool onlyInPhase4);
    void UpdateWizardButtons();
    void ShowPageAt(int index);
    // Shows or hides the tips part below the buttons; the choice is kept in
    // the wizard's option word.
    void ShowTips(bool show, bool forced);
    void FillTips();
    // The phase's help above the page: its place and its text.
    void PlaceHelp();
    void FillHelp();

    TempoStretchContext& m_context;
    ProjektInfo* m_wave;
    SampleInfo* m_firstSample;
    int m_options;
    int m_returnPage = 0;
    int m_highestPage = 0;
    // The help text's rectangle of the template, in client coordinates.
    RECT m_helpRect{};
    TempoTipsPart m_tips;
    CFont m_statusFont;
    YJ_Status m_status;
    // The click volume; made only when the skin's thumb picture loads.
    ZJ_Fader m_clickFader;
    std::unique_ptr<CDIB> m_thumbBitmap;
    COwnerDrawnButton m_play, m_stop;

    DECLARE_MESSAGE_MAP()
};
