// The simulated devices as the device enumerator lists them: an analog
// USB converter (video capture with crossbar and tuner, its sound as an
// audio capture device) with the USB ids of a known device, and what each
// can be set up to do. Real program code: the program enters them when the
// machine has no capture device, tests enter their own.
#pragma once

#include "platform/dshow/DShow.h"
#include "platform/dshow/RecordButtons.h"
#include "platform/dshow/ReferenceClock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBaseFilter;
class CRegisteredMixerModel;

struct SimulatedVideoCapability {
    GUID subtype;
    LONG width, height;
    REFERENCE_TIME minInterval, maxInterval;
};

// The open filters of one device, which all learn of its unplugging.
class CSimulatedDevicePlug {
public:
    void Attach(CBaseFilter* filter, std::function<void()> unplug);
    void Detach(CBaseFilter* filter);
    // Each open filter's unplug, once.
    void Unplug();
    bool Unplugged();

private:
    std::mutex m_lock;
    bool m_unplugged = false;
    std::vector<std::pair<CBaseFilter*, std::function<void()>>> m_filters;
};

// 720x576 and 352x288 at 25 fps, 640x480 at 30000/1001, 320x240 from 25 to
// 30000/1001 fps (each YUY2 and RGB24).
std::vector<SimulatedVideoCapability> StandardAnalogCapabilities();

// The European channel frequencies (vision carriers): 48.25-62.25 MHz, then
// from 175.25 MHz on in 7 MHz steps (8 channels), then from 471.25 MHz on in
// 8 MHz steps (49 channels), as channels 2, 3, ... in that order.
std::vector<ULONG> StandardChannelTable();

struct SimulatedAnalogSetup {
    // The formats the pins name; empty: none, a caller has to try formats.
    std::vector<SimulatedVideoCapability> capabilities = StandardAnalogCapabilities();
    // Every n-th frame is lost (0: none).
    uint32_t dropEvery = 0;
    // The crossbar's video inputs by connector type (1 tuner, 2 composite, 3 S-Video, 7 SCART), in order.
    std::vector<LONG> videoInputs = {1, 2, 3};
    // The tuner's channels from firstChannel on, by frequency in Hz; none: no tuner.
    LONG firstChannel = 2;
    std::vector<ULONG> channels = StandardChannelTable();
    // The stations on the air in Hz. A frequency within the fine-tune range
    // of one gives its picture and the tuner's signal strength; the tuner's
    // coarse signal test needs one within the present range, and AutoTune
    // finds one within its range of the channel.
    std::vector<ULONG> stations = {175'250'000, 203'250'000, 503'250'000};
    ULONG fineTuneRange = 250'000, presentRange = 31'250, autoTuneRange = 125'000;
    // A card without a preview pin; one whose capture pin names an MPEG-2
    // program stream too (last, and never connected in it).
    bool previewPin = true;
    bool offersMpeg2 = false;
    // A display adapter's capture part: on the adapter's bus, its second pin a
    // video port that hands the overlay mixer packed pictures (VPVideo).
    bool videoPort = false;
    // Without: the device's crossbar is a device of its own.
    bool crossbar = true;
    std::shared_ptr<CSimulatedDevicePlug> plug;
};

struct SimulatedAudioSetup {
    // What the pin says, and what really comes out per clock second.
    DWORD nominalRate = 48000, realRate = 48048;
    // The sound starts this much later than the graph runs (its first sample is stamped 0).
    REFERENCE_TIME startSkew = 2'000'000;
    double toneHz = 1000;
    WORD channels = 2;
    std::shared_ptr<CSimulatedDevicePlug> plug;
};

// A registered analog converter: its video, audio, crossbar and tuner
// entries and their identity records, while the object lives.
class CSimulatedAnalogDevice {
public:
    // usbIds: "VID_1B80&PID_E349" and the like; serial tells devices of one kind apart.
    CSimulatedAnalogDevice(std::string friendlyName, std::string usbIds, int serial, SimulatedAnalogSetup video = {},
                           SimulatedAudioSetup audio = {});
    ~CSimulatedAnalogDevice();
    CSimulatedAnalogDevice(const CSimulatedAnalogDevice&) = delete;
    CSimulatedAnalogDevice& operator=(const CSimulatedAnalogDevice&) = delete;

    const std::string& VideoDisplayName() const { return m_videoDisplayName; }
    const std::string& AudioDisplayName() const { return m_audioDisplayName; }
    const std::string& DeviceInstance() const { return m_deviceInstance; }
    // Leaves the lists and its identity records; open filters tell their graphs EC_DEVICE_LOST.
    void Unplug();
    // The converter's record button and its light, which the makers' modules report and switch.
    void PressRecordButton() { m_recordButton->Press(); }
    bool RecordLightOn() const { return m_recordButton->LightOn(); }

private:
    void Leave();

    std::shared_ptr<CSimulatedDevicePlug> m_plug = std::make_shared<CSimulatedDevicePlug>();
    std::shared_ptr<CRecordButton> m_recordButton = std::make_shared<CRecordButton>();
    std::vector<int> m_entries;
    std::vector<std::string> m_interfaceKeys;
    // The sound device's mixer, named like the device.
    std::unique_ptr<CRegisteredMixerModel> m_mixer;
    std::string m_videoDisplayName, m_audioDisplayName, m_deviceInstance;
};

// The simulated PVR card's inputs: tuner, composite, S-Video and SCART.
SimulatedAnalogSetup PvrCardSetup();

// The simulated display adapter's capture: composite and S-Video into its video port.
SimulatedAnalogSetup VideoPortCardSetup();

// The devices the program offers on a machine without capture devices:
// the converter, the PVR card, a display adapter's video port, the MPEG-2 encoder card when the video4linux nodes
// entered have no encoder of their own, a transport-stream tuner on the
// folder named by TEV4_TS_TUNER_FOLDER when it is set, and a DV camcorder
// on the tape named by TEV4_DV_TAPE when that is set.
void RegisterStandardSimulatedDevices();
// The devices of the machine the program lists: the screen-capture source,
// the real video and sound inputs found, and the simulated converter when
// TEV4_SIMULATED_CAPTURE is 1. Once; nothing when a test entered devices of
// its own.
void RegisterStandardCaptureDevices();
