// The movie effect settings' own pages: brightness and contrast with the
// colour compression of the whole movie, and the colours without the
// automatic balance.
#pragma once

#include "effectpages/cleaning/CleaningPages.h"

// The check of the colour compression.
constexpr int kColorCompressionCheck = 2209;

class CMasterBrightnessContrast : public CVCBrightnessContrast {
public:
    CMasterBrightnessContrast();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnReset() override;
    // The check writes the movie's colour compression.
    void OnColorCompression();

protected:
    std::vector<NamedControl> NamedControls() override;
    bool OnButton(int id) override;
    // Enter and Escape end the whole dialog, not the page.
    void OnOK() override;
    void OnCancel() override;

private:
    int m_colorCompression = 0;
};

class CMasterColors : public CVCColors {
public:
    CMasterColors();
    BOOL OnInitDialog() override;
};
