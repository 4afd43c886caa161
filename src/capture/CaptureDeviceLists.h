// The capture devices the system offers, as the capture dialog lists them,
// and the finders the capture engine looks a stored device up with.
#pragma once

#include "platform/com/Com.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CDirectShowController;
class IMoniker;

// " (USB - DShow)" and the like from the device kind word; empty without bus and kind.
std::string FormatDeviceSuffix(DWORD kind, REFGUID category, bool dv);
// Appends the category's devices to the list, each entry holding its
// moniker; the open controller's device is marked " *". With only1394 only
// the devices on IEEE 1394, else those but the DV camcorders.
HRESULT FillVideoDeviceCombo(HWND combo, bool countUsage, REFGUID category, CDirectShowController* controller,
                             bool only1394);
// The sound devices of the category for the controller's video device:
// those of the same hardware first, the video device's own sound (291),
// then the others. Entries are monikers (one reference each) or 291.
HRESULT FillAudioCaptureDeviceCategory(std::vector<uintptr_t>* entries, REFGUID category,
                                       CDirectShowController* controller);
// Both passes into the list ("(WDM)" after the first), "no recording" last.
HRESULT FillAudioDeviceCombo(HWND combo, CDirectShowController* controller);
// The user's message for a failed device opening; the result to go on with.
HRESULT ReportDeviceOpenError(HRESULT result, bool notices);

// The device of the label (one reference), null when none; counter: the usable devices seen.
IMoniker* FindCaptureDeviceMoniker(const std::string& label, REFGUID category, const std::string& secondName,
                                   const std::string& displayName, int* counter);
// S_OK when a usable device was seen, S_FALSE otherwise; E_POINTER for a null or filled out.
HRESULT FindVideoDeviceMoniker(IMoniker** out, const std::string& label, const std::string& secondName,
                               const std::string& displayName);
// A moniker (one reference), 291 for the video device's own sound, or 0.
uintptr_t FindAudioMonikerInCategory(const std::string& label, REFGUID category);
HRESULT FindAudioDeviceMoniker(uintptr_t* out, const std::string& label, bool noFallback);
