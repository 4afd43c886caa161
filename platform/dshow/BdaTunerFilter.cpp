/*
 * Sets up what the digital tuner filters share: an antenna input that accepts just its own
 * provider's connection and swallows data sent to it, and a transport stream output.
 */
#include "platform/dshow/BdaTunerFilter.h"

CBdaTunerFilter::CBdaTunerFilter(const char* name)
    : CDeviceFilter(name),
      m_input(
          *this, "Input0",
          [this](const AM_MEDIA_TYPE& t) {
              return t.majortype == bda::KSDATAFORMAT_TYPE_BDA_ANTENNA && t.subtype == ProviderClass();
          },
          [](const BYTE*, LONG) { return S_OK; }),
      m_output(*this, "MPEG2 Transport", bda::TransportStreamType())
{
    AddPin(m_input);
    AddPin(m_output);
    // Each cast picks the base subobject whose address a client must receive for that interface.
    AddInterface(IID_IBdaTunerDevice, static_cast<IBdaTunerDevice*>(this));
    AddInterface(IID_IBDA_Topology, static_cast<IBDA_Topology*>(this));
    AddInterface(IID_IBDA_SignalStatistics, static_cast<IBDA_SignalStatistics*>(this));
    AddInterface(IID_IBDA_FrequencyFilter, static_cast<IBDA_FrequencyFilter*>(this));
}
