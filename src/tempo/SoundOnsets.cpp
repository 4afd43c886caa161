#include "tempo/SoundOnsets.h"

#include "audio/VPointer.h"
#include "model/PlayListEntry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int32_t kWindow = 50;
constexpr int32_t kQuietWindows = 40;
constexpr int32_t kQuietSpan = kQuietWindows * kWindow + kWindow; // 2050: the quiet stretch and the rising window

// The last channel's values of a 16-bit sample, frame by frame.
class LastChannel {
public:
    LastChannel(SampleInfo* sample, int32_t frame)
        : m_channels(std::max(1, sample->si_Channels)), m_frames(static_cast<int32_t>(sample->si_Size / m_channels)),
          m_pointer(CreateShortPointer(sample, static_cast<int64_t>(frame) * m_channels, 0, __FILE__, __LINE__))
    {
    }
    ~LastChannel()
    {
        if (m_pointer)
            FreeVPointer(m_pointer, __FILE__, __LINE__);
    }
    LastChannel(const LastChannel&) = delete;
    LastChannel& operator=(const LastChannel&) = delete;

    [[nodiscard]] bool Open() const { return m_pointer != nullptr; }
    [[nodiscard]] int32_t Frames() const { return m_frames; }
    // The largest value of the frames [from, from + count) inside the sample.
    int32_t Peak(int32_t from, int32_t count)
    {
        int32_t peak = INT32_MIN;
        for (int32_t f = std::max(from, 0); f < std::min(from + count, m_frames); ++f) {
            MovePointer(m_pointer, static_cast<int64_t>(f) * m_channels + m_channels - 1);
            peak = std::max(peak, ReadSampleAsShort(m_pointer));
        }
        return peak == INT32_MIN ? 0 : peak;
    }

private:
    int32_t m_channels;
    int32_t m_frames;
    VPointer* m_pointer;
};

bool HasData(const SampleInfo* sample) { return sample && sample->si_Size > 0 && sample->si_BlockCount > 0; }

int32_t RateOf(const ProjektInfo* project) { return project->pi_Periods > 0 ? project->pi_Periods : 44100; }

} // namespace

int32_t OnsetThreshold(ProjektInfo* project, SampleInfo* sample, int32_t position)
{
    if (!project || !HasData(sample))
        return -1;
    LastChannel values(sample, 0);
    if (!values.Open())
        return -1;
    const int32_t second = RateOf(project);
    int32_t from = position;
    if (values.Frames() - position < second)
        from = std::max(0, values.Frames() - second);
    return values.Peak(from, second) / 3;
}

bool IsQuietBefore(ProjektInfo* project, SampleInfo* sample, int32_t position)
{
    const int32_t threshold = OnsetThreshold(project, sample, position);
    LastChannel values(sample, position);
    if (!values.Open())
        return true;
    int32_t previous = values.Peak(position, kWindow);
    for (int32_t k = 1; k < kQuietWindows; ++k) {
        const int32_t value = values.Peak(position + k * kWindow, kWindow);
        if (value - previous > threshold)
            return false;
        previous = value;
    }
    return true;
}

int32_t FindNextSoundOnset(PlayListEntry* object, int32_t position)
{
    if (!object || !object->ple_PI || !HasData(object->ple_SI))
        return -1;
    ProjektInfo* project = object->ple_PI;
    SampleInfo* sample = object->ple_SI;
    const int32_t threshold = OnsetThreshold(project, sample, position);
    LastChannel values(sample, position);
    if (!values.Open())
        return 0;
    const int32_t length = values.Frames();
    int32_t i = position + 2 * kWindow;
    if (i >= length)
        return length;
    int32_t previous = values.Peak(position + kWindow, kWindow), current = previous;
    for (bool quiet = true; current - previous < threshold || !quiet;) {
        previous = current;
        const int32_t next = values.Peak(i, kWindow);
        i += kWindow;
        if (i >= length)
            return length;
        quiet = !(next - current > threshold && i > kQuietSpan) || IsQuietBefore(project, sample, i - kQuietSpan);
        current = next;
    }
    return i - kWindow;
}

int32_t FindPreviousSoundOnset(PlayListEntry* object, int32_t position)
{
    if (!object || !object->ple_PI || !HasData(object->ple_SI))
        return -1;
    if (position < kWindow)
        return 0;
    ProjektInfo* project = object->ple_PI;
    SampleInfo* sample = object->ple_SI;
    const int32_t threshold = OnsetThreshold(project, sample, position);
    LastChannel values(sample, position);
    if (!values.Open())
        return 0;
    const int32_t end = std::min(position, values.Frames() - 1);
    int32_t later = values.Peak(end - kWindow, kWindow);
    for (int32_t start = end - 2 * kWindow; start >= 0; start -= kWindow) {
        const int32_t earlier = values.Peak(start, kWindow);
        if (later - earlier > threshold) {
            if (start < kQuietSpan + 1)
                return 0;
            if (IsQuietBefore(project, sample, start - kQuietSpan))
                return start - kWindow;
        }
        later = earlier;
    }
    return -1;
}

int32_t ObjectToSourcePosition(int32_t position, const PlayListEntry* object, double factor)
{
    if (!(object->ple_Flags & PLE_LOOP_INIT) || object->ple_LoopEnd <= object->ple_LoopStart)
        return std::max(0, static_cast<int32_t>(std::floor((position - object->ple_StartZeit) * factor + 0.5))) +
               object->ple_StartSample;
    const auto p = static_cast<int64_t>(
        std::floor((object->ple_Loop + position - object->ple_StartZeit) * factor + 0.5));
    const int64_t loop = object->ple_LoopEnd - object->ple_LoopStart;
    int64_t into = (p - object->ple_LoopStart) % loop;
    if (into < 0)
        into += loop;
    return static_cast<int32_t>(object->ple_LoopStart + into);
}

int32_t ObjectSourceStart(PlayListEntry* object)
{
    if (!object || !object->ple_PI)
        return 0;
    int32_t start = ObjectToSourcePosition(object->ple_StartZeit, object,
                                           GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL));
    if (object->ple_Flags & PLE_LOOP_INIT)
        start = std::min(start, object->ple_LoopStart);
    return std::max(start, 0);
}

int32_t ObjectSourceEnd(PlayListEntry* object)
{
    if (!object || !object->ple_PI)
        return 0;
    int32_t end = ObjectToSourcePosition(object->ple_EndZeit - 1, object,
                                         GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL));
    if (object->ple_Flags & PLE_LOOP_INIT)
        end = std::max(end, object->ple_LoopEnd);
    return std::min(end, object->ple_PI->pi_Size);
}
