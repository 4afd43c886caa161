// Object numbers, the object start and length as the disc maker sees them,
// chapter markers of objects, disc projects, the user-named flag, and the
// name helpers of arrangements.
#pragma once

#include "model/records/ModelRecords.h"

// NextObjectNumber and FindUnusedObjectId live with the object records
// (PlayListEntry.h); both count an object number as used when an object or
// a chapter marker of an open project carries it.
int IsObjectNumberUsed(ProjektInfo* project, int32_t number);
// Whether a marker of the project (a chapter marker of an object) carries the number.
int IsMarkerObjectNumber(ProjektInfo* project, int32_t number);

int32_t GetObjectStartPos(PlayListEntry* object);
int32_t GetObjectVisibleLength(PlayListEntry* object);
int32_t GetObjectCoreLengthMs(ProjektInfo* project, PlayListEntry* object);
MarkerListEntry* FindChapterMarkerOfObject(ProjektInfo* project, PlayListEntry* object);
int32_t CountChapterMarkers(ProjektInfo* project);

bool IsDiscProject(const ProjektInfo* project);
void* GetDiscProjectData(ProjektInfo* project);
int SetDiscProjectData(ProjektInfo* project, void* data);
const char* GetDiscProjectName(ProjektInfo* project);
int SetDiscProjectName(ProjektInfo* project, const char* name);
const char* GetDiscProjectFolder(ProjektInfo* project);
int SetDiscProjectFolder(ProjektInfo* project, const char* path);
ProjektInfo* CountDiscProjectChange(ProjektInfo* project);
int IsProjectNamed(const ProjektInfo* project);
void SetProjectNamed(ProjektInfo* project, int value);
void* GetEffectiveSystemSettings();

// True when another open arrangement (with a view, or changed, or one of
// several) has this base name, letter case ignored.
bool IsArrangementNameInUse(const char* name);
// "name - NN", or the name's own trailing two-digit number replaced;
// numbers outside 1..99 leave the name unchanged.
void MakeNumberedName(const char* name, int32_t number, char* out, int size);

// Called by disc authoring, the video engine and the views (not built yet).
int32_t GetObjectTransitionForDisc(ProjektInfo* project, PlayListEntry* object, int32_t* kind);
int IsVisibleObject(const PlayListEntry* object);
bool HasPictureMedia(const PlayListEntry* object);
bool HasAudioMedia(const PlayListEntry* object);
bool HasVideoMedia(const PlayListEntry* object);
bool IsDiscProjectKind(int32_t kind);
void FreePointerArray(void** array, int32_t count);
bool AreObjectHandlesHidden();
