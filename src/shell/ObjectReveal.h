// Small helpers of the object dialogs and the recorder: show the object a
// dialog edits (its first frame on the video output, the arranger scrolled
// to it) and whether the programme guide is open. The video engine, the
// views and the recorder fill their entries when they start.
#pragma once

#include "core/ServiceCall.h"

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;

// Alignment of ScrollViewToPosition.
constexpr int kScrollAlignCentre = 1;
// Mode of DrawObjectVideoFrame: the frame at a position of the object.
constexpr int kDrawFrameAtPosition = 1;

struct ObjectRevealLinks {
    // The video output draws the object's frame at an arrangement position.
    void (*DrawObjectVideoFrame)(PlayListEntry* object, int32_t position, int mode) = nullptr;
    // The project's current view, scrolled with the view data of its
    // current track.
    void (*ScrollViewToPosition)(ProjektInfo* project, int32_t position, int alignment) = nullptr;
    // The programme guide's window exists.
    bool (*IsEpgDialogWindowOpen)() = nullptr; // false
};
inline ObjectRevealLinks& GetObjectRevealLinks() { return ServiceTable<ObjectRevealLinks>(); }

bool IsEpgDialogOpen();
// Nothing for a null object.
void ShowObjectStartFrame(PlayListEntry* object);
// The object's start centred in the project's current view; nothing when
// either is null.
void ScrollViewToObject(ProjektInfo* project, PlayListEntry* object);
