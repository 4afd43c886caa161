/*
 * Converts between a CTransitionInfo record and the arrangement's layout at a junction.
 * ReadFromObject derives the type and lengths from the fade offsets, the overlap and a transition
 * object between the two neighbours; ApplyToObject goes the other way, moving the later object and
 * those behind it, then setting the fades. Both find their pair through JunctionOf, so the
 * PLE_TRANSITION_INTO flag decides in one place which side the given object is on. Where both
 * neighbours exist, a successful apply ends with UpdateTrackLayout, after the moves and fades are
 * final.
 */
#include "video/TransitionInfo.h"

#include "audio/EditingServices.h"
#include "core/PathNames.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TrackObjects.h"
#include "model/TitleServices.h"
#include "model/TrackOperations.h"
#include "video/FxHostRecord.h"
#include "video/VideoObjects.h"

#include <algorithm>
#include <strings.h>

namespace {

// The two sides of the junction the object stands for; either may be null
// at an open track end.
struct Junction {
    PlayListEntry* earlier = nullptr;
    PlayListEntry* later = nullptr;
};

// The object must not be null, and it is itself one of the two sides, so at most one side of the
// result is null.
Junction JunctionOf(PlayListEntry* object)
{
    if (object->ple_TransitionFlags & PLE_TRANSITION_INTO)
        return {GetPrevTrackObject(object), object};
    return {object, GetNextTrackObject(object)};
}

int32_t LengthOf(const PlayListEntry* o) { return o->ple_EndZeit - o->ple_StartZeit; }

// The stored and the temporary offset are set together so the two never differ after a change made
// here.
void SetFadeOut(PlayListEntry* o, int32_t length)
{
    o->ple_EndOffset = o->ple_TempEndOffset = length;
    o->ple_Flags |= PLE_REDRAW;
}

void SetFadeIn(PlayListEntry* o, int32_t length)
{
    o->ple_StartOffset = o->ple_TempStartOffset = length;
    o->ple_Flags |= PLE_REDRAW;
}

// Types 3 and 4 are laid out exactly like a plain cross-fade.
bool IsCrossFadeType(int32_t type) { return type == CTransitionInfo::kCrossFade || type == 3 || type == 4; }

bool IsBuiltInType(int32_t type) { return type >= CTransitionInfo::kCut && type <= CTransitionInfo::kLastBuiltIn; }

// An alpha video stands in the junction as its mask.
bool IsAlphaVideoFile(const std::string& file)
{
    // Only the last extension counts, in any case: "mask.ZQV" matches, "mask.zqv.bak" and a name
    // without a dot do not.
    const size_t dot = file.rfind('.');
    return dot != std::string::npos && strcasecmp(file.c_str() + dot, ".zqv") == 0;
}

// Empty when the object has no source project; the bare file name when the source has no
// directory.
std::string SourceFileOf(const PlayListEntry* transition)
{
    const ProjektInfo* source = transition->ple_PI;
    if (!source)
        return {};
    return source->pi_DirName[0] ? JoinPathString(source->pi_DirName, source->pi_FileName) : source->pi_FileName;
}

void UpdateTrackLayout(ProjektInfo* project)
{
    if (!project)
        return;
    UpdateCrossfadeFlags(project, false);
    UpdateProjektEnd(project, true);
}

} // namespace

// A null object is allowed and moves nothing, as does a delta of 0, which also leaves the redraw
// flags alone.
void ShiftTrackFrom(PlayListEntry* object, int32_t delta, ProjektInfo* project)
{
    if (delta == 0)
        return;
    for (PlayListEntry* o = object; o; o = NextEntry(o)) {
        ShiftObjectInTime(o, delta, project);
        o->ple_TempEndZeit += delta;
        o->ple_Flags |= PLE_REDRAW;
    }
}

int32_t GetTransitionObjectCode(const PlayListEntry* object)
{
    if (!object)
        return 0;
    // For example, bits 13 and 14 both set give 3, and 0x40000 in ple_Flags2 raises that to 11;
    // the highest code is 15.
    return static_cast<int32_t>((object->ple_Flags >> 13) & 3) + ((object->ple_Flags2 & 0x20000) ? 4 : 0) +
           ((object->ple_Flags2 & 0x40000) ? 8 : 0);
}

void CTransitionInfo::Reset() { *this = CTransitionInfo(); }

void CTransitionInfo::SetType(int32_t newType, const char* newFile)
{
    file = newFile ? newFile : "";
    // The file can only change a type outside 0..4: type 5 with "x.zqv" becomes kAlphaFile, while
    // type 1 with the same file stays a cross-fade. The test reads the member, so file has to be
    // assigned first.
    type = !IsBuiltInType(newType) && IsAlphaVideoFile(file) ? kAlphaFile : newType;
}

bool CTransitionInfo::SetFromListIndex(int32_t index)
{
    // The built-in variants 3 and 4 are refused here too, and a refused index leaves the record
    // unchanged.
    if (index < kCut || index > kThroughBlack)
        return false;
    SetType(index, nullptr);
    return true;
}

bool CTransitionInfo::ReadFromObject(PlayListEntry* object)
{
    Reset();
    if (!object)
        return false;
    const auto [earlier, later] = JunctionOf(object);
    // One side is the object itself, so when one is missing the other can be used without a
    // further check.
    if (!earlier || !later) {
        // An open track end: a fade from or to black, or nothing.
        const int32_t fade = earlier ? earlier->ple_EndOffset : later->ple_StartOffset;
        // The record keeps the kNone that Reset gave it.
        if (fade <= 0)
            return false;
        type = kThroughBlack;
        length = fade;
        (earlier ? firstOverlap : secondOverlap) = fade;
        return true;
    }
    // Positive when the two overlap: an end at 1000 and a start at 800 give 200. A gap gives a
    // negative value and is then read like objects that just touch.
    const int32_t overlap = earlier->ple_EndZeit - later->ple_StartZeit;
    firstOverlap = earlier->ple_EndOffset;
    secondOverlap = later->ple_StartOffset;
    // This has to be tested before the overlap, because a transition object stands in an overlap
    // that would otherwise read as a cross-fade. One that is neither generated nor an alpha source
    // reads as kNone, yet still returns true with its length and file.
    if (PlayListEntry* between = GetFollowingTransition(earlier)) {
        type = IsGeneratedMedium(between) ? kPluginFile : IsAlphaTransitionSource(between) ? kAlphaFile : kNone;
        length = LengthOf(between);
        file = SourceFileOf(between);
    } else if (overlap > 0) {
        type = kCrossFade;
        length = overlap;
    } else if (firstOverlap > 0 || secondOverlap > 0) {
        type = kThroughBlack;
        length = firstOverlap + secondOverlap;
    } else {
        type = kCut;
        length = 0;
        firstOverlap = secondOverlap = 0;
    }
    return true;
}

int32_t CTransitionInfo::GetLength(ProjektInfo* project) const
{
    // Only kUnsetLength asks for the default; an explicit 0 stays 0.
    return length == kUnsetLength ? GetDefaultLength(project) : length;
}

int32_t CTransitionInfo::GetDefaultLength(ProjektInfo* project) { return GetOneSecondSnappedToFrame(project); }

int32_t CTransitionInfo::GetBuiltInLength(ProjektInfo* project) { return GetDefaultLength(project) / 2; }

// Returns false before touching anything when the object is null or the type is neither 0..4 nor
// kAlphaFile. Lengths are limited to what the neighbours can hold, so the result may be shorter
// than asked for.
bool CTransitionInfo::ApplyToObject(PlayListEntry* object, int32_t wanted)
{
    if (!object || !(IsBuiltInType(type) || type == kAlphaFile))
        return false;
    ProjektInfo* project = FindVIPOfObject(object);
    const int32_t total = std::max(0, wanted >= 0 ? wanted : GetLength(project));
    // Unset sides share the total, the second taking the remainder so no sample is lost: a total
    // of 5 gives 2 and 3.
    const int32_t out = firstOverlap >= 0 ? firstOverlap : total / 2;
    const int32_t in = secondOverlap >= 0 ? secondOverlap : total - out;
    const auto [earlier, later] = JunctionOf(object);
    // The object is the only side here, so nothing is moved and only its own fade changes.
    if (!earlier || !later) {
        // At an open end every transition but the cut fades from or to black.
        const int32_t fade = type == kCut ? 0 : std::min(total, LengthOf(object));
        earlier ? SetFadeOut(object, fade) : SetFadeIn(object, fade);
        return true;
    }
    // The mask path branches off before the removal below because it replaces an old transition
    // object itself, and only once the new one exists.
    if (type == kAlphaFile)
        return LayTransitionObject(object, earlier, later, total, project);
    // A built-in takes the place of a transition object standing in the junction.
    if (PlayListEntry* between = GetFollowingTransition(earlier))
        RemovePlayListEntry(FindTrackOfObject(between), between);
    // The overlap cannot exceed the shorter neighbour: a total of 48000 with lengths 30000 and
    // 96000 gives 30000. Cut and through black use 0, which closes any earlier overlap or gap.
    const int32_t overlap = IsCrossFadeType(type) ? std::min({total, LengthOf(earlier), LengthOf(later)}) : 0;
    // With the earlier object ending at 100000, an overlap of 30000 and the later one starting at
    // 100000, the delta is -30000. Running it again gives a delta of 0, so the move does not add
    // up.
    ShiftTrackFrom(later, earlier->ple_EndZeit - overlap - later->ple_StartZeit, project);
    if (IsCrossFadeType(type)) {
        SetFadeOut(earlier, overlap);
        SetFadeIn(later, overlap);
    } else {
        const bool black = type == kThroughBlack;
        // A cut writes 0 on both sides, which clears fades left by a former cross-fade or passage
        // through black.
        SetFadeOut(earlier, black ? std::min(out, LengthOf(earlier)) : 0);
        SetFadeIn(later, black ? std::min(in, LengthOf(later)) : 0);
    }
    UpdateTrackLayout(project);
    return true;
}

// Replaces whatever transition stands in the junction by an object made from the file. Both
// neighbours must exist; on false neither has been moved or had its fades changed here.
bool CTransitionInfo::LayTransitionObject(PlayListEntry* object, PlayListEntry* earlier, PlayListEntry* later,
                                          int32_t total, ProjektInfo* project)
{
    const int32_t overlap = std::min({total, LengthOf(earlier), LengthOf(later)});
    // Without an overlap the mask would have no span to cover.
    if (overlap <= 0)
        return false;
    // The new object is made before the old one goes: a file that does not
    // load leaves the junction as it was.
    PlayListEntry* old = GetFollowingTransition(earlier);
    // The old object was looked up before this call, so that pointer still means the former
    // transition when it is removed below. The new one starts where the overlap will start and
    // ends with the earlier object.
    PlayListEntry* made = GetEditingServices().MakeTransitionObject(earlier, file.c_str(),
                                                                    earlier->ple_EndZeit - overlap, overlap);
    if (!made)
        return false;
    if (old)
        RemovePlayListEntry(FindTrackOfObject(old), old);
    // The later object is brought to the start of the mask, so both begin at the same sample.
    ShiftTrackFrom(later, earlier->ple_EndZeit - overlap - later->ple_StartZeit, project);
    // The mask alone decides where the later object shows.
    SetFadeOut(earlier, 0);
    SetFadeIn(later, 0);
    UpdateTrackLayout(project);
    // The last argument tells which side of the junction the object stands for, read from the same
    // flag JunctionOf uses.
    GetTitleServices().ApplyTransitionCompanion(project, object, file.c_str(),
                                                (object->ple_TransitionFlags & PLE_TRANSITION_INTO) != 0);
    return true;
}
