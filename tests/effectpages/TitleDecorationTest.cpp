// A real title decoration: a ".tfx" written by the program's group writer,
// a title led group with a picture below it, inserted over a host, found,
// measured and removed again.
#include "TitleFilesFixture.h"

#include "editing/AddFile.h"
#include "editing/TrackInsertion.h"
#include "editing/WaveProjektObjects.h"
#include "effectpages/Decorations.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ProjectReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The objects of the arrangement and of its undo copies that play the media.
int32_t ObjectsUsing(ProjektInfo* arrangement, const SampleInfo* media)
{
    int32_t users = 0;
    auto count = [&](ProjektInfo* p) {
        for (SampleInfo* t : TracksOf(p))
            for (PlayListEntry* o : ObjectsOf(t))
                users += o->ple_SI == media;
    };
    count(arrangement);
    for (auto* copy = FirstEntry<ProjektInfo>(&arrangement->pi_UndoPIList); copy; copy = NextEntry(copy))
        count(copy);
    return users;
}

// Every loaded media is held by exactly the objects that play it.
void ExpectMediaHeldByItsObjects(ProjektInfo* arrangement)
{
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p)) {
        const SampleInfo* media = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        EXPECT_EQ(media ? media->si_Users : 0, ObjectsUsing(arrangement, media)) << p->pi_FileName;
    }
}

constexpr int32_t kSecond = 48000;

class TitleDecoration : public TitleFilesFixture {
protected:
    void SetUp() override
    {
        TitleFilesFixture::SetUp();
        // Room for the title's group below the title track.
        ASSERT_NE(InsertTracks(builder->vip, INSERT_TRACKS_APPEND, 2), nullptr);
        host = builder->Add(0, kSecond, 3 * kSecond);
    }

    // A title over a picture, one second each, saved as a group led by the
    // title; both leave the arrangement again.
    std::string WriteTitleDecoration(const char* name)
    {
        const std::string png = dir / "media/logo.png";
        const auto made = tev::test::RunCommand({"/usr/bin/python3", "-c",
                                                 "from PIL import Image\nimport sys\n"
                                                 "Image.new('RGB', (64, 48), (20, 90, 200)).save(sys.argv[1])\n",
                                                 png});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        PlayListEntry* title = AddTitleObject(1, 0, kSecond, "Buon compleanno");
        PlayListEntry* logo = AddFileToArrangement(png.c_str(), png.c_str(), 2, 0, builder->vip,
                                                   INSERT_OPTION_UPDATE_END, IsInsertableFileType(40), 0, 0, -1);
        EXPECT_NE(title, nullptr);
        EXPECT_NE(logo, nullptr);
        if (!title || !logo)
            return {};
        std::strcpy(logo->ple_Name, "logo POS");
        logo->ple_EndZeit = logo->ple_TempEndZeit = kSecond;
        for (PlayListEntry* o : {title, logo})
            o->ple_Flags |= PLE_SELECTED;
        title->ple_Flags3 |= PLE3_CURRENT;
        const std::string path = titles + "/" + name;
        HMMIO file = mmioOpen(const_cast<char*>(path.c_str()), nullptr, MMIO_CREATE | MMIO_READWRITE);
        EXPECT_TRUE(SaveSelectedObjectsAsFile(builder->vip, path.c_str(), file, CK_STFX, 0, nullptr));
        mmioClose(file, 0);
        for (PlayListEntry* o : {title, logo})
            RemovePlayListEntry(FindTrackOfObjectInProjekt(builder->vip, o), o);
        return path;
    }

    PlayListEntry* host = nullptr;
};

} // namespace

TEST_F(TitleDecoration, ARealTfxMakesALinkedTitleWithItsPictureOverTheHost)
{
    const std::string file = WriteTitleDecoration("Compleanno.tfx");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(InsertTitleDecoration(host, builder->vip, file, -1, -1, false));
    ASSERT_TRUE(HasTitleDecoration(host, builder->vip));
    const std::vector<PlayListEntry*> members = FindTitleDecorationMembers(host, builder->vip);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(GetTitleDecorationFile(host, builder->vip), file);
    PlayListEntry* position = FindTitlePositionMember(host, builder->vip);
    ASSERT_NE(position, nullptr);
    EXPECT_FALSE(ObjectMediaFlags(position) & MF_TITLE) << "the picture places the decoration";
    PlayListEntry* title = members[0] == position ? members[1] : members[0];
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

    const int32_t snapshots = builder->vip->pi_UndoPICount;
    EXPECT_TRUE(RemoveTitleDecoration(host, builder->vip));
    EXPECT_FALSE(HasTitleDecoration(host, builder->vip));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    for (PlayListEntry* o : ObjectsOf(builder->Track(1)))
        EXPECT_EQ(o->ple_LinkId, 0) << "no member left";
    ExpectMediaHeldByItsObjects(builder->vip);
}
