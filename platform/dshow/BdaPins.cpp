/*
 * Builds the media types that the digital-TV pins offer and compare, and answers the type
 * questions put to a pin when it is connected. The receiver at the end joins both pin classes: its
 * input takes a transport stream and hands each buffer to its output within the same call, so the
 * result of the delivery goes back to the sender.
 */
#include "platform/dshow/BdaPins.h"

namespace bda {

AM_MEDIA_TYPE MakeMediaType(REFGUID major, REFGUID subtype)
{
    AM_MEDIA_TYPE type;
    type.majortype = major;
    type.subtype = subtype;
    type.bFixedSizeSamples = FALSE;
    return type;
}

AM_MEDIA_TYPE TransportStreamType() { return MakeMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_TRANSPORT); }

AM_MEDIA_TYPE AntennaTypeOf(REFCLSID provider) { return MakeMediaType(KSDATAFORMAT_TYPE_BDA_ANTENNA, provider); }

HRESULT CCallbackInputPin::GetMediaType(int index, AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    // Index 0 is the sole entry, so index 1 already ends the list. With a null major type even
    // index 0 ends it.
    if (index != 0 || m_offered.majortype == GUID_NULL)
        return S_FALSE;
    *type = AM_MEDIA_TYPE{};
    return CopyMediaType(type, &m_offered);
}

HRESULT CTypedOutputPin::GetMediaType(int index, AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    if (index != 0 || m_type.majortype == GUID_NULL)
        return S_FALSE;
    *type = AM_MEDIA_TYPE{};
    return CopyMediaType(type, &m_type);
}

HRESULT CTypedOutputPin::CheckMediaType(const AM_MEDIA_TYPE& type)
{
    if (m_type.majortype == GUID_NULL)
        return S_OK;
    // The format block is not compared. S_FALSE passes SUCCEEDED(), so a caller must test for
    // S_OK.
    return type.majortype == m_type.majortype && type.subtype == m_type.subtype ? S_OK : S_FALSE;
}

namespace {

class CReceiverFilter final : public CBaseFilter {
public:
    CReceiverFilter()
        : CBaseFilter("BDA Receiver"),
          m_input(
              *this, "Input0",
              [](const AM_MEDIA_TYPE& t) {
                  return t.majortype == MEDIATYPE_Stream && t.subtype == MEDIASUBTYPE_MPEG2_TRANSPORT;
              },
              [this](const BYTE* data, LONG size) { return m_output.Deliver(data, size); }, TransportStreamType()),
          m_output(*this, "MPEG2 Transport", TransportStreamType())
    {
    }
    int PinCount() override { return 2; }
    CBasePin* PinAt(int index) override
    {
        // The cast gives both branches one pointer type, as the pins are of different classes.
        return index == 0 ? static_cast<CBasePin*>(&m_input) : index == 1 ? &m_output : nullptr;
    }

private:
    CCallbackInputPin m_input;
    CTypedOutputPin m_output;
};

} // namespace

CBaseFilter* MakeReceiverFilter() { return new CReceiverFilter; }

} // namespace bda
