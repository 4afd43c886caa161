// What the pictures and frame cache provide to the layers below them:
// dropping and flushing cached frames, the frame cache's play mode, the
// picture cache flags and the video processing flag word. Start-up calls
// these.
#pragma once

void InstallPictureServices();
void RemovePictureServices();
