#include "tempo/dialogs/DlgBPMWizzard.h"

#include "tempo/BeatMarkers.h"
#include "tempo/PhaseTracks.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoArrangement.h"
#include "tempo/dialogs/TempoBeatCollection.h"
#include "tempo/dialogs/TempoDialogFlags.h"
#include "tempo/dialogs/TempoPlayback.h"
#include "tempo/dialogs/TempoTaps.h"
#include "tempo/dialogs/TempoWizardActions.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/SettingsServices.h"
#include "gui/core/ProgramFont.h"
#include "listeners/ViewServices.h"
#include "model/records/ModelRecords.h"
#include "platform/user/ColorDialog.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <tuple>

namespace {

constexpr uint32_t kIgnoreImplicitCancel = 0x1;
constexpr uint32_t kSplitAction = 0x10, kAdaptAction = 0x20, kFileInfoAction = 0x40;
constexpr uint32_t kActions = kSplitAction | kAdaptAction | kFileInfoAction;
// The click fader's place at start: a click volume of 1.0.
constexpr int kClickFaderStartValue = 100;
constexpr int kPages[] = {IDD_BPM_WIZARD_ANALYSIS, IDD_BPM_WIZARD_TEMPO, IDD_BPM_WIZARD_BAR, IDD_BPM_WIZARD_ACTIONS};
constexpr int kPhases[] = {0, 1, 3, 4};
constexpr uint32_t kWizardTipsHiddenBit = 0x1; // of the wizard's option word
constexpr TempoTipsControls kWizardTipsControls{IDC_BPMW_TIPS_AREA, IDC_BPMW_HIDE_TIPS, IDC_BPMW_TIPS_TOGGLE};
// The status display's font: the program's face, 12 pixels, antialiased.
constexpr int kStatusFontHeight = 12;

CDlgBPMWizzard* WizardOf(CWnd* page) { return static_cast<CDlgBPMWizzard*>(page->GetParent()); }

void Request(CWnd* page, int request)
{
    WizardOf(page)->SendMessage(kWizardRequest, reinterpret_cast<WPARAM>(page), request);
}

void ShowItem(CWnd* dialog, int id, bool shown, bool enabled = true)
{
    if (CWnd* item = dialog->GetDlgItem(id)) {
        item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        item->EnableWindow(shown && enabled);
    }
}

constexpr COLORREF kNoColour = 0xFFFFFFFF;

// The standard colour dialog, full open at `initial`; kNoColour when cancelled.
COLORREF PickColour(HWND owner, COLORREF initial)
{
    CHOOSECOLOR choice;
    choice.hwndOwner = owner;
    choice.rgbResult = initial;
    choice.Flags = CC_FULLOPEN | CC_RGBINIT;
    return ChooseColor(&choice) ? choice.rgbResult : kNoColour;
}

// Page 1: the automatic analysis starts with the playback when it is first shown.
class CDBWPhase1 : public TStackedPageBeauty {
public:
    using TStackedPageBeauty::TStackedPageBeauty;
    void OnPageActivated() override
    {
        if (!GetBpmDialogStateRecord().analysisDone)
            WizardOf(this)->PostMessage(kWizardRequest, reinterpret_cast<WPARAM>(this), kRequestPlay);
    }
};

// Page 2: the tempo among its alternatives, the off-beat, tapping and the lock.
class CDBWPhase2 : public TStackedPageBeauty {
public:
    using TStackedPageBeauty::TStackedPageBeauty;
    BOOL OnInitDialog() override
    {
        TStackedPageBeauty::OnInitDialog();
        m_tempi.SubclassDlgItem(IDC_BPMW_ALTERNATIVES, this);
        m_phases.SubclassDlgItem(IDC_BPMW_PHASES, this);
        return TRUE;
    }
    void OnPageActivated() override
    {
        FillTempoAlternativeCombo(Context(), m_tempi);
        FillBeatPhaseCombo(Context(), m_phases);
        RefreshPage(0);
    }
    void RefreshPage(int) override
    {
        TempoStretchContext& c = Context();
        const bool any = c.alternatives.count > 0;
        ShowItem(this, IDC_BPMW_DOUBLE, true, any && DoubleTempoAlternative(c, false));
        ShowItem(this, IDC_BPMW_HALVE, true, any && HalveTempoAlternative(c, false));
        SetDlgItemText(IDC_BPMW_LOCK, GetBpmDialogStateRecord().lockText.c_str());
        SelectCurrentTempoInCombo(c, m_tempi);
        SelectCurrentBeatPhaseInCombo(c, m_phases);
    }

protected:
    void OnTempoChosen()
    {
        OnTempoComboChanged(Context(), m_tempi);
        FillBeatPhaseCombo(Context(), m_phases);
        Changed();
    }
    void OnPhaseChosen()
    {
        OnBeatPhaseComboChanged(Context(), m_phases);
        Changed();
    }
    void OnDouble()
    {
        DoubleTempoAlternative(Context(), true);
        Changed();
    }
    void OnHalve()
    {
        HalveTempoAlternative(Context(), true);
        Changed();
    }
    void OnRestore()
    {
        const bool playing = IsPlaying(nullptr, 0);
        if (playing)
            Request(this, kRequestStop);
        RestoreAutomaticResult();
        if (playing)
            Request(this, kRequestPlay);
        Changed();
    }
    void OnNextPhase()
    {
        SelectBeatPhase(Context(), -1);
        Changed();
    }
    void OnTap() { WizardOf(this)->HandleKey(MSG{nullptr, WM_CHAR, 'T', 0, 0, {}}); }

private:
    TempoStretchContext& Context() { return WizardOf(this)->Context(); }
    void Changed()
    {
        RefreshPage(0);
        Request(this, kRequestRedraw);
    }

    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind)
    {
        if (!control || control->GetDlgCtrlID() != IDC_BPMW_LOCK)
            return TStackedPageBeauty::OnCtlColor(dc, control, kind);
        return LockDisplayBrush(dc, TestBpmWizardFlag(kTempoLocked));
    }

    CComboBox m_tempi, m_phases;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDBWPhase2, TStackedPageBeauty)
    ON_WM_CTLCOLOR()
    ON_CONTROL(CBN_SELCHANGE, IDC_BPMW_ALTERNATIVES, OnTempoChosen)
    ON_CONTROL(CBN_SELCHANGE, IDC_BPMW_PHASES, OnPhaseChosen)
    ON_BN_CLICKED(IDC_BPMW_DOUBLE, OnDouble)
    ON_BN_CLICKED(IDC_BPMW_HALVE, OnHalve)
    ON_BN_CLICKED(IDC_BPMW_RESTORE, OnRestore)
    ON_BN_CLICKED(IDC_BPMW_TAP, OnTap)
    ON_COMMAND(1055, OnNextPhase)
END_MESSAGE_MAP()

// Page 3: which beat starts a bar.
class CDBWPhase4 : public TStackedPageBeauty {
public:
    using TStackedPageBeauty::TStackedPageBeauty;
    void OnPageActivated() override { RefreshPage(0); }
    void RefreshPage(int) override
    {
        m_refreshing = true;
        SetDlgItemText(IDC_BPMW_BAR_START, std::to_string(GetBarStartBeat()).c_str());
        m_refreshing = false;
    }

protected:
    void OnBarStartEdited()
    {
        if (m_refreshing)
            return;
        char text[16] = {};
        GetDlgItem(IDC_BPMW_BAR_START)->GetWindowText(text, sizeof text);
        const int beats = GetBpmDialogStateRecord().beatsPerBar;
        SetBarStartBeat(WizardOf(this)->Context(), std::atoi(text), beats ? beats : 4);
        Request(this, kRequestRedraw);
    }
    void OnTap()
    {
        if (GetBpmDialogStateRecord().taps.empty())
            WizardOf(this)->HandleKey(MSG{nullptr, WM_CHAR, 'T', 0, 0, {}});
    }

private:
    bool m_refreshing = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDBWPhase4, TStackedPageBeauty)
    ON_CONTROL(EN_CHANGE, IDC_BPMW_BAR_START, OnBarStartEdited)
    ON_CONTROL(EN_KILLFOCUS, IDC_BPMW_BAR_START, OnBarStartEdited)
    ON_BN_CLICKED(IDC_BPMW_TAP, OnTap)
END_MESSAGE_MAP()

// Page 4: the options of the chosen action.
class CDBWPhase5 : public TStackedPageBeauty {
public:
    using TStackedPageBeauty::TStackedPageBeauty;
    struct Box {
        int id;
        uint32_t bit;
    };
    static constexpr Box kBoxes[] = {
        {IDC_BPMW_SPLIT_1, 0x100},           {IDC_BPMW_SPLIT_2, 0x200},
        {IDC_BPMW_SPLIT_3, 0x400},           {IDC_BPMW_SPLIT_FILE_TEMPO, 0x800},
        {IDC_BPMW_ADAPT_FILE_TEMPO, 0x1000}, {IDC_BPMW_ADAPT_OBJECT, 0x2000},
        {IDC_BPMW_BY_STRETCH, 0x10000},      {IDC_BPMW_BY_RESAMPLE, 0x20000},
        {IDC_BPMW_BY_MIXDOWN, 0x40000},      {IDC_BPMW_WRITE_MARKERS, kWriteMarkers},
        {IDC_BPMW_FIRST_ONLY, 0x1000000},    {IDC_BPMW_KEEP_ALL, kKeepAll},
    };
    void OnPageCreated() override
    {
        for (const Box& b : kBoxes)
            CheckDlgButton(b.id, TestBpmWizardFlag(b.bit) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_BPMW_BY_STRETCH, BST_CHECKED);
        CheckDlgButton(IDC_BPMW_BY_RESAMPLE, BST_UNCHECKED);
        CheckDlgButton(IDC_BPMW_BY_MIXDOWN, BST_UNCHECKED);
    }
    void OnPageActivated() override
    {
        RefreshPage(0);
        UpdateWindow();
    }
    void RefreshPage(int) override
    {
        const int options = WizardOf(this)->Options();
        const bool split = TestBpmWizardFlag(kSplitAction), adapt = !split && TestBpmWizardFlag(kAdaptAction);
        const char* caption = "";
        if (split)
            caption = LoadResStringDefault(3386, "Split object");
        else if (adapt)
            caption = LoadResStringDefault(3387, "Adapt speed");
        else if (TestBpmWizardFlag(kFileInfoAction) && !(options & kWizardFileInformation))
            caption = LoadResStringDefault(3388, "Only apply file information.");
        SetDlgItemText(IDC_BPMW_ACTION, caption);
        const bool byChange = IsDlgButtonChecked(IDC_BPMW_ADAPT_OBJECT) == BST_CHECKED;
        for (int id : {IDC_BPMW_SPLIT_1, IDC_BPMW_SPLIT_3, IDC_BPMW_SPLIT_FILE_TEMPO, IDC_BPMW_FIRST_ONLY,
                       IDC_BPMW_FIRST_COLOUR, IDC_BPMW_SECOND_COLOUR})
            ShowItem(this, id, split);
        ShowItem(this, IDC_BPMW_SPLIT_2, split, IsDlgButtonChecked(IDC_BPMW_SPLIT_1) == BST_CHECKED);
        ShowItem(this, IDC_BPMW_WRITE_MARKERS, split || adapt);
        ShowItem(this, IDC_BPMW_ADAPT_FILE_TEMPO, adapt);
        ShowItem(this, IDC_BPMW_ADAPT_OBJECT, adapt);
        for (int id : {IDC_BPMW_BY_STRETCH, IDC_BPMW_BY_RESAMPLE, IDC_BPMW_BY_MIXDOWN})
            ShowItem(this, id, adapt, byChange);
        ShowItem(this, IDC_BPMW_KEEP_ALL, true);
        if (split) {
            BpmDialogState& s = GetBpmDialogStateRecord();
            s.waveColour = s.firstChosenColour;
            s.backgroundColour = s.secondChosenColour;
        }
        for (const Box& b : kBoxes) {
            if (b.id == IDC_BPMW_FIRST_ONLY && (options & kWizardFirstOnlyChecked))
                continue;
            if (IsDlgButtonChecked(b.id) == BST_CHECKED)
                SetBpmWizardFlag(b.bit);
            else
                ClearBpmWizardFlag(b.bit);
        }
    }

protected:
    void OnBox() { RefreshPage(0); }
    void OnFirstColour() { ChooseColour(true); }
    void OnSecondColour() { ChooseColour(false); }
    void OnFirstOnly()
    {
        if (IsDlgButtonChecked(IDC_BPMW_FIRST_ONLY) == BST_CHECKED)
            CheckDlgButton(IDC_BPMW_KEEP_ALL, BST_UNCHECKED);
        RefreshPage(0);
    }
    // The first colour draws the waveform, the second the background.
    void ChooseColour(bool first)
    {
        const BpmDialogState& current = GetBpmDialogStateRecord();
        const COLORREF chosen = PickColour(GetSafeHwnd(),
                                           first ? current.firstChosenColour : current.secondChosenColour);
        if (chosen == kNoColour)
            return;
        BpmDialogState& s = GetBpmDialogStateRecord();
        if (first)
            s.firstChosenColour = s.waveColour = chosen;
        else
            s.secondChosenColour = s.backgroundColour = chosen;
        WizardOf(this)->Invalidate();
    }
    void OnKeepAll()
    {
        if (IsDlgButtonChecked(IDC_BPMW_KEEP_ALL) == BST_CHECKED)
            CheckDlgButton(IDC_BPMW_FIRST_ONLY, BST_UNCHECKED);
        RefreshPage(0);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDBWPhase5, TStackedPageBeauty)
    ON_BN_CLICKED(IDC_BPMW_SPLIT_1, OnBox)
    ON_BN_CLICKED(IDC_BPMW_SPLIT_2, OnBox)
    ON_BN_CLICKED(IDC_BPMW_SPLIT_3, OnBox)
    ON_BN_CLICKED(IDC_BPMW_SPLIT_FILE_TEMPO, OnBox)
    ON_BN_CLICKED(IDC_BPMW_ADAPT_FILE_TEMPO, OnBox)
    ON_BN_CLICKED(IDC_BPMW_ADAPT_OBJECT, OnBox)
    ON_BN_CLICKED(IDC_BPMW_BY_STRETCH, OnBox)
    ON_BN_CLICKED(IDC_BPMW_BY_RESAMPLE, OnBox)
    ON_BN_CLICKED(IDC_BPMW_BY_MIXDOWN, OnBox)
    ON_BN_CLICKED(IDC_BPMW_WRITE_MARKERS, OnBox)
    ON_BN_CLICKED(IDC_BPMW_FIRST_ONLY, OnFirstOnly)
    ON_BN_CLICKED(IDC_BPMW_KEEP_ALL, OnKeepAll)
    ON_BN_CLICKED(IDC_BPMW_FIRST_COLOUR, OnFirstColour)
    ON_BN_CLICKED(IDC_BPMW_SECOND_COLOUR, OnSecondColour)
END_MESSAGE_MAP()

} // namespace

BEGIN_MESSAGE_MAP(CDlgBPMWizzard, TStackedDialogBeauty)
    ON_BN_CLICKED(IDC_BPMW_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_BPMW_STOP, OnStop)
    ON_BN_CLICKED(IDC_BPMW_BACK, OnBack)
    ON_BN_CLICKED(IDC_BPMW_NEXT, OnNext)
    ON_BN_CLICKED(IDC_BPMW_CANCEL, OnCancelButton)
    ON_BN_CLICKED(IDC_BPMW_TO_BAR, OnJumpToBar)
    ON_BN_CLICKED(IDC_BPMW_SKIP, OnSkip)
    ON_BN_CLICKED(IDC_BPMW_FILE_INFO, OnFileInformation)
    ON_BN_CLICKED(IDC_BPMW_SPLIT, OnSplit)
    ON_BN_CLICKED(IDC_BPMW_ADAPT, OnAdapt)
    ON_BN_CLICKED(IDC_BPMW_HIDE_TIPS, OnHideTips)
    ON_BN_CLICKED(IDC_BPMW_CLICK, OnClickToggled)
    ON_BN_CLICKED(IDC_BPMW_TIPS_TOGGLE, OnToggleTips)
    ON_MESSAGE(kWizardRequest, OnRequest)
    ON_MESSAGE(ZJF_MSG_HORIZONTAL_VALUE, OnClickFader)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_WM_CTLCOLOR()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

HBRUSH CDlgBPMWizzard::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (HBRUSH tips = TipsPartBrush(dc, id, IDC_BPMW_TIPS_TEXT, kWizardTipsControls))
        return tips;
    if (id != IDC_BPMW_TEMPO)
        return TStackedDialogBeauty::OnCtlColor(dc, control, kind);
    const bool locked = GetBpmDialogStateRecord().analysisDone && TestBpmWizardFlag(kTempoLocked);
    const bool fromBeats = Phase() == 4 && TestBpmWizardFlag(kStartWithBeats) && HasDspBeatMarkers(m_wave, 1);
    return LockDisplayBrush(dc, locked || fromBeats);
}

CDlgBPMWizzard::CDlgBPMWizzard(TempoStretchContext& context, ProjektInfo* wave, SampleInfo* firstSample, CWnd* parent,
                               int options)
    : TStackedDialogBeauty(IDC_BPMW_FRAME, IDD_BPM_WIZARD, parent), m_context(context), m_wave(wave),
      m_firstSample(firstSample), m_options(options), m_tips(SettingWord::BpmWizardOptionWord, kWizardTipsHiddenBit)
{
    if (options == kWizardNoLimits)
        m_nIDHelp = kWizardNoLimitsHelpId;
    BpmDialogState& s = GetBpmDialogStateRecord();
    if (m_firstSample) {
        m_firstSample->si_Views[0].tv_FirstPos = wave->RangeInfo.ri_Left;
        m_firstSample->si_Views[0].tv_LastPos = wave->RangeInfo.ri_Left + s.waveViewWidth;
    }
    const int32_t rate = std::max(1, wave->pi_Periods);
    viewSpan = std::min(rate, wave->RangeInfo.ri_Right - wave->RangeInfo.ri_Left);
}

void CDlgBPMWizzard::ShowTips(bool show, bool forced)
{
    if (m_tips.Show(*this, kWizardTipsControls, show, forced) && show)
        FillTips();
}

namespace {

// Up to `count` consecutive entries of the string table from `first`, each
// on its own line; empty ones are skipped, an "END" entry ends them.
std::string PhaseTexts(UINT first, UINT count)
{
    std::string text;
    for (UINT id = first; first && id < first + count; ++id) {
        const std::string line = LoadResStringDefault(id, "");
        if (line == "END")
            break;
        if (!line.empty())
            text += line + "\n";
    }
    return text;
}

} // namespace

void CDlgBPMWizzard::FillTips()
{
    static constexpr UINT kFirstTip[] = {3164, 3168, 0, 3176, 3180};
    const int phase = Phase();
    const bool fileInfo = m_options & kWizardFileInformation;
    const UINT first = phase < 0 ? 0 : phase == 4 && fileInfo ? 3184 : kFirstTip[phase];
    SetDlgItemText(IDC_BPMW_TIPS_TEXT, PhaseTexts(first, 4).c_str());
}

void CDlgBPMWizzard::PlaceHelp()
{
    // The help is as tall as the template has it where a page needs the
    // space below it, and leaves room for the two skip buttons in phase 0.
    static constexpr int kTaller = 30;
    static constexpr int kNarrowerForSkips = 200;
    const int phase = Phase();
    RECT r = m_helpRect;
    if (phase != 1 && phase != 3)
        r.bottom += kTaller;
    if (phase == 0)
        r.right -= kNarrowerForSkips;
    if (CWnd* help = GetDlgItem(IDC_BPMW_HELP))
        help->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CDlgBPMWizzard::FillHelp()
{
    static constexpr UINT kFirstHelp[] = {3374, 3376, 0, 3380, 3382};
    const int phase = Phase();
    const bool fileInfo = m_options & kWizardFileInformation;
    const UINT first = phase < 0 ? 0 : phase == 4 && fileInfo ? 3972 : kFirstHelp[phase];
    SetDlgItemText(IDC_BPMW_HELP, PhaseTexts(first, fileInfo ? 1 : 2).c_str());
}

TStackedPageBeauty* CDlgBPMWizzard::CreatePage(int templateId)
{
    switch (templateId) {
    case IDD_BPM_WIZARD_ANALYSIS: return new CDBWPhase1(templateId, this);
    case IDD_BPM_WIZARD_TEMPO: return new CDBWPhase2(templateId, this);
    case IDD_BPM_WIZARD_BAR: return new CDBWPhase4(templateId, this);
    case IDD_BPM_WIZARD_ACTIONS: return new CDBWPhase5(templateId, this);
    default: return nullptr;
    }
}

int CDlgBPMWizzard::Phase()
{
    const int index = GetVisiblePageIndex();
    return index >= 1 && index <= 4 ? kPhases[index - 1] : -1;
}

void CDlgBPMWizzard::OnPageShown(int, int shown)
{
    if (!shown)
        return;
    m_highestPage = std::max(m_highestPage, GetVisiblePageIndex());
    const int phase = Phase();
    GetBpmDialogStateRecord().barsShown = phase == 3 || phase == 4;
    if (StackedPageEntry* visible = FindVisiblePage())
        visible->SetZOrderAfter(GetDlgItem(IDC_BPMW_ANCHOR));
    RefreshWizard();
}

BOOL CDlgBPMWizzard::OnInitDialog()
{
    if (CWnd* help = GetDlgItem(IDC_BPMW_HELP)) {
        help->GetWindowRect(&m_helpRect);
        ScreenToClient(&m_helpRect);
    }
    m_thumbBitmap.reset(GetMainFrameServices().LoadFrameBitmap("bitmaps\\CleaningThumb.bmp"));
    TStackedDialogBeauty::OnInitDialog();
    for (auto [button, id, icon] :
         {std::tuple{&m_play, IDC_BPMW_PLAY, IDI_BPMW_PLAY}, std::tuple{&m_stop, IDC_BPMW_STOP, IDI_BPMW_STOP}}) {
        button->SubclassDlgItem(id, this);
        button->m_style = kOwnerDrawnFrame | kOwnerDrawnIcon;
        button->SetIcon(::LoadIcon(nullptr, MAKEINTRESOURCE(icon)));
    }
    for (int id : {IDC_BPMW_UNUSED2, IDC_BPMW_UNUSED1, IDC_BPMW_UNUSED3, IDC_BPMW_UNUSED4})
        ShowItem(this, id, false);
    BpmDialogState& s = GetBpmDialogStateRecord();
    LockDisplayBrush(nullptr, true);
    LockDisplayBrush(nullptr, false);
    s.analysisDone = false;
    s.resultTaken = false;
    const bool fromBeats = TestBpmWizardFlag(kStartWithBeats) && HasDspBeatMarkers(m_wave, 1);
    m_status.SubclassDlgItem(IDC_BPMW_STATUS, this);
    if (!m_statusFont.GetSafeHandle()) {
        LOGFONT description{};
        description.lfHeight = -kStatusFontHeight;
        description.lfWeight = FW_NORMAL;
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfQuality = ANTIALIASED_QUALITY;
        description.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
        std::snprintf(description.lfFaceName, sizeof description.lfFaceName, "%s", GetDefaultFontName(0));
        m_statusFont.CreateFontIndirect(&description);
    }
    m_status.SetFont(&m_statusFont);
    m_status.SetText("");
    // The thumb picture holds the three looks side by side.
    if (m_thumbBitmap && m_clickFader.SubclassDlgItem(IDC_BPMW_CLICK_FADER, this)) {
        const int w = m_thumbBitmap->GetWidth() / 3, h = m_thumbBitmap->GetHeight();
        m_clickFader.SetBitmaps(IDC_BPMW_CLICK_FADER, 150, 50, 50, this, m_thumbBitmap.get(), m_thumbBitmap.get(),
                                ZJF_HORIZONTAL | ZJF_CLASSIC, 0, 0, w, h, w, h);
        m_clickFader.SetThumbPos(kClickFaderStartValue, TRUE, FALSE);
    } else {
        OnClickFader(IDC_BPMW_CLICK_FADER, kClickFaderStartValue);
    }
    for (int page : kPages)
        AddPage(page, 0, 0, 0);
    UpdateData(FALSE);
    CenterWindow(GetDesktopWindow());
    if (fromBeats) {
        ShowPageAt(4);
        m_returnPage = 1;
    } else {
        ShowFirstPage();
    }
    ShowTips(!m_tips.Hidden(), true);
    if (TestBpmWizardFlag(kStartWithBeats))
        ChooseAction(kSplitAction, true);
    else
        ChooseAction(kFileInfoAction, false);
    return TRUE;
}

void CDlgBPMWizzard::ShowPageAt(int index) { ShowPage(kPages[(index >= 1 && index <= 4 ? index : 4) - 1]); }

void CDlgBPMWizzard::ChooseAction(uint32_t bit, bool onlyInPhase4)
{
    if (onlyInPhase4 && Phase() != 4)
        return;
    ClearBpmWizardFlag(kActions);
    SetBpmWizardFlag(bit);
    if (bit == kFileInfoAction)
        CheckDlgButton(IDC_BPMW_FILE_INFO, BST_CHECKED);
    RefreshTempoDisplay();
    if (StackedPageEntry* visible = FindVisiblePage())
        visible->RefreshEntry(0);
    UpdateWizardButtons();
}

void CDlgBPMWizzard::OnFileInformation() { ChooseAction(kFileInfoAction, false); }
void CDlgBPMWizzard::OnSplit() { ChooseAction(kSplitAction, true); }
void CDlgBPMWizzard::OnAdapt() { ChooseAction(kAdaptAction, true); }

void CDlgBPMWizzard::OnBack()
{
    const int visible = GetVisiblePageIndex();
    if (m_returnPage < visible - 1)
        ShowPageAt(m_returnPage);
    else
        ShowPreviousPage();
    m_returnPage = visible;
    SendMessage(kWizardRequest, 0, kRequestRedraw);
    UpdateWindow();
}

void CDlgBPMWizzard::OnNext()
{
    if (Phase() == 4) {
        OnOK();
        return;
    }
    m_returnPage = GetVisiblePageIndex();
    ShowNextPage();
    if (GetVisiblePageIndex() == 4 && IsPlaying(nullptr, 0))
        TogglePlayback(false);
    SendMessage(kWizardRequest, 0, kRequestRedraw);
    UpdateWindow();
}

void CDlgBPMWizzard::OnJumpToBar()
{
    if (Phase() != 0)
        return;
    m_returnPage = GetVisiblePageIndex();
    ShowPageAt(3);
}

void CDlgBPMWizzard::OnSkip()
{
    if (Phase() != 0)
        return;
    m_returnPage = GetVisiblePageIndex();
    ShowNextPage();
}

void CDlgBPMWizzard::UpdateWizardButtons()
{
    const BpmDialogState& s = GetBpmDialogStateRecord();
    const int phase = Phase();
    const bool radios = phase == 4 && !(m_options & kWizardFileInformation);
    const std::pair<int, uint32_t> actions[] = {
        {IDC_BPMW_SPLIT, kSplitAction}, {IDC_BPMW_ADAPT, kAdaptAction}, {IDC_BPMW_FILE_INFO, kFileInfoAction}};
    for (const auto& [id, bit] : actions) {
        ShowItem(this, id, radios);
        CheckDlgButton(id, TestBpmWizardFlag(bit) ? BST_CHECKED : BST_UNCHECKED);
    }
    const bool locked = TestBpmWizardFlag(kTempoLocked) && s.analysisDone;
    ShowItem(this, IDC_BPMW_TO_BAR, phase == 0, locked);
    ShowItem(this, IDC_BPMW_SKIP, phase == 0, locked);
    if (CWnd* back = GetDlgItem(IDC_BPMW_BACK)) {
        back->EnableWindow(GetVisiblePageIndex() > 1);
        back->SetWindowText((std::string("<< ") + LoadResStringDefault(1632, "Back")).c_str());
    }
    CWnd* next = GetDlgItem(IDC_BPMW_NEXT);
    if (!next)
        return;
    if (phase == 4) {
        const bool fromBeats = TestBpmWizardFlag(kStartWithBeats) && HasDspBeatMarkers(m_wave, 1);
        next->SetWindowText(LoadResStringDefault(1634, "Apply"));
        next->EnableWindow((s.flags & kActions) != 0 && (locked || fromBeats));
    } else {
        next->SetWindowText((std::string(LoadResStringDefault(1633, "Next")) + " >>").c_str());
        next->EnableWindow(s.analysisDone);
    }
    SetDlgItemText(IDC_BPMW_CANCEL, LoadResStringDefault(1506, "Cancel"));
}

void CDlgBPMWizzard::RefreshWizard()
{
    static constexpr std::pair<UINT, const char*> kCaptions[] = {
        {1992, "Phase 1 - Automatic analysis"},
        {1995, "Phase 1 - Tempo & off beat correction"},
        {1996, "Phase 2 - Set bar start"},
        {1997, "Phase 3 - Manipulations"},
    };
    const int index = GetVisiblePageIndex();
    SetDlgItemText(IDC_BPMW_CAPTION, index >= 1 && index <= 4
                                         ? LoadResStringDefault(kCaptions[index - 1].first, kCaptions[index - 1].second)
                                         : "");
    PlaceHelp();
    FillHelp();
    RefreshTempoDisplay();
    UpdateWizardButtons();
    if (!m_tips.Hidden())
        FillTips();
}

bool CDlgBPMWizzard::RedrawWave()
{
    if (!m_wave)
        return false;
    GetViewServices().DrawWaveInDialogControl(m_wave, this);
    return true;
}

void CDlgBPMWizzard::RefreshTempoDisplay()
{
    const BpmDialogState& s = GetBpmDialogStateRecord();
    char text[32] = "";
    if (s.analysisDone && s.result.tempo > 0)
        std::snprintf(text, sizeof text, "%7.3f BPM", s.result.tempo);
    else if (Phase() == 4 && StoredSampleTempo(m_wave) > 0)
        std::snprintf(text, sizeof text, "%7.3f BPM", StoredSampleTempo(m_wave));
    SetDlgItemText(IDC_BPMW_TEMPO, text);
    const int phase = Phase();
    if (phase == 1 || phase == 2)
        if (StackedPageEntry* visible = FindVisiblePage())
            visible->RefreshEntry(0);
}

void CDlgBPMWizzard::ShowClickState()
{
    const BpmDialogState& s = GetBpmDialogStateRecord();
    CheckDlgButton(IDC_BPMW_CLICK, s.clickOn || s.tapPhase >= 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgBPMWizzard::OnClickToggled()
{
    m_context.phases.click.clickOff = IsDlgButtonChecked(IDC_BPMW_CLICK) == BST_CHECKED ? 0 : 1;
}

float CDlgBPMWizzard::ClickGain()
{
    return ClickGainOf(m_clickFader.GetSafeHwnd() ? m_clickFader.GetValue() : kClickFaderStartValue);
}

void CDlgBPMWizzard::TogglePlayback(bool start)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    std::lock_guard lock(s.lock);
    m_context.busy = 1;
    m_context.continueRun = 1;
    KillTimer(kTapTimeoutTimer);
    KillTimer(kTapRunEndTimer);
    s.tapPhase = -1;
    const bool playing = s.playbackTimer != 0;
    if (playing && !start) {
        KillTimer(s.playbackTimer);
        s.playbackTimer = 0;
        // A move of the play position may have stopped it already.
        if (IsPlaying(nullptr, 0))
            ToggleTempoPlayback(m_context, m_wave, ClickGain());
        s.playPosition = s.result.analysisStart;
        m_status.Reset();
        s.taps.clear();
    } else if (!playing && start) {
        if (!s.analysisDone)
            RunAutomaticAnalysis(m_context, m_wave);
        const int phase = Phase();
        s.barsShown = phase == 3 || phase == 4;
        const int32_t rate = std::max(1, m_wave->pi_Periods);
        const int32_t width = m_firstSample
                                  ? m_firstSample->si_Views[0].tv_LastPos - m_firstSample->si_Views[0].tv_FirstPos
                                  : s.waveViewWidth;
        viewSpan = std::min(10 * rate, std::clamp(width, rate, std::max(rate, m_wave->pi_Size)));
        m_wave->pi_ViewFlags &= ~kLiveAnalysisFlag;
        s.positions.clear();
        if (s.analysisDone) {
            s.playbackTimer = SetTimer(kPlaybackTickTimer, kPlaybackTickMs);
            if (s.playbackTimer) {
                s.firstTick = true;
                firstBarStart = INT_MAX;
                ToggleTempoPlayback(m_context, m_wave, ClickGain());
                const int32_t seconds = (s.result.analysisEnd - s.result.analysisStart) / rate;
                char text[96];
                std::snprintf(text, sizeof text, "%s - %02d:%02d", LoadResStringDefault(1750, "Playing"), seconds / 60,
                              seconds % 60);
                m_status.SetText(text);
                m_status.SetRange(s.result.analysisStart, s.result.analysisEnd);
                s.taps.clear();
            }
        }
    }
    m_context.busy = s.playbackTimer ? 1 : 0;
    RefreshWizard();
}

LRESULT CDlgBPMWizzard::OnRequest(WPARAM, LPARAM request)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    switch (request) {
    case kRequestPlay: TogglePlayback(true); break;
    case kRequestStop: TogglePlayback(false); break;
    case kRequestAnalysisStart: MoveAnalysisStart(m_context, s.result.analysisStart); break;
    case kRequestRedraw: RedrawWave(); break;
    case kRequestSpace:
        if (s.playbackTimer) {
            if (GetKeyState(VK_CONTROL) & 0x8000)
                MoveTempoPlayPosition(m_context, s.playPosition, false);
            TogglePlayback(false);
        } else {
            TogglePlayback(true);
        }
        break;
    default: break;
    }
    return 0;
}

LRESULT CDlgBPMWizzard::OnClickFader(WPARAM wParam, LPARAM lParam)
{
    if (int(wParam) != IDC_BPMW_CLICK_FADER)
        return 0;
    // The fader's click volume; the click itself is switched off.
    m_context.phases.click.gain = ClickGainOf(int(lParam));
    m_context.phases.click.clickOff = 1;
    return 0;
}

bool CDlgBPMWizzard::HandleKey(const MSG& msg)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_SPACE) {
        SendMessage(kWizardRequest, 0, kRequestSpace);
        return true;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && s.playbackTimer) {
        TogglePlayback(false);
        return true;
    }
    if (msg.message != WM_CHAR)
        return false;
    const auto c = static_cast<int>(msg.wParam);
    if (c > 0x7F || (!std::isalnum(c) && c != ' '))
        return false;
    // The beat that starts a bar is typed into its edit.
    if (std::isdigit(c) && msg.hwnd && ::GetDlgCtrlID(msg.hwnd) == IDC_BPMW_BAR_START)
        return false;
    const int phase = Phase();
    if ((c == 'T' || c == 't') && (phase == 1 || (phase == 3 && s.taps.empty()))) {
        TapInput input;
        input.sampleRate = std::max(1, m_wave->pi_Periods);
        input.playing = s.playbackTimer != 0 && IsPlaying(nullptr, 0);
        input.playedPosition = s.playPosition;
        input.startMarker = m_wave->RangeInfo.ri_Left;
        input.endMarker = m_wave->RangeInfo.ri_Right;
        if (!input.playing)
            m_wave->pi_ViewFlags &= ~kLiveAnalysisFlag;
        input.startPlayback = [this] { TogglePlayback(true); };
        TapTempo(*this, m_context, input);
    }
    return true;
}

BOOL CDlgBPMWizzard::PreTranslateMessage(MSG* msg)
{
    if (HandleKey(*msg))
        return TRUE;
    return TStackedDialogBeauty::PreTranslateMessage(msg);
}

void CDlgBPMWizzard::OnOK()
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    {
        std::lock_guard lock(s.lock);
        if (s.playbackTimer)
            TogglePlayback(false);
    }
    if (TestBpmWizardFlag(kTempoLocked)) {
        if (TestBpmWizardFlag(kFileInfoAction) ||
            (TestBpmWizardFlag(kWriteMarkers) && (s.flags & (kSplitAction | kAdaptAction)))) {
            StoreBeatMarkers(m_context, m_wave);
        } else if (!HasDspBeatMarkers(m_wave, 1)) {
            SetBpmWizardFlag(kMarkersForManipulationsOnly);
            StoreBeatMarkers(m_context, m_wave);
        }
        if (s.collectionCancelled)
            return;
    }
    s.resultTempo = GetBpmResultTempo();
    if (!TestBpmWizardFlag(kNoArrangement))
        RunBpmWizardActions(m_context, s.object, s.arrangement);
    std::lock_guard lock(s.lock);
    EndDialog(IDOK);
}

void CDlgBPMWizzard::OnCancel()
{
    if (TestBpmWizardFlag(kIgnoreImplicitCancel))
        return;
    ClearBpmWizardFlag(kSplitAction | kAdaptAction | kKeepAll);
    BpmDialogState& s = GetBpmDialogStateRecord();
    {
        std::lock_guard lock(s.lock);
        if (s.playbackTimer)
            TogglePlayback(false);
    }
    EndDialog(IDCANCEL);
}

void CDlgBPMWizzard::OnCancelButton()
{
    ClearBpmWizardFlag(kIgnoreImplicitCancel);
    OnCancel();
}

void CDlgBPMWizzard::OnClose()
{
    ClearBpmWizardFlag(kIgnoreImplicitCancel);
    OnCancel();
}

void CDlgBPMWizzard::OnTimer(UINT_PTR id) { OnTempoDialogTimer(*this, m_context, id); }

void CDlgBPMWizzard::OnDestroy()
{
    HideVisiblePage();
    while (StackedPageEntry* first = GetFirstPage())
        RemovePage(first);
    TStackedDialogBeauty::OnDestroy();
}

void CDlgBPMWizzard::OnPaint()
{
    Default();
    if (!IsPlaying(nullptr, 0))
        RedrawWave();
}
