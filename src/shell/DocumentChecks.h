// Small services of the project document that other parts call: free
// numbered file names, the message of a project that could not be saved,
// and the checks whether a project may be edited.
#pragma once

#include <string>

struct ProjektInfo;
class CCmdUI;

// The first free numbered variant of the path: the trailing digits of its
// name counted up (width kept, "Take9" to "Take10", "Take009" to "Take010",
// "Clip" to "Clip1") while an open arrangement has the name (checkOpen) or
// a file starting with it exists in the folder (checkDisk); skipFirst
// counts up once without testing. At most 1000 tries. The name with its
// extension, with its folder unless nameOnly.
std::string MakeNumberedFileName(const char* path, bool checkOpen, bool checkDisk, bool skipFirst, bool nameOnly);

// "The file ... cannot be saved" for the project file a save could not write.
void ShowSaveFailedMessage(const char* path);

// A wave project that is not locked; otherwise a message and false.
bool CheckWaveProjektEditable(ProjektInfo* project);
// Enables a wave project's range command (under the editing gate) when the
// project has a length and is not a locked file project.
void UpdateWaveRangeCommand(ProjektInfo* project, CCmdUI* state);
// Whether the material is MIDI: a wave project's media flags, or for an
// arrangement (unless arrangementAnswersFalse) its first selected object's
// material project.
bool IsMidiProjekt(ProjektInfo* project, bool arrangementAnswersFalse);
