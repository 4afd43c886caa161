// The demo projects listed in the installation settings ("Demo Projects",
// Demo_01 .. Demo_32, paths below the per-user data folder).
#pragma once

// 1 when the current project is one of them, else 0. The list is read
// once per program run.
int IsDemoProject();
