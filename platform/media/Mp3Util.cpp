/*
 * Finds MPEG audio frames in a stream and decodes runs of them to 16-bit PCM, offered as a table
 * of plain functions. CreateFrameTable scans a whole stream through StreamWindow, while the other
 * functions work on bytes the caller already holds. All of them rely on ParseMpegAudioHeader to
 * recognise a frame. A caller sizes its PCM buffer with GetFrameSize before calling
 * DecompressData. No state is kept between calls: each decoding run opens its own decoder.
 */
#include "platform/media/Mp3Util.h"

#include "platform/media/AudioDecoder.h"
#include "platform/media/MpegAudio.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A window on the callback's stream: bytes from `base` on are in `data`.
class StreamWindow {
public:
    explicit StreamWindow(Mp3ReadCallback read) : m_read(read) {}

    // Makes [pos, pos + n) available; false at the end of the stream.
    bool Ensure(uint64_t pos, size_t n)
    {
        // The callback cannot seek back, so dropped bytes are gone for good and positions must
        // move essentially forwards.
        if (pos < m_base)
            return false;
        // Dropping waits until over 1 MiB lies behind, because each erase moves all remaining
        // bytes. If pos is beyond the data held, only that data goes, and the loop below reads on
        // up to pos.
        if (pos - m_base > (1u << 20)) { // drop what lies behind
            size_t drop = static_cast<size_t>(pos - m_base);
            if (drop > m_data.size())
                drop = m_data.size();
            m_data.erase(m_data.begin(), m_data.begin() + drop);
            m_base += drop;
        }
        while (m_base + m_data.size() < pos + n && !m_ended) {
            size_t old = m_data.size();
            m_data.resize(old + 65536);
            LONG got = m_read(m_data.data() + old, 65536);
            if (got < 0)
                got = 0;
            m_data.resize(old + static_cast<size_t>(got));
            if (got < 65536)
                m_ended = true;
        }
        return m_base + m_data.size() >= pos + n;
    }
    // Valid only for bytes a successful Ensure covered, and only until the next Ensure, which may
    // move the buffer.
    const BYTE* At(uint64_t pos) const { return m_data.data() + (pos - m_base); }

private:
    Mp3ReadCallback m_read;
    std::vector<BYTE> m_data;
    uint64_t m_base = 0;
    bool m_ended = false;
};

// Bit rate is left out on purpose of the comparison, so streams with a variable bit rate count as
// one.
bool SameStream(const MpegAudioHeader& a, const MpegAudioHeader& b)
{
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

LONG CreateFrameTable(Mp3ReadCallback read, DWORD** table, DWORD)
{
    if (!read || !table)
        return 0;
    *table = nullptr;
    StreamWindow w(read);
    uint64_t pos = 0;
    if (w.Ensure(0, 10) && std::memcmp(w.At(0), "ID3", 3) == 0) {
        const BYTE* h = w.At(0);
        // The tag size has 7 bits per byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257. Adding the 10-byte
        // header puts the scan at 267, or at 277 if the flag for a 10-byte footer is set.
        uint64_t size = (uint64_t(h[6] & 0x7F) << 21) | (uint64_t(h[7] & 0x7F) << 14) | (uint64_t(h[8] & 0x7F) << 7) |
                        (h[9] & 0x7F);
        pos = size + 10 + ((h[5] & 0x10) ? 10 : 0);
    }
    std::vector<DWORD> offsets;
    MpegAudioHeader first{};
    uint64_t end = 0;
    uint64_t lastFrameEnd = pos;
    while (w.Ensure(pos, 4)) {
        MpegAudioHeader h;
        // Ends the scan when too many stray bytes follow the last frame, or when the offset no
        // longer fits a DWORD entry.
        if (pos - lastFrameEnd > MP3_MAX_FRAME_GAP || pos > 0xFFFFFFFFull)
            break;
        if (!ParseMpegAudioHeader(w.At(pos), &h) || (!offsets.empty() && !SameStream(h, first))) {
            ++pos;
            continue;
        }
        bool whole = w.Ensure(pos, h.frameLength);
        if (!whole)
            break; // a frame cut off by the end of the file
        if (offsets.empty()) {
            // The first frame must be followed by another of the same stream
            // (or the end) so that stray sync bytes are not taken for audio.
            MpegAudioHeader next;
            if (w.Ensure(pos + h.frameLength, 4) &&
                (!ParseMpegAudioHeader(w.At(pos + h.frameLength), &next) || !SameStream(next, h))) {
                ++pos;
                continue;
            }
            first = h;
        }
        offsets.push_back(static_cast<DWORD>(pos));
        pos += h.frameLength;
        lastFrameEnd = pos;
        end = pos;
    }
    if (offsets.empty())
        return 0;
    // The closing entry lets a reader take the distance to the next entry for every frame: offsets
    // 0, 417 and 835 describe two frames, and 2 is returned.
    offsets.push_back(static_cast<DWORD>(end));
    // Allocated with malloc because FreeFrameTable releases it with free.
    auto* t = static_cast<DWORD*>(std::malloc(offsets.size() * sizeof(DWORD)));
    if (!t)
        return 0;
    std::memcpy(t, offsets.data(), offsets.size() * sizeof(DWORD));
    *table = t;
    return static_cast<LONG>(offsets.size() - 1);
}

void FreeFrameTable(DWORD* table) { std::free(table); }

// Tries every byte position and stops at the first valid header. It does not check that the frame
// is complete or that another follows.
bool FirstHeader(const BYTE* bytes, DWORD size, MpegAudioHeader* h, DWORD* at)
{
    if (!bytes)
        return false;
    for (DWORD p = 0; p + 4 <= size; ++p) {
        if (ParseMpegAudioHeader(bytes + p, h)) {
            if (at)
                *at = p;
            return true;
        }
    }
    return false;
}

BOOL GetAudioFormat(const BYTE* bytes, DWORD size, WAVEFORMATEX* f)
{
    MpegAudioHeader h;
    if (!f || !FirstHeader(bytes, size, &h, nullptr))
        return FALSE;
    f->wFormatTag = WAVE_FORMAT_PCM;
    f->nChannels = static_cast<WORD>(h.channels);
    f->nSamplesPerSec = static_cast<DWORD>(h.sampleRate);
    f->wBitsPerSample = 16;
    f->nBlockAlign = static_cast<WORD>(2 * h.channels);
    f->nAvgBytesPerSec = f->nBlockAlign * f->nSamplesPerSec;
    f->cbSize = 0;
    return TRUE;
}

DWORD GetFrameSize(const BYTE* bytes, DWORD size)
{
    MpegAudioHeader h;
    if (!FirstHeader(bytes, size, &h, nullptr))
        return 0;
    if (!FindDecoderForWaveTag(h.layer == 3 ? WAVE_FORMAT_MPEGLAYER3 : WAVE_FORMAT_MPEG, 0, h.layer))
        return 0;
    // Two bytes per sample: a stereo MPEG-1 Layer III frame gives 1152 * 2 * 2 = 4608 bytes.
    return static_cast<DWORD>(h.samplesPerFrame * h.channels * 2);
}

// pcm must have room for frames times the size GetFrameSize reports for the same data. Returns
// fewer frames when the input runs out, and 0 when no header or decoder is found.
LONG DecompressData(BYTE* pcm, const BYTE* compressed, DWORD size, LONG frames)
{
    MpegAudioHeader first;
    DWORD p = 0;
    if (!pcm || !compressed || frames <= 0 || !FirstHeader(compressed, size, &first, &p))
        return 0;
    AudioDecoder decoder;
    int codec = FindDecoderForWaveTag(first.layer == 3 ? WAVE_FORMAT_MPEGLAYER3 : WAVE_FORMAT_MPEG, 0, first.layer);
    if (!decoder.Open(codec, first.sampleRate, first.channels, 0, 0, nullptr, 0))
        return 0;
    const size_t frameBytes = size_t(first.samplesPerFrame) * first.channels * 2;
    std::vector<int16_t> samples;
    LONG done = 0;
    while (done < frames && p + 4 <= size) {
        MpegAudioHeader h;
        if (!ParseMpegAudioHeader(compressed + p, &h) || !SameStream(h, first)) {
            ++p;
            continue;
        }
        if (p + h.frameLength > size)
            break;
        samples.clear();
        decoder.Decode(compressed + p, h.frameLength, samples);
        // Every frame gives its full length (silence where the decoder had
        // nothing) so that positions in the run stay where the table says.
        size_t have = samples.size() * 2;
        // The place depends on the frame count and not on what was decoded so far, so a short
        // frame cannot shift the later ones.
        BYTE* out = pcm + size_t(done) * frameBytes;
        if (have > frameBytes)
            have = frameBytes;
        if (have)
            std::memcpy(out, samples.data(), have);
        if (have < frameBytes)
            std::memset(out + have, 0, frameBytes - have);
        p += h.frameLength;
        ++done;
    }
    return done;
}

const Mp3UtilLibrary kLibrary = {CreateFrameTable, FreeFrameTable, GetAudioFormat, GetFrameSize, DecompressData};

} // namespace

const Mp3UtilLibrary* LoadMp3UtilLibrary()
{
    if (!FindDecoderForWaveTag(WAVE_FORMAT_MPEGLAYER3, 0, 3))
        return nullptr;
    return &kLibrary;
}
