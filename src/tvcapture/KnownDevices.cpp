#include "tvcapture/KnownDevices.h"

#include "core/Messages.h"
#include "platform/dshow/V4l2CaptureSource.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/DShowHelpers.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

// The upper-cased display name; empty for no device.
std::string KnownDeviceIdentity(IMoniker* moniker)
{
    if (!moniker || reinterpret_cast<uintptr_t>(moniker) == AUDIO_OF_VIDEO_DEVICE)
        return {};
    std::string name = GetMonikerDisplayName(moniker);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return name;
}

bool IdentityHasAny(IMoniker* moniker, std::initializer_list<const char*> ids)
{
    const std::string name = KnownDeviceIdentity(moniker);
    return !name.empty() &&
           std::any_of(ids.begin(), ids.end(), [&name](const char* id) { return name.find(id) != std::string::npos; });
}

bool IdentityHas(const std::string& name, const char* id) { return name.find(id) != std::string::npos; }

struct KnownDeviceRow {
    KnownDeviceKind kind;
    std::initializer_list<const char*> ids;
};

// In the order of the tests: the first match decides.
const KnownDeviceRow kKnownDeviceRows[] = {
    {KNOWN_DEVICE_GRABSTER_AV150, {"VID_0CCD&PID_003C"}},
    {KNOWN_DEVICE_GRABSTER_AV350, {"VID_0CCD&PID_0084"}},
    {KNOWN_DEVICE_GRABSTER_AV400, {"VID_0CCD&PID_0039"}},
    {KNOWN_DEVICE_GRABBY, {"VID_0CCD&PID_0096"}},
    {KNOWN_DEVICE_EM2861, {"VID_EB1A&PID_2861"}},
    {KNOWN_DEVICE_EASYCAP_USB, {"VID_05E1&PID_0408"}},
    {KNOWN_DEVICE_LEADTEK_USB, {"VID_0413&PID_6F07"}},
    {KNOWN_DEVICE_ORVEX_CONVERTER2, {"VID_1B80&PID_E349", "VID_1B80&PID_E3D6"}},
    {KNOWN_DEVICE_ORVEX_CONVERTER3, {"VID_1B80&PID_E34B"}},
};

} // namespace

bool IsBdaNetworkTuner(IMoniker* moniker)
{
    if (KnownDeviceIdentity(moniker).empty())
        return false;
    return AnyCategoryDevice(KSCATEGORY_BDA_NETWORK_TUNER,
                             [moniker](IMoniker* tuner) { return moniker->IsEqual(tuner) == S_OK; });
}

bool IsUsbDvbTuner(IMoniker* moniker)
{
    return IdentityHasAny(moniker, {"USB"}) &&
           IdentityHasAny(moniker, {"VID_1822&PID_3202", "VID_13D3&PID_3202", "VID_2040&PID_7060", "VID_0CCD&PID_005A",
                                    "VID_0CCD&PID_0058"});
}

bool IsSaa713xDevice(IMoniker* moniker) { return IdentityHasAny(moniker, {"VEN_1131&DEV_713"}); }
bool IsPvrEncoderCard(IMoniker* moniker)
{
    return IdentityHasAny(moniker, {"VEN_4444&DEV_0"}) && IdentityHasAny(moniker, {"0070"});
}
bool IsConexantBlackbird(IMoniker* moniker)
{
    return IdentityHasAny(moniker, {"VEN_14F1&DEV_8800&SUBSYS_663C107D", "VEN_14F1&DEV_8800&SUBSYS_14020070"});
}
bool IsEasyCapUsb(IMoniker* moniker) { return IdentityHasAny(moniker, {"VID_05E1&PID_0408"}); }
bool IsLeadtekUsb(IMoniker* moniker) { return IdentityHasAny(moniker, {"VID_0413&PID_6F07"}); }
bool IsGrabsterAV350(IMoniker* moniker) { return IdentityHasAny(moniker, {"VID_0CCD&PID_0084"}); }
bool IsGrabby(IMoniker* moniker) { return IdentityHasAny(moniker, {"VID_0CCD&PID_0096"}); }
bool IsGrabsterAV400(IMoniker* moniker) { return IdentityHasAny(moniker, {"VID_0CCD&PID_0039"}); }
bool IsOrvexDvbtUsb(IMoniker* moniker) { return IdentityHasAny(moniker, {"VID_18B4&PID_1689"}); }
bool IsOrvexUsbConverter2(IMoniker* moniker)
{
    return IdentityHasAny(moniker, {"VID_1B80&PID_E349", "VID_1B80&PID_E3D6"});
}
bool IsOrvexUsbConverter3(IMoniker* moniker) { return IdentityHasAny(moniker, {"VID_1B80&PID_E34B"}); }

bool IsGrabsterAudio(IMoniker* moniker, int* kind)
{
    const std::string name = KnownDeviceIdentity(moniker);
    int found = 0;
    if (IdentityHas(name, "VID_0CCD&PID_003C&MI_00") || (IdentityHas(name, "USB") && IdentityHas(name, "AUDIO")))
        found = 1;
    else if (((IdentityHas(name, "C0345A000208") || IdentityHas(name, "C0345A000308")) &&
              IdentityHas(name, "VID_0CCD&PID_0079")) ||
             IdentityHas(name, "VID_0CCD&PID_003C&MI_01") || IdentityHas(name, "GRABSTER SERIES, WAVEIN"))
        found = 2;
    if (kind)
        *kind = found;
    return found != 0;
}

bool IsGrabsterAudioDevice(IMoniker* moniker)
{
    int kind = 0;
    return IsGrabsterAudio(moniker, &kind) && kind == 2;
}

bool IsFormatSensitiveDevice(IMoniker* moniker)
{
    return IdentityHasAny(moniker, {"VID_0CCD&PID_003C&MI_00", "VID_0CCD&PID_003C&MI_01", "VID_0CCD&PID_0079",
                                    "VID_0CCD&PID_0096", "VID_0CCD&PID_0084", "GRABSTER SERIES, WAVEIN", "C0345A000208",
                                    "C0345A000308"});
}

bool IsHardwareMpegGrabster(IMoniker* moniker)
{
    if (!IsGrabsterAV400(moniker))
        return false;
    AM_MEDIA_TYPE pattern{};
    pattern.majortype = MEDIATYPE_Stream;
    pattern.subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
    if (DeviceOffersMediaType(moniker, pattern))
        return true;
    pattern.subtype = MEDIASUBTYPE_MPEG2_TRANSPORT;
    return DeviceOffersMediaType(moniker, pattern) != 0;
}

bool IsMpegEncoderNode(IMoniker* moniker)
{
    std::string reference = std::string("}\\") + kMpegEncoderReference;
    std::transform(reference.begin(), reference.end(), reference.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return IdentityHasAny(moniker, {reference.c_str()});
}

bool IsHardwareEncoderCard(IMoniker* moniker) { return IsGrabsterAV400(moniker) || IsMpegEncoderNode(moniker); }

KnownDeviceKind GetKnownDeviceKind(IMoniker* moniker)
{
    for (const KnownDeviceRow& row : kKnownDeviceRows)
        if (IdentityHasAny(moniker, row.ids))
            return row.kind;
    return KNOWN_DEVICE_NONE;
}

HRESULT GetKnownCaptureDeviceName(IMoniker* moniker, std::string* name)
{
    if (!moniker)
        return E_POINTER;
    if (KnownDeviceIdentity(moniker).empty())
        return S_FALSE;
    int audioKind = 0;
    struct NamedTest {
        bool (*test)(IMoniker*);
        UINT nameId;
    };
    static constexpr NamedTest kNamedTests[] = {
        {IsGrabsterAV350, 9316}, {IsGrabby, 9318},       {IsGrabsterAV400, 9317},      {IsEasyCapUsb, 9319},
        {IsLeadtekUsb, 9320},    {IsOrvexDvbtUsb, 9321}, {IsOrvexUsbConverter2, 9322}, {IsOrvexUsbConverter3, 9323},
    };
    UINT nameId = IsGrabsterAudio(moniker, &audioKind) ? 9315 : 0;
    for (const NamedTest& t : kNamedTests)
        if (!nameId && t.test(moniker))
            nameId = t.nameId;
    if (!nameId)
        return S_FALSE;
    if (name)
        *name = LoadResString(nameId);
    return S_OK;
}
