// The capture devices the controllers know by their identity: each test
// reads the device moniker's display name, upper-cased, and looks for the
// USB or PCI ids of a device family in it. A null moniker, and the record
// value that stands for "the video device's own sound", are no device.
#pragma once

#include "platform/dshow/DeviceEnum.h"

#include <string>

// The kinds of known devices, as SetVideoDevice remembers them.
enum KnownDeviceKind : int32_t {
    KNOWN_DEVICE_NONE = 0,
    KNOWN_DEVICE_GRABSTER_AV150 = 1,
    KNOWN_DEVICE_GRABSTER_AV400 = 2,
    KNOWN_DEVICE_EM2861 = 4,
    KNOWN_DEVICE_LEADTEK_USB = 5,
    KNOWN_DEVICE_EASYCAP_USB = 6,
    KNOWN_DEVICE_GRABSTER_AV350 = 7,
    KNOWN_DEVICE_ORVEX_CONVERTER2 = 8,
    KNOWN_DEVICE_GRABBY = 9,
    KNOWN_DEVICE_ORVEX_CONVERTER3 = 10,
};

// One of the devices of the network-tuner class of the digital TV devices.
bool IsBdaNetworkTuner(IMoniker* moniker);
bool IsUsbDvbTuner(IMoniker* moniker);
bool IsSaa713xDevice(IMoniker* moniker);
bool IsPvrEncoderCard(IMoniker* moniker);
bool IsConexantBlackbird(IMoniker* moniker);
bool IsEasyCapUsb(IMoniker* moniker);
bool IsLeadtekUsb(IMoniker* moniker);
bool IsGrabsterAV350(IMoniker* moniker);
bool IsGrabby(IMoniker* moniker);
bool IsGrabsterAV400(IMoniker* moniker);
bool IsOrvexDvbtUsb(IMoniker* moniker);
bool IsOrvexUsbConverter2(IMoniker* moniker);
bool IsOrvexUsbConverter3(IMoniker* moniker);
// The sound input of the Grabster family: kind 1 for the first models'
// and any USB audio device, 2 for the later ones'; false with kind 0 else.
bool IsGrabsterAudio(IMoniker* moniker, int* kind);
bool IsGrabsterAudioDevice(IMoniker* moniker);
// The vendor's USB converters, and their sound inputs, that record only in
// a format matching their video standard.
bool IsFormatSensitiveDevice(IMoniker* moniker);
// The Grabster AV 400 when it offers an MPEG-2 program or transport stream.
bool IsHardwareMpegGrabster(IMoniker* moniker);
// A video4linux node with an MPEG encoder of its own.
bool IsMpegEncoderNode(IMoniker* moniker);
// A card whose capture filter is an MPEG-2 encoder: the Grabster AV 400 or
// an encoder node. Its encoder pages stand for the device's settings.
bool IsHardwareEncoderCard(IMoniker* moniker);

KnownDeviceKind GetKnownDeviceKind(IMoniker* moniker);
// The product name of a known device: S_OK with it, S_FALSE for none (also
// for the placeholder), E_POINTER without a moniker.
HRESULT GetKnownCaptureDeviceName(IMoniker* moniker, std::string* name);
