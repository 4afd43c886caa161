// The art filters page: erosion, dilation, relief, colouring and
// substitution rows; two stepped faders that each switch on one effect of a
// group ("Sposta:" false colours and inversion, "Quantizza:" three levels);
// a contour switch with four kinds of contour.
#pragma once

#include "effectpages/VideoFxBase.h"
#include "gui/controls/Fader.h"

#include <vector>

// A stepped fader's position for its group: the last effect of the group
// that is on, counted from 1; 0 when none is.
int SteppedPosition(const PlayListEntry* object, const std::vector<int32_t>& group);
// Switches the group's effect at the position on (1 = first) and every
// other off; 0 switches all off.
void SetSteppedPosition(PlayListEntry* object, const std::vector<int32_t>& group, long position);

class CEasyFxArtFiltersPage : public CEasyFx_Base_VideoFx {
public:
    CEasyFxArtFiltersPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void CreateSliderRows() override;
    void UpdateControls() override;
    void CreateItemMap() override;
    void CollectEffectIds() override;
    void OnCopiedToObject(PlayListEntry* target) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnContourSwitch();
    void OnContourKind();
    void OnReset();

    CZQ_Fader& GetMoveFader() { return m_moveFader; }
    CZQ_Fader& GetQuantiseFader() { return m_quantiseFader; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Each contour kind on while its radio is checked and the switch is on
    // (or a radio was clicked).
    void ApplyContour(bool radioClicked);
    void RedrawFrame();

    CZQ_Fader m_quantiseFader;
    CZQ_Fader m_moveFader;
    std::vector<int32_t> m_quantiseList;
    std::vector<int32_t> m_moveList;
};
