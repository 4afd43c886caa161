// Project-window commands whose work belongs to other subsystems but
// whose guards, counts and order of calls are the document's: capture,
// burning, the music tools, the tempo wizard and the stop-or-explore key.
#pragma once

struct ProjektInfo;

// The capture commands: the record window closes first; 33405 and 35298
// count their use, 33311 marks the DV capture while it runs, and 33419
// needs an MPEG encoder.
void RunCaptureFromCommand(ProjektInfo* project, unsigned command);
// The audio recording command (33192): the capture's audio recording
// dialog, or the record window where the program has none.
void OpenAudioRecording(ProjektInfo* project);
// The burning commands: without a burner (or objects) the burner's
// download page instead.
void BurnOrOfferBurner(ProjektInfo* project, unsigned command);
// The music tool (34750) on the edit screen in draw mode 0; the song
// wizard (32827, 34730) stops playback and the record window first and
// shows the frame at the play cursor afterwards.
void OpenMusicTool(ProjektInfo* project, bool songWizard);
// The tempo wizard for the current object (33625: audio or MIDI only;
// 34177: any object with a sample).
void OpenTempoWizard(ProjektInfo* project, unsigned command);
// 33102: stops the project's playback in the transport's play states,
// otherwise runs the media explorer's command 15.
void StopOrExplore(ProjektInfo* project);
