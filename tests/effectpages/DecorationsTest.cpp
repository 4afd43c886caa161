// Decorations of a host object: their members by link key, their place in
// the host, and moves the insertion refuses.
#include "EffectPagesFixture.h"

#include "effectpages/Decorations.h"
#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "model/EffectValues.h"
#include "model/ModelDump.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/TrackObjects.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"
#include "model/ProjectFileServices.h"
#include "model/Projekt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

class Decorations : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        // Effect files are recognised by the import controller.
        ASSERT_NE(CreateImportController(), nullptr);
        InstallImportServices();
        ClearImportFileInfoCache();
        host = object; // 48000..96000 on track 0
        cfx = (temp.Path() / "Frame.cfx").string();
        std::ofstream(cfx) << "decoration";
    }

    void TearDown() override
    {
        DestroyImportController();
        ClearImportFileInfoCache();
        RemoveImportServices();
        EffectPagesFixture::TearDown();
    }

    // A decoration as an earlier insertion left it: the host marked, two
    // members on track 1 with the host's key.
    void Decorate()
    {
        host->ple_LinkId = 7;
        host->ple_DecorationFlags |= PLE_DECORATION_MASTER;
        std::strcpy(host->ple_DecorationFile, cfx.c_str());
        frame = Member(60000, 84000, "Frame");
        pos = Member(62000, 70000, "logo pos");
    }
    PlayListEntry* Member(int32_t start, int32_t end, const char* name)
    {
        PlayListEntry* o = builder->Add(1, start, end);
        o->ple_LinkId = host->ple_LinkId;
        std::strcpy(o->ple_Name, name);
        return o;
    }

    PlayListEntry* host = nullptr;
    PlayListEntry* frame = nullptr;
    PlayListEntry* pos = nullptr;
    std::string cfx;
};

} // namespace

TEST_F(Decorations, FileKindsByExtensionWithoutCase)
{
    EXPECT_TRUE(IsCfxFile("a/b.cfx"));
    EXPECT_TRUE(IsTfxFile("Title.TfX"));
    EXPECT_FALSE(IsCfxFile("a.cfx.bak"));
    EXPECT_FALSE(IsTfxFile("tfx"));
}

TEST_F(Decorations, MembersPositionAndRelativeRange)
{
    Decorate();
    EXPECT_TRUE(HasDecoration(host, builder->vip));
    EXPECT_FALSE(HasDecoration(frame, builder->vip));
    EXPECT_EQ(GetDecorationFile(host, builder->vip), cfx);
    EXPECT_EQ(GetDecorationFile(host, nullptr), "");
    // "pos" in small letters wins over an earlier member without it.
    EXPECT_EQ(FindDecorationPositionMember(host, builder->vip), pos);
    EXPECT_EQ(GetDecorationPositionMiddle(host, builder->vip), 66000);
    EXPECT_DOUBLE_EQ(GetDecorationRelativeStart(host, builder->vip), 0.25);
    EXPECT_DOUBLE_EQ(GetDecorationRelativeEnd(host, builder->vip), 0.75);
    std::strcpy(pos->ple_Name, "logo");
    EXPECT_EQ(FindDecorationPositionMember(host, builder->vip), frame);
    pos->ple_EffectFileMark = 0x10;
    EXPECT_EQ(FindDecorationPositionMember(host, builder->vip), pos);
}

TEST_F(Decorations, RemoveTakesTheMembersAndKeepsOtherObjects)
{
    Decorate();
    PlayListEntry* stranger = builder->Add(1, 90000, 95000);
    EXPECT_TRUE(RemoveDecoration(host, builder->vip, false));
    EXPECT_FALSE(HasDecoration(host, builder->vip));
    EXPECT_EQ(FindObjectsWithLinkKey(builder->vip, 7), std::vector<PlayListEntry*>{host});
    EXPECT_EQ(FirstEntry<PlayListEntry>(&builder->Track(1)->si_PlayListEntryList), stranger);
}

TEST_F(Decorations, RefusedMoveKeepsTheDecorationAndItsEffects)
{
    Decorate();
    SFXSetActive(frame, 12);
    const std::string before = DumpProjekt(builder->vip, 0);
    // The last two pass the range check; the file holds no objects, then is gone.
    struct Move {
        double start, end;
        bool fileGone;
    };
    for (const Move& move :
         {Move{0.8, 0.2, false}, Move{-0.5, 1.5, false}, Move{0.1, 0.9, false}, Move{0.1, 0.9, true}}) {
        if (move.fileGone)
            std::filesystem::remove(cfx);
        EXPECT_FALSE(MoveDecorationRange(host, builder->vip, move.start, move.end));
        EXPECT_EQ(DumpProjekt(builder->vip, 0), before) << move.start << ".." << move.end;
        EXPECT_EQ(GetDecorationFile(host, builder->vip), cfx);
        EXPECT_EQ(FindObjectsWithLinkKey(builder->vip, 7).size(), 3u);
    }
}

TEST_F(Decorations, InsertOutsideTheHostAddsNothing)
{
    InsertDecoration(host, builder->vip, cfx, 0.5, 0.25, false);
    EXPECT_FALSE(HasDecoration(host, builder->vip));
    EXPECT_EQ(host->ple_LinkId, 0);
}

TEST_F(Decorations, TitleMembersEndUpToHalfASecondAfterTheHost)
{
    auto titleMember = [&](int32_t key, int32_t end, uint32_t flags, const char* name) {
        PlayListEntry* o = builder->Add(1, 50000, end, flags);
        o->ple_LinkId = key;
        std::strcpy(o->ple_Name, name);
        return o;
    };
    // At 48000 samples a second, 0.4 s is 19200 samples and 0.6 s 28800.
    PlayListEntry* text = titleMember(3, 96000 + 19200, MF_TITLE, "text POS");
    PlayListEntry* back = titleMember(3, 90000, MF_VIDEO, "back POS");
    titleMember(2, 96000 + 28800, MF_TITLE, "late");
    std::strcpy(text->ple_SourceFileName, "Wave.tfx");
    EXPECT_EQ(FindTitleDecorationMembers(host, builder->vip), (std::vector<PlayListEntry*>{text, back}));
    EXPECT_EQ(FindTitlePositionMember(host, builder->vip), back); // the later "POS" wins
    EXPECT_EQ(GetTitleDecorationFile(host, builder->vip), "Wave.tfx");
    EXPECT_TRUE(RemoveTitleDecoration(host, builder->vip));
    EXPECT_FALSE(HasTitleDecoration(host, builder->vip));
}

TEST_F(Decorations, SingleTitleObjectIsNoDecoration)
{
    PlayListEntry* lone = builder->Add(1, 50000, 60000, MF_TITLE);
    lone->ple_LinkId = 4;
    EXPECT_FALSE(HasTitleDecoration(host, builder->vip));
    EXPECT_FALSE(RemoveTitleDecoration(host, builder->vip));
    EXPECT_EQ(FindObjectsWithLinkKey(builder->vip, 4), std::vector<PlayListEntry*>{lone});
}

namespace {

// A ".CFX" as the program saves one: two selected objects of another
// arrangement, one after the other on its second track, the later one
// marked as the position member, written as an object file of their media
// and objects. Loading it finds the media among the loaded projects.
std::string WriteCfx(const std::filesystem::path& folder, const char* name, ProjektInfo** media)
{
    GetProjectFileServices().LoadPhysicalFiles = [](ProjektInfo*, std::vector<PhysicalFileRecord>& records, const char*,
                                                    void*, uint32_t) {
        for (size_t i = 0; i < records.size(); ++i)
            for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
                if (std::strcmp(p->pi_FileName, records[i].fileName) == 0 && records[i].loadedMark == 0)
                    p->pi_MediaFileIndex = static_cast<int32_t>(i);
        return MediaLoad::Loaded;
    };
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
    params.nsp_Bits = 16;
    params.nsp_Length = 96000;
    params.npp_SampleRate = 48000;
    params.npp_Name = "logo.hdp";
    const std::string mediaFolder = folder.string() + "/";
    params.npp_Folder = mediaFolder.c_str();
    *media = CreateProjekt(&params, CP_NO_OVERVIEWS);
    ArrangementBuilder source(2, false);
    source.vip->pi_Periods = 48000;
    for (int i = 0; i < 2; ++i) {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_PI = *media;
        o->ple_SI = FirstEntry<SampleInfo>(&(*media)->pi_SampleInfoList);
        LockSample(o->ple_SI);
        o->ple_StartZeit = 24000 * i;
        o->ple_EndZeit = o->ple_TempEndZeit = 24000 * (i + 1);
        o->ple_EndSample = o->ple_OrigEndSample = 24000;
        o->ple_Flags |= PLE_SELECTED | PLE_SELECTED2;
        o->ple_EffectFileMark = i == 1 ? 0x10 : 0;
        InsertObjectSorted(o, source.Track(1), true);
    }
    const std::string path = (folder / name).string();
    HMMIO file = mmioOpen(const_cast<char*>(path.c_str()), nullptr, MMIO_CREATE | MMIO_READWRITE);
    EXPECT_TRUE(SaveSelectedObjectsAsFile(source.vip, path.c_str(), file, CK_SCFX, 0, nullptr));
    mmioClose(file, 0);
    return path;
}

} // namespace

TEST_F(Decorations, ARealCfxInsertsItsObjectsLinkedToTheHostOverItsVisiblePart)
{
    ProjektInfo* media = nullptr;
    const std::string file = WriteCfx(temp.Path(), "Logo.cfx", &media);
    EXPECT_TRUE(InsertDecoration(host, builder->vip, file, -1, -1, false));
    ASSERT_TRUE(HasDecoration(host, builder->vip));
    EXPECT_EQ(GetDecorationFile(host, builder->vip), file);
    const auto linked = FindObjectsWithLinkKey(builder->vip, host->ple_LinkId);
    ASSERT_EQ(linked.size(), 3u);
    PlayListEntry* pos = FindDecorationPositionMember(host, builder->vip);
    ASSERT_NE(pos, nullptr);
    // The loader names the objects after the file; the first member places it.
    EXPECT_EQ(GetDecorationPositionMiddle(host, builder->vip), 60000);
    for (PlayListEntry* o : linked)
        EXPECT_EQ(GetTrackIndexOfObject(builder->vip, o), o == host ? 0 : 1) << "the members lie below the host";
    EXPECT_DOUBLE_EQ(GetDecorationRelativeStart(host, builder->vip), 0.0);
    EXPECT_DOUBLE_EQ(GetDecorationRelativeEnd(host, builder->vip), 1.0);
    // A move to the middle half keeps the members' effects (by name) and the host's own.
    SFXSetActive(pos, 12);
    SFXSetActive(host, 13);
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    ASSERT_TRUE(MoveDecorationRange(host, builder->vip, 0.25, 0.75));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    EXPECT_TRUE(SFXIsActive(host, 13));
    const auto moved = FindObjectsWithLinkKey(builder->vip, host->ple_LinkId);
    ASSERT_EQ(moved.size(), 3u);
    for (PlayListEntry* o : moved)
        if (o != host) {
            EXPECT_GE(o->ple_StartZeit, 60000);
            EXPECT_LE(o->ple_EndZeit, 84000);
            EXPECT_TRUE(SFXIsActive(o, 12));
        }
    EXPECT_DOUBLE_EQ(GetDecorationRelativeStart(host, builder->vip), 0.25);
    EXPECT_DOUBLE_EQ(GetDecorationRelativeEnd(host, builder->vip), 0.75);
    RemoveDecoration(host, builder->vip, false);
    DeleteProjekt(media);
    GetProjectFileServices().LoadPhysicalFiles = nullptr;
}
