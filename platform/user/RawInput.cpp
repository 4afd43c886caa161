// Raw input: the device table, the registrations and the ring of the last
// reports, under one lock, since back-ends deliver from their own threads.
#include "platform/user/RawInput.h"

#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct Device {
    uintptr_t id;
    RID_DEVICE_INFO_HID info;
};

struct Report {
    uintptr_t handle = 0;
    uintptr_t device = 0;
    std::vector<uint8_t> bytes;
};

constexpr size_t kKeptReports = 64;

struct RawInputState {
    std::mutex lock;
    std::vector<Device> devices;
    std::vector<RAWINPUTDEVICE> registrations;
    Report reports[kKeptReports];
    uintptr_t nextDevice = 1, nextReport = 1;
};

RawInputState& RawInputs()
{
    static RawInputState state;
    return state;
}

const Device* FindDevice(RawInputState& s, HANDLE device)
{
    for (const Device& d : s.devices)
        if (d.id == reinterpret_cast<uintptr_t>(device))
            return &d;
    return nullptr;
}

} // namespace

UINT GetRawInputDeviceList(RAWINPUTDEVICELIST* list, UINT* count, UINT entrySize)
{
    if (!count || entrySize != sizeof(RAWINPUTDEVICELIST))
        return UINT(-1);
    RawInputState& s = RawInputs();
    std::lock_guard guard(s.lock);
    const UINT available = UINT(s.devices.size());
    if (!list) {
        *count = available;
        return 0;
    }
    if (*count < available) {
        *count = available;
        return UINT(-1);
    }
    for (UINT i = 0; i < available; ++i)
        list[i] = {reinterpret_cast<HANDLE>(s.devices[i].id), RIM_TYPEHID};
    return available;
}

UINT GetRawInputDeviceInfoA(HANDLE device, UINT command, void* data, UINT* size)
{
    if (command != RIDI_DEVICEINFO || !size)
        return UINT(-1);
    RawInputState& s = RawInputs();
    std::lock_guard guard(s.lock);
    const Device* d = FindDevice(s, device);
    if (!d)
        return UINT(-1);
    if (!data || *size < sizeof(RID_DEVICE_INFO)) {
        *size = sizeof(RID_DEVICE_INFO);
        return data ? UINT(-1) : 0;
    }
    RID_DEVICE_INFO info{};
    info.cbSize = sizeof info;
    info.dwType = RIM_TYPEHID;
    info.hid = d->info;
    std::memcpy(data, &info, sizeof info);
    return sizeof info;
}

BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT entrySize)
{
    if (!devices || count == 0 || entrySize != sizeof(RAWINPUTDEVICE))
        return FALSE;
    RawInputState& s = RawInputs();
    std::lock_guard guard(s.lock);
    for (UINT i = 0; i < count; ++i) {
        auto same = [&](const RAWINPUTDEVICE& r) {
            return r.usUsagePage == devices[i].usUsagePage && r.usUsage == devices[i].usUsage;
        };
        std::erase_if(s.registrations, same);
        s.registrations.push_back(devices[i]);
    }
    return TRUE;
}

UINT GetRawInputData(HRAWINPUT input, UINT command, void* data, UINT* size, UINT headerSize)
{
    if (!size || headerSize != sizeof(RAWINPUTHEADER) || (command != RID_INPUT && command != RID_HEADER))
        return UINT(-1);
    RawInputState& s = RawInputs();
    std::lock_guard guard(s.lock);
    const auto handle = reinterpret_cast<uintptr_t>(input);
    const Report& r = s.reports[handle % kKeptReports];
    if (handle == 0 || r.handle != handle)
        return UINT(-1);
    const UINT whole = UINT(offsetof(RAWINPUT, data.hid.bRawData) + r.bytes.size());
    const UINT needed = command == RID_HEADER ? UINT(sizeof(RAWINPUTHEADER)) : whole;
    if (!data) {
        *size = needed;
        return 0;
    }
    if (*size < needed)
        return UINT(-1);
    std::vector<uint8_t> block(whole);
    RAWINPUT* raw = reinterpret_cast<RAWINPUT*>(block.data());
    raw->header = {RIM_TYPEHID, whole, reinterpret_cast<HANDLE>(r.device), RIM_INPUT};
    raw->data.hid.dwSizeHid = DWORD(r.bytes.size());
    raw->data.hid.dwCount = 1;
    std::copy(r.bytes.begin(), r.bytes.end(), raw->data.hid.bRawData);
    std::memcpy(data, block.data(), needed);
    return needed;
}

HANDLE AddRawInputDevice(USHORT usagePage, USHORT usage, DWORD vendorId, DWORD productId)
{
    RawInputState& s = RawInputs();
    std::lock_guard guard(s.lock);
    const uintptr_t id = s.nextDevice++;
    s.devices.push_back({id, {vendorId, productId, 1, usagePage, usage}});
    return reinterpret_cast<HANDLE>(id);
}

void RemoveRawInputDevice(HANDLE device)
{
    RawInputState& s = RawInputs();
    std::lock_guard guard(s.lock);
    std::erase_if(s.devices, [&](const Device& d) { return d.id == reinterpret_cast<uintptr_t>(device); });
}

bool DeliverRawInputReport(HANDLE device, const uint8_t* report, size_t size)
{
    RawInputState& s = RawInputs();
    HWND target = nullptr;
    uintptr_t handle = 0;
    {
        std::lock_guard guard(s.lock);
        const Device* d = FindDevice(s, device);
        if (!d)
            return false;
        auto registered = std::find_if(s.registrations.begin(), s.registrations.end(), [&](const RAWINPUTDEVICE& r) {
            return r.usUsagePage == d->info.usUsagePage && r.usUsage == d->info.usUsage;
        });
        if (registered == s.registrations.end())
            return false;
        target = registered->hwndTarget;
        handle = s.nextReport++;
        Report& r = s.reports[handle % kKeptReports];
        r.handle = handle;
        r.device = d->id;
        r.bytes.assign(report, report + size);
    }
    // The window in front takes the input: a dialog open over the registered
    // window gets it first, as the program's listening dialogs expect.
    if (HWND active = GetActiveWindow())
        target = active;
    if (!IsWindow(target))
        return false;
    return PostMessage(target, WM_INPUT, RIM_INPUT, LPARAM(handle));
}

void ClearRawInputRegistrations()
{
    RawInputState& s = RawInputs();
    std::lock_guard guard(s.lock);
    s.registrations.clear();
}
