// The shipped title templates: found where the
// program looks for its default titles, listed by the title editor under
// their folders' names, loaded as one title each, and drawn as their
// descriptions say.
#include "ArrangementBuilder.h"
#include "ContentFixture.h"
#include "TitleBackground.h"

#include "content/TitleTemplateSet.h"
#include "core/SpecialFolders.h"
#include "editing/AddFile.h"
#include "listeners/VideoServices.h"
#include "model/ObjectExtras.h"
#include "model/TitleServices.h"
#include "model/Queries.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoTitleServices.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleEditing.h"
#include "titles/TitleFiles.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleRender.h"
#include "titles/TitleTemplates.h"
#include "video/VideoEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares two versions of each template: the title loaded from its file, and one built in memory
// from the description the file was made from. Both go through the same renderer, so a difference
// points to what the file or its reader lost. The later tests go one step further and ask the
// video engine for a whole frame, with BackgroundFrame as the video below and CreateBitmapFromRTF
// as the title source, and let a script mix the expected picture. The hooks and the title path are
// global state, so whoever sets them must clear them again.
constexpr SIZE kFrame{720, 576};
// Pixels are not square here: 720 / 576 is 1.25, so at 4:3 each is shown 16/15 as wide as it is
// high.
constexpr double kAspect = 4.0 / 3;

// Points the program's title path at the generated templates and replaces the editor window with a
// stub that accepts, since no user is there to close it.
class TitleTemplates : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        ASSERT_TRUE(SetPathSettingOfKey("Paths", "TitleDirectory", (Titles().string() + "/").c_str()));
        // The user closes the editor each inserted title opens with OK.
        GetTitleServices().OpenTitleEditor = [](ProjektInfo*, PlayListEntry*) { return true; };
    }
    void TearDown() override
    {
        // The hook and the setting would outlive this test, so both are cleared before the base
        // class takes its own part down.
        GetTitleServices().OpenTitleEditor = nullptr;
        (void)SetPathSettingOfKey("Paths", "TitleDirectory", "");
        ContentTest::TearDown();
    }

    // The template file inserted as the title commands insert theirs.
    PlayListEntry* Insert(ArrangementBuilder& b, const fs::path& file)
    {
        PlayListEntry* title = AddFileToArrangement(file.c_str(), nullptr, 0, 0, b.vip, 2, 1, 0,
                                                    SeriesInsertFlags(0x1103), -1);
        // The update gets the address of the pointer and can change it, so the title is returned
        // only after this call.
        UpdateTitleObjectBitmap(&title, b.vip, true);
        return title;
    }
    static std::string Text(const PlayListEntry* title)
    {
        // The text is taken by its reported length and not up to a zero byte; a title without text
        // gives an empty string.
        int32_t length = 0;
        const char* text = GetTitleText(title, &length);
        return text ? std::string(text, size_t(length)) : std::string();
    }
};

// The colour and alpha rows of a title's frame, after its size.
std::vector<BYTE> RenderedBytes(PlayListEntry* title)
{
    // The result is 8 bytes of width and height, then for each row 3 bytes per pixel of colour and
    // 1 of alpha. A 100 x 50 title gives 8 + 50 * 400 = 20008 bytes. If no frame could be drawn,
    // the result is empty.
    IZQVideoFrame* frame = CreateBitmapFromRTF(title, kFrame, kAspect);
    std::vector<BYTE> bytes;
    if (!frame)
        return bytes;
    const BITMAPINFOHEADER* format = frame->GetFormat();
    // The height comes from DibHeight because biHeight is negative in a top-down bitmap. With the
    // size in front, frames of 10 x 20 and 20 x 10 differ even when their pixel bytes are the
    // same.
    const int32_t size[2] = {format->biWidth, DibHeight(format)};
    bytes.resize(sizeof size);
    std::memcpy(bytes.data(), size, sizeof size);
    // Copied row by row, so the padding that rounds bitmap rows up to 4 bytes stays out of the
    // comparison.
    for (int32_t y = 0; y < size[1]; ++y) {
        const BYTE* colour = DibRowAddress(format, frame->GetBits(), y);
        const BYTE* alpha = DibRowAddress(frame->GetAlphaFormat(), frame->GetAlphaBits(), y);
        bytes.insert(bytes.end(), colour, colour + 3 * size[0]);
        bytes.insert(bytes.end(), alpha, alpha + size[0]);
    }
    frame->Release();
    return bytes;
}

// Whether a fully opaque pixel of the rendered bytes has the colour.
bool ShowsOpaque(const std::vector<BYTE>& bytes, COLORREF colour)
{
    int32_t size[2] = {};
    if (bytes.size() < sizeof size)
        return false;
    std::memcpy(size, bytes.data(), sizeof size);
    // 24-bit bitmaps store blue first, the reverse of the order in which a COLORREF's low bytes
    // run.
    const BYTE bgr[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    // Follows the layout of RenderedBytes: at width 100 a row takes 400 bytes, and pixel 10 has
    // its colour at 30 to 32 and its alpha at 310.
    const size_t row = 4 * size_t(size[0]);
    for (int32_t y = 0; y < size[1]; ++y)
        for (int32_t x = 0; x < size[0]; ++x) {
            const BYTE* at = bytes.data() + sizeof size + y * row;
            // Partly transparent edge pixels are passed over; one solid pixel in exactly this
            // colour is enough.
            if (at[3 * size[0] + x] == 255 && std::memcmp(at + 3 * x, bgr, 3) == 0)
                return true;
        }
    return false;
}

TEST_F(TitleTemplates, TheProgramFindsItsDefaultTitles)
{
    for (const char* name : {"title.tfx", "ticker1.tfx"}) {
        // A fresh buffer for each name, so the second lookup cannot pass on the answer to the
        // first.
        char found[260] = {};
        ASSERT_TRUE(FindTitleTemplate(found, name)) << name;
        // Paths compare element by element, so a doubled slash after the directory setting makes
        // no difference.
        EXPECT_EQ(fs::path(found), Titles() / "standard" / name);
    }
    EXPECT_TRUE(fs::is_regular_file(Titles() / "font example.tfx"));
}

TEST_F(TitleTemplates, TheEditorListsEachUnderItsFolderName)
{
    // As sets of folder and template names the two lists compare without regard to their order.
    std::set<std::pair<std::string, std::string>> listed, shipped;
    for (const TitleTemplateGroup& group : ScanTitleTemplates(Titles().string()))
        for (const TitleTemplate& t : group.templates)
            listed.insert({group.name, t.name});
    for (const TitleTemplateLook& look : ShippedTitleTemplates())
        for (const TitleTemplateFolder& folder : ShippedTitleFolders())
            if (std::string(folder.folder) == look.folder)
                shipped.insert({folder.name, look.name});
    EXPECT_EQ(listed, shipped);
    // The folders' translations name them, the files' subjects only stand in.
    for (const TitleTemplateLook& look : ShippedTitleTemplates()) {
        const std::string path = (Titles() / look.folder / look.file).string();
        EXPECT_EQ(GetPresetTranslation(path.c_str(), false, false), look.name) << path;
    }
    // Two empty sets would be equal too, so a minimum number is required.
    EXPECT_GE(shipped.size(), 16u);
}

TEST_F(TitleTemplates, EachLoadsAsOneTitleDrawnAsItsDescriptionSays)
{
    for (const TitleTemplateLook& look : ShippedTitleTemplates()) {
        SCOPED_TRACE(look.file);
        ArrangementBuilder b(1);
        PlayListEntry* title = Insert(b, Titles() / look.folder / look.file);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(Text(title), TitleTemplateRichText(look));
        const TitleData* record = GetTitleData(title);
        ASSERT_NE(record, nullptr);
        // A shadow or outline of 0 in the description means switched off, so the flag and the
        // stored value are checked together.
        EXPECT_EQ((record->td_Flags & TD_SHADOW_ON) != 0, look.shadow != 0);
        EXPECT_EQ(record->td_ShadowOffsetX, look.shadow);
        EXPECT_EQ((record->td_Flags & TD_OUTLINE_ON) != 0, look.outline != 0);
        EXPECT_EQ(record->td_OutlineWidth, look.outline);
        EXPECT_NEAR(GetTitlePosX(title), look.x, 0.01) << "placed to the pixel";
        EXPECT_NEAR(GetTitlePosY(title), look.y, 0.01);
        // Light text is edited on the black background, where it can be read.
        const bool black = (title->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND) != 0;
        EXPECT_EQ(black, IsTooLightForWhite(look.colour));
        // Reads as "if this is title.tfx, then black"; for the other files it holds whatever the
        // background is.
        EXPECT_TRUE(black || std::string(look.file) != "title.tfx") << "the default title's near-white text";

        // The second title needs no arrangement: a zeroed entry whose sample is marked as a title
        // is enough to create title data on. The sample must live as long as the entry that points
        // to it, and the data must exist before the look is applied.
        SampleInfo sample{};
        sample.si_MediaFlags = MF_TITLE;
        PlayListEntry described{};
        described.ple_SI = &sample;
        ASSERT_EQ(CreateTitleData(&described), 1);
        ASSERT_TRUE(ApplyTitleTemplateLook(&described, look));
        EXPECT_EQ(title->ple_TitleMotion, look.motion) << "a roll or ticker loads as one";
        const std::vector<BYTE> expected = RenderedBytes(&described);
        // The data was made by hand for an entry outside any project, so it is freed by hand, and
        // only after the drawing that reads it.
        FreeTitleData(&described);
        // Also keeps the comparison below from passing on two failed drawings, since an empty
        // result shows no colour.
        EXPECT_TRUE(ShowsOpaque(expected, look.colour)) << "the text shows in its own colour";
        EXPECT_EQ(RenderedBytes(title), expected);
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "no template asks or warns";
}

// The arrangement's frame at the position shows the title alone (PNG with
// alpha) mixed over the background at the handles x, y, to one level per
// channel.
void ExpectEngineFrameShows(ProjektInfo* arrangement, int32_t position, const std::string& titlePng, double x, double y)
{
    // A fatal failure in here leaves only this helper; the calling test goes on with its next
    // position or template.
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, kFrame, kAspect, 0);
    IZQVideoFrame* frame = GetVideoFrameFromVIP(arrangement, position, &request, 0, nullptr);
    ASSERT_NE(frame, nullptr);
    const std::string framePng = titlePng + ".frame.png";
    ASSERT_TRUE(WritePngFile(framePng, frame->GetFormat(), frame->GetBits()));
    frame->Release();
    const tev::test::CommandResult r = tev::test::RunPythonScript(
        "content/content_check.py", {"mix", framePng, titlePng, std::to_string(x), std::to_string(y)});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Both numbers have to be read before they count: the starting -1 would pass as a small
    // difference.
    int difference = -1, covered = -1;
    ASSERT_EQ(std::sscanf(r.output.c_str(), "difference=%d covered=%d", &difference, &covered), 2) << r.output;
    EXPECT_LE(difference, 1);
    // A title that covered nothing would match the plain background perfectly, so the difference
    // alone proves too little.
    EXPECT_GT(covered, 200);
}

// The handle (0..1, as the mix check takes it) of a title `size` long on a
// frame axis `frame` long, a fraction `t` of its way along a roll that
// comes in at the far edge (or the near one when reversed) and leaves at
// the other.
double RollHandle(double t, bool reverse, int32_t frame, int32_t size)
{
    // The way runs from just outside one edge to just outside the other. With frame 720 and size
    // 120 it goes from 720 to -120: at t = 0.25 the title stands at 510, and 1 - 510 / 600 = 0.15.
    // Reversed, it stands at 90, which gives 0.85. The handle is a share of the free space, so it
    // leaves 0..1 while the title is partly outside, and size must differ from frame. The position
    // is rounded because a title is drawn at whole pixels.
    const double from = reverse ? -size : frame, to = reverse ? frame : -size;
    return 1 - std::round(from + t * (to - from)) / (frame - size);
}

TEST_F(TitleTemplates, EachShowsInTheEngineFrameWhereItsDescriptionPlacesIt)
{
    // The engine asks these hooks for the video and the title picture; both are reset at the end
    // of the test.
    GetVideoServices().GetVideoFrameFromPhysicalPI = &BackgroundFrame;
    GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
    for (const TitleTemplateLook& look : ShippedTitleTemplates()) {
        SCOPED_TRACE(look.file);
        // Emptied for each template, so that no picture cached for the one before can be shown in
        // its place.
        FreeCachedBitmaps();
        ArrangementBuilder b(2);
        b.Add(0, 0, 240000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        b.vip->pi_Size = 240000;
        PlayListEntry* title = AddFileToArrangement((Titles() / look.folder / look.file).c_str(), nullptr, 1, 0, b.vip,
                                                    2, 1, 0, SeriesInsertFlags(0x1103), -1);
        ASSERT_NE(title, nullptr);

        SampleInfo sample{};
        sample.si_MediaFlags = MF_TITLE;
        PlayListEntry described{};
        described.ple_SI = &sample;
        ASSERT_EQ(CreateTitleData(&described), 1);
        ASSERT_TRUE(ApplyTitleTemplateLook(&described, look));
        // Drawn from the description and not from the loaded title, so an error in loading shows
        // up as a difference in the engine's frame.
        IZQVideoFrame* alone = CreateBitmapFromRTF(&described, kFrame, kAspect);
        FreeTitleData(&described);
        ASSERT_NE(alone, nullptr);
        const std::string titlePng = dir / "title.png";
        ASSERT_TRUE(WritePngFile(titlePng, alone->GetFormat(), alone->GetBits(), alone->GetAlphaFormat(),
                                 alone->GetAlphaBits()));
        // Read before the release; RollHandle needs the title's size to know how far it travels.
        const SIZE size = alone->GetFrameSize();
        alone->Release();

        // A still title where its description places it; a moving one on
        // its way through the frame, half way across and a quarter.
        const bool across = look.motion & TITLE_MOTION_HORIZONTAL, upDown = look.motion & TITLE_MOTION_VERTICAL;
        // Half way alone would not tell the directions apart, as a title stands in the middle
        // there either way; at a quarter, forward and reversed give different places.
        const std::vector<double> ways = look.motion ? std::vector<double>{0.5, 0.25} : std::vector<double>{0.0};
        for (double t : ways) {
            SCOPED_TRACE(t);
            const int32_t length = title->ple_EndZeit - title->ple_StartZeit;
            const int32_t position = look.motion ? title->ple_StartZeit + int32_t(std::lround(t * length)) : 100;
            // Worked out from the position after rounding to a whole time unit and not from t, so
            // that it is the same fraction of the way as in the requested frame. An axis without
            // motion keeps the handle of the description.
            const double x = across ? RollHandle(double(position - title->ple_StartZeit) / length,
                                                 look.motion & PLE_ROLL_REVERSE_X, kFrame.cx, size.cx)
                                    : look.x;
            const double y = upDown ? RollHandle(double(position - title->ple_StartZeit) / length,
                                                 look.motion & PLE_ROLL_REVERSE_Y, kFrame.cy, size.cy)
                                    : look.y;
            ExpectEngineFrameShows(b.vip, position, titlePng, x, y);
        }
    }
    FreeCachedBitmaps();
    GetVideoTitleServices().CreateTitleFrame = nullptr;
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
}

// A still title placed to one side and then set rolling rolls through the
// middle: along its way the roll alone places it.
TEST_F(TitleTemplates, ARollIgnoresThePlaceItHadAsAStillTitle)
{
    GetVideoServices().GetVideoFrameFromPhysicalPI = &BackgroundFrame;
    GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
    for (const char* file : {"ticker1.tfx", "ringraziamenti.tfx"}) {
        SCOPED_TRACE(file);
        const auto look = std::find_if(ShippedTitleTemplates().begin(), ShippedTitleTemplates().end(),
                                       [file](const TitleTemplateLook& l) { return std::string(l.file) == file; });
        ASSERT_NE(look, ShippedTitleTemplates().end());
        FreeCachedBitmaps();
        ArrangementBuilder b(2);
        b.Add(0, 0, 240000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        b.vip->pi_Size = 240000;
        PlayListEntry* title = AddFileToArrangement((Titles() / look->folder / look->file).c_str(), nullptr, 1, 0,
                                                    b.vip, 2, 1, 0, SeriesInsertFlags(0x1103), -1);
        ASSERT_NE(title, nullptr);
        const int32_t motion = title->ple_TitleMotion;
        // Without motion there would be nothing to test, as a still title belongs at the place
        // stored for it.
        ASSERT_NE(motion, 0);
        // The motion is taken off while the place is stored, so that 0.9 is set on a still title,
        // and put back afterwards.
        title->ple_TitleMotion = 0;
        SetTitlePosX(title, 0.9);
        SetTitlePosY(title, 0.9);
        title->ple_TitleMotion = motion;
        const bool across = motion & TITLE_MOTION_HORIZONTAL;
        // Half way along a roll the handle is 0.5 for either direction and any size, because start
        // and end add up to frame minus size. On the other axis the stored place still counts; it
        // is read back and not assumed to be exactly 0.9.
        const double y = across ? GetTitlePosY(title) : 0.5, x = across ? 0.5 : GetTitlePosX(title);

        // Drawn from the loaded title itself, since this test is about the place and not about the
        // look.
        IZQVideoFrame* alone = CreateBitmapFromRTF(title, kFrame, kAspect);
        ASSERT_NE(alone, nullptr);
        const std::string titlePng = dir / "title.png";
        ASSERT_TRUE(WritePngFile(titlePng, alone->GetFormat(), alone->GetBits(), alone->GetAlphaFormat(),
                                 alone->GetAlphaBits()));
        alone->Release();
        // Half way it crosses the middle.
        ExpectEngineFrameShows(b.vip, (title->ple_StartZeit + title->ple_EndZeit) / 2, titlePng, x, y);
    }
    FreeCachedBitmaps();
    GetVideoTitleServices().CreateTitleFrame = nullptr;
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
}

} // namespace
