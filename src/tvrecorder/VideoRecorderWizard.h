// "Assistente al videoregistratore": offered when the recorder runs with a
// tuner that has no channels yet. The user takes a channel list prepared for
// the region or satellite, or starts a channel search on a signal source;
// the recorder then shows its channel list and loads the list or starts the
// search.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"

#include <cstdint>

class CRecorder;

// Which of the wizard's texts, combos and buttons show for a network kind
// (0 analog, else the digital tuner's network type).
struct RecorderWizardControls {
    bool regionText, satelliteText, presetButton, presetCombo, analogSearchText, searchCombo, channelListText;
};
RecorderWizardControls RecorderWizardControlsFor(int32_t networkKind);

class CVideoRecorderWizard : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    explicit CVideoRecorderWizard(CRecorder* recorder);

    CRecorder* m_pRecorder;
    int m_nPresetList = 0;
    int m_nSearchSource = 0;
    bool m_bSearch = true;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int SelectedItemData(UINT comboId) const;
    void OnUsePresetList();
    void OnSearchChannels();
    int32_t m_nNetworkKind = 0;
};

// Shows the wizard when the recorder's tuner has no usable channel on the
// TV page, and applies the user's choice to the channel list.
void RunRecorderWizardIfNeeded(CRecorder* recorder);
