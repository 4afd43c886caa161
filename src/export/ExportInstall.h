// The export engine's answers to the engine and model tables: whether an
// export runs, and the frame rate of the module an export of a project uses.
// The shell installs them at start-up.
#pragma once

void InstallExportServices();
void RemoveExportServices();
