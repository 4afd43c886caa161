// Destructive plug-in processing of a wave project: the chain editor run
// modally on the program's offline chain, and the chain then applied to the
// project's marked range.
#pragma once

#include <cstdint>

struct ProjektInfo;
class CWnd;

// Makes a new offline chain for the project (starting from the chain the
// last offline editor left) and edits it modally. 1 when the editor closed
// with OK and the chain holds plug-ins; 0 otherwise (Cancel closes the
// chain).
int RunOfflineEditing(ProjektInfo* project, CWnd* parent = nullptr);
// The command of a wave project: the offline editor, then its chain over
// the marked range (the whole project when no range is marked). The blocks
// processed; 0 when nothing was applied.
int32_t ProcessWaveProjectWithPlugins(ProjektInfo* project, CWnd* parent = nullptr);
