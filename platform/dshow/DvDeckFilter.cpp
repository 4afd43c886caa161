/*
 * Answers the transport, device and time code interfaces of a DV deck filter. It checks the
 * arguments and picks the request, then asks the derived filter through TapePresent, InputSignal,
 * TrackNumber, Timecode and RawCommand; an empty optional from these becomes E_FAIL.
 */
#include "platform/dshow/DvDeckFilter.h"

CDvDeckFilterBase::CDvDeckFilterBase(const char* name, const CLSID& clsid, LONG frameBytes)
    : CDeviceFilter(name, clsid), m_pin(*this, frameBytes)
{
    AddPin(m_pin);
    AddInterface(IID_IAMExtTransport, static_cast<IAMExtTransport*>(this));
    AddInterface(IID_IAMExtDevice, static_cast<IAMExtDevice*>(this));
    AddInterface(IID_IAMTimecodeReader, static_cast<IAMTimecodeReader*>(this));
}

HRESULT CDvDeckFilterBase::GetCapability(long capability, long* value, double* number)
{
    // Cleared before the capability is looked at, so it is 0 even when the call fails.
    if (number)
        *number = 0;
    if (capability != ED_DEVCAP_DEVICE_TYPE)
        return E_NOTIMPL;
    if (!value)
        return E_POINTER;
    *value = ED_DEVTYPE_VCR;
    return S_OK;
}

HRESULT CDvDeckFilterBase::GetStatus(long item, long* value)
{
    if (!value)
        return E_POINTER;
    if (item != ED_MEDIA_TYPE)
        return E_NOTIMPL;
    // No value means the state is unknown and fails the call; false is a proper answer, no tape.
    const std::optional<bool> present = TapePresent();
    if (!present)
        return E_FAIL;
    *value = *present ? ED_MEDIA_DVC : ED_MEDIA_NOT_PRESENT;
    return S_OK;
}

HRESULT CDvDeckFilterBase::GetTransportBasicParameters(long parameter, long* value, BYTE* data)
{
    if (!value)
        return E_POINTER;
    if (parameter == ED_TRANSBASIC_INPUT_SIGNAL) {
        *value = InputSignal();
        return S_OK;
    }
    if (parameter != ED_RAW_EXT_DEV_CMD)
        return E_NOTIMPL;
    if (!data)
        return E_POINTER;
    // Here *value is an input, the length of the command in data, and the reply overwrites that
    // buffer.
    return RawCommand(*value, data);
}

HRESULT CDvDeckFilterBase::GetTimecode(TIMECODE_SAMPLE* sample)
{
    if (!sample)
        return E_POINTER;
    std::optional<DWORD> word;
    if (sample->dwFlags == ED_DEVCAP_ATN_READ)
        word = TrackNumber();
    else if (sample->dwFlags == ED_DEVCAP_TIMECODE_READ)
        word = Timecode();
    else
        return E_INVALIDARG;
    if (!word)
        return E_FAIL;
    // dwFrames carries either a plain track number or a packed time code, depending on dwFlags.
    sample->timecode.dwFrames = *word;
    return S_OK;
}
