// What the export side asks of the shell, served by the program: its
// requester and help, the movie's mixdown, the export folder, the main
// window's focus, the video mode check and the switch-off after an export.
#pragma once

void InstallExportHostLinks();
void RemoveExportHostLinks();
