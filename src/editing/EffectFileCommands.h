// The user's commands on effect files: the video effects of an object saved
// (a chosen subset) and loaded onto it or onto every selected visual object,
// selected objects saved as a group file, and an effect file inserted into
// a range of an object. Names are asked with the file requester; an
// existing file is overwritten only when the user agrees.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"

#include <string>

// The object's audio effects saved as an ".afx" file; "Nessun effetto audio
// da salvare!" when it has none. 1 when a file was written.
int SaveAudioEffectsCommand(PlayListEntry* object);
// An ".afx" file the user chooses applied to the object, with an undo step.
int LoadAudioEffectsCommand(PlayListEntry* object);
// A title object saved alone as a title preset (".tfx") with the subject the
// user gives; `pathOut` (may be null) takes the chosen path. The title
// leaves its object group. 1 when written.
int SaveTitleEffectFile(ProjektInfo* arrangement, PlayListEntry* object, std::string* pathOut, const char* subject);
// A title preset or clip-effect file applied to a title: its effects and
// settings, and its text unless the user edited the title's own; the
// anti-cropping state stays the object's.
void LoadTitleOrColorEffectFile(PlayListEntry* object, const char* path, bool report, bool redraw, uint32_t mediaFlags);
// A title preset the user chooses loaded onto a title, with an undo step.
int LoadTitleEffectCommand(PlayListEntry* object);

// LoadEffectFileLockedEx with both options on.
int LoadEffectFileDefault(PlayListEntry* object, const char* path, bool report);

// Video and picture objects only; the chosen effects are saved, the
// object keeps all of its own. 1 when a file was written.
int SaveImageEffectsCommand(ProjektInfo* arrangement, PlayListEntry* object);
// All the video effects of an object in an arrangement saved as an ".ifx"
// preset in the folder (the object's name proposed; "No" to overwriting
// asks again). 1 when a file was written.
int SaveImageEffectPreset(PlayListEntry* object, const char* folder);
// Loads a video effect file onto the object, or with `allSelected` onto
// every selected video, picture or title object of its arrangement.
int LoadImageEffectsCommand(PlayListEntry* object, bool allSelected);
// Writes the arrangement's selected objects as a group file of `kindId`;
// 1 when a file was written.
int SaveGroupEffectFileCommand(ProjektInfo* arrangement, FOURCC kindId, const char* extension, UINT filterId,
                               const char* subject, const char* folder);
// An effect file (type 202) applied to [start, end) of the object, which
// must hold the range; a title preset makes a new title over the range on
// its default track below the object. The object or its group is selected
// afterwards.
void InsertEffectFileAt(ProjektInfo* arrangement, PlayListEntry* object, const char* path, int32_t start, int32_t end,
                        bool report, bool redraw);
// Its two steps: the file placed over the range (false when refused), and
// the undo step, the selection and the redraw that conclude it.
bool PlaceEffectFileAt(ProjektInfo* arrangement, PlayListEntry* object, const char* path, int32_t start, int32_t end,
                       bool report);
void FinishEffectFileInsert(ProjektInfo* arrangement, PlayListEntry* object, bool redraw);

// The object's curve of `curveId` saved as an envelope-curve file (".MOK")
// under a name the user chooses in the export folder; 1 when written.
int SaveCurveFileCommand(PlayListEntry* object, int32_t curveId);
// An envelope-curve file the user chooses, loaded onto the object (bit 0 of
// its flags: stretched with the object); 1 when loaded.
int LoadCurveFileCommand(PlayListEntry* object, bool stretchFlag);
