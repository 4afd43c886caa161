// The property pages the capture devices of this layer name: the crossbar
// page routes each output of the device's crossbar (its video output to the
// tuner, composite or S-Video input, the audio output along with it when
// the streams are linked), and the tuner page tunes a channel of the
// device's analog tuner and tells its frequency and signal, and the format
// page sets the colour format, size and frame rate of a capture pin from
// the formats its stream configuration offers.
#pragma once

#include "platform/dshow/DShow.h"

// clang-format off
inline constexpr CLSID CLSID_CrossbarPropertyPage = {0x5E2C7A20, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
inline constexpr CLSID CLSID_TvTunerPropertyPage = {0x5E2C7A21, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
inline constexpr CLSID CLSID_CaptureFormatPropertyPage = {0x5E2C7A22, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
// clang-format on

// The connector's name as the pages show it ("Video Tuner", "Audio Line"...).
const char* PhysicalConnectorName(LONG type);

// Enters the page classes into the class registry.
void RegisterDevicePropertyPageClasses();
