#include "platform/dshow/EncoderPropertySet.h"

#include "platform/com/Com.h"

#include <cstring>
#include <mutex>
#include <iterator>

SIZE EncoderPictureSize(int32_t resolutionCode, LONG standard)
{
    if (standard != LONG(AnalogVideo_NTSC_M) && standard != LONG(AnalogVideo_PAL_B))
        return {0, 0};
    const LONG lines = standard == LONG(AnalogVideo_PAL_B) ? 576 : 480;
    switch (resolutionCode) {
    case 1: return {480, lines};
    case 2: return {352, lines / 2};
    default: return {720, lines};
    }
}

int32_t EncoderSampleRate(int32_t code) { return code == 0 ? 44100 : code == 2 ? 32000 : 48000; }

HRESULT SetEncoderProperty(EncoderSettings& settings, REFGUID set, DWORD id, const void* data, DWORD dataBytes)
{
    if (set != PROPSETID_MPEG2_HW_ENCODER)
        return E_PROP_SET_UNSUPPORTED;
    if (!data)
        return E_POINTER;
    auto word = [&](int32_t* field) {
        if (dataBytes < 4)
            return E_INVALIDARG;
        std::memcpy(field, data, 4);
        return S_OK;
    };
    switch (id) {
    case ENCODER_PROP_BITRATE_CODE: return word(&settings.bitRateCode);
    case ENCODER_PROP_RESOLUTION: return word(&settings.resolutionCode);
    case ENCODER_PROP_SAMPLE_RATE: return word(&settings.sampleRateCode);
    case ENCODER_PROP_BITRATE:
        if (dataBytes < 10)
            return E_INVALIDARG;
        std::memcpy(&settings.bitRateUnits, static_cast<const BYTE*>(data) + 4, 2);
        return S_OK;
    case ENCODER_PROP_MODE: settings.mode = *static_cast<const BYTE*>(data); return S_OK;
    case ENCODER_PROP_GOP:
        if (dataBytes < 8)
            return E_INVALIDARG;
        std::memcpy(settings.gop, data, 8);
        return S_OK;
    default: return E_PROP_ID_UNSUPPORTED;
    }
}

HRESULT GetEncoderProperty(const EncoderSettings& settings, REFGUID set, DWORD id, void* data, DWORD dataBytes,
                           DWORD* returned)
{
    if (set != PROPSETID_MPEG2_HW_ENCODER)
        return E_PROP_SET_UNSUPPORTED;
    if (!data)
        return E_POINTER;
    BYTE record[10] = {};
    DWORD size = 4;
    switch (id) {
    case ENCODER_PROP_BITRATE_CODE: std::memcpy(record, &settings.bitRateCode, 4); break;
    case ENCODER_PROP_RESOLUTION: std::memcpy(record, &settings.resolutionCode, 4); break;
    case ENCODER_PROP_SAMPLE_RATE: std::memcpy(record, &settings.sampleRateCode, 4); break;
    case ENCODER_PROP_BITRATE: {
        const uint32_t units = settings.bitRateUnits;
        std::memcpy(record + 4, &settings.bitRateUnits, 2);
        std::memcpy(record + 6, &units, 4);
        size = 10;
        break;
    }
    case ENCODER_PROP_MODE:
        record[0] = settings.mode;
        size = 1;
        break;
    case ENCODER_PROP_GOP:
        std::memcpy(record, settings.gop, 8);
        size = 8;
        break;
    default: return E_PROP_ID_UNSUPPORTED;
    }
    if (dataBytes < size)
        return E_INVALIDARG;
    std::memcpy(data, record, size);
    if (returned)
        *returned = size;
    return S_OK;
}

HRESULT EncoderPropertySupport(REFGUID set, DWORD id, DWORD* support)
{
    if (!support)
        return E_POINTER;
    if (set != PROPSETID_MPEG2_HW_ENCODER)
        return E_PROP_SET_UNSUPPORTED;
    if (id != ENCODER_PROP_BITRATE_CODE && id != ENCODER_PROP_BITRATE && id != ENCODER_PROP_RESOLUTION &&
        id != ENCODER_PROP_MODE && id != ENCODER_PROP_GOP && id != ENCODER_PROP_SAMPLE_RATE)
        return E_PROP_ID_UNSUPPORTED;
    *support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    return S_OK;
}

HRESULT GetEncoderCardPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    static constexpr GUID kPages[] = {CLSID_EncoderFormatPage1, CLSID_EncoderPage1, CLSID_EncoderPage2,
                                      CLSID_EncoderFormatPage2, CLSID_EncoderPage3, CLSID_EncoderPage4};
    pages->cElems = ULONG(std::size(kPages));
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof kPages));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    std::memcpy(pages->pElems, kPages, sizeof kPages);
    return S_OK;
}

CEncoderCardFilter::CEncoderCardFilter(const char* name, const CLSID& clsid)
    : CBaseFilter(name, clsid), m_pin(std::make_unique<CEncoderCardCapturePin>(*this))
{
    m_settings.bitRateUnits = uint16_t(6'000'000 / kEncoderBitRateUnit);
}

HRESULT CEncoderCardFilter::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IKsPropertySet)
        *object = static_cast<IKsPropertySet*>(this);
    else if (object && iid == IID_ISpecifyPropertyPages)
        *object = static_cast<ISpecifyPropertyPages*>(this);
    else if (object && iid == IID_IAMAnalogVideoDecoder && HasDecoder())
        *object = static_cast<IAMAnalogVideoDecoder*>(this);
    else
        return CBaseFilter::QueryInterface(iid, object);
    AddRef();
    return S_OK;
}

HRESULT CEncoderCardFilter::Set(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataBytes)
{
    std::lock_guard lock(FilterLock());
    return SetEncoderProperty(m_settings, set, id, data, dataBytes);
}

HRESULT CEncoderCardFilter::Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataBytes, DWORD* returned)
{
    std::lock_guard lock(FilterLock());
    return GetEncoderProperty(m_settings, set, id, data, dataBytes, returned);
}

HRESULT CEncoderCardFilter::QuerySupported(REFGUID set, DWORD id, DWORD* support)
{
    return EncoderPropertySupport(set, id, support);
}

HRESULT CEncoderCardFilter::GetPages(CAUUID* pages) { return GetEncoderCardPages(pages); }

EncoderSettings CEncoderCardFilter::Settings()
{
    std::lock_guard lock(FilterLock());
    return m_settings;
}
