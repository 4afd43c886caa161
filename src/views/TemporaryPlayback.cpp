/*
 * Borrows a project's range for a window that follows the mouse, then puts the user's range back.
 * A scrub runs from start through any number of updates to one end, all sharing the single
 * g_Scrub, so one scrub exists at a time. It does not remember its project: callers pass the same
 * one throughout.
 */
#include "views/TemporaryPlayback.h"

#include "audio/Playback.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Queries.h"

namespace {

constexpr uint32_t kSoundMedia = 0xB;

struct TemporaryPlayback {
    bool active = false;
    int32_t length = 0;
    int32_t savedPlayMode = 0;
    int32_t savedLeft = 0, savedRight = 0;
    bool playing = false;
};

TemporaryPlayback g_Scrub;

} // namespace

PlayListEntry* FindFirstSoundObject(ProjektInfo* p)
{
    if (!p)
        return nullptr;
    // Walks tracks in order, then their objects; one matching bit of the mask is enough.
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (ObjectMediaFlags(o) & kSoundMedia)
                return o;
    return nullptr;
}

bool IsTemporaryPlaybackActive() { return g_Scrub.active; }

void StartTemporaryPlayback(ProjektInfo* p, int32_t length, int32_t position)
{
    // A second start is ignored; otherwise the scrub's own window would be saved over the user's
    // range.
    if (!p || g_Scrub.active)
        return;
    g_Scrub.active = true;
    g_Scrub.length = length;
    // The user's range comes back when the scrub ends.
    g_Scrub.savedLeft = p->RangeInfo.ri_Left;
    g_Scrub.savedRight = p->RangeInfo.ri_Right;
    p->RangeInfo.ri_Left = position;
    p->RangeInfo.ri_Right = position + length;
    g_Scrub.playing = false;
    // Without a sound object the range still moves, but playback and play mode stay untouched.
    if (FindFirstSoundObject(p)) {
        g_Scrub.savedPlayMode = p->pi_PlayMode;
        p->pi_PlayMode &= ~0x8;
        TogglePlayback(p, 0);
        g_Scrub.playing = true;
    }
}

void UpdateTemporaryPlayback(ProjektInfo* p, int32_t position)
{
    if (!p || !g_Scrub.active)
        return;
    // The window keeps its starting length and playback is not toggled; the cursor is redrawn just
    // when the left edge moved.
    const int32_t old = p->RangeInfo.ri_Left;
    p->RangeInfo.ri_Left = position;
    p->RangeInfo.ri_Right = position + g_Scrub.length;
    if (old != position)
        GetViewServices().RedrawPlayCursor(p);
}

bool EndTemporaryPlayback(ProjektInfo* p)
{
    if (!g_Scrub.active)
        return false;
    g_Scrub.active = false;
    // Checked first because the call is a toggle: playback may have stopped already.
    if (p && IsPlaying(p, 0))
        TogglePlayback(p, 0);
    if (p) {
        // The play mode was saved only if the scrub started playback.
        if (g_Scrub.playing)
            p->pi_PlayMode = g_Scrub.savedPlayMode;
        p->RangeInfo.ri_Left = g_Scrub.savedLeft;
        p->RangeInfo.ri_Right = g_Scrub.savedRight;
        if (MarkerListEntry* start = FindStartMarker(p))
            MoveCursorEntry(p, start, start->mle_StartSample, 0, 0, nullptr);
    }
    return true;
}
