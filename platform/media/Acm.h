// Audio compression manager: converts the wave format tags of RIFF WAVE
// files (ADPCM, A-law, mu-law, PCM widths, float, MPEG audio) to 16-bit PCM
// with the stream calls of the original service, backed by FFmpeg decoders.
// MPEG audio is served only while its codec driver is installed
// (acmDriverAdd with the module of AcmLoadCodecModule("l3codecp.acm")).
#pragma once

#include "platform/media/WaveFormat.h"
#include "platform/mmio/Mmio.h" // MMRESULT and the MMSYSERR codes
#include "platform/win32/Types.h"

struct HACMSTREAM__;
using HACMSTREAM = HACMSTREAM__*;
struct HACMDRIVERID__;
using HACMDRIVERID = HACMDRIVERID__*;

constexpr MMRESULT ACMERR_NOTPOSSIBLE = 512;
constexpr MMRESULT ACMERR_UNPREPARED = 514;

constexpr UINT ACM_METRIC_MAX_SIZE_FORMAT = 50;
constexpr DWORD ACM_STREAMOPENF_QUERY = 0x00000001;
constexpr DWORD ACM_STREAMSIZEF_SOURCE = 0x00000000;
constexpr DWORD ACM_STREAMSIZEF_DESTINATION = 0x00000001;
constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004;
constexpr DWORD ACM_FORMATTAGDETAILSF_FORMATTAG = 0x00000001;
constexpr DWORD ACM_DRIVERADDF_FUNCTION = 0x00000003;
constexpr DWORD ACM_DRIVERADDF_GLOBAL = 0x00000008;

// The largest format this layer accepts (WAVEFORMATEX with its extra bytes).
constexpr DWORD ACM_MAX_FORMAT_SIZE = 256;

struct ACMSTREAMHEADER {
    DWORD cbStruct;
    DWORD fdwStatus; // 0x20000 prepared
    BYTE* pbSrc;
    DWORD cbSrcLength;
    DWORD cbSrcLengthUsed;
    BYTE* pbDst;
    DWORD cbDstLength;
    DWORD cbDstLengthUsed;
};
constexpr DWORD ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000;

struct ACMFORMATTAGDETAILS {
    DWORD cbStruct;
    DWORD dwFormatTagIndex;
    DWORD dwFormatTag;
    DWORD cbFormatSize;
    DWORD fdwSupport;
    DWORD cStandardFormats;
    char szFormatTag[48];
};

// Metric ACM_METRIC_MAX_SIZE_FORMAT into a DWORD; other metrics are refused.
MMRESULT acmMetrics(void* object, UINT metric, void* value);

// Opens a conversion from source (with its cbSize extra bytes) to 16-bit
// PCM of the same rate and channel count. ACM_STREAMOPENF_QUERY only asks
// (stream may then be null). ACMERR_NOTPOSSIBLE when no decoder reads it.
MMRESULT acmStreamOpen(HACMSTREAM* stream, void* driver, const WAVEFORMATEX* source, const WAVEFORMATEX* destination,
                       void* filter, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
// ACM_STREAMSIZEF_SOURCE: the destination bytes that `input` source bytes
// give; ACM_STREAMSIZEF_DESTINATION: the source bytes `input` destination
// bytes need. Whole blocks (frames) are counted, rounded up.
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, DWORD* output, DWORD flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
// Converts whole source blocks (MPEG: whole frames) while their output fits
// into the destination; cbSrcLengthUsed and cbDstLengthUsed tell how much.
// Blocks the decoder rejects give silence of their length, so positions stay
// true in damaged files.
MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);

// The name of a format tag (ACM_FORMATTAGDETAILSF_FORMATTAG with
// dwFormatTag set). ACMERR_NOTPOSSIBLE for a tag no decoder reads.
MMRESULT acmFormatTagDetails(void* driver, ACMFORMATTAGDETAILS* details, DWORD flags);

// Codec drivers. The modules are built into this layer; the only one is the
// MPEG audio codec "l3codecp.acm". Null when it is unknown or its decoders
// are missing.
using ACMDRIVERPROC = LRESULT (*)(DWORD_PTR id, HACMDRIVERID driver, UINT message, LPARAM p1, LPARAM p2);
HMODULE AcmLoadCodecModule(const char* fileName);
ACMDRIVERPROC AcmGetDriverProc(HMODULE module);
void AcmFreeCodecModule(HMODULE module);
MMRESULT acmDriverAdd(HACMDRIVERID* driver, HMODULE module, ACMDRIVERPROC proc, DWORD priority, DWORD flags);
MMRESULT acmDriverRemove(HACMDRIVERID driver, DWORD flags);
