// While no recording runs the capture dialog previews the open device: its
// video in the placeholder's rectangle, the presets it may record with, its
// inputs and tuner, and the sound levels on the two meters.
#include "capture/CaptureAdv.h"
#include "capture/CaptureDlg.h"
#include "capture/CaptureDlgControls.h"

#include "audio/ShellServices.h"
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "shell/RequesterQuestions.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/KnownDevices.h"

#include <cmath>
#include <cstdio>

namespace {

// String resource numbers of the two questions StartPreview asks, of their buttons and of the
// input names ShowInputName writes.
constexpr UINT IDS_ADAPT_DEVICE = 7984, IDS_USE_FORMAT_ANYWAY = 7983;
constexpr UINT IDS_YES = 1638, IDS_NO = 1940;
constexpr UINT IDS_INPUT_TV = 2774, IDS_INPUT_COMPOSITE = 2772, IDS_INPUT_SVIDEO = 2773, IDS_INPUT_SCART = 9001;
constexpr UINT IDS_SCART_AS_COMPOSITE = 9005, kScartNoticeButton = 2719, kScartNoticeIcon = 48;
// These equal DirectShow's physical connector types for tuner, composite and S-video, so a type
// reported by the controller is compared with them directly.
constexpr LONG kConnectorTuner = 1, kConnectorComposite = 2, kConnectorSVideo = 3;
// Values of DirectShow's analog video standards: 1 is NTSC_M, 16 is PAL_B.
constexpr uint32_t kStandardNtsc = 1, kStandardPal = 16;
constexpr int kPvrConfigPage = 64;
// Measured from the client area's top left corner, 360 wide and 288 high; GetPreviewRect uses it
// when the dialog has no placeholder.
constexpr RECT kPreviewFallback{200, 20, 560, 308};

} // namespace

// The level is taken against 16-bit full scale without its sign: 16384 gives the ratio 0.5, about
// -6.02, and shows "-6 dB"; 32768 shows "0 dB".
std::string FormatPeakLevel(int level)
{
    // Silence has no logarithm: it shows the meter's floor.
    const double ratio = std::abs(double(level)) / 32768.0;
    // The cast cuts toward zero, so a fraction of a decibel is dropped towards the louder value.
    const int decibels = level == 0 ? kPeakLevelFloorDb : int(20.0 * std::log10(ratio));
    return std::to_string(std::max(decibels, kPeakLevelFloorDb)) + " dB";
}

// Gives the rectangle in the dialog's client coordinates. A missing placeholder is not an error:
// the fallback rectangle is returned with S_OK, and only a null pointer fails.
HRESULT CCaptureDlg::GetPreviewRect(RECT* rect)
{
    if (!rect)
        return E_POINTER;
    if (CWnd* placeholder = GetDlgItem(IDC_CAP_PREVIEW)) {
        placeholder->GetWindowRect(rect);
        ScreenToClient(rect);
        return S_OK;
    }
    TracePrintf("Dialog Element 'ID_VIDEO_PREVIEW' nicht gefunden!\n");
    RECT client{};
    GetClientRect(&client);
    *rect = {client.left + kPreviewFallback.left, client.top + kPreviewFallback.top,
             client.left + kPreviewFallback.right, client.top + kPreviewFallback.bottom};
    return S_OK;
}

// Builds and runs the preview graph. S_FALSE means nothing was started, because a preview runs
// already or video is switched off; it still passes SUCCEEDED, so StartPreview treats it like a
// started preview.
HRESULT CCaptureDlg::OnPreview(bool reportErrors)
{
    if (!m_Controller)
        return E_FAIL;
    // Callers that need the graph rebuilt must clear m_PreviewRunning first, or the call ends
    // here.
    if (m_PreviewRunning)
        return S_FALSE;
    StopGraphAndPreview();
    if (!IsDlgItemChecked(this, IDC_CAP_VIDEO_ON))
        return S_FALSE;
    HRESULT hr = m_Controller->StartPreview(uint32_t(GetRecordFlags()));
    if (FAILED(hr)) {
        StopGraphAndPreview();
        if (reportErrors)
            ShowMessageId(IDS_CANNOT_CONNECT, MB_OK | MB_ICONEXCLAMATION);
        return hr;
    }
    // The format is read for the trace only. AvgTimePerFrame counts units of 100 ns, so 25 frames
    // a second show as 400000.
    VideoFormatRecord format{};
    m_Controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    TracePrintf("OnPreview with output AvgTimePerFrame: %d\n", int(format.info.AvgTimePerFrame));
    TracePrintf("OnPreview with output size X: %d\n", int(format.info.bmiHeader.biWidth));
    TracePrintf("OnPreview with output size Y: %d\n", int(format.info.bmiHeader.biHeight));
    // The picture gets its place before the graph runs, so the first frame already appears inside
    // the placeholder.
    RECT preview{};
    if (SUCCEEDED(GetPreviewRect(&preview))) {
        m_Controller->SetPreviewRect(&preview);
        m_Controller->UpdateVideoPosition();
    }
    ResetPeakMeters();
    hr = m_Controller->RunGraph();
    m_PreviewRunning = true;
    EnableDlgItems(this, {IDC_CAP_SNAPSHOT}, m_Controller->HasGrabber());
    // With a hardware encoder the sound device's label and list are disabled and hidden, while the
    // volume and tuner controls are only disabled.
    const bool encoder = m_Controller->IsHardwareEncoder() != 0;
    EnableDlgItems(this, {IDC_CAP_VOLUME, IDC_CAP_AUDIO_LABEL, IDC_CAP_AUDIO_DEVICE, IDC_CAP_TUNER}, !encoder);
    ShowDlgItems(this, {IDC_CAP_AUDIO_LABEL, IDC_CAP_AUDIO_DEVICE}, !encoder);
    EnableDlgItems(this, {IDC_CAP_CONFIGURE}, !m_Controller->IsPresetFixed());
    GUID subtype{};
    ShowRecordStatsLabels(*m_Controller->GetRecordFormatId(&subtype));
    return hr;
}

// Most devices go straight to OnPreview. A format-sensitive one gets up to three tries: as set,
// with the other video standard, and with the last good preset. The first two run without an error
// box, because a question follows their failure.
HRESULT CCaptureDlg::StartPreview(bool reportErrors)
{
    if (!m_Controller)
        return E_FAIL;
    if (!IsFormatSensitiveDevice(m_Controller->DeviceMoniker()))
        return OnPreview(reportErrors);
    if (SUCCEEDED(OnPreview(false))) {
        m_LastGoodPreset = m_PresetCombo.GetCurSel();
        return S_OK;
    }
    // Stays -1 if the controller names no preset. It serves as a list position below, where
    // SetCurSel(-1) returns CB_ERR, so GetItemData is not asked for a missing entry and the
    // selection is cleared.
    int32_t lastGood = -1;
    m_Controller->GetLastGoodPreset(&lastGood);
    if (AskTwoButtonsId(IDS_ADAPT_DEVICE, IDS_YES, IDS_NO) == 1) {
        ScopedWaitCursor wait;
        // NTSC turns into PAL, and every other standard turns into NTSC.
        m_Controller->SetVideoStandard(m_Controller->GetVideoStandard() == kStandardNtsc ? kStandardPal
                                                                                         : kStandardNtsc);
        if (SUCCEEDED(OnPreview(false))) {
            m_LastGoodPreset = m_PresetCombo.GetCurSel();
            return S_OK;
        }
    }
    // A yes keeps the selected preset and counts it as good, without another try at a preview.
    if (AskTwoButtonsId(IDS_USE_FORMAT_ANYWAY, IDS_YES, IDS_NO) == 1) {
        m_LastGoodPreset = m_PresetCombo.GetCurSel();
        return S_OK;
    }
    ScopedWaitCursor wait;
    if (m_PresetCombo.SetCurSel(lastGood) == CB_ERR ||
        FAILED(m_Controller->SelectPreset(int32_t(m_PresetCombo.GetItemData(lastGood)))))
        m_PresetCombo.SetCurSel(-1);
    // The preset may have changed, so the stored format, the list and the labels are brought in
    // line before the last try.
    StoreOutputFormat();
    SelectCurrentPreset();
    GUID subtype{};
    ShowRecordStatsLabels(*m_Controller->GetRecordFormatId(&subtype));
    return OnPreview(reportErrors);
}

void CCaptureDlg::OnVideoPreviewToggled()
{
    if (IsDlgItemChecked(this, IDC_CAP_VIDEO_ON)) {
        EnableDlgItems(this, {IDC_CAP_AUDIO_PREVIEW}, true);
        StartPreview(true);
    } else if (m_Controller) {
        StopGraphAndPreview();
        // With the running flag cleared, OnPreview does not return early when video is switched on
        // again.
        m_PreviewRunning = m_Recording = false;
        EnableDlgItems(this, {IDC_CAP_AUDIO_PREVIEW, IDC_CAP_SNAPSHOT}, false);
    }
}

// A change of the sound preview takes a full restart: the graph is stopped, the flags are cleared
// and StartPreview builds it anew. While video is off there is nothing to restart.
void CCaptureDlg::OnAudioPreviewToggled()
{
    if (!IsDlgItemChecked(this, IDC_CAP_VIDEO_ON) || !m_Controller)
        return;
    ScopedWaitCursor wait;
    StopGraphAndPreview();
    m_PreviewRunning = m_Recording = false;
    StartPreview(true);
}

// Emptying the list also drops its selection, so SelectPresetFromCombo finds none here: it stops
// the graph, and SelectCurrentPreset then shows the controller's own preset.
void CCaptureDlg::FillPresetCombo()
{
    if (m_PresetCombo.GetSafeHwnd())
        m_PresetCombo.ResetContent();
    int32_t count = 0;
    if (m_Controller && SUCCEEDED(m_Controller->GetPresetCount(&count)))
        for (int32_t i = 0; i < count; ++i) {
            std::string name;
            m_Controller->GetPresetName(i, &name);
            // AddString returns where the name landed, which in a sorted list need not be i. The
            // preset's number therefore travels as item data, and code that selects a preset must
            // read it from there.
            const int index = m_PresetCombo.AddString(name.c_str());
            if (index >= 0)
                m_PresetCombo.SetItemData(index, DWORD_PTR(i));
        }
    SelectPresetFromCombo();
    StoreOutputFormat();
    SelectCurrentPreset();
}

// Stops the graph before the preset is switched and leaves it stopped; the caller has to start the
// preview again, as OnPresetChanged does.
HRESULT CCaptureDlg::SelectPresetFromCombo()
{
    if (!m_Controller)
        return E_POINTER;
    ScopedWaitCursor wait;
    StopGraphAndPreview();
    m_PreviewRunning = m_Recording = false;
    const int selected = m_PresetCombo.GetCurSel();
    // The selection is cleared when nothing is chosen or the controller refuses the preset;
    // SelectCurrentPreset below then selects what the controller really uses.
    if (selected < 0 || FAILED(m_Controller->SelectPreset(int32_t(m_PresetCombo.GetItemData(selected)))))
        m_PresetCombo.SetCurSel(-1);
    StoreOutputFormat();
    SelectCurrentPreset();
    GUID subtype{};
    ShowRecordStatsLabels(*m_Controller->GetRecordFormatId(&subtype));
    return S_OK;
}

// Makes the list follow the controller, not the other way round. SetCurSel sends no selection
// notification, so this does not count as a choice by the user.
void CCaptureDlg::SelectCurrentPreset()
{
    if (m_Controller) {
        int32_t current = -1;
        m_Controller->GetCurrentPreset(&current);
        // Remains -1 when no entry carries the current preset's number, which leaves the list
        // without a selection.
        int found = -1;
        for (int i = 0; i < ComboCount(m_PresetCombo) && found < 0; ++i)
            if (int32_t(m_PresetCombo.GetItemData(i)) == current)
                found = i;
        m_PresetCombo.SetCurSel(found);
        m_Controller->ApplyCurrentPreset();
        EnableDlgItems(this, {IDC_CAP_CONFIGURE}, !m_Controller->IsPresetFixed());
    }
    ShowPresetDescription();
}

// When the controller is missing or gives no description the field is emptied, so the text of an
// earlier preset does not stay.
void CCaptureDlg::ShowPresetDescription()
{
    CapturePresetDescription description{};
    description.size = kPresetDescriptionSize;
    description.index = -1;
    const bool known = m_Controller && SUCCEEDED(m_Controller->GetPresetInfo(&description));
    if (GetDlgItem(IDC_CAP_PRESET_INFO))
        SetDlgItemText(IDC_CAP_PRESET_INFO, known ? description.description : "");
}

// The preset must be selected first, since that clears m_PreviewRunning and lets StartPreview
// build a new graph. The stored tracker edges are zeroed, as in OnConfigure.
void CCaptureDlg::OnPresetChanged()
{
    SelectPresetFromCombo();
    StartPreview(true);
    CaptureSettings& stored = GetCaptureSettings();
    stored.trackerLeft = stored.trackerRight = stored.trackerTop = stored.trackerBottom = 0;
}

// Keeps a copy of the capture pin's format in m_OutputFormat; it has to be called again after each
// step that may change the format.
void CCaptureDlg::StoreOutputFormat()
{
    if (!m_Controller)
        return;
    VideoFormatRecord format{};
    m_Controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    m_OutputFormat = format.info;
}

void CCaptureDlg::OnConfigure()
{
    if (!m_Controller)
        return;
    // A hardware encoder card is set on its own property page, after which the controller has to
    // reload the format; other devices use the preset's dialog.
    if (IsHardwareEncoderCard(m_Controller->DeviceMoniker())) {
        m_Controller->ShowPropertyPage(GetSafeHwnd(), kPvrConfigPage);
        m_Controller->ReloadFormat();
        StoreOutputFormat();
    } else {
        m_Controller->ConfigurePreset(GetSafeHwnd());
    }
    SelectCurrentPreset();
    // No stop is needed here: with the flag cleared, OnPreview stops the graph itself before it
    // builds the new one.
    m_PreviewRunning = m_Recording = false;
    StartPreview(true);
    m_TimeLimitGeneration = 0;
    ApplyTimeLimit();
    CaptureSettings& stored = GetCaptureSettings();
    stored.trackerLeft = stored.trackerRight = stored.trackerTop = stored.trackerBottom = 0;
}

void CCaptureDlg::OnAdvanced()
{
    if (!m_Controller)
        return;
    {
        // The inner block ends the dialog's life before the controller is read again. Its result
        // is ignored, so everything below is refreshed after a cancel too.
        CCaptureAdv advanced(this, m_Controller);
        advanced.DoModal();
    }
    m_Controller->ReloadFormat();
    StoreOutputFormat();
    FillPresetCombo();
    m_VideoInputType = uint16_t(m_Controller->GetRoutedVideoInputType());
    // The card's SCART socket chosen on its crossbar: its picture comes through the composite input.
    if (IsPvrCardOnScart() && m_VideoInputType != kConnectorComposite) {
        m_VideoInputType = kConnectorComposite;
        m_Controller->SetVideoSource(kConnectorComposite, 0);
        ShowFlexMessageKeyed(LoadStringChecked(IDS_SCART_AS_COMPOSITE).c_str(), kScartNoticeButton, true, "CaptureDlg",
                             IDS_SCART_AS_COMPOSITE, this, kScartNoticeIcon);
    }
    // The previous sound input is passed in and replaced by the routed one.
    m_AudioInputType = uint16_t(m_Controller->GetRoutedAudioInputType(m_AudioInputType));
    ShowInputName();
    ShowDiskUseLabel();
    m_PreviewRunning = m_Recording = false;
    StartPreview(true);
}

void CCaptureDlg::OnTunerSettings()
{
    if (m_Controller)
        m_Controller->ShowDeviceDialog(GetSafeHwnd(), DEVICE_DIALOG_TUNER);
    ShowInputName();
}

void CCaptureDlg::OnNextInput() { StepInput(1); }

void CCaptureDlg::OnPreviousInput() { StepInput(-1); }

// The sign of the step picks the direction. The name is read back from the controller, so the
// dialog shows the input actually reached.
void CCaptureDlg::StepInput(int step)
{
    if (!m_Controller)
        return;
    ScopedWaitCursor wait;
    if (step > 0)
        m_Controller->SelectNextInput();
    else
        m_Controller->SelectPreviousInput();
    ShowInputName();
}

// Also refreshes m_VideoInputType and m_AudioInputType, so it must run after each change of input.
// A connector without a name here leaves the field empty.
void CCaptureDlg::ShowInputName()
{
    if (!m_Controller)
        return;
    const LONG type = m_Controller->GetRoutedVideoInputType();
    std::string text;
    if (type == kConnectorTuner) {
        LONG channel = 0;
        m_Controller->GetCurrentChannel(&channel);
        char line[128] = {};
        // The text for TV is followed by the channel, for example channel 5 as " 5"; a longer line
        // is cut to the buffer.
        std::snprintf(line, sizeof line, "%s %ld", LoadStringChecked(IDS_INPUT_TV).c_str(), long(channel));
        text = line;
    } else if (type == kConnectorComposite || (type == PhysConn_Video_SCART && IsPvrCardOnScart())) {
        // On a card switched to SCART the composite connector is shown under the SCART name,
        // because the picture arrives there.
        text = LoadStringChecked(IsPvrCardOnScart() ? IDS_INPUT_SCART : IDS_INPUT_COMPOSITE);
    } else if (type == kConnectorSVideo) {
        text = LoadStringChecked(IDS_INPUT_SVIDEO);
    }
    if (GetDlgItem(IDC_CAP_INPUT_NAME))
        SetDlgItemText(IDC_CAP_INPUT_NAME, text.c_str());
    m_VideoInputType = uint16_t(type);
    m_AudioInputType = uint16_t(m_Controller->GetRoutedAudioInputType(m_AudioInputType));
}

void CCaptureDlg::UpdateTunerControls()
{
    if (!m_Controller)
        return;
    // Runs before GetCaps, whose dialog bits are tested below. If GetCaps fails, the controls keep
    // their visibility.
    m_Controller->DetectDialogs();
    uint32_t caps[16] = {};
    if (FAILED(m_Controller->GetCaps(caps)))
        return;
    // Devices that are not analog show the controls; an analog one needs a source dialog and must
    // not be a VfW device.
    const bool show = m_Controller->IsAnalogDevice() == 0 ||
                      (!m_Controller->IsVfwDevice() && (caps[kCapsDialogWord] & DEVICE_DIALOG_SOURCE) != 0);
    ShowDlgItems(this,
                 {IDC_CAP_TUNER, IDC_CAP_NEXT_INPUT, IDC_CAP_PREVIOUS_INPUT, IDC_CAP_INPUT_NAME, IDC_CAP_INPUT_LABEL,
                  IDC_CAP_TUNER_FRAME},
                 show);
}

// The bars take the plain magnitude, the texts the decibels from FormatPeakLevel. Each control may
// be missing from the dialog's layout and is then skipped.
void CCaptureDlg::UpdatePeakMeters()
{
    const int levels[2] = {m_PeakLeft, m_PeakRight};
    CZQ_PeakMeterCtrl* meters[2] = {&m_LeftMeter, &m_RightMeter};
    const int texts[2] = {IDC_CAP_PEAK_LEFT_TEXT, IDC_CAP_PEAK_RIGHT_TEXT};
    for (int i = 0; i < 2; ++i) {
        if (meters[i]->GetSafeHwnd())
            meters[i]->SetLevel(float(std::abs(levels[i])), FALSE, 0, TRUE);
        if (GetDlgItem(texts[i]))
            SetDlgItemText(texts[i], FormatPeakLevel(levels[i]).c_str());
    }
}

// Zeroes the stored peaks and the bars; the decibel texts change with the next UpdatePeakMeters.
void CCaptureDlg::ResetPeakMeters()
{
    m_PeakLeft = m_PeakRight = 0;
    for (CZQ_PeakMeterCtrl* meter : {&m_LeftMeter, &m_RightMeter})
        if (meter->GetSafeHwnd())
            meter->SetLevel(0.0f, TRUE, 0, TRUE);
}
