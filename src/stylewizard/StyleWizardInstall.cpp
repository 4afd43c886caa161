#include "stylewizard/StyleWizardInstall.h"

#include "model/TitleServices.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/VideoStyleWizard.h"
#include "video/TransitionInfo.h"

namespace {

void RefreshStyleMusicShortcut(const char*) { EnsureStyleMusicShortcut(); }

void OpenCadrelle(ProjektInfo* project) { (void)OpenVideoStyleWizard(project, nullptr, nullptr, 0); }

void RefitLaidCompanion(ProjektInfo* project, PlayListEntry* object, const char* file, bool before)
{
    CTransitionInfo transition;
    transition.SetType(CTransitionInfo::kNone, file);
    RefitCompanionObject(project, object, transition, before);
}

} // namespace

void InstallStyleWizardServices()
{
    GetTitleServices().RefreshStyleMusicShortcut = &RefreshStyleMusicShortcut;
    GetTitleServices().IsTimeCodeWindowVisible = &IsTimeCodeWindowVisible;
    GetTitleServices().OpenCadrelle = &OpenCadrelle;
    GetTitleServices().GetPrecedingTransitionLength = &GetCompanionTransitionLength;
    GetTitleServices().RefreshTransitionCompanion = &RefreshTransitionCompanion;
    GetTitleServices().RefitTransitionCompanion = &RefitLaidCompanion;
}

void RemoveStyleWizardServices()
{
    GetTitleServices().RefreshStyleMusicShortcut = nullptr;
    GetTitleServices().IsTimeCodeWindowVisible = nullptr;
    GetTitleServices().OpenCadrelle = nullptr;
    GetTitleServices().GetPrecedingTransitionLength = nullptr;
    GetTitleServices().RefreshTransitionCompanion = nullptr;
    GetTitleServices().RefitTransitionCompanion = nullptr;
    FreeAllStyles();
}
