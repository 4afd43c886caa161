// What the project files provide to the layers below them: the import
// layer's sample-project loader, the project files opened by their kind, the
// model's saves, and the readers and writers of tracks, objects and media
// files. Start-up calls them after media import's.
#pragma once

void InstallProjectFileServices();
void RemoveProjectFileServices();
