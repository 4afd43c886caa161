// The transition at the junction of an object and the next object of its
// track, as the arrangement holds it. There is no record of its own: the
// junction's layout is the transition.
//  - hard cut (0): the later object starts where the earlier one ends;
//  - cross-fade (1, and the built-in variants 3 and 4): the two overlap by
//    the length and fade across the overlap; the mix blends such a pair
//    (PLE_CROSSFADE_NEXT / PLE_CROSSFADE_PREV), so 3 and 4 read back as 1;
//  - through black (2): no overlap; the earlier fades out over the first
//    overlap length, the later fades in over the second (either may be 0);
//  - a transition object standing in the overlap (an alpha mask, 6, or a
//    plug-in transition, 5) reads with its file; the engine mixes it. A
//    mask is laid from its alpha video (the editing makes its object): the
//    two overlap by the length, neither fades, and the mask's luma decides
//    where the later one shows.
// An object marked PLE_TRANSITION_INTO stands for the junction into it from
// the start of its track; a junction at an open track end is a fade from
// or to black.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

class CTransitionInfo {
public:
    enum Type : int32_t {
        kCut = 0,
        kCrossFade = 1,
        kThroughBlack = 2,
        kLastBuiltIn = 4,
        kPluginFile = 5,
        kAlphaFile = 6,
        kThreeDSeries = 7,
        kNone = 9,
    };
    static constexpr int32_t kUnsetLength = INT32_MIN; // 0x80000000: the default length
    static constexpr int32_t kUnsetOverlap = -1;       // the built-in length

    // No transition, lengths unset.
    void Reset();
    // A built-in type (0..4), or a type whose file decides: an alpha video
    // (".zqv") is laid as a mask (6).
    void SetType(int32_t type, const char* file);
    // The built-ins in list order: 0 plain cut, 1 cross-fade, 2 through
    // black; false for a later index (the transition files' entries).
    bool SetFromListIndex(int32_t index);
    // Resets and reads the transition that follows the object; false when
    // there is none (no neighbour and no fade at the open end).
    bool ReadFromObject(PlayListEntry* object);

    // In samples of the project: the explicit length or the default one.
    int32_t GetLength(ProjektInfo* project) const;
    // One second rounded to whole video frames.
    static int32_t GetDefaultLength(ProjektInfo* project);
    // Each side's fade in a passage through black of the default length.
    static int32_t GetBuiltInLength(ProjektInfo* project);

    // Lays out the junction that follows the object (see above) for a
    // built-in type or an alpha mask; `length` < 0 takes the transition's
    // own length. The later object and everything behind it on the track
    // move to close or open the overlap; a mask is made of the file and
    // spans the overlap. False for a type the engine cannot lay out itself,
    // or a mask whose file does not load.
    bool ApplyToObject(PlayListEntry* object, int32_t length);

    int32_t type = kNone;
    int32_t length = kUnsetLength;
    int32_t firstOverlap = kUnsetOverlap;  // the earlier object's fade-out
    int32_t secondOverlap = kUnsetOverlap; // the later object's fade-in
    std::string file;

private:
    bool LayTransitionObject(PlayListEntry* object, PlayListEntry* earlier, PlayListEntry* later, int32_t total,
                             ProjektInfo* project);
};

// The kind of a transition object as transition files keep it: bits 13
// and 14 of ple_Flags (0..3), plus 4 for ple_Flags2 0x20000 and 8 for
// 0x40000; 0 without an object.
int32_t GetTransitionObjectCode(const PlayListEntry* object);

// Moves the object and every object behind it on its track by `delta`.
void ShiftTrackFrom(PlayListEntry* object, int32_t delta, ProjektInfo* project);
