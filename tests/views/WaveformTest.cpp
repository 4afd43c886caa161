// The waveform painter against the samples of a WAV file that sox makes (a
// sine with pulses), read by an independent python reader: each column's
// line spans the samples under it, zoomed out and zoomed in.
#include "MemoryWaveProject.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "views/ObjectDrawing.h"
#include "views/ViewModes.h"
#include "views/WaveformDrawing.h"

#include "audio/VPointer.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "shell/CommonSkin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// The tone lasts one second, so this rate is also the number of samples in the project.
constexpr int32_t kRate = 8000;
constexpr int kWaveWidth = 400, kWaveHeight = 100;
constexpr COLORREF kWhite = RGB(255, 255, 255), kBoundary = RGB(255, 0, 0);

// A mono 16-bit wave project holding the sox file's samples.
struct Waveform : ModelFixture {
    // sox makes a sine and a train of pulses, mixes them into the WAV file and unpacks that into
    // raw samples. The commands run in this order because the later ones read what the earlier
    // ones wrote. The raw samples fill the project, while the checking script reads the WAV file
    // itself.
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The skip leaves SetUp here, but TearDown still runs, which is why it tests old and
        // project before using them.
        if (!tev::test::OnPath("sox"))
            GTEST_SKIP() << "sox is needed";
        const std::string sine = temp / "sine.wav", pulses = temp / "pulses.wav", raw = temp / "tone.raw";
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", sine, "synth", "1", "sine",
                                       "200", "vol", "0.4"},
              {"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", pulses, "synth", "1", "square", "4", "0", "0", "3",
               "vol", "0.5"},
              {"sox", "-m", sine, pulses, "-b", "16", wav},
              {"sox", wav, "-t", "raw", "-e", "signed", "-b", "16", raw}})
            ASSERT_EQ(tev::test::RunCommand(command).exitCode, 0) << command[0];
        std::ifstream in(raw, std::ios::binary);
        std::vector<int16_t> values(kRate);
        // The raw file has no header and two bytes a sample. Reading fewer than 16000 bytes means
        // the tone is shorter than the project.
        in.read(reinterpret_cast<char*>(values.data()), kRate * 2);
        ASSERT_EQ(in.gcount(), kRate * 2);

        project = CreateMemoryWaveProject("tone.wav", kRate);
        ASSERT_NE(project, nullptr);
        sample = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
        VPointer* w = CreateShortPointer(sample, 0, VP_WRITE, __FILE__, __LINE__);
        // The values go in with their 16-bit range, not scaled to 1.0, and each call stores the
        // next sample.
        for (int16_t v : values)
            WriteSampleFromFloat(w, v);
        FreeVPointer(w, __FILE__, __LINE__);

        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        // The bitmap is made for the screen and not for the memory DC, which holds a monochrome
        // bitmap at first and would give one without colours.
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, kWaveWidth, kWaveHeight));
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kWaveWidth, kWaveHeight, kWhite);
    }
    void TearDown() override
    {
        // A bitmap can't be deleted while it is selected into a DC, so the first one goes back
        // before the members are destroyed.
        if (old)
            dc.SelectObject(old);
        if (project)
            DeleteProjekt(project);
        ModelFixture::TearDown();
    }
    // A view as large as the bitmap with the full 16-bit value range. The last position is
    // exclusive: 0 to 8000 puts 20 samples under each of the 400 columns.
    TrackViewRect Frames(int32_t first, int32_t last) const
    {
        TrackViewRect r{};
        r.tv_Width = kWaveWidth;
        r.tv_Height = kWaveHeight;
        r.tv_FirstPos = first;
        r.tv_LastPos = last;
        r.tv_ValueTop = 32767;
        r.tv_ValueBottom = -32768;
        return r;
    }
    // The python reader's verdict on the picture.
    ::testing::AssertionResult MatchesTheSamples(int32_t first, int32_t last)
    {
        const std::string bmp = temp / "waveform.bmp";
        tev::test::WriteBmp(bmp, kWaveWidth, kWaveHeight, [&](int x, int y) { return dc.GetPixel(x, y); });
        // The script gets the range as well, since it works out from the WAV file which samples
        // belong to each column. What it prints becomes the failure text.
        const tev::test::CommandResult check = tev::test::RunPythonScript(
            "views/check_waveform.py", {wav, bmp, std::to_string(first), std::to_string(last)});
        if (check.exitCode == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << check.output;
    }

    // Declared before wav, whose initialiser uses it: members are built in the order of their
    // declaration.
    tev::test::TempDir temp;
    const std::string wav = temp / "tone.wav";
    ProjektInfo* project = nullptr;
    SampleInfo* sample = nullptr;
    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(Waveform, EachColumnSpansTheSamplesUnderIt)
{
    struct Case {
        int32_t first, last;
    } cases[] = {
        {0, kRate},   // 20 samples a column: the peaks of each
        {1900, 2300}, // one sample a column
        {1000, 1100}, // zoomed in: each sample over four columns
    };
    for (const Case& c : cases) {
        // Lines of the case before would otherwise stay in the picture and be checked as part of
        // this one.
        dc.FillSolidRect(0, 0, kWaveWidth, kWaveHeight, kWhite);
        DrawView(&dc, project, sample, Frames(c.first, c.last), RGB(0, 0, 0), kBoundary, 0);
        EXPECT_TRUE(MatchesTheSamples(c.first, c.last)) << c.first << ".." << c.last;
    }
}

// An object played at twice its speed shows twice the source under its
// body.
TEST_F(Waveform, AStretchedObjectShowsTheSourceItsLengthPlays)
{
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    // The view covers 4000 samples of project time. At factor 2 these play 8000 samples of the
    // source, so the picture has to match 0 to 8000.
    o->ple_Tsps.ts_TempoFactor = 2.0f;
    EXPECT_EQ(DrawObjectContent(&dc, project, sample, Frames(0, kRate / 2), o, nullptr, RGB(0, 0, 0), VM_CONTENTS,
                                ContentPlace{}),
              0);
    EXPECT_TRUE(MatchesTheSamples(0, kRate));
    // The object was never put into a track's list, so the test frees it itself.
    FreePlayListEntry(o);
}

// The samples are still there and only the size is 0, so the size alone must keep the painter from
// drawing. The row looked at is the middle one, where values around 0 lie.
TEST_F(Waveform, AnEmptyProjectDrawsNothing)
{
    project->pi_Size = 0;
    DrawView(&dc, project, sample, Frames(0, kRate), RGB(0, 0, 0), kBoundary, 0);
    int drawn = 0;
    for (int x = 0; x < kWaveWidth; ++x)
        drawn += dc.GetPixel(x, kWaveHeight / 2) != kWhite;
    EXPECT_EQ(drawn, 0);
}

} // namespace
