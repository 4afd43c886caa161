// Destructive work on wave projects, checked against sox where it has the
// same operation: normalising, reversing, the channel split and the
// anti-phase mono signal; the peak measurement with its overview shortcut
// and the resonator.
#include "EditingFixture.h"

#include "audio/SampleBase.h"
#include "audio/SampleProcessing.h"
#include "audiofx/WaveProcessing.h"
#include "model/Projekt.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace editing {
namespace {

class WaveProcessingTest : public EditingTest {
protected:
    static SampleInfo* First(ProjektInfo* p) { return FirstEntry<SampleInfo>(&p->pi_SampleInfoList); }
    // A 16-bit project holding `values` (interleaved for stereo).
    ProjektInfo* WaveOf(const char* name, const std::vector<int32_t>& values, int channels)
    {
        ProjektInfo* p = FilledWaveProjekt(name, int32_t(values.size()) / channels, channels);
        std::vector<float> floats(values.begin(), values.end());
        EXPECT_TRUE(WriteSampleValues(First(p), 0, floats));
        return p;
    }
    // The project's wave file as it is now, kept under another name.
    std::string Keep(ProjektInfo* p, const std::string& name)
    {
        const std::string kept = work + "/" + name;
        std::filesystem::copy_file(WrittenWave(p), kept, std::filesystem::copy_options::overwrite_existing);
        return kept;
    }
    void ExpectSameWave(const std::string& expected, const std::string& actual)
    {
        const auto r = tev::test::RunPythonScript("editing/compare_waves.py", {expected, actual});
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
    std::string Sox(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"sox"};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = tev::test::RunCommand(argv);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
};

TEST_F(WaveProcessingTest, NormalisingScalesTheCommonPeakToFullScale)
{
    // Peak 16256: every value doubles, to sox's 32512 / 32768.
    std::vector<int32_t> half(6000);
    for (size_t i = 0; i < half.size(); ++i)
        half[i] = Value16(int64_t(i)) / 2 * 16256 / 16384;
    half[1234] = 16256;
    ProjektInfo* p = WaveOf("half.wav", half, 2);
    ASSERT_TRUE(NormalizeProject(p));
    const std::vector<int32_t> v = Values(First(p));
    for (size_t i = 0; i < half.size(); ++i)
        ASSERT_EQ(v[i], 2 * half[i]) << i;
    const std::string stat = Sox({WrittenWave(p), "-n", "stat"});
    EXPECT_NE(stat.find("Maximum amplitude:     0.992188"), std::string::npos) << stat;

    // Silence stays as it is.
    ProjektInfo* quiet = WaveOf("quiet.wav", std::vector<int32_t>(100, 0), 1);
    EXPECT_FALSE(NormalizeProject(quiet));
    EXPECT_EQ(Values(First(quiet)), std::vector<int32_t>(100, 0));
}

TEST_F(WaveProcessingTest, ReversingTheWholeRangeIsSoxReverseAndAPartKeepsTheRest)
{
    ProjektInfo* p = FilledWaveProjekt("rev.wav", 3001, 2);
    const std::string original = Keep(p, "original.wav");
    const std::vector<int32_t> before = Values(First(p));
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 10;
    EXPECT_FALSE(ReverseRange(p)); // an empty range
    p->RangeInfo.ri_Left = 0;
    p->RangeInfo.ri_Right = 3001;
    ASSERT_TRUE(ReverseRange(p));
    Sox({original, work + "/reference.wav", "reverse"});
    ExpectSameWave(work + "/reference.wav", WrittenWave(p));

    // Frames [1000, 2000) of the original, reversed with left values on the left.
    ProjektInfo* part = FilledWaveProjekt("part.wav", 3001, 2);
    part->RangeInfo.ri_Left = 1000;
    part->RangeInfo.ri_Right = 2000;
    ASSERT_TRUE(ReverseRange(part));
    const std::vector<int32_t> v = Values(First(part));
    for (int64_t f : {0, 999, 1000, 1500, 1999, 2000, 3000})
        for (int c = 0; c < 2; ++c) {
            const int64_t source = f >= 1000 && f < 2000 ? 2999 - f : f;
            EXPECT_EQ(v[size_t(2 * f + c)], before[size_t(2 * source + c)]) << f << " " << c;
        }
}

TEST_F(WaveProcessingTest, SplittingGivesSoxsChannelsAndNumbersTakenNames)
{
    std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s", work.c_str());
    ProjektInfo* p = FilledWaveProjekt("duo.wav", 5000, 2);
    const std::string original = Keep(p, "original.wav");
    ProjektInfo *left = nullptr, *right = nullptr;
    ASSERT_EQ(SplitChannels(p, 0, 5000, false, false, &left, &right), 1);
    ASSERT_TRUE(left && right);
    EXPECT_STREQ(left->pi_FileName, "duo_Left.HDP");
    EXPECT_STREQ(right->pi_FileName, "duo_Right.HDP");
    for (auto [project, channel] : {std::pair{left, "1"}, std::pair{right, "2"}}) {
        const std::string reference = work + "/reference" + channel + ".wav";
        Sox({original, reference, "remix", channel});
        ExpectSameWave(reference, WrittenWave(project));
    }
    // Their files exist now: a second split numbers its names.
    ProjektInfo *left2 = nullptr, *right2 = nullptr;
    ASSERT_EQ(SplitChannels(p, 100, 200, false, false, &left2, &right2), 1);
    EXPECT_STREQ(left2->pi_FileName, "duo_Left1.HDP");
    EXPECT_EQ(left2->pi_Size, 100);
    EXPECT_EQ(Values(First(left2))[0], Value16(200));

    // A mono project is refused with its message and leaves no project.
    ProjektInfo* mono = FilledWaveProjekt("mono.wav", 100, 1);
    const int32_t projects = SampleBase->sb_ProjektCount;
    sink.Clear();
    EXPECT_EQ(SplitChannels(mono, 0, 100, false, false, &left, &right), 0);
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(SampleBase->sb_ProjektCount, projects);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot split Channels in a mono project!");
}

TEST_F(WaveProcessingTest, SplittingAnArrangementReplacesItsFirstSelectedSoundObjectByTwoMonoObjects)
{
    std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s", work.c_str());
    ProjektInfo* p = FilledWaveProjekt("recording_of_the_main_hall.wav", 3000, 2);
    const std::vector<int32_t> frames = Values(First(p));
    ArrangementBuilder b(2);
    // A selected video comes first but is not split, though its project is stereo.
    PlayListEntry* video = b.Add(0, 0, 3000, MF_VIDEO);
    video->ple_PI = p;
    video->ple_Flags |= PLE_SELECTED;
    PlayListEntry* sound = PlaceMediaObject(b, p, 1, 1000, 4000);
    sound->ple_SI = First(p);
    sound->ple_Flags |= PLE_SELECTED;
    sound->ple_Volume = 77;
    sound->ple_FGColor = 0x123456;
    std::snprintf(sound->ple_SourceFileName, sizeof sound->ple_SourceFileName, "%s/recording_of_the_main_hall.wav",
                  work.c_str());
    SampleBase->sb_CurrentWaveProjekt = nullptr;
    const int32_t users = First(p)->si_Users;
    ASSERT_NE(CreateUndoProjekt(b.vip), nullptr);
    static std::vector<ProjektInfo*> redrawn;
    redrawn.clear();
    GetViewServices().RedrawArrangement = [](ProjektInfo* p, int) { redrawn.push_back(p); };

    ASSERT_EQ(SplitChannels(b.vip, 0, 0, true, false, nullptr, nullptr), 1);
    GetViewServices().RedrawArrangement = nullptr;
    EXPECT_EQ(std::count(redrawn.begin(), redrawn.end(), b.vip), 1);
    EXPECT_EQ(SampleBase->sb_CurrentWaveProjekt, nullptr);
    EXPECT_EQ(b.Track(0)->si_PlayListEntryCount, 1);
    std::vector<PlayListEntry*> made;
    for (PlayListEntry* o : ObjectsOf(b.Track(1)))
        made.push_back(o);
    ASSERT_EQ(made.size(), 2u);
    const char* names[2] = {"recording_of_the_main_hall_Lef", "recording_of_the_main_hall_Rig"};
    for (PlayListEntry* o : made) {
        const int side = std::string(o->ple_PI->pi_FileName) == "recording_of_the_main_hall_Left.HDP" ? 0 : 1;
        EXPECT_STREQ(o->ple_PI->pi_FileName,
                     side ? "recording_of_the_main_hall_Right.HDP" : "recording_of_the_main_hall_Left.HDP");
        EXPECT_STREQ(o->ple_Name, names[side]);
        EXPECT_EQ(o->ple_SI, First(o->ple_PI));
        EXPECT_STREQ(o->ple_SourceFileName, ""); // the stereo file is not its file
        EXPECT_EQ(o->ple_SI->si_Users, 2);       // the object and its copy in the undo step
        EXPECT_EQ(o->ple_StartZeit, 1000);
        EXPECT_EQ(o->ple_EndZeit, 4000);
        EXPECT_EQ(o->ple_Volume, 77);
        EXPECT_EQ(o->ple_FGColor, 0x123456u);
        EXPECT_TRUE(o->ple_Flags & PLE_REDRAW);
        const std::vector<int32_t> channel = Values(o->ple_SI);
        ASSERT_EQ(channel.size(), 3000u);
        for (size_t f : {size_t(0), size_t(1234), size_t(2999)})
            EXPECT_EQ(channel[f], frames[2 * f + size_t(side)]) << f;
    }
    EXPECT_NE(made[0]->ple_PI, made[1]->ple_PI);
    EXPECT_NE(made[0]->ple_ObjectNumber, made[1]->ple_ObjectNumber);
    EXPECT_EQ(First(p)->si_Users, users); // the split object's use went with it, the undo copy holds one
    // One undo step brings the stereo object back.
    UndoProjekt(b.vip);
    ASSERT_EQ(b.Track(1)->si_PlayListEntryCount, 1);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList)->ple_PI, p);
}

TEST_F(WaveProcessingTest, AntiPhaseMonoNegatesTheLeftChannelWithinTheBounds)
{
    ProjektInfo* p = WaveOf("anti.wav", {1000, 5, -32768, 7, 32767, -1, 0, 0}, 2);
    ASSERT_TRUE(MakeAntiPhaseMono(p));
    EXPECT_EQ(Values(First(p)), (std::vector<int32_t>{1000, -1000, -32768, 32767, 32767, -32767, 0, 0}));
    // Two mono samples: their mean and its negation.
    SampleInfo* l = First(WaveOf("l.wav", {100, -7, 32767}, 1));
    SampleInfo* r = First(WaveOf("r.wav", {50, 4, 32767}, 1));
    ASSERT_TRUE(MakeAntiPhase(l, r));
    EXPECT_EQ(Values(l), (std::vector<int32_t>{75, -1, 32767}));
    EXPECT_EQ(Values(r), (std::vector<int32_t>{-75, 1, -32767}));
}

TEST_F(WaveProcessingTest, LongRangesTakeTheOverviewsBlockPeaks)
{
    std::vector<int32_t> values(2 * 40000, 100);
    values[2 * 20000] = -20000; // left
    ProjektInfo* p = WaveOf("peaks.wav", values, 2);
    SampleInfo* s = First(p);
    ASSERT_NE(s->si_Overview, nullptr);
    EXPECT_EQ(GetRangePeakLevel(s, 0, 40000, 0, false), 20000.0f);
    EXPECT_EQ(GetRangePeakLevel(s, 0, 40000, PEAK_RIGHT, false), 100.0f);
    EXPECT_FLOAT_EQ(GetRangePeakLevel(s, 0, 40000, PEAK_LEFT, true), 20000.0f / 32768.0f);
    float left = 0, right = 0;
    ASSERT_TRUE(GetRangeStereoPeaks(s, 10000, 42000, &left, &right, false));
    EXPECT_EQ(std::make_pair(left, right), std::make_pair(20000.0f, 100.0f));
    // The spike goes from the data but stays in the overview: a range of
    // 32000 frames reads every value, one of 32001 the overview between
    // its ends.
    VPointer* w = CreateVPointerForSample(s, 2 * 20000, VP_WRITE, __FILE__, __LINE__);
    WriteSampleFromFloat(w, 100.0f);
    FreeVPointer(w, __FILE__, __LINE__);
    EXPECT_EQ(GetRangePeakLevel(s, 4000, 36000, 0, false), 100.0f);
    EXPECT_EQ(GetRangePeakLevel(s, 4000, 36001, 0, false), 20000.0f);
    EXPECT_FALSE(GetRangeStereoPeaks(First(FilledWaveProjekt("m.wav", 10, 1)), 0, 10, &left, &right, false));
}

TEST_F(WaveProcessingTest, TheResonatorKeepsNoisePowerAndChannelsApart)
{
    // Scaled for unit gain on white noise: the noise keeps its power, a
    // tone at the centre rises far above one well away from it.
    Resonator r{};
    InitResonator(&r, 48000, 1000.0, 100.0);
    auto rms = [&](const std::function<double(int)>& input) {
        ResonatorChannelState state{};
        double in = 0, out = 0;
        for (int i = 0; i < 96000; ++i) {
            const double x = input(i), y = RunResonator(r, state, x);
            if (i >= 48000) {
                in += x * x;
                out += y * y;
            }
        }
        return std::sqrt(out / in);
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    EXPECT_NEAR(rms([&](int) { return noise(random); }), 1.0, 0.1);
    const double centre = rms([](int i) { return std::sin(2 * M_PI * 1000.0 * i / 48000); });
    const double away = rms([](int i) { return std::sin(2 * M_PI * 6000.0 * i / 48000); });
    EXPECT_GT(centre / away, 100.0);
    ResonatorChannelState tiny{};
    EXPECT_EQ(RunResonator(r, tiny, 1e-210), 0.0);
    EXPECT_EQ(tiny.y1, 0.0);

    // An 8-bit stereo sample: the tone at the centre is clamped to the
    // sample's bounds, and the silent right channel stays silent.
    ProjektInfo* bytes = FilledWaveProjekt("bytes.wav", 4800, 2, 8);
    SampleInfo* s = First(bytes);
    std::vector<float> v(2 * 4800, 0.0f);
    for (size_t f = 0; f < 4800; ++f)
        v[2 * f] = std::round(100.0 * std::sin(2 * M_PI * 1000.0 * double(f) / 48000));
    ASSERT_TRUE(WriteSampleValues(s, 0, v));
    SetResonatorBand(1000.0, 100.0);
    ResetResonators();
    ASSERT_TRUE(FilterByteRange(s, 0, 4800, 0, 1, 48000, 1.0));
    const std::vector<float> out = ReadSampleValues(s, 0, 2 * 4800);
    float high = 0, low = 0, right = 0;
    for (size_t f = 0; f < 4800; ++f) {
        high = std::max(high, out[2 * f]);
        low = std::min(low, out[2 * f]);
        right = std::max(right, std::fabs(out[2 * f + 1]));
    }
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(-128.0f, 127.0f));
    EXPECT_EQ(right, 0.0f);
}

} // namespace
} // namespace editing
