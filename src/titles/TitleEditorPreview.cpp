// The title editor's preview on the video monitor: the picture kept in step
// with the text, one still frame, or the title played frame by frame.
#include "titles/TitleEditorDialog.h"

#include "audio/ShellServices.h"
#include "listeners/PictureServices.h"
#include "listeners/VideoServices.h"
#include "model/DocumentServices.h"
#include "model/Markers.h"
#include "model/ObjectExtras.h"
#include "model/ObjectNumbers.h"
#include "ResourceIds.h"
#include "titles/TitlePlacement.h"
#include "titles/TitlePreview.h"
#include "titles/TitleValues.h"

#include <cmath>

namespace {

} // namespace

// Returns at once when nothing plays, so callers may call it without checking first. The flag, the
// timer and the button's caption change together here, as they do where RefreshPreview starts
// playing.
void CVideoTitle::StopPreviewPlayback()
{
    if (!m_playing)
        return;
    KillTimer(kPlayTimer);
    m_playing = false;
    ::SetWindowText(Item(IDC_TTL_PREVIEW), m_previewCaption.c_str());
}

// The controls are read into the members first, as the refresh ends by writing the members back to
// the controls. Because it asks to play, pressing the button during playback stops it.
void CVideoTitle::OnPreview()
{
    UpdateData(TRUE);
    RefreshPreview(true, true, false);
}

void CVideoTitle::DrawFrame(int32_t position)
{
    GetVideoServices().ShowVideoFrameAt(m_prevNext.project, position, false);
}

void CVideoTitle::RefreshPreview(bool keepPosition, bool play, bool middle)
{
    PlayListEntry* current = m_prevNext.current;
    if (m_updating || !current)
        return;
    // A request to play while playing works as a toggle: it ends here, before any text is stored
    // or a frame drawn. Other requests stop playback and go on to the still frame.
    if (play && m_playing) {
        StopPreviewPlayback();
        return;
    }
    StopPreviewPlayback();
    if (m_textChanged) {
        // A new picture gets a project of its own; without one the old stays.
        (void)RenewTitleProject(current);
        StoreText(current);
        GetShellServices().SetWaitCursor(true);
        GetPictureServices().InvalidateObjectFrameCache(current, kFrameCacheLevel);
        GetShellServices().SetWaitCursor(false);
    }
    if (!m_monitorAvailable)
        return;
    ProjektInfo* project = m_prevNext.project;
    GetShellServices().SetWaitCursor(true);
    if (play) {
        DrawFrame(current->ple_StartZeit);
        m_playedFrames = 0;
        m_frameRate = project && project->pi_FrameRate > 0 ? project->pi_FrameRate
                                                           : GetDocumentServices().GetProjectFrameRate();
        // The timer takes whole milliseconds, so 30 frames a second gives 33 and 25 gives 40.
        SetTimer(kPlayTimer, static_cast<UINT>(std::lround(1000.0 / m_frameRate)), nullptr);
        m_playing = true;
        ::SetWindowText(Item(IDC_TTL_PREVIEW), m_stopCaption.c_str());
    } else {
        const int32_t centre = current->ple_StartZeit + (current->ple_EndZeit - current->ple_StartZeit) / 2;
        int32_t position = 0;
        if (current->ple_TitleMotion != 0) {
            position = middle ? centre : GetObjectStartPos(current);
        } else {
            // The marker counts only inside the title, both ends included. With a title from 1000
            // to 3000, a marker at 500 gives way to the centre, 2000.
            position = project ? GetStartMarkerPosition(project) : centre;
            if (position < current->ple_StartZeit || position > current->ple_EndZeit)
                position = centre;
        }
        // The still frame shows the title whole, not faded in (the video
        // engine fades by the working copy of the fade).
        const int32_t fadeIn = current->ple_StartOffset, workingFadeIn = current->ple_TempStartOffset;
        // Both values belong to the object itself, not to a copy, so they must be put back
        // straight after the drawing.
        current->ple_StartOffset = current->ple_TempStartOffset = 0;
        DrawFrame(position);
        current->ple_StartOffset = fadeIn;
        current->ple_TempStartOffset = workingFadeIn;
    }
    GetShellServices().SetWaitCursor(false);
    if (keepPosition)
        SetTextPosition(GetTitlePosY(current), GetTitlePosX(current), false);
    // A layout may give the editor the high-resolution switch.
    const TitleData* title = GetTitleData(current);
    if (HWND highResolution = Item(IDC_TTA_HIGH_RESOLUTION); highResolution && title)
        ::SendMessage(highResolution, BM_SETCHECK, (title->td_Flags & kHighResolution) ? BST_CHECKED : BST_UNCHECKED,
                      0);
    UpdateData(FALSE);
}

void CVideoTitle::PlayNextFrame()
{
    PlayListEntry* current = m_prevNext.current;
    // The frame rate is the divisor below, so a rate of zero ends playback instead.
    if (!current || !m_prevNext.project || m_frameRate <= 0) {
        StopPreviewPlayback();
        return;
    }
    const double rate = m_prevNext.project->pi_Periods;
    // Adding half the divisor makes the cast round to the nearest position. With 1000 periods and
    // 30 frames a second, frame 2 gives 2015 / 30, so 67 rather than 66.
    const auto position = current->ple_StartZeit +
                          static_cast<int32_t>((m_playedFrames * rate + m_frameRate / 2) / m_frameRate);
    if (position < current->ple_EndZeit) {
        ++m_playedFrames;
        DrawFrame(position);
    } else {
        // The end of the title is no longer played. This call stops the timer through
        // StopPreviewPlayback and leaves a still frame on the monitor.
        RefreshPreview(true, false, false);
    }
}

LRESULT CVideoTitle::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam == kChangeTimer) {
        // Windows timers repeat until killed, so this makes the delayed refresh happen once.
        KillTimer(kChangeTimer);
        RefreshPreview(true, false, true);
    } else if (wParam == kPlayTimer && m_playing) {
        PlayNextFrame();
    }
    return Default();
}
