// The LNB configuration dialog of a satellite tuner: the oscillator and
// switch frequencies of the LNB, the spectral inversion, and the satellites
// a second, third and fourth LNB of a multi-LNB set-up receive.
#pragma once

#include "gui/controls/ComboBox.h"
#include "gui/controls/Edit.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <array>

class CDVBCaptureController;

class CBDAAdvanced : public CZQPako_BeautyDialog {
public:
    static constexpr UINT kTemplate = 5143;
    static constexpr int kExtraLnbs = 3;

    CBDAAdvanced(CWnd* parent, CDVBCaptureController* controller);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnLnbCheck(UINT id);
    void OnSatelliteChosen(UINT id);

    int m_highOscillator = 10600000;
    int m_switchFrequency = 11700000;
    int m_lowOscillator = 9750000;
    // The second, third and fourth LNB: the satellite's index in the network list and whether it is used.
    std::array<int, kExtraLnbs> m_satellite{-1, -1, -1};
    std::array<int, kExtraLnbs> m_useLnb{};

protected:
    DECLARE_MESSAGE_MAP()

private:
    int LnbOfControl(UINT id) const;

    CDVBCaptureController* m_controller;
    CZQ_Edit m_highEdit, m_switchEdit, m_lowEdit;
    CZQ_ComboBox m_inversion;
    std::array<CZQ_ComboBox, kExtraLnbs> m_satelliteCombos;
    std::array<CZQ_UniButton, kExtraLnbs> m_lnbChecks;
    CZQ_UniButton m_ok, m_cancel;
};

// Control ids of the LNB configuration dialog.
enum BdaAdvancedControl : int {
    IDC_LNB_HIGH_OSCILLATOR = 209,
    IDC_LNB_SWITCH = 210,
    IDC_LNB_LOW_OSCILLATOR = 212,
    IDC_LNB_INVERSION = 821,
    IDC_LNB_USE_SECOND = 5475,
    IDC_LNB_USE_THIRD = 5477,
    IDC_LNB_USE_FOURTH = 5478,
    IDC_LNB_SATELLITE_SECOND = 5473,
    IDC_LNB_SATELLITE_THIRD = 818,
    IDC_LNB_SATELLITE_FOURTH = 820,
};
