// Services of the tempo, beat detection and time-stretch (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "audio/MixHooks.h"
#include "audio/MixerChannel.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

struct TempoServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"TempoServices", 22, "tempo, beat detection and time-stretch"};

    // Empty: No tempo finder window is open.
    SERVICE(IsTempoFinderOpen, bool(), false);

    // The window of the open tempo finder dialog, which draws its strips with
    // its beat marks; none when empty.
    // Empty: No tempo finder dialog is open.
    SERVICE(GetBpmDialogState, void*(), nullptr);

    // Whether the tempo finder shows its marker area above the strips.
    // Empty: No tempo finder shows a marker area.
    SERVICE(IsBpmMarkerAreaShown, bool(), false);

    // The tempo finder's beat marks over a strip (dc is a CDC*).
    // Empty: No beat marks are drawn.
    SERVICE(DrawBeatGrid, void(void* dc, ProjektInfo* project, const TrackViewRect& strip));

    // The beat markers of a source project in [from, to) (source frames),
    // appended at outputPosition + (marker - from).
    // Empty: No beat markers are handed on with the data.
    SERVICE(CopySourceBeatMarkers, void(ProjektInfo* source, int64_t from, int64_t to, int64_t outputPosition,
                                        std::vector<StreamMarker>& markers));

    // Empty: No tempo finder dialog opens.
    SERVICE(RunBpmFinderDialog, void(ProjektInfo* arrangement));

    // Designs `count` equaliser bands (gain, frequency, Q, type) into their
    // section blocks at the rate, keeping the filter states.
    // Empty: No equaliser design: false, the blocks stay as they are.
    SERVICE(ComputeEqBlocks, bool(const EqBand* settings, SectionState* blocks, int count, int32_t sampleRate), false);

    // Designs a track's three equaliser bands (si_EqBands) into its mixer
    // sections while a project plays.
    // Empty: No equaliser design: the track's sections stay as they are.
    SERVICE(ComputeTrackEqBlocks, void(SampleInfo* track));

    // A played buffer of the live tempo analysis (preview kind 39): `frames`
    // 16-bit frames of `channels` channels, filled from the analysed range.
    // Empty: No live analysis: the buffer stays silent.
    SERVICE(FillLiveTempoBuffer, void(int16_t* frames16, int32_t frames, int32_t channels));

    // The tempo and bar wizard on the object's material in the arrangement:
    // startWithBeats 1 starts on the manipulations when beat markers exist;
    // options are the wizard's option bits. The tempo found when the user
    // applied, else 0.
    // Empty: No tempo wizard: no tempo found (0 BPM), nothing is applied.
    SERVICE(OpenBpmWizard, float(PlayListEntry*, ProjektInfo*, int startWithBeats, int options), 0.0f);
};

inline TempoServices& GetTempoServices() { return ServiceTable<TempoServices>(); }
