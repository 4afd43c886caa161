// The narrow row above the effect pages: the selected object's name and
// length, stepping to the previous or next video or picture object, the
// object length dialog, the document's effect commands in a menu and
// "Applica a tutti", which hands the visible effect page's settings to all
// (or all selected) objects.
#pragma once

#include "effectpages/NonModalObjectDialog.h"
#include "effectpages/ValueEdits.h"
#include "settings/BasePrevNextDialog.h"

class CEasyFx_PrevNextRow : public CBasePrevNextDialog<CNonModalObjectDialog> {
public:
    CEasyFx_PrevNextRow();
    ~CEasyFx_PrevNextRow() override;

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    // The page's object changed: a fresh stepping context without undo
    // mark, multiple selection or record of visited objects.
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    // After a step or a new context: the buttons, the length and the name.
    BOOL RememberCurrentObject(PlayListEntry* left) override;
    void UpdateControls() override;
    BOOL InitSelection(ProjektInfo* project, PlayListEntry* object, uint32_t mediaMask, uint32_t flags,
                       std::set<PlayListEntry*>* edited) override;
    void ObjectRemoved(ProjektInfo* project, PlayListEntry* object) override;

    void OnApplyToAll();
    void OnObjectLengthDialog();
    void OnHideEffectsOverview();
    void OnShowEffectsOverview();
    void OnEffectsMenu();

    const PrevNextState& GetStepping() const { return m_prevNext; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The row's object is a video, picture or title object of an arrangement.
    bool IsUsable() const;
    void ShowControl(UINT id, bool show);

    CEasyFx_LengthEdit m_lengthEdit{CEasyFx_LengthEdit::OBJECT_LENGTH};
};
