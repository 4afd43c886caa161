/*
 * Implements two small settings dialogs. The first asks the DirectShow controller which driver
 * dialogs the device has, shows or enables the matching buttons, and forwards each click to the
 * controller, stopping the graph around calls that need it. The second is filled from public
 * members set before it opens and hands its check states to an owner interface when its window is
 * destroyed. Both register their controls by name before loading their layout.
 */
#include "capture/CaptureAdv.h"
#include "capture/CaptureDlgControls.h"

#include "tvcapture/DirectShowController.h"

#include <string>

namespace {

// Selects what ShowPropertyPage opens: the pages of the device or those of its capture pin.
constexpr int kDevicePages = 1, kCapturePinPages = 2;

// A Windows edit control breaks lines only at "\r\n", so "a\nb" becomes "a\r\nb". The input must
// use bare "\n": a "\r" already present is kept and would be doubled.
std::string WithWindowsLineBreaks(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A Video for Windows driver shows its dialogs only while its graph stands.
template <class Show>
void ShowStoppingVfwGraph(CDirectShowController* controller, Show show)
{
    // Without a controller the callback is not run at all, so callers may use the controller
    // inside it unchecked.
    if (!controller)
        return;
    const bool vfw = controller->IsVfwDevice();
    if (vfw)
        controller->StopGraph();
    show();
    // Runs as soon as show returns, so the callback has to stay until its dialog is closed.
    if (vfw)
        controller->RunGraph();
}

} // namespace

BEGIN_MESSAGE_MAP(CCaptureAdv, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_ADV_DISPLAY, OnDisplay)
    ON_BN_CLICKED(IDC_ADV_FORMAT, OnFormat)
    ON_BN_CLICKED(IDC_ADV_SOURCE, OnSource)
    ON_BN_CLICKED(IDC_ADV_AUDIO_INPUT, OnAudioInput)
    ON_BN_CLICKED(IDC_ADV_TUNER, OnTuner)
    ON_BN_CLICKED(IDC_ADV_ENCODER, OnNothing)
    ON_BN_CLICKED(IDC_ADV_EMPTY, OnNothing)
END_MESSAGE_MAP()

CCaptureAdv::CCaptureAdv(CWnd* opener, CDirectShowController* controller, uint32_t options)
    : CZQPako_BeautyDialog(kTemplate, opener), m_Controller(controller), m_Opener(opener), m_Options(options)
{
}

BOOL CCaptureAdv::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    const struct {
        const char* name;
        int id;
        CWnd* control;
    } bindings[] = {{"IDC_DV_REC_VIDEOCROSSB", IDC_ADV_SOURCE, &m_Source},
                    {"IDC_DV_REC_FILPROPS", IDC_ADV_DISPLAY, &m_Display},
                    {"IDC_DV_REC_PINPROPS", IDC_ADV_FORMAT, &m_Format},
                    {"IDC_DV_REC_AUDIOCROSSB", IDC_ADV_AUDIO_INPUT, &m_AudioInput},
                    {"IDC_DV_REC_TVTUNER", IDC_ADV_TUNER, &m_Tuner},
                    {"IDC_DV_REC_ENCODER", IDC_ADV_ENCODER, &m_Encoder},
                    {"IDC_STATIC_CAPTUREADV_DRIVERINFO", IDC_ADV_DRIVER_INFO, &m_DriverInfo}};
    // Registers just the controls that the dialog template really contains.
    for (const auto& binding : bindings)
        if (GetDlgItem(binding.id))
            RegisterControlName(binding.name, binding.id, binding.control, this);
    if (!LoadDialogLayout("CCaptureAdv.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    // Without a controller the dialog still opens, with its buttons as the layout leaves them.
    if (!m_Controller)
        return TRUE;
    // Zeroed, so a word that GetCaps leaves unwritten reads as "no such dialog".
    uint32_t caps[16] = {};
    // Detection and query share one stop of the graph, and detection goes first so that the flags
    // are read after it.
    ShowStoppingVfwGraph(m_Controller, [&] {
        m_Controller->DetectDialogs();
        m_Controller->GetCaps(caps);
    });
    const uint32_t dialogs = caps[kCapsDialogWord];
    ShowDlgItems(this, {IDC_ADV_DISPLAY}, dialogs & DEVICE_DIALOG_DISPLAY);
    ShowDlgItems(this, {IDC_ADV_FORMAT}, dialogs & DEVICE_DIALOG_FORMAT);
    // Unlike the other buttons, this one stays visible and is merely greyed when the device has no
    // source dialog.
    EnableDlgItems(this, {IDC_ADV_SOURCE}, dialogs & DEVICE_DIALOG_SOURCE);
    ShowDlgItems(this, {IDC_ADV_AUDIO_INPUT}, dialogs & DEVICE_DIALOG_AUDIO_INPUT);
    ShowDlgItems(this, {IDC_ADV_TUNER}, dialogs & DEVICE_DIALOG_TUNER);
    if (GetDlgItem(IDC_ADV_DRIVER_INFO))
        SetDlgItemText(IDC_ADV_DRIVER_INFO, WithWindowsLineBreaks(m_Controller->DriverText()).c_str());
    // The capture engine hides the format button whatever the device offers; the capture dialog shows it.
    ShowDlgItems(this, {IDC_ADV_FORMAT}, (m_Options & CAPTURE_ADV_HIDE_FORMAT) == 0);
    return TRUE;
}

void CCaptureAdv::OnDisplay()
{
    ShowStoppingVfwGraph(m_Controller, [&] { m_Controller->ShowPropertyPage(GetSafeHwnd(), kDevicePages); });
}

// Stops the graph for every kind of device, not just Video for Windows ones, because a DirectShow
// capture pin does not accept a new format while its graph runs.
void CCaptureAdv::OnFormat()
{
    if (!m_Controller)
        return;
    m_Controller->StopGraph();
    m_Controller->ShowPropertyPage(GetSafeHwnd(), kCapturePinPages);
    m_Controller->RunGraph();
}

void CCaptureAdv::OnSource()
{
    ShowStoppingVfwGraph(m_Controller, [&] { m_Controller->ShowVideoSourceDialog(GetSafeHwnd()); });
}

// The crossbar dialog, like the tuner page below, opens while the graph keeps running, so the
// picture can follow the change.
void CCaptureAdv::OnAudioInput()
{
    if (m_Controller)
        m_Controller->ShowCrossbarDialog(GetSafeHwnd());
}

void CCaptureAdv::OnTuner()
{
    if (m_Controller)
        m_Controller->ShowTunerPropertyPage(GetSafeHwnd());
}

// ---- the audio recording's options --------------------------------------------------------

BEGIN_MESSAGE_MAP(CCaptureAudioAdv, CZQPako_BeautyDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CCaptureAudioAdv::CCaptureAudioAdv(CWnd* parent) : CZQPako_BeautyDialog(kTemplate, parent) {}

BOOL CCaptureAudioAdv::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_STATIC_CAPTUREADV_DRIVERINFO", IDC_ADV_DRIVER_INFO, &m_DriverText, this);
    RegisterControlName("IDC_MONO", IDC_ADV_MONO, &m_MonoCheck, this);
    RegisterControlName("IDC_REC_SET_REALTIME_TS", IDC_ADV_REALTIME, &m_RealTimeCheck, this);
    RegisterControlName("IDC_NORMALIZE", IDC_ADV_NORMALIZE, &m_NormalizeCheck, this);
    if (!LoadDialogLayout("CCaptureAudioAdv.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return FALSE;
    // The members are read once, here: the caller has to set them before DoModal, and later
    // changes to them do not reach the check boxes.
    SetDlgItemChecked(this, IDC_ADV_MONO, m_Mono);
    SetDlgItemChecked(this, IDC_ADV_REALTIME, m_RealTimeAdaptation);
    SetDlgItemChecked(this, IDC_ADV_NORMALIZE, m_Normalize);
    SetDlgItemText(IDC_ADV_DRIVER_INFO, m_DriverInfo.c_str());
    return TRUE;
}

// WM_DESTROY reaches the dialog before its child windows are destroyed, so the check boxes can
// still be read. The results go to the owner alone; the dialog's own members keep their starting
// values, and without an owner the choices are dropped.
void CCaptureAudioAdv::OnDestroy()
{
    // Closing by OK or Cancel alike hands the check states back.
    if (m_Owner) {
        m_Owner->SetNormalize(IsDlgItemChecked(this, IDC_ADV_NORMALIZE));
        m_Owner->SetMono(IsDlgItemChecked(this, IDC_ADV_MONO));
        m_Owner->SetRealTimeAdaptation(IsDlgItemChecked(this, IDC_ADV_REALTIME));
    }
    CZQPako_BeautyDialog::OnDestroy();
}
