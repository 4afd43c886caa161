// What the movie effect settings hold apart from their pages: the movie's
// range and range cursors spanning the whole movie while they are open, the
// undo mark that Cancel goes back to, and the transport that plays the movie
// with the position slider.
#pragma once

#include "model/records/ModelRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Anti-cropping on all pictures, videos or titles of a movie (pi_Flags).
constexpr uint32_t PI_FLAG_ANTI_CROP_PICTURES = 0x80000;
constexpr uint32_t PI_FLAG_ANTI_CROP_VIDEOS = 0x100000;
constexpr uint32_t PI_FLAG_ANTI_CROP_TITLES = 0x200000;

// The movie effect settings around their dialog: playback stops, the
// dialog runs modally on the movie's master object (`run` answers the
// button that ended it), Cancel brings the whole arrangement back as it was
// at opening, with the master object's effects and the movie's TV size, OK
// keeps the session as one undo step; then the changed tracks and the frame
// at the play cursor are drawn again. Nothing without an arrangement or
// master object.
void RunMasterEffectsSession(ProjektInfo* arrangement, PlayListEntry* masterObject, const std::function<int()>& run);

// The arrangement's range and range cursors as they were, while the range
// spans the whole movie: from its first object's start to its end.
class MovieRangeKeeper {
public:
    void SaveAndSpanMovie(ProjektInfo* arrangement);
    void Restore(ProjektInfo* arrangement) const;

private:
    int32_t m_left = 0;
    int32_t m_right = 0;
    int32_t m_startCursor = 0;
    int32_t m_endCursor = 0;
};

// What the undo copies leave out: the effects and red-eye regions of the
// master object, on the master track, and the movie's TV size. Values only.
class MasterSettingsSnapshot {
public:
    MasterSettingsSnapshot(ProjektInfo* arrangement, PlayListEntry* masterObject);
    void Restore() const;

private:
    void RestoreRedEyeRegions() const;

    ProjektInfo* m_arrangement;
    PlayListEntry* m_master;
    std::array<int32_t, OBJECT_EFFECT_COUNT> m_values{};
    CEffFlags m_active{}, m_suppressed{};
    uint32_t m_suppressedMask = 0, m_fxFlags = 0, m_fxFlags2 = 0;
    std::vector<std::array<double, 4>> m_redEyeRegions;
    std::array<int32_t, 4> m_margins{};
    uint8_t m_marginsOn = 0;
    uint32_t m_antiCropBits = 0;
};

// The arrangement as it was at opening: Cancel goes back to it, OK makes
// the whole session one undo step.
class MasterEffectsUndoMark {
public:
    explicit MasterEffectsUndoMark(ProjektInfo* arrangement);
    void Revert();
    void Commit();

private:
    ProjektInfo* m_arrangement;
    ProjektInfo* m_snapshot = nullptr;
};

// The arrangement position of a slider value over the range minimum ..
// maximum: the arrangement from 0 to its end minus one sample. An empty
// range gives 0.
int32_t SliderValueToPosition(ProjektInfo* arrangement, int value, int minimum, int maximum);

// The transport of the movie effect settings: play, stop and home on the
// program's transport; rewind, fast forward and the position slider through
// the program's shuttle handler.
class MasterEffectTransport {
public:
    explicit MasterEffectTransport(ProjektInfo* arrangement) : m_arrangement(arrangement) {}

    void Play();
    void Stop();
    void Home();
    void PressForward();
    void PressRewind();
    void ReleaseForward();
    void ReleaseRewind();
    void PressSlider();
    void ReleaseSlider();
    // The slider's value locates the running shuttle.
    void SlideTo(int value, int minimum, int maximum);
    // The transport position for the slider, and as the time display shows it.
    int32_t SliderPosition() const;
    std::string TimeText() const;

private:
    ProjektInfo* m_arrangement;
};
