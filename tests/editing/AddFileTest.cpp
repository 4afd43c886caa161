#include "EditingFixture.h"

#include "editing/AddFile.h"
#include "editing/ObjectColors.h"
#include "editing/WaveProjektObjects.h"

#include "projectfiles/ProjectLoader.h"

namespace editing {
namespace {

class AddFileTest : public EditingTest {
protected:
    PlayListEntry* Add(const std::string& path, int32_t track, int32_t position, ProjektInfo* vip, uint32_t flags = 0)
    {
        return AddFileToArrangement(path.c_str(), path.c_str(), track, position, vip, INSERT_OPTION_UPDATE_END,
                                    IsInsertableFileType(40), 0, flags, -1);
    }
};

TEST_F(AddFileTest, AppendedWaveFilesFollowEachOtherAndShareTheLoadedWaveProject)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 44100;
    const std::string wav = Tone("tone.wav", 44100, 2, 0.5);
    PlayListEntry* first = Add(wav, 0, ENDLESS, b.vip);
    ASSERT_NE(first, nullptr);
    PlayListEntry* second = Add(wav, 0, ENDLESS, b.vip);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ple_PI, first->ple_PI); // found loaded, not loaded again
    EXPECT_EQ(SampleBase->sb_ProjektCount, 1);
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 22050, 0, 22050}, {0, 22050, 44100, 0, 22050}}));
    EXPECT_EQ(first->ple_Group, 0); // one sample: no group
    EXPECT_FALSE(first->ple_Flags & PLE_NEW_OBJECT);
    EXPECT_EQ(first->ple_FGColor, SampleBase->sb_ObjectFGColors[ComputeFileNameKey(wav.c_str()) & 31]);
    EXPECT_EQ(b.vip->pi_Size, 44100);
}

TEST_F(AddFileTest, AppendStartsAtThePlayCursorUnlessToldToKeepThePosition)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    const std::string wav = Tone("short.wav", 44100, 1, 0.1);
    b.vip->RangeInfo.ri_Left = 10000; // the play cursor without a playback
    ASSERT_NE(Add(wav, 1, ENDLESS, b.vip), nullptr);
    ASSERT_NE(Add(wav, 1, ENDLESS, b.vip, ADD_NO_CURSOR), nullptr);
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{1, 10000, 14410, 0, 4410}, {1, 14410, 18820, 0, 4410}}));
}

TEST_F(AddFileTest, RefusalsOfTheObjectCreation)
{
    ArrangementBuilder b(2);
    SampleBase->sb_CurrentWaveProjekt = nullptr;
    WaveObjectStyle style;
    EXPECT_EQ(CreateObjectsFromWaveProjekt(b.vip, 0, 0, style), nullptr);
    EXPECT_EQ(CreateObjectsFromWaveProjekt(b.vip, 0, 2, style), nullptr);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("Non è presente nessun film attivo"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("Spazio insufficiente nel filmato"), std::string::npos);
}

TEST_F(AddFileTest, PlacingBeyondTheTracksAppendsTracksAndAnOccupiedTrackGetsOneAbove)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    const std::string wav = Tone("mono.wav", 44100, 1, 0.1);
    ProjektInfo* wave = LoadFileAsWaveProjekt(wav.c_str(), b.vip, 1, -1, LF_SHOW_ERRORS);
    ASSERT_NE(wave, nullptr);
    SampleBase->sb_CurrentWaveProjekt = wave;
    WaveObjectStyle style;
    ASSERT_NE(InsertWaveProjektOnTrack(b.vip, 0, 3, style, false), nullptr);
    EXPECT_EQ(b.vip->pi_SampleInfoCount, 4);
    EXPECT_EQ(b.Track(3)->si_PlayListEntryCount, 1);
    ASSERT_NE(InsertWaveProjektOnTrack(b.vip, 0, 3, style, false), nullptr);
    EXPECT_EQ(b.vip->pi_SampleInfoCount, 5); // a new track 3 above the occupied one
    EXPECT_EQ(b.Track(3)->si_PlayListEntryCount, 1);
    EXPECT_EQ(b.Track(4)->si_PlayListEntryCount, 1);
}

TEST_F(AddFileTest, VideoAndPicturesWithoutTheirReadersAreRefusedAndNothingIsPlaced)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 44100;
    const std::string clip = dir / "media/clip.mp4";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.2", "-f",
                 "lavfi", "-i", "sine=frequency=440:duration=0.2", "-shortest", "-c:v", "mpeg4", "-c:a", "aac", clip});
    const std::string png = dir / "media/still.png";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", png});
    EXPECT_EQ(Add(clip, 0, ENDLESS, b.vip), nullptr);
    EXPECT_EQ(Add(png, 0, ENDLESS, b.vip), nullptr);
    EXPECT_TRUE(Rows(b.vip).empty());
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 2u); // the loader's "unknown format" for each
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0);
}

TEST_F(AddFileTest, FileNameKeyAndOverlayKinds)
{
    EXPECT_EQ(ComputeFileNameKey("/x/Clip.wav"), ComputeFileNameKey("/y/cLIP.WAV"));
    EXPECT_EQ(ComputeFileNameKey("/x/a.png"), 0x323232u); // the mapped letter is 0
    EXPECT_EQ(ComputeFileNameKey("/x/a.png") & 31, 18u);
    // Weight 8 for three characters, 1 for thirteen.
    EXPECT_EQ(ComputeFileNameKey("/x/bbb.wav"), (50u + 8) | (50u + 8) << 8 | (50u + 8) << 16);
    EXPECT_EQ(ComputeFileNameKey("/x/bbbbbbbbbbbbb.wav") & 0xFF, 50u + 5);
    const std::pair<const char*, uint32_t> kinds[] = {
        {"/m/logo_alpha.avi", OVERLAY_ALPHA},    {"/m/logo-alpha.avi", OVERLAY_ALPHA},
        {"/m/logoalpha.avi", OVERLAY_ALPHA},     {"/m/logo_Alpha.avi", OVERLAY_BLACK_KEY},
        {"/m/sky_green.png", OVERLAY_GREEN_KEY}, {"/m/sky_bb.png", OVERLAY_BLUE_KEY},
        {"/m/x_white.png", OVERLAY_WHITE_KEY},   {"/m/song.wav", 0}};
    for (const auto& [path, kind] : kinds)
        EXPECT_EQ(GetOverlayKindForFileName(path), kind) << path;
}

} // namespace
} // namespace editing
