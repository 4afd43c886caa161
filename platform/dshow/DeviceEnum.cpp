/*
 * Keeps two process-wide tables behind one lock: the registered devices, and the values of the
 * device class keys. A category enumeration copies the matching entries out under the lock into an
 * enumerator, which makes a moniker for each one asked for; the moniker in turn makes the property
 * bag or calls the entry's filter maker. Entries are shared and constant, so an enumerator,
 * moniker or bag goes on working after its device is unregistered. The class key functions work on
 * the second table alone and use no device entry.
 */
#include "platform/dshow/DeviceEnum.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/RefCounted.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>

namespace {

struct RegisteredDevice {
    int id;
    std::shared_ptr<const CaptureDeviceEntry> entry;
};

// Orders both the key paths and the value names of g_deviceClassKeys, so two spellings that differ
// just in case meet in one map node.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// Guards both tables and the id counter. It is not recursive, so a function that holds it must not
// call another one here that takes it.
std::mutex g_devicesLock;
std::vector<RegisteredDevice> g_devices;
// Counts up and is not wound back when a device goes, so an old id cannot come to mean a newer
// device.
int g_nextDeviceId = 1;
// key path -> value name -> value
std::map<std::string, std::map<std::string, std::string, NoCaseLess>, NoCaseLess> g_deviceClassKeys;

// The shared QueryInterface of the classes below: it answers IUnknown and the one interface named
// by `own`. T has to be that interface's type, because the pointer is stored as void* and the
// caller reads it back as the interface.
template <class T>
HRESULT AnswerInterface(T* object, REFIID own, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != own)
        return E_NOINTERFACE;
    *out = object;
    // The caller's pointer counts as a reference of its own and is given back with Release.
    object->AddRef();
    return S_OK;
}

// Carries no state: the monikers below ignore the context they are passed.
class CBindContext final : public RefCounted<IBindCtx> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerInterface<IBindCtx>(this, IID_IBindCtx, iid, object);
    }
};

class CDevicePropertyBag final : public RefCounted<IPropertyBag> {
public:
    explicit CDevicePropertyBag(std::shared_ptr<const CaptureDeviceEntry> entry) : m_entry(std::move(entry)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerInterface<IPropertyBag>(this, IID_IPropertyBag, iid, object);
    }
    // Looks the name up without regard to case. FriendlyName and CLSID come from the entry's own
    // fields and win over a property of the same name; among properties with equal names the first
    // wins, since a found text stops further matches. The error log is not used.
    HRESULT Read(LPCOLESTR name, VARIANT* value, IUnknown*) override
    {
        if (!name || !value)
            return E_POINTER;
        const std::string wanted = Utf16ToUtf8(name);
        std::optional<std::string> text;
        if (strcasecmp(wanted.c_str(), "FriendlyName") == 0)
            text = m_entry->friendlyName;
        else if (strcasecmp(wanted.c_str(), "CLSID") == 0)
            text = GuidToString(m_entry->clsid);
        for (const auto& [key, stored] : m_entry->properties)
            if (!text && strcasecmp(key.c_str(), wanted.c_str()) == 0)
                text = stored;
        if (!text)
            return E_FAIL;
        // Frees what the caller's variant held, so it must come in initialised. The type is set to
        // VT_BSTR once the string exists; if the allocation fails, the variant stays empty instead
        // of naming a null string.
        VariantClear(value);
        value->bstrVal = SysAllocString(Utf8ToUtf16(text->c_str()).c_str());
        if (!value->bstrVal)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        return S_OK;
    }
    // The devices' properties are the system's: a caller cannot change them.
    HRESULT Write(LPCOLESTR, VARIANT*) override { return E_ACCESSDENIED; }

private:
    std::shared_ptr<const CaptureDeviceEntry> m_entry;
};

class CDeviceMoniker final : public RefCounted<IMoniker> {
public:
    explicit CDeviceMoniker(std::shared_ptr<const CaptureDeviceEntry> entry) : m_entry(std::move(entry)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerInterface<IMoniker>(this, IID_IMoniker, iid, object);
    }
    // Each call runs the entry's maker again, and the maker's result goes back unchanged. An entry
    // without a maker is answered like a class that is not registered.
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        return m_entry->makeFilter ? m_entry->makeFilter(iid, object) : REGDB_E_CLASSNOTREG;
    }
    // Matches the property bag's identifier exactly, so even IUnknown is refused here. The new bag
    // shares the entry and is handed over without a further AddRef.
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IPropertyBag)
            return E_NOINTERFACE;
        *object = static_cast<IPropertyBag*>(new CDevicePropertyBag(m_entry));
        return S_OK;
    }
    // Compares display names through the interface, so a moniker of another implementation can be
    // compared too. Two entries registered under one display name count as the same device, and a
    // moniker that cannot give its name counts as different.
    HRESULT IsEqual(IMoniker* other) override
    {
        if (!other)
            return E_POINTER;
        LPOLESTR name = nullptr;
        if (FAILED(other->GetDisplayName(nullptr, nullptr, &name)))
            return S_FALSE;
        const bool same = strcasecmp(Utf16ToUtf8(name).c_str(), m_entry->displayName.c_str()) == 0;
        // GetDisplayName gave task memory that belongs to this caller; the comparison above has
        // already copied what it needs.
        CoTaskMemFree(name);
        return same ? S_OK : S_FALSE;
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override
    {
        if (!name)
            return E_POINTER;
        *name = CoTaskWideStrDup(m_entry->displayName.c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::shared_ptr<const CaptureDeviceEntry> m_entry;
};

class CMonikerEnumerator final : public RefCounted<IEnumMoniker> {
public:
    explicit CMonikerEnumerator(std::vector<std::shared_ptr<const CaptureDeviceEntry>> entries)
        : m_entries(std::move(entries))
    {
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerInterface<IEnumMoniker>(this, IID_IEnumMoniker, iid, object);
    }
    // Hands out up to `count` monikers and moves on by as many. With five entries and a count of
    // three, the first call gives three and S_OK, the second gives two and S_FALSE. Slots beyond
    // the number given are left untouched, so a caller must go by `fetched` or the result.
    HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override
    {
        if (!monikers)
            return E_POINTER;
        ULONG given = 0;
        for (; given < count && m_next < m_entries.size(); ++given)
            monikers[given] = new CDeviceMoniker(m_entries[m_next++]);
        if (fetched)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        m_next = std::min(m_entries.size(), m_next + count);
        return m_next < m_entries.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }

private:
    // A snapshot from the time of the enumeration: devices entered or removed later do not change
    // it.
    std::vector<std::shared_ptr<const CaptureDeviceEntry>> m_entries;
    size_t m_next = 0;
};

class CSystemDeviceEnum final : public RefCounted<ICreateDevEnum> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerInterface<ICreateDevEnum>(this, IID_ICreateDevEnum, iid, object);
    }
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** enumerator, DWORD) override
    {
        if (!enumerator)
            return E_POINTER;
        *enumerator = nullptr;
        std::vector<std::shared_ptr<const CaptureDeviceEntry>> entries;
        {
            // The lock covers just the copying of the shared pointers; the enumerator is built
            // after it is released.
            std::lock_guard lock(g_devicesLock);
            for (const RegisteredDevice& device : g_devices)
                if (device.entry->category == category)
                    entries.push_back(device.entry);
        }
        if (entries.empty())
            return S_FALSE;
        *enumerator = new CMonikerEnumerator(std::move(entries));
        return S_OK;
    }
};

} // namespace

HRESULT CreateBindCtx(DWORD, IBindCtx** context)
{
    if (!context)
        return E_POINTER;
    *context = new CBindContext;
    return S_OK;
}

// The entry becomes constant here and is shared from then on. To change a device, unregister it
// and register it again, which gives it a new id and the last place in the order.
int RegisterCaptureDevice(CaptureDeviceEntry entry)
{
    std::lock_guard lock(g_devicesLock);
    const int id = g_nextDeviceId++;
    g_devices.push_back({id, std::make_shared<const CaptureDeviceEntry>(std::move(entry))});
    return id;
}

// An id that is not in the table changes nothing.
void UnregisterCaptureDevice(int id)
{
    std::lock_guard lock(g_devicesLock);
    std::erase_if(g_devices, [id](const RegisteredDevice& device) { return device.id == id; });
}

// Returns full copies, so the caller can use them, makers included, without holding the lock.
std::vector<CaptureDeviceEntry> CaptureDevicesOf(REFGUID category)
{
    std::lock_guard lock(g_devicesLock);
    std::vector<CaptureDeviceEntry> found;
    for (const RegisteredDevice& device : g_devices)
        if (device.entry->category == category)
            found.push_back(*device.entry);
    return found;
}

// Makes the key if it is new and overwrites a value already there. A key that exists keeps the
// spelling it was first entered with.
void SetDeviceClassValue(const std::string& keyPath, const std::string& name, const std::string& value)
{
    std::lock_guard lock(g_devicesLock);
    g_deviceClassKeys[keyPath][name] = value;
}

std::optional<std::string> ReadDeviceClassValue(const std::string& keyPath, const std::string& name)
{
    std::lock_guard lock(g_devicesLock);
    // Searches with find and not with operator[], which would create the key and make
    // DeviceClassKeyExists answer true for a path that was just read.
    const auto key = g_deviceClassKeys.find(keyPath);
    if (key == g_deviceClassKeys.end())
        return std::nullopt;
    const auto value = key->second.find(name);
    return value == key->second.end() ? std::nullopt : std::optional(value->second);
}

// Tells of keys that hold values themselves. A path that merely lies above such a key is not
// found.
bool DeviceClassKeyExists(const std::string& keyPath)
{
    std::lock_guard lock(g_devicesLock);
    return g_deviceClassKeys.contains(keyPath);
}

void RemoveDeviceClassKey(const std::string& keyPath)
{
    std::lock_guard lock(g_devicesLock);
    std::erase_if(g_deviceClassKeys, [&keyPath](const auto& key) {
        // A key below must go on with a backslash right after the path: removing "K\A" takes
        // "K\A\B" along but leaves "K\AB". The length test comes first so that the character
        // looked at lies within the key.
        return strcasecmp(key.first.c_str(), keyPath.c_str()) == 0 ||
               (key.first.size() > keyPath.size() && key.first[keyPath.size()] == '\\' &&
                strncasecmp(key.first.c_str(), keyPath.c_str(), keyPath.size()) == 0);
    });
}

std::string DeviceClassKeyPath(REFGUID category)
{
    return "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\" + GuidToString(category);
}

// Drops a leading "\\?\" and puts "##?#" in its place, then turns each backslash that is left into
// "\#". A path without that prefix is taken whole.
std::string DeviceInterfaceKeyName(const std::string& devicePath)
{
    std::string name = "##?#";
    for (char c : devicePath.rfind("\\\\?\\", 0) == 0 ? devicePath.substr(4) : devicePath)
        name += c == '\\' ? std::string("\\#") : std::string(1, c);
    return name;
}

std::string EnterDeviceInterfaceRecords(REFGUID category, const std::string& devicePath,
                                        const std::string& friendlyName, const std::string& deviceInstance)
{
    const std::string keyName = DeviceInterfaceKeyName(devicePath);
    const std::string classKey = DeviceClassKeyPath(category);
    SetDeviceClassValue(classKey + "\\" + keyName + "\\Device Parameters", "FriendlyName", friendlyName);
    SetDeviceClassValue(classKey + "\\" + keyName + "\\Control", "Linked", "1");
    // The interface key ends before the first "\#": "##?#usb#x#{c}\#global" gives "##?#usb#x#{c}".
    // The two keys entered above lie below it, so removing the returned key removes all three
    // values. If the name has no "\#", find gives npos and the whole name is the interface key.
    const std::string interfaceKey = classKey + "\\" + keyName.substr(0, keyName.find("\\#"));
    SetDeviceClassValue(interfaceKey, "DeviceInstance", deviceInstance);
    return interfaceKey;
}

// Has to run before the enumerator is asked for by its class id.
void RegisterSystemDeviceEnumClass()
{
    CoRegisterInProcessClass(CLSID_SystemDeviceEnum, &MakeGraphObject<CSystemDeviceEnum>);
}
