/*
 * Translates transitions between the arrangement, where lengths are samples, and transition files,
 * where they are milliseconds. CTransitionInfo stands in the middle: it is read from a junction
 * for saving, and filled from the file and applied to a junction for loading. Other modules reach
 * these functions through service pointers, which are set on install and cleared on removal.
 */
#include "editing/TransitionPresets.h"

#include "editing/TransitionObjects.h"

#include "projectfiles/TransitionFiles.h"
#include "video/TransitionInfo.h"

#include "core/PathNames.h"
#include "audio/EditingServices.h"
#include "listeners/VideoServices.h"
#include "model/ProjectFileServices.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"

#include <cmath>

namespace {

double Milliseconds(ProjektInfo* arrangement, int32_t samples)
{
    return ProjektSamplesToMilliseconds(arrangement, samples);
}

int32_t Samples(ProjektInfo* arrangement, double ms)
{
    // Rounded to the nearest sample; a plain cast would cut off and could lose a sample on each
    // save and load.
    return static_cast<int32_t>(std::lround(ProjektMillisecondsToSamples(arrangement, ms)));
}

double OverlapMilliseconds(ProjektInfo* arrangement, int32_t overlap)
{
    // The unset mark is no length and must not be converted; the built-in length is written in its
    // place.
    return Milliseconds(arrangement, overlap == CTransitionInfo::kUnsetOverlap
                                         ? CTransitionInfo::GetBuiltInLength(arrangement)
                                         : overlap);
}

bool StandsInTheOverlap(int32_t type) { return type >= CTransitionInfo::kPluginFile && type <= 7; }

} // namespace

bool SaveTransitionFile(ProjektInfo* arrangement, PlayListEntry* object, const char* path)
{
    if (!arrangement || !object || !path)
        return false;
    CTransitionInfo transition;
    (void)transition.ReadFromObject(object); // no junction: saved as no transition (9)
    // Can be null, as not each transition has an object of its own. The alpha length below checks
    // for it.
    PlayListEntry* between = GetFollowingTransition(object);
    TransitionFileRecord record;
    record.type = transition.type;
    record.length = Milliseconds(arrangement, transition.GetLength(arrangement));
    // The length of the whole mask source, not of the part the object shows; 0 for other types.
    record.alphaLength = transition.type == CTransitionInfo::kAlphaFile && between && between->ple_PI
                             ? Milliseconds(arrangement, between->ple_PI->pi_Size)
                             : 0.0;
    record.file = transition.file;
    record.objectCode = StandsInTheOverlap(transition.type) ? GetTransitionObjectCode(between) : 0;
    record.secondOverlap = OverlapMilliseconds(arrangement, transition.secondOverlap);
    record.firstOverlap = OverlapMilliseconds(arrangement, transition.firstOverlap);
    return WriteTransitionFile(arrangement, record, between, path);
}

bool LoadTransitionFile(ProjektInfo* arrangement, PlayListEntry* object, const char* path)
{
    TransitionFileRecord record;
    if (!arrangement || !object || !ReadTransitionFile(path, &record))
        return false;
    CTransitionInfo transition;
    // The type goes first, since it brings its own lengths; those the file holds then replace
    // them.
    transition.SetType(record.type, record.file.c_str());
    if (record.length != TRANSITION_LENGTH_UNREAD)
        transition.length = Samples(arrangement, record.length);
    // An old or incomplete file without both overlaps takes the type's own.
    if (record.firstOverlap != TRANSITION_LENGTH_UNREAD && record.secondOverlap != TRANSITION_LENGTH_UNREAD) {
        transition.firstOverlap = Samples(arrangement, record.firstOverlap);
        transition.secondOverlap = Samples(arrangement, record.secondOverlap);
    }
    return transition.ApplyToObject(object, -1);
}

bool ApplyTransitionPresetFile(PlayListEntry* object, const char* path, int32_t* length)
{
    ProjektInfo* arrangement = object ? FindVIPOfObject(object) : nullptr;
    if (!path || !arrangement)
        return false;
    CTransitionInfo mask;
    // Given no type but the path, SetType settles what the file is: if the type afterwards is the
    // alpha file, the path is laid as a mask. Anything else has to be a .TRP file.
    mask.SetType(CTransitionInfo::kNone, path);
    const bool applied = mask.type == CTransitionInfo::kAlphaFile
                             ? mask.ApplyToObject(object, -1)
                             : HasExtension(path, ".TRP") && LoadTransitionFile(arrangement, object, path);
    if (!applied)
        return false;
    // Read back from the object, so the caller gets the length of the transition as it now stands,
    // not the one asked for.
    CTransitionInfo transition;
    (void)transition.ReadFromObject(object);
    if (length)
        *length = transition.GetLength(arrangement);
    return true;
}

void InstallTransitionPresets()
{
    // RemoveTransitionPresets has to clear the same three pointers, or a service would keep
    // calling into this module.
    GetProjectFileServices().SaveTransitionPreset = &SaveTransitionFile;
    GetVideoServices().ApplyTransitionFile = &ApplyTransitionPresetFile;
    GetEditingServices().MakeTransitionObject = &MakeTransitionObject;
}

void RemoveTransitionPresets()
{
    GetProjectFileServices().SaveTransitionPreset = nullptr;
    GetVideoServices().ApplyTransitionFile = nullptr;
    GetEditingServices().MakeTransitionObject = nullptr;
}
