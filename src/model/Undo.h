// Undo copies of an arrangement: snapshots of its tracks and objects, its
// markers, ranges, tempo and view positions in pi_UndoPIList, newest
// first; pi_UndoIndex names the snapshot that matches the current state.
#pragma once

#include "model/records/ModelRecords.h"

// The number of snapshots kept per arrangement (a field of the program's
// saved settings, always 10).
int32_t GetUndoLimit();

ProjektInfo* CreateUndoProjekt(ProjektInfo* arrangement);
int UndoProjekt(ProjektInfo* arrangement);
int RedoProjekt(ProjektInfo* arrangement);
ProjektInfo* GetCurrentUndoProjekt(ProjektInfo* arrangement);
ProjektInfo* MarkCurrentUndoProjekt(ProjektInfo* arrangement);
void RevertToUndoProjekt(ProjektInfo* arrangement, ProjektInfo* snapshot);
void CommitUndoProjekt(ProjektInfo* arrangement, ProjektInfo* snapshot);
void RestoreUndoProjekt(ProjektInfo* arrangement, ProjektInfo* snapshot, int mode);
bool RestoreFromUndoProjekt(ProjektInfo* arrangement, ProjektInfo* snapshot);
void DeleteUndoProjekt(ProjektInfo* snapshot, ProjektInfo* owner);
void DropRedoProjekte(ProjektInfo* arrangement);
void DeleteAllUndoProjekte(ProjektInfo* arrangement);
void FreeUndoProjekte(ProjektInfo* arrangement);

// The arrangement holds what its file holds (just read, new or saved): its
// current undo copy does too when nothing changed since that copy was taken
// or restored. Called before the change count becomes 0.
void RememberUndoCopyOfFile(ProjektInfo* arrangement);
// An undo or redo step brought back the current undo copy: the arrangement
// is unchanged when that copy holds what its file holds, else it has one
// change more.
void CountUndoStep(ProjektInfo* arrangement);

// Copies the objects of a track that lie in [from, to] onto another track,
// shifted by -from, keeping their serial and object numbers (the copy used
// by undo snapshots; the mode goes to the object copy). False when an
// object could not be copied.
bool CopyTrackObjectsKeepingIds(SampleInfo* target, SampleInfo* source, int32_t from, int32_t to, uint32_t mode);
