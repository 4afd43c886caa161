// The onset detector: beat candidates where the level of the audio rises
// steeply. It keeps a peak envelope in windows of 1000 frames, each of ten
// slots of 100 frames; a window whose maximum rises far above those of the
// two windows before it holds an onset, placed at the slot where the rise
// starts and moved back to a zero crossing. Every accepted onset goes into
// the caller's ring of 100 positions with its level rise, loudness and
// tonal class. Thresholds are in 16-bit sample units.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// How a block's samples come.
enum class OnsetInput : int32_t {
    kScaledStereo, // float frames in 16-bit scale
    kScaledMono,
    kUnitStereo, // float frames in -1..1, as the stretch engine's ring holds them
    kStereo16,
};

struct OnsetBlock {
    OnsetInput input = OnsetInput::kScaledStereo;
    const float* floats = nullptr; // for the float inputs
    const int16_t* samples16 = nullptr;
    // The block after this one in the same form, for the measurements that
    // run past the block's end; may be null.
    const float* followingFloats = nullptr;
    const int16_t* following16 = nullptr;
    int32_t followingFrames = 0;
    int32_t frames = 0;
    int32_t* onsets = nullptr; // the caller's ring of 100 positions; none: nothing is accepted
    bool firstBlock = false;   // the first block of a run
    bool firstBeatSearch = false;
    std::function<void(int32_t)> addBeat; // where "Beat" markers go, when set
    int32_t end = 0;                      // of the analysed range, frames from the run's start; 0: open
    // The run's continue flag: the block's frames are taken while it is set. Null: all of them.
    const std::atomic<int32_t>* keepGoing = nullptr;
};

class OnsetDetector {
public:
    static constexpr int32_t kWindow = 1000;
    static constexpr int32_t kSlot = 100;
    static constexpr int32_t kSlots = 10;
    static constexpr int32_t kRing = 100;
    static constexpr int32_t kHistory = 4096; // frames kept for the searches behind a window

    // Process modes that also write every onset into the engine's beat table.
    static bool WritesBeatTable(int32_t mode) { return mode == 0 || mode == 1 || mode == 4 || mode == 6; }

    void Reset(int32_t mode);
    // Consumes one block; 1 when the range's end was reached and appended
    // to the ring, else 0.
    int32_t ProcessBlock(const OnsetBlock& block);

    // The threshold of the window maxima's rise and the least spacing of two onsets.
    [[nodiscard]] int32_t Threshold() const;
    static int32_t Spacing(int32_t threshold);

    int32_t mode = 0;
    int32_t frameInWindow = 0;
    int32_t consumed = 0;
    int32_t windowIndex = 0;
    int32_t windowMax = 0;
    int32_t previousMax = 0;
    int32_t maxTwoBack = 0;
    std::array<float, kSlots> windowMaxima{};
    int32_t windowMaximaAt = 0;
    std::array<int32_t, kSlots> slotMaxima{};
    std::array<int32_t, kSlots> previousSlotMaxima{};
    int32_t runningSlotMax = 0;
    int32_t frameInSlot = 0;
    int32_t slotIndex = 0;
    int32_t loudestSlot = 0;
    int32_t onsetSlot = 0;
    int32_t endSlot = 0;
    int32_t leadInSlot = 0;
    int32_t leadInFound = 0;
    int32_t quietLeadIns = 0;
    int32_t quietLeadIn = 0;
    int32_t quietLeadInOnsets = 0;
    int32_t lastOnset = 0;
    int32_t firstOnset = 0;
    int32_t firstOnsetPending = 1;
    int32_t ringAt = 0;
    // The stretch engine's beat table, when it takes the onsets too.
    int32_t* beatTable = nullptr;
    int32_t beatTableLength = 100;
    int32_t beatTableAt = 0;
    int32_t lastBeatWritten = 0;
    std::array<int32_t, kRing> levels{};
    std::array<int32_t, kRing> classes{};
    std::array<float, kRing> rises{};
    float sensitivity = 50.0f; // 0..100
    int32_t strict = 0;        // the wizard's offline analysis

private:
    struct Frame {
        float left = 0, right = 0; // in 16-bit scale
    };
    // The frame at `position` frames from the run's start: behind the block
    // from the history, else from the block or the one after it.
    [[nodiscard]] bool FrameAt(int32_t position, Frame& frame) const;
    void Take(const Frame& frame, int32_t level);
    void EvaluateWindow();
    [[nodiscard]] int32_t SlotLevel(int32_t slot) const;
    [[nodiscard]] int32_t FindOnsetSlot(bool firstWindow);
    [[nodiscard]] int32_t SnapToZeroCrossing(int32_t position) const;
    void Measure(int32_t from, int32_t& level, int32_t& tonalClass) const;
    void Accept(int32_t unsnapped);

    std::array<Frame, kHistory> m_history{};
    const OnsetBlock* m_block = nullptr;
    int32_t m_blockStart = 0;
    bool m_firstWindow = false;
};
