// The music tools' part of the program: the document's "Barcadon..." command
// opens the emotion generator.
#pragma once

void InstallMusicServices();
void RemoveMusicServices();
