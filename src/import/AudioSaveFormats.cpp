/*
 * Keeps stereo sound on its way to disk or to a sink, looks up names and extensions for the save
 * formats, and remembers recently used folders. CFormatSave collects interleaved 16-bit frames in
 * one buffer, and each flush sends them to the sink or into the data chunk of a wave file, then
 * adds peak pairs to an optional ".H0" file. The first failure sets m_status, after which further
 * frames are refused. The destructor writes what is still buffered and completes the wave header,
 * so the file is whole only once the object is gone. The folder list is one list for the whole
 * program, newest first.
 */
#include "import/AudioSaveFormats.h"

#include "core/Memory.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

struct AudioFormatRow {
    int32_t kind;
    const char* name;
    const char* extension;
};

constexpr AudioFormatRow kFormats[] = {
    {AUDIO_FORMAT_WAVE, "Wave Audio", ".WAV"}, {AUDIO_FORMAT_MP3, "MP3", ".MP3"},
    {AUDIO_FORMAT_MPEG, "MPEG Audio", ".MPG"}, {AUDIO_FORMAT_WMA, "Windows Media", ".WMA"},
    {AUDIO_FORMAT_REAL, "Real Audio", ".RA"},  {AUDIO_FORMAT_OGG, "Ogg Vorbis", ".OGG"},
    {AUDIO_FORMAT_AIFF, "AIFF Audio", ".AIF"},
};
// Answers for a kind without a row, so a lookup gives usable texts for unknown numbers too.
constexpr AudioFormatRow kOtherFormat = {-1, "Wave", ".WAV"};

const AudioFormatRow& FindFormat(int32_t kind)
{
    for (const AudioFormatRow& row : kFormats)
        if (row.kind == kind)
            return row;
    return kOtherFormat;
}

constexpr UINT IDS_QUALITY_SELECTABLE = 6668;
constexpr UINT IDS_QUALITY_FIXED = 6669;
constexpr int kInfoTextMax = 127;

// Two channels of two bytes; must agree with the align and bits in FillStereoFormat.
constexpr int32_t kFrameBytes = 4;
constexpr int32_t kBufferBytes = CFormatSave::BUFFER_FRAMES * kFrameBytes;
constexpr int kBufferCategory = 13; // "Buffer" in the memory report
constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

// PCM, 2 channels, 44100 Hz, 176400 bytes per second, block align 4, 16
// bits, no extra bytes.
void FillStereoFormat(uint8_t out[18])
{
    const uint16_t tag = 1, channels = 2, align = 4, bits = 16, extra = 0;
    const uint32_t rate = 44100, bytesPerSecond = 176400;
    std::memcpy(out, &tag, 2);
    std::memcpy(out + 2, &channels, 2);
    std::memcpy(out + 4, &rate, 4);
    std::memcpy(out + 8, &bytesPerSecond, 4);
    std::memcpy(out + 12, &align, 2);
    std::memcpy(out + 14, &bits, 2);
    std::memcpy(out + 16, &extra, 2);
}

// The larger distance from zero, as a value that fits 16 bits: 1200 and -3000 give 3000. Negating
// -32768 would give 32768, which wraps to a negative number in int16_t, hence 32767.
int32_t PeakOf(int32_t maximum, int32_t minimum)
{
    const int32_t negated = minimum == -32768 ? 32767 : -minimum;
    return std::max(maximum, negated);
}

std::vector<std::string>& RecentFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

} // namespace

const char* GetAudioFormatExtension(int32_t kind) { return FindFormat(kind).extension; }
const char* GetAudioFormatName(int32_t kind) { return FindFormat(kind).name; }
bool HasQualityDescription(int32_t kind) { return kind == AUDIO_FORMAT_WAVE || kind == AUDIO_FORMAT_MP3; }

// Index 1 and any index without a case mean wave.
int32_t GetChosenAudioFormat(int fileTypeIndex)
{
    switch (fileTypeIndex) {
    case 2: return AUDIO_FORMAT_MP3;
    case 3: return AUDIO_FORMAT_MPEG;
    default: return AUDIO_FORMAT_WAVE;
    }
}

std::string FormatAudioFormatInfo(int32_t kind, const char* encoderName)
{
    // A null or empty encoder name falls back to the format's own name.
    std::string text = encoderName && *encoderName ? encoderName : GetAudioFormatName(kind);
    text += "  ";
    text += LoadStringChecked(HasQualityDescription(kind) ? IDS_QUALITY_SELECTABLE : IDS_QUALITY_FIXED);
    if (text.size() > kInfoTextMax)
        text.resize(kInfoTextMax);
    return text;
}

void ComputeChannelPeaks(const int16_t* frames, int32_t count, int channels, int16_t* peaks)
{
    for (int channel = 0; channel < channels; ++channel) {
        // Starting both at zero gives a peak of 0 for an empty block and keeps the result from
        // going negative.
        int32_t maximum = 0, minimum = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t v = frames[size_t(i) * size_t(channels) + size_t(channel)];
            maximum = std::max(maximum, v);
            minimum = std::min(minimum, v);
        }
        peaks[channel] = static_cast<int16_t>(PeakOf(maximum, minimum));
    }
}

void ComputeStereoPeaks(const int16_t* frames, int32_t count, int16_t peaks[2])
{
    ComputeChannelPeaks(frames, count, 2, peaks);
}

CFormatSave::CFormatSave(IAudioFrameSink* sink, int /*reserved*/, const char* path, bool withPeaks) : m_sink(sink)
{
    m_buffer = static_cast<int16_t*>(AllocMem(kBufferBytes, kBufferCategory));
    if (!m_buffer) {
        m_status = STATUS_FAILED;
        return;
    }
    // With a sink no wave file is opened: the sink gets bare frames without a header, and the path
    // serves only to name the peak file.
    if (!m_sink) {
        m_file = path ? mmioOpen(path, nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF) : nullptr;
        uint8_t format[18];
        FillStereoFormat(format);
        // The order is the file's layout: the format chunk must stand before the data chunk, which
        // stays open while frames are written.
        if (!m_file || BeginRiffForm(m_file, &m_riff, kWave) != MMSYSERR_NOERROR ||
            WriteChunk(m_file, kFmt, format, sizeof format) != MMSYSERR_NOERROR ||
            BeginChunk(m_file, &m_data, kData) != MMSYSERR_NOERROR) {
            m_status = STATUS_FAILED;
            return;
        }
        m_dataOpen = true;
    }
    if (withPeaks && path) {
        m_peaks = mmioOpen(SetFileExtensionString(path, ".H0").c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
        if (!m_peaks)
            m_status = STATUS_FAILED;
    }
}

CFormatSave::~CFormatSave()
{
    // A sink may take part of a buffer: what it left is offered again, until
    // all is written or a write takes nothing.
    while (m_status == STATUS_OK && m_buffered > 0)
        Flush();
    if (m_file) {
        // A later failure (a full disk under the peak file) still leaves the
        // frames already written; the header must say so.
        if (m_dataOpen) {
            // Ascending takes a chunk's size from the current position, so the position must be
            // the end of the file. The data chunk is closed before the RIFF form that contains it.
            mmioSeek64(m_file, 0, SEEK_END);
            if (mmioAscend(m_file, &m_data, 0) != MMSYSERR_NOERROR ||
                mmioAscend(m_file, &m_riff, 0) != MMSYSERR_NOERROR)
                m_status = STATUS_FAILED;
        }
        mmioClose(m_file, 0);
    }
    if (m_peaks)
        mmioClose(m_peaks, 0);
    if (m_buffer)
        FreeMem(m_buffer, kBufferBytes, kBufferCategory);
}

// Takes interleaved stereo frames. They reach the output only when the buffer fills; the rest
// waits for the destructor.
void CFormatSave::Write(int32_t frameCount, const int16_t* frames)
{
    if (m_status != STATUS_OK || !frames)
        return;
    while (frameCount > 0) {
        const int32_t take = std::min(frameCount, BUFFER_FRAMES - m_buffered);
        std::memcpy(m_buffer + 2 * m_buffered, frames, static_cast<size_t>(take) * kFrameBytes);
        m_buffered += take;
        frames += 2 * take;
        frameCount -= take;
        if (m_buffered == BUFFER_FRAMES)
            Flush();
    }
}

void CFormatSave::Flush()
{
    if (m_buffered == 0 || m_status != STATUS_OK)
        return;
    const int64_t bytes = static_cast<int64_t>(m_buffered) * kFrameBytes;
    int64_t written = 0;
    if (m_sink) {
        // The position is counted in frames, the length in bytes.
        written = m_sink->WriteAt(m_totalFrames, m_buffer, bytes);
    } else {
        written = mmioWrite(m_file, m_buffer, static_cast<LONG>(bytes));
    }
    // Less than one whole frame counts as failure, which also covers the -1 of mmioWrite.
    if (written < kFrameBytes) {
        m_status = STATUS_FAILED;
        return;
    }
    const int32_t frames = static_cast<int32_t>(written / kFrameBytes);
    // Only the accepted frames get peaks; those left over get theirs when they are written.
    WritePeaks(m_buffer, frames);
    m_totalFrames += static_cast<uint32_t>(frames);
    m_totalBytes += static_cast<uint32_t>(written);
    m_buffered -= frames;
    // If 1000 frames were buffered and the sink took 1200 bytes, 300 are done and 700 move to the
    // front. Source and target can overlap, so memcpy would not do.
    if (m_buffered > 0)
        std::memmove(m_buffer, m_buffer + 2 * frames, static_cast<size_t>(m_buffered) * kFrameBytes);
}

// One left and right pair per block. Blocks are counted from the start of each call, and a shorter
// rest gets a pair of its own.
void CFormatSave::WritePeaks(const int16_t* frames, int32_t count)
{
    if (!m_peaks)
        return;
    std::vector<int16_t> peaks;
    peaks.reserve(static_cast<size_t>(count / PEAK_BLOCK_FRAMES + 1) * 2);
    for (int32_t start = 0; start < count; start += PEAK_BLOCK_FRAMES) {
        int16_t pair[2];
        ComputeStereoPeaks(frames + 2 * start, std::min(PEAK_BLOCK_FRAMES, count - start), pair);
        peaks.insert(peaks.end(), pair, pair + 2);
    }
    const LONG bytes = static_cast<LONG>(peaks.size() * sizeof(int16_t));
    if (mmioWrite(m_peaks, peaks.data(), bytes) != bytes)
        m_status = STATUS_FAILED;
}

void AddRecentFolder(const char* path)
{
    if (!path)
        return;
    std::string folder = path;
    // A "db::" path is kept whole, as it is not cut down to a directory.
    if (folder.rfind("db::", 0) != 0) {
        folder = WithoutTrailingSeparators(GetDirectoryString(path));
        // "C:" alone means the current directory of that drive, so the root gets its backslash
        // back.
        if (folder.size() == 2 && folder[1] == ':')
            folder += '\\';
    }
    std::vector<std::string>& folders = RecentFolders();
    const auto known = std::find_if(folders.begin(), folders.end(),
                                    [&](const std::string& f) { return strcasecmp(f.c_str(), folder.c_str()) == 0; });
    // A known folder, compared without regard to case, moves to the front in its old spelling
    // while the others keep their order: A, B, C becomes C, A, B when C is used again.
    if (known != folders.end())
        std::rotate(folders.begin(), known, known + 1);
    else
        folders.insert(folders.begin(), folder);
    if (folders.size() > RECENT_FOLDER_COUNT)
        folders.resize(RECENT_FOLDER_COUNT);
}

// The reference is to the live list, so a later add or clear changes what the caller sees.
const std::vector<std::string>& GetRecentFolders() { return RecentFolders(); }
void ClearRecentFolders() { RecentFolders().clear(); }

// Empty entries are skipped but keep their number: with the second of three empty, add gets 0 and
// 2, which still index GetRecentFolders.
void FillRecentFolderList(void (*add)(void* context, const char* folder, int index), void* context)
{
    const std::vector<std::string>& folders = RecentFolders();
    for (size_t i = 0; i < folders.size(); ++i)
        if (!folders[i].empty())
            add(context, folders[i].c_str(), static_cast<int>(i));
}
