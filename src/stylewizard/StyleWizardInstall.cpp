#include "stylewizard/StyleWizardInstall.h"

#include "model/TitleServices.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleQueries.h"

namespace {

void RefreshStyleMusicShortcut(const char*) { EnsureStyleMusicShortcut(); }

} // namespace

void InstallStyleWizardServices()
{
    GetTitleServices().RefreshStyleMusicShortcut = &RefreshStyleMusicShortcut;
    GetTitleServices().IsTimeCodeWindowVisible = &IsTimeCodeWindowVisible;
}

void RemoveStyleWizardServices()
{
    GetTitleServices().RefreshStyleMusicShortcut = nullptr;
    GetTitleServices().IsTimeCodeWindowVisible = nullptr;
    FreeAllStyles();
}
