/*
 * Manages AM_MEDIA_TYPE records as owners of a task-memory format block and a counted pUnk
 * reference. AllocFormatBlock is the one place that allocates blocks, so copies, PCM types and
 * FreeMediaType agree on the allocator. Records from CreateMediaType live in task memory
 * themselves and end in DeleteMediaType, while a caller's own record needs only FreeMediaType.
 */
#include "platform/dshow/MediaTypes.h"

#include <cstring>
#include <new>

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    CoTaskMemFree(type.pbFormat);
    type.pbFormat = nullptr;
    type.cbFormat = 0;
    SafeRelease(type.pUnk);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    if (!target || !source)
        return E_POINTER;
    *target = *source;
    // The struct copy has just duplicated the source's block pointer. It must be cleared first,
    // because AllocFormatBlock frees whatever block the record holds and would free the source's.
    target->pbFormat = nullptr;
    target->cbFormat = 0;
    if (source->cbFormat && source->pbFormat) {
        if (!AllocFormatBlock(*target, source->cbFormat))
            return E_OUTOFMEMORY;
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    }
    if (target->pUnk)
        target->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    if (!source)
        return nullptr;
    void* block = CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE));
    if (!block)
        return nullptr;
    auto* type = new (block) AM_MEDIA_TYPE;
    if (FAILED(CopyMediaType(type, source))) {
        CoTaskMemFree(block);
        return nullptr;
    }
    return type;
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return;
    FreeMediaType(*type);
    CoTaskMemFree(type);
}

bool AllocFormatBlock(AM_MEDIA_TYPE& type, ULONG size)
{
    CoTaskMemFree(type.pbFormat);
    type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
    type.cbFormat = type.pbFormat ? size : 0;
    if (type.pbFormat)
        std::memset(type.pbFormat, 0, size);
    return type.pbFormat != nullptr;
}

HRESULT MakePcmMediaType(const WAVEFORMATEX& format, AM_MEDIA_TYPE* type)
{
    *type = AM_MEDIA_TYPE{};
    type->majortype = MEDIATYPE_Audio;
    type->subtype = MEDIASUBTYPE_PCM;
    type->formattype = FORMAT_WaveFormatEx;
    // One sample is one block across all channels: 4 bytes for 16-bit stereo.
    type->lSampleSize = format.nBlockAlign;
    if (!AllocFormatBlock(*type, sizeof(WAVEFORMATEX)))
        return E_OUTOFMEMORY;
    std::memcpy(type->pbFormat, &format, sizeof format);
    return S_OK;
}

const VIDEOINFOHEADER2* VideoInfo2Of(const AM_MEDIA_TYPE& type)
{
    // The size test lets callers read the whole header. The result points into the record's block
    // and lasts only as long as that block.
    if (type.majortype != MEDIATYPE_Video || type.formattype != FORMAT_VideoInfo2 || !type.pbFormat ||
        type.cbFormat < sizeof(VIDEOINFOHEADER2))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
}
