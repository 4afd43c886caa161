/*
 * Builds the object that carries a transition mask between two neighbours on a track. The file's
 * project is found or loaded, its first picture track becomes the source, and the new object is
 * keyed by luma and linked behind the earlier object. Everything that can fail comes before the
 * linking, so a null result leaves the track unchanged.
 */
#include "editing/TransitionObjects.h"

#include "projectfiles/LoadedProjects.h"
#include "projectfiles/ProjectLoader.h"
#include "video/VideoObjects.h"

#include "core/File.h"
#include "core/List.h"
#include "core/RecordFields.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "listeners/PictureServices.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kFullMask = 100; // luma 0..100 % opens the mask from shut to wide

ProjektInfo* LoadedSource(ProjektInfo* arrangement, const char* file)
{
    // A file already loaded is used again, so several transitions can share one source project.
    if (ProjektInfo* found = FindProjektByPath(file))
        return found;
    if (!FileExists(file))
        return nullptr;
    return LoadProject(file, LOAD_MODE_EDIT, arrangement, LF_SHOW_ERRORS, 0, 64, float(arrangement->pi_BPM), nullptr);
}

SampleInfo* PictureSampleOf(ProjektInfo* source)
{
    // The first video or picture track wins. A source without one gives null, and no object is
    // made.
    for (SampleInfo* sample : TracksOf(source))
        if (sample->si_MediaFlags & (MF_VIDEO | MF_PICTURE))
            return sample;
    return nullptr;
}

} // namespace

PlayListEntry* MakeTransitionObject(PlayListEntry* earlier, const char* file, int32_t start, int32_t length)
{
    ProjektInfo* arrangement = earlier ? FindVIPOfObject(earlier) : nullptr;
    SampleInfo* track = arrangement ? FindTrackOfObject(earlier) : nullptr;
    if (!track || !file || !*file || length <= 0)
        return nullptr;
    ProjektInfo* source = LoadedSource(arrangement, file);
    SampleInfo* sample = source ? PictureSampleOf(source) : nullptr;
    if (!sample)
        return nullptr;
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    if (!o)
        return nullptr;
    o->ple_PI = source;
    o->ple_SI = sample;
    LockSample(sample);
    // A movie saved with the transition refers to the file.
    source->pi_Flags |= PI_FLAG_KEEP_FILES;
    CopyTextField(o->ple_Name, 31, source->pi_FileName);
    o->ple_StartZeit = start;
    // Length 500 at start 1000 spans 1000 to 1500.
    o->ple_EndZeit = o->ple_TempEndZeit = start + length;
    o->ple_StartSample = o->ple_OrigStartSample = 0;
    o->ple_EndSample = length;
    // The original end is the source's own length, at least 1, and may be smaller than the end
    // sample when the span outlasts the file.
    o->ple_OrigEndSample = std::max(1, source->pi_Size);
    // CVirtClip passes over parked objects when it numbers a track's objects or picks one to
    // replace.
    o->ple_Flags2 |= PLE2_PARKED;
    o->ple_Flags5 |= PLE5_TRANSITION_VIDEO;
    o->ple_VideoFXFlags[0] = MIX_ALPHA_TRANSITION;
    // Starts from the object's present key settings, so that the luma range is the one thing
    // changed.
    ObjectKeySettings keys = GetObjectKeySettings(o);
    keys.lumaLow = 0;
    keys.lumaHigh = kFullMask;
    static_assert(sizeof keys == sizeof o->ple_EffectDefaults);
    std::memcpy(o->ple_EffectDefaults, &keys, sizeof keys);
    InsertNode(&track->si_PlayListEntryList, o, earlier, &track->si_PlayListEntryCount);
    o->ple_Flags |= PLE_REDRAW;
    track->si_RedrawTrack = 1;
    GetPictureServices().InvalidateObjectFrameCache(o, 0);
    return o;
}
