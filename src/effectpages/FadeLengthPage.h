// The fade length page beside the explorer list: the length of the
// transition between the selected object and the one before it on its
// track, the length dialog of that previous object and the removal of the
// transition.
#pragma once

#include "effectpages/ContainedPage.h"
#include "effectpages/ValueEdits.h"

class CEasyFx_LengthEditDialog : public CEasyFx_ContainedPage {
public:
    CEasyFx_LengthEditDialog();
    ~CEasyFx_LengthEditDialog() override;

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void SetObject(ProjektInfo* project, PlayListEntry* object, int flag) override;
    void UpdateControls() override;
    // A transition that moved the previous object's end inside this one.
    void ObjectTransitionInserted(ProjektInfo* project, PlayListEntry* object) override;

    // The object before the page's on its track; null for the first.
    PlayListEntry* GetPreviousObject() const;
    void OnPreviousLengthDialog();
    void OnReset();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool CanHaveFade() const;

    CEasyFx_LengthEdit m_lengthEdit{CEasyFx_LengthEdit::TRANSITION_LENGTH};
};
