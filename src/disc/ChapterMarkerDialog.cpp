/*
 * Asks the user where a movie's chapter markers should go and how they are named, and returns the
 * choice as a parameter set. RunChapterMarkerDialog gives the dialog a copy of the caller's set,
 * and the copy goes back only on OK. Click and edit handlers pull the controls into m_set through
 * ReadControls, then UpdateControls derives the enabled states, checks and result texts from
 * m_set. ChapterMarkerLimits bounds the track, interval and count by the movie's track count and
 * range length. Those bounds are applied when an edit loses focus and again on OK, not while the
 * user types.
 */
#include "disc/ChapterMarkerDialog.h"

#include "ResourceIds.h"
#include "core/Messages.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"

#include "platform/user/Controls.h"
#include "platform/user/Edit.h"
#include "platform/user/UpDown.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// In the order of the mode values: ReadControls stores the index plus one as Mode, and
// ShowControls checks the button by the same sum. Reordering the entries changes what a stored
// Mode means.
constexpr int kModeControls[] = {IDC_CMG_AT_START, IDC_CMG_AT_OBJECTS, IDC_CMG_AT_STILLS, IDC_CMG_AT_INTERVAL,
                                 IDC_CMG_SPREAD};
// In radio order: the naming option is the index plus one.
constexpr int kNameControls[] = {IDC_CMG_NO_NAME, IDC_CMG_NUMBERED_NAME, IDC_CMG_OBJECT_NAME};
// Indexed by the Edit values, as is the spin list below. OnEditLeft turns a position in this list
// straight back into an Edit, so the lists and the enumeration must keep one order.
constexpr int kEditControls[] = {IDC_CMG_TRACK_EDIT, IDC_CMG_INTERVAL_EDIT, IDC_CMG_COUNT_EDIT};
constexpr int kSpinControls[] = {IDC_CMG_TRACK_SPIN, IDC_CMG_INTERVAL_SPIN, IDC_CMG_COUNT_SPIN};
// Used both as the typing limit of the name edit and as the copy limit in ReadControls.
constexpr int kBaseNameChars = 30;
// In seconds, like the Interval field; the edit and its spin control work in minutes.
constexpr int32_t kLongestInterval = 3600;

// Shown in the track edit in place of a number, and compared without case when the edit is read
// back.
const char* AllTracksText() { return LoadResStringDefault(8315, "Tutto"); }
const char* ChapterWord() { return LoadResStringDefault(5195, "Capitolo"); }

int32_t CountTracks(ProjektInfo* movie)
{
    int32_t count = 0;
    if (movie)
        for ([[maybe_unused]] SampleInfo* track : TracksOf(movie))
            ++count;
    return count;
}

} // namespace

// Tracks count from 0 and -1 means all of them. The inner max keeps the upper bound at -1 when
// there are no tracks, since std::clamp needs bounds in order.
int32_t ChapterMarkerLimits::Track(int32_t value) const { return std::clamp(value, -1, std::max(trackCount - 1, -1)); }

int32_t ChapterMarkerLimits::LeastIntervalSeconds() const
{
    // The range shared out over the most chapters allowed, but no less than a minute. The result
    // is then rounded to the nearest whole minute, as the edit shows minutes: 100 seconds becomes
    // (100 + 30) / 60 * 60 = 120.
    const int32_t least = std::max(60, static_cast<int32_t>(rangeMs * 0.001 / kMaxChapters));
    return (least + 30) / 60 * 60;
}

int32_t ChapterMarkerLimits::Interval(int32_t value) const
{
    // For a very long range the least interval can pass kLongestInterval. The upper bound then
    // rises with it, which keeps the clamp valid and leaves a single permitted value.
    return std::clamp(value, LeastIntervalSeconds(), std::max(kLongestInterval, LeastIntervalSeconds()));
}

int32_t ChapterMarkerLimits::MostMarkers() const
{
    // A negative length stands for an unknown range, so just the general maximum applies. A known
    // range allows one marker per full second and at least one: 500 ms truncates to 0 and is
    // raised to 1.
    if (rangeMs < 0)
        return kMaxChapters;
    return std::clamp(static_cast<int32_t>(rangeMs / 1000.0), 1, kMaxChapters);
}

int32_t ChapterMarkerLimits::Count(int32_t value) const { return std::clamp(value, 1, MostMarkers()); }

// The range entries route by numeric id: a control reaches its handler only while its id lies
// between the two bounds, so renumbering the resources can cut one off.
BEGIN_MESSAGE_MAP(CChapterMarkerGeneratorDlg, CZQPako_BeautyDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CMG_AT_START, IDC_CMG_SPREAD, OnModeClicked)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CMG_NO_NAME, IDC_CMG_NUMBERED_NAME, OnNameClicked)
    ON_BN_CLICKED(IDC_CMG_USE_RANGE, OnUseRangeClicked)
    ON_BN_CLICKED(IDC_CMG_REMOVE_OLD, OnRemoveOldClicked)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_CMG_TRACK_EDIT, IDC_CMG_COUNT_EDIT, OnEditChanged)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_CMG_TRACK_EDIT, IDC_CMG_COUNT_EDIT, OnEditLeft)
END_MESSAGE_MAP()

CChapterMarkerGeneratorDlg::CChapterMarkerGeneratorDlg(ProjektInfo* movie, const TChapterMarkerParams& set, int kind,
                                                       CWnd* parent)
    : CZQPako_BeautyDialog(IDD_CHAPTER_MARKERS, parent), m_movie(movie), m_set(set), m_kind(kind)
{
}

// The layout may lack some controls, so the other methods ask here before they read or fill one.
// It is also false while the dialog has no window.
bool CChapterMarkerGeneratorDlg::Has(int id) const { return GetSafeHwnd() && ::GetDlgItem(GetSafeHwnd(), id); }

void CChapterMarkerGeneratorDlg::Enable(int id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on);
}

// The place in the list of the checked control, so a choice the dialog
// lacks does not shift the ones after it; -1 when none is checked.
int32_t CChapterMarkerGeneratorDlg::CheckedIndex(const int* ids, int count) const
{
    for (int i = 0; i < count; ++i)
        if (Has(ids[i]) && IsDlgButtonChecked(ids[i]) == BST_CHECKED)
            return i;
    return -1;
}

// The length the markers are spread over: the whole movie, or the stretch between the start and
// end markers when UseRange is 1. If either marker is missing the length is 0, which blanks both
// result texts.
double CChapterMarkerGeneratorDlg::RangeLengthMs() const
{
    if (!m_movie)
        return 0;
    int32_t length = GetProjektEnd(m_movie, false);
    if (m_set.UseRange == 1) {
        const bool both = FindStartMarker(m_movie) && FindEndMarker(m_movie);
        length = both ? GetEndMarkerPosition(m_movie) - GetStartMarkerPosition(m_movie) : 0;
    }
    return SamplesToMillisecondsOfRecord(m_movie, length);
}

ChapterMarkerLimits CChapterMarkerGeneratorDlg::Limits() const
{
    // Without a movie RangeLengthMs gives 0, which would hold the count at 1; kNoRange is passed
    // instead.
    return {CountTracks(m_movie), m_movie ? RangeLengthMs() : ChapterMarkerLimits::kNoRange};
}

// The number of chapters the interval yields, counting the one at the start of the range: 600
// seconds at 240 give 1 + 600 / 240 = 3. Blank without a length or a positive interval, which also
// guards the division.
std::string CChapterMarkerGeneratorDlg::IntervalResult() const
{
    const int32_t seconds = static_cast<int32_t>(RangeLengthMs() / 1000.0);
    if (RangeLengthMs() <= 0 || m_set.Interval <= 0)
        return "";
    // The string table hands out one buffer: each text is taken before the next.
    const std::string result = LoadResStringDefault(5224, "Risultato");
    return result + " " + std::to_string(1 + seconds / m_set.Interval) + " " + ChapterWord();
}

// The length of one chapter when the markers are spread evenly, cut to whole seconds: 600000 ms
// over 7 markers is 85 seconds, shown as 1m 25s. One marker or fewer gives no text.
std::string CChapterMarkerGeneratorDlg::SpreadResult() const
{
    const double length = RangeLengthMs();
    if (length <= 0 || m_set.NumMarkers <= 1)
        return "";
    const int32_t each = static_cast<int32_t>(length / m_set.NumMarkers / 1000.0);
    char text[160];
    std::snprintf(text, sizeof text, "%s: %dm %ds", LoadResStringDefault(5196, "corrispondente ad ogni capitolo"),
                  each / 60, each % 60);
    return text;
}

// Copies the controls into m_set without limiting anything; ApplyLimit does that later. A missing
// control, or a radio group with nothing checked, leaves its field as it was. UseRange and
// RemoveOld are not read here, because their boxes show unchecked while disabled, whatever the
// fields hold.
void CChapterMarkerGeneratorDlg::ReadControls()
{
    const int32_t mode = CheckedIndex(kModeControls, std::size(kModeControls));
    if (mode >= 0)
        m_set.Mode = mode + 1;
    const int32_t name = CheckedIndex(kNameControls, std::size(kNameControls));
    if (name >= 0)
        m_set.NameOption = name + 1;
    CString text;
    if (Has(IDC_CMG_TRACK_EDIT)) {
        GetDlgItemText(IDC_CMG_TRACK_EDIT, text);
        // The user counts tracks from 1, so "3" is stored as 2. "0", an empty edit and text that
        // is no number all end as -1, the same as the word for all tracks.
        m_set.ScanTrack = strcasecmp(text.GetString(), AllTracksText()) == 0 ? -1 : std::atoi(text.GetString()) - 1;
    }
    if (Has(IDC_CMG_INTERVAL_EDIT)) {
        GetDlgItemText(IDC_CMG_INTERVAL_EDIT, text);
        m_set.Interval = std::atoi(text.GetString()) * 60;
    }
    if (Has(IDC_CMG_COUNT_EDIT)) {
        GetDlgItemText(IDC_CMG_COUNT_EDIT, text);
        m_set.NumMarkers = std::atoi(text.GetString());
    }
    if (Has(IDC_CMG_BASE_NAME)) {
        GetDlgItemText(IDC_CMG_BASE_NAME, text);
        // strncpy writes no terminator when the text fills the whole limit; the zero fill
        // beforehand supplies it.
        std::memset(m_set.DefName, 0, sizeof m_set.DefName);
        std::strncpy(m_set.DefName, text.GetString(), kBaseNameChars);
    }
}

void CChapterMarkerGeneratorDlg::ShowValue(Edit edit)
{
    // Setting the text sends EN_CHANGE at once. The flag makes OnEditChanged ignore it, which
    // would otherwise clear m_corrected and read back controls that may be only partly filled.
    m_showing = true;
    if (edit == kTrack) {
        const std::string shown = m_set.ScanTrack == -1 ? AllTracksText() : std::to_string(m_set.ScanTrack + 1);
        SetDlgItemText(IDC_CMG_TRACK_EDIT, shown.c_str());
    } else {
        // Seconds are shown as the nearest minute, so 90 appears as 2 and is read back as 120.
        const int32_t shown = edit == kInterval ? (m_set.Interval + 30) / 60 : m_set.NumMarkers;
        SetDlgItemText(kEditControls[edit], std::to_string(shown).c_str());
    }
    m_showing = false;
}

void CChapterMarkerGeneratorDlg::ShowControls()
{
    for (int i = 0; i < static_cast<int>(std::size(kModeControls)); ++i)
        if (Has(kModeControls[i]))
            CheckDlgButton(kModeControls[i], m_set.Mode == i + 1 ? BST_CHECKED : BST_UNCHECKED);
    for (int i = 0; i < kEdits; ++i)
        if (Has(kEditControls[i]))
            ShowValue(static_cast<Edit>(i));
    if (Has(IDC_CMG_BASE_NAME)) {
        ::SendMessage(::GetDlgItem(GetSafeHwnd(), IDC_CMG_BASE_NAME), EM_LIMITTEXT, kBaseNameChars, 0);
        // The length is bounded so that a name filling the field without a terminator is not read
        // past its end.
        SetDlgItemText(IDC_CMG_BASE_NAME, std::string(m_set.DefName, strnlen(m_set.DefName, 32)).c_str());
    }
}

// Forces one field of m_set into its limits, shows the new value and marks it in m_corrected; true
// when something changed. The limits are worked out anew at each call, because UseRange may have
// altered the range length.
bool CChapterMarkerGeneratorDlg::ApplyLimit(Edit edit)
{
    const ChapterMarkerLimits limits = Limits();
    int32_t* field = edit == kTrack ? &m_set.ScanTrack : edit == kInterval ? &m_set.Interval : &m_set.NumMarkers;
    const int32_t limited = edit == kTrack      ? limits.Track(*field)
                            : edit == kInterval ? limits.Interval(*field)
                                                : limits.Count(*field);
    if (limited == *field)
        return false;
    *field = limited;
    if (Has(kEditControls[edit]))
        ShowValue(edit);
    m_corrected[edit] = true;
    return true;
}

// Brings the controls into line with m_set. Apart from the track edit's "0" it does not look at
// what the user entered, so handlers for radio buttons and edits call ReadControls first.
void CChapterMarkerGeneratorDlg::UpdateControls()
{
    const bool recording = m_kind == kChapterKindRecording;
    const int32_t mode = m_set.Mode;
    // These two modes place markers without regard to objects and their object name button is
    // disabled below, so that choice falls back to no name.
    if ((mode == CMG_AT_INTERVAL || mode == CMG_SPREAD) && m_set.NameOption == CMG_OBJECT_NAME)
        m_set.NameOption = CMG_NO_NAME;

    const bool tracks = mode == CMG_AT_TRACK_OBJECTS && !recording;
    for (int id : {IDC_CMG_TRACK_EDIT, IDC_CMG_TRACK_SPIN, IDC_CMG_TRACK_NAME})
        Enable(id, tracks);
    Enable(IDC_CMG_AT_STILLS, !recording);
    for (int id : {IDC_CMG_INTERVAL_EDIT, IDC_CMG_INTERVAL_SPIN, IDC_CMG_INTERVAL_RESULT})
        Enable(id, mode == CMG_AT_INTERVAL);
    for (int id : {IDC_CMG_COUNT_EDIT, IDC_CMG_COUNT_SPIN, IDC_CMG_COUNT_RESULT})
        Enable(id, mode == CMG_SPREAD);

    // A disabled box is shown unchecked while its field keeps the value, so the user's choice
    // returns with the next mode that allows it.
    const bool boxes = mode != CMG_AT_MOVIE_START && !recording;
    const struct {
        int id;
        int32_t value;
    } checks[] = {{IDC_CMG_USE_RANGE, m_set.UseRange}, {IDC_CMG_REMOVE_OLD, m_set.RemoveOld}};
    for (const auto& check : checks) {
        if (!Has(check.id))
            continue;
        Enable(check.id, boxes);
        CheckDlgButton(check.id, boxes && check.value == 1 ? BST_CHECKED : BST_UNCHECKED);
    }

    // Compares a span of mode values, so the modes that take names must stay next to each other in
    // value.
    const bool naming = mode >= CMG_AT_TRACK_OBJECTS && mode <= CMG_SPREAD;
    Enable(IDC_CMG_NO_NAME, naming);
    Enable(IDC_CMG_NUMBERED_NAME, naming);
    Enable(IDC_CMG_OBJECT_NAME, naming && (mode == CMG_AT_TRACK_OBJECTS || mode == CMG_AT_STILL_PICTURES));
    for (int i = 0; i < static_cast<int>(std::size(kNameControls)); ++i)
        if (Has(kNameControls[i]))
            CheckDlgButton(kNameControls[i], m_set.NameOption == i + 1 ? BST_CHECKED : BST_UNCHECKED);
    Enable(IDC_CMG_BASE_NAME, naming && m_set.NameOption == CMG_NUMBERED_NAME);

    if (Has(IDC_CMG_TRACK_EDIT)) {
        CString shown;
        GetDlgItemText(IDC_CMG_TRACK_EDIT, shown);
        // The track spin control goes down to 0, which stands for all tracks; the word replaces
        // the digit.
        if (shown == "0") {
            m_showing = true;
            SetDlgItemText(IDC_CMG_TRACK_EDIT, AllTracksText());
            m_showing = false;
        }
    }
    std::string trackName;
    if (SampleInfo* track = m_movie && m_set.ScanTrack >= 0 ? GetProjektTrackAt(m_movie, m_set.ScanTrack) : nullptr;
        track && track->si_Name[0])
        trackName = "'" + std::string(track->si_Name) + "'";
    if (Has(IDC_CMG_TRACK_NAME))
        SetDlgItemText(IDC_CMG_TRACK_NAME, trackName.c_str());
    if (Has(IDC_CMG_INTERVAL_RESULT))
        SetDlgItemText(IDC_CMG_INTERVAL_RESULT, IntervalResult().c_str());
    if (Has(IDC_CMG_COUNT_RESULT))
        SetDlgItemText(IDC_CMG_COUNT_RESULT, SpreadResult().c_str());
}

BOOL CChapterMarkerGeneratorDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // Leaving early here or below keeps m_filled false, so later edit changes do not read controls
    // that were never filled from m_set.
    if (!LoadDialogLayout("CChapterMarkerGeneratorDlg.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    if (std::none_of(std::begin(kModeControls), std::end(kModeControls), [this](int id) { return Has(id); }))
        return TRUE;
    char title[256];
    if (m_kind == kChapterKindRecording || !m_movie)
        std::snprintf(title, sizeof title, "%s", LoadResStringDefault(5222, "Crea capitolo dopo la registrazione"));
    else
        std::snprintf(title, sizeof title, LoadResStringDefault(5174, "Crea capitolo per %s"), m_movie->pi_FileName);
    SetWindowText(title);

    const ChapterMarkerLimits limits = Limits();
    // In the units the edits show: tracks from 0 for all up to the track count, the interval in
    // minutes, the count as it is.
    const int32_t ranges[kEdits][2] = {
        {0, limits.trackCount}, {limits.LeastIntervalSeconds() / 60, kLongestInterval / 60}, {1, limits.MostMarkers()}};
    for (int i = 0; i < kEdits; ++i)
        if (Has(kSpinControls[i]))
            ::SendMessage(::GetDlgItem(GetSafeHwnd(), kSpinControls[i]), UDM_SETRANGE32, ranges[i][0], ranges[i][1]);
    for (int i = 0; i < kEdits; ++i)
        (void)ApplyLimit(static_cast<Edit>(i));
    ShowControls();
    // What the limits changed before the user saw it needs no second look.
    std::fill(std::begin(m_corrected), std::end(m_corrected), false);
    // Set only after ShowControls has filled the edits; before that, a change message would
    // overwrite m_set with unfilled controls.
    m_filled = true;
    UpdateControls();
    return TRUE;
}

void CChapterMarkerGeneratorDlg::OnModeClicked(UINT)
{
    ReadControls();
    UpdateControls();
}

void CChapterMarkerGeneratorDlg::OnNameClicked(UINT)
{
    ReadControls();
    UpdateControls();
}

void CChapterMarkerGeneratorDlg::OnUseRangeClicked()
{
    // Flips the field rather than reading the box; UpdateControls then sets the check from the
    // field.
    m_set.UseRange = m_set.UseRange == 1 ? 0 : 1;
    UpdateControls();
}

void CChapterMarkerGeneratorDlg::OnRemoveOldClicked()
{
    m_set.RemoveOld = m_set.RemoveOld == 1 ? 0 : 1;
    UpdateControls();
}

void CChapterMarkerGeneratorDlg::OnEditChanged(UINT)
{
    if (m_showing)
        return;
    // A new entry by the user makes earlier corrections out of date, so OnOK need not stop for
    // them.
    std::fill(std::begin(m_corrected), std::end(m_corrected), false);
    if (m_filled)
        ReadControls();
    UpdateControls();
}

void CChapterMarkerGeneratorDlg::OnEditLeft(UINT id)
{
    const auto edit = static_cast<Edit>(std::find(std::begin(kEditControls), std::end(kEditControls), int(id)) -
                                        std::begin(kEditControls));
    // An id that is not in the edit list gives kEdits and is ignored.
    if (edit < kEdits && ApplyLimit(edit))
        UpdateControls();
}

// Closes the dialog unless the value the chosen mode depends on was corrected and the user has not
// yet seen it. With 3 tracks, a typed 9 is stored as 8, limited to 2 and shown as 3; OK then keeps
// the dialog open with the focus on that edit. The marks are cleared, so a second OK goes through.
// This also covers a correction made when the click on OK took the focus from the edit.
// Corrections to values of other modes do not hold it up.
void CChapterMarkerGeneratorDlg::OnOK()
{
    ReadControls();
    for (int i = 0; i < kEdits; ++i)
        (void)ApplyLimit(static_cast<Edit>(i));
    const Edit active = m_set.Mode == CMG_AT_TRACK_OBJECTS ? kTrack
                        : m_set.Mode == CMG_AT_INTERVAL    ? kInterval
                        : m_set.Mode == CMG_SPREAD         ? kCount
                                                           : kEdits;
    if (active != kEdits && m_corrected[active]) {
        std::fill(std::begin(m_corrected), std::end(m_corrected), false);
        if (CWnd* edit = GetDlgItem(kEditControls[active]))
            GotoDlgCtrl(edit);
        UpdateControls();
        return;
    }
    EndDialog(IDOK);
}

// S_OK with *set replaced, E_ABORT on cancel, and E_FAIL for a null set or any other end of the
// dialog. Except on S_OK, *set stays untouched.
HRESULT RunChapterMarkerDialog(ProjektInfo* movie, TChapterMarkerParams* set, int kind)
{
    if (!set)
        return E_FAIL;
    CChapterMarkerGeneratorDlg dialog(movie, *set, kind, nullptr);
    switch (dialog.DoModal()) {
    case IDOK: *set = dialog.Set(); return S_OK;
    case IDCANCEL: return E_ABORT;
    default: return E_FAIL;
    }
}
