// Raw input of HID devices (remote-control receivers). Devices come from
// back-ends: the evdev reader of an input device node and the in-process
// simulated receiver. A window registers for a usage page and usage; each
// report of a matching device is posted to it as WM_INPUT (wParam RIM_INPUT,
// lParam the HRAWINPUT), or to the active window when the target is null.
// A report stays readable through its handle for the next 64 reports.
#pragma once

#include "platform/user/UserTypes.h"

#include <cstdint>
#include <vector>

struct HRAWINPUT__ {
    int unused;
};
using HRAWINPUT = HRAWINPUT__*;

constexpr DWORD RIM_TYPEMOUSE = 0, RIM_TYPEKEYBOARD = 1, RIM_TYPEHID = 2;
constexpr WPARAM RIM_INPUT = 0, RIM_INPUTSINK = 1;
constexpr UINT RID_INPUT = 0x10000003, RID_HEADER = 0x10000005;
constexpr UINT RIDI_DEVICEINFO = 0x2000000b;

struct RAWINPUTDEVICELIST {
    HANDLE hDevice;
    DWORD dwType;
};

struct RID_DEVICE_INFO_HID {
    DWORD dwVendorId;
    DWORD dwProductId;
    DWORD dwVersionNumber;
    USHORT usUsagePage;
    USHORT usUsage;
};

// 32 bytes, as the callers ask for it.
struct RID_DEVICE_INFO {
    DWORD cbSize;
    DWORD dwType;
    union {
        RID_DEVICE_INFO_HID hid;
        BYTE reserved[24];
    };
};

struct RAWINPUTDEVICE {
    USHORT usUsagePage;
    USHORT usUsage;
    DWORD dwFlags;
    HWND hwndTarget;
};

struct RAWINPUTHEADER {
    DWORD dwType;
    DWORD dwSize;
    HANDLE hDevice;
    WPARAM wParam;
};

struct RAWHID {
    DWORD dwSizeHid; // bytes of one report
    DWORD dwCount;   // reports that follow
    BYTE bRawData[1];
};

struct RAWINPUT {
    RAWINPUTHEADER header;
    union {
        RAWHID hid;
    } data;
};

// With a null list: *count receives the number of devices. Else up to
// *count entries; the number written, or (UINT)-1 when the list is short.
UINT GetRawInputDeviceList(RAWINPUTDEVICELIST* list, UINT* count, UINT entrySize);
// RIDI_DEVICEINFO of a device: the bytes written, (UINT)-1 for an unknown
// device or a short buffer (*size then receives the size needed).
UINT GetRawInputDeviceInfoA(HANDLE device, UINT command, void* data, UINT* size);
// Replaces the registrations of the calling program for each usage.
BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT entrySize);
// RID_INPUT: with null data *size receives the bytes needed and 0 is
// returned; else the bytes copied, or (UINT)-1 when the handle is no longer
// known or the buffer is too small. headerSize must be sizeof(RAWINPUTHEADER).
UINT GetRawInputData(HRAWINPUT input, UINT command, void* data, UINT* size, UINT headerSize);

// ---- back-ends --------------------------------------------------------------------------
// A HID device of a back-end; its handle for the device list.
HANDLE AddRawInputDevice(USHORT usagePage, USHORT usage, DWORD vendorId, DWORD productId);
void RemoveRawInputDevice(HANDLE device);
// One report of the device, delivered to the registered window (from any
// thread). False when no window takes reports of the device.
bool DeliverRawInputReport(HANDLE device, const uint8_t* report, size_t size);
// Forgets the registrations (when the program ends, and between tests).
void ClearRawInputRegistrations();

// The evdev reader: a thread that turns the key events of an input device
// node into 4-byte HID reports {usage low, usage high, value, 0} of the
// consumer-control page (0x0C, usage 1), the usage being the key's code.
// Returns false when the device cannot be opened.
bool StartEvdevRawInput(const char* devicePath);
void StopEvdevRawInput();
