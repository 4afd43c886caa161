// The two small dialogs behind the capture dialogs' "advanced" buttons:
// the capture device's settings dialogs with its driver information, and
// the audio recording's options (mono, real-time rate adaptation,
// normalising afterwards).
#pragma once

#include "gui/controls/Edit.h"
#include "gui/controls/Static.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>

class CDirectShowController;

// Option bit of CCaptureAdv: the format button stays hidden.
constexpr uint32_t CAPTURE_ADV_HIDE_FORMAT = 0x1;

class CCaptureAdv : public CZQPako_BeautyDialog {
public:
    static constexpr UINT kTemplate = 1011;
    CCaptureAdv(CWnd* opener, CDirectShowController* controller, uint32_t options = 0);

    BOOL OnInitDialog() override;
    void OnDisplay();
    void OnFormat();
    void OnSource();
    void OnAudioInput();
    void OnTuner();
    void OnNothing() {}

protected:
    DECLARE_MESSAGE_MAP()

private:
    CDirectShowController* m_Controller;
    CWnd* m_Opener;
    uint32_t m_Options;
    CZQ_UniButton m_Source, m_Display, m_Format, m_AudioInput, m_Tuner, m_Encoder;
    CZQ_Edit m_DriverInfo;
};

// What the audio recording dialog hands over and takes back.
class ICaptureAudioAdvOwner {
public:
    virtual void SetNormalize(bool on) = 0;
    virtual void SetMono(bool on) = 0;
    virtual void SetRealTimeAdaptation(bool on) = 0;

protected:
    ~ICaptureAudioAdvOwner() = default;
};

class CCaptureAudioAdv : public CZQPako_BeautyDialog {
public:
    static constexpr UINT kTemplate = 1015;
    explicit CCaptureAudioAdv(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnDestroy();

    bool m_Mono = false;
    bool m_RealTimeAdaptation = false;
    bool m_Normalize = false;
    std::string m_DriverInfo;
    ICaptureAudioAdvOwner* m_Owner = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CZQ_Static m_DriverText;
    CZQ_UniButton m_MonoCheck, m_RealTimeCheck, m_NormalizeCheck;
};

// Control ids of the advanced dialogs.
enum CaptureAdvControl : int {
    IDC_ADV_DISPLAY = 104,
    IDC_ADV_FORMAT = 105,
    IDC_ADV_SOURCE = 106,
    IDC_ADV_AUDIO_INPUT = 107,
    IDC_ADV_EMPTY = 108,
    IDC_ADV_TUNER = 1449,
    IDC_ADV_ENCODER = 1450,
    IDC_ADV_DRIVER_INFO = 1224,
    IDC_ADV_MONO = 192,
    IDC_ADV_REALTIME = 985,
    IDC_ADV_NORMALIZE = 449,
};
