// The capture engine's settings in the program ini: the device record's
// fields, presets, inputs, volumes and the sound mix, and the tuner's
// country, tuning space, input type and channel. Numbers with a fraction
// are written and read in the C locale.
#include "capture/CaptureEngine.h"

#include "audio/ShellServices.h"
#include "core/ProgramLaunch.h"
#include "core/SpecialFolders.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DirectShowController.h"

#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

namespace {

// Country code for LoadTunerSettings when the ini has no TunerCountryCode and the country lookup
// yields 0.
constexpr int kEngineDefaultCountryCode = 49;
constexpr const char* kDefaultMixerProgram = "/usr/bin/pavucontrol";

// The fallback is returned directly when there is no ini access. Otherwise it goes to the ini call
// as the default, and the zeroed buffer still reads as an empty string if nothing is written into
// it. The buffer limits a value to 2047 characters.
std::string ReadEngineText(const char* section, const char* key, const std::string& fallback)
{
    char buffer[2048] = {};
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText(section, key, fallback.c_str(), buffer, sizeof buffer);
    else
        return fallback;
    return buffer;
}

// Reads the number as text, so a missing key can be told from a stored 0. An empty text or one
// without leading digits gives the fallback, while "12abc" gives 12.
int32_t ReadEngineInt(const char* section, const char* key, int32_t fallback)
{
    const std::string text = ReadEngineText(section, key, "");
    char* end = nullptr;
    // Parsing in 64 bits and then narrowing lets a flag word survive in either notation: "-1" and
    // "4294967295" both become -1, which a cast to uint32_t turns into 0xFFFFFFFF.
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return text.empty() || end == text.c_str() ? fallback : int32_t(value);
}

void WriteEngineText(const char* section, const char* key, const std::string& value)
{
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->WriteIniText(section, key, value.c_str());
}

// The 64-bit parameter takes signed and unsigned 32-bit values alike without changing them.
void WriteEngineInt(const char* section, const char* key, int64_t value)
{
    WriteEngineText(section, key, std::to_string(value));
}

// Updates a fixed-size text field in place, with its present content as the fallback, so a missing
// key leaves it as it was. The size must be at least 1.
void ReadEngineField(char* field, size_t size, const char* section, const char* key)
{
    const std::string text = ReadEngineText(section, key, field);
    std::strncpy(field, text.c_str(), size - 1);
    // strncpy writes no terminator when the text fills the space it was given, so the last byte is
    // set here.
    field[size - 1] = '\0';
}

// Counterpart of FormatEngineRate. Empty or unreadable text gives 0, and text after a valid number
// is ignored.
double ParseEngineRate(const std::string& text)
{
    std::istringstream in(text);
    // A new stream takes the global locale, which may expect a decimal comma. The classic locale
    // reads "29.97" in full on every system, though "29,97" would stop at the comma and give 29.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return in.fail() ? 0.0 : value;
}

// "%2.10f" in the C locale: 25 frames per second are stored as 25.0000000000.
std::string FormatEngineRate(double rate)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Fixed notation makes the precision count decimals and keeps exponents out of the ini: 29.97
    // becomes 29.9700000000.
    out.setf(std::ios::fixed);
    out.precision(10);
    out << rate;
    return out.str();
}

} // namespace

// Null and empty both select the default section. The result may point into m_defaultSection, so
// it must not be kept beyond a change of that string. Passing a result through again is harmless,
// as the tuner methods do.
const char* CCaptureEngine::SectionOr(const char* section) const
{
    return section && *section ? section : m_defaultSection.c_str();
}

// Fills both the shared device record and the engine's own members. Missing keys leave most record
// fields at their current values, whereas the members other than the quality get fixed defaults.
void CCaptureEngine::LoadSettings(const char* sectionName)
{
    const char* section = SectionOr(sectionName);
    TSettings& s = GetCaptureEngineSettings();
    ReadEngineField(s.videoDriver, sizeof s.videoDriver, section, "VideoDriver");
    ReadEngineField(s.audioDriver, sizeof s.audioDriver, section, "AudioDriver");
    ReadEngineField(s.deviceDescription, sizeof s.deviceDescription, section, "DeviceDescription");
    ReadEngineField(s.tvInputLine, sizeof s.tvInputLine, section, "TVInputLine");
    s.x = ReadEngineInt(section, "X", s.x);
    s.y = ReadEngineInt(section, "Y", s.y);
    // A missing FRAMERATE gives 0 here; the current rate is not kept as X and Y are.
    s.frameRate = ParseEngineRate(ReadEngineText(section, "FRAMERATE", ""));
    s.quality = m_quality = ReadEngineInt(section, "QUALITY", s.quality);
    s.timeLimit = ReadEngineInt(section, "TIMELIMIT", s.timeLimit);
    // The flags pass through int32_t in both directions, matching the cast in SaveSettings, so the
    // top bit is preserved.
    s.flags = uint32_t(ReadEngineInt(section, "FLAGS", int32_t(s.flags)));
    if (s.flags == kDeviceFlagsNotSet)
        s.flags = 4;
    m_currentPreset = ReadEngineInt(section, "CurrentPreset", -1);
    m_videoInput = uint16_t(ReadEngineInt(section, "VideoInput", 1));
    m_audioInput = uint16_t(ReadEngineInt(section, "AudioInput", 0x1001));
    m_playVolume = uint8_t(ReadEngineInt(section, "PlayVolume", -1));
    m_recVolume = uint8_t(ReadEngineInt(section, "RecVolume", 85));
    m_manualSoundMix = uint8_t(ReadEngineInt(section, "ManualSoundMix", SOUND_MIX_AUTOMATIC));
    // The value is read in any case but has nowhere to go without a controller.
    const int32_t jitter = ReadEngineInt(section, "JitterCorrection", 3);
    if (m_controller)
        m_controller->m_jitterCorrection = jitter;
    LoadTunerSettings(section);
    if (m_controller)
        m_controller->SetVideoStandard(uint32_t(ReadEngineInt(section, "AnalogVideoStandard", 0)));
}

// Looks in the default section, whatever section the other settings were loaded from. An entry
// that fails the absolute path check yields an empty string, which OpenWindowsMixer reports as
// false without starting anything.
std::string CCaptureEngine::MixerProgram() const
{
    const std::string program = ReadEngineText(m_defaultSection.c_str(), "MixerProgram", kDefaultMixerProgram);
    return IsProgramAtAbsolutePath(program) ? program : std::string();
}

bool CCaptureEngine::OpenWindowsMixer()
{
    const std::string program = MixerProgram();
    return !program.empty() && SpawnProgram({program});
}

// Writes what LoadSettings reads, from the shared record, the members and the controller, and
// leaves the tuner's keys to SaveTunerSettings.
void CCaptureEngine::SaveSettings(const char* sectionName)
{
    const char* section = SectionOr(sectionName);
    const TSettings& s = GetCaptureEngineSettings();
    WriteEngineText(section, "VideoDriver", s.videoDriver);
    WriteEngineText(section, "AudioDriver", s.audioDriver);
    WriteEngineText(section, "DeviceDescription", s.deviceDescription);
    WriteEngineText(section, "TVInputLine", s.tvInputLine);
    WriteEngineInt(section, "X", s.x);
    WriteEngineInt(section, "Y", s.y);
    WriteEngineText(section, "FRAMERATE", FormatEngineRate(s.frameRate));
    WriteEngineInt(section, "QUALITY", s.quality);
    WriteEngineInt(section, "TIMELIMIT", s.timeLimit);
    WriteEngineInt(section, "FLAGS", int32_t(s.flags));
    WriteEngineInt(section, "AnalogVideoStandard", m_controller ? m_controller->GetVideoStandard() : 0);
    WriteEngineInt(section, "CurrentPreset", m_currentPreset);
    WriteEngineInt(section, "PlayVolume", m_playVolume);
    WriteEngineInt(section, "RecVolume", m_recVolume);
    // An input of 0 is not written, so the number already in the ini stays for the next load.
    if (m_videoInput != 0)
        WriteEngineInt(section, "VideoInput", m_videoInput);
    if (m_audioInput != 0)
        WriteEngineInt(section, "AudioInput", m_audioInput);
    WriteEngineInt(section, "ManualSoundMix", m_manualSoundMix);
    if (m_controller)
        WriteEngineInt(section, "JitterCorrection", m_controller->m_jitterCorrection);
    SaveTunerSettings(section);
}

// The anti-interlace value belongs to the record and is loaded even without a controller; the rest
// needs one.
void CCaptureEngine::LoadTunerSettings(const char* sectionName)
{
    const char* section = SectionOr(sectionName);
    GetCaptureEngineSettings().antiInterlace = ReadEngineInt(section, "AntiInterLace", 1);
    if (!m_controller)
        return;
    ScopedWaitCursor wait;
    int32_t userCode = 0;
    GetCountryVideoStandard(nullptr, &userCode, nullptr);
    // The ini value comes first, then the country found by the lookup, then 49. A stored 0 is
    // still a value, so it suppresses both defaults and the country is then not set.
    const int32_t country = ReadEngineInt(section, "TunerCountryCode", userCode ? userCode : kEngineDefaultCountryCode);
    const int32_t space = ReadEngineInt(section, "TunerTuningSpace", 0);
    const int32_t input = ReadEngineInt(section, "TunerInputType", 1);
    const int32_t channel = ReadEngineInt(section, "TunerChannel", 0);
    if (country)
        m_controller->SetTunerCountryCode(country);
    if (space)
        m_controller->SetTunerTuningSpace(space);
    if (input)
        m_controller->SetTunerInputType(TunerInputType(input));
    if (channel)
        m_controller->SetTunerChannel(channel);
    // Runs after the tuner values have been handed over, even when none of them was set.
    StopGraphAndPreview();
    ClearFlags();
}

// The anti-interlace value is written first because the tuner part may end early: with no
// controller, a failed query or channel 0, the stored tuner keys stay untouched.
void CCaptureEngine::SaveTunerSettings(const char* sectionName)
{
    const char* section = SectionOr(sectionName);
    WriteEngineInt(section, "AntiInterLace", GetCaptureEngineSettings().antiInterlace);
    LONG channel = 0;
    if (!m_controller || FAILED(m_controller->GetCurrentChannel(&channel)) || channel == 0)
        return;
    WriteEngineInt(section, "TunerChannel", channel);
    // The variable is shared by two queries, and each result is written only after its own query
    // succeeded, so a failure cannot store the previous number under the wrong key.
    LONG value = 0;
    if (SUCCEEDED(m_controller->GetTunerCountryCode(&value)))
        WriteEngineInt(section, "TunerCountryCode", value);
    if (SUCCEEDED(m_controller->GetTunerTuningSpace(&value)))
        WriteEngineInt(section, "TunerTuningSpace", value);
    TunerInputType input = TunerInputAntenna;
    if (SUCCEEDED(m_controller->GetTunerInputType(&input)))
        WriteEngineInt(section, "TunerInputType", input);
}

// With null settings the current record is simply saved. The save also writes the engine's
// volumes, inputs and sound mix to the same section.
void CCaptureEngine::SetSettings(const TSettings* settings, const char* section)
{
    if (settings)
        GetCaptureEngineSettings() = *settings;
    SaveSettings(section);
}
