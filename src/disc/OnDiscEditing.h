// Editing a disc's projects where the disc's backup restores them: the
// movies come back into a BackupNN folder marked as lying on the disc, can
// not be saved, and go again, with that folder, when the session ends.
#pragma once

#include "editing/DiscBackup.h"

struct ProjektInfo;

// The restore of the running session; none.
CDiscBackupRestore* GetOnDiscEditingSession();
// A listed movie restored from the disc, and whether one is open.
bool IsOnDiscEditingProject(ProjektInfo* project);
bool AnyOnDiscEditingProject();
// The session's movies closed and their files deleted, and the folder its
// restore made.
void DiscardOnDiscEditingProjects();
// 0 when the session may end (it then ended), 1 when the user keeps it.
int FinishOnDiscEditing();

extern "C" {
int CBBeginOnDiscEditing(uint32_t drive);
int CBEndOnDiscEditing();
}

void InstallOnDiscEditing();
void RemoveOnDiscEditing();
