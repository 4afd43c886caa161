#include "titles/TitlesInstall.h"

#include "model/TitleServices.h"
#include "titles/TitleText.h"

namespace {

void RescaleOldTitleFonts(PlayListEntry* title, ProjektInfo*) { ScaleTitleFontsForDpi(title); }

} // namespace

void InstallTitleServices() { GetTitleServices().RescaleOldTitleFonts = &RescaleOldTitleFonts; }

void RemoveTitleServices()
{
    GetTitleServices().RescaleOldTitleFonts = nullptr;
    DestroyTitleRichEdit();
}
