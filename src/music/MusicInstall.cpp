#include "music/MusicInstall.h"

#include "music/EmotionDialog.h"

#include "listeners/MusicServices.h"

void InstallMusicServices()
{
    GetMusicServices().OpenBarcadonDialog = [](ProjektInfo* project) { OpenEmotionGenerator(project); };
}

void RemoveMusicServices()
{
    EmotionDialogClose();
    GetMusicServices().OpenBarcadonDialog = nullptr;
}
