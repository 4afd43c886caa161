/*
 * Sets the bar grid fields of project records, shifts an object onto a bar line and passes a
 * sample tempo through a PakoInfo block. AlignObjectToBarGrid goes on to SetArrangementBarGrid
 * once the object is in place. The two tempo functions fill a local block from the project and
 * work on that; only a successful SetSampleTempo is copied back.
 */
#include "tempo/dialogs/TempoArrangement.h"

#include "audio/WaveFile.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"

#include <cmath>

namespace {

constexpr int32_t kGridNeverSet = 1, kGridSet = 2;

} // namespace

void ShowSoundOnBarGrid(ProjektInfo* wave)
{
    wave->pi_ShowGrid = 1;
    wave->pi_RasterOn = 0;
    SetProjektTimeUnit(wave, kBarGridTimeUnit);
    wave->pi_RasterType = 0;
}

void SetArrangementBarGrid(ProjektInfo* arrangement)
{
    if (!arrangement || arrangement->pi_RasterType != kGridNeverSet)
        return;
    arrangement->pi_BarMeasures[0] = 4;
    arrangement->pi_ShowGrid = 1;
    arrangement->pi_RasterOn = 1;
    SetProjektTimeUnit(arrangement, kBarGridTimeUnit);
    arrangement->pi_RasterType = kGridSet;
}

void AlignObjectToBarGrid(ProjektInfo* arrangement, PlayListEntry* object, int32_t rate, double tempo)
{
    if (!object || tempo <= 0)
        return;
    // At 44100 Hz and 120 BPM a bar is 88200 samples. A start at 100000 leaves r = 11800, so start
    // and end both move 76400 later, the start to 176400, and the length stays. A bar that
    // truncates to 0 skips the move, as the remainder would divide by zero.
    const auto bar = static_cast<int32_t>(std::trunc(rate * 240.0 / tempo));
    if (const int32_t r = bar > 0 ? object->ple_StartZeit % bar : 0; r > 0) {
        object->ple_StartZeit += bar - r;
        object->ple_EndZeit += bar - r;
    }
    SetArrangementBarGrid(arrangement);
    object->ple_BPM = static_cast<float>(tempo);
}

double StoredSampleTempo(ProjektInfo* wave)
{
    if (!wave)
        return -1.0;
    PakoInfo block{};
    PakoInfoFromProject(block, wave);
    return GetSampleTempo(&block, 0);
}

void StoreSampleTempo(ProjektInfo* wave, double tempo, bool keepValid)
{
    if (!wave)
        return;
    PakoInfo block{};
    PakoInfoFromProject(block, wave);
    if (keepValid && HasValidSampleTempo(&block, 0))
        return;
    if (SetSampleTempo(&block, tempo, false))
        PakoInfoToProject(block, wave);
}
