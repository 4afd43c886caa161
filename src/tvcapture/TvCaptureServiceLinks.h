// Fills the entries of the TV capture services that the layers below call:
// the user's country norm, the screen saver and the reported DirectX level.
#pragma once

void InstallTvCaptureServices();
void RemoveTvCaptureServices();
