/*
 * Finds the tempo of the arrangement's first selected audio object in a modal dialog, by automatic
 * analysis, taps, typing or a fader, and then sets the tempo or cuts the object at its beats.
 * RunBpmFinderDialog checks the object, undoes its stretching, sets the range and runs the dialog;
 * after OK it applies the tempo, otherwise it puts the old time factor back. Inside the dialog,
 * OnStartStop runs the analysis once and toggles playback, and a typed, taken or fader tempo
 * passes through the tempo field and ApplyTypedTempo into m_tempo. The handlers share the record
 * from GetBpmDialogStateRecord and the TempoStretchContext with the analysis, tap and playback
 * functions, so the record must be reset before the dialog is built.
 */
#include "tempo/dialogs/FindBPMNew.h"

#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoBeatCollection.h"
#include "tempo/dialogs/TempoArrangement.h"
#include "tempo/dialogs/TempoDialogFlags.h"
#include "tempo/dialogs/TempoPlayback.h"
#include "tempo/dialogs/TempoRangeView.h"
#include "tempo/dialogs/TempoTaps.h"
#include "tempo/dialogs/TempoToolTips.h"
#include "tempo/dialogs/TempoWait.h"
#include "tempo/dialogs/TempoWizardActions.h"

#include "audio/CaptureServices.h"
#include "audio/Playback.h"
#include "audio/WaveFile.h"
#include "audiofx/TempoSettings.h"
#include "audio/ShellServices.h"
#include "core/Messages.h"
#include "core/ProgramOptions.h"
#include "listeners/ViewServices.h"
#include "editing/SceneCuts.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Applies twice in RunBpmFinderDialog: to the part of the object from the analysis start to its
// end, and to the whole sound.
constexpr int32_t kShortestSeconds = 15;
constexpr int32_t kViewSeconds = 7;
// Half the width of the window in which a typed tempo counts as one of the found alternatives; see
// ApplyTypedTempo.
constexpr double kNeighbourTempo = 3.5;
constexpr uint32_t kFinderTipsHiddenBit = 0x4000000; // of the general option word
constexpr TempoTipsControls kFinderTipsControls{IDC_BPMF_TIPS_AREA, IDC_BPMF_HIDE_TIPS, 0};

// Never below 1, because the rate is used as a divisor, for instance for the playing time in
// OnStartStop.
int32_t RateOf(const ProjektInfo* wave) { return std::max(1, wave ? wave->pi_Periods : 1); }

double ClampedTempo(double x) { return std::clamp(x, kLowestTypedTempo, kHighestTypedTempo); }

constexpr const char* kFaderThumbPicture = "Bitmaps\\MBFader_Thumb.bmp";
constexpr const char* kFaderBackgroundPicture = "Bitmaps\\MBFadeBK_150_18.bmp";
constexpr int kFaderWidth = 150, kFaderHeight = 18;

// One fader step is 0.01 BPM and position 0 is 20 BPM: 120 BPM gives 12000 - 2000 = 10000.
// OnFaderMoved holds the inverse, so both must change together.
int FaderPositionOf(double tempo) { return static_cast<int>(std::lround(tempo * 100 - 2000)); }

// The picture buttons: each takes the place of its template button (the tap
// button's that of the frame around it) at the size of its pictures.
struct PictureButton {
    int id;
    const char* up;
    const char* down;
    int width, height;
    DWORD flags;
};
constexpr DWORD kCaptioned = JXB_CAPTION_FROM_WINDOW;
constexpr const char* kWideUp = "bitmaps\\MBBtn_100_18_u.bmp";
constexpr const char* kWideDown = "bitmaps\\MBBtn_100_18_d.bmp";
constexpr PictureButton kPictureButtons[] = {
    // Each press taps, the second of a double click too.
    {IDC_BPMF_TAP, "bitmaps\\MBBtn_150_30_u.bmp", "bitmaps\\MBBtn_150_30_d.bmp", 150, 30,
     kCaptioned | JXB_COMMAND_ON_PRESS},
    {IDC_BPMF_PREVIOUS_ALT, "bitmaps\\MBBtnBPMMinus_u.bmp", "bitmaps\\MBBtnBPMMinus_d.bmp", 24, 16, 0},
    {IDC_BPMF_NEXT_ALT, "bitmaps\\MBBtnBPMPlus_u.bmp", "bitmaps\\MBBtnBPMPlus_d.bmp", 24, 16, 0},
    {IDC_BPMF_BAR_EARLIER, "bitmaps\\MBBtnBeatMinus_u.bmp", "bitmaps\\MBBtnBeatMinus_d.bmp", 24, 16, 0},
    {IDC_BPMF_BAR_LATER, "bitmaps\\MBBtnBeatPlus_u.bmp", "bitmaps\\MBBtnBeatPlus_d.bmp", 24, 16, 0},
    {IDC_BPMF_PREVIOUS_PHASE, "bitmaps\\MBBtnOffBeatMinus_u.bmp", "bitmaps\\MBBtnOffBeatMinus_d.bmp", 24, 16, 0},
    {IDC_BPMF_NEXT_PHASE, "bitmaps\\MBBtnOffBeatPlus_u.bmp", "bitmaps\\MBBtnOffBeatPlus_d.bmp", 24, 16, 0},
    {IDC_BPMF_PLAY, kWideUp, kWideDown, 100, 18, kCaptioned},
    {IDC_BPMF_ZOOM_IN, "bitmaps\\MBBtn_60_18_u.bmp", "bitmaps\\MBBtn_60_18_d.bmp", 60, 18, kCaptioned},
    {IDC_BPMF_ZOOM_OUT, "bitmaps\\MBBtn_60_18_u.bmp", "bitmaps\\MBBtn_60_18_d.bmp", 60, 18, kCaptioned},
    {IDC_BPMF_TAKE, "bitmaps\\MBBtn_75_18_u.bmp", "bitmaps\\MBBtn_75_18_d.bmp", 75, 18, kCaptioned},
    {IDC_BPMF_CUT, kWideUp, kWideDown, 100, 18, kCaptioned},
    {IDC_BPMF_CANCEL, kWideUp, kWideDown, 100, 18, kCaptioned},
    {IDC_BPMF_HELP, kWideUp, kWideDown, 100, 18, kCaptioned},
    {IDC_BPMF_CLICK, "bitmaps\\MBBtn_75_18_u.bmp", "bitmaps\\MBBtn_75_18_d.bmp", 75, 18, kCaptioned | JXB_TOGGLE},
};

// A control that does not exist is skipped, so callers need no check of their own.
void SetText(CWnd* dialog, int id, const char* text)
{
    if (CWnd* item = dialog->GetDlgItem(id))
        item->SetWindowText(text);
}

} // namespace

// WindowProc hands this function to AnswerToolTipRequest as the lookup; a control gets its tip by
// a row in the table.
const char* BpmFinderToolTipText(int controlId)
{
    static constexpr ToolTipEntry kTips[] = {
        {IDC_BPMF_STATUS, 1747},      {IDC_BPMF_CUT, 2039},          {IDC_BPMF_TAP, 1734},
        {IDC_BPMF_PLAY, 1689},        {IDC_BPMF_ZOOM_IN, 1694},      {IDC_BPMF_ZOOM_OUT, 1695},
        {IDC_BPMF_CANCEL, 1700},      {IDC_BPMF_TEMPO_FADER, 1741},  {IDC_BPMF_CLICK_FADER, 1742},
        {IDC_BPMF_WAVE, 2752},        {IDC_BPMF_TAKE, 2030},         {IDC_BPMF_LOCK, 2751},
        {IDC_BPMF_CLICK, 1743},       {IDC_BPMF_PREVIOUS_ALT, 2031}, {IDC_BPMF_NEXT_ALT, 2032},
        {IDC_BPMF_BAR_EARLIER, 2033}, {IDC_BPMF_BAR_LATER, 2034},    {IDC_BPMF_PREVIOUS_PHASE, 2037},
        {IDC_BPMF_NEXT_PHASE, 2038},  {IDC_BPMF_HINT, 1748},         {IDC_BPMF_TIPS_TEXT, 2753},
        {IDC_BPMF_HIDE_TIPS, 1746},   {IDC_BPMF_HELP, 1701},
    };
    return ToolTipTextOf(kTips, controlId);
}

// Text typed into the tempo field takes effect when the field loses the focus, not with each key.
// OnCut therefore applies the field once more itself.
BEGIN_MESSAGE_MAP(CFindBPMNew, CDialog)
    ON_COMMAND(IDC_BPMF_PLAY, OnStartStop)
    ON_COMMAND(IDC_BPMF_TAP, OnTap)
    ON_CONTROL(JXB_DOUBLE_CLICKED, IDC_BPMF_TAP, OnTap)
    ON_COMMAND(IDC_BPMF_TAKE, OnTakeTempo)
    ON_COMMAND(IDC_BPMF_PREVIOUS_ALT, OnPreviousAlternative)
    ON_COMMAND(IDC_BPMF_NEXT_ALT, OnNextAlternative)
    ON_COMMAND(IDC_BPMF_BAR_EARLIER, OnBarEarlier)
    ON_COMMAND(IDC_BPMF_BAR_LATER, OnBarLater)
    ON_COMMAND(IDC_BPMF_PREVIOUS_PHASE, OnPreviousPhase)
    ON_COMMAND(IDC_BPMF_NEXT_PHASE, OnNextPhase)
    ON_COMMAND(IDC_BPMF_CUT, OnCut)
    ON_COMMAND(IDC_BPMF_ZOOM_IN, OnZoomIn)
    ON_COMMAND(IDC_BPMF_ZOOM_OUT, OnZoomOut)
    ON_COMMAND(IDC_BPMF_CANCEL, OnCancelButton)
    ON_COMMAND(IDC_BPMF_HIDE_TIPS, OnHideTips)
    ON_COMMAND(IDC_BPMF_HELP, OnHelpButton)
    ON_COMMAND(IDC_BPMF_CLICK, OnClickToggled)
    ON_CONTROL(STN_CLICKED, IDC_BPMF_HINT, OnHintClicked)
    ON_CONTROL(EN_KILLFOCUS, IDC_BPMF_TEMPO, ApplyTypedTempo)
    ON_MESSAGE(JXF_MSG_HORIZONTAL_VALUE, OnFaderMessage)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

HBRUSH CFindBPMNew::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // A null control gets id 0. The tips panel is asked first, then the lock display, and what is
    // left goes to the base class.
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (HBRUSH tips = TipsPartBrush(dc, id, IDC_BPMF_TIPS_TEXT, kFinderTipsControls))
        return tips;
    if (id != IDC_BPMF_LOCK)
        return CDialog::OnCtlColor(dc, control, kind);
    // The search skips the first letter, so "Unlocked" and "unlocked" both match whatever the case
    // of the U. With any other text, the empty one included, the flag passed is true.
    const std::string& text = GetBpmDialogStateRecord().lockText;
    return LockDisplayBrush(dc, text.find("nlocked", 1) == std::string::npos);
}

// Handlers such as OnCut and OnStartStop use the wave, the arrangement and the object without a
// null check; RunBpmFinderDialog returns before it builds a dialog when one of them is missing.
CFindBPMNew::CFindBPMNew(TempoStretchContext& context, ProjektInfo* wave, ProjektInfo* arrangement,
                         PlayListEntry* object, CWnd* parent)
    : CDialog(IDD_BPM_FINDER, parent), m_context(context), m_wave(wave), m_arrangement(arrangement), m_object(object),
      m_rate(RateOf(wave)), m_tips(SettingWord::GeneralOptionWord, kFinderTipsHiddenBit)
{
}

void CFindBPMNew::ShowTips(bool show, bool forced)
{
    // The text is loaded only when the panel is to be shown and Show reports success; otherwise
    // the old text stays.
    if (!m_tips.Show(*this, kFinderTipsControls, show, forced) || !show)
        return;
    std::string text;
    for (UINT id : {2084, 2041, 2042, 2074})
        text += std::string(LoadResStringDefault(id, "")) + "\n";
    SetText(this, IDC_BPMF_TIPS_TEXT, text.c_str());
}

// A fader of the skin's pictures, 150 x 18 pixels centred where the template
// places it.
void CFindBPMNew::CreateFader(JX_Fader& fader, int id, int range, int start)
{
    if (!fader.SubclassDlgItem(id, this))
        return;
    RECT r;
    fader.GetWindowRect(&r);
    ScreenToClient(&r);
    // Centres the fixed size on the template control: one from x = 100 to 300 gives (400 - 150) /
    // 2 = 125 as the left edge.
    const int x = (r.left + r.right - kFaderWidth) / 2, y = (r.top + r.bottom - kFaderHeight) / 2;
    fader.SetWindowPos(nullptr, x, y, kFaderWidth, kFaderHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    fader.Create(id, range, start, 0, start, this, kFaderThumbPicture, kFaderThumbPicture, kFaderBackgroundPicture,
                 JXF_HORIZONTAL);
}

void CFindBPMNew::CreatePictureButtons()
{
    for (const PictureButton& b : kPictureButtons) {
        CWnd* replaced = GetDlgItem(b.id);
        CWnd* place = b.id == IDC_BPMF_TAP ? GetDlgItem(IDC_BPMF_FRAME) : replaced;
        if (!replaced || !place)
            continue;
        RECT r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        CString caption;
        replaced->GetWindowText(caption);
        // The caption is read before this because the new button takes it over. The old control
        // has to go first, since the new one gets the same id and GetDlgItem must not find the old
        // window.
        replaced->DestroyWindow();
        const int x = (r.left + r.right - b.width) / 2, y = (r.top + r.bottom - b.height) / 2;
        auto button = std::make_unique<JX_UniButton>();
        // No tab stop: a focused picture button would take Space for the
        // program's playback, which the finder starts and stops itself.
        if (!button->Create(caption, WS_CHILD | WS_VISIBLE | SS_NOTIFY, {x, y, x + b.width, y + b.height}, this,
                            static_cast<UINT>(b.id)))
            continue;
        JXUniButtonParams params;
        params.controlId = static_cast<uint32_t>(b.id);
        params.normalPicture = b.up;
        params.pressedPicture = b.down;
        params.flags = b.flags;
        button->Init(params);
        // The vector owns the buttons through pointers, so a button object keeps its address when
        // the vector grows while its window exists.
        m_buttons.push_back(std::move(button));
    }
}

// The record whose si_Views[0] holds the visible range of the display, which RangeRect reads and
// Zoom changes; null without an object.
SampleInfo* CFindBPMNew::ViewRecord() { return m_object ? m_object->ple_SI : nullptr; }

BOOL CFindBPMNew::OnInitDialog()
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    LockDisplayBrush(nullptr, true);
    LockDisplayBrush(nullptr, false);
    CDialog::OnInitDialog();
    m_status.SubclassDlgItem(IDC_BPMF_STATUS, this);
    m_status.SetText("");
    CreatePictureButtons();
    for (auto [fader, id, range, start] :
         {std::tuple{&m_tempoFader, IDC_BPMF_TEMPO_FADER, kTempoFaderRange, FaderPositionOf(m_tempo)},
          std::tuple{&m_clickFader, IDC_BPMF_CLICK_FADER, 100, kClickFaderStart}})
        CreateFader(*fader, id, range, start);
    SetItemNumber(IDC_BPMF_TEMPO, "%.2f", m_tempo);
    ShowTips(!m_tips.Hidden(), true);
    // A failed Create drops the object again, so a non-null m_toolTips always stands for tool tips
    // that were created.
    if (ProgramToolTipsOn()) {
        m_toolTips = std::make_unique<CZQ_DialogToolTips>();
        if (!m_toolTips->Create(this))
            m_toolTips.reset();
    }
    // With this flag cleared, the play command posted below runs the analysis before it starts
    // playback. It is posted rather than called, so that initialisation ends first and the window
    // can appear.
    s.analysisDone = false;
    s.resultTaken = false;
    // The analysis and the playback start as soon as the dialog shows.
    PostMessage(WM_COMMAND, IDC_BPMF_PLAY);
    return TRUE;
}

void CFindBPMNew::OnHelpButton() { GetShellServices().ShowHelpTopic(kBpmFinderHelpTopic); }

// The selected range as drawn in the display, in dialog coordinates. Empty when the display, the
// view record or the wave is missing, or when the range lies wholly outside the visible part.
RECT CFindBPMNew::RangeRect()
{
    CWnd* display = GetDlgItem(IDC_BPMF_WAVE);
    SampleInfo* view = ViewRecord();
    if (!display || !view || !m_wave)
        return {};
    CRect area;
    display->GetWindowRect(&area);
    ScreenToClient(&area);
    const TrackViewRect& v = view->si_Views[0];
    // At least 1, since the pixel calculation divides by it.
    const int64_t first = v.tv_FirstPos, span = std::max<int64_t>(v.tv_LastPos - first, 1);
    const int64_t left = std::max<int64_t>(m_wave->RangeInfo.ri_Left, first);
    const int64_t right = std::min<int64_t>(m_wave->RangeInfo.ri_Right, v.tv_LastPos);
    if (right <= left)
        return {};
    // Maps samples to pixels in 64 bits, as the product outgrows 32 bits for long views. With
    // 308700 samples visible over 700 pixels, a position 44100 samples after the first lies 100
    // pixels from the left edge.
    const auto pixel = [&](int64_t position) {
        return static_cast<int>(area.left + (position - first) * area.Width() / span);
    };
    return {pixel(left), area.top, pixel(right), area.bottom};
}

bool CFindBPMNew::ShowsSizingCursor(POINT p)
{
    ViewServices& views = GetViewServices();
    // During a drag the answer is yes wherever the mouse is, so the cursor keeps its shape when
    // the mouse runs ahead of the edge.
    if (views.IsMarkerDragActive())
        return true;
    return OverBandRangeEdge(views.HitTestViewArea(m_wave, p.x, p.y), RangeRect(), p);
}

LRESULT CFindBPMNew::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETCURSOR) {
        POINT p{};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        // Returning TRUE ends the message here; passed on, the default handling would set its own
        // cursor again.
        if (ShowsSizingCursor(p)) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
    }
    if (message == WM_NOTIFY && AnswerToolTipRequest(lParam, BpmFinderToolTipText))
        return TRUE;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CFindBPMNew::PreTranslateMessage(MSG* msg)
{
    // Keys are caught before the focused control gets them, so Space and T work while the tempo
    // field has the focus. Letters and Space end here even without a function, while digits and
    // the decimal point go on to the field.
    if (msg->message == WM_CHAR) {
        const auto c = static_cast<int>(msg->wParam);
        if (c == ' ')
            OnStartStop();
        else if (c == 'T' || c == 't')
            OnTap();
        if (std::isalpha(c) || c == ' ')
            return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CFindBPMNew::RedrawWave()
{
    if (!m_wave)
        return false;
    GetViewServices().DrawWaveInDialogControl(m_wave, this);
    return true;
}

// The format must take exactly one double, for whole numbers too, hence "%.0f" for those. Text
// beyond 31 characters is cut off.
void CFindBPMNew::SetItemNumber(int id, const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    SetText(this, id, text);
}

void CFindBPMNew::RefreshTempoDisplay()
{
    TempoAnalysisResult& r = GetBpmDialogStateRecord().result;
    SetItemNumber(IDC_BPMF_ALTERNATIVE, "%.0f", r.currentAlternative);
    // Folds the bar start back into 0 to 3 after steps to an earlier beat: 0 becomes -1 and then
    // 3. The sum is stored in the shared result, so the next step counts on from 3. One addition
    // is enough down to -4.
    if (r.barStartBeat < 0)
        r.barStartBeat += 4;
    SetItemNumber(IDC_BPMF_BAR, "%.0f", r.barStartBeat % 4);
    int phase = 0, count = 0;
    // Without any beat phase the phase controls are disabled and the number is emptied, so no
    // stale phase stays on show.
    const bool phases = GetBeatPhaseInfo(m_context, phase, count) && count > 0;
    for (int id : {IDC_BPMF_PHASE_LABEL, IDC_BPMF_PREVIOUS_PHASE, IDC_BPMF_NEXT_PHASE, IDC_BPMF_PHASE})
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(phases);
    if (phases)
        SetItemNumber(IDC_BPMF_PHASE, "%.0f", phase);
    else
        SetText(this, IDC_BPMF_PHASE, "");
    SetText(this, IDC_BPMF_LOCK, GetBpmDialogStateRecord().lockText.c_str());
}

void CFindBPMNew::ShowClickState()
{
    if (CWnd* click = GetDlgItem(IDC_BPMF_CLICK))
        click->Invalidate();
}

// Does nothing when no playback runs. The test is needed because OnStartStop is a toggle and would
// otherwise start playback.
void CFindBPMNew::StopLivePlayback()
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    if (s.playbackTimer)
        OnStartStop();
}

// Starts or stops, depending on the playback timer: a non-zero timer id is the mark for running
// playback that OnTap and StopLivePlayback test too.
void CFindBPMNew::OnStartStop()
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    m_context.busy = 1;
    m_context.continueRun = 1;
    // A start or stop ends the running tap sequence, its timers and its phase. TapTempo can get
    // here through its startPlayback callback, and a successful start clears s.taps, so taps noted
    // before that call are lost.
    KillTimer(kTapTimeoutTimer);
    KillTimer(kTapRunEndTimer);
    s.tapPhase = -1;
    if (!s.playbackTimer) {
        // The analysis runs only while analysisDone is unset; when it reports failure, playback
        // does not start.
        if (!s.analysisDone && !RunAutomaticAnalysis(m_context, m_wave))
            return;
        // A result without a tempo (0 or less) leaves the dialog's present tempo in place.
        m_tempo = s.result.tempo > 0 ? s.result.tempo : m_tempo;
        const int32_t shown = std::min(s.waveViewWidth, m_wave->pi_Size);
        // Keeps the span between one and ten seconds: at 44100 Hz a view of 308700 samples is
        // taken as it is, one of 882000 becomes 441000.
        viewSpan = std::min(10 * m_rate, std::max(m_rate, shown));
        m_wave->pi_ViewFlags &= ~kLiveAnalysisFlag;
        s.positions.clear();
        s.playbackTimer = SetTimer(kPlaybackTickTimer, kPlaybackTickMs);
        // Playback starts only when the timer exists. If SetTimer fails, the id stays 0 and the
        // dialog still counts as stopped.
        if (s.playbackTimer) {
            s.firstTick = true;
            firstBarStart = INT_MAX;
            ToggleFinderPlayback(m_context, m_arrangement, m_clickFader.GetValue());
            static constexpr UINT kHints[] = {1693, 2749, 2750};
            // The status serves as an index into the three hints, so values outside 0 to 2 are
            // pulled to the nearest one.
            const int status = std::clamp(s.result.status, 0, 2);
            SetText(this, IDC_BPMF_HINT, LoadResStringDefault(kHints[status], ""));
            // Whole seconds of the selected range, shown as minutes and seconds: 200 seconds give
            // "03:20".
            const int32_t seconds = (m_wave->RangeInfo.ri_Right - m_wave->RangeInfo.ri_Left) / m_rate;
            char text[96];
            std::snprintf(text, sizeof text, "%s - %02d:%02d", LoadResStringDefault(1750, "Riproduzione"), seconds / 60,
                          seconds % 60);
            m_status.SetText(text);
            m_status.SetRange(m_wave->RangeInfo.ri_Left, m_wave->RangeInfo.ri_Right);
            s.taps.clear();
        }
    } else if (KillTimer(s.playbackTimer)) {
        s.playbackTimer = 0;
        // The first stop takes the tempo the live analysis detected over.
        if (ToggleFinderPlayback(m_context, m_arrangement, m_clickFader.GetValue()))
            OnTakeTempo();
        // Puts the cursor back to the analysis start, which is where Zoom then centres when that
        // point is visible.
        s.playPosition = s.result.analysisStart;
        m_status.Reset();
        s.taps.clear();
    }
    m_context.busy = s.playbackTimer ? 1 : 0;
    if (CWnd* play = GetDlgItem(IDC_BPMF_PLAY))
        play->Invalidate();
}

void CFindBPMNew::OnClickToggled()
{
    // The flag is inverted: a pressed click button means clickOff = 0.
    m_context.phases.click.clickOff = IsDlgButtonChecked(IDC_BPMF_CLICK) == BST_CHECKED ? 0 : 1;
}

void CFindBPMNew::OnTap()
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    TapInput input;
    input.sampleRate = m_rate;
    // Both conditions are needed: playback that the finder did not start has no playback timer
    // here, and the timer alone does not prove that sound is still running.
    input.playing = s.playbackTimer != 0 && IsPlaying(nullptr, 0);
    input.playedPosition = s.playPosition;
    input.startMarker = m_wave->RangeInfo.ri_Left;
    input.endMarker = m_wave->RangeInfo.ri_Right;
    if (!input.playing)
        m_wave->pi_ViewFlags &= ~kLiveAnalysisFlag;
    input.startPlayback = [this] { OnStartStop(); };
    TapTempo(*this, m_context, input);
}

// The common way to a new tempo: the fader and OnTakeTempo write their value into the field and
// call this. At most 13 characters are read, and text that is not a number counts as 0 and ends at
// the lowest tempo.
void CFindBPMNew::ApplyTypedTempo()
{
    char text[14] = {};
    if (CWnd* edit = GetDlgItem(IDC_BPMF_TEMPO))
        edit->GetWindowText(text, sizeof text);
    double x = std::atof(text);
    m_context.tap.keptTempo = static_cast<float>(x);
    const int count = std::min(m_context.alternatives.count, TempoAlternatives::kSlots);
    for (int i = 0; i < count; ++i) {
        const float t = m_context.alternatives.slots[static_cast<size_t>(i)].tempo;
        // The lower limit belongs to the window, the upper does not: an alternative of 120 takes
        // typed values from 116.5 up to just below 123.5. Where windows overlap, the first slot
        // wins because of the break.
        if (t - kNeighbourTempo <= x && x < t + kNeighbourTempo) {
            SelectTempoAlternative(m_context, i);
            // Written after SelectTempoAlternative, so that the exact typed value stands and not
            // the tempo of the alternative: 121 typed near 120 stays 121.
            GetBpmDialogStateRecord().result.tempo = static_cast<float>(x);
            m_context.tap.keptTempo = m_context.known.tempo = static_cast<float>(x);
            break;
        }
    }
    // Only an empty or out-of-range entry is rewritten; a valid one keeps the digits as typed. An
    // empty field becomes the lowest tempo.
    if (text[0] == '\0' || x < kLowestTypedTempo || x > kHighestTypedTempo) {
        x = ClampedTempo(text[0] == '\0' ? kLowestTypedTempo : x);
        SetItemNumber(IDC_BPMF_TEMPO, "%.1f", x);
    }
    m_tempo = x;
    RedrawAtTempo(x);
    // OnFaderMoved leads here too, so the fader must not report this change as a new move.
    m_tempoFader.SetValue(FaderPositionOf(x), FALSE);
}

// Draws the wave with a grid of the given tempo; the sound's own BPM is only lent for the drawing
// and then put back. The grid length is samples per beat: 44100 * 60 / 120 = 22050. The tempo must
// not be 0, which the limits in ApplyTypedTempo ensure.
void CFindBPMNew::RedrawAtTempo(double tempo)
{
    const double kept = m_wave->pi_BPM;
    m_wave->pi_GridLength = m_rate * 60.0 / tempo;
    m_wave->pi_BPM = tempo;
    RedrawWave();
    m_wave->pi_BPM = kept;
}

void CFindBPMNew::OnFaderMoved(int id, int position)
{
    if (id == IDC_BPMF_TEMPO_FADER) {
        m_tempo = std::max(1.0, (position + 2000) * 0.01);
        // The field has one decimal and ApplyTypedTempo reads it back, so the fader's tempo ends
        // up in tenths: position 10034 is 120.34 BPM, is shown as 120.3, and m_tempo becomes
        // 120.3.
        SetItemNumber(IDC_BPMF_TEMPO, "%3.1f", m_tempo);
        ApplyTypedTempo();
    } else if (id == IDC_BPMF_CLICK_FADER) {
        m_context.phases.click.gain = ClickGainOf(position);
        m_context.phases.click.clickOff = 1;
    }
}

LRESULT CFindBPMNew::OnFaderMessage(WPARAM wParam, LPARAM lParam)
{
    OnFaderMoved(int(wParam), int(lParam));
    return 0;
}

void CFindBPMNew::OnTakeTempo()
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    // The detected tempo goes into the field only when the lock text contains a space; otherwise
    // the dialog's own tempo stands. In both cases m_tempo is what gets recorded as the result.
    if (s.lockText.find(' ') != std::string::npos) {
        SetItemNumber(IDC_BPMF_TEMPO, "%5.2f", s.result.tempo);
        ApplyTypedTempo();
    }
    s.resultTaken = true;
    s.resultTempo = m_tempo;
}

void CFindBPMNew::OnPreviousAlternative()
{
    int index = 0, count = 0;
    // Steps back and wraps at the start: of three alternatives, index 0 is followed by 2. When
    // there is no current alternative nothing is selected.
    if (GetCurrentTempoAlternative(m_context, index, count))
        SelectTempoAlternative(m_context, index > 0 ? index - 1 : count - 1);
    RefreshTempoDisplay();
}

void CFindBPMNew::OnNextAlternative()
{
    StepTempoAlternative(m_context);
    RefreshTempoDisplay();
}

void CFindBPMNew::MoveBarStart(int step)
{
    // The sum may leave the range 0 to 3; RefreshTempoDisplay below folds a negative one back and
    // shows the rest modulo 4.
    GetBpmDialogStateRecord().result.barStartBeat += step;
    const int32_t track = ChosenPhaseTrack(m_context);
    // ChosenPhaseTrack can return a value that is no phase track, so it is checked before it is
    // used as an index.
    if (PhaseTracks::IsPhaseTrack(track))
        m_context.phases[track].barShift = PhaseTrack::kNone;
    RefreshTempoDisplay();
}

void CFindBPMNew::OnPreviousPhase()
{
    SelectPreviousBeatPhase(m_context);
    RefreshTempoDisplay();
}

void CFindBPMNew::OnNextPhase()
{
    SelectBeatPhase(m_context, -1);
    RefreshTempoDisplay();
}

void CFindBPMNew::Zoom(bool in)
{
    SampleInfo* view = ViewRecord();
    if (!view)
        return;
    // In: half the width around the play cursor (the centre when none);
    // out: twice the width around the centre, within the material.
    TrackViewRect& v = view->si_Views[0];
    const int32_t width = v.tv_LastPos - v.tv_FirstPos;
    const int32_t playPosition = GetBpmDialogStateRecord().playPosition;
    const bool atCursor = in && playPosition >= v.tv_FirstPos && playPosition <= v.tv_LastPos;
    const int32_t centre = atCursor ? playPosition : v.tv_FirstPos + width / 2;
    // The narrowest view is a tenth of a second, the widest the whole sound. The inner max keeps
    // the upper limit from falling below the lower one for very short sounds, which std::clamp
    // does not allow.
    const int32_t shown = std::clamp(in ? width / 2 : width * 2, m_rate / 10, std::max(m_rate / 10, m_wave->pi_Size));
    // Near the ends the view is shifted rather than shortened. With 441000 samples in all, 154350
    // shown and the centre at 430000, the start would be 352825 and is set to 286650.
    v.tv_FirstPos = std::clamp(centre - shown / 2, 0, std::max(0, m_wave->pi_Size - shown));
    v.tv_LastPos = v.tv_FirstPos + shown;
    viewSpan = std::min(10 * m_rate, std::max(m_rate, std::min(shown, m_wave->pi_Size)));
    if (!IsPlaying(nullptr, 0))
        RedrawWave();
}

void CFindBPMNew::OnCut()
{
    // Must come before ApplyTypedTempo: stopping can take over the detected tempo and rewrite the
    // field, and the cut has to use that final value.
    StopLivePlayback();
    const TempoWaitCursor waiting;
    ApplyTypedTempo();
    const double tempo = std::max(1.0, m_tempo);
    if (!TempoRatioAccepted(tempo, m_arrangement))
        return;
    m_beatsPerBar = 4;
    // The split below works on selected objects, so this object has to be the only one selected.
    DeselectObjectsInRange(m_arrangement, 0, INT32_MAX);
    m_object->ple_Flags |= PLE_SELECTED;
    BpmDialogState& s = GetBpmDialogStateRecord();
    const int32_t found = CollectBeatPositions(m_context, m_wave, false);
    // Without a beat phase there is nothing to cut at. The dialog stays open with a hint, and the
    // status is put back to 0.
    if (s.result.status == WizardAnalysis::kNoPhase) {
        SetText(this, IDC_BPMF_HINT, LoadResStringDefault(1733, "Find the tempo before cutting."));
        s.result.status = 0;
        return;
    }
    if (found == 0) {
        ShowMessageEx("No cut sample available", MB_OK | MB_ICONINFORMATION, 0);
        return;
    }
    // The collected positions are source samples already: the analysis
    // start is where cutting begins, not a further offset.
    const int32_t offset = m_object->ple_StartZeit - m_object->ple_StartSample;
    const int32_t base = offset + s.result.analysisStart;
    const int32_t end = offset + std::min(m_object->ple_EndSample, m_wave->pi_Size);
    int32_t lastCut = INT32_MIN;
    PlayListEntry* right = nullptr;
    bool first = true;
    // Runs over a copy, so the loop stays valid even if a call inside it changes s.positions.
    for (int32_t position : std::vector<int32_t>(s.positions)) {
        const int32_t p = position + offset;
        // Positions on or before the analysis start, at or after the object's end, or not later
        // than the last cut are passed over; thus no empty pieces are asked for and a repeated
        // position is cut once.
        if (p <= base || p >= end || p <= lastCut || p >= m_arrangement->pi_Size)
            continue;
        SplitSelectedObjectsAt(m_arrangement, GetViewServices().SnapPositionInCurrentView(m_arrangement, p, 0.5, 6));
        // After a split the right part is found as the first selected object and the left part as
        // the one before it. The lookup is repeated in each pass because every cut makes new
        // pieces.
        right = FindFirstSelectedAudioObject(m_arrangement);
        PlayListEntry* left = FindAudioObjectBeforeFirstSelected(m_arrangement);
        // Only the first cut assigns the new group; the group each piece had before is kept in
        // ple_PrevGroup.
        if (first && right && left) {
            const int32_t group = FindFreeGroupNumber();
            for (PlayListEntry* piece : {right, left}) {
                piece->ple_PrevGroup = piece->ple_Group;
                piece->ple_Group = group;
            }
        }
        first = false;
        if (left)
            left->ple_Flags &= ~PLE_LOOP_INIT;
        lastCut = p;
    }
    // The loop clears the flag on each left piece; the last right piece is never a left one, so it
    // is done here.
    if (right)
        right->ple_Flags &= ~PLE_LOOP_INIT;
    GetViewServices().RedrawDirtyTracks(m_arrangement);
    SetArrangementBarGrid(m_arrangement);
    // Taken once, after all the splits and the new bar grid, so that the stored state contains the
    // finished cut.
    CreateUndoProjekt(m_arrangement);
    GetViewServices().RedrawArrangement(m_arrangement, 0);
    MarkProjektChanged(m_arrangement, __FILE__, __LINE__);
    // Cut, not applied: the arrangement keeps its tempo.
    EndDialog(IDCANCEL);
}

void CFindBPMNew::OnOK()
{
    // Stopping can still change m_tempo through OnTakeTempo, so it comes before the tempo is used.
    StopLivePlayback();
    const TempoWaitCursor waiting;
    m_beatsPerBar = 4;
    if (m_tempo < 1)
        m_tempo = 1.0;
    // Only the object is aligned here. The tempo reaches the arrangement and the sound after
    // DoModal has returned, when ApplyFinderTempo reads Tempo and BeatsPerBar from the dialog.
    AlignObjectToBarGrid(m_arrangement, m_object, m_rate, m_tempo);
    CDialog::OnOK();
}

void CFindBPMNew::OnCancel()
{
    StopLivePlayback();
    CDialog::OnCancel();
}

// Closing by the window frame ends like Cancel: playback stops while the window still exists, and
// the caller puts the object's time factor back.
void CFindBPMNew::OnClose()
{
    StopLivePlayback();
    CDialog::OnCancel();
}

void CFindBPMNew::OnTimer(UINT_PTR id) { OnTempoDialogTimer(*this, m_context, id); }

void CFindBPMNew::OnPaint()
{
    // Lets the standard handling paint and validate the window first; without that Windows would
    // send WM_PAINT again and again.
    Default();
    m_wave->pi_BPM = m_tempo;
    m_wave->pi_GridLength = m_rate * 60.0 / m_tempo;
    SetItemNumber(IDC_BPMF_TEMPO, "%.2f", m_tempo);
    if (!IsPlaying(nullptr, 0))
        RedrawWave();
    RefreshTempoDisplay();
}

namespace {

// W's marker of the name, created at `position` (type 1 "S", 2 "E") when
// missing, flagged as a tempo dialog's marker.
MarkerListEntry* FinderRangeMarker(ProjektInfo* wave, const char* name, int32_t type, int32_t position)
{
    constexpr uint32_t kTempoDialogMarker = 0x200;
    MarkerListEntry* marker = FindCursorEntryByName(wave, name);
    if (!marker) {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = name;
        marker = NewCursorEntry(wave, type, &placement, nullptr);
    }
    if (marker) {
        marker->mle_Flags |= kTempoDialogMarker;
        // Done for a marker that was already there as well, so a second call with another position
        // moves it. RunBpmFinderDialog uses this to shift "S" to the analysis start.
        marker->mle_StartSample = position;
    }
    return marker;
}

// True means that the finder must not run. The sample format is checked first, so the question
// about stretching comes only for objects that could be analysed; its default answer is No. An
// object without a sample record passes the format checks.
bool Refused(PlayListEntry* object, float factor)
{
    SampleInfo* sample = object->ple_SI;
    if (sample && sample->si_BytesPerSample == 1) {
        ShowMessage(LoadResStringDefault(1942, "This function is available for 16-bit samples only."));
        return true;
    }
    if (sample && sample->si_Channels < 2) {
        ShowMessage(LoadResStringDefault(1955, "This function is not available for mono audio."));
        return true;
    }
    return factor != 1.0f && ShowMessageEx(LoadResStringDefault(1745, "The object is time-stretched. Continue?"),
                                           MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, 0) != IDYES;
}

// Used in both directions: to 1.0 before the analysis, and back to the old factor when the dialog
// does not end with OK.
void SetObjectTimeFactor(ProjektInfo* arrangement, PlayListEntry* object, double factor)
{
    SetPlayListEntryTSPSResParams(object, factor, 0, kStretchFlags, arrangement);
    ApplyObjectTimeFactor(arrangement, object, false);
    GetViewServices().RedrawArrangement(arrangement, 0);
}

void ApplyFinderTempo(CFindBPMNew& dialog, ProjektInfo* arrangement, ProjektInfo* wave)
{
    const double t = std::max(1.0, dialog.Tempo());
    wave->pi_BPM = arrangement->pi_BPM = t;
    SetMasterTempoPitch(arrangement, 1.0, 4.0, 5);
    StoreSampleTempo(wave, t, true);
    // A bar of 0 beats is replaced by 1. After OK the value is 4, set in CFindBPMNew::OnOK.
    arrangement->pi_BarMeasures[0] = dialog.BeatsPerBar() ? dialog.BeatsPerBar() : 1;
    // Asked for after the tempo and the bar measure are set, because the length is taken from the
    // arrangement that holds them.
    arrangement->pi_GridLength = GetViewServices().GetGridLengthInSamples(arrangement);
    RefreshProjektViews(arrangement);
    CreateUndoProjekt(arrangement);
    GetViewServices().RedrawArrangement(arrangement, 0);
    MarkProjektChanged(arrangement, __FILE__, __LINE__);
}

} // namespace

void RunBpmFinderDialog(TempoStretchContext& context, ProjektInfo* arrangement)
{
    ClearTapResults();
    PlayListEntry* object = arrangement ? FindFirstSelectedAudioObject(arrangement) : nullptr;
    ProjektInfo* wave = object ? object->ple_PI : nullptr;
    if (!wave)
        return;
    ResetBpmDialogState();
    BpmDialogState& s = GetBpmDialogStateRecord();
    const float factor = static_cast<float>(GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, arrangement));
    if (Refused(object, factor))
        return;
    ShowSoundOnBarGrid(wave);
    const double stored = StoredSampleTempo(wave);
    // A stored tempo of practically 1 or less counts as none, and the arrangement's tempo is the
    // starting value instead.
    double tempo = stored >= 1.000001 ? stored : arrangement->pi_BPM;
    FinderRangeMarker(wave, "S", 1, object->ple_StartSample);
    FinderRangeMarker(wave, "E", 2, object->ple_EndSample);
    wave->RangeInfo.ri_Left = object->ple_StartSample;
    wave->RangeInfo.ri_Right = object->ple_EndSample;
    if (IsPlaying(nullptr, 0))
        StopPlaybackNow();
    GetCaptureServices().StopAudioCd();
    s.tapPhase = -1;
    const int32_t rate = RateOf(wave);
    // Compares the same float that Refused tested, so the factor is reset exactly when the user
    // was asked about it.
    const bool reset = factor != 1.0f;
    if (reset)
        SetObjectTimeFactor(arrangement, object, 1.0);

    // A start marker inside the object starts the analysis there.
    int32_t left = object->ple_StartSample;
    bool blocked = false;
    if (MarkerListEntry* start = FindCursorEntryByName(arrangement, "S");
        start && start->mle_StartSample > object->ple_StartZeit && start->mle_StartSample < object->ple_EndZeit) {
        // Carries the marker's distance from the object's start over to the sample one to one,
        // which holds only because the stretching was undone above. An object at 100000 with first
        // sample 20000 and a marker at 144100 gives 64100.
        left += start->mle_StartSample - object->ple_StartZeit;
        // Remembers that the object alone would have been long enough. In a 20 second object a
        // marker 8 seconds in leaves 12, and the message names the marker; a 10 second object gets
        // the message about the minimum length.
        blocked = object->ple_EndSample - object->ple_StartSample >= kShortestSeconds * rate;
    }
    FinderRangeMarker(wave, "S", 1, left);
    wave->RangeInfo.ri_Left = left;
    SetAnalysisStartSample(left);
    SetAnalysisEndSample(object->ple_EndSample);
    bool applied = false;
    if (object->ple_EndSample - left < kShortestSeconds * rate || wave->pi_Size < kShortestSeconds * rate) {
        if (blocked) {
            ShowMessage(LoadResStringDefault(1744, "The analysis range was blocked by the start marker."));
        } else {
            char text[160];
            std::snprintf(text, sizeof text, LoadResStringDefault(1498, "The object must last at least %d seconds."),
                          kShortestSeconds);
            ShowMessage(text);
        }
    } else {
        CFindBPMNew dialog(context, wave, arrangement, object, nullptr);
        dialog.SetTempo(tempo);
        if (SampleInfo* view = object->ple_SI) {
            view->si_Views[0].tv_FirstPos = left;
            view->si_Views[0].tv_LastPos = left + kViewSeconds * rate;
        }
        dialog.viewSpan = std::min(rate, object->ple_EndSample - left);
        // The record points to a local object, so the pointer is set only for the run of the
        // dialog and must be null again before the dialog is destroyed.
        s.finder = &dialog;
        applied = dialog.DoModal() == IDOK;
        s.finder = nullptr;
        // Has to run inside this block, as it reads the tempo from the dialog object after its
        // window has closed.
        if (applied)
            ApplyFinderTempo(dialog, arrangement, wave);
        ReleaseDialogResources(context);
    }
    // Also reached when the range was too short and no dialog ran. After OK the object keeps the
    // factor 1.0.
    if (!applied && reset)
        SetObjectTimeFactor(arrangement, object, factor);
}
