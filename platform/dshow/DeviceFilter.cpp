/*
 * Answers the device's own interfaces ahead of the base filter's and ties delivery to the graph's
 * state: it is stopped before the base class pauses or stops, and started after the base class has
 * run.
 */
#include "platform/dshow/DeviceFilter.h"

HRESULT CDeviceFilter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    for (const auto& [id, part] : m_interfaces)
        if (id == iid) {
            *object = part;
            // The reference is counted on the filter, whichever part is handed out.
            AddRef();
            return S_OK;
        }
    return CBaseFilter::QueryInterface(iid, object);
}

HRESULT CDeviceFilter::Stop()
{
    StopDelivery();
    return CBaseFilter::Stop();
}

HRESULT CDeviceFilter::Pause()
{
    StopDelivery();
    return CBaseFilter::Pause();
}

HRESULT CDeviceFilter::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    StartDelivery();
    return hr;
}

CBasePin* CDeviceFilter::PinAt(int index) { return index >= 0 && index < PinCount() ? m_pins[size_t(index)] : nullptr; }
