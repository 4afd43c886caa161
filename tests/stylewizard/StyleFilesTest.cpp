// Style folders: "style.ini" read into the style list, the scan of the
// style root, the display order, and values that would leave their folder.
#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/GlobalLogCapture.h"

#include "core/PathNames.h"
#include "core/Shortcut.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleWizardInstall.h"
#include "listeners/ViewServices.h"
#include "model/TitleServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test writes "style.ini" files into a temporary style root, has them read through ReadStyle,
// LoadStyleFolder or ScanStyleFolders, and checks the records that arrive in the global style
// list. SetUp points the program's style and audio directories at that tree before anything is
// read. Queries, sorting and length clamping are then tested on the same list. Since the list
// outlives a test, TearDown empties it.
class StyleFilesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        root = temp.Path() / "Styles";
        music = temp.Path() / "Music";
        fs::create_directories(root);
        fs::create_directories(music);
        // Both directories are stored with a trailing separator, the form in which the style
        // records also keep their folder.
        Keep(SaveSampleBase.StyleDirectory, root.string() + "/");
        Keep(SaveSampleBase.AudioDirectoryForStyles, music.string() + "/");
    }
    void TearDown() override
    {
        // The list is global: entries left here would show up in the next test's counts, such as
        // the two styles expected after two reads.
        FreeAllStyles();
        ModelFixture::TearDown();
    }
    // The field must hold at least MAX_PATH characters; a longer value is cut and still ends with
    // a zero.
    static void Keep(char* field, const std::string& value) { std::snprintf(field, MAX_PATH, "%s", value.c_str()); }

    // A style folder below the root with its "style.ini".
    std::string Style(const std::string& name, const std::string& ini) const
    {
        const fs::path folder = root / name;
        fs::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before a reader opens it. Writing to an existing folder replaces its ini.
        std::ofstream(folder / "style.ini") << ini;
        return folder.string() + "/";
    }
    // The folder is always "One", so a test that needs a second style calls Style with another
    // name. The record belongs to the style list and lives until FreeAllStyles.
    VideoStyleListEntry* Read(const std::string& ini, ProjektInfo* project = nullptr) const
    {
        return ReadStyle(project, Style("One", ini).c_str());
    }

    fs::path root, music;
};

TEST_F(StyleFilesTest, HeaderSectionsGiveTheStylesRecord)
{
    const VideoStyleListEntry* s = Read(
        "[Style]\nname=Party\nmute=1\nintensity=70\nsort=3\nDisableVideoProcessing=1\n"
        "[Thumbavi]\nfile=thumb.avi\n[Sound]\nfile=song.ogg\nfile1=other.ogg\ncrossfade=4\n"
        "[Transition]\nbeatalign=LEFT\n");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->vsle_Name, "Party");
    EXPECT_EQ(s->vsle_Mute, 1);
    EXPECT_EQ(s->vsle_Intensity, 70);
    EXPECT_EQ(s->vsle_Sort, 3);
    EXPECT_EQ(s->vsle_Flags, VSLE_NO_VIDEO_PROCESSING);
    EXPECT_STREQ(s->vsle_ThumbAvi, "thumb.avi");
    // A plain "file" key wins over the numbered ones: song.ogg is taken, file1 is not added, and
    // the count stays 1.
    ASSERT_EQ(s->vsle_SoundCount, 1);
    // Sound files are resolved against the audio directory, not the style folder. Comparing as
    // paths ignores doubled separators.
    EXPECT_EQ(fs::path(s->vsle_SoundFiles[0]), music / "song.ogg");
    EXPECT_EQ(s->vsle_Crossfade, 4);
    EXPECT_EQ(s->vsle_TransitionBeatAlign, BEAT_ALIGN_LEFT);

    // With neither a [Style] section nor sounds the read still succeeds and the defaults show:
    // empty name, intensity 50, and -1 for "no sort value". The word "middle" stands for the
    // centre, in lower case here where LEFT above was in capitals.
    const VideoStyleListEntry* plain = ReadStyle(nullptr, Style("Two", "[Transition]\nbeatalign=middle\n").c_str());
    EXPECT_STREQ(plain->vsle_Name, "");
    EXPECT_EQ(plain->vsle_Intensity, 50);
    EXPECT_EQ(plain->vsle_Sort, -1);
    EXPECT_EQ(plain->vsle_TransitionBeatAlign, BEAT_ALIGN_CENTRE);
    EXPECT_EQ(plain->vsle_SoundCount, 0);
    EXPECT_EQ(GetStyleList().size(), 2u);
}

TEST_F(StyleFilesTest, NumberedFilesWithGapsFillConsecutiveSlots)
{
    const VideoStyleListEntry* s = Read(
        "[Style]\nname=Gaps\n[Sound]\nfile1=a.ogg\nfile3=c.ogg\nfile10=j.ogg\n"
        "[1]\nname=fx\ntype=5\nfile2=b.cfx\nfile4=d.cfx\n");
    // The numbers give an order, not a slot: file1, file3 and file10 land in slots 0, 1 and 2.
    // Sorting the keys as text would put file10 before file3 and fail here.
    ASSERT_EQ(s->vsle_SoundCount, 3);
    EXPECT_EQ(fs::path(s->vsle_SoundFiles[0]), music / "a.ogg");
    EXPECT_EQ(fs::path(s->vsle_SoundFiles[1]), music / "c.ogg");
    EXPECT_EQ(fs::path(s->vsle_SoundFiles[2]), music / "j.ogg");
    ASSERT_EQ(s->vsle_Effects.size(), 1u);
    const VideoStyleEffectEntry& e = *s->vsle_Effects[0];
    // The files of an effect section close their gaps the same way, file2 and file4 becoming
    // entries 0 and 1.
    ASSERT_EQ(e.vsee_FileCount, 2);
    EXPECT_STREQ(e.vsee_Files[0], "b.cfx");
    EXPECT_STREQ(e.vsee_Files[1], "d.cfx");
}

TEST_F(StyleFilesTest, EffectSectionsAreReadUntilTheFirstWithoutName)
{
    const VideoStyleListEntry* s = Read(
        "[1]\nname=intro\ntype=7\nminval=10\nmaxval=90\nfrequency=2\nminpos=0\ntext=Hello\n"
        "beatalign=Right\ntransition_in=in.cfx\ntransition_out=out.cfx\nfile1=first_intro.tfx\n"
        "[2]\nname=outro\nfile1=last.tfx\nfile2=x_first_last.tfx\nbeatalign=nowhere\n"
        "[3]\nname=closing\nfile1=last_one.cfx\n"
        "[5]\nname=unreached\n");
    // There is no [4], so reading stops after [3] and the named section [5] is never reached.
    ASSERT_EQ(s->vsle_Effects.size(), 3u);
    const VideoStyleEffectEntry& intro = *s->vsle_Effects[0];
    EXPECT_STREQ(intro.vsee_Name, "intro");
    EXPECT_EQ(intro.vsee_Type, STYLE_INTRO);
    EXPECT_EQ(intro.vsee_MinVal, 10);
    EXPECT_EQ(intro.vsee_MaxVal, 90);
    EXPECT_EQ(intro.vsee_Frequency, 2);
    EXPECT_EQ(intro.vsee_MinPos, 0);
    // A limit that is absent reads as -1, which keeps it apart from the real position 0 given for
    // minpos.
    EXPECT_EQ(intro.vsee_MaxPos, -1);
    EXPECT_STREQ(intro.vsee_Text, "Hello");
    EXPECT_EQ(intro.vsee_BeatAlign, BEAT_ALIGN_RIGHT);
    EXPECT_STREQ(intro.vsee_TransitionIn, "in.cfx");
    EXPECT_STREQ(intro.vsee_TransitionOut, "out.cfx");
    // The first-object flag comes from the word "first" in the file name first_intro.tfx. The
    // positioned flag comes from minpos=0, so zero counts as a given position.
    EXPECT_EQ(intro.vsee_Flags, VSEE_FIRST_OBJECT | VSEE_POSITIONED);
    EXPECT_EQ(intro.vsee_Availability, 1);
    EXPECT_EQ(intro.vsee_Weight, 1.0);
    const VideoStyleEffectEntry& outro = *s->vsle_Effects[1];
    EXPECT_EQ(outro.vsee_Flags, VSEE_FIRST_OBJECT) << "first wins over last";
    // An unknown alignment word falls back to none and does not spoil the section.
    EXPECT_EQ(outro.vsee_BeatAlign, BEAT_ALIGN_NONE);
    EXPECT_EQ(outro.vsee_MinVal, 0);
    EXPECT_EQ(outro.vsee_MaxVal, 100);
    EXPECT_EQ(outro.vsee_Frequency, 1);
    EXPECT_EQ(outro.vsee_MinLength, -1) << "no length given";
    EXPECT_EQ(outro.vsee_MaxLength, -1);
    EXPECT_EQ(outro.vsee_MinPos, -1);
    // Only "last" occurs in last_one.cfx, so here the last-object flag stands alone.
    EXPECT_EQ(s->vsle_Effects[2]->vsee_Flags, VSEE_LAST_OBJECT);
    // Reading the effects again replaces the three entries; appending would give six.
    EXPECT_TRUE(ReadStyleEffects(nullptr, GetStyleList().back().get()));
    EXPECT_EQ(GetStyleList().back()->vsle_Effects.size(), 3u) << "read again, not added";
}

TEST_F(StyleFilesTest, LengthsAreSecondsAtTheProjectsRateOrPlainNumbers)
{
    struct Case {
        int type;
        const char* text;
        int32_t length;
    };
    // Types 5 and 9 take seconds: 2.5 at 48000 gives 120000 and 0.5 gives 24000. Types 10, 13 and
    // 14 take a plain number whose fraction is dropped, so 3.9 becomes 3. The value -1 means "no
    // limit" and is not multiplied by the rate.
    const Case cases[] = {{5, "2.5", 120000}, {5, "-1", -1}, {13, "2.5", 2},   {13, "-1", -1},
                          {10, "3.9", 3},     {14, "4", 4},  {9, "0.5", 24000}};
    ArrangementBuilder arrangement(1);
    arrangement.vip->pi_Periods = 48000;
    std::string ini;
    // Sections must be numbered from 1 without a gap, or reading would stop early. Case i is
    // therefore section i + 1 and entry i of the effects.
    int n = 1;
    for (const Case& c : cases)
        ini += "[" + std::to_string(n++) + "]\nname=e\ntype=" + std::to_string(c.type) + "\nminlength=" + c.text +
               "\nmaxlength=" + c.text + "\n";
    const VideoStyleListEntry* s = Read(ini, arrangement.vip);
    ASSERT_EQ(s->vsle_Effects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(s->vsle_Effects[i]->vsee_MinLength, cases[i].length) << cases[i].type << " " << cases[i].text;
        EXPECT_EQ(s->vsle_Effects[i]->vsee_MaxLength, cases[i].length) << cases[i].type << " " << cases[i].text;
    }
    // Without a project one second counts 44100 samples, and a section without a type is read as
    // seconds.
    const VideoStyleListEntry* noProject = ReadStyle(nullptr, Style("Two", "[1]\nname=e\nminlength=1\n").c_str());
    EXPECT_EQ(noProject->vsle_Effects[0]->vsee_MinLength, 44100);
}

TEST_F(StyleFilesTest, AStyleWithANumberOutOfItsRangeIsRefusedAndTheRestOfTheFolderRead)
{
    struct Case {
        const char* ini;
        const char* key; // as the refusal names it
    };
    // Each line breaks one limit: lengths too large for 32 bits once scaled (1e10 seconds) or as
    // they stand (3e9), negative lengths other than -1, values that are not finite, percentages
    // outside 0 to 100, positions below -1 or too large, and a cross-fade just past the greatest
    // accepted one.
    const Case cases[] = {
        {"[1]\nname=e\ntype=5\nminlength=1e10\n", "[1] minlength"},
        {"[1]\nname=e\ntype=9\nmaxlength=-3\n", "[1] maxlength"},
        {"[1]\nname=e\ntype=13\nminlength=3e9\n", "[1] minlength"},
        {"[1]\nname=e\ntype=5\nminlength=nan\n", "[1] minlength"},
        {"[1]\nname=e\n[2]\nname=f\nmaxlength=inf\n", "[2] maxlength"},
        {"[1]\nname=e\nminval=-1\n", "[1] minval"},
        {"[1]\nname=e\nmaxval=101\n", "[1] maxval"},
        {"[1]\nname=e\nminpos=-2\n", "[1] minpos"},
        {"[1]\nname=e\nmaxpos=2147483647\n", "[1] maxpos"},
        {"intensity=101\n", "[Style] intensity"}, // in the file's [Style] section
        {"[Sound]\ncrossfade=5593\n", "[Sound] crossfade"},
        {"[Sound]\ncrossfade=-1\n", "[Sound] crossfade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Every case starts with an empty list and an empty tree, because A and C from the case
        // before would otherwise satisfy the name check by themselves. Style creates the root
        // again.
        FreeAllStyles();
        fs::remove_all(root);
        // A capture per case keeps the refusals of earlier cases out of the count below.
        tev::test::GlobalLogCapture log;
        // A and C carry values on the allowed edges, such as cross-fade 5592, intensity 100 and
        // minpos -1. Together with the damaged file they pin each of these limits from both sides.
        Style("A", "[Style]\nname=A\n[1]\nname=e\nminlength=2\nmaxpos=100\n[Sound]\ncrossfade=5592\n");
        const std::string damaged = Style("B", std::string("[Style]\nname=B\n") + c.ini);
        Style("C", "[Style]\nname=C\nintensity=100\n[1]\nname=e\nminval=0\nmaxval=100\nminpos=-1\n");
        (void)ScanStyleFolders(nullptr, root.c_str(), 0);
        std::vector<std::string> names;
        GetSortedStyles(&names, nullptr, nullptr);
        // B is missing as a whole, though its name was valid, and the folders around it are
        // loaded: a refusal does not end the scan.
        EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
        const std::string refusal = damaged + "style.ini: " + c.key + " is out of range, the file is not used\n";
        ASSERT_TRUE(log.WaitFor(refusal));
        const std::string text = log.Text();
        // The first and the last occurrence being at the same place means that the text holds the
        // message exactly once.
        EXPECT_EQ(text.find(refusal), text.rfind(refusal)) << "logged once";
    }
}

TEST_F(StyleFilesTest, EffectsReadAgainFromADamagedFileLeaveNoEntries)
{
    VideoStyleListEntry* s = Read("[1]\nname=e\n[2]\nname=f\n");
    ASSERT_EQ(s->vsle_Effects.size(), 2u);
    // The same file is replaced while its record stays in the list, so the next call works on a
    // record that already has two effects.
    std::ofstream(root / "One/style.ini") << "[1]\nname=e\n[2]\nname=f\nminlength=1e10\n";
    // Section [1] is still valid, but the damaged [2] makes the whole read fail. The old entries
    // and the newly read one are both dropped, so no half-read style remains.
    EXPECT_FALSE(ReadStyleEffects(nullptr, s));
    EXPECT_TRUE(s->vsle_Effects.empty()) << "not the sections before the damaged one";
    EXPECT_FALSE(ReadStyleEffects(nullptr, nullptr));
}

TEST_F(StyleFilesTest, TranslationLimitsOutOfRangeLeaveTheObjectAsItIs)
{
    const fs::path titles = temp.Path() / "Titles";
    fs::create_directories(titles);
    // The section is named after the effect file's title. At 1000 samples a second, [Far] asks for
    // a minimum that does not fit 32 bits, next to a usable maximum of 1000 samples.
    std::ofstream(titles / "translation.ini") << "[Far]\nname=s\nminlength=1e10\nmaxlength=1\n"
                                                 "[Short]\nname=s\nmaxlength=0.5\n";
    ArrangementBuilder arrangement(1);
    arrangement.vip->pi_Periods = 1000;
    PlayListEntry* picture = arrangement.Add(0, 0, 2000, MF_PICTURE);
    ClampObjectLengthToStyle(arrangement.vip, picture, (titles / "Far.cfx").c_str());
    // One bad limit disables the entire entry: had maxlength=1 still counted, the picture would
    // have been cut to 1000.
    EXPECT_EQ(picture->ple_EndZeit - picture->ple_StartZeit, 2000);
    ClampObjectLengthToStyle(arrangement.vip, picture, (titles / "Short.cfx").c_str());
    // Half a second at 1000 samples a second gives 500, which shows that the damaged [Far] does
    // not affect the other sections.
    EXPECT_EQ(picture->ple_EndZeit - picture->ple_StartZeit, 500);
}

TEST_F(StyleFilesTest, ValuesLeadingOutOfTheirFolderAreSkipped)
{
    fs::create_directories(temp.Path() / "elsewhere");
    // The link lies inside the music folder but leads out of it, so a check of the path's text
    // alone would let link/song.ogg through.
    fs::create_symlink(temp.Path() / "elsewhere", music / "link");
    fs::create_directories(music / "sub");
    const VideoStyleListEntry* s = Read(
        "[Thumbavi]\nfile=../../secret.avi\n"
        "[Sound]\nfile1=../up.ogg\nfile2=/etc/passwd\nfile3=link/song.ogg\nfile4=sub/ok.ogg\nfile5=c:\\win.ogg\n"
        "[1]\nname=fx\nfile1=..\\..\\evil.cfx\nfile2=/abs.cfx\nfile3=good.cfx\n");
    EXPECT_STREQ(s->vsle_ThumbAvi, "");
    // Refused are the parent path, the absolute path, the one through the link and the one with a
    // drive letter. Neither sub/ok.ogg nor link/song.ogg exists on disk, so it is the location
    // that decides and not whether the file is there.
    ASSERT_EQ(s->vsle_SoundCount, 1);
    EXPECT_EQ(fs::path(s->vsle_SoundFiles[0]), music / "sub/ok.ogg");
    const VideoStyleEffectEntry& e = *s->vsle_Effects[0];
    // Backslashes count as separators here too, so ..\..\evil.cfx is refused like its slash form.
    // The file that remains moves up to entry 0.
    ASSERT_EQ(e.vsee_FileCount, 1);
    EXPECT_STREQ(e.vsee_Files[0], "good.cfx");
}

TEST_F(StyleFilesTest, ScanLoadsEachStyleFolderOnceAndFollowsNoDirectoryLink)
{
    Style("A", "[Style]\nname=A\n");
    Style("B", "[Style]\nname=B\n");
    fs::create_directories(root / "Empty");
    const fs::path outside = temp.Path() / "Outside";
    fs::create_directories(outside);
    std::ofstream(outside / "style.ini") << "[Style]\nname=Outside\n";
    // The linked folder holds a valid style.ini, so its absence from the list can only come from
    // the link not being followed.
    fs::create_directory_symlink(outside, root / "Linked");

    EXPECT_FALSE(ScanStyleFolders(nullptr, nullptr, 0));
    EXPECT_FALSE(ScanStyleFolders(nullptr, "", 0));
    // The result is false although A and B have just been loaded, so a caller cannot use it to
    // tell whether the list has styles.
    EXPECT_FALSE(ScanStyleFolders(nullptr, root.c_str(), 0)) << "the last folder scanned holds no style";
    // Scanning a folder that is itself a style counts as success even when its style is already in
    // the list, and adds no second record.
    EXPECT_TRUE(ScanStyleFolders(nullptr, (root / "A").c_str(), 0));
    EXPECT_EQ(GetStyleList().size(), 2u);
    EXPECT_TRUE(StyleExists("a"));
    EXPECT_TRUE(StyleExists("B"));
    EXPECT_FALSE(StyleExists("Outside"));
    EXPECT_STREQ(GetStyleList()[0]->vsle_Folder, ((root / "A").string() + "/").c_str());

    // A direct load applies the style root's limit too, even though this folder has a readable
    // style.ini.
    EXPECT_FALSE(LoadStyleFolder(nullptr, (outside.string() + "/").c_str())) << "not below the style root";
    EXPECT_FALSE(LoadStyleFolder(nullptr, (root.string() + "/Empty/").c_str()));
    // Loading a known folder again succeeds without a duplicate; the count below stays at 2.
    EXPECT_TRUE(LoadStyleFolder(nullptr, (root.string() + "/B/").c_str()));
    EXPECT_EQ(GetStyleList().size(), 2u);
}

TEST_F(StyleFilesTest, AFileOfAStylesFolderTakesTheNameOfTheElementThatNamesIt)
{
    const std::string travel = Style("Travel",
                                     "[Style]\nname=Travel\n[1]\nname=Partenza\nfile1=sub/Intro.TFX\n"
                                     "[2]\nname=Arrivo\nfile1=a.cfx\nfile2=outro.tfx\n");
    Style("Other", "[Style]\nname=Other\n[1]\nname=Altro\nfile1=clip.tfx\n");
    struct Case {
        std::string path;
        bool named;
        const char* name;
    };
    // None of these files exists; only folder and title are compared. "intro.tfx" matches
    // "sub/Intro.TFX" because subfolder, case and extension are left out of the comparison.
    const Case cases[] = {
        {travel + "intro.tfx", true, "Partenza"}, // the title alone, whatever the case
        {travel + "outro.avi", true, "Arrivo"},   // another extension, a later file of the element
        {travel + "clip.tfx", false, ""},         // named by another style
        {(root / "Other/clip.mpg").string(), true, "Altro"},
        {(temp.Path() / "clip.tfx").string(), false, ""}, // outside the style root
    };
    for (const Case& c : cases) {
        // A fresh string per case shows that a path without a match leaves the name empty. Nothing
        // was scanned beforehand, so the lookup has to load the styles itself.
        std::string name;
        EXPECT_EQ(GetStyleElementName(c.path.c_str(), &name), c.named) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
    EXPECT_EQ(GetStyleList().size(), 2u) << "each style read once";
}

TEST_F(StyleFilesTest, SortedStylesPutSortValuesFirstThenNamesWithoutCase)
{
    // A sort value of -1 means "none" and goes behind all numbers, so "zero" with 0 leads. The
    // three without a value follow by name: alpha, Beta, zeta, where a comparison by character
    // code would put Beta first.
    const char* styles[][2] = {{"two-a", "2"}, {"zeta", "-1"}, {"zero", "0"},
                               {"two-b", "2"}, {"Beta", "-1"}, {"alpha", "-1"}};
    int n = 0;
    for (const auto& [name, sort] : styles)
        ReadStyle(
            nullptr,
            Style("S" + std::to_string(n++), std::string("[Style]\nname=") + name + "\nsort=" + sort + "\n").c_str());
    // Two records are marked current, zeta at index 1 and Beta at index 4. The name reported is
    // Beta, which comes first in the display order though not in the list.
    GetStyleList()[1]->vsle_Flags |= VSLE_CURRENT;
    GetStyleList()[4]->vsle_Flags |= VSLE_CURRENT;
    std::vector<std::string> names;
    std::string current;
    GetSortedStyles(&names, &current, nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"zero", "two-a", "two-b", "alpha", "Beta", "zeta"}));
    EXPECT_EQ(current, "Beta");
    std::vector<VideoStyleListEntry*> records;
    // Each of the three outputs may be null, so a caller can ask for the records alone.
    GetSortedStyles(nullptr, nullptr, &records);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_STREQ(records[0]->vsle_Name, "zero");
}

// The services the movie properties use: no style in an empty styles
// folder, then the folders' styles by their display order.
TEST_F(StyleFilesTest, TheStyleServicesLoadAndNameTheStylesOfTheFolder)
{
    InstallStyleWizardServices();
    // The style root exists but is empty, which the service reports as false.
    EXPECT_FALSE(GetTitleServices().LoadVideoStyles(nullptr));
    Style("A", "[Style]\nname=Vacanze\nsort=-1\n");
    Style("B", "[Style]\nname=Festa\nsort=1\n");
    EXPECT_TRUE(GetTitleServices().LoadVideoStyles(nullptr));
    std::vector<std::string> names;
    GetTitleServices().GetVideoStyleNames(&names);
    // Festa lies in folder B but has a sort value, so it comes before Vacanze, which was read
    // first.
    EXPECT_EQ(names, (std::vector<std::string>{"Festa", "Vacanze"}));
    // The service table is global and is put back here so that later tests do not reach the style
    // wizard through it.
    RemoveStyleWizardServices();
}

TEST_F(StyleFilesTest, StyleEffectFilesAreRecognisedByFolderAndExtension)
{
    // The effects directory is a second place for style effects, outside the style root. There a
    // folder counts only if it has its own style.ini, which "Own" has and "Plain" lacks.
    Keep(SaveSampleBase.IFXDirectory, (temp.Path() / "Effects").string() + "/");
    fs::create_directories(temp.Path() / "Effects/Own");
    std::ofstream(temp.Path() / "Effects/Own/style.ini") << "[Style]\nname=Own\n";
    fs::create_directories(temp.Path() / "Effects/Plain");
    const std::string inRoot = (root / "X/fx.CFX").string();
    const std::string own = (temp.Path() / "Effects/Own/t.tfx").string();
    const std::string plain = (temp.Path() / "Effects/Plain/t.tfx").string();
    // The second argument selects extensions: 1 accepts .cfx in any case, 2 accepts .tfx. Below
    // the style root the path is enough; the folder X does not exist.
    EXPECT_TRUE(IsStyleEffectFile(inRoot.c_str(), 1));
    EXPECT_FALSE(IsStyleEffectFile(inRoot.c_str(), 2));
    EXPECT_TRUE(IsStyleEffectFile(own.c_str(), 2));
    // Both extensions are allowed here, so the refusal comes from the folder without a style.ini.
    EXPECT_FALSE(IsStyleEffectFile(plain.c_str(), 3));
    EXPECT_FALSE(IsInStyleFolder(plain.c_str()));
}

// The length goes through the object editor, which shows the longer
// object at once and leaves every video at its material's length.
TEST_F(StyleFilesTest, ObjectLengthsAreClampedToTheEntryOrTheTranslationLimits)
{
    ArrangementBuilder arrangement(1);
    ProjektInfo* p = arrangement.vip;
    // At 1000 samples a second the entry's limits of 3 and 6 seconds become 3000 and 6000. The
    // rate must be set before the folder is loaded, since lengths are converted while reading.
    p->pi_Periods = 1000;
    const std::string folder = Style("Clamp", "[1]\nname=e\ntype=5\nminlength=3\nmaxlength=6\nfile1=FX.cfx\n");
    ASSERT_TRUE(LoadStyleFolder(p, folder.c_str()));
    PlayListEntry* picture = arrangement.Add(0, 0, 1000, MF_PICTURE);
    PlayListEntry* video = arrangement.Add(0, 10000, 11000, MF_VIDEO);
    PlayListEntry* readVideo = arrangement.Add(0, 20000, 21000, MF_VIDEO | MF_EXISTS);
    // The hook is a plain function pointer and its lambda cannot capture, so the counter has to be
    // static. It keeps its value between runs of the test, hence the reset.
    static int redraws;
    redraws = 0;
    GetViewServices().RedrawArrangement = [](ProjektInfo*, int) { ++redraws; };
    // The name in the ini is FX.cfx, so the entry is found whatever the case. The picture of 1000
    // grows to the minimum of 3000.
    ClampObjectLengthToStyle(p, picture, (folder + "fx.cfx").c_str());
    EXPECT_EQ(picture->ple_EndZeit - picture->ple_StartZeit, 3000);
    EXPECT_EQ(redraws, 1);
    ClampObjectLengthToStyle(p, picture, (folder + "fx.cfx").c_str());
    EXPECT_EQ(redraws, 1) << "nothing changed, nothing to show";
    ClampObjectLengthToStyle(p, video, (folder + "fx.cfx").c_str());
    EXPECT_EQ(video->ple_EndZeit - video->ple_StartZeit, 1000) << "plain video keeps its length";
    ClampObjectLengthToStyle(p, readVideo, (folder + "fx.cfx").c_str());
    // The hook sits in a global table and must not outlive this test; the clamps below are checked
    // by length alone.
    GetViewServices().RedrawArrangement = nullptr;
    EXPECT_EQ(readVideo->ple_EndZeit - readVideo->ple_StartZeit, 1000);

    const fs::path presets = temp.Path() / "Presets";
    fs::create_directories(presets);
    // Outside the style folders the limits come from the translation.ini beside the effect file.
    // [Long] allows 2 seconds and cuts the picture from 3000 to 2000.
    std::ofstream(presets / "translation.ini") << "[Long]\nname=Lang\nmaxlength=2\n[Nameless]\nmaxlength=1\n";
    ClampObjectLengthToStyle(p, picture, (presets / "Long.cfx").c_str());
    EXPECT_EQ(picture->ple_EndZeit - picture->ple_StartZeit, 2000);
    ClampObjectLengthToStyle(p, picture, (presets / "Nameless.cfx").c_str());
    // A section without a name is not used; its maximum would have cut the picture to 1000.
    EXPECT_EQ(picture->ple_EndZeit - picture->ple_StartZeit, 2000);
}

TEST_F(StyleFilesTest, ObjectsInRangeAndMarkersAreCounted)
{
    ArrangementBuilder arrangement(1);
    arrangement.Add(0, 0, 100, MF_VIDEO);    // ends at from: outside
    arrangement.Add(0, 50, 150, MF_PICTURE); // ends inside
    arrangement.Add(0, 150, 250, MF_VIDEO);  // starts inside
    arrangement.Add(0, 300, 400, MF_VIDEO);  // starts at to: outside
    SampleInfo* track = arrangement.Track(0);
    // The range runs from 100 up to but not including 300, so objects that merely touch either end
    // do not count. A media value of -1 accepts every kind.
    EXPECT_EQ(CountObjectsInRange(track, 100, 300, -1), 2);
    EXPECT_EQ(CountObjectsInRange(track, 100, 300, MF_PICTURE), 1);
    EXPECT_EQ(CountObjectsInRange(track, 160, 170, -1), 1) << "spanning the range";
    // An empty range counts nothing, even with an object starting exactly at 300.
    EXPECT_EQ(CountObjectsInRange(track, 300, 300, -1), 0);
    EXPECT_EQ(CountObjectsInRange(nullptr, 0, 10, -1), 0);
    EXPECT_EQ(CountMarkersOfType(arrangement.vip, 7), 0);
}

TEST_F(StyleFilesTest, MusicLinkIsMadeAndGivenTheFoldersIcon)
{
    const fs::path data = temp.Path() / "Data";
    fs::create_directories(data);
    const fs::path link = data / "Cadrelle Musica.lnk";
    // With no music folder to point to, no link is made.
    EnsureStyleMusicShortcutIn(data.string(), (temp.Path() / "missing").string());
    EXPECT_FALSE(fs::exists(link));
    EnsureStyleMusicShortcutIn(data.string(), music.string() + "/");
    ASSERT_TRUE(fs::exists(link));
    {
        // The block ends the shortcut object's life before the link file is written anew below.
        CShortcut made(link.c_str(), true);
        // The folder was passed with a trailing separator and a path comparison tells "Music/"
        // from "Music", so this also checks that the separator was dropped.
        EXPECT_EQ(fs::path(made.GetTarget()), music);
        EXPECT_EQ(fs::path(made.GetIconFile()), music);
        EXPECT_EQ(WithoutTrailingSeparators(made.GetWorkingFolder()), temp.Path().string()) << "the folder above";
    }
    ShortcutDesc other;
    other.linkFile = link.string();
    other.target = (temp.Path() / "elsewhere").string();
    other.workingFolder = temp.Path().string();
    other.iconFile = "/usr/share/icons/other.ico";
    CShortcut().Create(other);
    // The link now exists with a foreign target and icon. Only the icon is put right.
    EnsureStyleMusicShortcutIn(data.string(), music.string());
    CShortcut fixed(link.c_str(), true);
    EXPECT_EQ(fixed.GetTarget(), other.target) << "a link of the user keeps its target";
    EXPECT_EQ(fs::path(fixed.GetIconFile()), music);
}

} // namespace
