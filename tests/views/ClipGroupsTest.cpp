// Clip groups on a storyboard: three clips on the first track, sound under
// the first two, a title over the second, and the third grouped with its
// sound. A clip moves, cuts, copies and pastes with everything that belongs
// to it; the next clip takes over the start of a first clip moved away.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "views/ClipGroups.h"
#include "views/ViewModes.h"

#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectWriter.h"
#include "shell/SaveSampleBase.h"

#include "tests/support/MovieTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {

class ClipGroups : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(3, false);
        p = built->vip;
        first = built->Add(0, 0, 1000);
        second = built->Add(0, 1000, 2000);
        third = built->Add(0, 2000, 3000, MF_VIDEO, 5);
        firstSound = built->Add(1, 0, 1000, MF_STEREO | MF_FILE);
        secondSound = built->Add(1, 1000, 2000, MF_STEREO | MF_FILE);
        thirdSound = built->Add(1, 2000, 3000, MF_STEREO | MF_FILE, 5);
        title = built->Add(2, 1000, 1500, MF_TITLE);
    }
    void TearDown() override
    {
        ClearClipboardClips();

        built.reset();
        ModelFixture::TearDown();
    }
    std::vector<PlayListEntry*> Track(int32_t n)
    {
        std::vector<PlayListEntry*> objects;
        for (PlayListEntry* o : ObjectsOf(built->Track(n))) {
            objects.push_back(o);
            if (objects.size() > 50) {
                ADD_FAILURE() << "cycle on track " << n;
                break;
            }
        }
        return objects;
    }
    static std::set<PlayListEntry*> Objects(const ClipGroup& group)
    {
        std::set<PlayListEntry*> objects;
        for (const ClipGroupEntry& e : group)
            objects.insert(e.object);
        return objects;
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    PlayListEntry *first, *second, *third, *firstSound, *secondSound, *thirdSound, *title;
};

TEST_F(ClipGroups, AGroupHoldsTheSoundUnderTheClipTheTitleOverItAndItsGroup)
{
    std::optional<ClipGroup> group = BuildClipGroup(second, built->Track(0), p, false);
    ASSERT_TRUE(group);
    EXPECT_EQ(GetFirstGroupObject(*group), second);
    EXPECT_EQ(Objects(*group), (std::set<PlayListEntry*>{second, secondSound, title}));
    EXPECT_EQ(group->front().before, first);
    EXPECT_EQ(group->front().after, third);

    group = BuildClipGroup(third, built->Track(0), p, false);
    ASSERT_TRUE(group);
    EXPECT_EQ(Objects(*group), (std::set<PlayListEntry*>{third, thirdSound})) << "its group on the other track";
    EXPECT_EQ(thirdSound->ple_LinkId, third->ple_LinkId) << "the members take the clip's link id";
}

TEST_F(ClipGroups, MovingTheFirstClipAwayLetsTheNextTakeOverItsStart)
{
    first->ple_Flags |= PLE_SELECTED;
    ClipGroupList list;
    ASSERT_TRUE(BuildMoveGroupsForSelection(&list, p, false));
    ASSERT_EQ(list.size(), 1u);
    RemoveMoveGroupsFromTracks(&list);
    EXPECT_EQ(second->ple_StartZeit, 0);
    EXPECT_EQ(secondSound->ple_StartZeit, 0) << "the sound under it moves along";
    EXPECT_EQ(third->ple_StartZeit, 1000);
    int32_t slot = 2; // behind the last clip
    InsertMoveGroupsAt(&list, p, built->Track(0), &slot, false, true);
    FreeMoveGroups(&list, false);

    EXPECT_EQ(Track(0), (std::vector<PlayListEntry*>{second, third, first}));
    EXPECT_EQ(first->ple_StartZeit, 2000);
    EXPECT_EQ(first->ple_EndZeit, 3000);
    EXPECT_EQ(firstSound->ple_StartZeit, 2000) << "its sound lands under it";
    EXPECT_FALSE(first->ple_Flags & PLE_SELECTED);
    EXPECT_TRUE(first->ple_Flags & PLE_REDRAW);
    EXPECT_EQ(slot, 3);
}

TEST_F(ClipGroups, PastingTwiceInsertsTwoIndependentCopiesWithTheirOwnGroups)
{
    third->ple_Flags |= PLE_SELECTED;
    CopySelectedClips(p);
    ASSERT_TRUE(HasClipboardClips());
    third->ple_Flags &= ~PLE_SELECTED;
    PasteClips(p, false);
    PasteClips(p, false);
    ASSERT_TRUE(HasClipboardClips()) << "the clipboard stays for another paste";

    const std::vector<PlayListEntry*> clips = Track(0);
    ASSERT_EQ(clips.size(), 5u);
    PlayListEntry* a = clips[3];
    PlayListEntry* b = clips[4];
    EXPECT_NE(a, third);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->ple_StartZeit, 3000);
    EXPECT_EQ(b->ple_StartZeit, 4000);
    EXPECT_NE(a->ple_Group, 0);
    EXPECT_NE(a->ple_Group, third->ple_Group);
    EXPECT_NE(a->ple_Group, b->ple_Group) << "each paste has a group of its own";
    const std::vector<PlayListEntry*> sounds = Track(1);
    ASSERT_EQ(sounds.size(), 5u);
    EXPECT_EQ(sounds[3]->ple_Group, a->ple_Group) << "the copied sound keeps to its clip's group";
    EXPECT_EQ(sounds[4]->ple_StartZeit, 4000);
}

// The view takes in a movie a paste made longer, so that the slides past
// its old end get their pictures.
TEST_F(ClipGroups, APasteWidensTheViewToTheLongerMovie)
{
    for (SampleInfo* track : TracksOf(p)) {
        track->si_Views[0].tv_FirstPos = 0;
        track->si_Views[0].tv_LastPos = 3000;
    }
    third->ple_Flags |= PLE_SELECTED;
    CopySelectedClips(p);
    third->ple_Flags &= ~PLE_SELECTED;
    PasteClips(p, false);
    EXPECT_EQ(built->Track(0)->si_Views[0].tv_FirstPos, 0);
    EXPECT_GE(built->Track(0)->si_Views[0].tv_LastPos, 4000);
    EXPECT_GE(built->Track(1)->si_Views[0].tv_LastPos, 4000) << "every track shows the same window";
}

TEST_F(ClipGroups, CutTakesTheGroupOutAndSelectsTheNextClip)
{
    second->ple_Flags |= PLE_SELECTED;
    CutSelectedClips(p, false, false);
    EXPECT_EQ(Track(0), (std::vector<PlayListEntry*>{first, third}));
    EXPECT_EQ(Track(2).size(), 0u) << "the title went with its clip";
    EXPECT_TRUE(third->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(third->ple_StartZeit, 1000);
    PasteClips(p, false); // at the selected clip
    EXPECT_EQ(Track(0).size(), 3u);
    EXPECT_EQ(Track(0)[1]->ple_StartZeit, 1000);
    EXPECT_EQ(third->ple_StartZeit, 2000);
}

TEST_F(ClipGroups, AMovedClipsSoundKeepsItsGroupWithTheObjectsLeftInPlace)
{
    secondSound->ple_Group = 7;
    PlayListEntry* partner = built->Add(2, 2500, 2800, MF_TITLE, 7);
    second->ple_Flags |= PLE_SELECTED;
    ClipGroupList list;
    ASSERT_TRUE(BuildMoveGroupsForSelection(&list, p, false));
    ASSERT_EQ(Objects(list.front()), (std::set<PlayListEntry*>{second, secondSound, title}));
    RemoveMoveGroupsFromTracks(&list);
    int32_t slot = 2;
    InsertMoveGroupsAt(&list, p, built->Track(0), &slot, false, true);
    FreeMoveGroups(&list, false);
    EXPECT_EQ(secondSound->ple_StartZeit, 2000);
    EXPECT_NE(secondSound->ple_Group, 0);
    EXPECT_EQ(partner->ple_Group, secondSound->ple_Group) << "the group left in place follows the new number";
    EXPECT_EQ(third->ple_Group, thirdSound->ple_Group);
    EXPECT_NE(third->ple_Group, secondSound->ple_Group);
}

TEST_F(ClipGroups, EditsOfTheStoryboardLayTheTrackRowsOutAnew)
{
    static std::vector<int> layouts;
    layouts.clear();
    GetViewServices().UpdateTrackLayoutHeights = [](ProjektInfo*, int recompute) { layouts.push_back(recompute); };
    second->ple_Flags |= PLE_SELECTED;
    CutSelectedClips(p, false, false);
    PasteClips(p, false);
    DeleteSelectedClips(p, false);
    PlayListEntry* extra = built->Add(1, 5000, 6000, MF_VIDEO);
    EXPECT_TRUE(InsertClipAtSlot(extra, nullptr, p, built->Track(0), 0, 1));
    GetViewServices().UpdateTrackLayoutHeights = nullptr;
    EXPECT_EQ(layouts, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(ClipGroups, CuttingTwoNeighboursClosesTheirWholeGap)
{
    for (PlayListEntry* cut : {first, second})
        cut->ple_Flags |= PLE_SELECTED;
    CutSelectedClips(p, false, false);
    EXPECT_EQ(Track(0), (std::vector<PlayListEntry*>{third}));
    EXPECT_EQ(third->ple_StartZeit, 0);
    EXPECT_EQ(thirdSound->ple_StartZeit, 0) << "its sound along";
}

// Only the multi-line storyboard fits the movie to its last clip.
TEST_F(ClipGroups, TheMultiLineStoryboardFitsTheMovieToItsLastClip)
{
    for (const uint64_t modeFlags : {VM_WND_MLSTORYBOARD, uint64_t{0}}) {
        SCOPED_TRACE(modeFlags);
        static uint64_t s_flags;
        s_flags = modeFlags;
        GetViewServices().GetDrawModeFlags = [](int32_t) { return s_flags; };
        p->pi_Size = 10000;
        PlayListEntry* last = Track(0).back();
        last->ple_Flags |= PLE_SELECTED;
        DeleteSelectedClips(p, false);
        GetViewServices().GetDrawModeFlags = nullptr;
        EXPECT_EQ(p->pi_Size, modeFlags ? 2000 : 10000);
        for (PlayListEntry* o : Track(0))
            o->ple_Flags &= ~PLE_SELECTED;
    }
}

TEST_F(ClipGroups, AClipJoinsItsContinuation)
{
    second->ple_PI = first->ple_PI;
    second->ple_SI = first->ple_SI;
    second->ple_StartSample = first->ple_EndSample;
    second->ple_EndSample = second->ple_StartSample + 1000;
    EXPECT_FALSE(CanJoinWithNext(p)) << "nothing selected";
    first->ple_Flags |= PLE_SELECTED;
    ASSERT_TRUE(CanJoinWithNext(p));
    ASSERT_TRUE(JoinWithNext(p));
    EXPECT_EQ(first->ple_EndZeit, 2000);
    EXPECT_EQ(first->ple_EndSample, 2000);
    EXPECT_EQ(Track(0), (std::vector<PlayListEntry*>{first, third}));
    EXPECT_FALSE(CanJoinWithNext(p)) << "the third clip is another source";
}

// The reader's lines against the expected ones. A link mark written as a
// letter stands for a mark other than 0 that every object written with the
// same letter carries.
void ExpectSavedObjects(const std::string& read, const std::vector<std::string>& expected, const char* step)
{
    std::istringstream lines(read);
    std::map<char, std::string> links;
    std::string line;
    size_t n = 0;
    for (; std::getline(lines, line); ++n) {
        ASSERT_LT(n, expected.size()) << step << ": more tracks than expected";
        std::istringstream got(line), want(expected[n]);
        std::string a, b;
        got >> a; // the track's name
        while (want >> b) {
            ASSERT_TRUE(got >> a) << step << ": " << line << " lacks " << b;
            const size_t at = a.rfind('/'), bt = b.rfind('/');
            EXPECT_EQ(a.substr(0, at), b.substr(0, bt)) << step << ": " << line;
            const std::string link = a.substr(at + 1), wanted = b.substr(bt + 1);
            if (std::isalpha(static_cast<unsigned char>(wanted[0]))) {
                EXPECT_NE(link, "0") << step << ": " << line;
                EXPECT_EQ(links.emplace(wanted[0], link).first->second, link) << step << ": " << line;
            } else {
                EXPECT_EQ(link, wanted) << step << ": " << line;
            }
        }
        EXPECT_FALSE(got >> a) << step << ": " << line << " has more objects";
    }
    EXPECT_EQ(n, expected.size()) << step;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Where the body of a chunk at the top of a RIFF file starts, 0 when it
// has none.
size_t TopChunkBody(const std::string& file, const char* id)
{
    const auto word = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, file.data() + at, 4);
        return v;
    };
    for (size_t at = 12; at + 8 <= file.size(); at += 8 + ((word(at + 4) + 1) & ~size_t(1)))
        if (file.compare(at, 4, id) == 0)
            return at + 8;
    return 0;
}

// A save after undo against the save from before the undone edits: byte for
// byte, except what undo leaves alone. The view slots of the settings (their
// rows and windows of time; bytes 88 to 183 of PROI) stay as the user left
// them, and the state word (byte 740) keeps the marks 0x80080000 that every
// change sets and nothing takes back; these must be as in `edited`, the save
// before the undo.
void ExpectTheSaveBeforeTheEdits(const std::string& got, const std::string& before, const std::string& edited)
{
    ASSERT_EQ(got.size(), before.size());
    const size_t settings = TopChunkBody(got, "PROI"), editedSettings = TopChunkBody(edited, "PROI");
    ASSERT_NE(settings, 0u);
    ASSERT_EQ(TopChunkBody(before, "PROI"), settings);
    ASSERT_NE(editedSettings, 0u);
    std::string a = got, b = before;
    for (const auto& [at, length, name] :
         {std::tuple{size_t(88), size_t(96), "view slots"}, std::tuple{size_t(740), size_t(4), "state word"}}) {
        EXPECT_EQ(got.substr(settings + at, length), edited.substr(editedSettings + at, length)) << name;
        a.replace(settings + at, length, length, '\0');
        b.replace(settings + at, length, length, '\0');
    }
    const auto differs = std::mismatch(a.begin(), a.end(), b.begin()).first;
    EXPECT_TRUE(differs == a.end()) << "first difference at byte " << differs - a.begin() << ", PROI's body at "
                                    << settings;
}

// The samples of a built arrangement's objects played from media projects
// of their own, as a save needs them: one wave project a sample, of its
// media flags and length. Taken back when the arrangement is gone.
class LentMedia {
public:
    // The media projects' files, if any, go to the folder.
    void Lend(ProjektInfo* vip, const std::string& folder)
    {
        for (SampleInfo* track : TracksOf(vip))
            for (PlayListEntry* o : ObjectsOf(track)) {
                if (o->ple_PI)
                    continue;
                ProjektInfo*& media = m_media[o->ple_SI];
                if (!media) {
                    NewProjektParams params;
                    params.Init();
                    params.npp_Kind = PROJEKT_KIND_WAVE;
                    params.nsp_MediaFlags = o->ple_SI->si_MediaFlags;
                    params.nsp_Length = 1000000;
                    const std::string name = "media" + std::to_string(m_media.size()) + ".wav";
                    params.npp_Name = name.c_str();
                    params.npp_Folder = folder.c_str();
                    media = CreateProjekt(&params, 0);
                    ASSERT_NE(media, nullptr);
                    SampleInfo* own = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
                    own->si_MediaFlags = o->ple_SI->si_MediaFlags;
                    own->si_Size = o->ple_SI->si_Size;
                    m_samples[o->ple_SI] = own;
                }
                UnLockSample(o->ple_SI);
                o->ple_SI = m_samples[o->ple_SI];
                LockSample(o->ple_SI);
                o->ple_PI = media;
            }
    }
    void Return()
    {
        for (auto& [sample, media] : m_media)
            DeleteProjekt(media);
        m_media.clear();
    }

private:
    std::map<SampleInfo*, ProjektInfo*> m_media;
    std::map<SampleInfo*, SampleInfo*> m_samples;
};

// Each edit of the storyboard's clip groups saved and the file read back by
// an independent reader: every track's objects in file order with their
// times, the part of their source they play, their groups and link marks.
// The first clip goes behind the last with its sound (the title stays with
// the second, which takes over the start); the third is pasted twice, each
// copy a group of its own; the second is cut with its title; the third is
// shortened from both ends of its source with its sound, the clips behind
// it moving up; the first copy joins the second, whose sound stays.
TEST_F(ClipGroups, EveryEditIsSavedWithItsGroupsInPlace)
{
    // Saves a second apart stay alike.
    struct FixedSaveTime {
        FixedSaveTime() { SetFixedSaveTime(1767225600); }
        ~FixedSaveTime() { SetFixedSaveTime(0); }
    } fixedSaveTime;
    LentMedia media;
    media.Lend(p, temp / "");
    const std::string path = temp / "groups.MVM";
    MovieFrameWriters writers;
    FillObjectChunkWriters(&writers);
    const auto saved = [&] {
        EXPECT_TRUE(SaveProjectFile(p, path.c_str(), true, 0, &writers));
        return tev::test::RunChecker("views/clip_groups.py", path);
    };
    const auto unselect = [&] {
        for (PlayListEntry* o : Track(0))
            o->ple_Flags &= ~PLE_SELECTED;
    };
    ExpectSavedObjects(saved(),
                       {"0-1000:0-1000/0/0 1000-2000:0-1000/0/0 2000-3000:0-1000/5/0",
                        "0-1000:0-1000/0/0 1000-2000:0-1000/0/0 2000-3000:0-1000/5/0", "1000-1500:0-500/0/0"},
                       "as built");

    first->ple_Flags |= PLE_SELECTED;
    ClipGroupList list;
    ASSERT_TRUE(BuildMoveGroupsForSelection(&list, p, false));
    RemoveMoveGroupsFromTracks(&list);
    int32_t slot = 2;
    InsertMoveGroupsAt(&list, p, built->Track(0), &slot, false, true);
    FreeMoveGroups(&list, false);
    ExpectSavedObjects(saved(),
                       {"0-1000:0-1000/0/0 1000-2000:0-1000/5/0 2000-3000:0-1000/0/a",
                        "0-1000:0-1000/0/0 1000-2000:0-1000/5/0 2000-3000:0-1000/0/a", "0-500:0-500/0/0"},
                       "moved");

    // The pastes undone give the save before them again, byte for byte but
    // for the view's window the paste widened and the change marks; redone,
    // the pasted save.
    CreateUndoProjekt(p);
    const std::string beforePaste = saved(), beforePasteBytes = FileBytes(path);
    unselect();
    third->ple_Flags |= PLE_SELECTED;
    CopySelectedClips(p);
    third->ple_Flags &= ~PLE_SELECTED;
    PasteClips(p, false);
    PasteClips(p, false);
    const std::string pasted = saved(), pastedBytes = FileBytes(path);
    UndoProjekt(p);
    UndoProjekt(p);
    EXPECT_EQ(saved(), beforePaste) << "undone";
    ExpectTheSaveBeforeTheEdits(FileBytes(path), beforePasteBytes, pastedBytes);
    RedoProjekt(p);
    RedoProjekt(p);
    EXPECT_EQ(saved(), pasted) << "redone";
    EXPECT_TRUE(FileBytes(path) == pastedBytes) << "redone";
    // Undo and redo put copies in place of the objects.
    ASSERT_EQ(Track(0).size(), 5u);
    second = Track(0)[0];
    third = Track(0)[1];
    ExpectSavedObjects(saved(),
                       {"0-1000:0-1000/0/0 1000-2000:0-1000/5/0 2000-3000:0-1000/0/a 3000-4000:0-1000/1/b "
                        "4000-5000:0-1000/2/c",
                        "0-1000:0-1000/0/0 1000-2000:0-1000/5/0 2000-3000:0-1000/0/a 3000-4000:0-1000/1/b "
                        "4000-5000:0-1000/2/c",
                        "0-500:0-500/0/0"},
                       "pasted twice");

    unselect();
    second->ple_Flags |= PLE_SELECTED;
    CutSelectedClips(p, false, false);
    ExpectSavedObjects(saved(),
                       {"0-1000:0-1000/5/0 1000-2000:0-1000/0/a 2000-3000:0-1000/1/b 3000-4000:0-1000/2/c",
                        "0-1000:0-1000/5/0 1000-2000:0-1000/0/a 2000-3000:0-1000/1/b 3000-4000:0-1000/2/c", ""},
                       "cut");

    unselect();
    p->pi_TimeUnit = TIMEUNIT_SAMPLES; // no frame grid for the source's ends
    EXPECT_EQ(SetClipLength(third, 600), 600);
    ExpectSavedObjects(saved(),
                       {"0-600:200-800/5/0 600-1600:0-1000/0/a 1600-2600:0-1000/1/b 2600-3600:0-1000/2/c",
                        "0-600:200-800/5/0 600-1600:0-1000/0/a 1600-2600:0-1000/1/b 2600-3600:0-1000/2/c", ""},
                       "shortened");

    const std::vector<PlayListEntry*> clips = Track(0);
    PlayListEntry* copy = clips[2];
    PlayListEntry* continuation = clips[3];
    continuation->ple_StartSample = copy->ple_EndSample;
    continuation->ple_EndSample = copy->ple_EndSample + 1000;
    copy->ple_Flags |= PLE_SELECTED;
    ASSERT_TRUE(JoinWithNext(p));
    ExpectSavedObjects(saved(),
                       {"0-600:200-800/5/0 600-1600:0-1000/0/a 1600-3600:0-2000/1/b",
                        "0-600:200-800/5/0 600-1600:0-1000/0/a 1600-2600:0-1000/1/b 2600-3600:0-1000/2/c", ""},
                       "joined");

    ClearClipboardClips();
    built.reset();
    media.Return();
}

} // namespace

namespace {

// Three clips cross-fading into each other by 100 samples.
class ClipGroupLengths : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1, false);
        p = built->vip;
        first = built->Add(0, 0, 1000);
        second = built->Add(0, 900, 2000);
        third = built->Add(0, 1900, 3000);
        for (PlayListEntry* o : {first, second, third})
            o->ple_OrigEndSample = 5000;
    }
    void TearDown() override
    {
        built.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    PlayListEntry *first, *second, *third;
};

// The clip before two neighbours cut together keeps its own cross-fade of
// 100 samples into what follows, not the 300 of the one behind it.
TEST_F(ClipGroupLengths, CuttingTwoNeighboursGivesTheClipBeforeItsOwnTransition)
{
    third->ple_StartZeit = 1700;
    third->ple_EndSample = third->ple_EndZeit - third->ple_StartZeit;
    PlayListEntry* fourth = built->Add(0, 2900, 4000);
    fourth->ple_OrigEndSample = 5000;
    UpdateCrossfadeFlags(p, false);
    for (PlayListEntry* cut : {second, third})
        cut->ple_Flags |= PLE_SELECTED;
    CutSelectedClips(p, false, false);
    EXPECT_EQ(first->ple_EndZeit, 1000);
    EXPECT_EQ(fourth->ple_StartZeit, 900);
    ClearClipboardClips();
}

TEST_F(ClipGroupLengths, TransitionsShrinkToFitAShortenedClip)
{
    std::optional<ClipGroup> group = BuildClipGroup(second, built->Track(0), p, false);
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->front().beforeTransition && group->front().ownTransition);
    EXPECT_EQ(FitTransitionsToLength(&*group, 500, p), 500) << "room enough: unchanged";
    const int32_t fitted = FitTransitionsToLength(&*group, 60, p);
    EXPECT_EQ(fitted, 60);
    EXPECT_LE((first->ple_EndZeit - second->ple_StartZeit) + (second->ple_EndZeit - third->ple_StartZeit), 60)
        << "the overlaps fit into the length";
    EXPECT_EQ(SetClipGroupLength(&*group, 60, p), 60);
    EXPECT_EQ(second->ple_EndZeit - second->ple_StartZeit, 60);
}

} // namespace

namespace {

// In a movie counted in samples, a clip over a sound whose file holds 1300 samples (200 to 1200 of them
// in use), a title over the clip's first half, and the next clip.
class ClipGroupTrims : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(3, false);
        p = built->vip;
        p->pi_TimeUnit = TIMEUNIT_SAMPLES; // no frame grid for the source offsets
        clip = built->Add(0, 1000, 2000);
        clip->ple_StartSample = 1000;
        clip->ple_EndSample = 2000;
        next = built->Add(0, 2000, 3000);
        sound = built->Add(1, 1000, 2000, MF_STEREO | MF_FILE);
        sound->ple_SI->si_Size = 1300 * std::max<int32_t>(1, sound->ple_SI->si_Channels);
        sound->ple_StartSample = 200;
        sound->ple_EndSample = 1200;
        title = built->Add(2, 1000, 1500, MF_TITLE);
    }
    void TearDown() override
    {
        built.reset();
        ModelFixture::TearDown();
    }
    // Start and end time, head and tail sample.
    static std::vector<int32_t> Span(const PlayListEntry* o)
    {
        return {o->ple_StartZeit, o->ple_EndZeit, o->ple_StartSample, o->ple_EndSample};
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    PlayListEntry *clip, *next, *sound, *title;
};

// The head and the tail share a change; the sound's file limits what all
// of the group do.
TEST_F(ClipGroupTrims, TheGroupFollowsALengthWithinTheSoundsFile)
{
    struct Case {
        int32_t length, result;
        std::vector<int32_t> clip, sound, title;
        int32_t nextStart;
    };
    const Case cases[] = {
        // Lengthened by 600: the sound has 300 more (200 before, 100 after).
        {1600, 1300, {1000, 2300, 850, 2150}, {1000, 2300, 0, 1300}, {1000, 1500, 0, 500}, 2300},
        // Shortened by half from both ends; the title ends before the new end.
        {600, 600, {1000, 1600, 1200, 1800}, {1000, 1600, 400, 1000}, {1000, 1500, 0, 500}, 1600},
        // Shorter than the title: it is cut back to the clip's end.
        {300, 300, {1000, 1300, 1350, 1650}, {1000, 1300, 550, 850}, {1000, 1300, 100, 400}, 1300},
    };
    for (const Case& c : cases) {
        if (&c != cases) { // a fresh group for each case
            TearDown();
            SetUp();
        }
        std::optional<ClipGroup> group = BuildClipGroup(clip, built->Track(0), p, false);
        ASSERT_TRUE(group);
        EXPECT_EQ(SetClipGroupLength(&*group, c.length, p), c.result) << c.length;
        EXPECT_EQ(Span(clip), c.clip) << c.length;
        EXPECT_EQ(Span(sound), c.sound) << c.length;
        EXPECT_EQ(Span(title), c.title) << c.length;
        EXPECT_EQ(next->ple_StartZeit, c.nextStart) << c.length;
    }
}

TEST_F(ClipGroupTrims, AGroupThatCannotGrowKeepsItsLength)
{
    sound->ple_StartSample = 0;
    sound->ple_EndSample = 1000;
    sound->ple_SI->si_Size = 1000 * std::max<int32_t>(1, sound->ple_SI->si_Channels);
    EXPECT_EQ(SetClipLength(clip, 1500), 1000);
    EXPECT_EQ(Span(clip), (std::vector<int32_t>{1000, 2000, 1000, 2000}));
    EXPECT_EQ(Span(sound), (std::vector<int32_t>{1000, 2000, 0, 1000}));
    EXPECT_EQ(next->ple_StartZeit, 2000);
}

// On a frame grid a shifted clip's end is snapped, unless it ends at the
// end of its material, where a snapped end could lie past it.
TEST_F(ClipGroupTrims, AShiftedClipKeepsAnEndAtItsMaterialsEnd)
{
    p->pi_TimeUnit = TIMEUNIT_FRAMES;
    p->pi_Periods = 44100;
    p->pi_FrameRate = 25.0; // 1764 samples a frame
    p->pi_RasterOn = 1;
    const int32_t alwaysToFrames = SaveSampleBase.AlwaysSnapToFrames;
    SaveSampleBase.AlwaysSnapToFrames = 1;
    const int32_t frame = 1764;
    for (const bool atMaterialEnd : {true, false}) {
        SCOPED_TRACE(atMaterialEnd);
        PlayListEntry* o = built->Add(2, 0, 3000, MF_STEREO | MF_FILE | MF_WAVEFILE);
        o->ple_SI->si_Size = (atMaterialEnd ? 3000 : 100000) * std::max<int32_t>(1, o->ple_SI->si_Channels);
        ClipGroup group;
        ASSERT_TRUE(AddObjectToGroup(&group, o, built->Track(2), p, false));
        ShiftClipGroup(&group, p, 2 * frame);
        EXPECT_EQ(o->ple_StartZeit, 2 * frame);
        EXPECT_EQ(o->ple_EndZeit, atMaterialEnd ? 2 * frame + 3000 : 4 * frame);
        EXPECT_FALSE(o->ple_Flags3 & PLE3_ENDS_AT_MATERIAL_END) << "the mark lives for the shift";
        // A copy on its way to a paste is on no track yet.
        ClipGroupList copies;
        copies.push_back({});
        ASSERT_TRUE(AddObjectToGroup(&copies.front(), o, built->Track(2), p, true));
        ShiftClipGroup(&copies.front(), p, frame);
        EXPECT_FALSE(copies.front().front().object->ple_Flags3 & PLE3_ENDS_AT_MATERIAL_END);
        FreeMoveGroups(&copies, true);
        RemovePlayListEntry(built->Track(2), o);
    }
    SaveSampleBase.AlwaysSnapToFrames = alwaysToFrames;
}

} // namespace
