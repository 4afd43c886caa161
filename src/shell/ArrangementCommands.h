// The project window's commands that edit an arrangement (or a wave
// project's range) and change how its views show it: range and clipboard
// commands, deleting, undo and redo, selecting, cutting scenes, raster and
// tempo, time units, view modes and the settings switches. Each works on
// the document's project and hands the edit to the model; this unit fixes
// the guards, the order of the calls and the follow-up work.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;
class CCmdUI;

// Range commands (guarded by the storyboard mode).
void CopyMarkedRange(ProjektInfo* project);
void CutMarkedRange(ProjektInfo* project);
void DeleteMarkedRange(ProjektInfo* project);
void CropToMarkedRange(ProjektInfo* project);
void PasteAtStartMarker(ProjektInfo* project, unsigned command);

// Object clipboard, deleting, undo.
void CutObjects(ProjektInfo* project);
void CopyObjects(ProjektInfo* project);
void PasteObjects(ProjektInfo* project);
void DuplicateObjects(ProjektInfo* project);
void DeleteObjects(ProjektInfo* project);
void UndoStep(ProjektInfo* project);
void RedoStep(ProjektInfo* project);
void SelectAllInRange(ProjektInfo* project);
// The selected points of the selected objects' edited curves deleted, with
// a redraw and an undo copy; false when there were none.
bool DeleteSelectedCurvePointsOf(ProjektInfo* project);
void SplitScenesAtPlayCursor(ProjektInfo* project);
void TrimSceneAtPlayCursor(ProjektInfo* project, bool start);
// Splits the selected objects at the start (true) or end marker.
void SplitSelectedAtMarker(ProjektInfo* project, bool startMarker);
// 36847, 36848: the play cursor moves to the next (or previous) stretch
// where no track has a video, picture or title.
void GoToNeighbourGap(ProjektInfo* project, bool forward);

// 33491: audio files chosen in the file dialog go one after the other to
// the end of the fifth track; the last one loops or is cut to end with the
// first track's last object.
void InsertAudioFiles(ProjektInfo* project);

// 52371, 52372: one wind step of the transport. A running playback stops
// for it and starts again when the view's wind timer runs out, 250 ms after
// the last step, so a held wind key resumes playback once it is let go.
constexpr UINT_PTR kWindTimer = 6002;
void WindProject(ProjektInfo* project, bool forward);
// The view frame's wind timer ran out: playback resumes when a wind step
// stopped it.
void WindTimerElapsed();

// 34737, 34740: the scene overview takes the whole layout (layout 257) and
// gives it back, under bit 0 of the current layout's options.
constexpr int kSceneOverviewLayout = 257;
void MaximiseSceneOverview(bool maximise);

// After a change of the project's length: the view zoomed to the whole
// project, the end markers bound to the project end, the range and end
// recomputed, every track redrawn and the views refreshed. Only for a
// project shown in a view.
void UpdateProjectAfterChange(ProjektInfo* project);
// 33122: the grid view fitted to the project; the wave-out devices are
// closed and the arranger repainted.
void OptimiseGridView(ProjektInfo* project);

// 33384, 33366: the view zoomed so that one picture thumbnail (or the
// position label, when wider) covers n frames. The span in milliseconds;
// 0 when the view has nothing visible.
double GetFrameZoomSpan(ProjektInfo* project, int frames);
void ZoomToFrames(ProjektInfo* project, int frames);

// 33481: the movie split at the play cursor into a new movie; markers of
// the project at or after the cursor go to its first object and its end.
void SplitMovieAtPlayCursor(ProjektInfo* project);

// Raster and tempo.
void SetRasterByCommand(ProjektInfo* project, unsigned command); // 35157..35172
void StepRaster(ProjektInfo* project, bool finer);               // 33185, 33186
void StepTempo(ProjektInfo* project, bool up);                   // 33183, 33184
void SetRasterOn(ProjektInfo* project, int32_t on);
void ToggleRasterOn(ProjektInfo* project);

// View modes and settings switches.
void SwitchDrawModeByCommand(ProjektInfo* project, unsigned command); // 34734..34736
void ToggleSimpleInterface();
void ToggleDirectSoundOutput();

// Update rules of these commands (the command state of 15.111's table).
void UpdateRangeCommand(ProjektInfo* project, CCmdUI* state, bool needsUnlocked);
void UpdatePasteAtStartMarker(ProjektInfo* project, CCmdUI* state);
void UpdatePasteObjects(ProjektInfo* project, CCmdUI* state);
void UpdateGatedArrangementCommand(ProjektInfo* project, CCmdUI* state, bool storyboardDisables);
void UpdateRasterCommand(ProjektInfo* project, CCmdUI* state, unsigned command);
void UpdateTimeUnitCommand(ProjektInfo* project, CCmdUI* state, unsigned command);
void UpdateSplitAtMarker(ProjektInfo* project, CCmdUI* state, bool startMarker);
void UpdateDrawModeCommand(ProjektInfo* project, CCmdUI* state, unsigned command);
