#include "shell/AboutBundle.h"

#include "ResourceIds.h"
#include "core/ProgramLaunch.h"
#include "core/ProgramVersion.h"
#include "projectfiles/MovieProject.h"
#include "platform/mfc/WinApp.h"
#include "shell/SaveSampleBase.h"

namespace {

constexpr UINT kVersionText = 3526; // "Versione %s"
constexpr UINT kTitleText = 5533;   // "Informazioni su %s"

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

BEGIN_MESSAGE_MAP(CAboutBundle, CZQPako_BeautyDialog)
    ON_CONTROL_RANGE(STN_CLICKED, IDC_BUNDLE_SUPPORT_SITE, IDC_BUNDLE_SUPPLIER_SITE, OnLinkClicked)
END_MESSAGE_MAP()

CAboutBundle::CAboutBundle(UINT templateId, CWnd* parent) : CZQPako_BeautyDialog(templateId, parent) {}

BOOL CAboutBundle::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout("CAboutBundle.ini", false))
        return TRUE;
    (void)SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    if (CWnd* main = AfxGetMainWnd(); main && main != this)
        CenterWindow(main);
    SetControlText(this, IDC_BUNDLE_INFO_MAIL, kMakerInfoMail);
    SetControlText(this, IDC_BUNDLE_SECOND_MAIL, kMakerSecondMail);
    SetControlText(this, IDC_BUNDLE_SUPPLIER_SITE, kBurnerSupplierSite);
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
    case IDC_BUNDLE_SUPPORT_SITE: return ControlText(this, IDC_BUNDLE_SUPPORT_SITE);
    default: return {};
    }
}

// Web addresses go to the browser; the program's own mail addresses to the
// desktop's mail program.
void CAboutBundle::OnLinkClicked(UINT controlId)
{
    const std::string link = LinkOf(int(controlId));
    if (link.rfind("mailto:", 0) == 0)
        (void)SpawnProgram({"xdg-email", link.substr(7)});
    else
        (void)OpenWebAddress(link.c_str());
}

void ShowAboutBox()
{
    CAboutBundle about(kAboutBundleTemplate, nullptr);
    about.DoModal();
}
