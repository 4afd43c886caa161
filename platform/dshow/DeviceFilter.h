// The common part of the filters that stand for a capture device (the tape
// decks, the digital tuners): their pins and the device's own interfaces
// answered beside IBaseFilter, and a delivery of their own that runs while
// the graph runs and stops when it pauses or stops. Also the maker of the
// device's filter that the device list hands out.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/DeviceEnum.h"

#include <utility>
#include <vector>

class CDeviceFilter : public CBaseFilter {
public:
    using CBaseFilter::CBaseFilter;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;
    int PinCount() override { return int(m_pins.size()); }
    CBasePin* PinAt(int index) override;

protected:
    // In the order GetPin counts them.
    void AddPin(CBasePin& pin) { m_pins.push_back(&pin); }
    // The part of the filter that answers the identifier.
    void AddInterface(REFIID iid, IUnknown* part) { m_interfaces.emplace_back(iid, part); }
    // While the graph runs; each is called also when already so.
    virtual void StartDelivery() = 0;
    virtual void StopDelivery() = 0;

private:
    std::vector<CBasePin*> m_pins;
    std::vector<std::pair<IID, IUnknown*>> m_interfaces;
};

// The device list's maker of a filter that make() returns with one reference.
template <class Make>
DeviceFilterMaker DeviceFilterMakerOf(Make make)
{
    return [make](REFIID iid, void** object) {
        CBaseFilter* filter = make();
        const HRESULT hr = filter->QueryInterface(iid, object);
        filter->Release();
        return hr;
    };
}
