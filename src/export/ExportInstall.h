// The export engine's answers to the engine and model tables: whether an
// export runs, the frame rate of the module an export of a project uses,
// and the easy configuration that resolves easy records.
// The shell installs them at start-up.
#pragma once

void InstallExportServices();
void RemoveExportServices();
