// The style wizard's "Impostazioni": a fader sets the effect intensity of
// the chosen style, and a list with check boxes switches the entries whose
// intensity window holds the fader's value on or off. The entries change
// in place; Cancel gives them back the flags they had when it opened.
#pragma once

#include "gui/controls/Fader.h"
#include "gui/controls/ListCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "stylewizard/VideoStyles.h"

#include <cstdint>

class CEffectTuningDlg : public CZQPako_BeautyDialog, public CZQ_FaderListener {
public:
    explicit CEffectTuningDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int flags) override;

    // Lists the entries inside the fader's intensity window; first: a new
    // list (with the scene item when the scene option is on).
    void FillList(bool first);
    // The entries' active bits, the scene item and the first and last
    // switches from the list's checks.
    void ReadChecks();

    VideoStyleListEntry* style = nullptr;
    int32_t intensity = 50;
    bool firstEnabled = false;
    bool lastEnabled = false;
    bool sceneOption = true;
    bool sceneChecked = true;
    int32_t listMode = 2;

    CZQ_ListCtrl list;
    CZQ_Fader fader;

protected:
    void OnSelectAll();
    void OnSelectNone();
    LRESULT OnRefill(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int FindItem(const char* text) const;
    void CheckAll(bool checked);
};
