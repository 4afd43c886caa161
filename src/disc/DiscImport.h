// The disc project's import commands. The start panel's "Importazione file":
// a file chosen in the import requester joins the current movie (or a new
// one, when the user would rather), a movie project opens in its own window
// and a disc project goes to the disc authoring. The burn screen's
// "Importa file...": the same, any file offered, and media always join the
// current movie without a question.
#pragma once

void OpenProjectIntoDisc();
void ImportMediaIntoMovie();

void InstallDiscImport();
void RemoveDiscImport();
