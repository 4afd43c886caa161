// Files dropped from the desktop on a project view: checked by type, then,
// unless the explorer's drop handling opens them as projects, applied as an
// effect file or placed one after another from the drop point (in the
// storyboard's first row each on its default track at successive slots).
#pragma once

#include "model/MultiSelection.h"
#include "model/records/ModelRecords.h"
#include "platform/user/UserTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Key state of a drop (Ctrl, Shift, Alt) as the template adder reads it.
constexpr uint32_t DROP_KEY_SHIFT = 0x1;
constexpr uint32_t DROP_KEY_CONTROL = 0x2;
constexpr uint32_t DROP_KEY_ALT = 0x4;

// The objects the drop made, in order (none when it opened projects or
// applied an effect file).
std::vector<PlayListEntry*> DropFilesOnView(ProjektInfo* project, HWND view, const std::vector<std::string>& dropped,
                                            POINT point, uint32_t keys);
// ".IFX", ".CFX", ".AFX" and ".3FX".
bool IsDroppedEffectFile(const char* path);
