// The sound of an object shifted against its picture by whole frames: the
// material slides inside the object by the samples of the frames (1920 at
// 25 frames and 48000 samples a second), and a reset takes back exactly the
// dialog's total.
#include "EditingFixture.h"

#include "DialogScripts.h"
#include "InstalledSkin.h"

#include "editing/AudioVideoOffset.h"
#include "editing/WaveProjektObjects.h"

#include "audio/SampleBase.h"
#include "listeners/ModelServices.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/user/Input.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace editing {
namespace {

using ScriptedOffset = Scripted<CAudioVideoOffset>;

class AudioVideoOffsetTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        built = std::make_unique<ArrangementBuilder>(2);
        vip = built->vip;
        vip->pi_Periods = 48000;
        vip->pi_FrameRate = 25.0;
        SampleBase->sb_CurrentWaveProjekt = FilledWaveProjekt("voice.wav", 480000, 2);
        object = CreateObjectsFromWaveProjekt(vip, 0, 0, WaveObjectStyle{});
        ASSERT_NE(object, nullptr);
        // The object starts inside its material, so it can slide both ways.
        ShiftAudioByFrames(vip, object, 50, false, false);
        object->ple_AVOffset = 0;
        start = object->ple_StartSample;
        CreateUndoProjekt(vip);
    }
    void TearDown() override
    {
        built.reset();
        EditingTest::TearDown();
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* vip = nullptr;
    PlayListEntry* object = nullptr;
    int64_t start = 0;
};

TEST_F(AudioVideoOffsetTest, FramesSlideTheMaterialAndAResetTakesBackTheTotal)
{
    ASSERT_EQ(start, 96000);
    const int32_t snapshots = vip->pi_UndoPICount;
    ShiftAudioByFrames(vip, object, 1, false, false);
    EXPECT_EQ(object->ple_StartSample, start + 1920);
    EXPECT_EQ(object->ple_AVOffset, 1920);
    EXPECT_EQ(vip->pi_UndoPICount, snapshots + 1);
    ShiftAudioByFrames(vip, object, 5, false, false);
    ShiftAudioByFrames(vip, object, -1, false, false);
    EXPECT_EQ(object->ple_StartSample, start + 5 * 1920);
    ShiftAudioByFrames(vip, object, 0, true, false);
    EXPECT_EQ(object->ple_StartSample, start);
    EXPECT_EQ(object->ple_AVOffset, 0);
    // Reset first: the new shift counts alone.
    ShiftAudioByFrames(vip, object, 2, false, false);
    ShiftAudioByFrames(vip, object, -3, false, true);
    EXPECT_EQ(object->ple_StartSample, start - 3 * 1920);
    EXPECT_EQ(object->ple_AVOffset, -3 * 1920);
}

TEST_F(AudioVideoOffsetTest, ASelectedVideoBringsTheSoundAlignedOnTheNextTrack)
{
    ArrangementBuilder movie(2, false);
    PlayListEntry* video = movie.Add(0, 1000, 5000, MF_VIDEO, 1);
    PlayListEntry* sound = movie.Add(1, 1000, 5000, MF_WAVEFILE, 1);
    EXPECT_EQ(FindOffsetObject(movie.vip), nullptr);
    video->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(FindOffsetObject(movie.vip), sound);
    video->ple_Flags &= ~PLE_SELECTED;
    sound->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(FindOffsetObject(movie.vip), sound);
    EXPECT_EQ(GetModelServices().GetAudioVideoOffsetObject(movie.vip), sound) << "the document's entry";
}

// The dialog driven with mouse clicks on its buttons: the edit counts the
// frames, "Resetta" returns the material, OK keeps the shifts and Cancel
// puts the arrangement back with its undo position.
class AudioVideoOffsetDialogTest : public AudioVideoOffsetTest {
protected:
    void SetUp() override
    {
        AudioVideoOffsetTest::SetUp();
        skin = std::make_unique<InstalledSkin>(dir.Path() / "skin");
    }
    void TearDown() override
    {
        skin.reset();
        AudioVideoOffsetTest::TearDown();
    }
    static void Click(CWnd& dialog, int id)
    {
        CRect r;
        dialog.GetDlgItem(id)->GetWindowRect(&r);
        const CPoint centre = r.CenterPoint();
        InjectMouseButton(MouseButton::Left, true, centre.x, centre.y);
        InjectMouseButton(MouseButton::Left, false, centre.x, centre.y);
        Pump();
    }
    static std::string Total(CWnd& dialog)
    {
        CString text;
        dialog.GetDlgItemText(IDC_AV_OFFSET_TOTAL, text);
        return text.GetString();
    }
    // The undo copies put new objects in place of the old.
    static PlayListEntry* FirstObjectOf(ProjektInfo* p)
    {
        for (SampleInfo* t : TracksOf(p))
            for (PlayListEntry* o : ObjectsOf(t))
                return o;
        return nullptr;
    }
    // Runs the dialog over the object; the script ends it.
    INT_PTR Run(std::function<void(ScriptedOffset&)> script)
    {
        ScriptedOffset dialog(vip, object);
        dialog.script = std::move(script);
        return dialog.DoModal();
    }

    std::unique_ptr<InstalledSkin> skin;
};

TEST_F(AudioVideoOffsetDialogTest, TheButtonsShiftByFramesAndResettaReturnsTheMaterial)
{
    const int32_t snapshots = vip->pi_UndoPICount;
    std::vector<std::pair<int64_t, std::string>> seen;
    const INT_PTR result = Run([&](ScriptedOffset& d) {
        seen.emplace_back(object->ple_StartSample, Total(d));
        for (int id : {IDC_AV_OFFSET_FORWARD_1, IDC_AV_OFFSET_FORWARD_5, IDC_AV_OFFSET_BACK_1, IDC_AV_OFFSET_BACK_5,
                       IDC_AV_OFFSET_BACK_5, IDC_AV_OFFSET_RESET}) {
            Click(d, id);
            seen.emplace_back(object->ple_StartSample, Total(d));
        }
        Screenshot(d.m_hWnd, "audio-video-offset");
        Click(d, IDC_AV_OFFSET_FORWARD_1);
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const std::vector<std::pair<int64_t, std::string>> expected = {
        {start, "0"},
        {start + 1920, "1"},
        {start + 6 * 1920, "6"},
        {start + 5 * 1920, "5"},
        {start, "0"},
        {start - 5 * 1920, "-5"},
        {start, "0"},
    };
    EXPECT_EQ(seen, expected);
    // OK keeps the last shift as one undo step.
    EXPECT_EQ(object->ple_StartSample, start + 1920);
    EXPECT_EQ(object->ple_AVOffset, 1920);
    EXPECT_EQ(vip->pi_UndoPICount, snapshots + 1);
    EXPECT_EQ(vip->pi_UndoIndex, 0);
}

TEST_F(AudioVideoOffsetDialogTest, CancelPutsTheArrangementBackWithItsUndoPosition)
{
    const int32_t snapshots = vip->pi_UndoPICount;
    ProjektInfo* current = GetCurrentUndoProjekt(vip);
    int32_t during = 0;
    const INT_PTR result = Run([&](ScriptedOffset& d) {
        Click(d, IDC_AV_OFFSET_FORWARD_5);
        Click(d, IDC_AV_OFFSET_BACK_1);
        during = vip->pi_UndoPICount;
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(during, snapshots + 2);
    PlayListEntry* restored = FirstObjectOf(vip);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->ple_StartSample, start);
    EXPECT_EQ(restored->ple_AVOffset, 0);
    EXPECT_EQ(vip->pi_UndoPICount, snapshots);
    EXPECT_EQ(GetCurrentUndoProjekt(vip), current);
}

} // namespace
} // namespace editing
