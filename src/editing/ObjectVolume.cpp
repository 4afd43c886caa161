/*
 * Converts decibels and linear factors to the stored object volume and applies volume and mute
 * changes. The volume setters all end in SetObjectVolume, which acts only when the value differs.
 * The commands for a selection loop over its audio and MIDI objects and mark the project changed
 * once afterwards; the volume command also takes a single undo snapshot there.
 */
#include "editing/ObjectVolume.h"

#include "core/Messages.h"
#include "core/Rounding.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"
#include "listeners/PictureServices.h"

#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

constexpr uint32_t kAudioMedia = MF_AUDIO_MASK | MF_MIDI;

bool IsSelectedAudio(const PlayListEntry* o)
{
    return (o->ple_Flags & (PLE_SELECTED | PLE_SELECTED2)) && o->ple_SI && (o->ple_SI->si_MediaFlags & kAudioMedia);
}

// Factors within 1e-6 of 1 give exactly unity, so 0 dB is not at the mercy of rounding. A factor
// of 0.5 gives 32767.5 before rounding.
int32_t VolumeOfFactor(double factor)
{
    return std::fabs(factor - 1.0) < 1e-6 ? OBJECT_VOLUME_UNITY : RoundToLong(factor * OBJECT_VOLUME_UNITY, 2.0);
}

} // namespace

double GetObjectVolumeDb(const PlayListEntry* o)
{
    if (!o)
        return 0.0;
    // The logarithm of 0 would be minus infinity. The value returned instead lies just above 0 dB,
    // so a caller has to test for silence itself. A volume of 32768 gives about -6.02 dB.
    if (o->ple_Volume == 0)
        return DBL_MIN;
    return 20.0 * std::log10(double(o->ple_Volume) / OBJECT_VOLUME_UNITY);
}

void SetObjectVolume(PlayListEntry* o, int32_t volume, bool centrePan, bool redraw, bool undo)
{
    if (!o)
        return;
    if (volume != o->ple_Volume) {
        o->ple_Volume = volume;
        o->ple_Flags |= PLE_REDRAW;
        if (o->ple_SI && (o->ple_SI->si_MediaFlags & (MF_VIDEO | MF_PICTURE | MF_TITLE)))
            GetPictureServices().InvalidateObjectFrameCache(o, 5);
        // The project is searched for only when needed; if none is found, the volume is still set,
        // without redraw or snapshot.
        if (redraw || undo)
            if (ProjektInfo* vip = FindVIPOfObject(o)) {
                if (redraw)
                    MarkChangedTracksForRedraw(vip);
                if (undo)
                    CreateUndoProjekt(vip);
            }
    }
    if (centrePan)
        o->ple_Pan = 0.0f;
}

void ResetObjectVolume(PlayListEntry* o, bool centrePan, bool redraw, bool undo)
{
    SetObjectVolume(o, OBJECT_VOLUME_UNITY, centrePan, redraw, undo);
}

void SetObjectVolumeFloat(PlayListEntry* o, double factor, bool centrePan)
{
    SetObjectVolume(o, VolumeOfFactor(factor), centrePan, true, false);
}

void SetObjectVolumeDb(PlayListEntry* o, double db, bool centrePan, bool redraw)
{
    // A level of -20 dB is a factor of 0.1, or 6553.5 before rounding.
    SetObjectVolume(o, VolumeOfFactor(std::pow(10.0, db * 0.05)), centrePan, redraw, false);
}

void SetSelectedVolumeDb(ProjektInfo* p, int32_t command)
{
    static constexpr double kLevels[] = {20, 12, 6, 3, 0, -3, -6, -12, -20};
    if (command == ID_VOLUME_NOT_IMPLEMENTED) {
        ShowMessage("Not yet implemented.");
        return;
    }
    // The command numbers run in step with the table: 32807 is index 0 (+20 dB), 32811 is index 4
    // (0 dB).
    const int32_t index = command - ID_VOLUME_PLUS_20DB;
    if (!p || index < 0 || index >= int32_t(std::size(kLevels)))
        return;
    bool found = false;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (IsSelectedAudio(o)) {
                // No snapshot per object: the one below covers the whole selection, and is taken
                // even if the objects already had this level.
                SetObjectVolumeDb(o, kLevels[index], false, true);
                found = true;
            }
    if (!found)
        return;
    MarkProjektChanged(p, __FILE__, __LINE__);
    CreateUndoProjekt(p);
}

void ToggleSelectedMute(ProjektInfo* p)
{
    if (!p)
        return;
    bool changed = false;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (IsSelectedAudio(o)) {
                // Each object flips on its own, so a mixed selection stays mixed.
                o->ple_Flags = (o->ple_Flags ^ PLE_MUTED) | PLE_REDRAW;
                changed = true;
            }
    if (!changed)
        return;
    MarkProjektChanged(p, __FILE__, __LINE__);
    GetViewServices().RedrawArrangement(p, 0);
}
