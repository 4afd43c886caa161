// Object groups (ple_Group, 1..59999, unique across the open arrangements)
// and the companion objects that generators link to an owner object.
#pragma once

#include "model/records/ModelRecords.h"

constexpr int32_t MAX_GROUP_NUMBER = 59999;

int32_t FindFreeGroupNumber();
int32_t NextFreeGroupNumber();
void ResetGroupNumberCursor();
bool ProjektUsesGroup(ProjektInfo* arrangement, int32_t number);
bool IsGroupUsedElsewhere(ProjektInfo* skip, int32_t number);
void ReplaceGroupNumber(ProjektInfo* arrangement, int32_t oldNumber, int32_t newNumber);
int ReplaceGroupOfPlacedObjects(ProjektInfo* arrangement, int32_t oldNumber, int32_t newNumber);
void RenumberGroupsOfPastedProjekt(ProjektInfo* arrangement);
int RenumberCollidingGroups(ProjektInfo* arrangement);
PlayListEntry* SetObjectGroup(PlayListEntry* object, int32_t number);
void SetGroupOfGroup(ProjektInfo* arrangement, int32_t oldNumber, int32_t newNumber);
void RegroupObject(PlayListEntry* object, int32_t number);
void JoinObjectsInNewGroup(int32_t count, PlayListEntry** objects);
ProjektInfo* BuildGroup(ProjektInfo* arrangement);
void SelectObjectsOfGroup(ProjektInfo* arrangement, int32_t number);
uint32_t SetGroupFlags(ProjektInfo* arrangement, PlayListEntry* object, uint32_t bits);
void ClearGroupFlags(ProjektInfo* arrangement, PlayListEntry* object, uint32_t bits, bool mark);
void RemoveLinkedCompanions(ProjektInfo* arrangement, PlayListEntry* owner);
void RemoveStyleWizardCompanions(ProjektInfo* arrangement, PlayListEntry* owner);
bool HasStyleWizardCompanions(ProjektInfo* arrangement, PlayListEntry* owner);
bool IsStyleWizardCompanion(const PlayListEntry* object);
// A grouped object of an arrangement source that leads its group (the
// style wizard's bit of ple_Flags2): the dialogs that edit a selection
// leave it out.
bool IsGroupLeaderObject(const PlayListEntry* object);

// Called by making room in an arrangement and splitting objects (not built yet).
void JoinTwoObjects(PlayListEntry* first, PlayListEntry* second);
void RenumberPlacedGroupsByMap(ProjektInfo* arrangement);
