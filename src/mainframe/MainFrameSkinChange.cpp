// The skin-change commands of the menus: the two designs, and the skins a
// later installation adds. The choice is stored and the program starts
// again with it; without the restart program it takes effect at the next
// start.
#include "mainframe/MainFrame.h"
#include "mainframe/ProgramRestart.h"

#include "core/StringTable.h"
#include "core/UsageCounterServices.h"
#include "gui/dialogs/SkinFiles.h"
#include "model/Projekt.h"
#include "shell/ButtonTexts.h"
#include "shell/NewProjectDocument.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/Tev4Doc.h"

#include <algorithm>

namespace {

constexpr UINT kSkinChangeHint = 8160;
constexpr UINT kSaveBeforeChange = 5971;
constexpr UINT kSaveAndChange = 5972;
constexpr UINT kChangeWithoutSaving = 8065;
constexpr UINT kCancel = 1583;
constexpr UINT kSkinAtNextStart = 8161;
constexpr int kLastSkin = 20;

template <typename Visit>
void ForEachProjectDocument(Visit visit)
{
    if (CDocTemplate* projects = GetProjectDocTemplate())
        for (POSITION p = projects->GetFirstDocPosition(); p;)
            if (auto* document = static_cast<CTev4Doc*>(projects->GetNextDoc(p)); document && document->GetProject())
                visit(*document);
}

bool AnyProjectChanged()
{
    bool changed = false;
    ForEachProjectDocument([&](CTev4Doc& document) { changed |= document.GetProject()->pi_ChangeCount != 0; });
    return changed;
}

} // namespace

int CMainFrame::GetChosenSkinNumber() { return SaveSampleBase.MainframeSkinIndex; }

void CMainFrame::OnSkinChange(UINT id)
{
    if (!AnyProjectChanged()) {
        ShowFlexMessage(StringTableText(kSkinChangeHint).c_str(), IDS_OK, true, "SkinChangeHint", this,
                        MB_ICONINFORMATION);
    } else {
        // A, C, B from the left: save, change without saving, cancel.
        const int answer = AskThreeButtonsId(kSaveBeforeChange, kSaveAndChange, kCancel, kChangeWithoutSaving, this);
        if (answer == 2)
            return;
        // The change starts over from the record and import screen.
        m_commands.SetMainScreenMode(kRecordScreen, 1);
        bool saved = true;
        ForEachProjectDocument([&](CTev4Doc& document) {
            if (answer == 1 && document.GetProject()->pi_ChangeCount != 0)
                saved = saved && document.DoFileSave();
            else if (answer == 5)
                SetProjektChangeCount(document.GetProject(), 0);
        });
        if (!saved)
            return;
    }
    const int number = std::clamp(static_cast<int>(id) - static_cast<int>(kFirstSkinCommand), 0, kLastSkin);
    if (number == GetChosenSkinNumber())
        return;
    const std::string entry = StringTableText(id);
    if (const size_t lineBreak = entry.find('\n'); lineBreak != std::string::npos && lineBreak + 1 < entry.size())
        GetUsageCounterServices().CountUse(entry.c_str() + lineBreak + 1, "MAINFRAME_SKINS", 0, 1, 1);
    // The program ini takes the number at exit; the pictures change when
    // the program starts again, at once through the restart program when
    // it runs.
    SaveSampleBase.MainframeSkinIndex = number;
    if (!RestartProgram({}, 0))
        ShowFlexMessage(StringTableText(kSkinAtNextStart).c_str(), IDS_OK, false, nullptr, this, MB_ICONINFORMATION);
}

void CMainFrame::OnUpdateSkinChange(CCmdUI* item)
{
    const int chosen = std::min(GetChosenSkinNumber(), kLastSkin);
    item->SetCheck(item->m_nID == kFirstSkinCommand + static_cast<UINT>(std::max(chosen, 0)));
    // Only the skins whose pictures exist are offered.
    item->Enable(static_cast<int>(item->m_nID - kFirstSkinCommand) < CountSkins());
}
