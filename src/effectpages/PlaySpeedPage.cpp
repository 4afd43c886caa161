/*
 * Sets the playback speed and direction of a video object from a slider, a typed speed, a typed
 * duration, a reset and a reverse box. Speed inputs all go through ApplySpeed, which also passes
 * on the grouped sound and redraws; CommitChange is a separate step, so a slider drag can redraw
 * many times and commit on release. m_partner, that grouped sound, selects the scale labels and
 * blocks reversing, so it has to be looked up again whenever the object or its group changes.
 * Direction is kept in the FX_REVERSE effect, not in the speed factor.
 */
#include "effectpages/PlaySpeedPage.h"

#include "audio/RequesterServices.h"
#include "core/ResourceString.h"
#include "pictures/FrameCacheLevels.h"
#include "core/UiSink.h"
#include "gui/controls/Static.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ObjectSpeed.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "video/VideoOutput.h"
#include "views/DrawingDriver.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"
#include "effectpages/RedrawAtCursor.h"

#include <algorithm>

namespace {

constexpr const char* kPlaySpeedLayoutFile = "CEasyFx_PlaySpeedSubPage.ini";
constexpr UINT IDS_SELECT_VIDEO_OBJECT = 9229;
constexpr UINT IDS_REVERSE_NEEDS_NO_SOUND = 9205;
constexpr UINT IDS_DELETE_SOUND_NOW = 9206;
constexpr UINT IDS_CANCEL = 1506;
constexpr const char* kReverseQuestionKey = "TEXT_WHICH_ACTION_ON_AUTO_UNGROUP_AUDIOPLES";
// The duration edit: no units button, and it takes its value when the focus leaves.
constexpr uint32_t kDurationEditOptions = SME_NO_UNIT_BUTTON | SME_KILLFOCUS_ON_RELEASE;

struct ScaleLabels {
    const char* texts[5];
};
// Left to right: 9130, 9132, 9131, 9133, 9134.
constexpr int kScaleIds[] = {IDC_EASYFX_SPEED_SCALE_LEFT, IDC_EASYFX_SPEED_SCALE_MIDLEFT, IDC_EASYFX_SPEED_SCALE_MIDDLE,
                             IDC_EASYFX_SPEED_SCALE_MIDRIGHT, IDC_EASYFX_SPEED_SCALE_RIGHT};
// Plain texts, not derived from the speed ranges: if a range changes, its labels have to be
// changed by hand. Their order must match kScaleIds.
constexpr ScaleLabels kScaleAlone{{"0.25", "1", "2", "3", "4"}};
constexpr ScaleLabels kScaleWithSound{{"0.5", "0.75", "1.15", "1.5", "2"}};

} // namespace

float ClampSpeed(float speed, SpeedRange range) { return std::clamp(speed, range.minimum, range.maximum); }

CEasyFxPlayspeedPage::CEasyFxPlayspeedPage() : CEasyFx_Base_VideoFx(IDD_EASYFX_PLAYSPEED)
{
    // A speed change moves every frame: nothing is kept.
    SetFrameCacheLevel(FRAME_CACHE_LEVEL_NONE);
}

bool CEasyFxPlayspeedPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    RegisterControlName("IDC_EASYFX_SPEED_SLIDER", IDC_EASYFX_SPEED_SLIDER, &m_slider, nullptr);
    RegisterControlName("IDC_EASYFX_SPEED_LENGTH_EDIT", IDC_EASYFX_SPEED_LENGTH_EDIT, &m_durationEdit, nullptr);
    RegisterControlName("IDC_EASYFX_SPEED_EDIT", IDC_EASYFX_SPEED_EDIT, &m_speedEdit, nullptr);
    if (!LoadPageLayout(kPlaySpeedLayoutFile))
        return false;
    m_durationEdit.Init(m_project, ObjectDuration(), kDurationEditOptions, nullptr);
    return true;
}

// The length in the arrangement's samples, 0 without an object. The cast comes before the
// subtraction, so the difference is taken in 64 bits.
int64_t CEasyFxPlayspeedPage::ObjectDuration() const
{
    return m_object ? static_cast<int64_t>(m_object->ple_EndZeit) - m_object->ple_StartZeit : 0;
}

BOOL CEasyFxPlayspeedPage::OnInitDialog()
{
    CEasyFx_Base_VideoFx::OnInitDialog();
    if (CZQ_Static* hint = GetHintWindow())
        hint->SetStaticText(LoadStringChecked(IDS_SELECT_VIDEO_OBJECT).c_str(), false);
    UpdateSpeedRange();
    return TRUE;
}

void CEasyFxPlayspeedPage::GetToolTipText(CString& text, int controlId)
{
    ControlToolTip(text, controlId, IDC_EASYFX_SPEED_RESET);
}

bool CEasyFxPlayspeedPage::IsVideoObject() const
{
    return m_project && m_object && (ObjectMediaFlags(m_object) & MF_VIDEO);
}

// A sound counts as partner only when both objects share a group other than 0; without that test
// two ungrouped objects, both holding 0, would be taken for a pair.
PlayListEntry* CEasyFxPlayspeedPage::PartnerOf(PlayListEntry* object) const
{
    PlayListEntry* found = FindGroupedAudioOnNextTrack(m_project, object);
    return found && object->ple_Group != 0 && found->ple_Group == object->ple_Group ? found : nullptr;
}

void CEasyFxPlayspeedPage::FindAudioPartner()
{
    m_partner = m_object ? PartnerOf(m_object) : nullptr;
    UpdateSpeedRange();
}

void CEasyFxPlayspeedPage::UpdateSpeedRange()
{
    const SpeedRange range = GetSpeedRange();
    if (m_slider.m_hWnd) {
        // The slider counts whole steps of speed times SPEED_SLIDER_SCALE, so the default position
        // set below stands for speed 1.
        m_slider.SetRangeChecked(static_cast<long>(range.minimum * SPEED_SLIDER_SCALE),
                                 static_cast<long>(range.maximum * SPEED_SLIDER_SCALE));
        m_slider.SetDefaultPos(SPEED_SLIDER_SCALE);
    }
    const ScaleLabels& labels = m_partner ? kScaleWithSound : kScaleAlone;
    for (size_t i = 0; i < std::size(kScaleIds); ++i)
        SetDlgItemText(kScaleIds[i], labels.texts[i]);
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CEasyFxPlayspeedPage::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    CEasyFx_Base_VideoFx::OnObjectChanged(project, object);
    // Reads m_object, so it runs after the base class has handled the change.
    FindAudioPartner();
    // The edit counts in the arrangement's samples and shows its time unit.
    if (m_project && m_durationEdit.GetSafeHwnd())
        m_durationEdit.Init(m_project, ObjectDuration(), kDurationEditOptions, nullptr);
}

void CEasyFxPlayspeedPage::ObjectRemoved(ProjektInfo* project, PlayListEntry* object)
{
    // The partner is not the page's: never keep it past its removal.
    if (object && object == m_partner) {
        m_partner = nullptr;
        UpdateSpeedRange();
    }
    CEasyFx_Base_VideoFx::ObjectRemoved(project, object);
}

void CEasyFxPlayspeedPage::OnGroupChanged(PlayListEntry* object)
{
    if (!object || object != m_object)
        return;
    // A regrouping can add or remove the sound, so the range and labels are renewed before the
    // values are shown against them.
    FindAudioPartner();
    UpdateControls();
}

// Takes the speed as given; the typed speed and duration are clamped by their handlers, and the
// slider by its own range. The partner is a parameter because OnCopiedToObject changes an object
// other than the page's. Nothing is committed here.
void CEasyFxPlayspeedPage::ApplySpeed(PlayListEntry* object, float speed, PlayListEntry* partner)
{
    if (!object)
        return;
    if (ObjectMediaFlags(object) & MF_VIDEO)
        SetObjectSpeed(object, partner, speed, m_project);
    RedrawDirtyTracks(m_project);
    RedrawVideoAtCursor(m_project);
}

void CEasyFxPlayspeedPage::UpdateControls()
{
    if (m_hWnd) {
        const bool enabled = IsVideoObject();
        ShowControls({IDC_EASYFX_SPEED_LENGTH_EDIT, IDC_EASYFX_SPEED_SLIDER, IDC_EASYFX_SPEED_EDIT,
                      IDC_EASYFX_SPEED_REVERSE, IDC_EASYFX_SPEED_LABEL, IDC_EASYFX_SPEED_SCALE_LEFT,
                      IDC_EASYFX_SPEED_SCALE_MIDDLE, IDC_EASYFX_SPEED_SCALE_MIDLEFT, IDC_EASYFX_SPEED_SCALE_MIDRIGHT,
                      IDC_EASYFX_SPEED_SCALE_RIGHT, IDC_EASYFX_SPEED_LENGTHLABEL, IDC_EASYFX_SPEED_UNIT},
                     enabled);
        for (int id : {IDC_EASYFX_SPEED_RESET, IDC_EASYFX_SPEED_REVERSE})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(enabled);
        const float speed = GetPlayListEntryTimeFactor(m_object, TIME_FACTOR_USER);
        const bool reversed = SFXIsActive(m_object, FX_REVERSE);
        if (m_slider.m_hWnd)
            m_slider.SetPos(static_cast<long>(speed * SPEED_SLIDER_SCALE), FALSE, FALSE);
        // The sign exists only in this edit: a factor of 1.5 with FX_REVERSE active shows as -1.5,
        // the form OnSpeedTyped reads back.
        m_speedEdit.SetValue(reversed ? -speed : speed, false);
        if (m_durationEdit.GetSafeHwnd())
            m_durationEdit.SetValue(enabled ? ObjectDuration() : 0);
        CheckDlgButton(IDC_EASYFX_SPEED_REVERSE, reversed ? BST_CHECKED : BST_UNCHECKED);
    }
    CEasyFx_Base_VideoFx::UpdateControls();
    if (CZQ_Static* hint = GetHintWindow(); hint && hint->m_hWnd)
        hint->ShowWindow(IsVideoObject() ? SW_HIDE : SW_SHOW);
}

void CEasyFxPlayspeedPage::OnCopiedToObject(PlayListEntry* target)
{
    // Looks up the target's own sound; m_partner belongs to the page's object and must not be
    // changed by a copy.
    ApplySpeed(target, GetPlayListEntryTimeFactor(m_object, TIME_FACTOR_USER), PartnerOf(target));
}

void CEasyFxPlayspeedPage::OnSpeedTyped(LPARAM hundredths)
{
    if (!IsVideoObject())
        return;
    // The edit reports hundredths. Without a sound, -200 becomes -2.0, which switches FX_REVERSE
    // on and applies a speed of 2.0; 150 becomes 1.5 and switches it off.
    const float typed = static_cast<float>(hundredths) * 0.01f;
    float speed = typed;
    // With the sound a negative entry clamps to the minimum: reversing needs
    // the sound gone first.
    if (m_partner)
        speed = ClampSpeed(speed, kSpeedWithSound);
    if (speed >= 0) {
        // The effect is tested first, so the object is flagged for redrawing only when its
        // direction really changes.
        if (SFXIsActive(m_object, FX_REVERSE)) {
            SFXSetPassive(m_object, FX_REVERSE);
            m_object->ple_Flags |= PLE_REDRAW;
        }
    } else {
        speed = -speed;
        if (!SFXIsActive(m_object, FX_REVERSE)) {
            SFXSetActive(m_object, FX_REVERSE);
            m_object->ple_Flags |= PLE_REDRAW;
        }
    }
    // Clamped after the sign is gone; clamping -2.0 directly would turn every reversed entry into
    // the minimum speed. A typed 0 counts as forward and is raised to the minimum.
    ApplySpeed(m_object, ClampSpeed(speed, GetSpeedRange()), m_partner);
    CommitChange(true);
}

void CEasyFxPlayspeedPage::OnDurationKillFocus()
{
    if (!IsVideoObject())
        return;
    const int64_t duration = m_durationEdit.GetValue();
    // An empty or negative length is ignored, which also keeps the division below away from zero.
    if (duration <= 0)
        return;
    // Speed is source material divided by the wanted length: 96000 samples of material in a
    // duration of 48000 give 2.0. When the clamp takes effect, the object ends up with a different
    // length from the one typed.
    const double material = static_cast<double>(m_object->ple_OrigEndSample) - m_object->ple_OrigStartSample;
    // Clamped like the speed edit (never 0), and committed like it, so that
    // closing keeps it.
    ApplySpeed(m_object, ClampSpeed(static_cast<float>(material / static_cast<double>(duration)), GetSpeedRange()),
               m_partner);
    CommitChange(true);
}

// Only the speed returns to 1; FX_REVERSE is not touched here, so a reversed object is not turned
// forward by this method.
void CEasyFxPlayspeedPage::OnReset()
{
    if (!IsVideoObject())
        return;
    ApplySpeed(m_object, 1.0f, m_partner);
    CommitChange(true);
}

void CEasyFxPlayspeedPage::OnReverse()
{
    if (!m_object || !m_project)
        return;
    if (m_partner) {
        const int32_t buttons[2] = {IDS_DELETE_SOUND_NOW, IDS_CANCEL};
        // The answer is the index into buttons: 0 deletes the sound, anything else leaves the
        // object as it was.
        if (GetRequesterServices().AskMessage(IDS_REVERSE_NEEDS_NO_SOUND, buttons, 2, kReverseQuestionKey) != 0) {
            // The click may already have changed the check box, so it is set back to the effect's
            // real state.
            UpdateControls();
            return;
        }
        PlayListEntry* sound = m_partner;
        // Cleared before the removal, so the page never holds a pointer to the removed sound.
        m_partner = nullptr;
        // Looked up while the sound is still on its track; after the removal it could no longer be
        // found there.
        SampleInfo* soundTrack = FindTrackOfObjectInProjekt(m_project, sound);
        // The selected objects of the sound's track leave the video's group.
        TrackObjectOp(m_project, soundTrack, 0, 0, TOP_RESTORE_GROUP_SELECTED);
        RemovePlayListEntry(soundTrack, sound);
        // Searches again instead of assuming that no sound is left, and brings the range and
        // labels up to date.
        FindAudioPartner();
    }
    if (SFXIsActive(m_object, FX_REVERSE))
        SFXSetPassive(m_object, FX_REVERSE);
    else
        SFXSetActive(m_object, FX_REVERSE);
    m_object->ple_Flags |= PLE_REDRAW;
    CommitChange(true);
}

BOOL CEasyFxPlayspeedPage::PreTranslateMessage(MSG* msg)
{
    // The button release goes to the slider's window, not to the page, so it is caught here. It
    // commits the whole drag as one change, and the message still travels on to the base class.
    if (msg->message == WM_LBUTTONUP && msg->hwnd && msg->hwnd == m_slider.m_hWnd)
        CommitChange(true);
    return CEasyFx_Base_VideoFx::PreTranslateMessage(msg);
}

BOOL CEasyFxPlayspeedPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == IDC_EASYFX_SPEED_LENGTH_EDIT) {
        OnDurationKillFocus();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDC_EASYFX_SPEED_REVERSE) {
            OnReverse();
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_EASYFX_SPEED_RESET) {
            OnReset();
            return TRUE;
        }
    }
    return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
}

LRESULT CEasyFxPlayspeedPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL && lParam && reinterpret_cast<HWND>(lParam) == m_slider.m_hWnd) {
        // Dividing by the scale undoes the factor used for the slider's range. Each move is
        // applied and redrawn at once but not committed; PreTranslateMessage does that on release.
        if (IsVideoObject())
            ApplySpeed(m_object, static_cast<float>(m_slider.GetPos()) / SPEED_SLIDER_SCALE, m_partner);
        return 0;
    }
    if (message == WM_EASYFX_EDIT_VALUE) {
        const auto edit = reinterpret_cast<HWND>(wParam);
        // Only the speed edit is acted on here, though the message is answered for any edit; the
        // duration is taken in OnCommand when its edit loses the focus.
        if (edit == m_speedEdit.m_hWnd)
            OnSpeedTyped(lParam);
        return 1;
    }
    return CEasyFx_Base_VideoFx::WindowProc(message, wParam, lParam);
}
