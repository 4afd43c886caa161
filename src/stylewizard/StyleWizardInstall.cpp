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

void ApplyLaidCompanion(ProjektInfo* project, PlayListEntry* object, const char* file, bool before)
{
    CTransitionInfo transition;
    transition.SetType(CTransitionInfo::kNone, file);
    LoadCompanionEffect(object, file);
    RefitCompanionObject(project, object, transition, before);
}

bool TakeCompanionObjects(ProjektInfo* project, PlayListEntry* target, const char* file, PlayListEntry* const* objects,
                          int32_t count)
{
    if (!HasCompanionFile(file, true))
        return false;
    TransferCompanionCurves(project, target, objects, count);
    return true;
}

} // namespace

void InstallStyleWizardServices()
{
    GetTitleServices().RefreshStyleMusicShortcut = &RefreshStyleMusicShortcut;
    GetTitleServices().IsTimeCodeWindowVisible = &IsTimeCodeWindowVisible;
    GetTitleServices().UpdateTitleEditorPosition = &UpdateStyleWizardTimeCode;
    GetTitleServices().OpenCadrelle = &OpenCadrelle;
    GetTitleServices().GetPrecedingTransitionLength = &GetCompanionTransitionLength;
    GetTitleServices().RefreshTransitionCompanion = &RefreshTransitionCompanion;
    GetTitleServices().ApplyTransitionCompanion = &ApplyLaidCompanion;
    GetTitleServices().TakeCompanionObjects = &TakeCompanionObjects;
    GetTitleServices().IsObjectInStyleScope = &IsObjectInStyleScope;
    GetTitleServices().GetStylePreviewWindow = &GetStylePreviewWindow;
    GetTitleServices().GetStyleElementName = &GetStyleElementName;
}

void RemoveStyleWizardServices()
{
    GetTitleServices().RefreshStyleMusicShortcut = nullptr;
    GetTitleServices().IsTimeCodeWindowVisible = nullptr;
    GetTitleServices().UpdateTitleEditorPosition = nullptr;
    GetTitleServices().OpenCadrelle = nullptr;
    GetTitleServices().GetPrecedingTransitionLength = nullptr;
    GetTitleServices().RefreshTransitionCompanion = nullptr;
    GetTitleServices().ApplyTransitionCompanion = nullptr;
    GetTitleServices().TakeCompanionObjects = nullptr;
    GetTitleServices().IsObjectInStyleScope = nullptr;
    GetTitleServices().GetStylePreviewWindow = nullptr;
    GetTitleServices().GetStyleElementName = nullptr;
    FreeAllStyles();
}
