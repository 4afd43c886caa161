/*
 * Designs resampling filters for several rate pairs and checks what the kernel makes of ramps of
 * test values, sines and mixed signals. Design fills a Designed, and Resample or a test's own loop
 * feeds it to PolyphaseKernel block by block, reading outputCount after each call to know how many
 * frames came out. Phase and history stay in the Designed between calls, so one object serves one
 * continuous stream and a new signal needs a new one. Quality is measured here by a sine fit and,
 * in the last test, by a Python script, with sox run for comparison.
 */
#include "tempo/Polyphase.h"

#include "TestSupport.h"
#include "audio/RunFlag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

// What one stream needs. The coefficients are not read-only after the design: the kernel also
// reports outputCount and keeps inputPhase there.
struct Designed {
    PolyphaseCoefficients coefficients;
    PolyphaseState state;
};

// The rates and the block size are inputs of the design, so they are set before the call. The
// result comes back through `d` because ASSERT_TRUE can only be used in a function returning void.
void Design(Designed& d, int32_t p, int32_t q, int32_t block, bool sixteenBit = false)
{
    d.coefficients.sourceRate = p;
    d.coefficients.targetRate = q;
    d.state.inputBlock = block;
    ASSERT_TRUE(DesignPolyphaseFilter(d.coefficients, d.state, sixteenBit));
}

// Runs `in` (frames × channels floats) through the kernel in blocks.
std::vector<float> Resample(Designed& d, const std::vector<float>& in, int channels, int32_t block)
{
    std::vector<float> out;
    // Room for two output frames per input frame and 16 more, so the target rate may be at most
    // about twice the source rate. At 44100 to 48000 a block of 512 gives about 557 frames, and
    // there is room for 1040.
    std::vector<float> piece(static_cast<size_t>(channels) * (2 * static_cast<size_t>(block) + 16));
    const auto frames = static_cast<int32_t>(in.size()) / channels;
    for (int32_t at = 0; at < frames; at += block) {
        PolyphaseBlock b;
        // The last block may be short: 40000 frames in blocks of 512 end with one of 64.
        b.frames = std::min(block, frames - at);
        b.channels = channels;
        b.inFloat = in.data() + static_cast<ptrdiff_t>(at) * channels;
        b.outFloat = piece.data();
        PolyphaseKernel(d.coefficients, d.state, b);
        // outputCount is in frames and can differ from call to call, since 512 frames at 44100 to
        // 48000 are worth 557.28. Only the frames made by this call are kept; the rest of `piece`
        // is stale.
        out.insert(out.end(), piece.begin(), piece.begin() + d.coefficients.outputCount * channels);
    }
    return out;
}

// Interleaved frames with the same value in each channel, starting at phase zero. The amplitude is
// the peak, so the mean square is amplitude² / 2.
std::vector<float> Sine(double hz, double rate, int32_t frames, int channels, double amplitude)
{
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[static_cast<size_t>(i) * channels + c] = static_cast<float>(
                amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    return s;
}

// Residual after the best fit of a sine at `hz`, relative to the signal, in dB
// (THD+N), over the frames of one channel past the filter's settling.
double ThdPlusNoiseDb(const std::vector<float>& out, int channels, double hz, double rate)
{
    const size_t frames = out.size() / channels;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    // Leaves out 2000 frames at each end. The output must be longer than 4000 frames: otherwise
    // the window is empty and the determinant below is zero, and under 2000 the unsigned
    // subtraction wraps.
    const size_t from = 2000, to = frames - 2000;
    for (size_t i = from; i < to; ++i) {
        const double s = std::sin(2 * std::numbers::pi * hz * i / rate),
                     c = std::cos(2 * std::numbers::pi * hz * i / rate);
        const double y = out[i * channels];
        // The sums of the normal equations for y = a·sin + b·cos. Fitting both parts lets the tone
        // have any phase and level, so the filter's delay and gain do not count as distortion.
        ss += s * s, sc += s * c, cc += c * c, ys += y * s, yc += y * c;
    }
    // Cramer's rule for the two unknowns. The determinant vanishes when sine and cosine are
    // proportional over the window, as at 0 Hz, where the sine is zero throughout.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double signal = 0, residual = 0;
    for (size_t i = from; i < to; ++i) {
        const double fit = a * std::sin(2 * std::numbers::pi * hz * i / rate) +
                           b * std::cos(2 * std::numbers::pi * hz * i / rate);
        signal += fit * fit;
        // Whatever the fit leaves over counts: harmonics, aliases, noise and a constant offset
        // alike.
        residual += (out[i * channels] - fit) * (out[i * channels] - fit);
    }
    // A ratio of powers, hence the factor 10: -65 dB means a residual of about 0.056 % of the
    // tone's amplitude.
    return 10 * std::log10(residual / signal);
}

} // namespace

TEST(Polyphase, RatePairsGiveTheirFactorsPhasesAndTables)
{
    struct Case {
        int32_t p, q, up, down;
        // The factors are the rates divided by their greatest common divisor: 300 for 44100 and
        // 48000 gives 160 and 147, and 22050 for 44100 and 66150 gives 3 and 2. The start phase is
        // 0 in the two upward rows and minus the down factor in the downward one.
        int64_t outputPhase;
    } const cases[] = {{44100, 48000, 160, 147, 0}, {48000, 44100, 147, 160, -160}, {44100, 66150, 3, 2, 0}};
    for (const Case& c : cases) {
        Designed d;
        Design(d, c.p, c.q, 1024);
        EXPECT_EQ(d.coefficients.upFactor, c.up) << c.p << "/" << c.q;
        EXPECT_EQ(d.coefficients.downFactor, c.down);
        EXPECT_EQ(d.coefficients.tableSize, 64 * c.up);
        EXPECT_EQ(d.coefficients.outputPhase, c.outputPhase);
        EXPECT_EQ(d.coefficients.firstBlock, 1);
        // The output block is cut to whole frames: 1024 frames become 1114 (from 1114.56) at 44100
        // to 48000 and 940 (from 940.8) the other way.
        EXPECT_EQ(d.state.outputBlock, static_cast<int32_t>(1024.0 * c.q / c.p));
        const float* table = d.state.table.Data();
        // The tolerance is tight enough to tell the expected 0.9999 from a sum of 1. The start
        // value 0.0 makes the addition run in double, which keeps rounding out of the result.
        EXPECT_NEAR(std::accumulate(table, table + d.coefficients.tableSize, 0.0), 0.9999, 1e-5);
        EXPECT_EQ(table[d.coefficients.tableSize], 0.0f); // the zero tail
    }
    EXPECT_EQ(LeastCommonMultiple(44100, 48000), 7056000);
}

TEST(Polyphase, TheLeastCommonMultipleKeeps64Bits)
{
    // Pitch -22: 32 bits would wrap this negative.
    EXPECT_EQ(GreatestCommonDivisor(157154, 44100), 2);
    // 157154 / 2 * 44100 lies above the largest signed 32-bit value, 2147483647, and would come
    // out as -829721596.
    EXPECT_EQ(LeastCommonMultiple(157154, 44100), 3465245700LL);
}

TEST(Polyphase, SixteenBitOutputTruncatesAndSaturates)
{
    Designed d;
    Design(d, 44100, 44100, 16, true); // U = D = 1: every output uses offset 0
    // A table with a single 1 at offset 0 makes each output equal its input, which leaves the
    // conversion to 16 bits as the only thing under test.
    std::fill(d.state.table.Data(), d.state.table.Data() + d.coefficients.tableSize, 0.0f);
    d.state.table[0] = 1.0f;
    // The rows hold the table's values in another order, so they must be filled again after the
    // table is changed; otherwise the kernel would go on using the designed filter.
    FillPolyphaseRows(d.coefficients, d.state);
    // The fractions tell truncation toward zero from rounding (1235) and from rounding down
    // (-1235). The values of ±40000 must stop at the ends of the 16-bit range and not wrap.
    const float in[] = {1234.9f, -1234.9f, 40000.0f, -40000.0f, 32767.4f};
    int16_t out[5] = {};
    PolyphaseBlock b;
    b.frames = 5;
    b.channels = 1;
    b.inFloat = in;
    b.out16 = out;
    PolyphaseKernel(d.coefficients, d.state, b);
    ASSERT_EQ(d.coefficients.outputCount, 5);
    EXPECT_EQ(out[0], 1234);
    EXPECT_EQ(out[1], -1234);
    EXPECT_EQ(out[2], 32767);
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 32767);
}

TEST(Polyphase, AClearedRunFlagStopsBeforeTheNextFrame)
{
    Designed d;
    Design(d, 44100, 48000, 256);
    const std::vector<float> in(512, 0.5f);
    // Neither buffer depends on the default channel count, which `b` keeps: 256 frames take at
    // most 512 floats in stereo, and about 279 output frames take under 1024.
    std::vector<float> out(1024);
    PolyphaseBlock b;
    b.frames = 256;
    b.inFloat = in.data();
    b.outFloat = out.data();
    g_nRunFlag = 0;
    PolyphaseKernel(d.coefficients, d.state, b);
    // The flag is a global that the kernel obeys in the other tests too, so it is set again at
    // once.
    g_nRunFlag = 1;
    EXPECT_EQ(d.coefficients.outputCount, 0);
    // An untouched phase shows that the stopped call took in no frame.
    EXPECT_EQ(d.coefficients.inputPhase, 0);
}

TEST(Polyphase, SweepsBetween44100And48000KeepTheToneClean)
{
    struct Case {
        int32_t p, q;
        int channels;
    } const cases[] = {{44100, 48000, 2}, {48000, 44100, 2}, {44100, 48000, 1}, {48000, 44100, 1}};
    for (const Case& c : cases) {
        for (const double hz : {440.0, 5000.0, 15000.0}) {
            Designed d;
            Design(d, c.p, c.q, 512);
            const int32_t frames = 40000;
            const std::vector<float> out = Resample(d, Sine(hz, c.p, frames, c.channels, 0.5), c.channels, 512);
            const double made = static_cast<double>(out.size()) / c.channels;
            // The frame count follows the ratio alone, 43537 or 36750 for 40000 frames, within
            // two. The output is fitted at the target rate, since that is its sample spacing.
            EXPECT_NEAR(made, frames * static_cast<double>(c.q) / c.p, 2.0) << c.p << "->" << c.q;
            EXPECT_LT(ThdPlusNoiseDb(out, c.channels, hz, c.q), -65.0) << c.p << "->" << c.q << " " << hz << " Hz";
        }
    }
}

TEST(Polyphase, ThePassbandKeepsItsLevelAndTheStopbandIsRemoved)
{
    // The target's Nyquist frequency is 22050 Hz. At 23500 Hz the filter is still falling, so -15
    // dB is enough there, while the tones further up must be 60 dB down. The lower limit of -400
    // still catches a dead output, whose level would be minus infinity.
    struct Case {
        double hz;
        double lowestDb, highestDb;
    } const cases[] = {{440, -0.05, 0.05}, {10000, -0.1, 0.1}, {18000, -1.0, 0.1},
                       {23500, -400, -15}, {26000, -400, -60}, {30000, -400, -60}};
    for (const Case& c : cases) {
        Designed d;
        Design(d, 96000, 44100, 1024);
        const std::vector<float> out = Resample(d, Sine(c.hz, 96000, 60000, 1, 0.5), 1, 1024);
        double energy = 0;
        for (size_t i = 2000; i < out.size() - 2000; ++i)
            energy += static_cast<double>(out[i]) * out[i];
        // 0.125 is the mean square of the input sine, 0.5² / 2, so 0 dB means unchanged level.
        const double levelDb = 10 * std::log10(energy / static_cast<double>(out.size() - 4000) / (0.125));
        EXPECT_GT(levelDb, c.lowestDb) << c.hz;
        EXPECT_LT(levelDb, c.highestDb) << c.hz;
    }
}

TEST(Polyphase, BlockSizesDoNotChangeTheOutput)
{
    Designed small, large;
    Design(small, 48000, 44100, 64);
    Design(large, 48000, 44100, 4096);
    // 8192 frames divide evenly into 128 blocks of 64 and 2 of 4096. The comparison is exact, so
    // anything lost or rounded at a block boundary shows up.
    const std::vector<float> in = Sine(1000, 48000, 8192, 2, 0.8);
    const std::vector<float> a = Resample(small, in, 2, 64), b = Resample(large, in, 2, 4096);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << i;
}

// The table by offsets gives every output exactly what the table read
// with its stride gives, up and down, in mono and stereo.
TEST(Polyphase, TheRowsGiveWhatTheStridedTableGives)
{
    struct Case {
        int32_t p, q;
        int channels;
    } const cases[] = {{44100, 48000, 2}, {48000, 44100, 2}, {44100, 48000, 1}, {48000, 32000, 1}};
    for (const Case& c : cases) {
        Designed rows, strided;
        Design(rows, c.p, c.q, 1024);
        Design(strided, c.p, c.q, 1024);
        // Without rows in the first design both runs would take the strided path and the
        // comparison would prove nothing.
        ASSERT_TRUE(rows.state.rows);
        // With its rows freed, the kernel falls back to the strided table.
        strided.state.rows.Free();
        std::vector<float> in = Sine(997, c.p, 4096, c.channels, 0.7);
        // Adds 0 to 0.2 to every third sample; at i = 3 it is 22 / 500 = 0.044. In stereo the step
        // of 3 hits the channels in turn, so left and right differ and a mix-up between them would
        // be noticed.
        for (size_t i = 0; i < in.size(); i += 3)
            in[i] += static_cast<float>((i * 7919) % 101) / 500.0f; // not one tone only
        const std::vector<float> a = Resample(rows, in, c.channels, 1024);
        const std::vector<float> b = Resample(strided, in, c.channels, 1024);
        ASSERT_EQ(a.size(), b.size()) << c.p << " to " << c.q;
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i], b[i]) << c.p << " to " << c.q << " at " << i;
    }
}

namespace {

// Writes bare samples in the machine's byte order, with no header. The stream is a temporary,
// closed at the end of the statement, so the file is complete before another program opens it.
template <typename Sample>
void WriteRaw(const std::string& path, const std::vector<Sample>& values)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(Sample)));
}

struct ToneMeasure {
    double levelDb, thdPlusNoiseDb;
};

// numpy's level and THD+N of each file's tone.
std::vector<ToneMeasure> MeasureTones(const char* format, int32_t rate, double amplitude,
                                      const std::vector<std::string>& files, const std::vector<double>& hz)
{
    // The script gets the format, rate and amplitude, then all files, then all frequencies.
    // `files` and `hz` must therefore run in parallel, one tone per file.
    std::vector<std::string> args{format, std::to_string(rate), std::to_string(amplitude)};
    args.insert(args.end(), files.begin(), files.end());
    for (const double f : hz)
        args.push_back(std::to_string(f));
    const tev::test::CommandResult r = tev::test::RunPythonScript("tempo/measure_tones.py", args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<ToneMeasure> measures;
    std::istringstream lines(r.output);
    // Takes pairs of numbers until one fails to parse, so stray text in the output ends the list
    // early and the count below fails.
    for (ToneMeasure m; lines >> m.levelDb >> m.thdPlusNoiseDb;)
        measures.push_back(m);
    EXPECT_EQ(measures.size(), hz.size()) << r.output;
    // Callers index the result by tone, so missing measures are filled in after the failure is
    // recorded. Their THD+N of 0 dB also fails the passband limits.
    measures.resize(hz.size(), {-999, 0});
    return measures;
}

// The same tone through sox's very high quality rate conversion.
std::string SoxRate(const tev::test::TempDir& dir, const std::string& in, int32_t p, int32_t q, const char* encoding,
                    int bits, const std::string& name)
{
    const std::string out = dir / name;
    const std::vector<std::string> raw{"-t", "raw", "-e", encoding, "-b", std::to_string(bits), "-c", "1"};
    // sox applies format options to the file that follows them, and raw files carry no format of
    // their own. The same options are thus given before the input and again before the output,
    // with only the rate changed.
    std::vector<std::string> args{"sox"};
    args.insert(args.end(), raw.begin(), raw.end());
    args.insert(args.end(), {"-r", std::to_string(p), in});
    args.insert(args.end(), raw.begin(), raw.end());
    args.insert(args.end(), {"-r", std::to_string(q), out, "rate", "-v"});
    const tev::test::CommandResult r = tev::test::RunCommand(args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return out;
}

} // namespace

// 44.1 to 48 kHz and back, float and 16-bit: numpy measures the passband
// ripple, the stopband attenuation and the THD+N of the kernel's output;
// sox's rate -v on the same input is reported beside it.
TEST(Polyphase, NumpyFindsAFlatPassbandACleanToneAndAQuietStopband)
{
    tev::test::TempDir dir;
    struct Pair {
        int32_t p, q;
        std::vector<double> passband;
        double stopband; // 0: none below the source's Nyquist frequency
    } const pairs[] = {{44100, 48000, {100, 1000, 5000, 10000, 15000, 19000}, 0},
                       {48000, 44100, {100, 1000, 5000, 10000, 15000, 19000}, 23500}};
    for (const Pair& pair : pairs) {
        for (const bool sixteenBit : {false, true}) {
            SCOPED_TRACE(testing::Message() << pair.p << " -> " << pair.q << (sixteenBit ? " 16-bit" : " float"));
            // In 16-bit runs the samples are in integer units, and 16000 is roughly half of full
            // scale, as 0.5 is for floats.
            const double amplitude = sixteenBit ? 16000 : 0.5;
            std::vector<double> hz = pair.passband;
            if (pair.stopband > 0)
                hz.push_back(pair.stopband);
            std::vector<std::string> ours, sox;
            for (const double f : hz) {
                const std::vector<float> in = Sine(f, pair.p, 30000, 1, amplitude);
                Designed d;
                Design(d, pair.p, pair.q, 512, sixteenBit);
                // The names repeat for each pair and format, so each round overwrites the files of
                // the one before. They have to be measured before the next round starts.
                const std::string name = std::to_string(static_cast<int>(f));
                const std::string input = dir / (name + ".in"), output = dir / (name + ".out");
                if (sixteenBit) {
                    // The conversion truncates toward zero and needs values within the 16-bit
                    // range, which the amplitude of 16000 ensures. The truncated input is also
                    // what sox gets.
                    const std::vector<int16_t> in16(in.begin(), in.end());
                    std::vector<int16_t> out16;
                    std::vector<int16_t> piece(2 * 512 + 16);
                    for (size_t at = 0; at < in16.size(); at += 512) {
                        PolyphaseBlock b;
                        b.frames = static_cast<int32_t>(std::min<size_t>(512, in16.size() - at));
                        b.channels = 1;
                        b.in16 = in16.data() + at;
                        b.out16 = piece.data();
                        PolyphaseKernel(d.coefficients, d.state, b);
                        out16.insert(out16.end(), piece.begin(), piece.begin() + d.coefficients.outputCount);
                    }
                    WriteRaw(input, in16);
                    WriteRaw(output, out16);
                    sox.push_back(SoxRate(dir, input, pair.p, pair.q, "signed-integer", 16, name + ".sox"));
                } else {
                    WriteRaw(input, in);
                    WriteRaw(output, Resample(d, in, 1, 512));
                    sox.push_back(SoxRate(dir, input, pair.p, pair.q, "floating-point", 32, name + ".sox"));
                }
                ours.push_back(output);
            }
            const char* format = sixteenBit ? "s16" : "f32";
            const std::vector<ToneMeasure> m = MeasureTones(format, pair.q, amplitude, ours, hz);
            // sox's figures are only printed. No limit is set on them, but sox must run and its
            // output must be measurable for the test to pass.
            const std::vector<ToneMeasure> ballpark = MeasureTones(format, pair.q, amplitude, sox, hz);
            double lowest = 1e9, highest = -1e9;
            for (size_t i = 0; i < pair.passband.size(); ++i) {
                lowest = std::min(lowest, m[i].levelDb);
                highest = std::max(highest, m[i].levelDb);
                EXPECT_LT(m[i].thdPlusNoiseDb, sixteenBit ? -60.0 : -65.0) << hz[i] << " Hz";
                std::cout << pair.p << "->" << pair.q << (sixteenBit ? " s16 " : " f32 ") << hz[i] << " Hz: level "
                          << m[i].levelDb << " dB, THD+N " << m[i].thdPlusNoiseDb << " dB; sox rate -v "
                          << ballpark[i].levelDb << " dB, " << ballpark[i].thdPlusNoiseDb << " dB\n";
            }
            // Ripple is the spread between the loudest and quietest passband tone, so a gain
            // common to all of them does not count.
            EXPECT_LT(highest - lowest, 0.2) << "passband ripple";
            if (pair.stopband > 0) {
                // The stopband tone was pushed last, so its measure is at the back. Left
                // unfiltered, 23500 Hz would fold to 44100 - 23500 = 20600 Hz.
                EXPECT_LT(m.back().levelDb, -40.0) << "stopband";
                std::cout << pair.p << "->" << pair.q << " stopband " << pair.stopband << " Hz: " << m.back().levelDb
                          << " dB; sox rate -v " << ballpark.back().levelDb << " dB\n";
            }
        }
    }
}
