/*
 * Runs a modal dialog that finds the tempo of a loop inside the sound behind a selected
 * arrangement object. The opening function undoes the object's stretch and places a start and an
 * end marker in the source sound before the dialog opens. From then on tempo, beat count and
 * marker distance are tied by one relation, length = beats * 60 * rate / tempo, and each control
 * changes one of them and derives another. The markers and the visible range live in the sound's
 * model, not in the dialog, so positions are read back from there each time. Closing with OK hands
 * the tempo to the opening function, which stores it in the sound and the arrangement; any other
 * result puts back the former stretch unless the dialog has already set a new one.
 */
#include "tempo/dialogs/FindBPM.h"

#include "tempo/dialogs/FinderOnsets.h"
#include "tempo/dialogs/TempoArrangement.h"
#include "tempo/dialogs/TempoRangeView.h"
#include "tempo/dialogs/TempoToolTips.h"

#include "audio/CaptureServices.h"
#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "audiofx/TempoSettings.h"
#include "core/Messages.h"
#include "core/ProgramOptions.h"
#include "core/StringTable.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/MasterTempo.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr uint32_t kFinderMarkerFlag = 0x200;
constexpr uint32_t kUserFactorFlags = 0x204;
constexpr uint32_t kStretchButtonFlags = 0x215;
constexpr uint32_t kResampleFlags = 0x20D;
constexpr uint32_t kPlayOnceBit = 0x40;
// A typed tempo is held between both limits; ShowTappedTempo applies the upper one only.
constexpr double kHighestTempo = 300.0, kLowestTempo = 20.0;
// Each further tap restarts this timeout, so it measures the silence after the latest tap, not the
// whole round.
constexpr DWORD kTapTimeoutMs = 2000;
constexpr uint32_t kHintsHiddenOption = 0x8000000;
constexpr int kHelpControl = 57670;
constexpr COLORREF kDisplayGround = RGB(192, 192, 192);

// Set by the constructor and cleared by the destructor, so that free functions can reach the open
// dialog.
CFindBPM* g_finder = nullptr;

SampleInfo* FirstSample(ProjektInfo* project)
{
    return project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
}

std::string ItemText(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return text.GetString();
}

// The positions of a 64-bit product kept in the 32-bit fields of the model.
int32_t Clamped(int64_t position) { return int32_t(std::clamp<int64_t>(position, INT32_MIN, INT32_MAX)); }

// A remainder that is never negative.
int64_t Modulo(int64_t value, int64_t length) { return ((value % length) + length) % length; }

} // namespace

// The object exists before DoModal creates its window, so the handle is checked as well; callers
// get null until there is a real window.
CFindBPM* GetBpmFinderWindow() { return g_finder && g_finder->GetSafeHwnd() ? g_finder : nullptr; }

void EnableBpmFinderToolTips(bool on)
{
    if (CFindBPM* finder = GetBpmFinderWindow())
        finder->EnableToolTips(on);
}

const char* FinderToolTipText(int controlId)
{
    static constexpr ToolTipEntry kTips[] = {
        {IDC_LOOPF_TAP_HINT, 1748},     {IDC_LOOPF_MAKE_LOOP, 1749},   {IDC_LOOPF_SHOW_START, 1690},
        {IDC_LOOPF_SHOW_END, 1691},     {IDC_LOOPF_TAP_AREA, 1734},    {IDC_LOOPF_PLAY, 1689},
        {IDC_LOOPF_ZOOM_IN, 1694},      {IDC_LOOPF_ZOOM_OUT, 1695},    {IDC_LOOPF_CANCEL, 1700},
        {IDC_LOOPF_OK, 1692},           {IDC_LOOPF_FADER, 1741},       {IDC_LOOPF_START_EARLIER, 1696},
        {IDC_LOOPF_START_LATER, 1697},  {IDC_LOOPF_END_EARLIER, 1698}, {IDC_LOOPF_END_LATER, 1699},
        {IDC_LOOPF_LOOP_EARLIER, 1722}, {IDC_LOOPF_LOOP_LATER, 1723},  {IDC_LOOPF_CUT, 1687},
        {IDC_LOOPF_STRETCH, 1731},      {IDC_LOOPF_RESAMPLE, 1732},    {IDC_LOOPF_HINTS, 2753},
        {IDC_LOOPF_HIDE_HINTS, 1746},   {kHelpControl, 1701},
    };
    return ToolTipTextOf(kTips, controlId);
}

// The range from START_EARLIER to END_EARLIER depends on the numeric order of the resource ids: a
// button in between reaches OnMoveMarker only if its id lies inside. Renumbering the ids can
// silently disconnect buttons. Marker drags and the fader are not listed here because WindowProc
// handles them.
BEGIN_MESSAGE_MAP(CFindBPM, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_LOOPF_PLAY, OnPlayStop)
    ON_BN_CLICKED(IDC_LOOPF_CANCEL, OnCancel)
    ON_BN_CLICKED(IDC_LOOPF_OK, OnOK)
    ON_BN_CLICKED(IDC_LOOPF_CUT, OnCutToLoop)
    ON_BN_CLICKED(IDC_LOOPF_HIDE_HINTS, OnHideHints)
    ON_BN_CLICKED(IDC_LOOPF_MAKE_LOOP, OnMakeLoopClicked)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOOPF_STRETCH, IDC_LOOPF_STRETCH, OnObjectTempo)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOOPF_RESAMPLE, IDC_LOOPF_RESAMPLE, OnObjectTempo)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOOPF_START_EARLIER, IDC_LOOPF_END_EARLIER, OnMoveMarker)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOOPF_LOOP_EARLIER, IDC_LOOPF_LOOP_EARLIER, OnMoveMarker)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOOPF_LOOP_LATER, IDC_LOOPF_LOOP_LATER, OnMoveMarker)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOOPF_ZOOM_IN, IDC_LOOPF_ZOOM_OUT, OnZoom)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOOPF_SHOW_START, IDC_LOOPF_SHOW_END, OnShowMarker)
    ON_CONTROL(EN_KILLFOCUS, IDC_LOOPF_TEMPO, OnTempoEdited)
    ON_CONTROL(EN_KILLFOCUS, IDC_LOOPF_BEATS, OnBeatsEdited)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CFindBPM::CFindBPM(ProjektInfo* arrangement, PlayListEntry* object, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_LOOP_FINDER, parent), m_arrangement(arrangement), m_object(object),
      m_source(object ? object->ple_PI : nullptr), m_hints(SettingWord::GeneralOptionWord, kHintsHiddenOption)
{
    g_finder = this;
}

CFindBPM::~CFindBPM()
{
    if (g_finder == this)
        g_finder = nullptr;
}

void CFindBPM::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_LOOPF_MAKE_LOOP, m_makeLoop);
    DDX_Check(dx, IDC_LOOPF_HIDE_HINTS, m_hintsHidden);
}

// Never below 1, so the many divisions by the rate hold even without a source.
int32_t CFindBPM::Rate() const { return std::max(1, m_source ? m_source->pi_Periods : 1); }

MarkerListEntry* CFindBPM::StartMarker() { return FindCursorEntry(m_source, MARKER_START, nullptr); }
MarkerListEntry* CFindBPM::EndMarker() { return FindCursorEntry(m_source, MARKER_END, nullptr); }

// A missing marker reads as position 0, the same as a marker at the very start; code that must
// tell them apart asks StartMarker itself.
int32_t CFindBPM::StartPosition() const
{
    const MarkerListEntry* m = FindCursorEntry(m_source, MARKER_START, nullptr);
    return m ? m->mle_StartSample : 0;
}

int32_t CFindBPM::EndPosition() const
{
    const MarkerListEntry* m = FindCursorEntry(m_source, MARKER_END, nullptr);
    return m ? m->mle_StartSample : 0;
}

// Markers and the source's range are written together, so that they agree after each change. The
// values are limited to 32 bits, not to the sound's length, and the order of start and end is not
// checked. Needs a source.
void CFindBPM::SetMarkers(int64_t start, int64_t end)
{
    if (MarkerListEntry* m = StartMarker())
        m->mle_StartSample = Clamped(start);
    if (MarkerListEntry* m = EndMarker())
        m->mle_StartSample = Clamped(end);
    m_source->RangeInfo.ri_Left = Clamped(start);
    m_source->RangeInfo.ri_Right = Clamped(end);
}

// The visible range is the first view of the source's first sample entry; without such an entry
// the call does nothing and ViewStart and ViewEnd read 0.
void CFindBPM::SetView(int64_t start, int64_t end)
{
    if (SampleInfo* sample = FirstSample(m_source)) {
        sample->si_Views[0].tv_FirstPos = Clamped(start);
        sample->si_Views[0].tv_LastPos = Clamped(end);
    }
}

int32_t CFindBPM::ViewStart() const
{
    const SampleInfo* sample = FirstSample(m_source);
    return sample ? sample->si_Views[0].tv_FirstPos : 0;
}

int32_t CFindBPM::ViewEnd() const
{
    const SampleInfo* sample = FirstSample(m_source);
    return sample ? sample->si_Views[0].tv_LastPos : 0;
}

// Limits the view's length to between one and ten seconds, and to the sound's length where that is
// at least a second. At 44100 Hz a view of 200000 samples on a sound of 132300 gives 132300, and a
// view of 20000 gives 44100. A sound shorter than a second still gets a full second, so the span
// may exceed the sound.
int32_t CFindBPM::FinderViewSpan() const
{
    const int32_t rate = Rate();
    int32_t v = ViewEnd() - ViewStart();
    v = m_source->pi_Size < std::max(v, rate) ? std::max(m_source->pi_Size, rate) : std::max(v, rate);
    return std::min(v, 10 * rate);
}

BOOL CFindBPM::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_LOOPF_FADER", IDC_LOOPF_FADER, &m_fader, nullptr);
    if (!LoadDialogLayout("CFindBPM.ini", true))
        return FALSE;
    // The fader holds the tempo times 100: 12000 stands for 120.00 and the top of the range is
    // kHighestTempo.
    m_fader.SetRange(0, 30000, 100);
    m_fader.SetStep(100);
    m_fader.SetPos(100, FALSE, FALSE);
    m_viewSpan = 6 * int64_t(Rate());
    SetText(IDC_LOOPF_TEMPO, "%.2f", m_tempo);
    SetText(IDC_LOOPF_BEATS, "%.0f", m_beats);
    ShowIdleHint();
    ShowHints(true, true);
    if (CWnd* box = GetDlgItem(IDC_LOOPF_HIDE_HINTS))
        box->ShowWindow(SW_HIDE);
    if (ProgramToolTipsOn())
        EnableToolTips(true);
    return TRUE;
}

void CFindBPM::SetText(int id, const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    SetDlgItemText(id, text);
}

void CFindBPM::ShowIdleHint() { SetDlgItemText(IDC_LOOPF_TAP_HINT, LoadResStringDefault(1685, "")); }

// Text that is empty or starts with no number counts as 0 and becomes 1, and "4.7" becomes 4. The
// field itself is not rewritten. m_beats is refreshed here, so callers need not wait for the field
// to lose the focus.
int32_t CFindBPM::ReadBeats()
{
    m_beats = std::max(1, std::atoi(ItemText(this, IDC_LOOPF_BEATS).c_str()));
    return m_beats;
}

// The button's state is taken from the player after the stop instead of being assumed.
void CFindBPM::StopFinderPlayback()
{
    StopPlaying();
    CheckDlgButton(IDC_LOOPF_PLAY, IsPlaying(nullptr, 0) ? BST_CHECKED : BST_UNCHECKED);
}

// Derives the tempo from a number of beats and their duration: 4 beats in 2000 ms give 4 * 60000 /
// 2000 = 120. The sign of the duration is ignored, so crossed markers still give a tempo. An empty
// loop counts as 0.1 ms, which avoids a division by zero and ends at the upper limit.
void CFindBPM::ShowTappedTempo(int32_t beats, double ms)
{
    if (std::fabs(ms) < 0.1)
        ms = 0.1;
    m_tempo = std::min(beats * 60000.0 / std::fabs(ms), kHighestTempo);
    m_fader.SetPos(long(m_tempo * 100), FALSE, FALSE);
    SetText(IDC_LOOPF_TEMPO, "%.2f", m_tempo);
}

// One step of the tapping round, with m_tapIndex as its state. It is -1 when idle, and the first
// tap only starts the round at 0. Tap 1 marks the loop's start and tap beats + 1 its end. With 4
// beats, tap 5 falls four beats after tap 1, and the user taps six times in all.
void CFindBPM::TapTempo()
{
    const int32_t rate = Rate();
    m_viewSpan = 6 * int64_t(rate);
    const int32_t beats = ReadBeats();
    const DWORD now = GetUserClockTime();
    if (m_tapIndex == -1) {
        m_tapIndex = 0;
        char text[256];
        // The hint asks for one tap more than there are beats, since n beats lie between n + 1
        // taps; the tap that opened the round is not counted.
        std::snprintf(text, sizeof text, LoadResStringDefault(1686, "%d"), beats + 1);
        SetDlgItemText(IDC_LOOPF_TAP_HINT, text);
        // Opens the range to the sound's end for the round; SetMarkers or the stop branch of
        // OnPlayStop later writes the markers' range back.
        m_source->RangeInfo.ri_Right = m_source->pi_Size;
        // A sound that is already playing goes on, and the round counts from its current position;
        // otherwise playback begins at the start marker.
        if (IsPlaying(nullptr, 0)) {
            m_tapStart = GetPlayPosition(m_source);
        } else {
            m_source->pi_PlayMode &= ~int32_t(kPlayOnceBit);
            m_tapStart = StartPosition();
            StartPlayback(m_source, 0, 0, StartPosition());
            CheckDlgButton(IDC_LOOPF_PLAY, IsPlaying(nullptr, 0) ? BST_CHECKED : BST_UNCHECKED);
        }
        // The loop is empty until the last tap sets both markers.
        if (MarkerListEntry* end = EndMarker())
            end->mle_StartSample = StartPosition();
        // Milliseconds until the sound runs out: 441000 samples left at 44100 Hz give 10000. The
        // value is kept within what SetTimer accepts, and at least 1 when nothing is left.
        const int64_t untilEnd = (m_source->pi_Size - m_tapStart) * 1000 / rate;
        SetTimer(kPlaybackEndTimer, UINT(std::clamp<int64_t>(untilEnd, 1, USER_TIMER_MAXIMUM)), nullptr);
        m_firstTapTime = now;
        return;
    }
    ++m_tapIndex;
    // Setting a timer with the same id replaces the running one, so the two seconds begin anew
    // with each tap.
    SetTimer(kTapTimeoutTimer, kTapTimeoutMs, nullptr);
    // Taps after the last one are swallowed. The timeout just restarted, or the play button,
    // brings the finder back to idle, and only then does a tap open a new round.
    if (m_tapIndex > beats + 1)
        return;
    char text[32];
    // From this tap on the check against the sound's length below replaces the end timer.
    if (m_tapIndex == 1 && IsPlaying(nullptr, 0)) {
        KillTimer(kPlaybackEndTimer);
        m_secondTapTime = now;
        // The tap's place in the sound comes from the clock, not from the player: 500 ms after the
        // first tap at 44100 Hz is 22050 samples past m_tapStart.
        m_secondTapPosition = int64_t(now - m_firstTapTime) * rate / 1000 + m_tapStart;
        std::snprintf(text, sizeof text, "Tap %d", m_tapIndex);
        SetDlgItemText(IDC_LOOPF_TAP_HINT, text);
    }
    if (m_tapIndex < 2)
        return;
    const int64_t d = int64_t(now - m_secondTapTime);
    // Two taps within the same clock tick have no measurable distance, so no tempo can be derived.
    if (d <= 0)
        return;
    // A tap whose computed position lies at or past the sound's end cannot bound a loop; the round
    // is dropped and the markers stay as the first tap left them.
    if (m_secondTapPosition + d * rate / 1000 >= m_source->pi_Size) {
        StopFinderPlayback();
        ShowIdleHint();
        m_tapIndex = -1;
        KillTimer(kTapTimeoutTimer);
        return;
    }
    std::snprintf(text, sizeof text, "Tap %d", m_tapIndex);
    SetDlgItemText(IDC_LOOPF_TAP_HINT, text);
    // The time is measured from tap 1, so the tempo is an average over the beats so far and
    // steadies with each tap.
    ShowTappedTempo(m_tapIndex - 1, double(d));
    if (m_tapIndex != beats + 1)
        return;
    if (IsPlaying(nullptr, 0)) {
        int64_t start = m_secondTapPosition, end = m_secondTapPosition + int64_t(rate) * d / 1000;
        StopFinderPlayback();
        // Each marker snaps to an onset just before it.
        for (int64_t* marker : {&start, &end}) {
            // Only an onset less than a fortieth of a second back counts, 1102 samples at 44100
            // Hz; a negative result means that none was found. Otherwise the tapped position
            // stays.
            const int32_t onset = FindPrevOnset(m_source, m_object->ple_SI, Clamped(*marker));
            if (onset >= 0 && *marker - onset < rate / 40)
                *marker = onset;
        }
        SetMarkers(start, end);
        // Snapping changed the loop's length, so the tempo is taken again from the markers instead
        // of from the taps.
        ShowTappedTempo(beats, double(end - start) * 1000.0 / rate);
        // Shows three seconds on either side of the loop's middle, cut off at the ends of the
        // sound.
        const int64_t centre = start + (end - start) / 2, half = 3 * int64_t(rate);
        SetView(half < centre ? centre - half : 0,
                half < m_source->pi_Size - centre ? centre + half : m_source->pi_Size);
    }
    RedrawFinder();
    KillTimer(kTapTimeoutTimer);
}

// Moves one marker to the neighbouring onset and derives the tempo from the new distance, with the
// beat count unchanged. With keepLength the whole loop shifts instead. If no onset is found the
// markers are not moved here, but the tempo is still worked out from them.
void CFindBPM::MoveMarkerToBeat(bool endMarker, bool later, bool keepLength)
{
    const int32_t beats = ReadBeats();
    int64_t start = StartPosition(), end = EndPosition();
    const int32_t from = endMarker ? Clamped(end) : Clamped(start);
    const int32_t onset = later ? FindNextOnset(m_source, m_object->ple_SI, from)
                                : FindPrevOnset(m_source, m_object->ple_SI, from);
    if (onset >= 0) {
        if (endMarker) {
            end = onset;
        } else {
            // The end must be computed before start is overwritten. A loop from 1000 to 5000 whose
            // start goes to 1300 ends at 5300; near the sound's end the limit makes the loop
            // shorter.
            if (keepLength)
                end = std::min<int64_t>(end + onset - start, m_source->pi_Size);
            start = onset;
        }
        SetMarkers(start, end);
    }
    NormalizeStartEndMarkers(m_source, nullptr);
    // Reads the positions back from the markers because the call before may have changed them; the
    // local values could be stale.
    ShowTappedTempo(beats, double(EndPosition() - StartPosition()) * 1000.0 / Rate());
    RedrawFinder();
}

void CFindBPM::OnMoveMarker(UINT id)
{
    switch (id) {
    case IDC_LOOPF_START_EARLIER: MoveMarkerToBeat(false, false, false); break;
    case IDC_LOOPF_START_LATER: MoveMarkerToBeat(false, true, false); break;
    case IDC_LOOPF_END_EARLIER: MoveMarkerToBeat(true, false, false); break;
    case IDC_LOOPF_END_LATER: MoveMarkerToBeat(true, true, false); break;
    case IDC_LOOPF_LOOP_EARLIER: MoveMarkerToBeat(false, false, true); break;
    case IDC_LOOPF_LOOP_LATER: MoveMarkerToBeat(false, true, true); break;
    default: break;
    }
}

// Takes the typed tempo when the field loses the focus. Empty or unreadable text counts as 0 and
// becomes the lower limit. Unlike the fader, this leaves the markers where they are; only the beat
// grid drawn in OnPaint changes.
void CFindBPM::OnTempoEdited()
{
    const std::string text = ItemText(this, IDC_LOOPF_TEMPO);
    double tempo = text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
    if (tempo < kLowestTempo) {
        tempo = kLowestTempo;
        SetText(IDC_LOOPF_TEMPO, "%.1f", tempo);
    } else if (tempo > kHighestTempo) {
        tempo = kHighestTempo;
        SetText(IDC_LOOPF_TEMPO, "%.1f", tempo);
    }
    m_tempo = tempo;
    m_fader.SetPos(long(m_tempo * 100), FALSE, FALSE);
    RedrawFinder();
}

// Keeps the loop and derives the tempo from the new count: 88200 samples at 44100 Hz with 4 beats
// give 120, with 2 beats 60. If a marker is missing or the loop is empty, the tempo stays.
void CFindBPM::OnBeatsEdited()
{
    double beats = std::strtod(ItemText(this, IDC_LOOPF_BEATS).c_str(), nullptr);
    if (beats < 1.0) {
        beats = 1.0;
        SetText(IDC_LOOPF_BEATS, "%.1f", beats);
    }
    m_beats = int32_t(beats);
    const int64_t length = int64_t(EndPosition()) - StartPosition();
    if (StartMarker() && EndMarker() && length > 0) {
        m_tempo = Rate() * 60.0 / (double(length) / beats);
        m_fader.SetPos(long(m_tempo * 100), FALSE, FALSE);
        SetText(IDC_LOOPF_TEMPO, "%.1f", m_tempo);
    }
    RedrawFinder();
}

// Holds the start marker and the beat count and moves the end marker to fit the tempo: 4 beats at
// 120 and 44100 Hz put the end 88200 samples after the start. The tempo is at least 1 so that the
// division holds at the fader's zero.
void CFindBPM::OnFaderMoved()
{
    m_tempo = std::max(m_fader.GetPos() * 0.01, 1.0);
    SetText(IDC_LOOPF_TEMPO, "%3.1f", m_tempo);
    const int64_t start = StartPosition();
    SetMarkers(start, start + int64_t(ReadBeats() * double(Rate()) * 60.0 / m_tempo));
    RedrawFinder();
}

void CFindBPM::OnZoom(UINT id)
{
    const bool in = id == IDC_LOOPF_ZOOM_IN;
    GetViewServices().MoveView(m_source, in ? ViewMotion::ZoomInAtCursor : ViewMotion::ZoomOutAtCenter, 0, 0);
    // The display shows between one and ten seconds.
    m_viewSpan = FinderViewSpan();
    // When zooming in during playback the range set by MoveView stays; in the other cases the
    // right edge is set again from the limited span.
    if ((!in || !IsPlaying(nullptr, 0)) && FirstSample(m_source))
        SetView(ViewStart(), ViewStart() + m_viewSpan);
    RedrawFinder();
}

// Brings the asked marker to the middle of the view without changing the zoom, unless both markers
// already show. With a view of 1000 in a sound of 10000, a marker at 300 gives 0 to 1000, one at
// 5000 gives 4500 to 5500 and one at 9800 gives 9000 to 10000.
void CFindBPM::OnShowMarker(UINT id)
{
    const int64_t start = ViewStart(), end = ViewEnd(), length = end - start;
    const auto inside = [&](int64_t p) { return p >= start && p <= end; };
    if (inside(StartPosition()) && inside(EndPosition()))
        return;
    const int64_t position = id == IDC_LOOPF_SHOW_START ? StartPosition() : EndPosition(), half = length / 2;
    if (position < half)
        SetView(0, length);
    else if (position < m_source->pi_Size - half)
        SetView(position - half, position + half);
    else
        SetView(m_source->pi_Size - length, m_source->pi_Size);
    RedrawFinder();
}

// Toggles playback and also ends any tapping round, so both timers go first; otherwise a left-over
// timer would later stop the playback begun here.
void CFindBPM::OnPlayStop()
{
    KillTimer(kTapTimeoutTimer);
    KillTimer(kPlaybackEndTimer);
    m_tapIndex = -1;
    ShowIdleHint();
    if (IsPlaying(nullptr, 0) || !m_source) {
        StopPlaying();
        if (m_source) {
            m_source->RangeInfo.ri_Right = EndPosition();
            m_source->RangeInfo.ri_Left = StartPosition();
            // Playback may have scrolled the view away; if the start marker is no longer visible,
            // the view returns to it.
            if (StartPosition() < ViewStart() || StartPosition() > ViewEnd()) {
                SetView(StartPosition(), StartPosition() + m_viewSpan);
                Invalidate();
            }
        }
    } else {
        m_viewSpan = FinderViewSpan();
        m_source->pi_PlayMode &= ~int32_t(kPlayOnceBit);
        StartPlayback(m_source, 0, 0, StartPosition());
    }
    CheckDlgButton(IDC_LOOPF_PLAY, IsPlaying(nullptr, 0) ? BST_CHECKED : BST_UNCHECKED);
}

void CFindBPM::OnMarkerMouse(UINT message, WPARAM flags, int x, int y)
{
    ViewServices& views = GetViewServices();
    const UINT keys = UINT(flags) & (MK_LBUTTON | MK_SHIFT | MK_CONTROL);
    // Taken before the view services act, since the comparison further down is the only way to
    // learn whether the drag moved a marker or scrolled.
    const int32_t start = StartPosition(), end = EndPosition(), viewStart = ViewStart(), viewEnd = ViewEnd();
    switch (message) {
    case WM_LBUTTONDOWN:
        // With the capture, moves and the release arrive even when the mouse leaves the window;
        // the capture also serves as the sign that a drag is running.
        SetCapture();
        m_pressTime = GetUserClockTime();
        views.BeginMarkerDrag(m_source, x, y, keys);
        break;
    case WM_MOUSEMOVE:
        if (GetCapture() != this)
            return;
        views.TrackMarkerDrag(m_source, x, y, keys);
        break;
    case WM_LBUTTONUP:
        if (GetCapture() != this)
            return;
        views.EndMarkerDrag(m_source, x, y, keys, GetUserClockTime() - m_pressTime);
        ReleaseCapture();
        // The object's track shows the moved loop.
        views.MarkTrackForRedraw(FindTrackOfObjectInProjekt(m_arrangement, m_object), -1);
        views.RedrawDirtyTracks(m_arrangement);
        return;
    case WM_RBUTTONDOWN: (void)views.HandleMarkerAreaClick(m_source, x, y); break;
    default: return;
    }
    const bool moved = StartPosition() != start || EndPosition() != end;
    // A drag beyond the display's edge scrolls it; the sound is drawn again at its new range.
    const bool scrolled = ViewStart() != viewStart || ViewEnd() != viewEnd;
    if (!moved && !scrolled)
        return;
    if (scrolled)
        RedrawFinder();
    views.DrawMarkersInViews(m_source);
    // The tempo follows the loop the markers hold; a move changes it only when it moved a marker.
    if (moved || message != WM_MOUSEMOVE)
        ShowTappedTempo(ReadBeats(), double(int64_t(EndPosition()) - StartPosition()) * 1000.0 / Rate());
    DrawMarkerRegion(true);
}

// During a drag the answer stays true wherever the mouse is, so the sizing cursor does not
// flicker. Otherwise the test uses m_region, the rectangle as last drawn.
bool CFindBPM::OverMarkerEdge()
{
    if (GetCapture() == this)
        return true;
    POINT p{};
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    return OverBandRangeEdge(GetViewServices().HitTestViewArea(m_source, p.x, p.y), m_region, p);
}

// Both timers end here alike, whether the sound ran out or the taps stopped, so the id does not
// matter. Window timers repeat until they are killed.
void CFindBPM::OnTimer(UINT_PTR)
{
    m_tapIndex = -1;
    ShowIdleHint();
    StopFinderPlayback();
    KillTimer(kTapTimeoutTimer);
    KillTimer(kPlaybackEndTimer);
}

// The length follows from tempo and beats, not from the markers: 4 beats at 120 and 48000 Hz give
// 96000 samples.
int64_t CFindBPM::LoopLength(int32_t beats) const
{
    return int64_t(beats * double(Rate()) * 60.0 / std::max(m_tempo, 1.0));
}

// Moves the object's start up to the next multiple of the length, never back. With a length of
// 96000 a start at 100000 goes to 192000, while one at 96000 stays. The length must not be 0,
// which the callers check. The end is not touched, so they must set it afterwards.
void CFindBPM::AlignObjectStart(int64_t length)
{
    const int64_t rest = Modulo(m_object->ple_StartZeit, length);
    const int64_t w = rest ? length - rest : 0;
    m_object->ple_StartZeit = Clamped(m_object->ple_StartZeit + w);
}

void CFindBPM::SwitchOnBarRaster()
{
    // An arrangement whose grid was never set gets quarter-note bars with the raster on.
    if (m_arrangement->pi_RasterType != 1)
        return;
    m_arrangement->pi_BarMeasures[1] = 4;
    m_arrangement->pi_ShowGrid = 1;
    m_arrangement->pi_RasterOn = 1;
    SetProjektTimeUnit(m_arrangement, kBarGridTimeUnit);
    // Leaving type 1 makes later calls return early, so a grid the user changes afterwards is
    // kept.
    m_arrangement->pi_RasterType = 2;
}

// Accepts the tempo without trimming the object: it moves onto the grid of whole loops and keeps
// its duration. The arrangement's tempo and the undo step follow in OpenBpmFinder once IDOK is
// returned.
void CFindBPM::OnOK()
{
    const int64_t length = LoopLength(ReadBeats());
    // An empty loop has no grid to move the object onto.
    if (length <= 0)
        return;
    // Must be read before the start moves, as the new end is built from it.
    const int32_t duration = m_object->ple_EndZeit - m_object->ple_StartZeit;
    AlignObjectStart(length);
    m_object->ple_EndZeit = m_object->ple_StartZeit + duration;
    SwitchOnBarRaster();
    StopFinderPlayback();
    m_object->ple_BPM = float(m_tempo);
    EndDialog(IDOK);
}

void CFindBPM::OnCancel()
{
    StopFinderPlayback();
    EndDialog(IDCANCEL);
}

// Trims the object to one loop from the start marker on. The loop's end comes from tempo and
// beats, not from the end marker, and never lies past the object's own material. If nothing is
// left, the dialog stays open and nothing changes.
void CFindBPM::OnCutToLoop()
{
    const int64_t start = StartPosition();
    const int64_t limit = (m_object->ple_Flags & PLE_LOOP_INIT) ? m_object->ple_LoopEnd : m_object->ple_EndSample;
    const int64_t end = std::min(start + LoopLength(ReadBeats()), limit);
    if (end - start <= 0)
        return;
    SetMarkers(start, end);
    // Fetches the state of the loop check box into m_makeLoop, which is read below.
    UpdateData(TRUE);
    PlayListEntry* o = m_object;
    // Shifts the object by what is cut off in front, so the remaining sound first keeps its place
    // in time: cutting 2000 samples moves a start at 10000 to 12000. It needs the old
    // ple_StartSample and so must come before the next assignment.
    o->ple_StartZeit = Clamped(o->ple_StartZeit + start - o->ple_StartSample);
    o->ple_StartSample = Clamped(start);
    o->ple_EndSample = Clamped(end);
    AlignObjectStart(end - start);
    o->ple_EndZeit = Clamped(o->ple_StartZeit + end - start);
    o->ple_StartOffset = o->ple_EndOffset = 100;
    if (m_makeLoop) {
        o->ple_LoopStart = o->ple_StartSample;
        o->ple_LoopEnd = o->ple_EndSample;
        o->ple_Flags |= PLE_LOOP_INIT;
        o->ple_OrigLoopStart = o->ple_OrigStartSample;
        o->ple_OrigLoopEnd = o->ple_OrigEndSample;
    }
    o->ple_Flags |= PLE_REDRAW;
    GetViewServices().RedrawDirtyTracks(m_arrangement);
    SwitchOnBarRaster();
    StopFinderPlayback();
    EndDialog(IDOK);
}

// Fits the object to the arrangement's tempo by stretching or resampling, depending on the button.
// The factor is a speed: an arrangement at 120 and a loop at 100 give 1.2, which makes the object
// shorter. Without a positive number in the field the last known tempo is used.
void CFindBPM::OnObjectTempo(UINT id)
{
    StopFinderPlayback();
    const double typed = std::strtod(ItemText(this, IDC_LOOPF_TEMPO).c_str(), nullptr);
    const double tempo = typed > 0 ? typed : m_tempo;
    const double reference = m_arrangement->pi_BPM > 1 ? m_arrangement->pi_BPM : 1.0;
    const uint32_t flags = id == IDC_LOOPF_STRETCH ? kStretchButtonFlags : kResampleFlags;
    if (SetPlayListEntryTSPSResParams(m_object, reference / tempo, 0, flags, m_arrangement)) {
        ApplyObjectTimeFactor(m_arrangement, m_object, false);
        m_object->ple_BPM = float(m_arrangement->pi_BPM);
        m_object->ple_Flags |= PLE_REDRAW;
        CreateUndoProjekt(m_arrangement);
        GetViewServices().RedrawDirtyTracks(m_arrangement);
        MarkProjektChanged(m_arrangement, __FILE__, __LINE__);
        // Tells OpenBpmFinder that a new factor is in place, so that it does not put the old one
        // back. If setting the factor failed, the flag stays and the old factor returns.
        m_factorReset = false;
    }
    // Ends as cancelled even on success, because IDOK would make the loop's tempo the
    // arrangement's tempo, while here the object was adapted to the arrangement.
    EndDialog(IDCANCEL);
}

void CFindBPM::ShowHints(bool show, bool force)
{
    if (!m_hints.Show(*this, {IDC_LOOPF_HINTS_TOP, IDC_LOOPF_HIDE_HINTS, 0}, show, force))
        return;
    // Keeps the check box variable in step with the stored option, so that a later UpdateData
    // transfers the right state.
    m_hintsHidden = m_hints.Hidden() ? TRUE : FALSE;
    if (show) {
        std::string text;
        for (UINT id = 2044; id <= 2047; ++id)
            if (const char* s = LoadResStringDefault(id, ""); s && *s)
                text += std::string(s) + "\n\n";
        SetDlgItemText(IDC_LOOPF_HINTS, text.c_str());
    }
}

void CFindBPM::OnHideHints() { ShowHints(false, false); }

// The focus leaves the check box, so that the keys tap and play instead of ticking it.
void CFindBPM::OnMakeLoopClicked()
{
    if (CWnd* focus = GetDlgItem(IDC_LOOPF_FOCUS))
        focus->SetFocus();
}

// Stock brushes belong to the system and need no deletion. The empty brush with transparent text
// lets the dialog's ground show behind the check box.
HBRUSH CFindBPM::OnCtlColor(CDC* dc, CWnd* window, UINT type)
{
    switch (window ? window->GetDlgCtrlID() : 0) {
    case IDC_LOOPF_HINTS:
    case IDC_LOOPF_HINTS_TOP: return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    case IDC_LOOPF_HIDE_HINTS: dc->SetBkMode(TRANSPARENT); return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default: return CZQPako_BeautyDialog::OnCtlColor(dc, window, type);
    }
}

// The background is not erased first, which avoids flicker; OnPaint fills the display's ground
// itself.
void CFindBPM::RedrawFinder() { Invalidate(FALSE); }

// Marks the loop by inverting its rectangle. Inverting the same rectangle twice restores the
// picture, so m_region must hold exactly what is on the screen. Pass true to take the old mark
// away first, and false when the ground has just been drawn anew.
void CFindBPM::DrawMarkerRegion(bool erase)
{
    CWnd* display = GetDlgItem(IDC_LOOPF_WAVE);
    CDC* dc = GetDC();
    if (!display || !dc)
        return;
    if (erase && m_region.right > m_region.left)
        dc->InvertRect(&m_region);
    CRect area;
    display->GetWindowRect(&area);
    ScreenToClient(&area);
    // At least 1, so an empty view does not divide by zero.
    const int64_t first = ViewStart(), span = std::max<int64_t>(ViewEnd() - first, 1);
    const auto pixel = [&](int64_t position) { return int(area.left + (position - first) * area.Width() / span); };
    // The loop is cut to the view. If it lies wholly outside, right is not greater than left and
    // nothing is inverted. In a view of 264600 samples drawn 600 pixels wide, position 132300
    // falls 300 pixels from the left.
    m_region = {pixel(std::max<int64_t>(StartPosition(), first)), area.top,
                pixel(std::min<int64_t>(EndPosition(), ViewEnd())), area.bottom};
    if (m_region.right > m_region.left)
        dc->InvertRect(&m_region);
    ReleaseDC(dc);
}

void CFindBPM::OnPaint()
{
    CPaintDC paint(this);
    if (!m_source)
        return;
    // The display's ground: the region is inverted on what is drawn now.
    if (CWnd* display = GetDlgItem(IDC_LOOPF_WAVE)) {
        CRect area;
        display->GetWindowRect(&area);
        ScreenToClient(&area);
        paint.FillSolidRect(&area, kDisplayGround);
    }
    // The beat grid is drawn at the dialog's tempo; the sound keeps its own.
    const double tempo = m_source->pi_BPM, beat = m_source->pi_SamplesPerUnit;
    m_source->pi_BPM = m_tempo;
    m_source->pi_SamplesPerUnit = Rate() * 60.0 / std::max(m_tempo, 1.0);
    GetViewServices().DrawWaveInDialogControl(m_source, this);
    // The borrowed tempo must be put back at once: the sound is shared with the rest of the
    // program and takes the new tempo only after OK.
    m_source->pi_BPM = tempo;
    m_source->pi_SamplesPerUnit = beat;
    // The fresh ground carries no inverted mark, so the old rectangle must be forgotten before the
    // loop is marked again.
    m_region = {};
    DrawMarkerRegion(false);
}

BOOL CFindBPM::PreTranslateMessage(MSG* msg)
{
    // Letters and white space are taken before any control sees them, so T and the space bar work
    // while an edit field has the focus. Digits and the decimal point pass through, which keeps
    // the number fields usable.
    if (msg->message == WM_CHAR && msg->wParam < 128 &&
        (std::isalpha(int(msg->wParam)) || std::isspace(int(msg->wParam)))) {
        if (msg->wParam == ' ')
            OnPlayStop();
        else if (msg->wParam == 'T' || msg->wParam == 't')
            TapTempo();
        return TRUE;
    }
    // Windows reports the second of two quick clicks as a double click; without that message every
    // other fast tap would be lost. Both msg->pt and the window rectangle are in screen
    // coordinates.
    if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) && GetDlgItem(IDC_LOOPF_TAP_AREA)) {
        CRect area;
        GetDlgItem(IDC_LOOPF_TAP_AREA)->GetWindowRect(&area);
        if (area.PtInRect(msg->pt))
            TapTempo();
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

LRESULT CFindBPM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETCURSOR && OverMarkerEdge()) {
        ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
    }
    // The base class still gets these messages after the marker handling.
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_RBUTTONDOWN)
        OnMarkerMouse(message, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // The lparam holds the scrolling control's handle, so messages from other scroll bars go on to
    // the base class.
    if (message == WM_HSCROLL && lParam && reinterpret_cast<HWND>(lParam) == m_fader.GetSafeHwnd()) {
        OnFaderMoved();
        return 0;
    }
    if (message == WM_NOTIFY && AnswerToolTipRequest(lParam, FinderToolTipText))
        return TRUE;
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

// Prepares the sound and its markers, runs the dialog and then applies or takes back the changes.
// The early returns come before anything in the model is changed.
void OpenBpmFinder(ProjektInfo* arrangement)
{
    PlayListEntry* object = arrangement ? FindFirstSelectedAudioObject(arrangement) : nullptr;
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    if (!source)
        return;
    CFindBPM dialog(arrangement, object);
    const double factor = GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, arrangement);
    if (SampleInfo* sample = object->ple_SI; sample && sample->si_BytesPerSample == 1) {
        ShowMessage(LoadResStringDefault(1942, ""));
        return;
    }
    // The user may choose not to be asked again; the answer is kept.
    constexpr DWORD kOffersNotToAskAgain = 0x1;
    // Asked only for a stretched object, since its factor is about to be reset; any answer but 1
    // leaves it untouched.
    if (factor != 1.0 && GetRequesterServices().AskHideableQuestionId(1745, 1638, 1940, kOffersNotToAskAgain) != 1)
        return;
    ShowSoundOnBarGrid(source);
    const double stored = StoredSampleTempo(source);
    // A stored tempo below 2 counts as none, and the arrangement's tempo is the first guess.
    dialog.SetTempo(stored >= 2.0 ? stored : arrangement->pi_BPM);
    // Both markers must exist before the dialog opens, because SetMarkers changes existing ones
    // but creates none.
    for (auto [type, position] :
         {std::pair{MARKER_START, object->ple_StartSample}, {MARKER_END, object->ple_EndSample}}) {
        MarkerListEntry* marker = FindCursorEntry(source, type, nullptr);
        if (!marker) {
            MarkerPlacement placement;
            placement.mp_Position = placement.mp_Position2 = position;
            marker = NewCursorEntry(source, type, &placement, nullptr);
        }
        if (marker)
            marker->mle_Flags |= kFinderMarkerFlag;
    }
    if (IsPlaying(nullptr, 0))
        StopPlaying();
    GetCaptureServices().StopAudioCd();

    // A stretched object is looked at unstretched; a far end marker moves with it.
    MarkerListEntry* arrangementEnd = FindEndMarker(arrangement);
    std::optional<int32_t> movedEnd;
    if (factor != 1.0) {
        SetPlayListEntryTSPSResParams(object, 1.0, 0, kUserFactorFlags, arrangement);
        ApplyObjectTimeFactor(arrangement, object, false);
        // With a factor above 1 the object grows when the stretch is undone, and an end marker
        // inside it keeps its place in the music: with 1.5, a marker 1000 after the object's start
        // goes to 1500. The old position is remembered for a cancel.
        if (factor > 1.0 && arrangementEnd && arrangementEnd->mle_StartSample > object->ple_StartZeit &&
            arrangementEnd->mle_StartSample < object->ple_EndZeit) {
            movedEnd = arrangementEnd->mle_StartSample;
            arrangementEnd->mle_StartSample = int32_t(
                object->ple_StartZeit + factor * (arrangementEnd->mle_StartSample - object->ple_StartZeit));
        }
        dialog.SetFactorReset(true);
        GetViewServices().RedrawArrangement(arrangement, 0);
    }

    // The loop marks from the object and the arrangement's markers inside it.
    const bool looping = object->ple_Flags & PLE_LOOP_INIT;
    // For a looping object only the first pass up to the loop's end counts, as the object may run
    // on beyond it with repetitions.
    const int64_t objectEnd = looping ? int64_t(object->ple_StartZeit) + object->ple_LoopEnd - object->ple_StartSample
                                      : object->ple_EndZeit;
    int64_t start = object->ple_StartSample;
    // Arrangement time can be added to a sample position because the factor is 1 by now. For an
    // object at 50000 that begins at sample 2000, a marker at 60000 puts the loop's start at
    // 12000.
    if (MarkerListEntry* m = FindStartMarker(arrangement);
        m && m->mle_StartSample > object->ple_StartZeit && m->mle_StartSample < objectEnd)
        start += m->mle_StartSample - object->ple_StartZeit;
    int64_t end = looping ? object->ple_LoopEnd : object->ple_EndSample;
    if (arrangementEnd && arrangementEnd->mle_StartSample > object->ple_StartZeit &&
        arrangementEnd->mle_StartSample < object->ple_StartZeit + end - start)
        end = start + arrangementEnd->mle_StartSample - object->ple_StartZeit;
    // The first view shows six seconds from the loop's start if the loop or the sound is longer
    // than that, otherwise just the loop.
    const int64_t six = 6 * int64_t(std::max(1, source->pi_Periods));
    int64_t viewEnd = end;
    if (end - start > six) {
        viewEnd = start + six;
    } else if (source->pi_Size > six) {
        viewEnd = start + six;
        end = source->pi_Size;
    }
    if (MarkerListEntry* m = FindCursorEntry(source, MARKER_START, nullptr))
        m->mle_StartSample = Clamped(start);
    if (MarkerListEntry* m = FindCursorEntry(source, MARKER_END, nullptr))
        m->mle_StartSample = Clamped(end);
    source->RangeInfo.ri_Left = Clamped(start);
    source->RangeInfo.ri_Right = Clamped(end);
    if (SampleInfo* sample = FirstSample(source)) {
        sample->si_Views[0].tv_FirstPos = Clamped(start);
        sample->si_Views[0].tv_LastPos = Clamped(viewEnd);
    }

    const INT_PTR result = dialog.DoModal();
    // Reached from OnOK and OnCutToLoop, which have already changed the object; the single undo
    // step below covers their changes as well.
    if (result == IDOK) {
        StoreSampleTempo(source, dialog.Tempo(), false);
        source->pi_BPM = dialog.Tempo();
        // The sound's beat grid follows its new tempo.
        source->pi_SamplesPerUnit = std::max(1, source->pi_Periods) * 60.0 / std::max(dialog.Tempo(), 1.0);
        SetProjektMasterTempo(arrangement, dialog.Tempo(), 0, object);
        CreateUndoProjekt(arrangement);
        GetViewServices().RedrawArrangement(arrangement, 0);
        MarkProjektChanged(arrangement, __FILE__, __LINE__);
    } else if (dialog.FactorReset() && factor != 0.0) {
        // Undoes the reset made before the dialog opened, first the factor and then the end marker
        // that had moved with it.
        SetPlayListEntryTSPSResParams(object, factor, 0, kUserFactorFlags, arrangement);
        ApplyObjectTimeFactor(arrangement, object, false);
        if (movedEnd && arrangementEnd)
            arrangementEnd->mle_StartSample = *movedEnd;
        GetViewServices().RedrawArrangement(arrangement, 0);
    }
}
