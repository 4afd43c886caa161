// Fills the entries of the TV capture services that the layers below call:
// the user's country norm, the screen saver, the reported DirectX level,
// the stored sample rates of a capture controller and the deletion of the
// capture settings.
#pragma once

void InstallTvCaptureServices();
void RemoveTvCaptureServices();
