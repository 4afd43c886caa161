#include "titles/TitlesInstall.h"

#include "model/TitleServices.h"
#include "pictures/VideoTitleServices.h"
#include "titles/TitleRender.h"
#include "titles/TitleText.h"

namespace {

void RescaleOldTitleFonts(PlayListEntry* title, ProjektInfo*) { ScaleTitleFontsForDpi(title); }

} // namespace

void InstallTitleServices()
{
    GetTitleServices().RescaleOldTitleFonts = &RescaleOldTitleFonts;
    GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
}

void RemoveTitleServices()
{
    GetTitleServices().RescaleOldTitleFonts = nullptr;
    GetVideoTitleServices().CreateTitleFrame = nullptr;
    DestroyTitleRichEdit();
}
