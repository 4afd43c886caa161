/*
 * Enters simulated capture devices into the device lists and supplies the capability and channel
 * tables their setups start from. An analog device's constructor derives its paths and display
 * names from the hardware ids, the bus and a serial, then registers entries whose makers hold a
 * copy of the setup. The filters made from those copies share one plug object, through which
 * Unplug reaches the ones still open. The two register functions at the end decide which devices a
 * program run gets, and do their work on the first call.
 */
#include "platform/dshow/SimulatedDevices.h"

#include "platform/dshow/DvDeck.h"
#include "platform/dshow/FireWireDvDeck.h"
#include "platform/dshow/LinuxDvbTuner.h"
#include "platform/dshow/TsTuner.h"

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/ScreenCaptureSource.h"
#include "platform/dshow/V4l2CaptureSource.h"
#include "platform/dshow/SimulatedAudioSource.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/SimulatedEncoderCard.h"
#include "platform/dshow/SoundInputSource.h"
#include "platform/media/Mixer.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

std::string LowerCased(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char holds for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string UpperCased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

template <class Filter, class Setup>
DeviceFilterMaker SimulatedFilterMaker(Setup setup)
{
    // The setup is captured by value, so it outlives the constructor that passed it in, and each
    // filter starts from the same state. Its plug is a shared_ptr, so the copies still lead to one
    // plug.
    return [setup](REFIID iid, void** object) -> HRESULT {
        auto* filter = new Filter(setup);
        const HRESULT hr = filter->QueryInterface(iid, object);
        // Gives up the reference from creation. After a successful QueryInterface the caller's
        // reference remains; after a failed one nothing holds the filter any longer.
        filter->Release();
        return hr;
    };
}

} // namespace

// A filter attached after the device was pulled gets its callback at once, so it cannot miss the
// event. Callbacks run with m_lock held and the mutex is not recursive, so they must not call back
// into this plug.
void CSimulatedDevicePlug::Attach(CBaseFilter* filter, std::function<void()> unplug)
{
    std::lock_guard lock(m_lock);
    m_filters.emplace_back(filter, std::move(unplug));
    if (m_unplugged)
        m_filters.back().second();
}

void CSimulatedDevicePlug::Detach(CBaseFilter* filter)
{
    std::lock_guard lock(m_lock);
    // Matches by address and drops each entry of that filter; an address that was not attached
    // changes nothing.
    std::erase_if(m_filters, [filter](const auto& entry) { return entry.first == filter; });
}

// Under the lock: a filter being deleted waits in Detach until its unplug is done.
void CSimulatedDevicePlug::Unplug()
{
    std::lock_guard lock(m_lock);
    if (m_unplugged)
        return;
    // Set before the callbacks run, so a later call returns early and none is told twice by
    // Unplug. The entries stay until their filters detach.
    m_unplugged = true;
    for (const auto& [filter, unplug] : m_filters)
        unplug();
}

bool CSimulatedDevicePlug::Unplugged()
{
    std::lock_guard lock(m_lock);
    return m_unplugged;
}

std::vector<SimulatedVideoCapability> StandardAnalogCapabilities()
{
    // Intervals count 100 ns units: 25 fps gives 400,000, and 30000/1001 fps gives 333,666.67,
    // rounded to 333,667.
    constexpr REFERENCE_TIME pal = kReferenceTimePerSecond / 25, ntsc = 333'667;
    std::vector<SimulatedVideoCapability> table;
    for (const GUID& subtype : {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB24}) {
        table.push_back({subtype, 720, 576, pal, pal});
        table.push_back({subtype, 640, 480, ntsc, ntsc});
        table.push_back({subtype, 352, 288, pal, pal});
        // The minimum interval comes first, so the shorter NTSC interval, the higher rate,
        // precedes the PAL one.
        table.push_back({subtype, 320, 240, ntsc, pal});
    }
    return table;
}

std::vector<ULONG> StandardChannelTable()
{
    // The index plus the setup's firstChannel is the channel number. With firstChannel 2, 175.25
    // MHz at index 3 is channel 5, 471.25 MHz at index 11 is channel 13, and the last entry,
    // 855.25 MHz at index 59, is channel 61.
    std::vector<ULONG> table = {48'250'000, 55'250'000, 62'250'000};
    for (ULONG k = 0; k < 8; ++k)
        table.push_back(175'250'000 + k * 7'000'000);
    for (ULONG k = 0; k < 49; ++k)
        table.push_back(471'250'000 + k * 8'000'000);
    return table;
}

CSimulatedAnalogDevice::CSimulatedAnalogDevice(std::string friendlyName, std::string usbIds, int serial,
                                               SimulatedAnalogSetup video, SimulatedAudioSetup audio)
{
    char instanceTail[32];
    std::snprintf(instanceTail, sizeof instanceTail, "7&2A1F5C3&0&%04d", serial);
    const std::string bus = video.videoPort ? "DISPLAY" : "USB";
    // For "VID_1B80&PID_E349" and serial 1 this gives
    // USB\VID_1B80&PID_E349&MI_00\7&2A1F5C3&0&0001. The device paths below repeat it in lower case
    // with # between the parts, and differ from each other only in category GUID and ending.
    m_deviceInstance = bus + "\\" + UpperCased(usbIds) + "&MI_00\\" + instanceTail;
    const std::string devicePrefix = "\\\\?\\" + LowerCased(bus) + "#" + LowerCased(usbIds) + "&mi_00#" +
                                     LowerCased(instanceTail) + "#";
    const std::string capturePath = devicePrefix + LowerCased(GuidToString(AM_KSCATEGORY_CAPTURE)) + "\\global";
    const std::string tunerPath = devicePrefix + LowerCased(GuidToString(AM_KSCATEGORY_TVTUNER)) + "\\tuner";
    const std::string crossbarPath = devicePrefix + LowerCased(GuidToString(AM_KSCATEGORY_CROSSBAR)) + "\\crossbar";
    m_videoDisplayName = "@device:pnp:" + capturePath;
    // Built from the friendly name alone; the serial that tells the video names apart does not
    // enter here.
    m_audioDisplayName = "@device:cm:" + GuidToString(CLSID_AudioInputDeviceCategory) + "\\wave:" + friendlyName;
    // Must come before the makers below copy the setups, or their filters would not share this
    // device's plug. It replaces a plug the caller may have set.
    video.plug = audio.plug = m_plug;

    const bool hasTuner = !video.channels.empty();
    m_entries.push_back(RegisterCaptureDevice({CLSID_VideoInputDeviceCategory,
                                               m_videoDisplayName,
                                               friendlyName,
                                               CLSID_SimulatedCaptureSource,
                                               SimulatedFilterMaker<CSimulatedCaptureSource>(video),
                                               {{"DevicePath", capturePath}, {"Description", friendlyName}}}));
    m_entries.push_back(RegisterCaptureDevice({CLSID_AudioInputDeviceCategory,
                                               m_audioDisplayName,
                                               friendlyName,
                                               CLSID_SimulatedAudioSource,
                                               SimulatedFilterMaker<CSimulatedAudioSource>(audio),
                                               {}}));
    // This entry has an empty maker and no properties: the setup and the plug travel only with the
    // video and audio makers above.
    m_entries.push_back(RegisterCaptureDevice({AM_KSCATEGORY_CROSSBAR,
                                               "@device:pnp:" + crossbarPath,
                                               friendlyName + " Crossbar",
                                               CLSID_SimulatedCaptureSource,
                                               {},
                                               {}}));
    m_interfaceKeys.push_back(
        EnterDeviceInterfaceRecords(AM_KSCATEGORY_CAPTURE, capturePath, friendlyName, m_deviceInstance));
    EnterRecordButton(m_recordButton, m_deviceInstance);
    m_mixer = std::make_unique<CRegisteredMixerModel>(StandardMixerModel(friendlyName, hasTuner ? "Tuner" : "Video",
                                                                         hasTuner ? "TV Tuner Audio" : "Video Audio",
                                                                         MIXERLINE_COMPONENTTYPE_SRC_ANALOG));
    if (hasTuner) {
        m_entries.push_back(RegisterCaptureDevice({AM_KSCATEGORY_TVTUNER,
                                                   "@device:pnp:" + tunerPath,
                                                   friendlyName + " Tuner",
                                                   CLSID_SimulatedCaptureSource,
                                                   {},
                                                   {}}));
        m_interfaceKeys.push_back(
            EnterDeviceInterfaceRecords(AM_KSCATEGORY_TVTUNER, tunerPath, friendlyName + " Tuner", m_deviceInstance));
    }
}

CSimulatedAnalogDevice::~CSimulatedAnalogDevice() { Leave(); }

// Runs a second time when the destructor follows Unplug. The emptied lists and the reset mixer
// then leave nothing of theirs to take out again.
void CSimulatedAnalogDevice::Leave()
{
    for (int id : m_entries)
        UnregisterCaptureDevice(id);
    m_entries.clear();
    for (const std::string& key : m_interfaceKeys)
        RemoveDeviceClassKey(key);
    m_interfaceKeys.clear();
    RemoveRecordButton(m_recordButton.get());
    m_mixer.reset();
}

void CSimulatedAnalogDevice::Unplug()
{
    // The entries go first, so a graph that reacts to the loss by listing devices no longer finds
    // this one.
    Leave();
    m_plug->Unplug();
}

SimulatedAnalogSetup PvrCardSetup()
{
    SimulatedAnalogSetup setup;
    setup.videoInputs = {PhysConn_Video_Tuner, PhysConn_Video_Composite, PhysConn_Video_SVideo, PhysConn_Video_SCART};
    return setup;
}

SimulatedAnalogSetup VideoPortCardSetup()
{
    SimulatedAnalogSetup setup;
    setup.videoInputs = {PhysConn_Video_Composite, PhysConn_Video_SVideo};
    // An empty channel table is what hasTuner tests, so this card gets no tuner entry and its
    // mixer line is named for video.
    setup.channels.clear();
    setup.videoPort = true;
    return setup;
}

void RegisterStandardSimulatedDevices()
{
    // A function-local static is built on the first call and lives until the program ends, so
    // calling again registers no second converter.
    static CSimulatedAnalogDevice converter("ORVEX USB convertitore video 2", "VID_1B80&PID_E349", 1);
    // A card with its own MPEG-2 encoder, unless the machine has a real one.
    if (Video4LinuxEncodersEntered() == 0) {
        static CSimulatedEncoderCardDevice encoderCard("ORVEX MPEG-2 Encoder USB", 1);
    }
    // A PVR card with a SCART socket beside its tuner, composite and S-Video inputs.
    static CSimulatedAnalogDevice pvrCard("WinTV PVR", "VEN_4444&DEV_0016&SUBSYS_88010070", 1, PvrCardSetup());
    // A display adapter whose capture previews through its video port.
    static CSimulatedAnalogDevice videoPortCard("ORVEX Video-In Grafica", "VEN_1A03&DEV_2000", 1, VideoPortCardSetup());
    // A digital tuner whose broadcast is a folder of transport streams, when one is named.
    if (const char* folder = std::getenv("TEV4_TS_TUNER_FOLDER"); folder && *folder) {
        static CTransportStreamTuner tuner(TsTunerSetup{folder, 3, "ORVEX DVB-T Stick"});
    }
    // A DV camcorder whose tape is the raw DV file named by TEV4_DV_TAPE.
    RegisterStandardDvDeck();
}

void RegisterStandardCaptureDevices()
{
    static const bool entered = [] {
        // Either list being filled is enough to enter nothing. The static keeps that result, so
        // later calls enter nothing even if the lists have become empty.
        if (!CaptureDevicesOf(CLSID_VideoInputDeviceCategory).empty() ||
            !CaptureDevicesOf(CLSID_AudioInputDeviceCategory).empty())
            return false; // the caller entered its own
        // The video4linux devices have to be entered before the simulated ones, because the
        // simulated encoder card is added only when Video4LinuxEncodersEntered returns 0.
        RegisterScreenCaptureDevice();
        RegisterVideo4LinuxDevices();
        RegisterSoundInputDevices();
        RegisterLinuxDvbTuners();
        RegisterFireWireDvDecks();
        // Demonstrations and tests of the whole program ask for the simulated converter.
        if (const char* simulated = std::getenv("TEV4_SIMULATED_CAPTURE");
            simulated && std::strcmp(simulated, "1") == 0)
            RegisterStandardSimulatedDevices();
        return true;
    }();
    (void)entered;
}
