// The movie effect settings apart from their pages: the range spanning the
// movie while they are open, Cancel going back to the arrangement as it was,
// the slider's positions and the transport through the shuttle handler.
#include "EffectPagesFixture.h"
#include "ShuttleScope.h"

#include "effectpages/MasterEffects.h"
#include "listeners/ViewServices.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/Markers.h"
#include "model/Undo.h"
#include "platform/user/Timer.h"
#include "transport/ShuttleHandler.h"
#include "views/RangeCursor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Exercises the slider mapping, the range keeper, the undo mark, the dialog session and the
// transport on an arrangement whose object lies from 48000 to 96000, which is where the expected
// figures come from. Reverting, undoing or a finished session can replace the objects, so the
// checks after them fetch the object again through FirstObject instead of using the fixture's
// pointer. The derived fixture adds a shuttle scope for the transport tests. The last test needs
// no arrangement and hands two bitmaps from the build to a script.
class MasterEffectsTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        // Far longer than the last object's end at 96000, so a position computed from this size
        // instead of from the objects would fail the slider tests.
        builder->vip->pi_Size = 200000;
    }
    // The first object of the first track (undo copies replace the objects).
    PlayListEntry* FirstObject() const
    {
        return FirstEntry<PlayListEntry>(
            &FirstEntry<SampleInfo>(&builder->vip->pi_SampleInfoList)->si_PlayListEntryList);
    }
    void SetEffect(PlayListEntry* o, int32_t id, int32_t value)
    {
        SFXSetActive(o, id);
        SFXSetValue(o, id, value, false);
    }
};

TEST_F(MasterEffectsTest, SliderValuesMapOntoTheArrangementBeforeItsEnd)
{
    builder->Add(1, 0, 20000);
    const int32_t last = 96000 - 1; // the arrangement ends with the object at 96000
    // Half the slider gives half of 96000: 500 of 0 to 1000 and 150 of 100 to 200 both land on
    // 48000. The top would give 96000 and is held at 95999, values outside the slider's range are
    // clamped to its ends, and an empty or reversed range gives 0.
    const struct {
        int value, minimum, maximum;
        int32_t position;
    } cases[] = {{0, 0, 1000, 0},  {1000, 0, 1000, last},  {500, 0, 1000, 48000}, {2000, 0, 1000, last},
                 {-5, 0, 1000, 0}, {150, 100, 200, 48000}, {10, 10, 10, 0},       {5, 10, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SliderValueToPosition(builder->vip, c.value, c.minimum, c.maximum), c.position)
            << c.value << " " << c.minimum << " " << c.maximum;
}

TEST_F(MasterEffectsTest, TheRangeSpansTheMovieUntilRestored)
{
    ProjektInfo* vip = builder->vip;
    ASSERT_NE(SetCursorEntry(vip, "start", MARKER_START, 52000, 0), nullptr);
    ASSERT_NE(SetCursorEntry(vip, "end", MARKER_END, 68000, 0), nullptr);
    // Moved, the cursors carry the range along.
    MoveCursorEntry(vip, FindCursorEntry(vip, MARKER_START, nullptr), 52000, -1, 0, nullptr);
    MoveCursorEntry(vip, FindCursorEntry(vip, MARKER_END, nullptr), 68000, -1, 0, nullptr);
    // Returns copies and looks the markers up at each call, so the values kept in before don't
    // follow later moves.
    const auto range = [&] {
        return std::vector<int32_t>{vip->RangeInfo.ri_Left, vip->RangeInfo.ri_Right,
                                    FindCursorEntry(vip, MARKER_START, nullptr)->mle_StartSample,
                                    FindCursorEntry(vip, MARKER_END, nullptr)->mle_StartSample};
    };
    const std::vector<int32_t> before = range();

    MovieRangeKeeper keeper;
    keeper.SaveAndSpanMovie(vip);
    EXPECT_EQ(range(), (std::vector<int32_t>{48000, 96000, 48000, 96000}));
    SetPlayCursorPos(vip, 70000, -1, 0); // playing moves it
    keeper.Restore(vip);
    EXPECT_EQ(range(), before);
    // Shows that the markers really stood at 52000 and 68000, so the comparison above can't pass
    // on a range that was never set.
    EXPECT_EQ(before[2], 52000);
    EXPECT_EQ(before[3], 68000);
}

TEST_F(MasterEffectsTest, CancelBringsBackEveryObjectAsAtOpening)
{
    PlayListEntry* other = builder->Add(1, 0, 20000);
    SetEffect(object, RFX_BRIGHTNESS, 1000);
    // This copy holds brightness 1000 but no contrast, so a revert that merely went back to it
    // would lose the 77 set next.
    CreateUndoProjekt(builder->vip);
    SetEffect(object, RFX_CONTRAST, 77); // after the newest undo copy: still what the user sees
    {
        MasterEffectsUndoMark mark(builder->vip);
        SetEffect(object, RFX_BRIGHTNESS, -5000);
        SetEffect(other, 84, 1); // the TV size tab switches anti-cropping on other objects
        AddCurvePointById(object, RFX_BLUR, 0, 300, 0, -1.0, true);
        mark.Revert();
    }
    PlayListEntry* first = FirstObject();
    EXPECT_EQ(first->ple_FXValues[RFX_BRIGHTNESS], 1000);
    EXPECT_EQ(first->ple_FXValues[RFX_CONTRAST], 77);
    EXPECT_EQ(GetRubberCurve(first, RFX_BLUR, false), nullptr);
    // The other object is the first one on the second track; its old pointer may be stale after
    // the revert.
    PlayListEntry* second = FirstEntry<PlayListEntry>(
        &NextEntry(FirstEntry<SampleInfo>(&builder->vip->pi_SampleInfoList))->si_PlayListEntryList);
    EXPECT_FALSE(SFXIsActive(second, 84, 0));
}

TEST_F(MasterEffectsTest, TheSessionKeepsOrDropsWhatTheDialogDid)
{
    PlayListEntry* master = builder->Add(1, 0, 96000);
    SetEffect(object, RFX_BRIGHTNESS, 1000);
    // Static so that the lambda can count without a capture, and set to 0 because it outlives a
    // single run of the test.
    static int redraws = 0;
    redraws = 0;
    GetViewServices().RedrawDirtyTracks = [](ProjektInfo*) { ++redraws; };
    int runs = 0;
    // Makes a replacement for the dialog that changes the object and returns the button. The
    // button is captured by value because it is gone once this outer lambda returns. The value
    // written tells the runs apart: 2001, then 2002.
    const auto dialog = [&](int button) {
        return [&, button] {
            ++runs;
            SetEffect(FirstObject(), RFX_BRIGHTNESS, 2000 + runs);
            return button;
        };
    };
    RunMasterEffectsSession(builder->vip, master, dialog(IDCANCEL));
    EXPECT_EQ(FirstObject()->ple_FXValues[RFX_BRIGHTNESS], 1000);
    RunMasterEffectsSession(builder->vip, master, dialog(IDOK));
    EXPECT_EQ(FirstObject()->ple_FXValues[RFX_BRIGHTNESS], 2002);
    // One redraw for each session, the cancelled one included.
    EXPECT_EQ(redraws, 2);
    // Without an arrangement or a master object the dialog isn't run, so runs stays at 2.
    RunMasterEffectsSession(nullptr, master, dialog(IDOK));
    RunMasterEffectsSession(builder->vip, nullptr, dialog(IDOK));
    EXPECT_EQ(runs, 2);
    // The services are shared beyond this test, so the counter must not stay installed.
    GetViewServices().RedrawDirtyTracks = nullptr;
}

TEST_F(MasterEffectsTest, OkMakesTheSessionOneUndoStep)
{
    SetEffect(object, RFX_BRIGHTNESS, 1000);
    // Taken after brightness was set to 1000, so that value is what one undo must return to,
    // dropping both later changes together.
    MasterEffectsUndoMark mark(builder->vip);
    SetEffect(object, RFX_BRIGHTNESS, 2000);
    SetEffect(object, RFX_SATURATION, 3000);
    mark.Commit();
    EXPECT_EQ(FirstObject()->ple_FXValues[RFX_BRIGHTNESS], 2000);
    UndoProjekt(builder->vip);
    EXPECT_EQ(FirstObject()->ple_FXValues[RFX_BRIGHTNESS], 1000);
    EXPECT_FALSE(SFXIsActive(FirstObject(), RFX_SATURATION, 0));
}

class MasterTransportTest : public MasterEffectsTest {
protected:
    void SetUp() override
    {
        MasterEffectsTest::SetUp();
        shuttle = std::make_unique<ShuttleScope>(builder->vip);
    }
    void TearDown() override
    {
        // The scope was built on the fixture's arrangement, so it goes first, in the reverse order
        // of SetUp.
        shuttle.reset();
        MasterEffectsTest::TearDown();
    }
    std::unique_ptr<ShuttleScope> shuttle;
};

TEST_F(MasterTransportTest, TheSliderDragsTheShuttleAndLetsGo)
{
    MasterEffectTransport transport(builder->vip);
    // Hides the fixture's member of the same name: from here on shuttle is the handler that the
    // transport drives.
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    transport.PressSlider();
    ASSERT_TRUE(shuttle.IsActive());
    EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_SLIDER);
    EXPECT_EQ(shuttle.GetSpeed(), 0.0);
    transport.SlideTo(1000, 0, 1000);
    EXPECT_EQ(transport.SliderPosition(), 96000 - 1); // never beyond the end
    transport.SlideTo(250, 0, 1000);
    // A quarter of 96000. At 48000 samples a second this is 12.5 frames, and the time text drops
    // the half frame.
    EXPECT_EQ(transport.SliderPosition(), 24000);
    EXPECT_EQ(transport.TimeText(), "00:00:00:12"); // half a second at 25 frames
    transport.ReleaseForward();                     // not the running action: nothing ends
    EXPECT_TRUE(shuttle.IsActive());
    transport.ReleaseSlider();
    EXPECT_FALSE(shuttle.IsActive());
    EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_NONE);
}

TEST_F(MasterTransportTest, TheButtonsShuttleAtTwiceTheSpeedEitherWay)
{
    MasterEffectTransport transport(builder->vip);
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    transport.PressForward();
    EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_FORWARD);
    EXPECT_EQ(shuttle.GetSpeed(), 2.0);
    transport.PressRewind(); // ends the forward run first
    EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_REWIND);
    EXPECT_EQ(shuttle.GetSpeed(), -2.0);
    // Rewind is the running action now, so this release ends the shuttle although forward was
    // never released.
    transport.ReleaseRewind();
    EXPECT_FALSE(shuttle.IsActive());
}

TEST(MasterTestPicturesTest, TheBuildDrawsTheTvSizePictures)
{
    // Resolves the running test program's own path, so the bitmaps are found whatever the working
    // directory is.
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto checked = tev::test::RunPythonScript(
        "effectpages/check_tv_pictures.py",
        {(folder / "Bitmaps/AntiCropping.bmp").string(), (folder / "_Content/Default/OrvexQuorbel.bmp").string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

} // namespace
