// The ZQV writer as a capture target: position conversions, the jitter
// correction of the capture clock, start frames, the write load, the
// measured sample rate, the frame stamp and the trimming of a file's end.
#include "export/ZqvExport.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "import/Riff64.h"
#include "import/SubFileWriter.h"
#include "import/ZQVFileInfo.h"
#include "import/ZQVFrameTable.h"
#include "pictures/DibText.h"
#include "pictures/DibToolkit.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The ceiling the conversions return when a result would not fit in 64 bits, because casting an
// oversized double to int64_t is undefined in C++.
constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();

// Milliseconds since system start, not wall time, so setting the system clock does not disturb
// differences. It stands in for m_clock when no capture clock is set.
int64_t TickMs() { return int64_t(GetTickCount64()); }

// The capture's audio/video synchronisation channel, which the jitter
// correction writes to.
int AvSyncLevel()
{
    // The static local registers the channel once, on the first call; later calls read the level
    // from the same item.
    static CLoggerRegistryItem channel("AVsync", 1);
    return channel.GetLevel();
}

// Turns a double into an integer in one of three ways: 0.5 rounds to nearest with halves away from
// zero, 1 or more rounds up, and anything else truncates.
int64_t Rounded(double value, double rounding)
{
    if (rounding == 0.5)
        return int64_t(std::llround(value));
    if (rounding >= 1)
        return int64_t(std::ceil(value));
    // The small nudge makes up for binary fractions that land just under a whole number: 2.9999999
    // becomes 3 rather than 2. It points away from zero, so -2.9999999 gives -3 in the same way.
    return int64_t(value + (value < 0 ? -1e-6 : 1e-6));
}

// A whole chunk moved or copied within or between files.
bool CopyChunk(HANDLE from, uint64_t at, uint32_t size, HANDLE to, uint64_t destination, std::vector<BYTE>& buffer)
{
    // The buffer only grows, so a caller can pass the same one for many chunks and pay for the
    // largest once.
    if (buffer.size() < size)
        buffer.resize(size);
    // The whole chunk is in memory before the first byte is written. That is what lets
    // TrimEndOfFile move a chunk down within one file even when the old and the new place overlap.
    DWORD done = 0;
    if (R64Seek(from, int64_t(at), FILE_BEGIN) != int64_t(at) || !ReadFile(from, buffer.data(), size, &done, nullptr) ||
        done != size)
        return false;
    // A short write counts as failure, so the caller must not point a table entry at the
    // destination unless this returns true.
    return R64Seek(to, int64_t(destination), FILE_BEGIN) == int64_t(destination) &&
           WriteFile(to, buffer.data(), size, &done, nullptr) && done == size;
}

} // namespace

// ---- conversions

int64_t CJpegVideoExport::FramesToPos(uint32_t unit, int64_t frames, double rounding) const
{
    const double rate = m_header.jpgvh_dFrameRate;
    if (rate < 1) {
        TracePrintf("%s(%ld) CJpegVideoExport::FramesToPos:  ERROR invalid frame rate\n", __FILE__, long(__LINE__));
        return 0;
    }
    const double seconds = double(frames) / rate;
    switch (unit) {
    case TIME_FORMAT_SECONDS: return Rounded(seconds, rounding);
    case TIME_FORMAT_MILLISECONDS:
        // The limit is 2^63 divided by 1000, so the product below still fits in an int64_t. At 25
        // frames a second, 50 frames are 2 seconds and give 2000.
        if (seconds >= 9223372036854776.0) {
            TracePrintf(
                "%s(%ld) CJpegVideoExport::FramesToPos:  ERROR overflow (converting frames = %lld to MILLIS "
                "with FrameRate = %g)\n",
                __FILE__, long(__LINE__), (long long)frames, rate);
            return kLargest;
        }
        return Rounded(seconds * 1000, rounding);
    case TIME_FORMAT_100NANOS:
        if (seconds >= 922337203685477.625) {
            TracePrintf(
                "%s(%ld) CJpegVideoExport::FramesToPos:  ERROR overflow (converting frames = %lld to "
                "100NANOS with FrameRate = %g)\n",
                __FILE__, long(__LINE__), (long long)frames, rate);
            return kLargest;
        }
        return Rounded(seconds * 10000, rounding);
    // Samples are treated as frames here, with no use of the rate; FramesToSamples does the
    // conversion to sound samples.
    case TIME_FORMAT_SAMPLES:
    case TIME_FORMAT_FRAMES: return frames;
    default:
        TracePrintf("%s(%ld) CJpegVideoExport::FramesToPos:  ERROR unknown unit\n", __FILE__, long(__LINE__));
        return 0;
    }
}

// Gives the sound length of a number of frames, truncated to whole samples: 90 frames at 25 a
// second and 48000 Hz are 3.6 seconds, or 172800 samples. TrimEndOfFile uses it to compare picture
// and sound on one scale. A frame rate below 1 or a zero sample rate gives 0.
int64_t CJpegVideoExport::FramesToSamples(int64_t frames) const
{
    const double rate = m_header.jpgvh_dFrameRate;
    const int32_t sampleRate = SampleRateWritten();
    if (rate < 1) {
        TracePrintf("%s(%ld) CJpegVideoExport::FramesToSamples:  ERROR invalid frame rate = %g\n", __FILE__,
                    long(__LINE__), rate);
        return 0;
    }
    if (sampleRate == 0) {
        TracePrintf("%s(%ld) CJpegVideoExport::FramesToSamples:  ERROR invalid sample rate = %ld\n", __FILE__,
                    long(__LINE__), long(sampleRate));
        return 0;
    }
    const double seconds = double(frames) / rate;
    // The limit is divided by the sample rate instead of multiplying first, so the test is made
    // before the product could leave the 64-bit range.
    if (seconds >= 9223372036854775807.0 / sampleRate) {
        TracePrintf(
            "%s(%ld) CJpegVideoExport::FramesToSamples:  ERROR overflow (frames = %lld, FrameRate = %g, "
            "SampleRate = %ld)\n",
            __FILE__, long(__LINE__), (long long)frames, rate, long(sampleRate));
        return kLargest;
    }
    return int64_t(seconds * sampleRate);
}

// ---- jitter correction

void CJpegVideoExport::SetJitterParams(uint32_t flags, double expectedFrameRate)
{
    m_inserted = m_dropped = 0;
    m_firstFrameTime = 0;
    m_countdown = m_armed = 0;
    m_jitterStopped = false;
    m_correctedRate = 0;
    m_expectedRate = expectedFrameRate;
    // One frame short of a second, used both as the grace period at the start and as the length of
    // the insertion countdown: 25 frames a second give 24.
    m_startFrame = int64_t(expectedFrameRate - 1);
    m_jitterFlags = flags;
    m_settings.correctionFlags = flags;
}

// Freezes the correction and works out the frame rate really reached, from the frames in the table
// and the time since the first one: 1500 frames in 60.06 seconds give about 24.975. From then on
// NoWritingAfterJitter returns false without inserting or dropping, until SetJitterParams starts a
// new run.
void CJpegVideoExport::NoMoreJitterCorrection()
{
    const int64_t now = m_clock ? m_clock() : TickMs();
    const double seconds = double(now - m_firstFrameTime) * 0.001;
    const int64_t frames = m_fileInfo ? m_fileInfo->NumVideoFrames() : 0;
    m_correctedRate = seconds > 0 ? double(frames) / seconds : 0;
    LogPrintfEx(AvSyncLevel(), 0, "\tNoMoreJitterCorrection corrected FREQ: %f time %f ui64Frames %ld\n",
                m_correctedRate, seconds, long(frames));
    m_jitterStopped = true;
}

// Shifts a position by the net number of frames that the correction has added or taken away so
// far. It returns false and leaves the position alone when the two cancel out.
bool CJpegVideoExport::CalcJitterCorrectedPosition(uint32_t unit, int64_t* position)
{
    // The cast makes a surplus of drops negative: 2 inserted and 5 dropped give -3, which at 25
    // frames a second moves a millisecond position back by 120.
    const int64_t net = int64_t(m_inserted - m_dropped);
    if (net == 0)
        return false;
    LogPrintfEx(AvSyncLevel(), 0,
                "CalcJitterCorrectedPosition with inserted frames: %ld, dropped frames: %ld, pos %ld\n",
                long(m_inserted), long(m_dropped), long(*position));
    *position += FramesToPos(unit, net, 0);
    LogPrintfEx(AvSyncLevel(), 0, "CalcJitterCorrectedPosition: new POS %ld, jpgv_n64VideoFramesWritten %ld\n",
                long(*position), long(jpgv_n64VideoFramesWritten));
    return true;
}

// Compares the frame number about to be written with the one the clock calls for. True means that
// this frame is to be left out. False means write it, possibly with a frames count and position
// that were raised here to fill a gap. Frames ahead of time are dropped at once, while a lag must
// last for a whole countdown before anything is inserted.
bool CJpegVideoExport::NoWritingAfterJitter(uint32_t unit, int64_t* position, int64_t* frames)
{
    // The number reached once this write is done. Before the first frame there is no last position
    // to convert, so counting starts from 0.
    const int64_t frameNumber = (m_firstFrame ? 0 : PosToFrames(unit, m_lastPosition, 0.5)) + *frames;
    const int64_t now = m_clock ? m_clock() : TickMs();
    // Zero means no frame has been timed yet. The first call only sets the origin and lets its
    // frame through.
    if (m_firstFrameTime == 0) {
        m_firstFrameTime = now;
        LogPrintfEx(AvSyncLevel(), 0, "\tNoWritingAfterJitter TimeForFirstFrame %d\n", int(now));
        return false;
    }
    if (m_jitterStopped)
        return false;
    const int64_t passed = now - m_firstFrameTime;
    // The added 1 counts the first frame, which belongs to time zero: after 1000 ms at 25 frames a
    // second, 26 frames are due.
    const double expected = double(passed) * m_expectedRate * 0.001 + 1;
    const double lag = expected - double(frameNumber);
    // A lag during the first frames is ignored, so a slow start of the capture does not lead to
    // inserted frames. Being ahead is not excused here and can still cause a drop.
    if (lag == 0 || (lag > 0 && frameNumber <= m_startFrame)) {
        m_countdown = m_armed = 0;
        return false;
    }
    // Without the video flag the lag is worked out but nothing is changed.
    if (!(m_jitterFlags & kJitterCorrectVideo))
        return false;
    if (lag > 1.2) {
        // The first call that sees the lag only arms the countdown. With 24 as the start frame,
        // the lag must still be there on the next 24 calls; a call that finds it back within
        // tolerance clears the countdown at the end of this method.
        if (m_countdown == 0 || m_armed < 0) {
            m_countdown = int32_t(m_startFrame);
            m_armed = 1;
            LogPrintfEx(AvSyncLevel(), 0,
                        "\tNoWritingAfterJitter insert THRESHOLD: Diff: %lf ExpectedFrame: %ld ui64FrameNum %ld "
                        "TimePassed %d\n",
                        lag, long(expected), long(frameNumber), int(passed));
            return false;
        }
        if (--m_countdown == 0) {
            // Only whole frames are made up. A lag of 2.4 gives 2, so at 25 frames a second a
            // millisecond position moves on by 80, and the remaining 0.4 lies inside the
            // tolerance.
            const int64_t k = int64_t(lag);
            *frames += k;
            m_inserted += uint64_t(k);
            *position += FramesToPos(unit, k, 0);
            LogPrintfEx(AvSyncLevel(), 0,
                        "\tNoWritingAfterJitter inserted FRAMEs: %ld, altogether%ld -- Diff:%lf ExpectedFrame:%ld "
                        "ui64FrameNum %ld TimePassed %d\n",
                        long(k), long(m_inserted), lag, long(expected), long(frameNumber), int(passed));
        }
        return false;
    }
    // The stream is nearly a full frame ahead of the clock. One frame is dropped per call, so a
    // larger lead is worked off over several calls.
    if (lag < -0.9) {
        ++m_dropped;
        LogPrintfEx(AvSyncLevel(), 0,
                    "\tNoWritingAfterJitter dropped one FRAME, altogether%ld -- Diff:%lf ExpectedFrame:%ld "
                    "ui64FrameNum %ld TimePassed %d\n",
                    long(m_dropped), lag, long(expected), long(frameNumber), int(passed));
        return true;
    }
    // Between -0.9 and 1.2 frames the stream counts as in step, and a running countdown is given
    // up.
    m_countdown = m_armed = 0;
    return false;
}

// ---- load, sample rate, start frames, stamps

void CJpegVideoExport::MeasureLoad(double milliseconds)
{
    if (!(m_header.jpgvh_dFrameRate > 0)) {
        TracePrintf(
            "%s(%ld) CJpegVideoExport::WriteVideoFrame:  WARNING invalid frame rate -> cannot calculate HD "
            "performance\n",
            __FILE__, long(__LINE__));
        return;
    }
    // StampFrame prints this time into the picture.
    m_lastFrameMs = milliseconds;
    const double period = 1000.0 / m_header.jpgvh_dFrameRate;
    m_loadSum += milliseconds / period;
    ++m_loadCount;
    m_peakLoad = std::max(m_peakLoad, int32_t(milliseconds * 100 / period));
    if (milliseconds > period) {
        LogPrintf(1, " ----- Write JPEG: %.5f s (@ frame %d)\n", milliseconds * 0.001, int(jpgv_n64VideoFramesWritten));
        // TakePeakLoad also clears the peak, so after a write that overran its period the next
        // peak is collected from zero.
        LogPrintf(1, " ===== PEAK HD Utilisation: %d\n", TakePeakLoad());
    }
}

// Average load in percent since the last call, or 0 when nothing was measured. Reading starts a
// new averaging span: writes of 30 and 50 ms at a 40 ms period give (0.75 + 1.25) / 2, or 100, and
// a second call straight after gives 0.
int32_t CJpegVideoExport::GetAverageLoad()
{
    const int32_t load = m_loadCount ? int32_t(m_loadSum / double(m_loadCount) * 100) : 0;
    m_loadSum = 0;
    m_loadCount = 0;
    return load;
}

// Hands out the highest load in percent and clears it, so each reading covers the time since the
// one before.
int32_t CJpegVideoExport::TakePeakLoad()
{
    const int32_t peak = m_peakLoad;
    m_peakLoad = 0;
    return peak;
}

// The start value becomes the first peak, so TakePeakLoad returns at least this much until the
// peak is taken or reset.
void CJpegVideoExport::ResetRateControl(int32_t mode, int32_t start)
{
    m_loadSum = 0;
    m_loadCount = 0;
    m_peakLoad = start;
    m_rateControlMode = mode;
}

// Keeps the rate as an override in memory; the file itself is not touched in this call. It is
// accepted only when the header carries the AVI flag, otherwise the call fails and the old
// override stays.
HRESULT CJpegVideoExport::SetAndRewriteSampleRate(int32_t rate)
{
    if (!(m_header.jpgvh_ulFlags & ZQV_FLAG_AVI))
        return E_FAIL;
    m_sampleRateOverride = rate;
    TracePrintf("%s(%ld) CJpegVideoExport::SetAndRewriteSampleRate( %ld )\n", __FILE__, long(__LINE__), long(rate));
    return S_OK;
}

// Shifts the picture against the sound at the start of the file by editing the frame table alone.
// A positive count repeats the first frame, a negative one removes entries from the front, and no
// picture data is written or erased. What could not be done in part is kept in
// m_pendingStartFrames for a later call.
void CJpegVideoExport::InsertStartFrames()
{
    // INT32_MAX marks a setting that was never made. It counts as 0 but is left in place when the
    // work succeeds, so the warning comes again next time.
    const bool neverSet = m_insertStartFrames == INT32_MAX;
    if (neverSet)
        TracePrintf("%s(%ld) CJpegVideoExport::InsertStartFrames:  WARNING SetInsertStartFrames never called\n",
                    __FILE__, long(__LINE__));
    const int64_t count = (neverSet ? 0 : int64_t(m_insertStartFrames)) + m_pendingStartFrames;
    int64_t done = 0;
    if (count != 0) {
        m_fileInfo->Lock();
        CZQVFrameTable* table = m_fileInfo->Table();
        if (count < 0) {
            // No more entries can go than the table holds: a count of -5 with 3 entries gives -3
            // done and leaves -2 pending.
            done = -std::min<int64_t>(-count, int64_t(table->NumVideoEntries()));
            if (done != 0)
                table->RemoveVideoEntries(0, uint64_t(-done));
        } else if (table->NumVideoEntries() > 0) {
            const vfte first = table->VideoEntry(0);
            // The first entry must point at a real chunk, since 0 and all ones mark an entry
            // without a usable position or size. Otherwise nothing is inserted and the call counts
            // as failed.
            if (first.ui64Pos != 0 && first.ui64Pos != ~uint64_t(0) && first.sztSize != 0 && first.sztSize != ~0u) {
                CZQVFrameTable* copies = CZQVFrameTable::Create(0, 0);
                // The copies share one position and size, so they all show the same stored
                // picture. They go in with a single insert, which either counts in full or not at
                // all.
                for (int64_t i = 0; copies && i < count; ++i)
                    copies->AppendVideoEntry(first.ui64Pos, first.sztSize);
                if (copies && table->InsertVideoEntries(0, *copies))
                    done = count;
                delete copies;
            }
        }
        m_fileInfo->Unlock();
    }
    if (done == count) {
        if (!neverSet)
            m_insertStartFrames = 0;
        m_pendingStartFrames = 0;
        return;
    }
    TracePrintf("%s(%ld) CJpegVideoExport::InsertStartFrames:  FAILED\n", __FILE__, long(__LINE__));
    if (done != 0) {
        m_insertStartFrames = 0;
        // Only the remainder is carried on. The setting itself was cleared above, so the part
        // already done is not applied twice.
        m_pendingStartFrames = int32_t(count - done);
    }
}

// Draws the stamp on a private copy, so the caller's picture stays unchanged. The result belongs
// to this object and is overwritten by the next stamped frame; the caller must not free it. Frames
// that are not uncompressed 24-bit, or for which no copy can be allocated, come back as they are.
const BITMAPINFOHEADER* CJpegVideoExport::StampFrame(const BITMAPINFOHEADER* frame)
{
    if (frame->biCompression != BI_RGB || frame->biBitCount != 24)
        return frame;
    // The copy is reused as long as the size stays the same, which saves an allocation for each
    // frame.
    if (!m_stamped || m_stamped->biWidth != frame->biWidth || m_stamped->biHeight != frame->biHeight) {
        FreeDib(m_stamped);
        m_stamped = AllocDibFromHeader(*frame);
        if (!m_stamped)
            return frame;
    }
    std::memcpy(DibBits(m_stamped), DibBits(frame), size_t(DibImageBytes(frame)));
    // The frame count, its time at the file's rate, and the last write time.
    const double rate = m_header.jpgvh_dFrameRate > 0 ? m_header.jpgvh_dFrameRate : 25.0;
    const uint64_t n = jpgv_n64VideoFramesWritten;
    const uint64_t seconds = uint64_t(double(n) / rate);
    char stamp[96];
    // The last clock field is the frame within the second. Frame 1234 at 25 a second is 49 seconds
    // in, and 1234 - 1225 leaves 9, so the stamp begins 001234-00:00:49:09.
    std::snprintf(stamp, sizeof stamp, "%06ld-%02u:%02u:%02u:%02u  %6.1lf", long(n), unsigned(seconds / 3600),
                  unsigned(seconds / 60 % 60), unsigned(seconds % 60), unsigned(n - uint64_t(double(seconds) * rate)),
                  m_lastFrameMs);
    DrawTextOnDib(m_stamped, DibBits(m_stamped), stamp, 4, 4, std::max(10, DibHeight(frame) / 20), RGB(255, 255, 0),
                  "DejaVu Sans Mono", RGB(0, 0, 0));
    return m_stamped;
}

// ---- trimming

HRESULT CJpegVideoExport::TrimEndOfFile(uint64_t keep, CZQVFileInfo* next, CSubFileWriter* nextOverview)
{
    if (!m_fileInfo)
        return E_FAIL;
    const int64_t started = TickMs();
    m_fileInfo->Lock();
    // Releases the lock on every way out, including the many early returns below.
    struct Unlock {
        CZQVFileInfo* info;
        ~Unlock() { info->Unlock(); }
    } unlock{m_fileInfo};
    HANDLE file = m_fileInfo->Handle();
    CZQVFrameTable* table = m_fileInfo->Table();
    const char* name = m_fileName.c_str();
    // An unusable next part does not stop the trimming. It is set to null, and the removed frames
    // are then not copied anywhere.
    if (next) {
        const char* nextName = next->FileName().c_str();
        if (next->Handle() == INVALID_HANDLE_VALUE) {
            TracePrintf("%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR invalid file handle for next file:  %s\n",
                        __FILE__, long(__LINE__), nextName);
            next = nullptr;
        } else if (R64Seek(next->Handle(), int64_t(next->writePosition), FILE_BEGIN) != int64_t(next->writePosition)) {
            TracePrintf(
                "%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR failed to seek to start of auio/video frames "
                "for next file:  %s\n",
                __FILE__, long(__LINE__), nextName);
            next = nullptr;
        } else if (!next->Table()) {
            TracePrintf("%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR no frame table for next file:  %s\n", __FILE__,
                        long(__LINE__), nextName);
            next = nullptr;
        }
    }
    const uint64_t videoCount = table->NumVideoEntries(), audioCount = table->NumAudioEntries();
    uint64_t n = std::min(keep, videoCount);
    const int64_t audioLength = audioCount ? table->AudioTotalLengthSamples() : 0;
    // The cut is a length in samples from the start of this file's sound and cannot lie beyond the
    // sound present. Keeping 90 frames at 25 a second and 48000 Hz puts it at 172800.
    int64_t cut = std::min(FramesToSamples(int64_t(n)), audioLength);
    TracePrintf(
        "%s(%ld) CJpegVideoExport::TrimEndOfFile:  INFO video length = %lld (%lld video frames), audio "
        "length = %lld (%lld audio frames)\n",
        __FILE__, long(__LINE__), (long long)FramesToSamples(int64_t(videoCount)), (long long)videoCount,
        (long long)audioLength, (long long)audioCount);

    // The last audio frame that starts before the cut, and how much of the
    // video runs beyond the audio kept.
    const int64_t firstSample = audioCount ? int64_t(table->AudioEntry(0).ui64StartSample) : 0;
    auto relativeStart = [&](uint64_t j) { return int64_t(table->AudioEntry(j).ui64StartSample) - firstSample; };
    auto relativeEnd = [&](uint64_t j) { return relativeStart(j) + int64_t(table->AudioEntry(j).ulLengthSamples); };
    int64_t last = -1;
    // The search runs from the end, since the cut is usually near it. With audio frames of 24000
    // samples and a cut at 172800, frame 7 starts at 168000 and is the last one kept.
    for (int64_t j = int64_t(audioCount) - 1; j >= 0; --j) {
        if (table->AudioEntry(uint64_t(j)).sztSize == ~0u) {
            TracePrintf("%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR audio frame %lld is invalid\n", __FILE__,
                        long(__LINE__), (long long)j);
            continue;
        }
        if (relativeStart(uint64_t(j)) < cut) {
            last = j;
            break;
        }
    }
    const uint64_t keptAudio = uint64_t(last + 1);
    const int64_t keptAudioEnd = last >= 0 ? relativeEnd(uint64_t(last)) : 0;
    if (audioCount > 0) {
        // A video-only file keeps its video; with audio no video runs
        // beyond the sound kept.
        cut = std::min(cut, keptAudioEnd);
        // Takes away video frames until they fit the sound. If the sound kept ends at 100000
        // samples, 1920 samples a frame leave 52 frames, which end at 99840.
        while (n > 0 && FramesToSamples(int64_t(n)) > keptAudioEnd)
            --n;
        cut = std::min(cut, FramesToSamples(int64_t(n)));
    }
    TracePrintf(
        "%s(%ld) CJpegVideoExport::TrimEndOfFile:  INFO removing %lld video frames, %lld audio frames and "
        "%lld samples from audio frame %lld.\n\tNew file length will be %lld (%lld video frames and %lld "
        "audio frames)\n",
        __FILE__, long(__LINE__), (long long)(videoCount - n), (long long)(audioCount - keptAudio),
        (long long)(keptAudioEnd - cut), (long long)last, (long long)cut, (long long)n, (long long)keptAudio);
    // True when the cut falls inside the last kept audio frame, so that its remaining samples
    // belong to the next part.
    const bool tailSplit = last >= 0 && cut < keptAudioEnd;
    if (n == videoCount && keptAudio == audioCount && !tailSplit) {
        TracePrintf("%s(%ld) CJpegVideoExport::TrimEndOfFile:  INFO nothing to trim\n", __FILE__, long(__LINE__));
        return S_OK;
    }

    // Every chunk from the first one touched on, in file order.
    struct Item {
        bool video;
        uint64_t index;
        uint64_t pos;
        uint32_t size;
    };
    std::vector<Item> items;
    // All ones means not found yet. The value becomes the lowest position among the first removed
    // video frame and the first audio frame that is removed or split; chunks in front of it are
    // neither read nor moved.
    uint64_t readStart = ~uint64_t(0);
    if (n < videoCount) {
        const vfte first = table->VideoFrameTableEntry(n);
        if (first.ui64Pos == ~uint64_t(0)) {
            TracePrintf(
                "%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR cannot find position in file of first video "
                "frame to be removed (frame %lld)\n",
                __FILE__, long(__LINE__), (long long)n);
            return E_FAIL;
        }
        readStart = first.ui64Pos;
    }
    const uint64_t firstAudio = tailSplit ? uint64_t(last) : keptAudio;
    if (firstAudio < audioCount)
        readStart = std::min(readStart, table->AudioEntry(firstAudio).ui64Pos);
    if (readStart == ~uint64_t(0)) {
        TracePrintf("%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR read start pos not found\n", __FILE__,
                    long(__LINE__));
        return E_FAIL;
    }
    for (uint64_t i = 0; i < videoCount; ++i) {
        const vfte& e = table->VideoEntry(i);
        // An entry of size 0, or one that repeats the position before it, has no chunk of its own.
        // Listing it would copy the same data twice.
        const bool dropped = e.sztSize == 0 || (i > 0 && e.ui64Pos == table->VideoEntry(i - 1).ui64Pos);
        if (!dropped && e.ui64Pos != ~uint64_t(0) && e.ui64Pos >= readStart)
            items.push_back({true, i, e.ui64Pos, e.sztSize});
    }
    for (uint64_t j = 0; j < audioCount; ++j) {
        const afte& e = table->AudioEntry(j);
        // Kept chunks are listed too when they lie behind the read start, since sound and picture
        // are interleaved and they have to move down later.
        if (e.sztSize != ~0u && e.ui64Pos >= readStart)
            items.push_back({false, j, e.ui64Pos, e.sztSize});
    }
    // Table order is not file order across the two kinds, and closing up is only possible from the
    // lowest position upward.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.pos != b.pos ? a.pos < b.pos : (!a.video && b.video);
    });
    // The largest entry of either kind sizes the buffer, so one allocation made before any writing
    // serves all copies.
    const uint32_t largest = std::max(table->MaxVideoEntrySize(), table->MaxAudioEntrySize());
    if (largest == 0) {
        TracePrintf("%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR max frame size zero\n", __FILE__, long(__LINE__));
        return E_FAIL;
    }
    std::vector<BYTE> buffer;
    try {
        buffer.resize(largest);
    } catch (const std::bad_alloc&) {
        TracePrintf("%s(%ld) CJpegVideoExport::TrimEndOfFile:  failed to allocate frame buffer of %ld bytes\n",
                    __FILE__, long(__LINE__), long(largest));
        return E_OUTOFMEMORY;
    }
    // Bits in one sample over all channels at 16 bits each, for instance 32 for stereo.
    const int blockBits = int(m_settings.nChannels) * 16;

    // First what goes to the next part: only reads in this file, so a
    // failure leaves it as it was.
    bool failed = false;
    for (const Item& item : items) {
        if (!next || failed)
            break;
        const bool removed = item.video ? item.index >= n : item.index >= keptAudio;
        // The split frame itself counts as kept, so it needs a test of its own to reach the branch
        // that builds a new chunk from its end.
        const bool tail = !item.video && tailSplit && item.index == uint64_t(last);
        if (!removed && !tail)
            continue;
        HANDLE to = next->Handle();
        const uint64_t at = next->writePosition;
        if (!tail) {
            if (!CopyChunk(file, item.pos, item.size, to, at, buffer)) {
                TracePrintf(
                    "%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR failed to write %s frame %lld, (pos = "
                    "%lld, size = %ld) to file %s\n",
                    __FILE__, long(__LINE__), item.video ? "video" : "audio", (long long)item.index, (long long)at,
                    long(item.size), next->FileName().c_str());
                failed = true;
                break;
            }
            if (item.video) {
                // The entry is added only after the chunk was written in full, so the next part's
                // table does not point at missing data.
                next->Table()->AppendVideoEntry(at, item.size);
            } else {
                const afte& e = table->AudioEntry(item.index);
                next->Table()->AppendAudioEntry(at, item.size, e.ui64StartSample, e.ulLengthSamples);
                // The first 32 bytes are the chunk's head; only the samples behind it go to the
                // overview.
                if (nextOverview && item.size > 32)
                    nextOverview->ProcessSamples(reinterpret_cast<int16_t*>(buffer.data() + 32), item.size - 32);
            }
            // Moved on after each chunk. After a failure it still points behind the last complete
            // one.
            next->writePosition = at + item.size;
            continue;
        }
        // The samples of the kept frame beyond the cut start the next part.
        const afte& e = table->AudioEntry(item.index);
        // The samples past the cut: a frame ending at 192000 with the cut at 172800 leaves 19200,
        // which in stereo are 76800 bytes.
        const int64_t t = relativeEnd(item.index) - cut;
        const uint32_t bytes = uint32_t((t * blockBits + 7) / 8);
        DWORD done = 0;
        // The wanted bytes lie at the end of the chunk and must leave room for its 32-byte head.
        // This check also keeps the read within the buffer, which is as large as the largest
        // entry.
        if (bytes + 32 > item.size ||
            R64Seek(file, int64_t(item.pos + item.size - bytes), FILE_BEGIN) != int64_t(item.pos + item.size - bytes) ||
            !ReadFile(file, buffer.data() + 32, bytes, &done, nullptr) || done != bytes) {
            TracePrintf(
                "%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR read failed for audio frame %lld (Pos %lld, "
                "Size %ld, bytes read = %ld) - GetLastError() = %u\n",
                __FILE__, long(__LINE__), (long long)item.index, (long long)item.pos, long(item.size), long(done),
                unsigned(GetLastError()));
            failed = true;
            break;
        }
        // The stored size covers the 16-byte audio head and the samples, but not the 8-byte tag
        // and the size field itself. The whole chunk is therefore 32 bytes longer than its
        // samples.
        const uint64_t chunkSize = 16 + uint64_t(bytes);
        // The new start sample is the old frame's end less the samples taken. A frame starting at
        // 168000 with 24000 samples, of which 19200 move, gives 172800.
        const ZqvAudioHead head{16, e.ui64StartSample + e.ulLengthSamples - uint64_t(t), uint32_t(t)};
        std::memcpy(buffer.data(), "ZQJVAF64", 8);
        std::memcpy(buffer.data() + 8, &chunkSize, 8);
        std::memcpy(buffer.data() + 16, &head, 16);
        if (R64Seek(to, int64_t(at), FILE_BEGIN) != int64_t(at) ||
            !WriteFile(to, buffer.data(), 32 + bytes, &done, nullptr) || done != 32 + bytes) {
            TracePrintf(
                "%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR failed to write subfile for buffer of file "
                "%s\n",
                __FILE__, long(__LINE__), next->FileName().c_str());
            failed = true;
            break;
        }
        next->Table()->AppendAudioEntry(at, 32 + bytes, head.startSample, head.lengthSamples);
        if (nextOverview)
            nextOverview->ProcessSamples(reinterpret_cast<int16_t*>(buffer.data() + 32), bytes);
        next->writePosition = at + 32 + bytes;
    }
    if (failed)
        return E_FAIL; // this file and its table are untouched

    // Then the kept chunks close up behind the read start. A chunk is only
    // ever written below its own place, so each one not yet moved is
    // still whole where its entry points.
    uint64_t write = readStart;
    for (const Item& item : items) {
        const bool kept = item.video ? item.index < n : item.index < keptAudio;
        if (!kept)
            continue;
        // Chunks already in the right place are only counted. If a removed chunk of 100 bytes lies
        // at 1000 and a kept one of 500 at 1100, the kept one moves to 1000 and the next goes to
        // 1500.
        if (item.pos != write) {
            if (!CopyChunk(file, item.pos, item.size, file, write, buffer)) {
                TracePrintf(
                    "%s(%ld) CJpegVideoExport::TrimEndOfFile:  ERROR failed to write %s frame %lld (pos = "
                    "%lld, size = %ld) to file %s\n",
                    __FILE__, long(__LINE__), item.video ? "video" : "audio", (long long)item.index, (long long)write,
                    long(item.size), name);
                failed = true;
                break;
            }
            // The table is changed straight after each successful move, so a failure later on
            // leaves the entries matching what is on disk.
            if (item.video) {
                // Its dropped-frame entries follow it.
                for (uint64_t i = item.index; i < n && table->VideoEntry(i).ui64Pos == item.pos; ++i)
                    table->MoveVideoEntry(i, write);
            } else {
                table->MoveAudioEntry(item.index, write);
            }
        }
        write += item.size;
    }
    if (failed) {
        // Nothing kept may lie behind the new end.
        for (uint64_t i = 0; i < n; ++i)
            if (table->VideoEntry(i).sztSize != ~0u)
                write = std::max(write, table->VideoEntry(i).ui64Pos + table->VideoEntry(i).sztSize);
        for (uint64_t j = 0; j < keptAudio; ++j)
            write = std::max(write, table->AudioEntry(j).ui64Pos + table->AudioEntry(j).sztSize);
    }
    // The tables are shortened even when a move failed, because the positions of the kept entries
    // are right in either case. Later frames are to be written from writePosition on.
    table->RemoveVideoEntries(n, videoCount - n);
    table->RemoveAudioEntries(keptAudio, audioCount - keptAudio);
    m_fileInfo->writePosition = write;
    m_trimmed = true;
    LogPrintf(1, "--------- Time for Trim %ld ms\n", long(TickMs() - started));
    return failed ? E_FAIL : S_OK;
}
