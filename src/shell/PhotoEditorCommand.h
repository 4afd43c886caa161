// The document command that opens the selected picture in the external
// photo editor, started as a program with its arguments: no shell ever
// reads the picture's name.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <vector>

struct ProjektInfo;

constexpr UINT ID_EDIT_PICTURE_EXTERNAL = 33213;
constexpr UINT ID_EDIT_PICTURE_EXTERNAL_2 = 35096;
constexpr int kNoAssistant = -1;

// program, then "-assi" and the assistant's number when one is chosen, then
// the picture.
std::vector<std::string> PhotoEditorArguments(const std::string& program, const std::string& picture, int assistant);

// Starts the editor on the first selected object's picture; afterwards the
// picture's material is marked so that the change is noticed. A failed
// start is reported and tried again while the user sets the program up.
void EditObjectInExternalEditor(ProjektInfo* project, const std::string& programPath, int assistant);
// The command: the companion-tool prompt, the editor's start dialog (or
// its download page when it is missing), the use counted, then the edit.
void RunExternalPhotoEditor(ProjektInfo* project);
