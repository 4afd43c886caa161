// A title's motion and background travel with its title file: a ".tfx"
// written by the title-file command is read by an independent reader and
// inserted again as a title that rolls as it did; applied to another title
// the file sets its motion and background.
#include "TitleFileFixture.h"

#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleEditing.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleMotion.h"
#include "titles/TitleSettings.h"
#include "titles/TitleText.h"

#include "platform/user/RichEdit.h"
#include "platform/user/User.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// Bit 31 of the picture flags. The literal and the cases' field are unsigned, so std::to_string
// prints the bit alone as 2147483648 and not as a negative number, which is how the reader's text
// is expected to show it.
constexpr uint32_t kSoftEdges = 0x80000000u;

// Each test starts from WriteTitleFile or SaveTitleFile. The saved file is then checked along two
// paths: ReadBack runs a script that shares no code with the title classes, and
// InsertTitleFromFile or LoadTitleOrColorEffectFile brings the file back into the model. A mistake
// made alike in writing and loading would pass the second path but not the first.
class TitleMotionFiles : public TitleFileTest {
protected:
    // A title in a look of its own, moving and on the background given,
    // saved as `name`.
    void WriteTitleFile(const char* name, int32_t motion, uint32_t pictureFlags)
    {
        // The two switches are OR-ed into td_Flags, so whatever bits the record already carries
        // stay set. The colours, offsets and rates are distinct values, so a field written in
        // another's place shows up; the negative Y offset also checks that the sign survives.
        SaveTitleFile(name, [&](PlayListEntry* model) {
            SetText(model, "Credits", 30, 0x00FFFF);
            TitleData* look = GetTitleData(model);
            look->td_Flags |= TD_SHADOW_ON | TD_OUTLINE_ON;
            look->td_ShadowColor = 0x102030;
            look->td_ShadowOffsetX = 4;
            look->td_ShadowOffsetY = -3;
            look->td_OutlineColor = 0x405060;
            look->td_OutlineWidth = 2;
            look->td_ScrollRateX = 90;
            look->td_ScrollRateY = 45;
            model->ple_TitleMotion = motion;
            model->ple_PictureFlags = pictureFlags;
            // Copied after the last change to the record. The tests compare the file's flags with
            // this copy and not with a constant, because td_Flags may hold more than the two bits
            // set here.
            written = *look;
        });
    }
    // The independent reader's fields of the file's only object.
    std::map<std::string, std::string> ReadBack(const char* name) const
    {
        // The script gets the full path and prints one line "object" for each object and
        // "key=value" lines for the fields. A failed run is reported with the script's own output.
        const tev::test::CommandResult r = tev::test::RunPythonScript("titles/tfx.py", {(titles / name).string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::map<std::string, std::string> fields;
        std::istringstream lines(r.output);
        int objects = 0;
        for (std::string line; std::getline(lines, line);) {
            objects += line == "object";
            // Splits at the first '=', so a value may itself contain one: "a=b=c" gives the key
            // "a" and the value "b=c". The "object" lines have no '=' and are only counted.
            if (const size_t at = line.find('='); at != std::string::npos)
                fields[line.substr(0, at)] = line.substr(at + 1);
        }
        // Fields of several objects would land in the same map, the later ones overwriting the
        // earlier, so the map means something only if there is exactly one object.
        EXPECT_EQ(objects, 1);
        return fields;
    }
    // A still title on white with its own look, the target of a file.
    PlayListEntry* StillTitle(int32_t start)
    {
        // The title lies on track 2 and lasts 1000 units from `start`. A failed CreateTitleData is
        // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
        PlayListEntry* t = arrangement->Add(2, start, start + 1000, MF_TITLE);
        EXPECT_TRUE(CreateTitleData(t));
        SetText(t, "Own words", 20, 0xFFFFFF);
        t->ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
        return t;
    }

    // Holds the record of the latest WriteTitleFile only; each call overwrites it, so compare it
    // before writing the next file.
    TitleData written{};
};

TEST_F(TitleMotionFiles, ATitleFileKeepsHowItsTitleMovesAndItsWholeLook)
{
    // Covers four directions and standing still, with black, white and no background, and soft
    // edges with either colour. The case with flags 0 checks that a title without a background is
    // not given one on the way.
    const struct {
        const char* file;
        int32_t motion;
        uint32_t pictureFlags;
    } cases[] = {
        {"ticker.tfx", TITLE_MOTION_RIGHT_TO_LEFT, PLE_TITLE_BLACK_BACKGROUND},
        {"from left.tfx", TITLE_MOTION_LEFT_TO_RIGHT, 0},
        {"roll.tfx", TITLE_MOTION_UP, PLE_TITLE_WHITE_BACKGROUND | kSoftEdges},
        {"down.tfx", TITLE_MOTION_DOWN, PLE_TITLE_BLACK_BACKGROUND | kSoftEdges},
        {"still.tfx", TITLE_MOTION_NONE, PLE_TITLE_WHITE_BACKGROUND},
    };
    // Moves on by 2000 after each insertion, so the five titles go in at 0, 2000, 4000, 6000 and
    // 8000.
    int32_t start = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteTitleFile(c.file, c.motion, c.pictureFlags);
        // Not const, because operator[] inserts an empty string for a key the reader did not
        // print. An empty string equals none of the numbers expected below, so a missing field
        // fails its comparison.
        std::map<std::string, std::string> file = ReadBack(c.file);
        EXPECT_EQ(file["header"], "STFX");
        EXPECT_EQ(file["motion"], std::to_string(c.motion));
        EXPECT_EQ(file["pictureFlags"], std::to_string(c.pictureFlags));
        EXPECT_EQ(file["flags"], std::to_string(written.td_Flags));
        EXPECT_EQ(file["shadowColor"], std::to_string(written.td_ShadowColor));
        EXPECT_EQ(file["shadowX"], "4");
        EXPECT_EQ(file["shadowY"], "-3");
        EXPECT_EQ(file["outlineColor"], std::to_string(written.td_OutlineColor));
        EXPECT_EQ(file["outlineWidth"], "2");
        EXPECT_EQ(file["scrollRateX"], "90");
        EXPECT_EQ(file["scrollRateY"], "45");
        EXPECT_EQ(file["length"], file["text"]) << "the record names its text's length";

        // Inserted again, the title moves as it did, in the look it had.
        PlayListEntry* title = InsertTitleFromFile(p, start, c.file, false, 1);
        start += 2000;
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->ple_TitleMotion, c.motion);
        EXPECT_EQ(title->ple_PictureFlags, c.pictureFlags);
        const TitleData* t = GetTitleData(title);
        ASSERT_NE(t, nullptr);
        // int64_t takes in both the signed offsets and the colours without loss: -3 prints as "-3"
        // and the shadow colour 0x102030 as "1056816". The record of the inserted title is
        // compared with the file, including fields the model never set, such as the 3D ones.
        for (const auto& [name, value] : std::map<std::string, int64_t>{{"shadowColor", t->td_ShadowColor},
                                                                        {"shadowX", t->td_ShadowOffsetX},
                                                                        {"shadowY", t->td_ShadowOffsetY},
                                                                        {"outlineColor", t->td_OutlineColor},
                                                                        {"outlineWidth", t->td_OutlineWidth},
                                                                        {"outlineFilled", t->td_OutlineFilled},
                                                                        {"threeDColor", t->td_3DColor},
                                                                        {"threeDWidth", t->td_3DWidth},
                                                                        {"threeDHeight", t->td_3DHeight},
                                                                        {"scrollRateX", t->td_ScrollRateX},
                                                                        {"scrollRateY", t->td_ScrollRateY},
                                                                        {"length", t->td_RTFLength}})
            EXPECT_EQ(file[name], std::to_string(value)) << name;
        // Masked to the three decorations: shadow and outline must be on and 3D off, while other
        // bits of td_Flags are left out of the comparison.
        EXPECT_EQ(t->td_Flags & (TD_SHADOW_ON | TD_OUTLINE_ON | TD_3D_ON), TD_SHADOW_ON | TD_OUTLINE_ON);
    }
}

TEST_F(TitleMotionFiles, AMovieKeepsHowItsTitlesMove)
{
    WriteTitleFile("roll.tfx", TITLE_MOTION_DOWN, PLE_TITLE_BLACK_BACKGROUND | kSoftEdges);
    PlayListEntry* title = InsertTitleFromFile(p, 0, "roll.tfx", false, 1);
    ASSERT_NE(title, nullptr);
    // The title file says down, the object now says left to right. A project that stored or
    // reloaded the title file's motion in place of the object's would fail below.
    title->ple_TitleMotion = TITLE_MOTION_LEFT_TO_RIGHT; // changed in the editor since
    const std::string path = dir / "Film.mvm";
    ASSERT_TRUE(SaveProjectFile(p, path.c_str(), false, 0));
    ProjektInfo* loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(loaded, nullptr);
    // The loaded project is a structure of its own, so this entry is read from the saved file and
    // is not the `title` changed above.
    PlayListEntry* again = FirstEntry<PlayListEntry>(&GetProjektTrackAt(loaded, 1)->si_PlayListEntryList);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(GetTitleData(again), nullptr);
    EXPECT_EQ(again->ple_TitleMotion, TITLE_MOTION_LEFT_TO_RIGHT);
    EXPECT_EQ(again->ple_PictureFlags, PLE_TITLE_BLACK_BACKGROUND | kSoftEdges);
}

TEST_F(TitleMotionFiles, AppliedToATitleTheFileSetsItsMotionAndBackgroundOnly)
{
    WriteTitleFile("ticker.tfx", TITLE_MOTION_RIGHT_TO_LEFT, PLE_TITLE_BLACK_BACKGROUND | kSoftEdges);
    WriteTitleFile("still.tfx", TITLE_MOTION_NONE, PLE_TITLE_WHITE_BACKGROUND);

    PlayListEntry* title = StillTitle(0);
    title->ple_PictureFlags |= 0x3; // not a title's look: stays as it is
    LoadTitleOrColorEffectFile(title, (titles / "ticker.tfx").c_str(), false, false, 0);
    EXPECT_EQ(title->ple_TitleMotion, TITLE_MOTION_RIGHT_TO_LEFT);
    // White from StillTitle has given way to the file's black and soft edges, while the 0x3 set
    // beforehand is still there.
    EXPECT_EQ(title->ple_PictureFlags, PLE_TITLE_BLACK_BACKGROUND | kSoftEdges | 0x3);
    EXPECT_EQ(GetTitleData(title)->td_ShadowColor, 0x102030u) << "and the file's look";

    // A still title's file stops a ticker and puts it back on white.
    LoadTitleOrColorEffectFile(title, (titles / "still.tfx").c_str(), false, false, 0);
    EXPECT_EQ(title->ple_TitleMotion, TITLE_MOTION_NONE);
    // The file's flags replace the title bits and are not merely added: black and soft edges from
    // the load before must be gone, which is why the ticker is applied first.
    EXPECT_EQ(title->ple_PictureFlags, PLE_TITLE_WHITE_BACKGROUND | 0x3);

    // A picture given a title's file keeps its own turns.
    PlayListEntry* picture = arrangement->Add(0, 3000, 4000, MF_PICTURE);
    // A single bit, so that the exact comparison below fails if the ticker's black background or
    // soft edges were added to a picture.
    picture->ple_PictureFlags = 0x1;
    LoadTitleOrColorEffectFile(picture, (titles / "ticker.tfx").c_str(), false, false, 0);
    EXPECT_EQ(picture->ple_PictureFlags, 0x1u);
    EXPECT_EQ(picture->ple_TitleMotion, 0);
}

// A file gives a title its look, not its own marks (whose text it is, the
// editor's states); the
// text of a ticker comes out left-aligned, a still title's as the file has it.
TEST_F(TitleMotionFiles, AFileKeepsTheTitlesOwnMarksAndAlignsATickerLeft)
{
    for (const int32_t motion : {TITLE_MOTION_RIGHT_TO_LEFT, TITLE_MOTION_NONE}) {
        SCOPED_TRACE(motion);
        SaveTitleFile("centred.tfx", [&](PlayListEntry* model) {
            SetText(model, "News", 30, 0x00FFFF);
            HWND control = GetTitleRichEdit(model);
            // The range 0 to -1 selects the whole text. EM_SETPARAFORMAT acts on the selected
            // paragraphs, so the selection has to come first.
            CHARRANGE all{0, -1};
            ::SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
            PARAFORMAT centred{};
            centred.cbSize = sizeof centred;
            // The mask tells the control which members count; without PFM_ALIGNMENT it would
            // ignore wAlignment.
            centred.dwMask = PFM_ALIGNMENT;
            centred.wAlignment = PFA_CENTER;
            ::SendMessage(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&centred));
            // The alignment so far exists in the control alone. Storing takes the control's text
            // back into the model, from which the file is saved.
            ASSERT_GT(StoreTitleTextFromRichEdit(model, control), 0);
            GetTitleData(model)->td_Flags |= TD_SHADOW_ON;
            model->ple_TitleMotion = motion;
        });
        PlayListEntry* title = StillTitle(0);
        // These marks are set on the target and not by the model's setup, so finding them after
        // the load shows that the target's own bits were kept while the file's shadow came in.
        GetTitleData(title)->td_Flags |= TD_TEXT_FROM_USER | TD_BEING_EDITED;
        LoadTitleOrColorEffectFile(title, (titles / "centred.tfx").c_str(), false, false, 0);
        const TitleData* t = GetTitleData(title);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->td_Flags & TD_TEXT_FROM_USER) << "the user's text stays the user's";
        EXPECT_TRUE(t->td_Flags & TD_BEING_EDITED) << "and in the editor";
        EXPECT_TRUE(t->td_Flags & TD_SHADOW_ON) << "the file's look";
        // Relies on TITLE_MOTION_NONE being 0: a moving title expects left, a still one the
        // centring stored in the file.
        EXPECT_EQ(TTL_GetAlignment(title), motion ? TITLE_ALIGN_LEFT : TITLE_ALIGN_CENTRE);
        // Clears the place at 0 on track 2, where the next pass adds its own title.
        RemovePlayListEntry(arrangement->Track(2), title);
    }
}

} // namespace
