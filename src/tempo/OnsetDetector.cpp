/*
 * Finds onsets in a stream of audio frames. ProcessBlock feeds each frame to Take, which stores it
 * in the history and raises the slot and window peaks; when a window is full, EvaluateWindow
 * compares its peak with the two before. A sufficient rise gets its position from FindOnsetSlot
 * and goes to Accept, which snaps it to a zero crossing, measures the sound there and writes the
 * caller's ring. m_block is set only while ProcessBlock runs, so the helpers that read it must be
 * called from inside. Positions count frames since the last Reset, across blocks.
 */
#include "tempo/OnsetDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kFirstWindowOnset = 460;
constexpr int32_t kFirstWindowSpacing = 450;
constexpr int32_t kQuietestOnsetWindow = 200; // a window maximum at or below this holds no onset
constexpr int32_t kMeasureSpan = 600;
constexpr int32_t kBufferedMeasureOffset = 300;
constexpr float kUnitScale = 32768.0f;

// How far back the zero-crossing search walks for each input.
int32_t SnapReach(OnsetInput input)
{
    return input == OnsetInput::kScaledStereo || input == OnsetInput::kScaledMono ? 250 : 450;
}

bool Buffered(OnsetInput input) { return input == OnsetInput::kScaledStereo || input == OnsetInput::kScaledMono; }

} // namespace

void OnsetDetector::Reset(int32_t processMode)
{
    OnsetDetector fresh;
    // What the caller configured stays.
    fresh.sensitivity = sensitivity;
    fresh.strict = strict;
    fresh.beatTable = beatTable;
    fresh.beatTableLength = beatTableLength;
    *this = fresh;
    mode = processMode;
    firstOnsetPending = 1;
}

int32_t OnsetDetector::Threshold() const
{
    // Sensitivity lowers the strict threshold in a straight line: 0 gives 5000, 50 gives 2500 and
    // 100 gives 0. Without strict the sensitivity has no effect.
    return strict ? static_cast<int32_t>((10000 - sensitivity * 100) * 0.5) : 4000;
}

int32_t OnsetDetector::Spacing(int32_t threshold)
{
    struct Row {
        bool (*holds)(int32_t);
        int32_t spacing;
    } constexpr kRows[] = {
        {[](int32_t t) { return t < 600; }, 1900}, {[](int32_t t) { return t < 400; }, 1600},
        {[](int32_t t) { return t < 200; }, 1300}, {[](int32_t t) { return t < 100; }, 1000},
        {[](int32_t t) { return t <= 50; }, 750},  {[](int32_t t) { return t < 10; }, 450},
    };
    int32_t spacing = 2500;
    // Later rows override earlier ones, so the rows must run from the widest condition to the
    // narrowest. A threshold of 150 passes the first three and ends at 1300; 600 or more passes
    // none and keeps 2500.
    for (const Row& row : kRows)
        if (row.holds(threshold))
            spacing = row.spacing;
    return spacing;
}

bool OnsetDetector::FrameAt(int32_t position, Frame& frame) const
{
    if (position < 0)
        return false;
    if (position < consumed) {
        if (consumed - position > kHistory)
            return false;
        frame = m_history[static_cast<size_t>(position % kHistory)];
        return true;
    }
    const OnsetBlock& b = *m_block;
    int32_t at = position - m_blockStart;
    const float* floats = b.floats;
    const int16_t* samples16 = b.samples16;
    if (at >= b.frames) {
        at -= b.frames;
        if (at >= b.followingFrames)
            return false;
        floats = b.followingFloats;
        samples16 = b.following16;
    }
    switch (b.input) {
    case OnsetInput::kScaledMono:
        if (!floats)
            return false;
        frame = {floats[at], floats[at]};
        return true;
    case OnsetInput::kStereo16:
        if (!samples16)
            return false;
        frame = {static_cast<float>(samples16[2 * at]), static_cast<float>(samples16[2 * at + 1])};
        return true;
    case OnsetInput::kUnitStereo:
        if (!floats)
            return false;
        frame = {floats[2 * at] * kUnitScale, floats[2 * at + 1] * kUnitScale};
        return true;
    default:
        if (!floats)
            return false;
        frame = {floats[2 * at], floats[2 * at + 1]};
        return true;
    }
}

int32_t OnsetDetector::ProcessBlock(const OnsetBlock& block)
{
    m_block = &block;
    m_blockStart = consumed;
    if (block.firstBlock)
        m_firstWindow = true;
    int32_t result = 0;
    for (int32_t i = 0; i < block.frames && (!block.keepGoing || *block.keepGoing); ++i) {
        Frame frame;
        if (!FrameAt(m_blockStart + i, frame))
            break;
        int32_t level;
        // The unit input is truncated once after the sum, the others per channel before it: 100.7
        // and 50.6 give 151 here and 150 below. Either way a level is the sum of both channels,
        // not their mean.
        if (block.input == OnsetInput::kUnitStereo)
            level = static_cast<int32_t>(std::fabs(frame.left) + std::fabs(frame.right));
        else
            level = static_cast<int32_t>(std::fabs(std::trunc(frame.left)) + std::fabs(std::trunc(frame.right)));
        Take(frame, level);
        // Only whole windows count towards the end: with end at 2500 the run stops once two
        // windows are done, after 2000 frames, and 2500 itself goes into the ring as the closing
        // position. The remaining frames of the block are not consumed.
        if (block.end > 0 && windowIndex >= block.end / kWindow) {
            if (block.onsets) {
                block.onsets[ringAt] = block.end;
                ringAt = (ringAt + 1) % kRing;
            }
            result = 1;
            break;
        }
    }
    m_block = nullptr;
    return result;
}

void OnsetDetector::Take(const Frame& frame, int32_t level)
{
    if (frameInWindow == 0)
        windowMax = 0;
    windowMax = std::max(windowMax, level);
    runningSlotMax = std::max(runningSlotMax, level);
    m_history[static_cast<size_t>(consumed % kHistory)] = frame;
    ++consumed;
    if (++frameInSlot == kSlot) {
        slotMaxima[static_cast<size_t>(slotIndex)] = runningSlotMax;
        runningSlotMax = frameInSlot = 0;
        slotIndex = (slotIndex + 1) % kSlots;
    }
    if (++frameInWindow == kWindow) {
        frameInWindow = slotIndex = 0;
        EvaluateWindow();
    }
}

void OnsetDetector::EvaluateWindow()
{
    windowMaxima[static_cast<size_t>(windowMaximaAt)] = static_cast<float>(windowMax);
    previousMax = static_cast<int32_t>(windowMaxima[static_cast<size_t>((windowMaximaAt + kSlots - 1) % kSlots)]);
    maxTwoBack = static_cast<int32_t>(windowMaxima[static_cast<size_t>((windowMaximaAt + kSlots - 2) % kSlots)]);
    windowMaximaAt = (windowMaximaAt + 1) % kSlots;
    const int32_t threshold = Threshold();
    int32_t spacing = Spacing(threshold);
    const bool firstWindow = m_firstWindow;
    if (firstWindow) {
        spacing = kFirstWindowSpacing;
        m_firstWindow = false;
    }
    // Both earlier windows must be exceeded, so a level that merely returns after one quiet window
    // is no onset. With threshold 4000 and maxima 3000, 2500, 8000 the rises are 5500 and 5000,
    // and the window qualifies.
    if (windowMax - previousMax > threshold && windowMax - maxTwoBack > threshold) {
        // Slot 3 of window 12 gives 12000 + 300 - 50 = 12250, the middle of the slot before the
        // rise. The slot may be negative, which places the onset in the previous window.
        const int32_t position = firstWindow && !m_block->firstBeatSearch
                                     ? kFirstWindowOnset
                                     : windowIndex * kWindow + FindOnsetSlot(firstWindow) * kSlot - kSlot / 2;
        if (windowMax > kQuietestOnsetWindow && position - lastOnset > spacing && m_block->onsets)
            Accept(position);
    }
    // Copied only now, because the search above still needed the slots of the window before.
    previousSlotMaxima = slotMaxima;
    ++windowIndex;
}

int32_t OnsetDetector::SlotLevel(int32_t slot) const
{
    // Slots -1 to -10 are the previous window's, -1 being its last, so a search can run back over
    // the window border.
    return slot >= 0 ? slotMaxima[static_cast<size_t>(slot)] : previousSlotMaxima[static_cast<size_t>(kSlots + slot)];
}

int32_t OnsetDetector::FindOnsetSlot(bool firstWindow)
{
    loudestSlot = static_cast<int32_t>(std::ranges::max_element(slotMaxima) - slotMaxima.begin());
    // The steepest rise for its level, else the largest plain rise.
    int32_t best = kSlots;
    // Dividing by the root of the two levels' sum favours a rise out of quiet: 0 to 2500 scores
    // 50, while 6000 to 10000 scores about 32. The comparison is strict, so of equal scores the
    // later slot wins.
    double bestRatio = 0;
    int32_t bestRise = 0;
    for (int32_t i = loudestSlot; i >= 1 - kSlots; --i) {
        const int32_t rise = SlotLevel(i) - SlotLevel(i - 1);
        double spread = std::sqrt(static_cast<double>(SlotLevel(i)) + SlotLevel(i - 1));
        if (std::fabs(spread) < 1e-6)
            spread = 1;
        if (rise >= 2500 && rise / spread > bestRatio) {
            bestRatio = rise / spread;
            best = i;
        }
    }
    if (best == kSlots)
        for (int32_t i = loudestSlot; i >= 1 - kSlots; --i) {
            const int32_t rise = SlotLevel(i) - SlotLevel(i - 1);
            if (rise >= 500 && rise > bestRise) {
                bestRise = rise;
                best = i;
            }
        }
    onsetSlot = best == kSlots ? loudestSlot : best;
    endSlot = onsetSlot <= 8 ? onsetSlot + 1 : onsetSlot;
    if (firstWindow)
        return onsetSlot;
    // Back from the rise to the quiet before it.
    leadInFound = quietLeadIns = quietLeadIn = 0;
    int32_t quiet = 0, loud = SlotLevel(endSlot), steps = 0;
    for (int32_t i = endSlot; i >= 1 - kSlots; --i, ++steps) {
        const int32_t level = SlotLevel(i);
        if (steps < 5 && level < 4000) {
            ++quietLeadIns;
            quietLeadIn = 1;
        }
        if (level > 1249) {
            quiet = 0;
            loud = level;
            continue;
        }
        // The quiet before the rise: a short hit leaves its end slot quiet too.
        if (!leadInFound && i < onsetSlot &&
            (loud - level > 4000 || (level < 400 && loud - level > 1300) || level < 50)) {
            leadInSlot = i;
            leadInFound = 1;
        }
        if (++quiet >= 3)
            break;
    }
    // With the rise at slot 5 (9000) after 2000 in slot 4 and 300 in slot 3, slot 3 is the lead-in
    // because 2000 - 300 exceeds 1300, and the onset moves to slot 4.
    if (SlotLevel(onsetSlot) > 2500 && leadInFound)
        onsetSlot = leadInSlot + 1;
    return onsetSlot;
}

int32_t OnsetDetector::SnapToZeroCrossing(int32_t position) const
{
    const OnsetInput input = m_block->input;
    int32_t remembered = -1;
    for (int32_t k = 0; k < SnapReach(input); ++k) {
        Frame here, later;
        if (!FrameAt(position - k, here) || !FrameAt(position - k + 1, later))
            break;
        const float a = here.left + here.right, b = later.left + later.right;
        switch (input) {
        case OnsetInput::kStereo16:
            if ((a < 0) != (b < 0) || here.left == -here.right)
                return position - k;
            break;
        case OnsetInput::kUnitStereo:
            // Weak crossings are only remembered, and each one replaces the last, so without a
            // strong one the result is the weak crossing furthest back.
            if ((a < 0) != (b < 0)) {
                remembered = position - k;
                if (std::fabs(a) + std::fabs(b) > 50)
                    return remembered;
            }
            break;
        default:
            if (here.left >= 0 && later.left < 0)
                return position - k;
        }
    }
    return remembered >= 0 ? remembered : position;
}

void OnsetDetector::Measure(int32_t from, int32_t& level, int32_t& tonalClass) const
{
    double sum = 0;
    int32_t frames = 0, changes = 0;
    Frame previous;
    for (; frames < kMeasureSpan; ++frames) {
        Frame frame;
        if (!FrameAt(from + frames, frame))
            break;
        sum += (std::fabs(frame.left) + std::fabs(frame.right)) / 2;
        if (frames > 0 && (frame.left < 0) != (previous.left < 0))
            ++changes;
        previous = frame;
    }
    level = frames > 0 ? static_cast<int32_t>(sum / frames / 1000) : 0;
    // A span cut short by missing frames is scaled up to 600: 20 changes in 300 frames count as
    // 40, which is class 2.
    if (frames > 0 && frames < kMeasureSpan)
        changes = changes * kMeasureSpan / frames;
    tonalClass = changes < 30 ? 3 : changes < 80 ? 2 : changes < 20000 ? 1 : 0;
}

void OnsetDetector::Accept(int32_t unsnapped)
{
    const OnsetBlock& b = *m_block;
    const int32_t p = SnapToZeroCrossing(unsnapped);
    if (b.end > 0 && p > b.end)
        return;
    // Later spacing checks run against the snapped position, which can lie up to 449 frames before
    // the one that passed this check.
    lastOnset = p;
    if (b.addBeat) {
        b.addBeat(p);
        if (quietLeadIn)
            ++quietLeadInOnsets;
    }
    // A position already in the ring is not stored twice, though addBeat has been told of it by
    // now.
    if (std::find(b.onsets, b.onsets + kRing, p) != b.onsets + kRing)
        return;
    // The three measurements share the ring's index, so entry n of each belongs to position n;
    // ringAt may advance only after all are written.
    const auto at = static_cast<size_t>(ringAt);
    b.onsets[at] = p;
    rises[at] = static_cast<float>(windowMax - previousMax);
    Measure(Buffered(b.input) ? unsnapped + kBufferedMeasureOffset : p, levels[at], classes[at]);
    if (WritesBeatTable(mode) && beatTable && beatTableLength > 0) {
        beatTable[beatTableAt] = lastBeatWritten = p;
        beatTableAt = (beatTableAt + 1) % beatTableLength;
    }
    ringAt = (ringAt + 1) % kRing;
    if (firstOnsetPending) {
        firstOnset = p;
        firstOnsetPending = 0;
    }
}
