// The stretch pass with a tempo effect: the pitch marks of a glottal pulse
// train become the effect's 32-byte beat records in buffer 27, counted in
// parameter 107; numpy reads the records in their stored layout.
#include "tempo/BeatRecords.h"

#include "GlottalPulses.h"
#include "TestSupport.h"
#include "WaveProject.h"
#include "audiofx/Converters.h"
#include "model/Markers.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/TempoPitchCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

constexpr int32_t kPitchPeriod = 200; // 220.5 Hz at 44100 Hz

// The pulses come as floats; the iterator constructor converts each to a 16-bit sample and drops
// its fraction toward zero.
std::vector<int16_t> Voice(int32_t frames)
{
    const std::vector<float> pulses = GlottalPulses(kPitchPeriod, frames);
    return {pulses.begin(), pulses.end()};
}

} // namespace

TEST(BeatRecords, TheStretchPassGivesTheTempoEffectThePitchMarksAsRecords)
{
    // The services stay installed around the inner scope, so the project and the effect built
    // inside it are destroyed before RemoveTempoServices runs.
    InstallTempoServices();
    {
        WaveProject wave(Voice(3 * 44100));
        wave.project.pi_Periods = 44100;
        NewList(&wave.project.pi_CursorList, &wave.project.pi_CursorCount);
        AFXPlaySpec playSpec;
        CTempoPitchEff effect(&playSpec);
        // A leftover count that the pass has to replace: if it stayed at 5, the lower bound of 441
        // checked below would fail.
        effect.SetParameterValueById(CTempoPitchEff::kBeatRecordCount, 5);
        TempoStretchContext& context = GetTempoStretchContext();
        ResetAll(context);
        // The context outlives this test's effect, so it points at the effect only for the length
        // of the analysis.
        context.tempoEffect = &effect;
        ASSERT_TRUE(
            AnalyseRange(context, &wave.project, &wave.project, AnalysisType::kBeatMarkers, nullptr, nullptr, false));
        context.tempoEffect = nullptr;
        FreeCursorList(&wave.project.pi_CursorList, &wave.project.pi_CursorCount);

        const auto count = static_cast<int32_t>(effect.GetParameterValueById(CTempoPitchEff::kBeatRecordCount));
        const int32_t bytes = effect.GetParameterBufferBytes(CTempoPitchEff::kBeatRecords);
        // 2 * 44100 / 200 is 441, two seconds' worth of periods out of the three seconds analysed,
        // which leaves room for stretches without marks.
        ASSERT_GT(count, 2 * 44100 / kPitchPeriod);
        EXPECT_GE(bytes, count * 32);
        EXPECT_EQ(bytes % BeatRecordWriter::kGrowBytes, 0) << "grown by 1600 bytes at a time";

        tev::test::TempDir dir;
        const std::string file = dir / "records.bin";
        const void* data = effect.GetParameterBufferData(CTempoPitchEff::kBeatRecords, nullptr, 0);
        // Only the counted records go into the file. The buffer grows 50 records at a time, so its
        // end can lie beyond the last record, and numpy would read that rest as records too.
        std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), count * 32);
        effect.ReleaseParameterBuffer(CTempoPitchEff::kBeatRecords);
        // After the first half second: every voiced record a period after the
        // one before, at the rate over the period, strong.
        const char* script = R"(
import sys, numpy as np
r = np.fromfile(sys.argv[1], dtype=np.dtype([('position', '<i8'), ('tempo', '<f4'), ('reserved', 'V8'),
                                             ('kind', '<i4'), ('strong', 'u1'), ('padding', 'V7')]))
assert r.itemsize == 32
late = r[1:][(r['position'][1:] > 22050) & (r['kind'][1:] == 2) & (r['kind'][:-1] == 2)]
steps = np.diff(r['position'])[(r['position'][1:] > 22050) & (r['kind'][1:] == 2) & (r['kind'][:-1] == 2)]
print(len(late), np.all(np.diff(r['position']) > 0), np.abs(steps - 200).max(),
      np.abs(late['tempo'] - 220.5).max(), late['strong'].min())
)";
        // The script prints five values in the order they are read below: the number of voiced
        // steps, whether all positions rise, the largest step error, the largest tempo error and
        // the lowest strong flag. A step counts only when the record and the one before it both
        // have kind 2, so gaps between voiced parts stay out of the errors.
        const tev::test::CommandResult out = tev::test::RunCommand(
            {tev::test::PythonInterpreter(), "-c", script, file});
        ASSERT_EQ(out.exitCode, 0) << out.output;
        std::istringstream in(out.output);
        int voiced = 0, strong = 0;
        std::string ascending;
        double step = 0, tempo = 0;
        in >> voiced >> ascending >> step >> tempo >> strong;
        EXPECT_GT(voiced, 44100 / kPitchPeriod);
        EXPECT_EQ(ascending, "True");
        EXPECT_LE(step, 1) << "positions a period apart";
        // The bound admits a period half a sample off but not a whole one: 44100 / 200.5 is
        // 219.95, which is 0.55 from 220.5, while 44100 / 201 is 219.40, which is 1.1 away.
        EXPECT_LT(tempo, 0.6) << "44100 over the period with its fractions";
        EXPECT_EQ(strong, 1);
    }
    RemoveTempoServices();
}

TEST(BeatRecords, EachMarkIsOneRecordWithItsKindStrengthAndTempo)
{
    InstallTempoServices();
    {
        AFXPlaySpec playSpec;
        CTempoPitchEff effect(&playSpec);
        {
            BeatRecordWriter records(&effect, 0); // no rate: 44100
            // Strengths around the strong threshold; a fraction beyond a sample is clamped.
            records.Append(std::vector<PitchMark>{{441, 0, 0}, {882, 0, 0.05f}, {1323, 0, 0.1f}});
            // The second batch starts with the mark at 1323 again, now with strength 1. It is
            // skipped by its position, so the record keeps kind 1 from the first strength of 0.1.
            records.Append(std::vector<PitchMark>{{1323, 0, 1}, {1764, 0, 0.5f}, {2205, 3.0f, 1}});
            EXPECT_EQ(records.Count(), 5) << "a mark already written is not written again";
            EXPECT_EQ(effect.GetParameterValueById(CTempoPitchEff::kBeatRecordCount), 5);
            std::vector<PitchMark> many(60);
            for (size_t i = 0; i < many.size(); ++i)
                many[i] = {static_cast<int32_t>(3000 + 100 * i), 0, 1};
            records.Append(many);
            EXPECT_EQ(effect.GetParameterBufferBytes(CTempoPitchEff::kBeatRecords), 2 * BeatRecordWriter::kGrowBytes)
                << "65 records of 32 bytes fill two steps of 1600 bytes";
        }
        const auto* data = static_cast<const uint8_t*>(
            effect.GetParameterBufferData(CTempoPitchEff::kBeatRecords, nullptr, 5 * sizeof(BeatRecord)));
        ASSERT_NE(data, nullptr);
        std::vector<BeatRecord> r(5);
        // The first five records are copied out because the buffer is released before they are
        // checked.
        std::memcpy(r.data(), data, 5 * sizeof(BeatRecord));
        effect.ReleaseParameterBuffer(CTempoPitchEff::kBeatRecords);
        // Strength 0 gives kind 0, strength 1 gives kind 2 and the values between give kind 1;
        // 0.05 is not yet strong, 0.1 is. Marks 441 samples apart give 44100 / 441 = 100. The last
        // mark's fraction of 3 counts as 1, so its period is 2205 + 1 - 1764 = 442.
        const struct {
            int64_t position;
            float tempo;
            int32_t kind;
            uint8_t strong;
        } expected[] = {
            {441, 100, 0, 0}, {882, 100, 1, 0}, {1323, 100, 1, 1}, {1764, 100, 1, 1}, {2205, 44100.0f / 442, 2, 1}};
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].position, expected[i].position) << i;
            EXPECT_FLOAT_EQ(r[i].tempo, expected[i].tempo) << i;
            EXPECT_EQ(r[i].kind, expected[i].kind) << i;
            EXPECT_EQ(r[i].strong, expected[i].strong) << i;
        }
    }
    RemoveTempoServices();
}

TEST(BeatRecords, WithoutATempoEffectNothingIsWritten)
{
    BeatRecordWriter records(nullptr, 44100);
    // With an effect this mark would become a record; with a null effect Append has to accept it
    // and leave the count at 0.
    records.Append(std::vector<PitchMark>{{100, 0, 1}});
    EXPECT_EQ(records.Count(), 0);
}
