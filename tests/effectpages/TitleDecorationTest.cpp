// A real title decoration, a ".tfx" written by the program's group writer,
// inserted over a host, found, measured and removed again.
#include "TitleFilesFixture.h"

#include "editing/TrackInsertion.h"
#include "effectpages/Decorations.h"
#include "model/ObjectMoves.h"
#include "model/Undo.h"

#include <gtest/gtest.h>

namespace {

// One second at the 48000 samples a second that the fixture sets in pi_Periods, so the positions
// below are whole seconds only at that rate.
constexpr int32_t kSecondSamples = 48000;

} // namespace

class TitleDecoration : public TitleFilesFixture {
protected:
    void SetUp() override
    {
        // The base goes first because it creates builder and writes the standard title preset.
        TitleFilesFixture::SetUp();
        // Room for the title's group below the title track.
        ASSERT_NE(InsertTracks(builder->vip, INSERT_TRACKS_APPEND, 2), nullptr);
        // The host covers samples 48000 to 144000. Its start is not 0, so members left at the
        // file's own start of 0 would fail the range checks.
        host = builder->Add(0, kSecondSamples, 3 * kSecondSamples);
    }

    PlayListEntry* host = nullptr;
};

TEST_F(TitleDecoration, ARealTfxMakesALinkedTitleWithItsPictureOverTheHost)
{
    const std::string file = WriteTitleDecoration(titles + "/Compleanno.tfx", "Buon compleanno");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(InsertTitleDecoration(host, builder->vip, file, -1, -1, false));
    ASSERT_TRUE(HasTitleDecoration(host, builder->vip));
    const std::vector<PlayListEntry*> members = FindTitleDecorationMembers(host, builder->vip);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(GetTitleDecorationFile(host, builder->vip), file);
    PlayListEntry* position = FindTitlePositionMember(host, builder->vip);
    ASSERT_NE(position, nullptr);
    EXPECT_FALSE(ObjectMediaFlags(position) & MF_TITLE) << "the picture places the decoration";
    // The order of the two members is not relied on: the title is whichever one is not the
    // position member.
    PlayListEntry* title = members[0] == position ? members[1] : members[0];
    // The writer puts the title on track 1 and the picture on track 2, so the picture must again
    // lie one track below.
    EXPECT_EQ(GetTrackIndexOfObject(builder->vip, position), GetTrackIndexOfObject(builder->vip, title) + 1)
        << "the group keeps its layout";
    for (PlayListEntry* o : members) {
        EXPECT_GT(GetTrackIndexOfObject(builder->vip, o), 0) << "below the host";
        EXPECT_GE(o->ple_StartZeit, host->ple_StartZeit);
        EXPECT_LE(o->ple_EndZeit, host->ple_EndZeit);
    }
    EXPECT_DOUBLE_EQ(GetTitleDecorationRelativeStart(host, builder->vip), 0.0);
    // The file's leader gave the new title its look and left: once.
    ExpectMediaHeldByItsObjects(builder->vip);

    // Counted after the insertion, so only the undo step of the removal is measured.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    EXPECT_TRUE(RemoveTitleDecoration(host, builder->vip));
    EXPECT_FALSE(HasTitleDecoration(host, builder->vip));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    for (PlayListEntry* o : ObjectsOf(builder->Track(1)))
        EXPECT_EQ(o->ple_LinkId, 0) << "no member left";
    // Objects in the undo copies count as users too, so media may stay held after the removal.
    ExpectMediaHeldByItsObjects(builder->vip);
}
