// The values of a sample's last channel, read as 16-bit through a
// virtual sample pointer: the level the onset searches look at (with its
// sign, not its magnitude).
#pragma once

#include "audio/VPointer.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// Reads frame by frame from a start frame.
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
