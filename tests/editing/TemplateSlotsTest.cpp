/*
 * Fills the place holder slots of a template project with sound and picture files and checks what
 * happens to the slot and to the objects around it. Template builds a slot with an object behind
 * it, and Fill loads a file into a clip project and puts its content into the slot. The kind of
 * the slot decides whether the material is cut to the slot or the slot takes the material's
 * length. Expected positions follow from the slot, 1000 to 6000, and a sound of 11025 frames.
 */
#include "EditingFixture.h"

#include "editing/TemplateSlots.h"
#include "editing/VirtClip.h"

#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "projectfiles/ProjectLoader.h"
#include "video/ObjectGeometry.h"
#include "listeners/PictureServices.h"

namespace editing {
namespace {

class TemplateSlotsTest : public EditingTest {
protected:
    // A template whose track 0 holds one slot member [1000, 6000) of the
    // kind, and an object behind it at [7000, 8000).
    PlayListEntry* Template(ArrangementBuilder& b, int32_t kind, bool withTemplateObject = true)
    {
        b.vip->pi_Periods = 44100;
        b.vip->pi_VideoFlags |= TEMPLATE_ARRANGEMENT;
        PlayListEntry* member = b.Add(0, 1000, 6000);
        member->ple_PlaceHolder = NewPlaceHolderRecord();
        member->ple_PlaceHolder->ph_Kind = kind;
        b.Add(0, 7000, 8000);
        // The template object is made from the member as it is now. A test that still wants to set
        // an aspect ratio or fades passes false and adds it afterwards.
        if (withTemplateObject) {
            EXPECT_EQ(AddSlotTemplateObject(b.vip, member), S_OK);
        }
        return member;
    }
    HRESULT Fill(ArrangementBuilder& b, PlayListEntry* member, CVirtClip& clip)
    {
        // The clip gets its model project before a file is added. With -1 for both limits the
        // whole file comes in, as the length of 11025 in the tests shows.
        clip.SetModelProjekt(b.vip);
        EXPECT_EQ(clip.AddFile(AddFileInfo{wav, -1, -1}, 0, 0, 0), S_OK);
        const HRESULT r = clip.ReplaceSlot(member, b.Track(0), b.vip, ADDF_NO_LENGTH_QUESTION);
        clip.Release();
        return r;
    }
    void SetUp() override
    {
        EditingTest::SetUp();
        wav = Tone("fill.wav", 44100, 2, 0.25); // 11025 frames
    }
    std::string wav;
};

TEST_F(TemplateSlotsTest, MaterialIsCutToASlotOfTheFirstKind)
{
    ArrangementBuilder b(2);
    PlayListEntry* member = Template(b, PLACE_HOLDER_MATERIAL_TO_SLOT);
    // Noted before the fill, because the slot holds another object afterwards, which must carry
    // the same id.
    const int32_t id = member->ple_PlaceHolder->ph_Id;
    CVirtClip clip;
    ASSERT_EQ(Fill(b, member, clip), S_OK);
    const std::vector<ObjectRow> rows = Rows(b.vip);
    ASSERT_EQ(rows.size(), 2u);
    // The slot keeps its 5000 samples, so the material is used from 0 to 5000 and the object
    // behind stays at 7000.
    EXPECT_EQ(rows[0], ObjectRow(0, 1000, 6000, 0, 5000));
    EXPECT_EQ(std::get<1>(rows[1]), 7000);
    PlayListEntry* filled = GetFirstTrackObject(b.Track(0));
    ASSERT_NE(filled->ple_PlaceHolder, nullptr);
    EXPECT_EQ(filled->ple_PlaceHolder->ph_Id, id);
    EXPECT_TRUE(filled->ple_PlaceHolder->ph_Word & PLACE_HOLDER_FILLED);
    EXPECT_EQ(SampleBase->sb_PLProjektCount, 1); // the clip is closed
}

TEST_F(TemplateSlotsTest, RemovingTheOnlyMaterialBringsTheTemplatePlaceHolderBack)
{
    ArrangementBuilder b(2);
    PlayListEntry* member = Template(b, PLACE_HOLDER_MATERIAL_TO_SLOT);
    CVirtClip clip;
    ASSERT_EQ(Fill(b, member, clip), S_OK);
    PlayListEntry* filled = GetFirstTrackObject(b.Track(0));
    // The filling was the slot's only one, so the slot comes back empty with its old ends and
    // without the filled mark.
    RemoveObjectFromTemplate(filled);
    const std::vector<ObjectRow> rows = Rows(b.vip);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<1>(rows[0]), 1000);
    EXPECT_EQ(std::get<2>(rows[0]), 6000);
    PlayListEntry* back = GetFirstTrackObject(b.Track(0));
    ASSERT_NE(back->ple_PlaceHolder, nullptr);
    EXPECT_FALSE(back->ple_PlaceHolder->ph_Word & PLACE_HOLDER_FILLED);
}

TEST_F(TemplateSlotsTest, ASlotOfTheSecondKindTakesTheMaterialsLengthAndMovesWhatFollows)
{
    ArrangementBuilder b(2);
    PlayListEntry* member = Template(b, PLACE_HOLDER_SLOT_TO_MATERIAL);
    CVirtClip clip;
    ASSERT_EQ(Fill(b, member, clip), S_OK);
    // The slot now ends at 1000 + 11025 = 12025. It has grown by 6025, and the object behind moves
    // by as much, from 7000 to 13025.
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 1000, 12025, 0, 11025}, {0, 13025, 14025, 0, 1000}}));
}

TEST_F(TemplateSlotsTest, RemovingOneOfTwoFillingsKeepsTheOtherWithoutThePlaceHolder)
{
    ArrangementBuilder b(2);
    PlayListEntry* member = Template(b, PLACE_HOLDER_SLOT_TO_MATERIAL);
    CVirtClip clip;
    ASSERT_EQ(Fill(b, member, clip), S_OK);
    PlayListEntry* first = GetFirstTrackObject(b.Track(0));
    CVirtClip behind;
    behind.SetModelProjekt(b.vip);
    ASSERT_EQ(behind.AddFile(AddFileInfo{wav, -1, -1}, 0, 0, 0), S_OK);
    // ADDF_BEHIND_SLOT adds the material after the first filling instead of replacing it: 12025 +
    // 11025 = 23050, and the follower moves on from 13025 to 24050.
    ASSERT_EQ(behind.ReplaceSlot(first, b.Track(0), b.vip, ADDF_NO_LENGTH_QUESTION | ADDF_BEHIND_SLOT), S_OK);
    behind.Release();
    ASSERT_EQ(Rows(b.vip), (std::vector<ObjectRow>{
                               {0, 1000, 12025, 0, 11025}, {0, 12025, 23050, 0, 11025}, {0, 24050, 25050, 0, 1000}}));
    RemoveObjectFromTemplate(NextEntry(GetFirstTrackObject(b.Track(0))));
    // With the second filling gone the follower moves back by its 11025 samples, and no empty
    // place holder appears, because the slot is still filled.
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 1000, 12025, 0, 11025}, {0, 13025, 14025, 0, 1000}}));
    EXPECT_TRUE(GetFirstTrackObject(b.Track(0))->ple_PlaceHolder->ph_Word & PLACE_HOLDER_FILLED);
}

TEST_F(TemplateSlotsTest, ParkedObjectsBesideTheTemplateMemberFollowTheSlotsNewEnds)
{
    ArrangementBuilder b(2);
    PlayListEntry* member = Template(b, PLACE_HOLDER_SLOT_TO_MATERIAL);
    // Begins exactly at the slot's end, where longer material would cover it.
    PlayListEntry* parked = b.Add(0, 6000, 6500);
    parked->ple_Flags2 |= PLE2_PARKED;
    // Kept so that the object can be recognised by its id after the fill, whatever entry it is
    // found in.
    const int64_t parkedId = parked->ple_ID;
    CVirtClip clip;
    ASSERT_EQ(Fill(b, member, clip), S_OK);
    // The slot grows by 6025 and what follows it moves on; the parked object
    // stays right behind the slot instead of being covered by the material.
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{
                               {0, 1000, 12025, 0, 11025}, {0, 12025, 12525, 0, 500}, {0, 13025, 14025, 0, 1000}}));
    PlayListEntry* second = NextEntry(GetFirstTrackObject(b.Track(0)));
    EXPECT_EQ(second->ple_ID, parkedId);
    EXPECT_TRUE(IsParkedObject(second));
}

TEST_F(TemplateSlotsTest, PicturesTakeTheSlotsAspectAndTheTemplatesFades)
{
    ArrangementBuilder b(2);
    PlayListEntry* member = Template(b, PLACE_HOLDER_MATERIAL_TO_SLOT, false);
    member->ple_PlaceHolder->ph_AspectRatio[0] = 1;
    member->ple_PlaceHolder->ph_AspectRatio[1] = 1;
    member->ple_StartOffset = 300;
    member->ple_EndOffset = 400;
    // Added only now, so that the template object carries the aspect ratio and the fades set
    // above.
    ASSERT_EQ(AddSlotTemplateObject(b.vip, member), S_OK);
    const std::string png = dir / "media/still.png";
    ASSERT_TRUE(
        loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", png}));
    // The picture loader of the video engine is stood in for by a project of
    // one picture sample; the picture itself comes from the file.
    GetPictureServices().LoadPictureProjekt = [](const char* path, ProjektInfo* parent, double, DWORD) {
        return MediaStandInProjekt(path, MF_PICTURE, 1, parent);
    };
    CVirtClip clip;
    clip.SetModelProjekt(b.vip);
    const HRESULT added = clip.AddFile(AddFileInfo{png, -1, -1}, 0, 0, 0);
    // Cleared before the result is asserted, so that a failure does not leave the hook behind for
    // other tests.
    GetPictureServices().LoadPictureProjekt = nullptr;
    ASSERT_EQ(added, S_OK);
    ASSERT_EQ(clip.ReplaceSlot(member, b.Track(0), b.vip, ADDF_NO_LENGTH_QUESTION), S_OK);
    clip.Release();
    PlayListEntry* filled = GetFirstTrackObject(b.Track(0));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->ple_StartZeit, 1000);
    const RECT visible = GetObjectDestRect(filled, 0, SIZE{0, 0}, 0);
    // The 64 x 48 picture is cut to the 1:1 of the slot: 48 wide, with (64 - 48) / 2 = 8 taken off
    // on each side.
    EXPECT_EQ(visible.right - visible.left, 48); // 4:3 cropped to 1:1, centred
    EXPECT_EQ(visible.left, 8);
    EXPECT_EQ(visible.bottom - visible.top, 48);
    EXPECT_EQ(filled->ple_StartOffset, 300);
    // The end fade belongs to the end of the slot, so it is looked for on the slot's last member,
    // which need not be the first one.
    EXPECT_EQ(LastSlotMember(filled)->ple_EndOffset, 400);
    EXPECT_EQ(ApplySlotAspectToClip(nullptr, b.Add(1, 0, 10)), E_INVALIDARG);
}

TEST_F(TemplateSlotsTest, MissingTemplateObjectLeavesTheSlotAndAnObjectWithoutRecordIsRefused)
{
    ArrangementBuilder b(2);
    PlayListEntry* member = Template(b, PLACE_HOLDER_MATERIAL_TO_SLOT, false);
    CVirtClip clip;
    // The slot has no template object, so the replacement fails, and both objects must still be
    // there afterwards.
    EXPECT_EQ(Fill(b, member, clip), E_UNEXPECTED);
    EXPECT_EQ(Rows(b.vip).size(), 2u);
    // An object without a place holder record is no slot, which has an error code of its own.
    EXPECT_EQ(clip.ReplaceSlot(b.Add(1, 0, 10), b.Track(1), b.vip, 0), E_NO_PLACE_HOLDER);
    clip.Close();
}

} // namespace
} // namespace editing
