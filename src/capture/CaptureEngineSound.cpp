// The capture engine's sound: the recording mixer of the audio device and
// the one of a manual sound mix, the monitoring of the input, the
// recording level, the playback volume and mute (on the sound card for an
// analog device, on the project's master for digital or time-shifted TV).
#include "capture/CaptureEngine.h"

#include "audio/MixerChannel.h"
#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"
#include "listeners/TvRecorderServices.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Messages.h"
#include "tvcapture/DirectShowController.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kProjectMuteBit = 0x2;

} // namespace

// Opens the mixer, sets its levels, then prepares the manual mix. The order matters because
// SetRecVolume works on m_recordingMixer and would return 1 without it.
void CCaptureEngine::ChooseRecordingMixer(bool digital)
{
    TSettings& settings = GetCaptureEngineSettings();
    bool hasTuner = false;
    QueryTunerSupport(&hasTuner);
    if (hasTuner && m_manualSoundMix != SOUND_MIX_OFF) {
        if (HasOwnAudioDevice()) {
            // A device with its own audio uses mixer number 0 in place of the one named by the
            // audio driver, and the stored line name is cleared since no line is selected for it.
            m_recordingMixer = std::make_unique<CMixer>(0u);
            settings.tvInputLine[0] = '\0';
        } else {
            m_recordingMixer = std::make_unique<CMixer>(settings.audioDriver);
        }
        // A mixer that did not open is dropped, so the other methods need to test only for null.
        if (!m_recordingMixer->IsOpen())
            m_recordingMixer.reset();
    }
    if (m_recordingMixer) {
        if (HasOwnAudioDevice() || digital) {
            m_recordingMixer->SetWaveOutMute(false);
        } else {
            // The mixer writes back the line it found.
            static_assert(sizeof settings.tvInputLine == 128);
            // The call receives the buffer without its size, so the text must end inside the
            // array.
            settings.tvInputLine[sizeof settings.tvInputLine - 1] = '\0';
            m_recordingMixer->SelectTunerSource(settings.tvInputLine);
            m_recordingMixer->SetLineInVolume(ENGINE_MONITOR_LEVEL);
            m_recordingMixer->SetWaveOutVolume(ENGINE_MONITOR_LEVEL);
            SetRecVolume(m_recVolume);
        }
        // With no stored volume, an analog device adopts the master volume the card has now, so
        // setting it below changes nothing audible. Digital and time-shifted TV start at the
        // monitor level. Either way m_playVolume then holds a real value for SaveSettings.
        if (m_playVolume == ENGINE_PLAY_VOLUME_NOT_SET)
            m_playVolume = digital || IsTimeshiftOrDigital() ? ENGINE_MONITOR_LEVEL
                                                             : m_recordingMixer->GetMasterVolume();
        m_recordingMixer->SetMasterVolume(m_playVolume);
        m_recordingMixer->SetMasterMute(false);
    }
    if (m_manualSoundMix == SOUND_MIX_MANUAL) {
        m_manualMixer = std::make_unique<CMixer>(settings.audioDriver);
        // A manual mix without loadable values falls back to automatic, and the next SaveSettings
        // stores that mode.
        if (m_manualMixer->LoadSettings() != 0) {
            m_manualMixer.reset();
            m_manualSoundMix = SOUND_MIX_AUTOMATIC;
        }
    }
}

// Returns 1 and leaves the list untouched when there is no recording mixer, else 0.
int CCaptureEngine::FillMixerLineList(HWND combo)
{
    if (!m_recordingMixer)
        return 1;
    ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
    const int count = m_recordingMixer->GetRecordingSourceCount();
    for (int k = 0; k < count; ++k) {
        // The name call gets the address of the code and may change it. The code is stored as item
        // data because rows and source numbers can differ: if source 1 has no name, source 2 is
        // added without a row for 1.
        int code = k;
        const char* name = m_recordingMixer->GetRecordingSourceName(&code);
        if (!name)
            continue;
        const LRESULT item = ::SendMessage(combo, CB_ADDSTRING, 0, LPARAM(name));
        ::SendMessage(combo, CB_SETITEMDATA, WPARAM(item), LPARAM(code));
    }
    return 0;
}

std::string CCaptureEngine::GetMixerLineName() const
{
    const char* name = m_recordingMixer ? m_recordingMixer->GetSelectedSourceName() : nullptr;
    // The length is capped in case the name fills its field without a terminator.
    return name ? std::string(name, strnlen(name, MIXER_SHORT_NAME_CHARS)) : std::string();
}

// Stores the name read back from the mixer, not the one asked for, so after a failed selection the
// settings still show the line in use. A name over 127 characters is cut to fit the field.
int CCaptureEngine::SelectMixerLine(const char* name)
{
    if (!m_recordingMixer)
        return 1;
    const int result = m_recordingMixer->SelectRecordingSource(name);
    TSettings& settings = GetCaptureEngineSettings();
    std::snprintf(settings.tvInputLine, sizeof settings.tvInputLine, "%s", GetMixerLineName().c_str());
    return result;
}

// The old mixer is released before another is opened on the same device. Other modes leave
// m_manualMixer null, which sends the level methods to the recording mixer.
void CCaptureEngine::SetManualSoundMix(uint8_t mode)
{
    m_manualMixer.reset();
    if (mode == SOUND_MIX_MANUAL)
        m_manualMixer = std::make_unique<CMixer>(GetCaptureEngineSettings().audioDriver);
    m_manualSoundMix = mode;
}

// Returns 1 when there is nothing to control: no tuner support, sound mix off or no mixer.
// Otherwise it gives the mixer's result, or 0 once the manual values are applied.
int CCaptureEngine::SetLineMonitoring(bool on)
{
    if (!QueryTunerSupport(nullptr) || m_manualSoundMix == SOUND_MIX_OFF)
        return 1;
    if (m_manualSoundMix == SOUND_MIX_MANUAL && m_manualMixer) {
        // Switching off in a manual mix leaves the stored levels alone and only makes wave output
        // audible again.
        if (!on && m_recordingMixer)
            return m_recordingMixer->SetWaveOutMute(false);
        m_manualMixer->ApplyStoredValues();
        return 0;
    }
    if (!m_recordingMixer)
        return 1;
    if (!HasOwnAudioDevice())
        m_recordingMixer->SetLineInMute(!on);
    // Wave output is unmuted for on and off alike, which also undoes the mute set by
    // PrepareMonitoringForRecording.
    return m_recordingMixer->SetWaveOutMute(false);
}

// Keeps the line input audible and mutes wave output. A manual mix is left exactly as the user set
// it and counts as success.
int CCaptureEngine::PrepareMonitoringForRecording()
{
    if (!QueryTunerSupport(nullptr) || m_manualSoundMix == SOUND_MIX_OFF)
        return 1;
    if (m_manualSoundMix == SOUND_MIX_MANUAL && m_manualMixer)
        return 0;
    if (!m_recordingMixer)
        return 1;
    if (!HasOwnAudioDevice())
        m_recordingMixer->SetLineInMute(false);
    return m_recordingMixer->SetWaveOutMute(true);
}

// A volume of 0 means "apply the remembered level again": with m_recVolume at 85, SetRecVolume(0)
// sets 85. The new level is remembered only on the automatic path with a mixer; a manual mix
// applies its stored values and ignores the argument.
int CCaptureEngine::SetRecVolume(uint8_t volume)
{
    if (!QueryTunerSupport(nullptr) || m_manualSoundMix == SOUND_MIX_OFF)
        return 1;
    if (m_manualSoundMix == SOUND_MIX_MANUAL && m_manualMixer) {
        m_manualMixer->ApplyStoredValues();
        return 0;
    }
    if (!m_recordingMixer)
        return 1;
    m_recordingMixer->SetRecordingVolume(ENGINE_MONITOR_LEVEL);
    if (volume != 0)
        m_recVolume = volume;
    return m_recordingMixer->SetRecordingSourceVolume(m_recVolume);
}

int CCaptureEngine::SetPlayVolume(uint8_t volume, int)
{
    // For an analog device the volume is remembered even without a mixer, although the result is
    // then 1. The project path below remembers it only when it was applied.
    if (!IsTimeshiftOrDigital()) {
        const int result = m_recordingMixer ? m_recordingMixer->SetMasterVolume(volume) : 1;
        m_playVolume = volume;
        return result;
    }
    // The recorder's live state without playback has no project sound to set.
    if (GetTvRecorderServices().GetRecorderWindow() && SampleBase && SampleBase->sb_nVideoRecorderState == 1 &&
        !GetAudioEngineServices().IsPlaying())
        return 1;
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    MixSettings* mix = project ? GetMixSettingsOf(project, 0) : nullptr;
    if (!mix)
        return 1;
    // The percentage becomes a factor for both master channels: 80 gives 0.8. The fader update
    // must follow so that the mixer service learns of the change.
    mix->masterVolume[0] = mix->masterVolume[1] = float(volume) * 0.01f;
    GetMixerServices().MixerUpdateMasterFaders(project);
    m_playVolume = volume;
    return 0;
}

int CCaptureEngine::SetMute(bool on)
{
    int result = 1;
    if (IsTimeshiftOrDigital()) {
        ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
        if (MixSettings* mix = project ? GetMixSettingsOf(project, 0) : nullptr) {
            mix->flags ^= kProjectMuteBit;
            GetMixerServices().MixerUpdateMasterFaders(project);
            result = 0;
        }
    } else if (m_recordingMixer) {
        result = m_recordingMixer->SetMasterMute(on);
    }
    m_mute = on ? 1 : 0;
    return result;
}
