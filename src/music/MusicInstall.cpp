#include "music/MusicInstall.h"

#include "music/EmotionDialog.h"
#include "music/SmartPreviewRange.h"

#include "listeners/MusicServices.h"

void InstallMusicServices()
{
    GetMusicServices().OpenBarcadonDialog = [](ProjektInfo* project) { OpenEmotionGenerator(project); };
    GetMusicServices().CreateSmartPreviewRange = &CreateSmartPreviewRange;
}

void RemoveMusicServices()
{
    EmotionDialogClose();
    GetMusicServices().OpenBarcadonDialog = nullptr;
    GetMusicServices().CreateSmartPreviewRange = nullptr;
    DeleteSmartPreviewRange();
}
