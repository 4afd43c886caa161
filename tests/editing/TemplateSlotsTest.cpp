#include "EditingFixture.h"

#include "editing/TemplateSlots.h"
#include "editing/VirtClip.h"

#include "model/PlayListEntry.h"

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
        if (withTemplateObject) {
            EXPECT_EQ(AddSlotTemplateObject(b.vip, member), S_OK);
        }
        return member;
    }
    HRESULT Fill(ArrangementBuilder& b, PlayListEntry* member, CVirtClip& clip)
    {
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
    const int32_t id = member->ple_PlaceHolder->ph_Id;
    CVirtClip clip;
    ASSERT_EQ(Fill(b, member, clip), S_OK);
    const std::vector<ObjectRow> rows = Rows(b.vip);
    ASSERT_EQ(rows.size(), 2u);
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
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 1000, 12025, 0, 11025}, {0, 13025, 14025, 0, 1000}}));
}

TEST_F(TemplateSlotsTest, MissingTemplateObjectLeavesTheSlotAndAnObjectWithoutRecordIsRefused)
{
    ArrangementBuilder b(2);
    PlayListEntry* member = Template(b, PLACE_HOLDER_MATERIAL_TO_SLOT, false);
    CVirtClip clip;
    EXPECT_EQ(Fill(b, member, clip), E_UNEXPECTED);
    EXPECT_EQ(Rows(b.vip).size(), 2u);
    EXPECT_EQ(clip.ReplaceSlot(b.Add(1, 0, 10), b.Track(1), b.vip, 0), E_NO_PLACE_HOLDER);
    clip.Close();
}

} // namespace
} // namespace editing
