// The common part of the digital tuners' filters: the antenna input that
// takes the connection of the tuner's network provider, the transport
// stream output, and the four tuner interfaces the graph asks for.
#pragma once

#include "platform/dshow/Bda.h"
#include "platform/dshow/BdaPins.h"
#include "platform/dshow/DeviceFilter.h"

class CBdaTunerFilter : public CDeviceFilter,
                        public IBdaTunerDevice,
                        public IBDA_Topology,
                        public IBDA_SignalStatistics,
                        public IBDA_FrequencyFilter {
public:
    explicit CBdaTunerFilter(const char* name);

    HRESULT QueryInterface(REFIID iid, void** object) override { return CDeviceFilter::QueryInterface(iid, object); }
    ULONG AddRef() override { return CDeviceFilter::AddRef(); }
    ULONG Release() override { return CDeviceFilter::Release(); }

protected:
    bda::CCallbackInputPin m_input;
    bda::CTypedOutputPin m_output;
};
