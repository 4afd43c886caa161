// The audio mixer API: mixer devices with destination lines (speakers,
// recording), the source lines under each and their controls (faders,
// switches, multiplexers with item texts). A device is either a mixer model
// entered by the program (the simulated capture devices keep one, tests
// build their own) or a sound card's ALSA simple mixer, looked up when
// libasound can be loaded. Devices are numbered with the models first, in
// the order they were entered, then the sound cards. Every control has one
// channel here: the uniform value is what callers read and write.
#pragma once

#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

struct HMIXER__;
using HMIXER = HMIXER__*;
using HMIXEROBJ = HMIXER;

constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;
constexpr MMRESULT MIXERR_INVALVALUE = 1026;

constexpr size_t MAXPNAMELEN = 32;
constexpr size_t MIXER_SHORT_NAME_CHARS = 16;
constexpr size_t MIXER_LONG_NAME_CHARS = 64;

struct MIXERCAPS {
    WORD wMid, wPid;
    DWORD vDriverVersion;
    char szPname[MAXPNAMELEN];
    DWORD fdwSupport;
    DWORD cDestinations;
};

struct MIXERLINE {
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    DWORD dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    char szShortName[MIXER_SHORT_NAME_CHARS];
    char szName[MIXER_LONG_NAME_CHARS];
    struct {
        DWORD dwType, dwDeviceID;
        WORD wMid, wPid;
        DWORD vDriverVersion;
        char szPname[MAXPNAMELEN];
    } Target;
};

constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_FIRST = 0x1000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_DIGITAL = 0x1001;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY = 0x1009;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_ANALOG = 0x100A;

struct MIXERCONTROL {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    char szShortName[MIXER_SHORT_NAME_CHARS];
    char szName[MIXER_LONG_NAME_CHARS];
    union {
        struct {
            LONG lMinimum, lMaximum;
        };
        struct {
            DWORD dwMinimum, dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds;
    union {
        DWORD cSteps;
        DWORD dwReserved[6];
    } Metrics;
};
static_assert(sizeof(MIXERCONTROL) == 148);

constexpr DWORD MIXERCONTROL_CONTROLTYPE_ONOFF = 0x20010001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_FADER = 0x50030000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SINGLESELECT = 0x70010000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUX = 0x70010001;
constexpr DWORD MIXERCONTROL_CONTROLF_MULTIPLE = 0x2;

struct MIXERLINECONTROLS {
    DWORD cbStruct;
    DWORD dwLineID;
    DWORD dwControlID;
    DWORD cControls;
    DWORD cbmxctrl;
    MIXERCONTROL* pamxctrl;
};

struct MIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    DWORD cMultipleItems;
    DWORD cbDetails;
    void* paDetails;
};
struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
};
struct MIXERCONTROLDETAILS_BOOLEAN {
    LONG fValue;
};
struct MIXERCONTROLDETAILS_LISTTEXT {
    DWORD dwParam1, dwParam2;
    char szName[MIXER_LONG_NAME_CHARS];
};

constexpr DWORD MIXER_GETLINEINFOF_DESTINATION = 0x0;
constexpr DWORD MIXER_GETLINEINFOF_SOURCE = 0x1;
constexpr DWORD MIXER_GETLINECONTROLSF_ALL = 0x0;
constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_GETCONTROLDETAILSF_LISTTEXT = 0x1;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_OBJECTF_MIXER = 0x0;

UINT mixerGetNumDevs();
MMRESULT mixerOpen(HMIXER* mixer, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT mixerClose(HMIXER mixer);
MMRESULT mixerGetDevCaps(UINT_PTR device, MIXERCAPS* caps, UINT size);
MMRESULT mixerGetLineInfo(HMIXEROBJ mixer, MIXERLINE* line, DWORD flags);
MMRESULT mixerGetLineControls(HMIXEROBJ mixer, MIXERLINECONTROLS* controls, DWORD flags);
MMRESULT mixerGetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags);
MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags);

// A mixer's layout with its values. A fader holds one value within its
// bounds, a switch 0 or 1, a list control one value per item (1 selected).
struct MixerModelControl {
    DWORD type = 0;
    std::string shortName, name;
    LONG minimum = 0, maximum = 0;
    std::vector<std::string> items;
    std::vector<LONG> values;
};
struct MixerModelLine {
    DWORD componentType = 0;
    std::string shortName, name;
    std::vector<MixerModelControl> controls;
};
struct MixerModelDestination {
    MixerModelLine line;
    std::vector<MixerModelLine> sources;
};
struct MixerModel {
    std::string productName;
    std::vector<MixerModelDestination> destinations;
};

// One mixer device behind the API. Controls are addressed by destination,
// source (-1 for the destination line itself) and index within the line.
class CMixerDevice {
public:
    virtual ~CMixerDevice() = default;
    // The layout with the device's current values.
    virtual MixerModel Read() = 0;
    virtual bool Write(DWORD destination, int source, DWORD control, const std::vector<LONG>& values) = 0;
};

// A mixer model listed as a device while the object lives; what callers
// write changes the model, which the owner reads back.
class CRegisteredMixerModel {
public:
    explicit CRegisteredMixerModel(MixerModel model);
    ~CRegisteredMixerModel();
    CRegisteredMixerModel(const CRegisteredMixerModel&) = delete;
    CRegisteredMixerModel& operator=(const CRegisteredMixerModel&) = delete;

    MixerModel Current() const;
    // Changes the model's layout or values as another program would.
    void Replace(MixerModel model);

private:
    class Device;
    std::shared_ptr<Device> m_device;
};

// The layout of a simple sound card's mixer model: speakers with master
// volume and mute over wave, line and the named input, and a recording
// destination whose multiplexer selects between line and that input.
MixerModel StandardMixerModel(const std::string& productName, const std::string& inputShortName,
                              const std::string& inputName, DWORD inputType);
