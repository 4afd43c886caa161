/*
 * Wraps a modal effects dialog on the movie's master object so that its result is either kept as
 * one undo step or taken back completely. Two mechanisms share that work: an undo mark for the
 * arrangement, and a by-value snapshot for the settings the undo copies leave out. Both are taken
 * before the dialog runs and settled right after it. Independent helpers widen the range to the
 * whole movie and back, and drive playback, shuttle and position slider for the dialog's controls.
 */
#include "effectpages/MasterEffects.h"

#include "effectpages/CopyTargets.h"

#include "audio/Playback.h"
#include "listeners/PictureServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"
#include "transport/ShuttleHandler.h"
#include "transport/TransportCommands.h"
#include "video/VideoOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace {

constexpr double kShuttleButtonSpeed = 2.0;
// The three bits together are 0x380000. Only these are saved and put back, so other bits of
// pi_Flags keep whatever value they have by then.
constexpr uint32_t kAntiCropBits = PI_FLAG_ANTI_CROP_PICTURES | PI_FLAG_ANTI_CROP_VIDEOS | PI_FLAG_ANTI_CROP_TITLES;

int32_t CursorPosition(ProjektInfo* arrangement, int32_t kind, int32_t fallback)
{
    const MarkerListEntry* cursor = FindCursorEntry(arrangement, kind, nullptr);
    return cursor ? cursor->mle_StartSample : fallback;
}

void MoveCursor(ProjektInfo* arrangement, int32_t kind, int32_t position)
{
    if (MarkerListEntry* cursor = FindCursorEntry(arrangement, kind, nullptr))
        MoveCursorEntry(arrangement, cursor, position, -1, 0, nullptr);
}

void PressButton(int action, double speed) { GetShuttleButtons().BeginButtonAction(action, speed); }

} // namespace

void RunMasterEffectsSession(ProjektInfo* arrangement, PlayListEntry* masterObject, const std::function<int()>& run)
{
    if (!arrangement || !masterObject)
        return;
    StopPlaying();
    // The snapshot keeps raw pointers to both records, so the arrangement and the master object
    // must still exist when run() returns.
    const MasterSettingsSnapshot settings(arrangement, masterObject);
    MasterEffectsUndoMark mark(arrangement);
    // Any answer other than IDOK counts as Cancel. Each path settles the mark exactly once.
    if (run() == IDOK) {
        mark.Commit();
    } else {
        settings.Restore();
        mark.Revert();
    }
    GetViewServices().RedrawDirtyTracks(arrangement);
    DrawVideoAtPlayCursor(arrangement);
}

MasterSettingsSnapshot::MasterSettingsSnapshot(ProjektInfo* arrangement, PlayListEntry* masterObject)
    : m_arrangement(arrangement), m_master(masterObject)
{
    std::copy(std::begin(masterObject->ple_FXValues), std::end(masterObject->ple_FXValues), m_values.begin());
    m_active = masterObject->ple_FXActive;
    m_suppressed = masterObject->ple_FXSuppressed;
    m_suppressedMask = masterObject->ple_FXSuppressedMask;
    m_fxFlags = masterObject->ple_FXFlags;
    m_fxFlags2 = masterObject->ple_FXFlags2;
    // The rows are copied into a vector, as the object's own array may be freed or replaced during
    // the session. With a count of 0 the array pointer is not touched.
    for (int32_t i = 0; i < masterObject->ple_RedEyeCount; ++i)
        m_redEyeRegions.push_back(std::to_array(masterObject->ple_RedEyeRegions[i]));
    std::copy(std::begin(arrangement->pi_SafeAreaMargins), std::end(arrangement->pi_SafeAreaMargins),
              m_margins.begin());
    m_marginsOn = arrangement->pi_SafeAreaOn;
    m_antiCropBits = arrangement->pi_Flags & kAntiCropBits;
}

void MasterSettingsSnapshot::Restore() const
{
    {
        // All fields change under the drawing mutex, so a drawing thread that holds it cannot see
        // half old and half new settings. The block ends before the cache call, which therefore
        // runs without the lock.
        std::lock_guard hold(VideoDrawMutex());
        std::copy(m_values.begin(), m_values.end(), std::begin(m_master->ple_FXValues));
        m_master->ple_FXActive = m_active;
        m_master->ple_FXSuppressed = m_suppressed;
        m_master->ple_FXSuppressedMask = m_suppressedMask;
        m_master->ple_FXFlags = m_fxFlags;
        m_master->ple_FXFlags2 = m_fxFlags2;
        RestoreRedEyeRegions();
        std::copy(m_margins.begin(), m_margins.end(), std::begin(m_arrangement->pi_SafeAreaMargins));
        m_arrangement->pi_SafeAreaOn = m_marginsOn;
        // Clears the three bits, then puts the saved ones in: current flags 0x380001 with saved
        // bits 0x80000 give 0x80001.
        m_arrangement->pi_Flags = (m_arrangement->pi_Flags & ~kAntiCropBits) | m_antiCropBits;
    }
    GetPictureServices().InvalidateObjectFrameCache(m_master, FRAME_CACHE_EFFECTS_CHANGED);
}

// The regions are set without touching the effect switches: those come back
// with the values.
void MasterSettingsSnapshot::RestoreRedEyeRegions() const
{
    // The array belongs to the C heap, hence free and malloc rather than new. Pointer and count
    // are emptied together first, so each early return below leaves a matching pair: no array and
    // a count of 0.
    std::free(m_master->ple_RedEyeRegions);
    m_master->ple_RedEyeRegions = nullptr;
    m_master->ple_RedEyeCount = 0;
    if (m_redEyeRegions.empty())
        return;
    auto* regions = static_cast<double(*)[4]>(std::malloc(m_redEyeRegions.size() * sizeof(double[4])));
    if (!regions)
        return;
    for (size_t i = 0; i < m_redEyeRegions.size(); ++i)
        std::copy(m_redEyeRegions[i].begin(), m_redEyeRegions[i].end(), regions[i]);
    m_master->ple_RedEyeRegions = regions;
    m_master->ple_RedEyeCount = static_cast<int32_t>(m_redEyeRegions.size());
}

// Call once per Restore: a second call in between would save the already widened range as the
// user's own.
void MovieRangeKeeper::SaveAndSpanMovie(ProjektInfo* arrangement)
{
    if (!arrangement)
        return;
    m_left = arrangement->RangeInfo.ri_Left;
    m_right = arrangement->RangeInfo.ri_Right;
    // Without a range cursor the range's own end is remembered in its place.
    m_startCursor = CursorPosition(arrangement, MARKER_START, m_left);
    m_endCursor = CursorPosition(arrangement, MARKER_END, m_right);
    // Moving a cursor carries the range along: both ends are taken first.
    const int32_t first = GetFirstObjectStart(arrangement), end = GetProjektEnd(arrangement, true);
    arrangement->RangeInfo.ri_Left = first;
    arrangement->RangeInfo.ri_Right = end;
    MoveCursor(arrangement, MARKER_START, first);
    MoveCursor(arrangement, MARKER_END, end);
}

void MovieRangeKeeper::Restore(ProjektInfo* arrangement) const
{
    if (!arrangement)
        return;
    // Needs an earlier SaveAndSpanMovie, as the members start at 0 and are written back unchecked.
    // They are not cleared, so the saved range stays available.
    arrangement->RangeInfo.ri_Left = m_left;
    arrangement->RangeInfo.ri_Right = m_right;
    MoveCursor(arrangement, MARKER_START, m_startCursor);
    MoveCursor(arrangement, MARKER_END, m_endCursor);
}

MasterEffectsUndoMark::MasterEffectsUndoMark(ProjektInfo* arrangement) : m_arrangement(arrangement)
{
    if (!arrangement)
        return;
    // A fresh copy: the newest one may be older than what the user sees.
    CreateUndoProjekt(arrangement);
    // Without an arrangement the snapshot stays null, and both Revert and Commit do nothing.
    m_snapshot = MarkCurrentUndoProjekt(arrangement);
}

void MasterEffectsUndoMark::Revert()
{
    if (m_snapshot)
        RevertToUndoProjekt(m_arrangement, m_snapshot);
    // Cleared so that a later Revert or Commit on the same mark has no effect.
    m_snapshot = nullptr;
}

void MasterEffectsUndoMark::Commit()
{
    if (m_snapshot)
        CommitUndoProjekt(m_arrangement, m_snapshot);
    m_snapshot = nullptr;
}

int32_t SliderValueToPosition(ProjektInfo* arrangement, int value, int minimum, int maximum)
{
    // The last reachable position is one sample before the end. For a movie of 1000 samples and a
    // slider from 0 to 100, value 50 gives 50 * 999 / 100 = 499.5, rounded to 500.
    const int32_t end = GetProjektEnd(arrangement, true) - 1;
    if (maximum <= minimum || end <= 0)
        return 0;
    // Calculated in double, since value times end can exceed 32 bits on a long movie.
    const double position = (static_cast<double>(value) - minimum) * end / (static_cast<double>(maximum) - minimum);
    // A value outside the slider's range lands on 0 or on the last sample.
    return static_cast<int32_t>(std::clamp<double>(std::round(position), 0, end));
}

void MasterEffectTransport::Play() { TransportPlay(m_arrangement); }

void MasterEffectTransport::Stop() { TransportStop(m_arrangement); }

void MasterEffectTransport::Home() { TransportLocate(m_arrangement, 0); }

void MasterEffectTransport::PressForward() { PressButton(SHUTTLE_ACTION_FORWARD, kShuttleButtonSpeed); }

// The sign of the speed gives the direction: rewind passes -2.0 where forward passes 2.0. Each
// release must name the same action as its press.
void MasterEffectTransport::PressRewind() { PressButton(SHUTTLE_ACTION_REWIND, -kShuttleButtonSpeed); }

void MasterEffectTransport::ReleaseForward() { GetShuttleButtons().EndAction(SHUTTLE_ACTION_FORWARD); }

void MasterEffectTransport::ReleaseRewind() { GetShuttleButtons().EndAction(SHUTTLE_ACTION_REWIND); }

void MasterEffectTransport::PressSlider() { GetShuttleButtons().BeginSliderAction(); }

void MasterEffectTransport::ReleaseSlider() { GetShuttleButtons().EndAction(SHUTTLE_ACTION_SLIDER); }

void MasterEffectTransport::SlideTo(int value, int minimum, int maximum)
{
    GetShuttleButtons().Locate(SliderValueToPosition(m_arrangement, value, minimum, maximum));
}

int32_t MasterEffectTransport::SliderPosition() const
{
    return static_cast<int32_t>(GetShuttleButtons().GetStartPosition());
}

std::string MasterEffectTransport::TimeText() const
{
    int32_t h = 0, m = 0, s = 0, f = 0;
    // Rounds to the nearest sample, whereas SliderPosition cuts the fraction off: 1000.6 is 1001
    // here and 1000 there.
    SplitSmpteTime(m_arrangement, static_cast<int32_t>(std::lround(GetShuttleButtons().GetStartPosition())), &h, &m, &s,
                   &f);
    char text[32];
    // Two digits are a minimum width, giving for example 00:01:02:03; snprintf cuts anything
    // longer than the buffer.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", h, m, s, f);
    return text;
}
