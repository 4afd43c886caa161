// Transition files (.TRP): the transition between an object and its
// successor, kept to be applied to other objects. A QOWA form of the
// arrangement's header (trns), the transition record (trni) and, for a
// plug-in transition, the plug-in data of the transition object (vfx ).
// Lengths are kept in milliseconds of the arrangement.
#pragma once

#include "platform/mmio/Mmio.h"

#include <cfloat>
#include <cstdint>
#include <string>

struct ProjektInfo;
struct PlayListEntry;

constexpr FOURCC CK_TRNS = mmioFOURCC('t', 'r', 'n', 's');
constexpr FOURCC CK_TRNI = mmioFOURCC('t', 'r', 'n', 'i');
constexpr int32_t TRANSITION_RECORD_SIZE = 304;
constexpr int32_t TRANSITION_FILE_PATH_SIZE = 260;
// What a length holds that the file did not give.
constexpr double TRANSITION_LENGTH_UNREAD = DBL_MAX;

// trni, as a reader finds it before the record is read.
struct TransitionFileRecord {
    int32_t type = 9; // 1 to 7; 9 none
    double length = TRANSITION_LENGTH_UNREAD;
    double alphaLength = TRANSITION_LENGTH_UNREAD; // type 6
    std::string file;                              // alpha, 3D or plug-in file
    int32_t objectCode = 0;                        // of the transition object (types 5 to 7)
    double secondOverlap = TRANSITION_LENGTH_UNREAD;
    double firstOverlap = TRANSITION_LENGTH_UNREAD;
};

// Writes the file; `transitionObject` (may be null) gives the plug-in data
// of types 5 and 7. False when a write failed (the mmio error is shown).
bool WriteTransitionFile(ProjektInfo* arrangement, const TransitionFileRecord& record, PlayListEntry* transitionObject,
                         const char* path);
// The record of the file; false unless it opens as a QOWA form with a
// trni that reads, and false (logged) for a length or overlap that is
// negative, not a number or longer than a position holds at the highest
// project rate.
bool ReadTransitionFile(const char* path, TransitionFileRecord* record);
