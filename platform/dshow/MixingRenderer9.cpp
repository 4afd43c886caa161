/*
 * Adds deinterlacing to the standard video renderer. One table ties each mode GUID to a filter
 * name and a technology flag, and the listing, the capability query, the mode setter and the
 * sample path all look modes up there. SetDeinterlaceMode only stores the choice; TransformSample
 * opens the filter on the first interlaced sample and swaps the sample's data for the deinterlaced
 * picture. Changing the mode closes the filter, so the next such sample opens the new one.
 */
#include "platform/dshow/MixingRenderer9.h"

#include <cstdlib>

namespace {

struct DeinterlaceModeRow {
    const GUID* mode;
    const char* filter;
    DWORD technology;
};
// Modes are reported in this order, so a caller with room for one gets the first whose filter is
// available.
constexpr DeinterlaceModeRow kModes[] = {
    {&DEINTERLACE_MODE_YADIF, "yadif", DeinterlaceTech9_PixelAdaptive},
    {&DEINTERLACE_MODE_BWDIF, "bwdif", DeinterlaceTech9_FieldAdaptive},
    {&DEINTERLACE_MODE_W3FDIF, "w3fdif", DeinterlaceTech9_BOBVerticalStretch},
};

// GUID_NULL has no row, so a null result also stands for deinterlacing switched off.
const DeinterlaceModeRow* FindMode(const GUID& mode)
{
    for (const DeinterlaceModeRow& row : kModes)
        if (*row.mode == mode)
            return &row;
    return nullptr;
}

// The YUY2, UYVY and YV12 subtypes carry their FourCC in Data1: 0x32595559 is the bytes Y, U, Y, 2
// in memory order.
constexpr DWORD FourCCOf(const GUID& subtype) { return subtype.Data1; }

bool IsDeinterlaceable(const VMR9VideoDesc& desc)
{
    const bool interleaved = desc.SampleFormat == VMR9_SampleFieldInterleavedEvenFirst ||
                             desc.SampleFormat == VMR9_SampleFieldInterleavedOddFirst;
    const DWORD fourCC = desc.dwFourCC;
    return interleaved && desc.dwSampleWidth > 0 && desc.dwSampleHeight > 0 &&
           (fourCC == FourCCOf(MEDIASUBTYPE_YUY2) || fourCC == FourCCOf(MEDIASUBTYPE_UYVY) ||
            fourCC == FourCCOf(MEDIASUBTYPE_YV12));
}

} // namespace

HRESULT CVideoMixingRenderer9::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IVMRDeinterlaceControl9) {
        *object = static_cast<IVMRDeinterlaceControl9*>(this);
        AddRef();
        return S_OK;
    }
    return CVideoRenderer::QueryInterface(iid, object);
}

HRESULT CVideoMixingRenderer9::GetNumberOfDeinterlaceModes(const VMR9VideoDesc* desc, DWORD* count, GUID* modes)
{
    if (!desc || !count)
        return E_POINTER;
    if (desc->dwSize != sizeof(VMR9VideoDesc))
        return E_INVALIDARG;
    DWORD available = 0;
    GUID found[std::size(kModes)];
    if (IsDeinterlaceable(*desc))
        for (const DeinterlaceModeRow& row : kModes)
            if (CDeinterlacer::IsFilterAvailable(row.filter))
                found[available++] = *row.mode;
    if (!modes) {
        *count = available;
        return S_OK;
    }
    // On input *count is the room in the array, on output the number of modes written: with 3
    // available, room for 2 gives 2 and room for 5 gives 3.
    const DWORD copied = std::min(*count, available);
    for (DWORD i = 0; i < copied; ++i)
        modes[i] = found[i];
    *count = copied;
    return S_OK;
}

HRESULT CVideoMixingRenderer9::GetDeinterlaceModeCaps(const GUID* mode, const VMR9VideoDesc* desc,
                                                      VMR9DeinterlaceCaps* caps)
{
    if (!mode || !desc || !caps)
        return E_POINTER;
    if (caps->dwSize != sizeof(VMR9DeinterlaceCaps) || desc->dwSize != sizeof(VMR9VideoDesc))
        return E_INVALIDARG;
    const DeinterlaceModeRow* row = FindMode(*mode);
    // The same tests as in the listing, so capabilities are given only for modes that the listing
    // would offer for this description.
    if (!row || !IsDeinterlaceable(*desc) || !CDeinterlacer::IsFilterAvailable(row->filter))
        return E_INVALIDARG;
    // One field on each side: the previous frame and the next.
    caps->dwNumPreviousOutputFrames = 0;
    caps->dwNumForwardRefSamples = 1;
    caps->dwNumBackwardRefSamples = 1;
    caps->DeinterlaceTechnology = row->technology;
    return S_OK;
}

HRESULT CVideoMixingRenderer9::GetDeinterlaceMode(DWORD, GUID* mode)
{
    if (!mode)
        return E_POINTER;
    std::lock_guard lock(FilterLock());
    *mode = m_mode;
    return S_OK;
}

HRESULT CVideoMixingRenderer9::SetDeinterlaceMode(DWORD, const GUID* mode)
{
    if (!mode)
        return E_POINTER;
    if (*mode != GUID_NULL && !FindMode(*mode))
        return E_INVALIDARG;
    std::lock_guard lock(FilterLock());
    // An open filter belongs to the old mode. Setting the same mode again keeps it open, with the
    // fields it has gathered.
    if (m_mode != *mode)
        m_deinterlacer.Close();
    m_mode = *mode;
    return S_OK;
}

HRESULT CVideoMixingRenderer9::GetDeinterlacePrefs(DWORD* prefs)
{
    if (!prefs)
        return E_POINTER;
    *prefs = m_prefs;
    return S_OK;
}

HRESULT CVideoMixingRenderer9::SetDeinterlacePrefs(DWORD prefs)
{
    m_prefs = prefs;
    return S_OK;
}

HRESULT CVideoMixingRenderer9::GetActualDeinterlaceMode(DWORD, GUID* mode)
{
    if (!mode)
        return E_POINTER;
    // Until an interlaced sample has opened the filter, even a chosen mode is reported as
    // GUID_NULL.
    std::lock_guard lock(FilterLock());
    *mode = m_deinterlacer.IsOpen() ? m_mode : GUID_NULL;
    return S_OK;
}

HRESULT CVideoMixingRenderer9::TransformSample(const AM_MEDIA_TYPE& type, const BYTE*& data, LONG& size)
{
    const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
    const DeinterlaceModeRow* row = FindMode(m_mode);
    // S_OK with data and size untouched passes the sample on as it came.
    if (!info || !row || !(info->dwInterlaceFlags & AMINTERLACE_IsInterlaced))
        return S_OK;
    if (!m_deinterlacer.IsOpen() &&
        !m_deinterlacer.Open(row->filter, type.subtype, info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight),
                             info->dwInterlaceFlags & AMINTERLACE_Field1First))
        return S_OK; // drawn as it is
    // Any result but S_OK goes back to the caller as it is, with the count, data and size
    // unchanged.
    const HRESULT hr = m_deinterlacer.Process(data, size, m_picture);
    if (hr != S_OK)
        return hr;
    ++m_deinterlaced;
    // From here data points into m_picture, so it holds good only until that vector is next
    // written.
    data = m_picture.data();
    size = LONG(m_picture.size());
    return S_OK;
}
