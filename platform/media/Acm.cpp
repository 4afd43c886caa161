/*
 * Turns wave data of many kinds into 16-bit PCM by pairing the block arithmetic done here with one
 * AudioDecoder per stream. DescribeSource is the gate: it maps a source format to SourceFacts, and
 * acmStreamOpen stores these so that acmStreamSize and acmStreamConvert count with the same block
 * sizes. A caller opens a stream, prepares a header, converts and closes; convert refuses a header
 * that isn't prepared. The driver calls share one counter, g_mpegDrivers, which DescribeSource and
 * acmFormatTagDetails consult before they accept an MPEG tag.
 */
#include "platform/media/Acm.h"

#include "platform/media/AudioDecoder.h"
#include "platform/media/MpegAudio.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <new>
#include <vector>

// In a named namespace rather than a file-local one: the stream handle, a
// type of the whole program, holds these facts.
namespace acm {

enum class StreamKind { Bulk, Block, Mpeg };

struct SourceFacts {
    StreamKind kind = StreamKind::Bulk;
    int codec = 0;
    // Stays 0 for Mpeg, whose frames vary in length, so code that divides by it has to branch on
    // kind first.
    int inBlock = 0;     // source bytes of one block (Bulk, Block)
    int outPerBlock = 0; // destination bytes of one block or frame
    int mpegLayer = 0;
};

} // namespace acm

namespace {

using acm::SourceFacts;
using acm::StreamKind;

// Counts the driver ids handed out by acmDriverAdd and not yet removed; MPEG is available while it
// is above zero. It is atomic because it is read and changed without a lock.
std::atomic<int> g_mpegDrivers{0};

WORD EffectiveTag(const WAVEFORMATEX& f, const BYTE* extra)
{
    // An extensible format names the real tag in the first two bytes of its
    // sub-format identifier.
    if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && f.cbSize >= 22 && extra)
        return static_cast<WORD>(extra[6] | (extra[7] << 8));
    return f.wFormatTag;
}

WORD ExtraWord(const BYTE* extra, int extraSize, int offset)
{
    if (!extra || offset + 2 > extraSize)
        return 0;
    return static_cast<WORD>(extra[offset] | (extra[offset + 1] << 8));
}

// What a source format decodes to; false when nothing reads it.
bool DescribeSource(const WAVEFORMATEX& f, const BYTE* extra, SourceFacts* facts)
{
    WORD tag = EffectiveTag(f, extra);
    int ch = f.nChannels;
    if (ch <= 0 || ch > 8 || f.nSamplesPerSec == 0 || f.nSamplesPerSec > 768000)
        return false;
    int extraSize = f.cbSize;
    SourceFacts r;
    switch (tag) {
    case WAVE_FORMAT_PCM:
    case WAVE_FORMAT_IEEE_FLOAT:
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW: {
        int bytes = (tag == WAVE_FORMAT_ALAW || tag == WAVE_FORMAT_MULAW) ? 1 : f.wBitsPerSample / 8;
        if (bytes <= 0 || f.nBlockAlign < ch * bytes)
            return false;
        r.kind = StreamKind::Bulk;
        r.inBlock = f.nBlockAlign;
        r.outPerBlock = ch * 2;
        break;
    }
    case WAVE_FORMAT_IMA_ADPCM: {
        if (f.nBlockAlign <= 4 * ch)
            return false;
        r.kind = StreamKind::Block;
        r.inBlock = f.nBlockAlign;
        // Each channel has a 4-byte header that holds one whole sample, and every byte after the
        // headers holds two. A stereo block of 2048 bytes gives (2048 - 8) * 2 / 2 + 1 = 2041
        // samples per channel, or 8164 output bytes.
        int perBlock = (f.nBlockAlign - 4 * ch) * 2 / ch + 1;
        r.outPerBlock = perBlock * ch * 2;
        break;
    }
    case WAVE_FORMAT_ADPCM: {
        if (f.nBlockAlign <= 7 * ch)
            return false;
        r.kind = StreamKind::Block;
        r.inBlock = f.nBlockAlign;
        // Here the header takes 7 bytes per channel and holds two samples: a stereo block of 1024
        // bytes gives (1024 - 14) * 2 / 2 + 2 = 1012 samples per channel, or 4048 output bytes.
        int perBlock = (f.nBlockAlign - 7 * ch) * 2 / ch + 2;
        r.outPerBlock = perBlock * ch * 2;
        break;
    }
    case WAVE_FORMAT_GSM610: {
        if (ch != 1 || f.nBlockAlign != 65)
            return false;
        r.kind = StreamKind::Block;
        r.inBlock = 65;
        int perBlock = ExtraWord(extra, extraSize, 0);
        r.outPerBlock = (perBlock > 0 ? perBlock : 320) * 2;
        break;
    }
    case WAVE_FORMAT_MPEG:
    case WAVE_FORMAT_MPEGLAYER3: {
        if (g_mpegDrivers.load() <= 0)
            return false;
        // MPEG-1 Layer II unless the extra bytes name another layer
        // (MPEG1WAVEFORMAT's first word: 1, 2 or 4 for Layers I, II, III).
        int layer = 3;
        if (tag == WAVE_FORMAT_MPEG) {
            WORD l = ExtraWord(extra, extraSize, 0);
            layer = l == 1 ? 1 : l == 4 ? 3 : 2;
        }
        // Samples per frame and channel: Layer III halves its frame to 576 below 32000 Hz. A
        // stereo frame of 1152 samples fills 1152 * 2 * 2 = 4608 output bytes.
        int spf = layer == 1 ? 384 : (layer == 3 && f.nSamplesPerSec < 32000) ? 576 : 1152;
        r.kind = StreamKind::Mpeg;
        r.mpegLayer = layer;
        r.outPerBlock = spf * ch * 2;
        break;
    }
    default: return false;
    }
    // The tag alone doesn't prove that FFmpeg can read the data: an unsupported width, such as
    // 12-bit PCM, or a decoder absent from the library gives 0 here.
    r.codec = FindDecoderForWaveTag(tag, f.wBitsPerSample, r.mpegLayer);
    if (r.codec == 0)
        return false;
    if (facts)
        *facts = r;
    return true;
}

bool IsPcm16Of(const WAVEFORMATEX& dst, const WAVEFORMATEX& src)
{
    return dst.wFormatTag == WAVE_FORMAT_PCM && dst.wBitsPerSample == 16 && dst.nChannels == src.nChannels &&
           dst.nSamplesPerSec == src.nSamplesPerSec;
}

} // namespace

// Holds copies of the format and its extra bytes, so the caller may release its own after
// acmStreamOpen. scratch is reused from block to block to spare allocations, so two threads must
// not convert with one stream at once.
struct HACMSTREAM__ {
    WAVEFORMATEX source{};
    std::vector<BYTE> extra;
    SourceFacts facts;
    AudioDecoder decoder;
    std::vector<int16_t> scratch;
};

struct HACMDRIVERID__ {
    HMODULE module;
};

MMRESULT acmMetrics(void*, UINT metric, void* value)
{
    if (!value)
        return MMSYSERR_INVALPARAM;
    if (metric != ACM_METRIC_MAX_SIZE_FORMAT)
        return MMSYSERR_NOTENABLED;
    *static_cast<DWORD*>(value) = ACM_MAX_FORMAT_SIZE;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(HACMSTREAM* stream, void*, const WAVEFORMATEX* source, const WAVEFORMATEX* destination, void*,
                       DWORD_PTR, DWORD_PTR, DWORD flags)
{
    // Cleared first so that the caller holds null after any failure below.
    if (stream)
        *stream = nullptr;
    if (!source || !destination || (!stream && !(flags & ACM_STREAMOPENF_QUERY)))
        return MMSYSERR_INVALPARAM;
    // cbSize carries no meaning for plain PCM, so it neither fails the size limit here nor leads
    // to a read of extra bytes below.
    if (source->wFormatTag != WAVE_FORMAT_PCM && WAVEFORMATEX_BYTES + source->cbSize > int(ACM_MAX_FORMAT_SIZE))
        return MMSYSERR_INVALPARAM;
    const BYTE* extra = source->wFormatTag == WAVE_FORMAT_PCM || source->cbSize == 0
                            ? nullptr
                            : reinterpret_cast<const BYTE*>(source) + WAVEFORMATEX_BYTES;
    SourceFacts facts;
    if (!DescribeSource(*source, extra, &facts) || !IsPcm16Of(*destination, *source))
        return ACMERR_NOTPOSSIBLE;
    // A query stops before the decoder is opened, so a positive answer doesn't rule out that the
    // real open fails in AudioDecoder::Open.
    if (flags & ACM_STREAMOPENF_QUERY)
        return MMSYSERR_NOERROR;
    auto* s = new (std::nothrow) HACMSTREAM__;
    if (!s)
        return MMSYSERR_NOMEM;
    s->source = *source;
    if (extra)
        s->extra.assign(extra, extra + source->cbSize);
    s->facts = facts;
    if (!s->decoder.Open(facts.codec, source->nSamplesPerSec, source->nChannels, source->nBlockAlign,
                         source->wBitsPerSample, s->extra.empty() ? nullptr : s->extra.data(),
                         static_cast<int>(s->extra.size()))) {
        delete s;
        return ACMERR_NOTPOSSIBLE;
    }
    *stream = s;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD)
{
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    delete stream;
    return MMSYSERR_NOERROR;
}

// Estimates a frame's length from the average byte rate, plus one byte for the lost fraction:
// 16000 bytes per second at 44100 Hz with 1152 samples give 16000 * 1152 / 44100 = 417, so 418.
// The 64-bit product keeps high byte rates from overflowing. Without a byte rate, 418 is assumed.
static DWORD MpegFrameBytesEstimate(const HACMSTREAM__& s)
{
    DWORD spf = DWORD(s.facts.outPerBlock / (2 * s.source.nChannels));
    DWORD bytes = s.source.nAvgBytesPerSec ? DWORD(uint64_t(s.source.nAvgBytesPerSec) * spf / s.source.nSamplesPerSec)
                                           : 0;
    return bytes ? bytes + 1 : 418;
}

MMRESULT acmStreamSize(HACMSTREAM s, DWORD input, DWORD* output, DWORD flags)
{
    if (!s)
        return MMSYSERR_INVALHANDLE;
    if (!output)
        return MMSYSERR_INVALPARAM;
    uint64_t inBlock = s->facts.kind == StreamKind::Mpeg ? MpegFrameBytesEstimate(*s) : s->facts.inBlock;
    uint64_t outBlock = s->facts.outPerBlock;
    // With 418-byte stereo frames of 4608 output bytes, 1000 source bytes count as 3 frames and
    // give 13824; the other way, 10000 destination bytes need 3 frames and give 1254. The 64-bit
    // sums can't wrap, and a result too large for a DWORD is capped. For MPEG the answer rests on
    // an estimate.
    uint64_t result;
    if ((flags & ACM_STREAMSIZEF_DESTINATION) != 0)
        result = (input + outBlock - 1) / outBlock * inBlock;
    else
        result = (input + inBlock - 1) / inBlock * outBlock;
    *output = static_cast<DWORD>(std::min<uint64_t>(result, 0xFFFFFFFFu));
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM s, ACMSTREAMHEADER* h, DWORD)
{
    if (!s)
        return MMSYSERR_INVALHANDLE;
    if (!h || !h->pbSrc || !h->pbDst)
        return MMSYSERR_INVALPARAM;
    h->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM s, ACMSTREAMHEADER* h, DWORD)
{
    if (!s)
        return MMSYSERR_INVALHANDLE;
    if (!h)
        return MMSYSERR_INVALPARAM;
    h->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

// Appends exactly `bytes` of output for one block: what the decoder gave,
// cut or completed with silence.
static void EmitBlock(HACMSTREAM__& s, const BYTE* data, int size, BYTE* dst, DWORD bytes)
{
    s.scratch.clear();
    // The result needs no check: a rejected block leaves scratch empty or short, and the fill
    // below completes it.
    s.decoder.Decode(data, size, s.scratch);
    DWORD have = static_cast<DWORD>(std::min<size_t>(s.scratch.size() * 2, bytes));
    if (have)
        std::memcpy(dst, s.scratch.data(), have);
    if (have < bytes)
        std::memset(dst + have, 0, bytes - have);
}

MMRESULT acmStreamConvert(HACMSTREAM s, ACMSTREAMHEADER* h, DWORD)
{
    if (!s)
        return MMSYSERR_INVALHANDLE;
    if (!h || !h->pbSrc || !h->pbDst)
        return MMSYSERR_INVALPARAM;
    if (!(h->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED))
        return ACMERR_UNPREPARED;
    const BYTE* src = h->pbSrc;
    DWORD srcLen = h->cbSrcLength;
    DWORD used = 0, produced = 0;
    const DWORD out = s->facts.outPerBlock;
    switch (s->facts.kind) {
    case StreamKind::Bulk: {
        // The smaller of what the source holds and the destination takes decides. With 6-byte
        // source blocks and 4-byte output blocks, 1000 source bytes hold 166 blocks but 400
        // destination bytes take 100, so 600 bytes are used and 400 produced.
        DWORD blocks = std::min(srcLen / s->facts.inBlock, h->cbDstLength / out);
        if (blocks) {
            DWORD inBytes = blocks * s->facts.inBlock;
            s->scratch.clear();
            s->decoder.Decode(src, static_cast<int>(inBytes), s->scratch);
            DWORD want = blocks * out;
            DWORD have = static_cast<DWORD>(std::min<size_t>(s->scratch.size() * 2, want));
            std::memcpy(h->pbDst, s->scratch.data(), have);
            if (have < want)
                std::memset(h->pbDst + have, 0, want - have);
            used = inBytes;
            produced = want;
        }
        break;
    }
    case StreamKind::Block:
        // A source block cut short at the end stays unused whatever the flags say; the caller has
        // to offer it again with the rest.
        while (used + s->facts.inBlock <= srcLen && produced + out <= h->cbDstLength) {
            EmitBlock(*s, src + used, s->facts.inBlock, h->pbDst + produced, out);
            used += s->facts.inBlock;
            produced += out;
        }
        break;
    case StreamKind::Mpeg:
        // A header takes four bytes, so up to three may be left unused at the end. Comparing rate
        // and layer weeds out byte patterns that merely look like a header; skipped bytes count as
        // used but produce nothing.
        while (used + 4 <= srcLen && produced + out <= h->cbDstLength) {
            MpegAudioHeader mh;
            if (!ParseMpegAudioHeader(src + used, &mh) || mh.sampleRate != int(s->source.nSamplesPerSec) ||
                mh.layer != s->facts.mpegLayer) {
                ++used; // not a frame of this stream: skip the byte
                continue;
            }
            if (used + mh.frameLength > srcLen)
                break; // the rest of the frame comes with the next call
            EmitBlock(*s, src + used, mh.frameLength, h->pbDst + produced, out);
            used += mh.frameLength;
            produced += out;
        }
        break;
    }
    h->cbSrcLengthUsed = used;
    h->cbDstLengthUsed = produced;
    return MMSYSERR_NOERROR;
}

MMRESULT acmFormatTagDetails(void*, ACMFORMATTAGDETAILS* d, DWORD flags)
{
    if (!d || d->cbStruct < sizeof(ACMFORMATTAGDETAILS) || flags != ACM_FORMATTAGDETAILSF_FORMATTAG)
        return MMSYSERR_INVALPARAM;
    const char* name = nullptr;
    switch (d->dwFormatTag) {
    case WAVE_FORMAT_PCM: name = "PCM"; break;
    case WAVE_FORMAT_ADPCM: name = "MS ADPCM"; break;
    case WAVE_FORMAT_IEEE_FLOAT: name = "IEEE Float"; break;
    case WAVE_FORMAT_ALAW: name = "CCITT A-Law"; break;
    case WAVE_FORMAT_MULAW: name = "CCITT u-Law"; break;
    case WAVE_FORMAT_IMA_ADPCM: name = "IMA ADPCM"; break;
    case WAVE_FORMAT_GSM610: name = "GSM 6.10"; break;
    case WAVE_FORMAT_MPEG: name = g_mpegDrivers.load() > 0 ? "MPEG" : nullptr; break;
    case WAVE_FORMAT_MPEGLAYER3: name = g_mpegDrivers.load() > 0 ? "MPEG Layer-3" : nullptr; break;
    default: break;
    }
    if (!name)
        return ACMERR_NOTPOSSIBLE;
    d->dwFormatTagIndex = 0;
    d->cbFormatSize = WAVEFORMATEX_BYTES;
    d->fdwSupport = 1;
    d->cStandardFormats = 0;
    std::snprintf(d->szFormatTag, sizeof d->szFormatTag, "%s", name);
    return MMSYSERR_NOERROR;
}

// ---- codec drivers ---------------------------------------------------------

namespace {
// Its address serves as the module handle; the value is not read.
int g_mpegModuleToken;
LRESULT MpegDriverProc(DWORD_PTR, HACMDRIVERID, UINT, LPARAM, LPARAM) { return 0; }
} // namespace

HMODULE AcmLoadCodecModule(const char* fileName)
{
    if (!fileName || strcasecmp(fileName, "l3codecp.acm") != 0)
        return nullptr;
    if (!FindDecoderForWaveTag(WAVE_FORMAT_MPEGLAYER3, 0, 3))
        return nullptr;
    return &g_mpegModuleToken;
}

ACMDRIVERPROC AcmGetDriverProc(HMODULE module) { return module == &g_mpegModuleToken ? MpegDriverProc : nullptr; }

// Nothing to free: the handle is the address of a static token.
void AcmFreeCodecModule(HMODULE) {}

MMRESULT acmDriverAdd(HACMDRIVERID* driver, HMODULE module, ACMDRIVERPROC proc, DWORD, DWORD flags)
{
    if (!driver)
        return MMSYSERR_INVALPARAM;
    *driver = nullptr;
    // The mask leaves out ACM_DRIVERADDF_GLOBAL, so that flag is accepted and has no effect.
    if ((flags & 0x7) != ACM_DRIVERADDF_FUNCTION)
        return MMSYSERR_INVALFLAG;
    if (module != &g_mpegModuleToken || proc != MpegDriverProc)
        return MMSYSERR_INVALHANDLE;
    auto* id = new (std::nothrow) HACMDRIVERID__{module};
    if (!id)
        return MMSYSERR_NOMEM;
    // Counted after the allocation has succeeded, so a failed add doesn't enable MPEG. Adding
    // twice gives two ids, and MPEG stays available until both are removed.
    ++g_mpegDrivers;
    *driver = id;
    return MMSYSERR_NOERROR;
}

// Streams already open keep converting, since the counter is consulted when a format is described
// and not during conversion. An id may be removed once, as it is deleted here.
MMRESULT acmDriverRemove(HACMDRIVERID driver, DWORD)
{
    if (!driver)
        return MMSYSERR_INVALHANDLE;
    --g_mpegDrivers;
    delete driver;
    return MMSYSERR_NOERROR;
}
