// The surface of the disc maker's edit tab inside its window: the disc's
// movies with a frame of each and their chapters, the monitor the module's
// previews play into, the disc type with how full the disc is, and the
// burn button, which has the module author the disc and write its image.
#pragma once

#include "platform/user/UserTypes.h"

#include <string>

// The tab as a child filling `parent`; made once, shown again later.
HWND ShowDiscMakerTabSurface(HWND parent);
void HideDiscMakerTabSurface();
void DestroyDiscMakerTabSurface();
// Reads the disc's movies and chapters again and repaints.
void RefreshDiscMakerTabSurface();
HWND GetDiscMakerTabSurface();

// The image the burn button writes: "<disc name>.iso" in the disc
// project's folder, or the installation's "DiscImageFolder" when set.
std::string DiscImagePath();
// The burn button: 0 when the disc's folder and image were written, else
// the module's failure number (the user was told).
int BurnDiscFromEditTab();
// "Disco JPEG": the disc's movies' pictures on a JPEG disc through the
// module; 0 when the burning program got them.
int BurnJpegDiscFromEditTab();
// "Album Online": the disc's movies uploaded to the online album through
// the module; 0 when the album took them.
int UploadDiscFromEditTab();
// "Modifica menu": the disc's menu, as the module builds it, opened in
// the editor as the menu the user edits, which the disc's burn takes; 0
// when it is shown.
int EditDiscMenuFromEditTab();
// "Aggiungi backup al progetto": whether the disc's burn puts a backup of
// its projects onto the disc, which a restore or editing on the disc reads.
bool DiscCarriesBackup();
bool SetDiscCarriesBackup(bool on);
// The first optical drive whose disc carries a backup of its projects
// (Content.plv in its root), by its letter; 0 for none.
char DriveWithDiscBackup();
// "Modifica su disco": the projects of that disc restored for editing
// through the module, or, while they are, thrown away again ("Fine
// modifica su disco"); 0 when the module's step was done.
int EditOnDiscFromEditTab();
