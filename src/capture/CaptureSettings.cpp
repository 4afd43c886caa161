// The capture dialog's stored choices in the program ini: devices, format,
// time limit, check boxes, inputs, tuner and the screen-capture
// rectangles; and the minutes of preview and recording counted for the
// usage statistics. Numbers are written in the C locale.
#include "capture/CaptureDlg.h"
#include "capture/CaptureDlgControls.h"

#include "audio/ShellServices.h"
#include "core/SpecialFolders.h"
#include "shell/UsageCounters.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/UsageMinutes.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

namespace {

// The screen-capture rectangles and ScreenCaptureFlags are read and written under this section in
// both modes; the other settings follow ModeSection.
constexpr const char* kAnalogSection = "ANALOGRECORDVIDEO";
constexpr const char* kScreenSection = "SCREENCAPTURE";
constexpr const char* kUsageGroup = "ANALOG_CAPTURE";
// Start value handed to the country lookup in ApplyTunerSettings; it stays in force when the
// lookup leaves its argument untouched.
constexpr int kDefaultCountryCode = 49;

// Without a program ini the result is empty, not the fallback, so LoadCaptureSettings tests HasIni
// before it overwrites any text with what this returns.
std::string ReadSettingText(const std::string& section, const char* key, const char* fallback)
{
    char buffer[2048] = {};
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText(section.c_str(), key, fallback, buffer, sizeof buffer);
    return buffer;
}

// The key is read with an empty default so that a missing entry can be told from a stored 0.
// Leading digits are enough: "12abc" gives 12, while "abc" or an empty text gives the fallback.
int ReadSettingInt(const std::string& section, const char* key, int fallback)
{
    const std::string text = ReadSettingText(section, key, "");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return text.empty() || end == text.c_str() ? fallback : int(value);
}

void WriteSettingText(const std::string& section, const char* key, const std::string& value)
{
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->WriteIniText(section.c_str(), key, value.c_str());
}

void WriteSettingInt(const std::string& section, const char* key, int value)
{
    WriteSettingText(section, key, std::to_string(value));
}

// The ini holds a C-locale number whatever the user's locale.
double ParseCLocaleDouble(const std::string& text)
{
    std::istringstream in(text);
    // Under a locale with a decimal comma "0.04" would otherwise stop at the dot and read as 0.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return in.fail() ? 0.0 : value;
}

// The ten fixed decimals keep rates that have no short form: 1001/30000 of a second is written as
// 0.0333666667. ParseCLocaleDouble reads the text back, so both must stay in the C locale.
std::string FormatFrameRate(double secondsPerFrame)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(10);
    out << secondsPerFrame;
    return out.str();
}

void CopyText(char* field, size_t size, const std::string& text)
{
    // strncpy adds no terminator when the text fills the field, so the last byte is set by hand.
    // The size must be at least 1.
    std::strncpy(field, text.c_str(), size - 1);
    field[size - 1] = '\0';
}

bool HasIni() { return GetProgramIniAccess() != nullptr; }

// Minutes since the stamp, added to the usage counter and the device's total.
void CountMinutes(time_t now, time_t stamp, const char* counter, CDirectShowController* controller, int kind)
{
    // Only whole minutes count: 150 seconds give 2, and 59 seconds give 0 and leave the counters
    // alone. A clock set back makes the difference negative, which the same test drops.
    const long minutes = long((now - stamp) / 60);
    if (minutes < 1)
        return;
    // The usage counter needs no controller; only the total kept by device name does.
    CCRMSession::CountUse(counter, kUsageGroup, 0, int32_t(minutes), 0);
    if (controller)
        AddCaptureMinutes(controller->GetDeviceName().c_str(), kind, int(minutes));
}

} // namespace

int ReadCaptureIniInt(const char* section, const char* key, int defaultValue)
{
    return ReadSettingInt(section, key, defaultValue);
}

// Screen capture and analog recording keep separate sets of choices; loading, saving and the tuner
// settings take their section from here so that they agree.
std::string CCaptureDlg::ModeSection() const
{
    return (m_ModeFlags & CAPTURE_MODE_SCREEN) ? kScreenSection : kAnalogSection;
}

void CCaptureDlg::LoadCaptureSettings()
{
    if (!HasIni())
        return;
    // The current values serve as the fallbacks below, so a key missing from the ini leaves its
    // setting as it was.
    CaptureSettings& s = GetCaptureSettings();
    const std::string section = ModeSection();
    CopyText(s.videoDriver, sizeof s.videoDriver, ReadSettingText(section, "VideoDriver", s.videoDriver));
    CopyText(s.deviceDescription, sizeof s.deviceDescription,
             ReadSettingText(section, "DeviceDescription", s.deviceDescription));
    CopyText(s.audioDriver, sizeof s.audioDriver, ReadSettingText(section, "AudioDriver", s.audioDriver));
    s.x = ReadSettingInt(section, "X", s.x);
    s.y = ReadSettingInt(section, "Y", s.y);
    // The text is tested before parsing because the parser also returns 0 for text that is no
    // number; a missing key must keep the current rate.
    if (const std::string rate = ReadSettingText(section, "FRAMERATE", ""); !rate.empty())
        s.frameRate = ParseCLocaleDouble(rate);
    s.quality = ReadSettingInt(section, "QUALITY", s.quality);
    s.timeLimit = ReadSettingInt(section, "TIMELIMIT", s.timeLimit);
    s.flags = ReadSettingInt(section, "FLAGS", s.flags);
    // Unlike the settings above, the two input types fall back to fixed numbers and not to the
    // members' current values.
    m_VideoInputType = uint16_t(ReadSettingInt(section, "VideoInput", 2));
    m_AudioInputType = uint16_t(ReadSettingInt(section, "AudioInput", 4097));
    if (m_Controller)
        m_Controller->m_jitterCorrection = ReadSettingInt(section, "JitterCorrection", 3);
    // Pointers and keys are paired by index. SaveCaptureSettings has the same order in its own
    // arrays, so a change here has to be made there too.
    int32_t* rectangles[] = {&s.trackerLeft, &s.trackerRight, &s.trackerTop, &s.trackerBottom,
                             &s.dialogLeft,  &s.dialogRight,  &s.dialogTop,  &s.dialogBottom};
    const char* keys[] = {"ScreenCaptureTrackerLeft",   "ScreenCaptureTrackerRight", "ScreenCaptureTrackerTop",
                          "ScreenCaptureTrackerBottom", "ScreenCaptureDialogLeft",   "ScreenCaptureDialogRight",
                          "ScreenCaptureDialogTop",     "ScreenCaptureDialogBottom"};
    for (size_t i = 0; i < std::size(keys); ++i)
        *rectangles[i] = ReadSettingInt(kAnalogSection, keys[i], *rectangles[i]);
    s.screenCaptureFlags = ReadSettingInt(kAnalogSection, "ScreenCaptureFlags", s.screenCaptureFlags);
    // ApplyTunerSettings ends by stopping the graph and the preview; the video standard is set
    // only after that.
    ApplyTunerSettings();
    if (m_Controller)
        m_Controller->SetVideoStandard(uint32_t(ReadSettingInt(section, "AnalogVideoStandard", 0)));
}

void CCaptureDlg::ApplyTunerSettings()
{
    if (!HasIni() || !m_Controller)
        return;
    ScopedWaitCursor wait;
    const std::string section = ModeSection();
    int32_t country = kDefaultCountryCode;
    GetCountryVideoStandard(nullptr, &country, nullptr);
    // Here and in the three reads below a value of 0 means no choice: the setter is skipped and
    // the controller keeps what it has.
    if (const int value = ReadSettingInt(section, "TunerCountryCode", country))
        m_Controller->SetTunerCountryCode(value);
    if (const int value = ReadSettingInt(section, "TunerTuningSpace", 0))
        m_Controller->SetTunerTuningSpace(value);
    if (const int value = ReadSettingInt(section, "TunerInputType", 1))
        m_Controller->SetTunerInputType(TunerInputType(value));
    if (const int value = ReadSettingInt(section, "TunerChannel", 0))
        m_Controller->SetTunerChannel(value);
    StopGraphAndPreview();
    // The graph has just been stopped, so both state flags have to follow, or the dialog would
    // take a preview or recording for running.
    m_PreviewRunning = m_Recording = false;
}

int CCaptureDlg::SaveCaptureSettings()
{
    // The controller is needed as well as the ini, since the video standard and the jitter
    // correction are read from it. The result is 0 whether or not anything was written.
    if (!HasIni() || !m_Controller)
        return 0;
    const CaptureSettings& s = GetCaptureSettings();
    const std::string section = ModeSection();
    WriteSettingText(section, "VideoDriver", s.videoDriver);
    WriteSettingText(section, "DeviceDescription", s.deviceDescription);
    WriteSettingText(section, "AudioDriver", s.audioDriver);
    WriteSettingInt(section, "X", s.x);
    WriteSettingInt(section, "Y", s.y);
    WriteSettingText(section, "FRAMERATE", FormatFrameRate(s.frameRate));
    WriteSettingInt(section, "QUALITY", s.quality);
    WriteSettingInt(section, "TIMELIMIT", s.timeLimit);
    WriteSettingInt(section, "FLAGS", s.flags);
    WriteSettingText(section, "AnalogVideoStandard", std::to_string(m_Controller->GetVideoStandard()));
    // An input type of 0 is not written, so the choice stored earlier survives.
    if (m_VideoInputType)
        WriteSettingInt(section, "VideoInput", m_VideoInputType);
    if (m_AudioInputType)
        WriteSettingInt(section, "AudioInput", m_AudioInputType);
    WriteSettingInt(section, "JitterCorrection", m_Controller->m_jitterCorrection);
    const int32_t values[] = {s.trackerLeft, s.trackerRight, s.trackerTop, s.trackerBottom,
                              s.dialogLeft,  s.dialogRight,  s.dialogTop,  s.dialogBottom};
    const char* keys[] = {"ScreenCaptureTrackerLeft",   "ScreenCaptureTrackerRight", "ScreenCaptureTrackerTop",
                          "ScreenCaptureTrackerBottom", "ScreenCaptureDialogLeft",   "ScreenCaptureDialogRight",
                          "ScreenCaptureDialogTop",     "ScreenCaptureDialogBottom"};
    for (size_t i = 0; i < std::size(keys); ++i)
        WriteSettingInt(kAnalogSection, keys[i], values[i]);
    WriteSettingInt(kAnalogSection, "ScreenCaptureFlags", s.screenCaptureFlags);
    SaveTunerSettings();
    return 0;
}

void CCaptureDlg::SaveTunerSettings()
{
    if (!HasIni() || !m_Controller)
        return;
    LONG channel = 0;
    // With no current channel nothing is written at all, and the four tuner keys keep their last
    // stored values together.
    if (FAILED(m_Controller->GetCurrentChannel(&channel)) || channel == 0)
        return;
    const std::string section = ModeSection();
    // A getter that fails without writing leaves 0 here, which ApplyTunerSettings skips when it
    // loads the value again.
    LONG country = 0, space = 0;
    TunerInputType input{};
    m_Controller->GetTunerCountryCode(&country);
    m_Controller->GetTunerTuningSpace(&space);
    m_Controller->GetTunerInputType(&input);
    WriteSettingInt(section, "TunerChannel", int(channel));
    WriteSettingInt(section, "TunerCountryCode", int(country));
    WriteSettingInt(section, "TunerTuningSpace", int(space));
    WriteSettingInt(section, "TunerInputType", int(input));
}

void CCaptureDlg::CountCaptureMinutes(bool countPreview, bool countRecord)
{
    const time_t now = time(nullptr);
    // Preview time wins when both flags are set, so one span is never counted twice.
    if (countPreview)
        CountPreviewMinutes(now);
    else if (countRecord)
        CountRecordMinutes(now);
    // Both stamps restart on each call, even with neither flag set, so the next count begins here.
    // The seconds beyond the last whole minute are not carried over.
    m_PreviewStamp = m_RecordStamp = now;
}

void CCaptureDlg::CountPreviewMinutes(time_t now)
{
    CountMinutes(now, m_PreviewStamp, "CapRec_previewminutes", m_Controller, CAPTURE_MINUTES_PREVIEW);
}

void CCaptureDlg::CountRecordMinutes(time_t now)
{
    // Screen recordings have a usage counter of their own, but go into the device's total under
    // the same kind as other recordings.
    CountMinutes(now, m_RecordStamp, IsScreenSource() ? "ScreenCapRec_recordminutes" : "CapRec_recordminutes",
                 m_Controller, CAPTURE_MINUTES_RECORD);
}
