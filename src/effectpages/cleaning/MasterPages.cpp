/*
 * Adapts two cleaning pages for use as tabs of a movie-wide effect dialog. The brightness page
 * gains a check whose state is read from the project's first master object at set-up and goes back
 * through the cleaning dialog's SetEffectFromControl, followed by a preview refresh. The colours
 * page runs its base set-up and then hides one control.
 */
#include "effectpages/cleaning/MasterPages.h"

#include "effectpages/cleaning/CleaningDialog.h"
#include "effectpages/cleaning/CleaningIds.h"

#include "model/EffectValues.h"
#include "model/Queries.h"
#include "platform/mfc/FrameworkIds.h"
#include "ResourceIds.h"

using namespace cleaning;

CMasterBrightnessContrast::CMasterBrightnessContrast()
    : CVCBrightnessContrast(IDD_VC_MASTER_BRIGHTNESS, "CMasterBrightnessContrast.ini")
{
}

std::vector<CCleaningPage::NamedControl> CMasterBrightnessContrast::NamedControls()
{
    std::vector<NamedControl> controls = CVCBrightnessContrast::NamedControls();
    controls.push_back({"IDC_ON_YUV_COMPUTING", kColorCompressionCheck, nullptr});
    controls.push_back({"IDC_STATIC_TEXT", 4804, nullptr});
    controls.push_back({"IDC_HSEPERATOR4", 4805, nullptr});
    return controls;
}

BOOL CMasterBrightnessContrast::OnInitDialog()
{
    if (!CVCBrightnessContrast::OnInitDialog())
        return FALSE;
    if (CVideoCleaningDlg* dialog = GetCleaningDialog(this)) {
        PlayListEntry* master = GetFirstMasterObject(dialog->Project());
        // A project without a master object counts as compression off, so the check starts
        // cleared.
        m_colorCompression = master && SFXIsActive(master, FX_COLOR_COMPRESSION) ? 1 : 0;
        UpdateData(FALSE);
    }
    return TRUE;
}

void CMasterBrightnessContrast::DoDataExchange(CDataExchange* dx)
{
    CVCBrightnessContrast::DoDataExchange(dx);
    if (HasControl(kColorCompressionCheck))
        DDX_Check(dx, kColorCompressionCheck, m_colorCompression);
}

bool CMasterBrightnessContrast::OnButton(int id)
{
    if (id == kColorCompressionCheck) {
        OnColorCompression();
        return true;
    }
    return CVCBrightnessContrast::OnButton(id);
}

void CMasterBrightnessContrast::OnColorCompression()
{
    UpdateData(TRUE);
    if (CVideoCleaningDlg* dialog = GetCleaningDialog(this)) {
        dialog->SetEffectFromControl(nullptr, FX_COLOR_COMPRESSION, m_colorCompression, CleaningSource::Edit);
        dialog->RefreshPreview();
    }
}

void CMasterBrightnessContrast::OnReset()
{
    CVCBrightnessContrast::OnReset();
    m_colorCompression = 0;
    // The check on screen must be cleared before OnColorCompression, because that call reads the
    // control back into the member; a member cleared alone would be overwritten by the old check.
    SetChecked(kColorCompressionCheck, false);
    OnColorCompression();
}

// Inside a tab control the command is posted to the window that holds the tabs, so this handler
// returns before that window acts on it. Under another parent the base handler runs.
void CMasterBrightnessContrast::OnOK()
{
    if (CWnd* tabs = GetParent(); tabs && tabs->GetParent() && dynamic_cast<CZQ_TabCtrl*>(tabs))
        tabs->GetParent()->PostMessage(WM_COMMAND, IDOK, 0);
    else
        CVCBrightnessContrast::OnOK();
}

void CMasterBrightnessContrast::OnCancel()
{
    if (CWnd* tabs = GetParent(); tabs && tabs->GetParent() && dynamic_cast<CZQ_TabCtrl*>(tabs))
        tabs->GetParent()->PostMessage(WM_COMMAND, IDCANCEL, 0);
    else
        CVCBrightnessContrast::OnCancel();
}

CMasterColors::CMasterColors() : CVCColors(IDD_VC_MASTER_COLORS, "CVCMasterColor.ini") {}

BOOL CMasterColors::OnInitDialog()
{
    if (!CVCColors::OnInitDialog())
        return FALSE;
    if (CWnd* automatic = GetDlgItem(kAutoColors))
        automatic->ShowWindow(SW_HIDE);
    return TRUE;
}
