/*
 * Renders a still picture of a transition between two dummy pictures, and runs a mode that plays
 * the transition within its surroundings. The still is cached in the transition's source project
 * and reused until a refresh is asked for. The mode keeps its state in g_mode: entering saves the
 * marked range there and each track's mute state in a track flag, then overwrites both and starts
 * playback. Leaving puts them back and resets g_mode, so each successful entry needs a matching
 * leave.
 */
#include "video/TransitionPreview.h"

#include "audio/Playback.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "model/ModelServices.h"
#include "model/TrackOperations.h"
#include "pictures/DibToolkit.h"
#include "pictures/PaintVideo.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrame.h"
#include "video/FxHostRecord.h"
#include "video/SingleObjectFrames.h"
#include "video/VfxPluginHost.h"
#include "video/VideoAllocator.h"
#include "video/VideoObjects.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace {

struct PreviewMode {
    bool on = false;
    ProjektInfo* project = nullptr;
    int32_t rangeStart = -1, rangeEnd = -1;  // the range played
    int32_t savedLeft = -1, savedRight = -1; // the marked range it replaced
};
// There is one mode for the whole process, so only one project can be in preview at a time.
PreviewMode g_mode;

IZQVideoFrame* LoadDummy(const char* name)
{
    char path[MAX_PATH + 1] = {};
    GetProgramFolderPath(path, "Bitmaps", name, false);
    auto picture = std::make_shared<DecodedPicture>();
    if (LoadPictureFile(path, picture.get()) != PictureRead::Decoded)
        return nullptr;
    BITMAPINFOHEADER* bits = picture->picture;
    BITMAPINFOHEADER* alpha = picture->alpha;
    // The frame shares the decoded picture and frees it with its last reference.
    std::shared_ptr<void> keeper(picture.get(), [picture](void*) mutable {
        // The deleter holds its own reference to the decoded record, which keeps it alive after
        // LoadDummy returns. The bitmaps are freed explicitly before that reference is dropped,
        // since their pointers are read from the record.
        FreeDib(picture->picture);
        FreeDib(picture->alpha);
        picture.reset();
    });
    // If no copy of keeper is taken, it is the last reference when the function returns, and the
    // bitmaps are freed at that point.
    return CreateVideoFrameFromDib(bits, alpha, -1.0, 0, keeper);
}

// Null is accepted because a transition may lack some of its neighbours.
void MarkForPreview(PlayListEntry* object)
{
    if (object)
        object->ple_Flags3 |= PLE3_PREVIEW;
}

} // namespace

// On success the caller owns both references. The slots are overwritten without releasing what
// they held, so they should come in empty.
bool LoadDummyPictures(IZQVideoFrame** a, IZQVideoFrame** b)
{
    if (!a || !b)
        return false;
    *a = LoadDummy("Dummy_A.bmp");
    *b = LoadDummy("Dummy_B.bmp");
    if (*a && *b)
        return true;
    // If just one picture loaded, it is given back here, so false always leaves both slots null
    // once they have been filled.
    for (IZQVideoFrame** f : {a, b})
        if (*f) {
            (*f)->Release();
            *f = nullptr;
        }
    return false;
}

bool GetTransitionDemoClips(std::string* first, std::string* second)
{
    if (!first || !second)
        return false;
    char path[MAX_PATH + 1] = {};
    std::error_code error;
    for (auto [out, name] : {std::pair{first, "Dummy_A.bmp"}, std::pair{second, "Dummy_B.bmp"}}) {
        GetProgramFolderPath(path, "Bitmaps", name, false);
        // The error_code overload makes a file system error count as a missing file instead of
        // throwing. When the second file is missing, the first string has already been set, so use
        // the results only on true.
        if (!std::filesystem::is_regular_file(path, error))
            return false;
        *out = path;
    }
    return true;
}

bool RenderTransitionPreview(PlayListEntry* transition, HDC dc, const RECT& rect, bool refresh)
{
    ProjektInfo* source = transition ? transition->ple_PI : nullptr;
    if (!source)
        return false;
    // A reference to the project's own field, so the release and assignments below update the
    // cache directly. Objects with the same source project share one preview.
    auto*& preview = reinterpret_cast<IZQVideoFrame*&>(source->pi_PreviewFrame);
    // The old picture goes before the new one is made; if making it fails, the cache stays empty
    // and the next call tries again.
    if (refresh && preview) {
        preview->Release();
        preview = nullptr;
    }
    if (!preview) {
        IZQVideoFrame *a = nullptr, *b = nullptr;
        if (!LoadDummyPictures(&a, &b))
            return false;
        // The plug-ins write into their inputs: work on copies.
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        IZQVideoFrame* writableA = CopyVideoFrameWritable(a, allocator);
        IZQVideoFrame* writableB = CopyVideoFrameWritable(b, allocator);
        // The allocator reference is needed only for making the copies and is given back even when
        // a copy failed.
        if (allocator)
            allocator->Release();
        a->Release();
        b->Release();
        if (writableA && writableB)
            preview = MixTransitionPreview(transition, writableA, writableB);
        // Each copy is released on its own, as one may exist without the other.
        if (writableA)
            writableA->Release();
        if (writableB)
            writableB->Release();
    }
    // Without a dc the preview is still made and cached, but the result is false because nothing
    // was drawn.
    return preview && dc && DrawFrameToDC(dc, rect, preview);
}

bool EnterTransitionPreviewMode(PlayListEntry* object, ProjektInfo* project)
{
    if (!object || !project)
        return false;
    // A second entry must not run the code below: it would save the preview range as the user's
    // range and the forced mute as each track's own state. Playback is located at the play cursor,
    // or at the range start when the view offers no cursor.
    if (g_mode.on) {
        GetAudioEngineServices().LocatePlayback(g_mode.project ? g_mode.project : project,
                                                (GetViewServices().GetPlayCursorPos
                                                     ? GetViewServices().GetPlayCursorPos(project)
                                                     : project->RangeInfo.ri_Left));
        return false;
    }
    // With pi_Periods at 48000, an object from 100000 to 148000 plays from 76000 to 172000; one
    // starting at 10000 plays from 0, as the start is not allowed below zero.
    const int32_t half = project->pi_Periods / 2;
    g_mode.project = project;
    g_mode.rangeStart = std::max(0, object->ple_StartZeit - half);
    g_mode.rangeEnd = object->ple_EndZeit + half;
    // The marked range must be saved before the two assignments that replace it.
    g_mode.savedLeft = project->RangeInfo.ri_Left;
    g_mode.savedRight = project->RangeInfo.ri_Right;
    project->RangeInfo.ri_Left = g_mode.rangeStart;
    project->RangeInfo.ri_Right = g_mode.rangeEnd;

    // These start as null so that a neighbour not filled in is simply skipped when marking.
    PlayListEntry *upper = nullptr, *lower = nullptr, *upperNext = nullptr, *lowerNext = nullptr;
    GetTransitionNeighbourObjects(object, project, &upper, &lower, &upperNext, &lowerNext);
    for (PlayListEntry* o : {object, upper, lower, upperNext, lowerNext})
        MarkForPreview(o);

    for (SampleInfo* track : TracksOf(project)) {
        // The mute state is read before SI_MUTED is forced on. A track that was muted ends up with
        // both bits, another with SI_MUTED alone, and a stale kept bit is cleared on the way.
        const bool first = (track->si_Flags & SI_MUTED) != 0;
        track->si_Flags = (track->si_Flags & ~SI_TRACK_PREVIEW_KEPT) | (first ? SI_TRACK_PREVIEW_KEPT : 0) | SI_MUTED;
    }
    // Set before playback starts, so that code asking for the mode during the start already finds
    // it on.
    g_mode.on = true;
    PlayMarkedRange(project);
    return true;
}

// Does nothing when the mode is off, so it can be called more than once. The saved range is
// written into the project passed in, which must therefore be the one the mode was entered with.
void LeaveTransitionPreviewMode(ProjektInfo* project)
{
    if (!g_mode.on)
        return;
    ClearObjectFlagsInAllVIPs(PLE3_PREVIEW, false);
    if (!project)
        return;
    for (SampleInfo* track : TracksOf(project)) {
        // Read before both bits are cleared; SI_MUTED then returns only on tracks that had it on
        // entry.
        const bool kept = (track->si_Flags & SI_TRACK_PREVIEW_KEPT) != 0;
        track->si_Flags = (track->si_Flags & ~(SI_TRACK_PREVIEW_KEPT | SI_MUTED)) | (kept ? SI_MUTED : 0);
    }
    project->RangeInfo.ri_Left = g_mode.savedLeft;
    project->RangeInfo.ri_Right = g_mode.savedRight;
    // Reset comes last because the saved range is still read from g_mode just above.
    g_mode = PreviewMode{};
}

bool IsTransitionPreviewModeOn() { return g_mode.on; }

// Null while the mode is off.
ProjektInfo* GetTransitionPreviewProject() { return g_mode.project; }
