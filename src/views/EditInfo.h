// The edit info of the arranger: the text with the edited positions that
// the status display shows while an object is edited, and the preview of
// the video frame at the edited position.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// Flags of the edit info: preview the frame of a move (0x1), the info of a
// drag step (0x6).
constexpr uint32_t kEditInfoPreview = 0x1;
constexpr uint32_t kEditInfoAfterMove = 0x6;

// The edit info of an object by kind (0 volume, 1 start, 2 end, 3 fade-in,
// 4 fade-out, 5 move): "V: %ld dB" (0xFFFF is 0 dB) and the positions in
// the project's time unit, and the frame at the edited position shown (at
// the play cursor instead while that option is on). Nothing while playing.
void ShowObjectEditInfo(ProjektInfo* project, PlayListEntry* object, int kind, uint32_t flags);
// The edit info of the drag mode; a move previews only on the press.
void ShowDragInfo(ProjektInfo* project, PlayListEntry* object, bool pressed, uint32_t extra);
const char* GetEditInfoText();
bool IsEditPreviewAtCursor();
bool PreviewAtPlayCursor(ProjektInfo* project, PlayListEntry* object);
