// The disc project's import command, the start panel's "Importazione file":
// a file chosen in the import requester joins the current movie (or a new
// one, when the user would rather), a movie project opens in its own window
// and a disc project goes to the disc authoring. The rest of the disc
// project is not built; start-up fills this one entry of its table.
#pragma once

void OpenProjectIntoDisc();

void InstallDiscImport();
void RemoveDiscImport();
