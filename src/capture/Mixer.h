// The recording mixer of a sound device: its recording sources found by
// name, the volumes and mutes of master, monitored input, wave output and
// recording input, the source chosen in the recording multiplexer, and a
// snapshot of every control's value that goes to the registry and comes
// back, and that the destructor puts back on the device.
// Results are 0 for success, else 1 or the mixer API's error.
#pragma once

#include "platform/media/Mixer.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CMixerControl {
public:
    CMixerControl(HMIXER mixer, const MIXERCONTROL& record);

    bool IsFader() const;
    bool IsSwitch() const;
    bool IsList() const;
    DWORD Type() const { return m_control.dwControlType; }
    const char* ShortName() const { return m_control.szShortName; }

    // Fader: the percent; switch: 0 or 1; list: the item counted from the
    // end (unless that item's text lacks the name), -1 the selection read
    // at creation.
    MMRESULT SetValue(int32_t value, const char* name);
    int32_t StoredValue() const { return m_stored; }
    void SetStoredValue(int32_t value) { m_stored = value; }

private:
    MMRESULT WriteDetails(std::vector<LONG>& values);

    HMIXER m_mixer;
    MIXERCONTROL m_control;
    LONG m_value = 0;              // raw fader value or switch state read at creation
    std::vector<LONG> m_selection; // a list's items as read at creation
    int32_t m_stored = 0;
};

class CMixerLine {
public:
    CMixerLine(HMIXER mixer, const MIXERLINE& record);

    const MIXERLINE& Record() const { return m_line; }
    bool IsSource() const { return (m_line.dwComponentType & MIXERLINE_COMPONENTTYPE_SRC_FIRST) != 0; }
    std::vector<CMixerControl>& Controls() { return m_controls; }
    const std::vector<CMixerControl>& Controls() const { return m_controls; }

    MMRESULT SetVolume(int32_t percent);
    int32_t GetVolume() const;
    MMRESULT SetMute(bool on);
    MMRESULT SelectInMultiplexer(const CMixerLine& source);
    void ApplyStoredValues();

private:
    CMixerControl* FindControl(DWORD type);
    const CMixerControl* FindControl(DWORD type) const;
    CMixerControl* VolumeControl();

    HMIXER m_mixer;
    MIXERLINE m_line;
    std::vector<CMixerControl> m_controls;
};

class CMixer {
public:
    explicit CMixer(UINT deviceIndex);
    // The first mixer device whose product name equals the name.
    explicit CMixer(const char* deviceName);
    // Every control sets its stored value back before the device closes.
    ~CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    bool IsOpen() const { return m_mixer != nullptr; }
    void ApplyStoredValues();
    int GetRecordingSourceCount() const;
    // index in: the position among the recording sources; out: (line << 4) | destination.
    const char* GetRecordingSourceName(int* index) const;
    const char* GetSelectedSourceName() const;
    int SelectRecordingSource(const char* name);
    // An empty name looks for "tuner", then "tv"; the found line's short
    // name goes back into the 128-byte buffer.
    int SelectTunerSource(char* name);
    const char* GetDeviceName() const;

    int SetMasterVolume(int32_t percent);
    uint8_t GetMasterVolume() const;
    int SetMasterMute(bool on);
    int SetLineInVolume(int32_t percent);
    int SetLineInMute(bool on);
    int SetWaveOutVolume(int32_t percent);
    int SetWaveOutMute(bool on);
    int SetRecordingSourceVolume(int32_t percent);
    int SetRecordingVolume(int32_t percent);

    int SaveSettings() const;
    int LoadSettings();

    // Over the destinations whose component type has every bit of the mask
    // (7 recording, 4 types 4 to 7, 0 all), each from its own line on:
    // the first line whose short name or name holds the text, in lower
    // case; fuzzy also takes a short name holding the text's first or last
    // three letters.
    CMixerLine* FindLineByName(const char* text, DWORD mask, bool fuzzy);
    // With a text, the first line of the type whose names both hold it; then any of the type.
    CMixerLine* FindLineByType(DWORD componentType, DWORD mask, const char* text);

private:
    void Open(UINT deviceIndex);
    void BuildLines();
    bool Usable() const { return m_mixer && !m_lines.empty(); }
    static bool PassesMask(const CMixerLine& destination, DWORD mask);
    CMixerLine* FindDestination(DWORD componentType);
    CMixerLine* MasterLine();
    const CMixerLine* MasterLine() const;
    CMixerLine* FirstSourceOfType(DWORD componentType);
    CMixerLine* FindInputByTypes(std::initializer_list<DWORD> masks);
    void FindMonitorLine();
    // The monitor line, looked for among the line inputs when none is known.
    CMixerLine* MonitorLine();
    int SetLineVolumeThroughSpeakers(CMixerLine* line, int32_t percent);
    int SetLineMuteThroughSpeakers(CMixerLine* line, bool on);
    std::vector<uint8_t> BuildSnapshot() const;
    size_t SnapshotSize() const;

    HMIXER m_mixer = nullptr;
    MIXERCAPS m_caps{};
    std::vector<std::vector<CMixerLine>> m_lines; // per destination: the destination line, then its sources
    CMixerLine* m_selected = nullptr;
    CMixerLine* m_monitor = nullptr;
};

// The registry key of the snapshot under HKEY_CURRENT_USER; false without
// the version block's company or internal name.
bool GetMixerSettingsKey(std::string* key);
