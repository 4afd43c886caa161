// Finishing a use of the title editor: the marks it leaves on titles are
// cleared and a title it marked for deletion is removed.
#pragma once

#include "model/ObjectAudioInfo.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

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

// The objects of the linked series a title leads (its link with the
// leader's master word), in track order and the title among them; empty
// when it leads none.
std::vector<PlayListEntry*> LinkedTitleSeries(ProjektInfo* project, PlayListEntry* title);

// The object's audio information. An object that has none yet takes the
// texts its media file gave it at import: the album, artist and title of its
// tags, or a wave file's INFO name and artist.
const ObjectAudioInfo* AudioInfoOf(PlayListEntry* object);

// Whether the object offers its audio information (song title, album,
// artist) to a title: an audio object with information that is not the
// sound of a video above it. With forTitle, it must also lie under the
// title in time, on another track, and not be linked to it.
bool HasAudioInfo(ProjektInfo* project, PlayListEntry* object, PlayListEntry* title, bool forTitle);
// The same for a recorded programme: a video object whose source project
// has a programme-guide block with any of its texts set.
bool HasEpgInfo(ProjektInfo* project, PlayListEntry* object, PlayListEntry* title, bool forTitle);
// The first object under the title that offers either; null when none does
// (the editor's "Aggiungi info file..." stays disabled then).
PlayListEntry* FindObjectForFileInfo(ProjektInfo* project, PlayListEntry* title);
