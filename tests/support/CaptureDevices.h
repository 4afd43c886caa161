// The simulated capture devices of one test on the manual clocks: while it
// lives the performance counter (the graph clock) and the user clock stand
// still until Advance moves them, the devices a test adds are the only ones
// listed, and at its end they leave and the real clocks come back.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/DShow.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/dshow/ScreenCaptureSource.h"
#include "platform/dshow/SimulatedDevices.h"
#include "platform/dshow/SoundInputSource.h"
#include "platform/user/Timer.h"
#include "platform/win32/Time.h"

#include <memory>
#include <string>
#include <vector>

class CaptureDevices {
public:
    static constexpr const char* kConverterName = "ORVEX USB convertitore video 2";
    static constexpr const char* kConverterIds = "VID_1B80&PID_E349";

    CaptureDevices()
    {
        RegisterFilterGraphClasses();
        UseManualPerformanceCounter(0);
        UseManualUserClock(0);
    }
    ~CaptureDevices()
    {
        m_devices.clear();
        for (int id : m_entered)
            UnregisterCaptureDevice(id);
        UseRealUserClock();
        UseRealPerformanceCounter();
    }
    CaptureDevices(const CaptureDevices&) = delete;
    CaptureDevices& operator=(const CaptureDevices&) = delete;

    CSimulatedAnalogDevice& AddConverter(SimulatedAnalogSetup video = {}, SimulatedAudioSetup audio = {},
                                         std::string name = kConverterName, std::string usbIds = kConverterIds)
    {
        m_devices.push_back(std::make_unique<CSimulatedAnalogDevice>(
            std::move(name), std::move(usbIds), int(m_devices.size()) + 1, std::move(video), std::move(audio)));
        return *m_devices.back();
    }
    // The screen capture source, listed while the test runs.
    void AddScreen() { m_entered.push_back(EnterScreenCaptureDevice()); }
    // The system's sound inputs as the program lists them (with a virtual
    // input installed, that one); their display names.
    std::vector<std::string> AddSoundInputs()
    {
        for (int id : RegisterSoundInputDevices())
            m_entered.push_back(id);
        std::vector<std::string> names;
        for (const CaptureDeviceEntry& entry : CaptureDevicesOf(CLSID_AudioInputDeviceCategory))
            if (entry.clsid == CLSID_SoundInputSource)
                names.push_back(entry.displayName);
        return names;
    }
    // The graph clock (and the user clock) on by that much; the sources deliver on this thread.
    void AdvanceMs(int64_t ms) { AdvanceGraphClock(ms * 10'000); }

    // The listed device of the category with that display name (one reference), or null.
    static IMoniker* Moniker(REFGUID category, const std::string& displayName)
    {
        ICreateDevEnum* devices = nullptr;
        CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                         reinterpret_cast<void**>(&devices));
        IEnumMoniker* monikers = nullptr;
        IMoniker* found = nullptr;
        if (devices && devices->CreateClassEnumerator(category, &monikers, 0) == S_OK) {
            IMoniker* moniker = nullptr;
            while (!found && monikers->Next(1, &moniker, nullptr) == S_OK) {
                if (DisplayNameOf(moniker) == displayName)
                    found = moniker;
                else
                    moniker->Release();
            }
            monikers->Release();
        }
        if (devices)
            devices->Release();
        return found;
    }

    // The pin's name, empty for none.
    static std::string PinName(IPin* pin)
    {
        PIN_INFO info{};
        if (!pin || FAILED(pin->QueryPinInfo(&info)))
            return {};
        SafeRelease(info.pFilter);
        return info.achName;
    }

private:
    static std::string DisplayNameOf(IMoniker* moniker)
    {
        LPOLESTR name = nullptr;
        std::string text;
        if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &name)) && name)
            for (const char16_t* c = name; *c; ++c)
                text.push_back(char(*c));
        CoTaskMemFree(name);
        return text;
    }

    std::vector<std::unique_ptr<CSimulatedAnalogDevice>> m_devices;
    std::vector<int> m_entered;
};
