// Transition previews: the still picture between the program's two dummy
// pictures, and the looped preview play of a transition.
#include "ArrangementBuilder.h"
#include "ConfigTestFixture.h"

#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "model/ModelServices.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"
#include "platform/media/AudioOutput.h"
#include "video/TransitionPreview.h"
#include "video/VfxPluginHost.h"
#include "video/VideoObjects.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>
#include "TestPluginFolder.h"
#include "TestSupport.h"

namespace {

// Runs transition previews against a complete small setup: an installed program folder, the audio
// engine on a virtual device, and a fade plug-in described by a file written on the spot.
// Transition lays the fade between two overlapping clips, and the tests either render one still
// picture from it or switch the looped preview mode on and off. The plug-in's source project owns
// the rendered picture, while the mode changes the arrangement's range, mutes and object flags and
// has to put them back. TearDown undoes SetUp in an order that keeps referenced things alive.
class TransitionPreviewTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin",
                                                  m_dir.Path() / "prog/Bitmaps");
        InstallModelServices();
        InstallAudioEngineLinks();
        ASSERT_EQ(InitAudioEngine(), 1);
        UseVirtualAudioDevice(&device);
        InstallVfxPluginServices();
        SetVfxPluginFolder(kPlugins.c_str());
        builder = std::make_unique<ArrangementBuilder>(4);
        // With 1000 samples a second, positions read as milliseconds, and a frame at 25 per second
        // lasts 40 samples.
        builder->vip->pi_Periods = 1000;
        builder->vip->pi_FrameRate = 25;
        builder->vip->pi_Res[0] = 160;
        builder->vip->pi_Res[1] = 120;
        const std::string description = m_dir / "fade.VXX";
        // The unnamed stream closes at the end of the statement, so the description is on disk
        // before it is read below.
        std::ofstream(description) << "[ORVEX VFX Plugin]\nInterface=IZQVFXPlugin\nPluginType=Transition\n"
                                      "DisplayName=Fade\nCreation=ComDll\nComDll=testvfx.dll\n";
        source = CreatePluginSourceProject(description.c_str(), builder->vip);
        ASSERT_NE(source, nullptr);
    }
    void TearDown() override
    {
        // The mode is left first, while the arrangement it changed still exists. The builder may
        // be null, because a test can drop it and SetUp can stop early.
        LeaveTransitionPreviewMode(builder ? builder->vip : nullptr);
        StopPlaying();
        // The fade in the arrangement points to the source project, so the arrangement goes first.
        builder.reset();
        if (source)
            DeleteProjekt(source);
        SetVfxPluginFolder("");
        RemoveVfxPluginServices();
        // The engine must let go of the device, which is a member of this fixture.
        UseVirtualAudioDevice(nullptr);
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
        InstalledProgramTest::TearDown();
    }
    // The fade (1000..3000, track 1) between the clip under it (0..4000,
    // track 0) and the clip over it (1000..4000, track 2).
    PlayListEntry* Transition()
    {
        // The two clips overlap throughout the fade's range, so it has a picture on both sides
        // from start to end.
        for (auto [track, start, end] : {std::tuple{0, 0, 4000}, {2, 1000, 4000}})
            builder->Add(track, start, end, MF_VIDEO)->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        PlayListEntry* fade = builder->Add(1, 1000, 3000, MF_EFFECT);
        // This link makes the effect object a plug-in transition; an object without it is refused
        // a preview.
        fade->ple_PI = source;
        return fade;
    }

    CVirtualAudioDevice device;
    std::unique_ptr<ArrangementBuilder> builder;
    ProjektInfo* source = nullptr;
};

const BYTE* Pixel(IZQVideoFrame* frame, int x, int y)
{
    // The row is mirrored: y 5 in a picture 120 high asks for row 114. The factor 3 fits 24-bit
    // pixels.
    return DibRowAddress(frame->GetFormat(), frame->GetBits(), frame->GetFrameSize().cy - 1 - y) + 3 * x;
}

TEST_F(TransitionPreviewTest, ThePreviewIsTheTransitionHalfwayBetweenTheDummyPictures)
{
    IZQVideoFrame *a = nullptr, *b = nullptr;
    // Both frames come with a reference that the test gives back further down.
    ASSERT_TRUE(LoadDummyPictures(&a, &b));
    EXPECT_EQ(a->GetFrameSize().cx, 160);
    EXPECT_EQ(b->GetFrameSize().cy, 120);

    PlayListEntry* fade = Transition();
    // The rectangle does not set the size of the preview, which is read below at (150, 100).
    EXPECT_FALSE(RenderTransitionPreview(fade, nullptr, RECT{0, 0, 80, 60}, false)) << "made, but nowhere to draw";
    auto* preview = static_cast<IZQVideoFrame*>(source->pi_PreviewFrame);
    ASSERT_NE(preview, nullptr);
    // The test plug-in fades from A to B over the object: halfway, each
    // pixel is the mean of the two pictures.
    int off = 0;
    // Twelve comparisons, each allowed to be off by one for rounding: 101 and 200 average to 150
    // in whole numbers, so 149 to 151 pass.
    for (auto [x, y] : {std::pair{80, 60}, {5, 5}, {150, 100}, {30, 70}})
        for (int c = 0; c < 3; ++c)
            off += std::abs(Pixel(preview, x, y)[c] - (Pixel(a, x, y)[c] + Pixel(b, x, y)[c]) / 2) > 1;
    EXPECT_EQ(off, 0);
    RenderTransitionPreview(fade, nullptr, RECT{0, 0, 80, 60}, false);
    EXPECT_EQ(source->pi_PreviewFrame, preview) << "kept until a refresh asks for a new one";
    a->Release();
    b->Release();

    PlayListEntry* clip = builder->Add(0, 5000, 6000, MF_VIDEO);
    EXPECT_FALSE(RenderTransitionPreview(clip, nullptr, RECT{0, 0, 80, 60}, false)) << "no plug-in source";

    // The preview goes with its source project.
    builder.reset();
    // The extra reference keeps the frame alive past its project. A count of 0 on release then
    // proves that the project gave up its own.
    preview->AddRef();
    DeleteProjekt(source);
    // Keeps TearDown from deleting the project a second time.
    source = nullptr;
    EXPECT_EQ(preview->Release(), 0u);
}

TEST_F(TransitionPreviewTest, ThePreviewModePlaysTheTransitionWithItsNeighboursAndRestores)
{
    PlayListEntry* fade = Transition();
    ProjektInfo* vip = builder->vip;
    // A range unlike the preview's, so that restoring it can be seen.
    vip->RangeInfo.ri_Left = 100;
    vip->RangeInfo.ri_Right = 200;
    // Cleared explicitly, so that track 3 is the one track that must come back muted.
    for (int t = 0; t < 3; ++t)
        builder->Track(t)->si_Flags &= ~SI_MUTED;
    builder->Track(3)->si_Flags |= SI_MUTED; // an empty track left out before

    ASSERT_TRUE(EnterTransitionPreviewMode(fade, vip));
    EXPECT_TRUE(IsTransitionPreviewModeOn());
    EXPECT_EQ(GetTransitionPreviewProject(), vip);
    EXPECT_EQ(vip->RangeInfo.ri_Left, 500); // half a second (500 samples) around it
    EXPECT_EQ(vip->RangeInfo.ri_Right, 3500);
    EXPECT_TRUE(fade->ple_Flags3 & PLE3_PREVIEW);
    int marked = 0;
    for (SampleInfo* track : TracksOf(vip)) {
        // The tracks of the marked objects are muted as well, so the mute does not tell what takes
        // part in the preview; the object flag does.
        EXPECT_TRUE(track->si_Flags & SI_MUTED);
        for (PlayListEntry* o : ObjectsOf(track))
            marked += (o->ple_Flags3 & PLE3_PREVIEW) != 0;
    }
    EXPECT_EQ(marked, 3) << "the fade and the clips under and over it";
    // The refused second call must not save the preview range over the original, or 100 and 200
    // would not come back below.
    EXPECT_FALSE(EnterTransitionPreviewMode(fade, vip)) << "once on, entering again stops and locates";

    LeaveTransitionPreviewMode(vip);
    EXPECT_FALSE(IsTransitionPreviewModeOn());
    EXPECT_EQ(GetTransitionPreviewProject(), nullptr);
    EXPECT_EQ(vip->RangeInfo.ri_Left, 100);
    EXPECT_EQ(vip->RangeInfo.ri_Right, 200);
    EXPECT_TRUE(builder->Track(3)->si_Flags & SI_MUTED);
    // The bit that remembers the earlier mute state has to go as well.
    EXPECT_FALSE(builder->Track(1)->si_Flags & (SI_MUTED | SI_TRACK_PREVIEW_KEPT));
    for (SampleInfo* track : TracksOf(vip))
        for (PlayListEntry* o : ObjectsOf(track))
            EXPECT_FALSE(o->ple_Flags3 & PLE3_PREVIEW);
    EXPECT_FALSE(EnterTransitionPreviewMode(nullptr, vip));
}

} // namespace
