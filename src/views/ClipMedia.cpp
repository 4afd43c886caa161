/*
 * Carries attributes from one object to another and converts lengths between tempos.
 * CopyObjectAttributes picks a branch by the media both objects share, then goes on to the curves
 * unless cloning failed. The file and object variants of the length conversion only look up a
 * tempo; AdjustLengthForTempo holds all the conditions and the arithmetic.
 */
#include "views/ClipMedia.h"

#include "audio/WaveFile.h"
#include "audiofx/AudioFXSlots.h"
#include "core/Rounding.h"
#include "model/Curves.h"
#include "model/StretchPositions.h"
#include "model/TimeFormats.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kVideoPictureOrTitle = 0x12010;
constexpr uint32_t kSoundOrVideo = 0x2B;
constexpr int kPlacementValues = 4;

constexpr uint32_t Bit(int n) { return 1u << n; }

// Bits taken from the source, bits set, the rest target OR source.
uint32_t Merge(uint32_t target, uint32_t source, uint32_t fromSource, uint32_t set)
{
    // A bit in `fromSource` can be cleared in the target, a bit in neither mask can only be
    // gained, and `set` wins over both. Target 0110, source 0001, fromSource 0010 and set 1000
    // give 1101.
    return (source & fromSource) | set | ((target | source) & ~(fromSource | set));
}

bool HasMedia(const PlayListEntry* o, uint32_t mask) { return o->ple_SI && (o->ple_SI->si_MediaFlags & mask); }

bool HasVisualObjects(ProjektInfo* project)
{
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (HasMedia(o, MF_VIDEO | MF_PICTURE | MF_TITLE))
                return true;
    return false;
}

} // namespace

void MergeExtendedFlagWords(uint32_t target[3], const uint32_t source[3])
{
    target[0] = Merge(target[0], source[0], Bit(31) | Bit(28) | Bit(15), 0x7C00u | Bit(25) | Bit(29) | Bit(30));
    target[1] = Merge(target[1], source[1], Bit(31) | Bit(13), 0);
    target[2] = Merge(target[2], source[2], 0, Bit(12) | Bit(13));
}

bool CopyObjectAttributes(PlayListEntry* target, PlayListEntry* source)
{
    if (!target || !source)
        return false;
    // A pair with neither mask in common gets only the curves.
    if (HasMedia(target, kVideoPictureOrTitle) && HasMedia(source, kVideoPictureOrTitle)) {
        std::copy_n(source->ple_EffectDefaults, kPlacementValues, target->ple_EffectDefaults);
        std::copy_n(source->ple_FXValues, OBJECT_EFFECT_COUNT, target->ple_FXValues);
        MergeExtendedFlagWords(target->ple_VideoFXFlags, source->ple_VideoFXFlags);
    } else if (HasMedia(target, kSoundOrVideo) && HasMedia(source, kSoundOrVideo) && source->ple_AudioFX) {
        // Cloned before the old chain is freed, so a failed clone leaves the target's effects as
        // they were.
        void** clone = CloneAudioEffectArray(source->ple_AudioFX, source->ple_AudioFXCount, 0);
        if (!clone)
            return false;
        FreeObjectAudioChain(target);
        target->ple_AudioFX = clone;
        target->ple_AudioFXCount = source->ple_AudioFXCount;
    }
    return CopyRubberCurves(target, source, true);
}

int32_t AdjustLengthForTempo(ProjektInfo* project, double tempo, int32_t length)
{
    if (!project || project->pi_TimeUnit != TIMEUNIT_BARS || !IsValidTempo(project->pi_BPM) || !IsValidTempo(tempo) ||
        std::fabs(project->pi_BPM - tempo) < 1e-9 || HasVisualObjects(project))
        return length;
    // At project tempo 120 and tempo 100, a length of 1000 becomes 1200.
    return static_cast<int32_t>(std::lround(double(length) * project->pi_BPM / tempo));
}

int32_t AdjustLengthForFileTempo(ProjektInfo* project, const char* path, int32_t length)
{
    return path ? AdjustLengthForTempo(project, ReadFileTempo(path), length) : length;
}

int32_t AdjustLengthForObjectTempo(ProjektInfo* project, PlayListEntry* object, int32_t length)
{
    return object ? AdjustLengthForTempo(project, GetObjectTempo(object), length) : length;
}
