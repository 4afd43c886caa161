// The model's document entries (model/ModelServices.h DocumentServices)
// served by the project documents: the active document's project, closing
// and activating a project's window, its title, and the new-movie command;
// with them the document commands' settings words (DocumentSettings.h).
#pragma once

struct ProjektInfo;

void InstallDocumentLinks();
void RemoveDocumentLinks();

// The project of the active project window; null when none is active.
ProjektInfo* GetActiveDocumentProjekt();
