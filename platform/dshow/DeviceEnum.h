// The devices of the machine by category, as the system device enumerator
// lists them: each is a moniker with a display name (its identity) and a
// property bag (its friendly name and the like) that binds to the device's
// filter. Behind it is a registry of devices the program enters at run
// time (the simulated devices, the screen-capture source, the real video
// and sound inputs found), and the identity records the system keeps of
// device interfaces under their class keys: values of keys named by path,
// as the device identification reads them.
#pragma once

#include "platform/com/Variant.h"
#include "platform/dshow/DShow.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_SystemDeviceEnum = {0x62BE5D10, 0x60EB, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr IID IID_ICreateDevEnum = {0x29840822, 0x5B84, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr IID IID_IMoniker = {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IEnumMoniker = {0x00000102, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IBindCtx = {0x0000000E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IPropertyBag = {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr GUID CLSID_VideoInputDeviceCategory = {0x860BB310, 0x5D01, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID CLSID_AudioInputDeviceCategory = {0x33D9A762, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID CLSID_AudioRendererCategory = {0xE0F158E1, 0xCB04, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID CLSID_VideoCompressorCategory = {0x33D9A760, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID CLSID_LegacyAmFilterCategory = {0x083863F1, 0x70DE, 0x11D0, {0xBD, 0x40, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID AM_KSCATEGORY_CAPTURE = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
inline constexpr GUID AM_KSCATEGORY_TVTUNER = {0xA799A800, 0xA46D, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4}};
inline constexpr GUID AM_KSCATEGORY_CROSSBAR = {0xA799A801, 0xA46D, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4}};
inline constexpr GUID AM_KSCATEGORY_TVAUDIO = {0xA799A802, 0xA46D, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4}};
inline constexpr GUID KSCATEGORY_BDA_NETWORK_TUNER = {0x71985F48, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
// clang-format on

class IBindCtx : public IUnknown {
protected:
    ~IBindCtx() = default;
};
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** context);

class IPropertyBag : public IUnknown {
public:
    // E_FAIL for a property the bag lacks; strings come as VT_BSTR.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IUnknown* errorLog) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

class IMoniker : public IUnknown {
public:
    // IID_IBaseFilter: the device's filter, made anew.
    virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
    // IID_IPropertyBag: the device's properties.
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
    // S_OK for a moniker of the same device, else S_FALSE.
    virtual HRESULT IsEqual(IMoniker* other) = 0;
    // Task memory (CoTaskMemFree).
    virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) = 0;

protected:
    ~IMoniker() = default;
};

class IEnumMoniker : public IUnknown {
public:
    // S_FALSE when fewer than asked were left.
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumMoniker() = default;
};

class ICreateDevEnum : public IUnknown {
public:
    // S_FALSE and a null enumerator when the category lists no device.
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** enumerator, DWORD flags) = 0;

protected:
    ~ICreateDevEnum() = default;
};

// ---- the registry of devices -------------------------------------------------------------

// Makes the device's filter (one reference) answering iid.
using DeviceFilterMaker = std::function<HRESULT(REFIID iid, void** object)>;

struct CaptureDeviceEntry {
    GUID category{};
    std::string displayName;
    std::string friendlyName;
    // The filter's class id, also the bag's "CLSID" value.
    CLSID clsid{};
    DeviceFilterMaker makeFilter;
    // Further values of the property bag ("DevicePath", "Description"...).
    std::vector<std::pair<std::string, std::string>> properties;
};

// Enters a device (after those of its category already there); its id for UnregisterCaptureDevice.
int RegisterCaptureDevice(CaptureDeviceEntry entry);
void UnregisterCaptureDevice(int id);
// The devices of a category in order.
std::vector<CaptureDeviceEntry> CaptureDevicesOf(REFGUID category);

// Identity records: a value under a key path such as
// "SYSTEM\CurrentControlSet\Control\DeviceClasses\{...}\##?#usb#...\#global\Device Parameters".
// Paths and names are compared without case.
void SetDeviceClassValue(const std::string& keyPath, const std::string& name, const std::string& value);
std::optional<std::string> ReadDeviceClassValue(const std::string& keyPath, const std::string& name);
bool DeviceClassKeyExists(const std::string& keyPath);
// Removes the key and every key below it.
void RemoveDeviceClassKey(const std::string& keyPath);

// The class key of a device interface category, and the interface key of a
// device path ("\\?\usb#vid_..#{category}\global" gives
// "##?#usb#vid_..#{category}\#global").
std::string DeviceClassKeyPath(REFGUID category);
std::string DeviceInterfaceKeyName(const std::string& devicePath);
// The records of a plug-and-play device interface: the friendly name under
// its Device Parameters, the device instance on the interface key, and
// "Linked" under Control while it is present. Answers the interface key
// (for RemoveDeviceClassKey when the device goes).
std::string EnterDeviceInterfaceRecords(REFGUID category, const std::string& devicePath,
                                        const std::string& friendlyName, const std::string& deviceInstance);

// Enters the system device enumerator into the class registry.
void RegisterSystemDeviceEnumClass();
