/*
 * Runs a modal dialog that edits one length, held by the time code edit and mirrored on a slider.
 * Typing arrives through OnCommand and moves the slider; dragging arrives through WindowProc and
 * rewrites the edit. A flag shared by both paths keeps a programmatic edit change from moving the
 * slider back. OK and the apply-to-all button read the edit, not the slider, then leave through
 * EndLengthDialog. The selection must be initialised before the dialog runs, because OnInitDialog
 * takes project and object from it.
 */
#include "settings/newproject/ObjectLengthDlg.h"

#include "core/StringTable.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "video/ObjectLengths.h"
#include "video/TransitionInfo.h"
#include "video/TransitionServices.h"
#include "ResourceIds.h"

#include <algorithm>

namespace {

constexpr int32_t kFallbackRate = 48000;
constexpr UINT IDS_TRANSITION_LENGTH_CAPTION = 2726;
// Short time code without the unit button.
constexpr uint32_t kLengthEditOptions = SME_SHORT_FORM | SME_NO_UNIT_BUTTON;
// The dialog never proposes more than this many seconds.
constexpr int32_t kLongestProposal = 20;
// Rounding and mode of the view's raster for OK and for "Applica a tutti".
constexpr double kSnapRounding = 0.5;
constexpr int kSnapForOK = 0, kSnapForAll = 6;
constexpr uint32_t kPictures = MF_PICTURE;
// Posted to rewrite a corrected length once the edit has finished taking
// the value it announced.
constexpr UINT WM_REWRITE_LENGTH = WM_APP + 0x21;
constexpr uint32_t kTransitionKinds = MF_VIDEO_PICTURE_TITLE_MASK;

// The piece k (1..3) whose knots hold the value, a later piece winning
// at a shared knot; 0 when none does.
int LengthScalePiece(const int32_t (&knots)[4], int64_t value)
{
    for (int k = 3; k >= 1; --k)
        if (value >= knots[k - 1] && value <= knots[k])
            return k;
    return 0;
}

// The value of `at` on the line from (from[k-1], to[k-1]) to (from[k], to[k]).
int64_t LengthScaleLine(const int32_t (&from)[4], const int32_t (&to)[4], int k, int64_t at)
{
    // k must be 1 to 3 and the span nonzero. The product needs 64 bits: at 48000 the top piece
    // multiplies 169920000 samples by up to 201 positions. Multiplying before dividing keeps the
    // precision; the quotient is truncated.
    const int64_t span = from[k] - from[k - 1];
    return to[k - 1] + static_cast<int64_t>(to[k] - to[k - 1]) * (at - from[k - 1]) / span;
}

} // namespace

// At 48000 the knots pair positions 0, 100, 799, 1000 with 0, 48000, 2880000, 172800000 samples,
// and the minimum is 1920. The hour is computed in 32 bits, so the rate may not exceed 596523.
LengthSliderScale::LengthSliderScale(int32_t rate)
{
    // The minute's knot a fifth below the top has always stood at 799.
    const int32_t positions[4] = {0, kMaximum / 10, kMaximum - kMaximum / 5 - 1, kMaximum};
    const int32_t lengths[4] = {0, rate, rate * 60, rate * 3600};
    std::copy(std::begin(positions), std::end(positions), position);
    std::copy(std::begin(lengths), std::end(lengths), length);
    minimum = static_cast<int32_t>(rate * 0.04);
}

// Five seconds at 48000 are 240000 samples in the second piece: 100 + 699 * 192000 / 2832000 gives
// position 147.
std::optional<int32_t> LengthSliderScale::PositionOf(int64_t value) const
{
    const int k = LengthScalePiece(length, value);
    if (!k)
        return std::nullopt;
    return static_cast<int32_t>(LengthScaleLine(length, position, k, value));
}

// Truncation makes this an inexact inverse of PositionOf: 147 gives 238420 samples, not 240000. A
// position outside the scale counts as length 0 and so yields the minimum.
int32_t LengthSliderScale::LengthAt(int32_t at) const
{
    const int k = LengthScalePiece(position, at);
    const int64_t value = k ? LengthScaleLine(position, length, k, at) : 0;
    return static_cast<int32_t>(std::max<int64_t>(value, minimum));
}

// A zero or negative rate falls back too, which keeps the scale's knots apart and its divisions
// defined.
int32_t ObjectLengthRate(ProjektInfo* project)
{
    return project && project->pi_Periods > 0 ? project->pi_Periods : kFallbackRate;
}

CObjectLengthDlg::CObjectLengthDlg(Mode mode, CWnd* parent)
    : CBasePrevNextDialog<CZQPako_BeautyDialog>(IDD_OBJECT_LENGTH, parent), m_mode(mode)
{
}

BOOL CObjectLengthDlg::OnInitDialog()
{
    CBasePrevNextDialog<CZQPako_BeautyDialog>::OnInitDialog();
    ProjektInfo* project = m_prevNext.project;
    PlayListEntry* current = m_prevNext.current;
    const int32_t rate = ObjectLengthRate(project);
    m_scale = LengthSliderScale(rate);
    int64_t length = current ? current->ple_EndZeit - current->ple_StartZeit : 0;
    // An object without a readable transition starts from length 0, which OnLengthEdited then
    // raises to the minimum.
    if (m_mode == TRANSITION_LENGTH) {
        SetWindowText(StringTableText(IDS_TRANSITION_LENGTH_CAPTION).c_str());
        CTransitionInfo transition;
        transition.Reset();
        length = current && transition.ReadFromObject(current) ? transition.GetLength(project) : 0;
    }
    // Caps only the proposal, 960000 samples at 48000; longer values can still be typed.
    length = std::min<int64_t>(length, static_cast<int64_t>(rate) * kLongestProposal);
    RegisterControlName("IDC_SLIDER_LENGTH", IDC_OBJLEN_SLIDER, &m_slider, nullptr);
    RegisterControlName("IDC_EDIT_OBJECT_LENGTH", IDC_OBJLEN_EDIT, &m_edit, nullptr);
    const bool laidOut = LoadDialogLayout("CObjectLengthDlg.ini", false) &&
                         SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    // If loading the layout has not attached the edit, it is bound to the template's control here,
    // before Init uses it.
    if (!m_edit.GetSafeHwnd())
        m_edit.SubclassDlgItem(IDC_OBJLEN_EDIT, this);
    m_writingEdit = true;
    m_edit.Init(project, length, kLengthEditOptions, nullptr);
    m_writingEdit = false;
    if (laidOut)
        LengthToSliderPos(length);
    return FALSE;
}

void CObjectLengthDlg::LengthToSliderPos(int64_t length)
{
    m_slider.SetRange(0, LengthSliderScale::kMaximum, 0);
    m_slider.SetPos(m_scale.PositionOf(length).value_or(0), FALSE, FALSE);
    OnLengthEdited();
}

// The flag matters because SetValue may announce a change. Without it position 147 would write
// 238420, which maps back to 146, and the slider would slip a step under the user's hand.
void CObjectLengthDlg::SliderPosToLength()
{
    const int32_t length = m_scale.LengthAt(static_cast<int32_t>(m_slider.GetPos()));
    m_writingEdit = true;
    m_edit.SetValue(length);
    m_writingEdit = false;
}

// Moves the slider to the typed length. Negative values and those above an hour leave it where it
// is. A typed 0 at 48000 is clamped to 1920, position 4; the posted message then writes
// LengthAt(4), again 1920, into the edit.
void CObjectLengthDlg::OnLengthEdited()
{
    if (!m_slider.GetSafeHwnd() || m_writingEdit)
        return;
    const int64_t typed = m_edit.GetValue();
    const int k = LengthScalePiece(m_scale.length, typed);
    if (!k)
        return;
    const int64_t clamped = std::clamp<int64_t>(typed, m_scale.minimum, m_scale.length[k]);
    m_slider.SetPos(static_cast<long>(LengthScaleLine(m_scale.length, m_scale.position, k, clamped)), FALSE, FALSE);
    if (typed <= m_scale.minimum || typed > m_scale.length[k])
        PostMessage(WM_REWRITE_LENGTH);
}

bool CObjectLengthDlg::MarkerRangeTicked() { return IsDlgButtonChecked(IDC_OBJLEN_MARKER_RANGE) == BST_CHECKED; }

int32_t CObjectLengthDlg::SnappedLength(int mode)
{
    return GetViewServices().SnapPositionInCurrentView(m_prevNext.project, static_cast<int32_t>(EditedLength()),
                                                       kSnapRounding, mode);
}

// With the marker range ticked, the snapped length goes to the range; otherwise the shown object
// gets the edit's value unsnapped. Without a project the dialog stays open.
void CObjectLengthDlg::OnOK()
{
    ProjektInfo* project = m_prevNext.project;
    if (!project)
        return;
    const auto length = static_cast<int32_t>(EditedLength());
    if (MarkerRangeTicked()) {
        const int32_t from = GetStartMarkerPosition(project), to = GetEndMarkerPosition(project);
        if (m_mode == TRANSITION_LENGTH)
            SetAllTransitionLengths(project, SnappedLength(kSnapForOK), from, to);
        else
            SetObjectsLengthInRange(project, SnappedLength(kSnapForOK), from, to);
    } else if (m_mode == TRANSITION_LENGTH) {
        (void)SetObjectTransitionLength(project, m_prevNext.current, length, 1);
    } else {
        (void)SetObjectLength(project, m_prevNext.current, length, true, false);
    }
    EndLengthDialog(IDOK);
}

void CObjectLengthDlg::OnCancel() { EndLengthDialog(IDCANCEL); }

// The selection must be emptied before EndLengthDialog, whose base OnOK may carry the length on.
void CObjectLengthDlg::OnApplyToAll()
{
    ProjektInfo* project = m_prevNext.project;
    if (!project)
        return;
    if (m_mode == TRANSITION_LENGTH)
        SetAllTransitionLengthsInProject(project, SnappedLength(kSnapForAll));
    else
        SetAllObjectsLength(project, SnappedLength(kSnapForAll));
    // Every object has the length already: OK carries nothing further.
    m_prevNext.selected.clear();
    EndLengthDialog(IDOK);
}

// Both OK and cancel pass through here, so the mark is cleared either way; the other transition
// flags stay.
void CObjectLengthDlg::EndLengthDialog(int result)
{
    // The transition mark the transition's menu set goes with the dialog.
    if (m_prevNext.current)
        m_prevNext.current->ple_TransitionFlags &= ~PLE_TRANSITION_INTO;
    if (result == IDOK)
        CBasePrevNextDialog<CZQPako_BeautyDialog>::OnOK();
    else
        CBasePrevNextDialog<CZQPako_BeautyDialog>::OnCancel();
}

// Uses the same unsnapped value and arguments as OnOK does for a single object.
void CObjectLengthDlg::ApplyToObject(PlayListEntry* object)
{
    const auto length = static_cast<int32_t>(EditedLength());
    if (m_mode == TRANSITION_LENGTH)
        (void)SetObjectTransitionLength(m_prevNext.project, object, length, 1);
    else
        (void)SetObjectLength(m_prevNext.project, object, length, true, false);
}

BOOL CObjectLengthDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_OBJLEN_EDIT && (code == EN_CHANGE || code == EN_KILLFOCUS)) {
        OnLengthEdited();
        return TRUE;
    }
    if (id == IDC_OBJLEN_APPLY_ALL && code == BN_CLICKED) {
        OnApplyToAll();
        return TRUE;
    }
    return CBasePrevNextDialog<CZQPako_BeautyDialog>::OnCommand(wParam, lParam);
}

LRESULT CObjectLengthDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base runs first so that the slider's position is current when it is read below. A
    // window's own scroll bar sends a null lParam, which would equal the handle of a missing
    // slider; hence the handle check.
    const LRESULT result = CBasePrevNextDialog<CZQPako_BeautyDialog>::WindowProc(message, wParam, lParam);
    if ((message == WM_HSCROLL && m_slider.GetSafeHwnd() && reinterpret_cast<HWND>(lParam) == m_slider.GetSafeHwnd()) ||
        message == WM_REWRITE_LENGTH)
        SliderPosToLength();
    return result;
}

namespace {

// True means the dialog was run, not that it was confirmed: cancel returns true as well.
bool RunObjectLengthDialog(CObjectLengthDlg::Mode mode, ProjektInfo* project, PlayListEntry* object, uint32_t mask,
                           uint32_t flags)
{
    CObjectLengthDlg dialog(mode, nullptr);
    dialog.InitSelection(project, object, mask, flags, nullptr);
    (void)dialog.DoModal();
    return true;
}

} // namespace

bool ShowObjectLengthDialog(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object || !(ObjectMediaFlags(object) & kPictures))
        return false;
    return RunObjectLengthDialog(CObjectLengthDlg::OBJECT_LENGTH, project, object, kPictures,
                                 PREVNEXT_UNDO | PREVNEXT_MULTISELECTION);
}

// Unlike the object length, this does not test the object's media kind and does not request
// multiselection.
bool ShowTransitionLengthDialog(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object)
        return false;
    return RunObjectLengthDialog(CObjectLengthDlg::TRANSITION_LENGTH, project, object, kTransitionKinds, PREVNEXT_UNDO);
}
