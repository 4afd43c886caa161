/*
 * Fills the title layer's service table with the style wizard's functions and empties it again, so
 * code holding only the table can open the wizard, apply a style or ask about companion files.
 * Where the shape of an entry differs from the wizard's own function, a small adapter in the
 * unnamed namespace sits between; the other entries point straight at the wizard.
 * RemoveStyleWizardServices has to null the same entries that InstallStyleWizardServices sets, so
 * a new entry belongs in both.
 */
#include "stylewizard/StyleWizardInstall.h"

#include "model/TitleServices.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRun.h"
#include "stylewizard/VideoStyleWizard.h"
#include "video/TransitionInfo.h"

namespace {

void RefreshStyleMusicShortcut(const char*) { EnsureStyleMusicShortcut(); }

void OpenCadrelle(ProjektInfo* project) { (void)OpenVideoStyleWizard(project, nullptr, nullptr, 0); }

// The result comes from the list after the scan, not from the scan itself: styles loaded earlier
// count too, and false means that there is none to offer.
bool LoadVideoStyles(ProjektInfo* project)
{
    (void)ScanStyleFolders(project, GetStyleRoot().c_str(), 0);
    return !GetStyleList().empty();
}

void GetVideoStyleNames(std::vector<std::string>* names) { GetSortedStyles(names, nullptr, nullptr); }

// The wizard in its automatic mode, without music, intro or outro, over the
// given range.
int ApplyVideoStyleToRange(ProjektInfo* project, const char* style, int32_t start, int32_t end)
{
    // The automatic mode runs and closes without the user. The other three bits keep music, intro
    // and outro out of a range inside a longer movie.
    constexpr uint32_t kRangeStyleMode = VSW_MODE_AUTOMATIC | VSW_MODE_NO_MUSIC | VSW_MODE_NO_INTRO | VSW_MODE_NO_OUTRO;
    StyleWizardParams request;
    // A null name becomes an empty one, since a std::string must not be assigned from a null
    // pointer.
    request.style = style ? style : "";
    // The wizard takes the two as a range only when both are 0 or more.
    request.rangeStart = start;
    request.rangeEnd = end;
    return OpenVideoStyleWizard(project, &request, nullptr, kRangeStyleMode);
}

void ApplyLaidCompanion(ProjektInfo* project, PlayListEntry* object, const char* file, bool before)
{
    // The transition carries no type of its own, only the file name, for the refit that follows
    // the loading of the effect.
    CTransitionInfo transition;
    transition.SetType(CTransitionInfo::kNone, file);
    LoadCompanionEffect(object, file);
    RefitCompanionObject(project, object, transition, before);
}

// Returns false before touching the target when the file has no companion, so the caller can tell
// that no curves were moved.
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
    GetTitleServices().LoadVideoStyles = &LoadVideoStyles;
    GetTitleServices().GetVideoStyleNames = &GetVideoStyleNames;
    GetTitleServices().ApplyVideoStyleToRange = &ApplyVideoStyleToRange;
    GetTitleServices().IsStyleEffectFile = &IsStyleEffectFile;
    GetTitleServices().HasCompanionFile = &HasCompanionFile;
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
    GetTitleServices().LoadVideoStyles = nullptr;
    GetTitleServices().GetVideoStyleNames = nullptr;
    GetTitleServices().ApplyVideoStyleToRange = nullptr;
    GetTitleServices().IsStyleEffectFile = nullptr;
    GetTitleServices().HasCompanionFile = nullptr;
    // Freed last, when the table no longer leads to functions that use the styles.
    FreeAllStyles();
}
