// Transitions of two files, an alpha video ".zqv" and an effect file ".cfx"
// of one title in a folder inside the transitions folder; effect files of
// the effect folders that are no style files; and whether the video style
// wizard is on screen, which keeps transitions set for all objects to the
// objects of its run.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"
#include "platform/user/User.h"

class CTransitionInfo;

// The path has the extension ".cfx" (isEffectFile) or ".zqv", lies inside
// the transitions folder, and the file of its title with the other
// extension is beside it.
bool HasCompanionFile(const char* path, bool isEffectFile);
// A folder inside the transitions folder holding a ".cfx" with its ".zqv".
bool FolderHasCompanionTransitions(const char* folder);
// A ".cfx" of the video effects or overlay effects folder that is not a
// style file.
bool IsStyleCfxFile(const char* path);

// The transition files' side of a pair. The carrier of a companion ".cfx"
// is the object after the transition, or the object itself when it carries
// its own transition (PLE_TRANSITION_INTO).
// The length of the companion transition laid as a transition video in
// front of the object (its explicit length, else the default one); 0 for
// any other object.
int32_t GetCompanionTransitionLength(PlayListEntry* object);
// The carrier of the companion transition after the object gives up all
// its curves, which belonged to the transition.
void RefreshTransitionCompanion(PlayListEntry* object);
// A companion transition just laid after the object (before it with
// `before`): the transition video's source range follows its new place and
// the carrier's curves stretch to the transition's length.
void RefitCompanionObject(ProjektInfo* project, PlayListEntry* object, const CTransitionInfo& transition, bool before);
// The ".cfx" of the transition video's pair loaded into the object.
void LoadCompanionEffect(PlayListEntry* object, const char* zqvFile);
// The objects a companion ".cfx" brought go behind the project end, unless
// linked to a parent; its pictures hand their effects and the curves the
// carrier of the target has to that carrier.
void TransferCompanionCurves(ProjektInfo* project, PlayListEntry* target, PlayListEntry* const* objects, int32_t count);
// The ".zqv" of the effect file laid as an alpha transition after the
// object with the default length; message 3823 without a next object.
bool InsertPictureInsertEffect(PlayListEntry* object, const char* effectFile);

// The video style wizard's window while it exists (null otherwise).
void SetStyleWizardWindow(HWND window);
bool IsTimeCodeWindowVisible();
// Every object while the wizard is not on screen; then only the objects of
// its run (marks 0x100 and 0x08).
bool IsObjectInStyleScope(const PlayListEntry* object);

bool SetRectValues(RECT* rect, LONG left, LONG top, LONG right, LONG bottom);
