// Finishing a use of the title editor: the marks it leaves on titles are
// cleared and a title it marked for deletion is removed.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// td_Flags marks of the title editor.
constexpr uint32_t TD_BEING_EDITED = 0x40000000;
constexpr uint32_t TD_NOT_CONFIRMED = 0x20000000;
constexpr uint32_t TD_TO_DELETE = 0x80000000;
constexpr uint32_t TD_TO_DELETE_TOO = 0x02000000;

// The title marked as being edited on the object's track (or on the track
// layout's title track); null when there is none.
PlayListEntry* FindEditedTitleObject(ProjektInfo* project, PlayListEntry* object);
// Clears the editing marks of every title of the project.
void ClearTitleEditMarks(ProjektInfo* project);
// Ends an edit of *object (unless keepObject, the title being edited on its
// track is taken): the marks are cleared, and a title marked for deletion is
// removed and freed, *object then null.
void UpdateTitleObjectBitmap(PlayListEntry** object, ProjektInfo* project, bool keepObject);
