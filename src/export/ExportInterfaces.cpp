/*
 * Builds and checks the format records passed to export modules, and fetches a module's status
 * interface or throws.
 */
#include "export/ExportInterfaces.h"

#include "core/InfoException.h"

#include <cstring>

FormatInfo MakeFormatInfo(uint32_t mask)
{
    FormatInfo info;
    // Zeroing first means a field the module leaves unanswered reads as 0, which
    // IsAudioFormatValid then reports as unset.
    std::memset(&info, 0, sizeof info);
    info.vsi_Size = FORMAT_INFO_SIZE;
    info.vsi_Mask = mask;
    return info;
}

bool IsAudioFormatValid(const FormatInfo& info)
{
    // Bits per sample is left out of the test, since compressed formats may carry 0 there.
    return info.vsi_wFormatTag >= 1 && info.vsi_nChannels >= 1 && info.vsi_nSamplesPerSec >= 1 &&
           info.vsi_nAvgBytesPerSec >= 1 && info.vsi_nBlockAlign >= 1;
}

WAVEFORMATEX AudioFormatOf(const FormatInfo& info)
{
    WAVEFORMATEX format{};
    format.wFormatTag = info.vsi_wFormatTag;
    format.nChannels = info.vsi_nChannels;
    format.nSamplesPerSec = info.vsi_nSamplesPerSec;
    format.nAvgBytesPerSec = info.vsi_nAvgBytesPerSec;
    format.nBlockAlign = info.vsi_nBlockAlign;
    format.wBitsPerSample = info.vsi_wBitsPerSample;
    return format;
}

IZQStatus* RequireStatusInterface(IUnknown* module, const char* sourceUnit, int line)
{
    IZQStatus* status = nullptr;
    const HRESULT result = module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status));
    if (FAILED(result))
        ThrowInfoException(result, sourceUnit, line);
    if (!status)
        ThrowInfoException(E_POINTER, sourceUnit, line);
    // By COM rules the successful query added a reference, which the caller must release.
    return status;
}
