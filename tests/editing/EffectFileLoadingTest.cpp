// Effect files applied to objects in an arrangement: a video effect file
// (.ifx) adds its effects and leaves the target's own and its anti-cropping
// state alone, an audio effect file (.afx) replaces the video effect set;
// the placement of inserted group objects by their keywords.
#include "EditingFixture.h"

#include "editing/EffectFileLoading.h"

#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectChunks.h"

#include "model/EffectValues.h"
#include "model/ObjectExtras.h"
#include "video/ObjectGeometry.h"
#include "model/PlayListEntry.h"
#include "model/TrackObjects.h"
#include "model/ObjectMoves.h"
#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include "core/File.h"
#include "audio/ShellServices.h"

#include <cstring>

namespace editing {
namespace {

constexpr int32_t kAntiCropping = 84;

class EffectFileLoadingTest : public EditingTest {
protected:
    // An object playing [0, end - start) of the media at [start, end).
    static PlayListEntry* MediaObject(ArrangementBuilder& b, ProjektInfo* media, int32_t track, int32_t start = 0,
                                      int32_t end = 1000)
    {
        return PlaceMediaObject(b, media, track, start, end);
    }
    // The source object's effects written as an effect file of `kind`.
    std::string Write(ArrangementBuilder& b, PlayListEntry* source, FOURCC kind, const char* name)
    {
        const std::string path = dir / name;
        HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, false);
        EXPECT_NE(file, nullptr);
        EXPECT_TRUE(SaveObjectEffectsToFile(b.vip, b.Track(0), source, path.c_str(), file, kind, 0, nullptr));
        CloseFile(file);
        return path;
    }
};

TEST_F(EffectFileLoadingTest, VideoEffectFilesAddAndAudioEffectFilesReplace)
{
    ArrangementBuilder b(3);
    ProjektInfo* picture = MediaStandInProjekt((dir / "media/pic.bmp").c_str(), MF_PICTURE, 1000, b.vip);
    ASSERT_NE(picture, nullptr);
    PlayListEntry* source = MediaObject(b, picture, 0);
    PlayListEntry* target = MediaObject(b, picture, 1);
    SFXSetActive(source, 12);
    source->ple_FXValues[12] = 40;
    SFXSetActive(target, 13);
    target->ple_FXValues[13] = 60;
    SFXSetActive(target, kAntiCropping);
    const std::string ifx = Write(b, source, CK_SIFX, "look.ifx");
    const std::string afx = Write(b, source, CK_SAFX, "sound.afx");

    ASSERT_EQ(LoadEffectFileLocked(target, ifx.c_str(), false), 1);
    EXPECT_TRUE(SFXIsActive(target, 12));
    EXPECT_EQ(target->ple_FXValues[12], 40);
    EXPECT_TRUE(SFXIsActive(target, 13)) << "the target's own effect stays";
    EXPECT_EQ(target->ple_FXValues[13], 60);
    EXPECT_TRUE(SFXIsActive(target, kAntiCropping));

    ASSERT_EQ(LoadEffectFileLocked(target, afx.c_str(), false), 1);
    EXPECT_TRUE(SFXIsActive(target, 12));
    EXPECT_FALSE(SFXIsActive(target, 13)) << "replaced by the file's set";

    // Neither AUFX nor QOWA: the empty set replaces the target's effects.
    const std::string text = dir / "note.ifx";
    tev::test::WriteFileText(text, "not an effect file");
    ASSERT_EQ(LoadEffectFileLocked(target, text.c_str(), false), 1);
    EXPECT_FALSE(SFXIsActive(target, 12));
    EXPECT_EQ(LoadEffectFileLocked(target, (dir / "missing.ifx").c_str(), false), 0);
    EXPECT_EQ(LoadEffectFileLocked(nullptr, ifx.c_str(), false), 0);
}

// A clip style is remembered with the object; the next style takes back
// what the first one brought and leaves the object's own effects alone.
TEST_F(EffectFileLoadingTest, ANewClipStyleTakesBackTheLastOne)
{
    ArrangementBuilder b(3);
    ProjektInfo* picture = MediaStandInProjekt((dir / "media/pic.bmp").c_str(), MF_PICTURE, 1000, b.vip);
    PlayListEntry* warm = MediaObject(b, picture, 0);
    SFXSetActive(warm, 12);
    PlayListEntry* cold = MediaObject(b, picture, 1);
    SFXSetActive(cold, 13);
    const std::string first = Write(b, warm, CK_SCFX, "warm.cfx");
    const std::string second = Write(b, cold, CK_SCFX, "cold.cfx");
    PlayListEntry* target = MediaObject(b, picture, 2);
    SFXSetActive(target, 14);

    ASSERT_EQ(LoadEffectFileLocked(target, first.c_str(), false), 1);
    EXPECT_TRUE(SFXIsActive(target, 12));
    EXPECT_EQ(GetAppliedClipEffectFile(target).fileName, first);
    ASSERT_EQ(LoadEffectFileLocked(target, second.c_str(), false), 1);
    EXPECT_FALSE(SFXIsActive(target, 12)) << "the first style is taken back";
    EXPECT_TRUE(SFXIsActive(target, 13));
    EXPECT_TRUE(SFXIsActive(target, 14)) << "the object's own effect stays";
    EXPECT_EQ(GetAppliedClipEffectFile(target).fileName, second);
}

// Target range 10 s long, leader 4 s: two stretchable objects on one track
// grow by half the difference each, a RIGHTALIGN object keeps its length
// and starts the difference later, a LOOP object whose loop was off ends at
// the target end with its loop over its whole material.
// The audio effects of an object and of the master go into their effect
// files and come back onto another object and a fresh master.
TEST_F(EffectFileLoadingTest, ATitleFileGivesItsSettingsTextAndPluginChainToTheTarget)
{
    ArrangementBuilder b(1);
    ProjektInfo* media = MediaStandInProjekt((dir / "title.ttl").c_str(), MF_TITLE, 1000, b.vip);
    ASSERT_NE(media, nullptr);
    PlayListEntry* source = MediaObject(b, media, 0, 0, 1000);
    PlayListEntry* target = MediaObject(b, media, 0, 2000, 3000);
    const std::string hello = "{\\rtf1 Hello}", old = "{\\rtf1 Old}";
    ASSERT_TRUE(CreateTitleData(source));
    ASSERT_TRUE(SetTitleText(source, hello.data(), int32_t(hello.size())));
    GetTitleData(source)->td_ScrollRateY = 7;
    ASSERT_TRUE(SetObjectDxChainStream(source, "chain", 5)); // a plug-in chain kept as its stream
    ASSERT_TRUE(CreateTitleData(target));
    ASSERT_TRUE(SetTitleText(target, old.data(), int32_t(old.size())));
    const std::string path = Write(b, source, CK_STFX, "hello.tfx");
    ASSERT_EQ(LoadEffectFileLocked(target, path.c_str(), false), 1);
    const TitleData* title = GetTitleData(target);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->td_pRTF, nullptr);
    EXPECT_EQ(std::string(title->td_pRTF, size_t(title->td_RTFLength)), hello);
    EXPECT_EQ(title->td_ScrollRateY, 7);
    ASSERT_EQ(target->ple_DxChainStreamSize, 5);
    EXPECT_EQ(std::memcmp(target->ple_DxChainStream, "chain", 5), 0);
}

TEST_F(EffectFileLoadingTest, AudioEffectFilesCarryObjectAndMasterSettings)
{
    ShellServices& extras = GetShellServices();
    extras.SaveObjectAudioEffects = [](HMMIO file, PlayListEntry* o) { return SaveObjectAudioFx(file, o, 0); };
    extras.LoadObjectAudioEffects = [](HMMIO file, const MMCKINFO& list, PlayListEntry* o, ProjektInfo* project) {
        return LoadObjectAudioFx(file, list, o, false, project, 0.0);
    };
    GetShellServices().WriteMasterAudioEffects = [](HMMIO file, ProjektInfo* movie) {
        return SaveMasterAudioFx(file, movie, 0) ? 0 : 1;
    };
    ArrangementBuilder b(2);
    ProjektInfo* wave = FilledWaveProjekt("voice.wav", 1000, 2);
    PlayListEntry* source = MediaObject(b, wave, 0);
    PlayListEntry* target = MediaObject(b, wave, 1);
    InitObjectAudioFX(b.vip, source, nullptr, -1);
    InitObjectAudioFX(b.vip, target, nullptr, -1);
    auto volume = [](PlayListEntry* o) { return GetObjectChain(o, 1)->FindFirstEff(191, AFX_FIND_NO_CREATE); };
    ASSERT_TRUE(volume(source) && volume(target));
    volume(source)->SetParameterValueById(0, 0.5f);
    const std::string objectFile = dir / "voice.afx";
    ASSERT_TRUE(SaveObjectEffectFile(objectFile.c_str(), source));
    ASSERT_EQ(LoadObjectEffectFile(objectFile.c_str(), target, 0), 1);
    EXPECT_FLOAT_EQ(volume(target)->GetParameterValueById(0), 0.5f);

    InitMasterAudioFX(b.vip);
    auto eq = [&] { return static_cast<CAudioEffect*>(b.vip->pi_AudioFX[0])->FindFirstEff(101, AFX_FIND_NO_CREATE); };
    eq()->SetParameterValueById(3, 6.0f);
    const std::string masterFile = dir / "master.afx";
    ASSERT_TRUE(SaveMasterEffectFile(masterFile.c_str(), b.vip));
    FreeMasterAudioFX(b.vip);
    InitMasterAudioFX(b.vip);
    EXPECT_FLOAT_EQ(eq()->GetParameterValueById(3), 0.0f);
    ASSERT_TRUE(LoadMasterEffectFile(masterFile.c_str(), b.vip));
    EXPECT_FLOAT_EQ(eq()->GetParameterValueById(3), 6.0f);
    EXPECT_FALSE(SaveMasterEffectFile((dir / "missing/master.afx").c_str(), b.vip));
    EXPECT_EQ(LoadObjectEffectFile((dir / "missing.afx").c_str(), target, 0), 0);

    for (PlayListEntry* o : {source, target})
        FreeObjectAudioChain(o);
    FreeMasterAudioFX(b.vip);
    extras.SaveObjectAudioEffects = nullptr;
    extras.LoadObjectAudioEffects = nullptr;
    GetShellServices().WriteMasterAudioEffects = nullptr;
}

TEST_F(EffectFileLoadingTest, InsertedObjectsFollowTheirKeywords)
{
    ArrangementBuilder b(4);
    const int32_t second = 44100;
    PlayListEntry* target = b.Add(0, 0, 10 * second);
    PlayListEntry* a = b.Add(1, 0, second);
    PlayListEntry* c = b.Add(2, 0, second);
    PlayListEntry* right = b.Add(3, 0, second);
    std::strcpy(right->ple_Name, "RIGHTALIGN");
    const int32_t change = 10 * second - 4 * second;
    for (PlayListEntry* o : {a, c})
        PlaceInsertedObject(b.vip, o, 0, 0, change / 2, change, target);
    PlaceInsertedObject(b.vip, right, 0, 0, change / 2, change, target);
    EXPECT_EQ(a->ple_EndZeit - a->ple_StartZeit, second + change / 2);
    EXPECT_EQ(right->ple_EndZeit - right->ple_StartZeit, second);
    EXPECT_EQ(right->ple_StartZeit, change);
    EXPECT_TRUE(IsFixedLengthObject(right));
    EXPECT_FALSE(IsFixedLengthObject(a));
    EXPECT_TRUE(a->ple_Flags & PLE_KEEP_ASPECT) << "an inserted video keeps its aspect ratio";

    PlayListEntry* loop = b.Add(1, 2 * second, 3 * second);
    loop->ple_ObjectGroupWord = OBJECT_OPTION_LOOP;
    loop->ple_StartSample = 100;
    loop->ple_EndSample = 5000;
    PlaceInsertedObject(b.vip, loop, 0, -1, 0, change, target);
    EXPECT_TRUE(loop->ple_Flags & PLE_LOOP_INIT);
    EXPECT_EQ(loop->ple_LoopStart, 100);
    EXPECT_EQ(loop->ple_LoopEnd, 5000);
    EXPECT_EQ(loop->ple_EndZeit, target->ple_EndZeit);
}

// A group file whose leader (4 s) heads its block, applied to a 10 s target
// on track 0: the leader gives the target its place in the group and goes,
// the two stretchable objects on the track below grow by 3 s each (the
// second pushed along by the first), the RIGHTALIGN object keeps its length
// and starts 6 s later.
TEST_F(EffectFileLoadingTest, AGroupFileIsInsertedAroundTheTarget)
{
    const int32_t second = 8000;
    const std::string tone = Tone("long.wav", second, 1, 12);
    ProjektInfo* picture = nullptr;
    ASSERT_EQ(
        LoadProjectEx(&picture, tone.c_str(), LOAD_MODE_STANDALONE, nullptr, 0, LO_UNATTENDED, -1, 120.0f, nullptr),
        S_OK);
    ArrangementBuilder source(5);
    source.vip->pi_Periods = second;
    PlayListEntry* leader = MediaObject(source, picture, 2, 0, 4 * second);
    PlayListEntry* a = MediaObject(source, picture, 3, 0, second);
    PlayListEntry* c = MediaObject(source, picture, 3, second, 2 * second);
    PlayListEntry* right = MediaObject(source, picture, 3, 2 * second, 3 * second);
    std::strcpy(right->ple_Name, "RIGHTALIGN");
    leader->ple_Flags3 |= PLE3_CURRENT;
    for (PlayListEntry* o : {leader, a, c, right})
        o->ple_Flags |= PLE_SELECTED;
    const std::string path = dir / "clip.cfx";
    HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, false);
    ASSERT_TRUE(SaveSelectedObjectsAsFile(source.vip, path.c_str(), file, CK_SCFX, 0, nullptr));
    CloseFile(file);

    ArrangementBuilder movie(5);
    movie.vip->pi_Periods = second;
    PlayListEntry* target = MediaObject(movie, picture, 0, 0, 10 * second);
    const int32_t users = target->ple_SI->si_Users;
    ASSERT_EQ(LoadEffectFileLocked(target, path.c_str(), false), 1);
    EXPECT_EQ(target->ple_SI->si_Users, users + 3) << "three objects came; the leader left once";
    EXPECT_EQ(GetTrackIndexOfObject(movie.vip, target), 0);
    EXPECT_EQ(target->ple_ObjectGroupLeader, 1);
    EXPECT_NE(target->ple_ObjectGroupId, 0);
    std::vector<ObjectRow> rows;
    for (ObjectRow row : Rows(movie.vip))
        if (std::get<0>(row) == 1)
            rows.push_back(row);
        else
            EXPECT_EQ(row, ObjectRow(0, 0, 10 * second, 0, 10 * second)) << "only the target, the leader went";
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<1>(rows[0]), 0);
    EXPECT_EQ(std::get<2>(rows[0]), 4 * second);
    EXPECT_EQ(std::get<1>(rows[1]), 4 * second);
    EXPECT_EQ(std::get<2>(rows[1]), 8 * second);
    EXPECT_EQ(std::get<1>(rows[2]), 8 * second);
    EXPECT_EQ(std::get<2>(rows[2]), 9 * second);
    // The inserted objects belong to the applied clip style and the target's group.
    for (PlayListEntry* o : ObjectsOf(movie.Track(1))) {
        EXPECT_TRUE(o->ple_Flags2 & PLE2_STYLE_WIZARD);
        EXPECT_EQ(o->ple_Group, target->ple_Group);
    }
}

} // namespace
} // namespace editing
