/*
 * Shows the capabilities that waveOutGetDevCaps reports for the play device set in SaveSampleBase.
 * The query runs each time the dialog is shown, and ShowCapabilities spreads the answer over text
 * fields and check boxes. The two bit masks are drawn by one helper, which pairs each bit with the
 * table entry of the same index.
 */
#include "settings/newproject/WaveOutCaps.h"

#include "platform/media/WaveOut.h"
#include "platform/user/Controls.h"
#include "shell/SaveSampleBase.h"
#include "ResourceIds.h"

#include <cstdio>

namespace {

// The box of each format bit (0 to 11) and of each support bit (0 to 4);
// 44.1 kHz 8-bit mono has no name of its own (232 names the main window's help).
constexpr unsigned kCaps44Mono8Box = 232;
// The order is the mapping: a mask of 0x5 has bits 0 and 2 set and ticks the first and third
// boxes, 8-bit mono and 16-bit mono at 11 kHz.
constexpr unsigned kFormatBoxes[] = {
    IDC_CAPS_11_8M,  IDC_CAPS_11_8S,  IDC_CAPS_11_16M, IDC_CAPS_11_16S, IDC_CAPS_22_8M,  IDC_CAPS_22_8S,
    IDC_CAPS_22_16M, IDC_CAPS_22_16S, kCaps44Mono8Box, IDC_CAPS_44_8S,  IDC_CAPS_44_16M, IDC_CAPS_44_16S,
};
constexpr unsigned kSupportBoxes[] = {IDC_CAPS_PITCH, IDC_CAPS_RATE, IDC_CAPS_VOLUME, IDC_CAPS_LRVOLUME, IDC_CAPS_SYNC};

void ShowCapsBits(CWnd* dialog, const unsigned* boxes, size_t count, DWORD bits)
{
    for (size_t bit = 0; bit < count; ++bit)
        if (HWND box = ::GetDlgItem(dialog->GetSafeHwnd(), static_cast<int>(boxes[bit]))) {
            ::EnableWindow(box, FALSE);
            if (bits & (1u << bit))
                ::SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
        }
}

// A format with a single %d ignores the second number. Text longer than 63 characters is cut,
// still terminated.
void SetCapsText(CWnd* dialog, unsigned id, const char* format, int first, int second = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, first, second);
    dialog->SetDlgItemText(static_cast<int>(id), text);
}

} // namespace

BEGIN_MESSAGE_MAP(CWaveOutCaps, CZQPako_BeautyDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CWaveOutCaps::CWaveOutCaps(CWnd* parent) : CZQPako_BeautyDialog(IDD_WAVEOUT_CAPS, parent) {}

BOOL CWaveOutCaps::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // The caption font is set only once the layout has loaded, since && stops at the first false.
    return LoadDialogLayout("CWaveOutCaps.ini", true) &&
           SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", true, true);
}

void CWaveOutCaps::OnShowWindow(BOOL show, UINT status)
{
    Default();
    (void)status;
    // If the query fails, the controls stay as they are. A PlayDevice of -1 turns into WAVE_MAPPER
    // through the cast.
    WAVEOUTCAPS caps{};
    if (show && waveOutGetDevCaps(static_cast<UINT>(SaveSampleBase.PlayDevice), &caps, sizeof caps) == MMSYSERR_NOERROR)
        ShowCapabilities(caps);
}

void CWaveOutCaps::ShowCapabilities(const WAVEOUTCAPS& caps)
{
    SetDlgItemText(static_cast<int>(IDC_CAPS_NAME), caps.szPname);
    // The high byte is the major version and the low byte the minor one, so 0x050A shows as 5.10.
    SetCapsText(this, IDC_CAPS_VERSION, "%d.%d", static_cast<int>((caps.vDriverVersion >> 8) & 0xFF),
                static_cast<int>(caps.vDriverVersion & 0xFF));
    SetCapsText(this, IDC_CAPS_MANUFACTURER, "%d", caps.wMid);
    SetCapsText(this, IDC_CAPS_PRODUCT, "%d", caps.wPid);
    ShowCapsBits(this, kFormatBoxes, std::size(kFormatBoxes), caps.dwFormats);
    ShowCapsBits(this, kSupportBoxes, std::size(kSupportBoxes), caps.dwSupport);
}
