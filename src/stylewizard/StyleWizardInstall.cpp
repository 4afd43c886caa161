#include "stylewizard/StyleWizardInstall.h"

#include "model/TitleServices.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/VideoStyleWizard.h"

namespace {

void RefreshStyleMusicShortcut(const char*) { EnsureStyleMusicShortcut(); }

void OpenCadrelle(ProjektInfo* project) { (void)OpenVideoStyleWizard(project, nullptr, nullptr, 0); }

} // namespace

void InstallStyleWizardServices()
{
    GetTitleServices().RefreshStyleMusicShortcut = &RefreshStyleMusicShortcut;
    GetTitleServices().IsTimeCodeWindowVisible = &IsTimeCodeWindowVisible;
    GetTitleServices().OpenCadrelle = &OpenCadrelle;
    GetTitleServices().GetPrecedingTransitionLength = &GetCompanionTransitionLength;
    GetTitleServices().RefreshTransitionCompanion = &RefreshTransitionCompanion;
}

void RemoveStyleWizardServices()
{
    GetTitleServices().RefreshStyleMusicShortcut = nullptr;
    GetTitleServices().IsTimeCodeWindowVisible = nullptr;
    GetTitleServices().OpenCadrelle = nullptr;
    GetTitleServices().GetPrecedingTransitionLength = nullptr;
    GetTitleServices().RefreshTransitionCompanion = nullptr;
    FreeAllStyles();
}
