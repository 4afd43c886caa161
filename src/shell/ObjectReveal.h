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

bool IsEpgDialogOpen();
// Nothing for a null object.
void ShowObjectStartFrame(PlayListEntry* object);
// The object's start centred in the project's current view; nothing when
// either is null.
void ScrollViewToObject(ProjektInfo* project, PlayListEntry* object);
