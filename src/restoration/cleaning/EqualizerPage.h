// "Equalizzatore", the second page of the audio cleaning dialog: the ten
// bands of the graphic equalizer, each a fader, a value edit and its centre
// frequency, with presets and a link that moves a dragged band's two
// neighbours by half as much.
#pragma once

#include "restoration/cleaning/CleaningPage.h"
#include "restoration/cleaning/DspComboBox.h"

#include "gui/controls/Edit.h"
#include "gui/controls/Fader.h"
#include "platform/mfc/StandardControls.h"

#include <array>

struct EqualizerBandControl {
    int fader, edit, label;
};
extern const std::array<EqualizerBandControl, 10> EqualizerBandControls;

class CACEqualizer : public CAudioCleaningPage, public CZQ_EditListener {
public:
    static constexpr int kBands = 10;
    explicit CACEqualizer(CWnd* owner);

    BOOL OnInitDialog() override;
    void SetEffect(CAudioEffect* equalizer);
    void OnEditValueUpdated(const CZQ_Sender& sender) override;

    CAudioEffect* m_pEqualizer = nullptr;
    int32_t m_nAnchorBand = -1;
    std::array<long, 3> m_nAnchorPos{};
    std::array<CZQ_Fader, kBands> m_Faders;
    std::array<CZQ_Edit, kBands> m_Edits;
    CDsp_ComboBox m_PresetCombo;
    CButton m_BoxOn, m_BoxLink;

    void OnPresetSelected();
    void UpdatePresetCombo();

protected:
    void UpdateBands();
    void OnOnBox() { ApplyOnOffBox(m_pEqualizer, m_BoxOn); }
    void OnReset();
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ShowBand(int band);
    void MoveBand(int band, long position);
    // Set while the page writes a band edit: its text change is no typing.
    bool m_bWritingEdit = false;
};

// The band's centre frequency as its label shows it: "800", "1K", "16K".
std::string EqualizerBandLabel(float hertz);
