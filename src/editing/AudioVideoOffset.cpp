/*
 * Slides an audio object's material against the picture by whole video frames and keeps the
 * running total in samples in ple_AVOffset. The dialog's buttons all go through
 * ShiftAudioByFrames, which leaves an undo snapshot and a redraw behind each step, and then
 * refresh the displayed total. The undo mark taken when the dialog opens brackets these snapshots:
 * OK commits up to it, Cancel reverts to it.
 */
#include "editing/AudioVideoOffset.h"
#include "editing/MainWindowBright.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "listeners/ModelServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectMoves.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"
#include "ResourceIds.h"

#include <cmath>
#include <cstdio>

void ShiftAudioByFrames(ProjektInfo* p, PlayListEntry* o, int32_t frames, bool reset, bool resetFirst)
{
    if (!p || !o)
        return;
    if (reset || resetFirst) {
        // The material moves by minus the shift while ple_AVOffset adds the shift, so passing the
        // total itself cancels everything. With 1920 samples per frame, five frames forward and
        // one back leave 9600 - 1920 = 7680, and sliding by 7680 restores the start.
        ShiftObjectContent(p, o->ple_AVOffset, o);
        o->ple_AVOffset = 0;
    }
    if (!reset) {
        // Both directions round alike: a forward shift is the negated backward one.
        const double samples = frames > 0 ? -FramesToSamples(p, -frames) : FramesToSamples(p, frames);
        const auto shift = static_cast<int32_t>(std::trunc(samples));
        const int64_t before = o->ple_StartSample;
        ShiftObjectContent(p, -shift, o);
        TracePrintf("SS %8ld OSS %8ld D %8ld RD %8ld\n", static_cast<long>(o->ple_StartSample),
                    static_cast<long>(before), static_cast<long>(shift),
                    static_cast<long>(o->ple_StartSample - before));
        o->ple_AVOffset += shift;
    }
    CreateUndoProjekt(p);
    GetViewServices().RedrawArrangement(p, 0);
}

BEGIN_MESSAGE_MAP(CAudioVideoOffset, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_AV_OFFSET_BACK_5, OnBack5)
    ON_BN_CLICKED(IDC_AV_OFFSET_BACK_1, OnBack1)
    ON_BN_CLICKED(IDC_AV_OFFSET_FORWARD_1, OnForward1)
    ON_BN_CLICKED(IDC_AV_OFFSET_FORWARD_5, OnForward5)
    ON_BN_CLICKED(IDC_AV_OFFSET_RESET, OnReset)
    ON_BN_CLICKED(IDC_AV_OFFSET_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_AV_OFFSET_STOP, OnStop)
END_MESSAGE_MAP()

CAudioVideoOffset::CAudioVideoOffset(ProjektInfo* project, PlayListEntry* object, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_AUDIO_VIDEO_OFFSET, parent), m_project(project), m_object(object)
{
}

BOOL CAudioVideoOffset::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (LoadDialogLayout("CAudioVideoOffset.ini", false) &&
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true)) {
        // The mark must be taken before the first shift, since each shift adds its own snapshot.
        m_undoMark = MarkCurrentUndoProjekt(m_project);
        ShowTotal();
    }
    return TRUE;
}

void CAudioVideoOffset::ShowTotal()
{
    char text[32];
    // The total is converted back from samples to frames; without an object it shows 0.
    std::snprintf(text, sizeof text, "%ld",
                  static_cast<long>(ProjektSamplesToFrames(m_project, m_object ? m_object->ple_AVOffset : 0)));
    SetDlgItemText(IDC_AV_OFFSET_TOTAL, text);
}

void CAudioVideoOffset::Shift(int32_t frames)
{
    ShiftAudioByFrames(m_project, m_object, frames, false, false);
    ShowTotal();
}

void CAudioVideoOffset::OnReset()
{
    // With reset set, the frame count is ignored, so the 0 has no effect.
    ShiftAudioByFrames(m_project, m_object, 0, true, false);
    ShowTotal();
}

void CAudioVideoOffset::OnPlay() { PlayFromPosition(m_project, -1); }
void CAudioVideoOffset::OnStop() { StopPlaybackAndLocate(nullptr, true); }

void CAudioVideoOffset::OnOK()
{
    CommitUndoProjekt(m_project, m_undoMark);
    CZQPako_BeautyDialog::OnOK();
}

// Every shift made in the dialog goes with the arrangement's return to the mark.
void CAudioVideoOffset::OnCancel()
{
    RevertToUndoProjekt(m_project, m_undoMark);
    CZQPako_BeautyDialog::OnCancel();
}

// The picture stays bright behind the dialog, so the result can be judged.
void OpenAudioVideoOffsetDialog(ProjektInfo* project)
{
    RunWithMainWindowBright([project] {
        // The object is looked up once, before the dialog exists, and stays its target until it
        // closes.
        if (PlayListEntry* object = GetModelServices().GetAudioVideoOffsetObject(project)) {
            CAudioVideoOffset dialog(project, object);
            (void)dialog.DoModal();
        }
    });
}
