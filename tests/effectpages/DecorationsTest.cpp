// Decorations of a host object: their members by link key, their place in
// the host, and moves the insertion refuses.
#include "DecorationFiles.h"
#include "EffectPagesFixture.h"

#include "effectpages/Decorations.h"
#include "editing/EffectFileLoading.h"
#include "model/EffectValues.h"
#include "model/ModelDump.h"
#include "model/ObjectMoves.h"
#include "core/SettingsServices.h"
#include "listeners/ViewServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

// Tests decorations on a host lying at 48000..96000 on track 0. Decorate builds one by hand, which
// is enough for lookup, removal and refused moves; the insertion tests create DecorationFiles and
// write a real object file instead. Host and members are held together by a common ple_LinkId, and
// most checks collect the group through that key.
class Decorations : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        host = object; // 48000..96000 on track 0
        cfx = (temp.Path() / "Frame.cfx").string();
        // This is plain text and holds no objects, so the file exists but cannot be inserted.
        std::ofstream(cfx) << "decoration";
    }

    void TearDown() override
    {
        // Undo copies of inserted decorations go before their media.
        builder.reset();
        files.reset();
        EffectPagesFixture::TearDown();
    }

    // A decoration as an earlier insertion left it: the host marked, two
    // members on track 1 with the host's key.
    void Decorate()
    {
        // The key has to be set before the members are added, because Member copies it from the
        // host.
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
    std::unique_ptr<DecorationFiles> files;
};

TEST_F(Decorations, FileKindsByExtensionWithoutCase)
{
    EXPECT_TRUE(IsCfxFile("a/b.cfx"));
    EXPECT_TRUE(IsTfxFile("Title.TfX"));
    // Only the last extension counts, and a name without a dot has none.
    EXPECT_FALSE(IsCfxFile("a.cfx.bak"));
    EXPECT_FALSE(IsTfxFile("tfx"));
}

TEST_F(Decorations, MembersPositionAndRelativeRange)
{
    Decorate();
    EXPECT_TRUE(HasDecoration(host, builder->vip));
    // The member has the host's key too, but it lacks the PLE_DECORATION_MASTER flag.
    EXPECT_FALSE(HasDecoration(frame, builder->vip));
    EXPECT_EQ(GetDecorationFile(host, builder->vip), cfx);
    EXPECT_EQ(GetDecorationFile(host, nullptr), "");
    // "pos" in small letters wins over an earlier member without it.
    EXPECT_EQ(FindDecorationPositionMember(host, builder->vip), pos);
    EXPECT_EQ(GetDecorationPositionMiddle(host, builder->vip), 66000);
    // The range spans from the earliest member start to the latest end, here 60000..84000. In the
    // host's 48000 samples that gives (60000 - 48000) / 48000 = 0.25 and (84000 - 48000) / 48000 =
    // 0.75.
    EXPECT_DOUBLE_EQ(GetDecorationRelativeStart(host, builder->vip), 0.25);
    EXPECT_DOUBLE_EQ(GetDecorationRelativeEnd(host, builder->vip), 0.75);
    // With no "pos" in any name the first member is taken, until the mark set below puts the other
    // one ahead of it.
    std::strcpy(pos->ple_Name, "logo");
    EXPECT_EQ(FindDecorationPositionMember(host, builder->vip), frame);
    pos->ple_EffectFileMark = 0x10;
    EXPECT_EQ(FindDecorationPositionMember(host, builder->vip), pos);
}

TEST_F(Decorations, RemoveTakesTheMembersAndKeepsOtherObjects)
{
    Decorate();
    // It shares the members' track but has no link key, so a removal by track instead of by key
    // would take it as well.
    PlayListEntry* stranger = builder->Add(1, 90000, 95000);
    EXPECT_TRUE(RemoveDecoration(host, builder->vip, false));
    EXPECT_FALSE(HasDecoration(host, builder->vip));
    // The host keeps its key after the removal; only the members are gone.
    EXPECT_EQ(FindObjectsWithLinkKey(builder->vip, 7), std::vector<PlayListEntry*>{host});
    EXPECT_EQ(FirstEntry<PlayListEntry>(&builder->Track(1)->si_PlayListEntryList), stranger);
}

TEST_F(Decorations, RefusedMoveKeepsTheDecorationAndItsEffects)
{
    Decorate();
    SFXSetActive(frame, 12);
    // Comparing the dump of the whole arrangement catches a member that was removed and not put
    // back, or put back changed.
    const std::string before = DumpProjekt(builder->vip, 0);
    // The last two pass the range check; the file holds no objects, then is gone.
    struct Move {
        double start, end;
        bool fileGone;
    };
    // The first range runs backwards and the second reaches past both ends of the host. The pass
    // that deletes the file has to come last, as the others need it on disk.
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
    // The start lies behind the end. The key must still be 0 afterwards, so a refused insertion
    // does not leave the host marked as part of a group.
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
    // Half a second is 24000 samples: the text's overhang of 19200 is accepted, while this one's
    // 28800 is too long and keeps it out of the list.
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
    // One linked title alone makes no group, so the removal must report false and leave it where
    // it is.
    PlayListEntry* lone = builder->Add(1, 50000, 60000, MF_TITLE);
    lone->ple_LinkId = 4;
    EXPECT_FALSE(HasTitleDecoration(host, builder->vip));
    EXPECT_FALSE(RemoveTitleDecoration(host, builder->vip));
    EXPECT_EQ(FindObjectsWithLinkKey(builder->vip, 4), std::vector<PlayListEntry*>{lone});
}

TEST_F(Decorations, ARealCfxInsertsItsObjectsLinkedToTheHostOverItsVisiblePart)
{
    // The constructor installs the import controller and services, so it has to run before a file
    // is written or inserted.
    files = std::make_unique<DecorationFiles>(temp.Path());
    const std::string file = files->WriteCfx(temp.Path() / "Logo.cfx");
    // Passing -1 for both ends asks for the host's whole visible part, which is why the relative
    // range below is 0 to 1.
    EXPECT_TRUE(InsertDecoration(host, builder->vip, file, -1, -1, false));
    ASSERT_TRUE(HasDecoration(host, builder->vip));
    // Starting at 0 makes sure that the -1 expected below was written by the call.
    int32_t pendingStart = 0, pendingEnd = 0;
    GetPendingObjectRange(host, &pendingStart, &pendingEnd);
    EXPECT_EQ(pendingStart, -1) << "the range was for that insertion only";
    EXPECT_EQ(pendingEnd, -1);
    EXPECT_EQ(GetDecorationFile(host, builder->vip), file);
    const auto linked = FindObjectsWithLinkKey(builder->vip, host->ple_LinkId);
    // The host itself is in the list, together with the two objects of the file.
    ASSERT_EQ(linked.size(), 3u);
    PlayListEntry* pos = FindDecorationPositionMember(host, builder->vip);
    ASSERT_NE(pos, nullptr);
    // The loader names the objects after the file; the first member places it.
    EXPECT_EQ(GetDecorationPositionMiddle(host, builder->vip), 60000);
    for (PlayListEntry* o : linked)
        EXPECT_EQ(GetTrackIndexOfObject(builder->vip, o), o == host ? 0 : 1) << "the members lie below the host";
    EXPECT_DOUBLE_EQ(GetDecorationRelativeStart(host, builder->vip), 0.0);
    EXPECT_DOUBLE_EQ(GetDecorationRelativeEnd(host, builder->vip), 1.0);
    // A move to the middle half keeps the members' effects (by name).
    SFXSetActive(pos, 12);
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    ASSERT_TRUE(MoveDecorationRange(host, builder->vip, 0.25, 0.75));
    // However many objects the move touches, it must cost the user a single undo step.
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    const auto moved = FindObjectsWithLinkKey(builder->vip, host->ple_LinkId);
    ASSERT_EQ(moved.size(), 3u);
    for (PlayListEntry* o : moved)
        if (o != host) {
            // The host's 48000 samples give 48000 + 0.25 * 48000 = 60000 and 48000 + 0.75 * 48000
            // = 84000 as the limits.
            EXPECT_GE(o->ple_StartZeit, 60000);
            EXPECT_LE(o->ple_EndZeit, 84000);
            // The effect was set on one member only. Both carry the file's name, and effects are
            // carried over by name, so both have it after the move.
            EXPECT_TRUE(SFXIsActive(o, 12));
        }
    EXPECT_DOUBLE_EQ(GetDecorationRelativeStart(host, builder->vip), 0.25);
    EXPECT_DOUBLE_EQ(GetDecorationRelativeEnd(host, builder->vip), 0.75);
    RemoveDecoration(host, builder->vip, false);
}

// The host's sound under it, and a title further down over part of its
// time: the members go to the first tracks free over the host's range
// (appended when there are none), and every other object stays as it was.
TEST_F(Decorations, TheMembersTakeFreeTracksAndCoverNoOtherObject)
{
    files = std::make_unique<DecorationFiles>(temp.Path());
    const std::string file = files->WriteCfx(temp.Path() / "Logo.cfx");
    // The sound fills the track below the host for exactly the host's time, so the members cannot
    // go there.
    PlayListEntry* sound = builder->Add(1, host->ple_StartZeit, host->ple_EndZeit);
    std::strcpy(sound->ple_Name, "clip.WAV");
    ASSERT_EQ(builder->Track(2), nullptr) << "two tracks only";
    EXPECT_TRUE(InsertDecoration(host, builder->vip, file, -1, -1, false));
    ASSERT_TRUE(HasDecoration(host, builder->vip));
    EXPECT_EQ(GetTrackIndexOfObject(builder->vip, sound), 1);
    EXPECT_EQ(std::pair(sound->ple_StartZeit, sound->ple_EndZeit), std::pair(host->ple_StartZeit, host->ple_EndZeit));
    for (PlayListEntry* o : FindObjectsWithLinkKey(builder->vip, host->ple_LinkId)) {
        if (o == host)
            continue;
        EXPECT_EQ(GetTrackIndexOfObject(builder->vip, o), 2) << "on a track appended below the sound";
    }
    RemoveDecoration(host, builder->vip, false);

    // Track 2 is taken over the range's end, track 3 is free.
    PlayListEntry* title = builder->Add(2, host->ple_EndZeit - 1000, host->ple_EndZeit + 1000);
    EXPECT_TRUE(InsertDecoration(host, builder->vip, file, -1, -1, false));
    for (PlayListEntry* o : FindObjectsWithLinkKey(builder->vip, host->ple_LinkId)) {
        if (o == host)
            continue;
        EXPECT_EQ(GetTrackIndexOfObject(builder->vip, o), 3);
    }
    EXPECT_EQ(GetTrackIndexOfObject(builder->vip, title), 2);
    EXPECT_EQ(title->ple_StartZeit, host->ple_EndZeit - 1000);
    RemoveDecoration(host, builder->vip, false);
    EXPECT_EQ(GetTrackIndexOfObject(builder->vip, sound), 1);
}

TEST_F(Decorations, TheInsertionMovesThePlayCursorToThePositionMemberUnlessHandlesAreHidden)
{
    files = std::make_unique<DecorationFiles>(temp.Path());
    const std::string file = files->WriteCfx(temp.Path() / "Logo.cfx");
    // The hooks capture nothing, so what they use has to be static; the list is therefore emptied
    // on each pass.
    static std::vector<int32_t> moves;
    GetViewServices().SetPlayCursorPos = [](ProjektInfo*, int32_t position, int32_t, uint32_t) {
        moves.push_back(position);
    };
    // The second value sets the option bit that hides the handles, and with it the cursor must not
    // be moved at all.
    for (const uint32_t options : {0u, 1u << 24}) {
        static uint32_t programOptions;
        programOptions = options;
        GetSettingsServices().GetProgramOptionFlags = [] { return programOptions; };
        moves.clear();
        InsertDecoration(host, builder->vip, file, -1, -1, false);
        ASSERT_TRUE(HasDecoration(host, builder->vip));
        // The expected position is read before the removal, as it comes from the members just
        // inserted. Without the option there is exactly one move.
        EXPECT_EQ(moves, options ? std::vector<int32_t>{}
                                 : std::vector<int32_t>{GetDecorationPositionMiddle(host, builder->vip)})
            << options;
        RemoveDecoration(host, builder->vip, false);
    }
    // The service tables are shared beyond this test, so both hooks are taken out again.
    GetSettingsServices().GetProgramOptionFlags = nullptr;
    GetViewServices().SetPlayCursorPos = nullptr;
}
