// The project window's commands that change objects of an arrangement:
// volume levels, the processing that asks a number first, fades, the
// exclusive video effect groups, rotation, the reset of video settings and
// the per-track value of audio objects. Each chooses the objects, calls the
// engine that does the work and runs the common follow-up.
#pragma once

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;
class CCmdUI;

// The follow-up of object commands: the object (when given) is redrawn, the
// changed tracks and the video at the play cursor too, an undo copy is
// taken, the project marked changed and the listeners told.
void UpdateObjectAndNotify(PlayListEntry* object, ProjektInfo* project);

// 32807..32816: the selected audio objects to a fixed level.
void SetSelectedObjectsLevel(ProjektInfo* project, unsigned command);
// 33150 resample, 33152 pitch shift, 33153 MIDI transposition: the number
// is asked first; a cancelled requester changes nothing.
void AskValueAndProcess(ProjektInfo* project, unsigned command);
// 33284: both fades of the selected current object to the grid length, or
// both off when either is set.
void ToggleObjectFades(ProjektInfo* project);
// 33444..33451: the chosen effect alone in its group, or off when it was on.
void SwitchObjectEffectGroup(ProjektInfo* project, unsigned command);
// 33584..33586: quarter turns of the selected pictures.
void RotateSelectedPictures(ProjektInfo* project, unsigned command);
// 34310: the video settings of the selected visual objects reset.
void ResetSelectedVideoSettings(ProjektInfo* project);
// 34183: the style-wizard objects linked to the current (or first) object
// removed and its volume and pan curves emptied.
void RemoveStyleWizardEffects(ProjektInfo* project);
// 33296..33300: a value of the selected audio objects by their track's parity.
void SetTrackParityValue(ProjektInfo* project, unsigned command);

void UpdateFadesCommand(ProjektInfo* project, CCmdUI* state);
void UpdateEffectGroupCommand(ProjektInfo* project, CCmdUI* state, unsigned command);
// 34183: enabled for a current visual object with style-wizard objects.
void UpdateStyleWizardCommand(ProjektInfo* project, CCmdUI* state);
