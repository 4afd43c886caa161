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

// Tools on the selected objects whose engines live elsewhere.
// 33502..33506: the picture zoom mode of the selected videos and pictures.
void SetSelectedPictureZoom(ProjektInfo* project, unsigned command);
// 33517..33536: a motion effect on the selected videos, pictures and titles.
void ApplySelectedMotion(ProjektInfo* project, unsigned command);
// 33370 and 33346: the video cleaning dialog and the scene recognition for
// the current object, or in the record screen the first picture (video).
void OpenVideoCleaning(ProjektInfo* project);
void RecogniseScenes(ProjektInfo* project);
// 35092: a new frame table for every selected video.
void CreateSelectedFrameTables(ProjektInfo* project);
// 34505: the selected pictures saved as picture files, in track order.
void SaveSelectedPictures(ProjektInfo* project);
// 33322: a stereo project or object split into two mono files over the
// marked range (the whole project without one).
bool CanSplitStereoObject(ProjektInfo* project);
void SplitStereoObject(ProjektInfo* project);
// 34742 and 33289: the title editor for the first title, or for the title
// at the play cursor or the selected one.
void OpenFirstTitleEditor(ProjektInfo* project);
void EditTitleAtCursorOrSelection(ProjektInfo* project);
// 36866: the selected title becomes a 3D title.
void ConvertTitleTo3D(ProjektInfo* project, PlayListEntry* title);
// 50000..51999: the transition of the transition menu before the first
// selected object.
void ApplyMenuTransition(ProjektInfo* project, unsigned command);
// 33403: the source editor of the object the transition settings are about.
void OpenSourceSettings(ProjektInfo* project);
// 33513: chapter markers from the settings the user confirms.
void CreateChapterMarkers(ProjektInfo* project);
// 34213: the transition after the current object saved as a preset file
// (".TRP") under a name the user chooses, from the slide folder on; an
// existing file is replaced only when the user agrees.
void SaveTransitionAsPreset(ProjektInfo* project);
// 33314: the whole movie shown in the video monitor.
void ShowMovieOverview(ProjektInfo* project);

void UpdateFadesCommand(ProjektInfo* project, CCmdUI* state);
void UpdateEffectGroupCommand(ProjektInfo* project, CCmdUI* state, unsigned command);
// 34183: enabled for a current visual object with style-wizard objects.
void UpdateStyleWizardCommand(ProjektInfo* project, CCmdUI* state);
