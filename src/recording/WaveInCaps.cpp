/*
 * Fills the dialog from the device's capability record each time it is shown, ticking one check
 * box per format bit.
 */
#include "recording/WaveInCaps.h"

#include "platform/media/WaveIn.h"
#include "ResourceIds.h"

#include <cstdio>

namespace {

constexpr int kFormatBits = 12;

} // namespace

UINT WaveInCapsBox(int bit)
{
    // Indexed by format bit; the ids are not consecutive, so a table replaces arithmetic.
    static const UINT kBoxes[kFormatBits] = {209, 210, 211, 212, 213, 214, 215, 216, 232, 233, 219, 220};
    return bit >= 0 && bit < kFormatBits ? kBoxes[bit] : 0;
}

BEGIN_MESSAGE_MAP(CWaveInCaps, CDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CWaveInCaps::CWaveInCaps(UINT device, CWnd* parent) : CDialog(IDD_WAVE_IN_CAPS, parent), device_(device) {}

void CWaveInCaps::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    WAVEINCAPS caps{};
    // The message also arrives on hiding; then, or when the query fails, the controls keep their
    // contents.
    if (!show || waveInGetDevCaps(device_, &caps, sizeof caps) != MMSYSERR_NOERROR)
        return;
    char text[32];
    SetDlgItemText(IDC_CAPS_NAME, caps.szPname);
    // High byte, then low byte: 0x050A reads "5.10".
    std::snprintf(text, sizeof text, "%d.%d", (caps.vDriverVersion >> 8) & 0xFF, caps.vDriverVersion & 0xFF);
    SetDlgItemText(IDC_CAPS_DRIVER, text);
    std::snprintf(text, sizeof text, "%d", caps.wMid);
    SetDlgItemText(IDC_CAPS_MAKER, text);
    std::snprintf(text, sizeof text, "%d", caps.wPid);
    SetDlgItemText(IDC_CAPS_PRODUCT, text);
    for (int bit = 0; bit < kFormatBits; ++bit)
        CheckDlgButton(WaveInCapsBox(bit), (caps.dwFormats >> bit) & 1 ? 1 : 0);
}
