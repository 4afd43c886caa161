// The about box: product name and version, the maker's notices and the
// links to the maker's site, its e-mail addresses and the disc-burning
// component's supplier.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "transport/controls/HyperlinkStatic.h"

#include <string>

constexpr UINT kAboutBundleTemplate = 1456;

// The addresses behind the links.
constexpr const char* kMakerSite = "https://www.orvex.example/";
constexpr const char* kMakerInfoMail = "info@orvex.example";
constexpr const char* kMakerSecondMail = "service@orvex.example";
constexpr const char* kBurnerSupplierSite = "https://www.discburning.example/";

class CAboutBundle : public CZQPako_BeautyDialog {
public:
    explicit CAboutBundle(UINT templateId = kAboutBundleTemplate, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // The address a link control opens, empty for other controls.
    std::string LinkOf(int controlId) const;

private:
    // The maker, the two mail addresses, the supplier and the support site,
    // each bound when the template has it.
    CStaticUrl m_links[5];
};

// The application's About command.
void ShowAboutBox();
