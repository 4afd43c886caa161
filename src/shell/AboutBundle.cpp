/*
 * Builds the about box and runs it modally. OnInitDialog writes the address texts first, then
 * turns the controls present into links, and last fills in the version, product name and window
 * title. LinkOf gives each link its target, and the support site's target is read back from the
 * dialog itself.
 */
#include "shell/AboutBundle.h"

#include "ResourceIds.h"
#include "core/ProgramVersion.h"
#include "projectfiles/MovieProject.h"
#include "platform/mfc/WinApp.h"
#include "shell/SaveSampleBase.h"

#include <iterator>

namespace {

constexpr UINT kVersionText = 3526; // "Versione %s"
constexpr UINT kTitleText = 5533;   // "Informazioni su %s"

// A template without the control is accepted and the text is dropped.
void SetControlText(CWnd* dialog, int id, const std::string& text)
{
    if (CWnd* control = dialog->GetDlgItem(id))
        control->SetWindowText(text.c_str());
}

std::string ControlText(const CWnd* dialog, int id)
{
    CString text;
    if (CWnd* control = dialog->GetDlgItem(id))
        control->GetWindowText(text);
    return text.GetString();
}

} // namespace

CAboutBundle::CAboutBundle(UINT templateId, CWnd* parent) : CZQPako_BeautyDialog(templateId, parent) {}

BOOL CAboutBundle::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout("CAboutBundle.ini", false))
        return TRUE;
    (void)SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    // The dialog can itself be what AfxGetMainWnd returns, and it must not be centred on itself.
    if (CWnd* main = AfxGetMainWnd(); main && main != this)
        CenterWindow(main);
    // These texts have to be in place before the links are bound below, because the links keep the
    // window text they find.
    SetControlText(this, IDC_BUNDLE_INFO_MAIL, kMakerInfoMail);
    SetControlText(this, IDC_BUNDLE_SECOND_MAIL, kMakerSecondMail);
    SetControlText(this, IDC_BUNDLE_SUPPLIER_SITE, kBurnerSupplierSite);
    // Each link keeps the text it shows and opens its address on a click.
    const int linkIds[] = {IDC_BUNDLE_MAKER, IDC_BUNDLE_INFO_MAIL, IDC_BUNDLE_SECOND_MAIL, IDC_BUNDLE_SUPPLIER_SITE,
                           IDC_BUNDLE_SUPPORT_SITE};
    // The index ties each id to its slot in m_links, so the two arrays must keep the same length.
    // A missing control leaves its slot unused.
    for (size_t i = 0; i < std::size(linkIds); ++i) {
        if (!GetDlgItem(linkIds[i]))
            continue;
        m_links[i].SetFlags(URL_KEEP_WINDOW_TEXT);
        m_links[i].SetUrl(LinkOf(linkIds[i]).c_str());
        m_links[i].SubclassDlgItem(UINT(linkIds[i]), this);
    }
    SetControlText(this, IDC_BUNDLE_VERSION, FormatProjectFileText(kVersionText, GetProductVersion().c_str()));
    const std::string name = SaveSampleBase.ProgName;
    SetControlText(this, IDC_BUNDLE_PRODUCT, name);
    SetWindowText(FormatProjectFileText(kTitleText, name.c_str()).c_str());
    return TRUE;
}

std::string CAboutBundle::LinkOf(int controlId) const
{
    switch (controlId) {
    case IDC_BUNDLE_MAKER: return kMakerSite;
    case IDC_BUNDLE_INFO_MAIL: return std::string("mailto:") + kMakerInfoMail;
    case IDC_BUNDLE_SECOND_MAIL: return std::string("mailto:") + kMakerSecondMail;
    case IDC_BUNDLE_SUPPLIER_SITE: return kBurnerSupplierSite;
    // This address has no constant: whatever text the control shows is opened, and a missing
    // control gives an empty address.
    case IDC_BUNDLE_SUPPORT_SITE: return ControlText(this, IDC_BUNDLE_SUPPORT_SITE);
    default: return {};
    }
}

void ShowAboutBox()
{
    // DoModal returns only after the box has closed, so the local object and the links it holds
    // outlive their windows.
    CAboutBundle about(kAboutBundleTemplate, nullptr);
    about.DoModal();
}
