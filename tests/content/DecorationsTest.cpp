// The shipped decorations as the decoration pages see them: the catalogue
// of easyfx.ini with its tabs, names, minimum lengths and icons, the
// listed entries of decoration.ini, each decoration laid over an object
// as one overlay picture with its transparency, and each title decoration
// showing the text its folder's translation gives it.
#include "ArrangementBuilder.h"
#include "ContentFixture.h"
#include "TitleBackground.h"

#include "content/DecorationSet.h"
#include "content/TitleTemplateSet.h"
#include "editing/ObjectColors.h"
#include "effectpages/DecorationCatalogue.h"
#include "effectpages/Decorations.h"
#include "listeners/VideoServices.h"
#include "model/ObjectExtras.h"
#include "model/Queries.h"
#include "model/TitleServices.h"
#include "editing/EffectFileCommands.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoTitleServices.h"
#include "platform/user/Window.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleRender.h"
#include "titles/TitleText.h"
#include "titles/TitleTextLines.h"
#include "video/VideoEngine.h"
#include "video/SourceFrames.h"
#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "pictures/VideoFrameInfo.h"

#include <set>

namespace {

namespace fs = std::filesystem;

// Reads the catalogue from the copied program folder. ContentTest::SetUp() has deleted the folder
// the content was made in by then, so a path that still led back there would fail in these tests.
class Decorations : public ContentTest {
protected:
    std::string EasyFxIni() const { return (program / "Bitmaps" / kEasyFxIni).string(); }
};

// Compares shown and shipped names as two maps. Each shown name has to be among the shipped ones,
// and with equal sizes none of the shipped ones can be missing either.
TEST_F(Decorations, TheCatalogueShowsEachInItsTabWithItsNameIconAndLength)
{
    DecorationCatalogue catalogue(EasyFxIni());
    std::vector<std::string> captions;
    // The captions and Tabs() are parallel: captions[tab] below is the caption of Tabs()[tab], so
    // both must come from the same load.
    catalogue.LoadContentLists(captions, "Altre...");
    ASSERT_EQ(catalogue.Tabs().size(), size_t(DECORATION_TAB_COUNT));
    std::map<std::string, std::string> shown; // name -> tab caption
    for (size_t tab = 0; tab < catalogue.Tabs().size(); ++tab) {
        const auto& items = catalogue.Tabs()[tab];
        // back() on an empty vector is undefined, so an empty tab has to end the test here.
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.back().path, DECORATION_LINK_PATH) << "every tab ends with the link";
        // The last item is the link, which has neither a file nor a minimum length to check.
        // Adding to i instead of subtracting from the unsigned size keeps the bound from wrapping:
        // a tab with just the link gives 1 < 1 and runs no round.
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            SCOPED_TRACE(items[i].path);
            EXPECT_TRUE(fs::is_regular_file(items[i].path));
            EXPECT_TRUE(fs::is_regular_file(catalogue.GetContentIconPath(items[i], int(tab))));
            EXPECT_EQ(items[i].minimumDecorationLength, 2000);
            shown[items[i].name] = captions[tab];
        }
    }
    std::map<std::string, std::string> shipped;
    for (const DecorationLook& look : ShippedDecorations())
        shipped[look.name] = "";
    for (const TitleDecorationLook& look : ShippedTitleDecorations())
        shipped[look.banner.name] = "";
    for (auto& [name, caption] : shown)
        EXPECT_TRUE(shipped.count(name)) << name;
    EXPECT_EQ(shown.size(), shipped.size()) << "each decoration once, by its own name";
    EXPECT_EQ(shown.at("Bordo arcobaleno"), "Cornici") << "a listed entry joins the tab its list names";
    EXPECT_EQ(shown.at("Raggio di sole"), "Luci");
    EXPECT_EQ(shown.at("Compleanno"), "Titoli");
    EXPECT_GE(shipped.size(), 20u);
    // The link is built by hand with an empty name, so its icon must be found from the path alone.
    // The overload with an error code answers false on a failed file query instead of throwing.
    std::error_code error;
    EXPECT_TRUE(fs::is_regular_file(catalogue.GetContentIconPath({"", DECORATION_LINK_PATH}, 0), error));
}

// Lays each picture decoration over the first half of a fresh host and looks at what was inserted
// through the link the host then shares with it.
TEST_F(Decorations, EachLaysOneOverlayWithItsTransparencyOverItsHost)
{
    DecorationCatalogue catalogue(EasyFxIni());
    std::vector<std::string> captions;
    catalogue.LoadContentLists(captions, "Altre...");
    int laid = 0;
    for (const auto& tab : catalogue.Tabs())
        for (const DecorationContentItem& item : tab) {
            // Title files have no counterpart in ShippedDecorations(), so counting them would
            // spoil the comparison of laid with its size. The TitleDecorations tests below take
            // care of them.
            if (item.path == DECORATION_LINK_PATH || IsTfxFile(item.path))
                continue;
            SCOPED_TRACE(item.path);
            // A new arrangement for each item keeps overlays of earlier rounds out of the link
            // group, which must hold exactly two objects.
            ArrangementBuilder b(3);
            PlayListEntry* host = b.Add(2, 0, 480000, MF_PICTURE);
            ASSERT_TRUE(InsertDecorationFile(b.vip, host, item.path, 0, 240000, false));
            // The link id is read after the insertion, since that is what ties the two together.
            // The search returns the host as well, and as its place in the result is not relied
            // on, the overlay is picked as the one that is not the host.
            const std::vector<PlayListEntry*> members = FindObjectsWithLinkKey(b.vip, host->ple_LinkId);
            ASSERT_EQ(members.size(), 2u) << "the host and one overlay";
            PlayListEntry* overlay = members[0] == host ? members[1] : members[0];
            ASSERT_NE(overlay->ple_PI, nullptr);
            EXPECT_TRUE(fs::is_regular_file(fs::path(overlay->ple_PI->pi_DirName) / overlay->ple_PI->pi_FileName))
                << "its picture is found beside the file after the move";
            EXPECT_EQ(overlay->ple_VideoFXFlags[0] & OVERLAY_KINDS, OVERLAY_PLAIN);
            // The host is 480000 long but the decoration was asked for up to 240000, so an overlay
            // that took over the host's length would fail here.
            EXPECT_LE(overlay->ple_EndZeit, 240000);
            ++laid;
        }
    EXPECT_EQ(laid, int(ShippedDecorations().size()));
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

// Measures the pictures in one run of the checking script, which answers with four words for each
// picture. The count at the end catches a picture the script left out.
TEST_F(Decorations, EachPictureCoversItsPartAndLeavesTheMiddleToTheVideo)
{
    // The first argument picks the script's check, and the files follow it.
    std::vector<std::string> args{"png"};
    for (const DecorationLook& look : ShippedDecorations())
        args.push_back((Content() / kDecorationsFolder / look.folder / (std::string(look.stem) + ".png")).string());
    const tev::test::CommandResult r = tev::test::RunPythonScript("content/content_check.py", args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    int pictures = 0;
    // Reading stops at the first record that lacks a word, and a blank inside a name would shift
    // the words after it.
    for (std::string name, most, centre, size; lines >> name >> most >> centre >> size; ++pictures) {
        SCOPED_TRACE(name);
        // substr() cuts off the label before the number, four characters here and seven for the
        // centre, so both depend on the exact wording of the script's output. std::stoi throws if
        // no number follows.
        EXPECT_GE(std::stoi(most.substr(4)), 128) << "it shows";
        EXPECT_LT(std::stoi(centre.substr(7)), 64) << "the video shows through its middle";
        EXPECT_EQ(size, "size=" + std::to_string(kDecorationWidth) + "x" + std::to_string(kDecorationHeight));
    }
    EXPECT_EQ(pictures, int(ShippedDecorations().size()));
}

// A blue clip made by ffmpeg under each frame-like decoration, through the
// program's own readers: the engine's frame shows the decoration's colour
// at the edge and the clip unchanged in the middle.
TEST_F(Decorations, EachShowsItsColoursAtTheEdgeAndTheClipInTheMiddleOfTheEnginesFrame)
{
    InstallVideoSourceServices();
    const std::string clip = dir / "blue.avi";
    // Four seconds of plain blue. The low -q:v value means high MJPEG quality, which keeps the
    // blue close enough to pure for the narrow limits on the middle pixel below.
    ASSERT_EQ(
        tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                               "color=blue:size=320x240:rate=25:duration=4", "-an", "-c:v", "mjpeg", "-q:v", "2", clip})
            .exitCode,
        0);
    // The edge colour each shows over blue, as red, green and blue.
    const struct {
        const char* file;
        int red, green, blue;
    } cases[] = {{"Cornici/cornice_dorata.CFX", 212, 175, 55}, {"Cornici/cornice_bianca.CFX", 250, 250, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ArrangementBuilder b(3);
        // At 48000 units to the second the decoration covers 0 to 96000, the first two of the
        // clip's four seconds. The frame taken at 48000 is one second in, halfway through the
        // decoration.
        b.vip->pi_Periods = 48000;
        b.vip->pi_FrameRate = 25.0;
        // Movie, clip and requested frame all measure 320 by 240, so the coordinates checked below
        // need no scaling.
        b.vip->pi_Res[0] = 320;
        b.vip->pi_Res[1] = 240;
        PlayListEntry* host = AddFileToArrangement(clip.c_str(), clip.c_str(), 0, 0, b.vip, INSERT_OPTION_UPDATE_END,
                                                   IsInsertableFileType(40), 0, 0, -1);
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(
            InsertDecorationFile(b.vip, host, (Content() / kDecorationsFolder / c.file).string(), 0, 96000, false));
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{320, 240}, -1.0, 0);
        // Each case asks for the same position and size, so the cache is emptied to have the frame
        // mixed anew from this case's arrangement.
        ClearMixResultCache();
        IZQVideoFrame* f = GetVideoFrameFromVIP(b.vip, 48000, &request, 0, nullptr);
        ASSERT_NE(f, nullptr);
        // A 24-bit DIB stores a pixel as blue, green, red, so the bytes are turned round to match
        // the table. Pixel x = 3 starts 9 bytes into its row.
        const auto at = [&](int x, int y) {
            const BYTE* p = DibRowAddress(f->GetFormat(), f->GetBits(), y) + 3 * x;
            return std::vector<int>{p[2], p[1], p[0]};
        };
        // One point three pixels from the left border at half height, the other in the exact
        // centre. The values are copied out before Release(), after which the frame's bits must
        // not be read.
        const std::vector<int> edge = at(3, 120), middle = at(160, 120);
        f->Release();
        // The tolerance leaves room for blending and compression but still tells the decoration
        // from the clip: the gold frame needs red from 172 to 252, where bare blue has next to
        // none.
        EXPECT_NEAR(edge[0], c.red, 40);
        EXPECT_NEAR(edge[1], c.green, 40);
        EXPECT_NEAR(edge[2], c.blue, 40);
        // The clip shows unchanged through the middle (a mask darkened it to 144).
        EXPECT_LE(middle[0], 4);
        EXPECT_LE(middle[1], 4);
        EXPECT_GE(middle[2], 250);
        ClearMixResultCache();
    }
    RemoveVideoSourceServices();
}

// A title decoration's title is made from the default title and takes its
// folder's translated text, the words the movie's frames then show.
class TitleDecorations : public Decorations {
protected:
    // The base comes first because it makes the folder Titles() names and installs the settings
    // the path is stored in. After that the host video's frames come from BackgroundFrame, and
    // titles are drawn by the same function TitleBitmap() calls directly.
    void SetUp() override
    {
        Decorations::SetUp();
        ASSERT_TRUE(SetPathSettingOfKey("Paths", "TitleDirectory", (Titles().string() + "/").c_str()));
        GetVideoServices().GetVideoFrameFromPhysicalPI = &BackgroundFrame;
        GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
        FreeCachedBitmaps();
    }
    // Undoes SetUp() backwards. The title folder setting has to be cleared before the base takes
    // the settings access away.
    void TearDown() override
    {
        FreeCachedBitmaps();
        GetVideoTitleServices().CreateTitleFrame = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        (void)SetPathSettingOfKey("Paths", "TitleDirectory", "");
        Decorations::TearDown();
    }
    std::string Shipped(const TitleDecorationLook& look) const
    {
        return (Content() / kDecorationsFolder / look.banner.folder / look.title.file).string();
    }
    static std::string PlainText(PlayListEntry* title)
    {
        // The length excludes the terminating null but GetWindowText writes one, hence the extra
        // character. For "Il mio film" the buffer holds 12 characters, 11 are reported as copied,
        // and the string shrinks to 11.
        HWND control = GetTitleRichEdit(title);
        std::string text(size_t(GetWindowTextLength(control)) + 1, '\0');
        text.resize(size_t(GetWindowText(control, text.data(), int(text.size()))));
        return text;
    }
    // The title's own picture: the colour and alpha bytes of its pixels,
    // row by row (not the rows' padding).
    static std::vector<BYTE> TitleBitmap(PlayListEntry* title)
    {
        IZQVideoFrame* frame = CreateBitmapFromRTF(title, SIZE{720, 576}, 4.0 / 3);
        EXPECT_NE(frame, nullptr);
        // gtest's ASSERT macros need a function returning void, so a missing frame is reported by
        // EXPECT and left by hand. Two missing pictures would compare equal as empty vectors, but
        // the test has failed already by then.
        if (!frame)
            return {};
        const BITMAPINFOHEADER* format = frame->GetFormat();
        const int32_t width = format->biWidth, height = DibHeight(format);
        // The size goes in front, low byte first, so that pictures of different shape cannot match
        // on pixels alone. A width of 720 becomes 208 and 2, since 2 * 256 + 208 = 720.
        std::vector<BYTE> bytes{BYTE(width), BYTE(width >> 8), BYTE(height), BYTE(height >> 8)};
        for (int32_t y = 0; y < height; ++y) {
            const BYTE* colour = DibRowAddress(format, frame->GetBits(), y);
            bytes.insert(bytes.end(), colour, colour + 3 * width);
            // Alpha is optional and has its own format and row length. A picture without it gives
            // a shorter vector and so differs from one that has it.
            if (frame->GetAlphaBits()) {
                const BYTE* alpha = DibRowAddress(frame->GetAlphaFormat(), frame->GetAlphaBits(), y);
                bytes.insert(bytes.end(), alpha, alpha + width);
            }
        }
        frame->Release();
        return bytes;
    }
    // The movie's frame at the position, its colour bytes.
    static std::vector<BYTE> Frame(ProjektInfo* movie, int32_t position)
    {
        // The test changes a title's words between two calls for the same position, so both caches
        // are emptied to have the title drawn and the movie mixed again.
        ClearMixResultCache();
        FreeCachedBitmaps();
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{360, 288}, 4.0 / 3, 0);
        IZQVideoFrame* frame = GetVideoFrameFromVIP(movie, position, &request, 0, nullptr);
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return {};
        const BITMAPINFOHEADER* h = frame->GetFormat();
        // Whole rows are copied in one piece. At the requested width of 360 a row takes 1080
        // bytes, already a multiple of four, so no padding bytes enter the comparison.
        std::vector<BYTE> bytes(frame->GetBits(), frame->GetBits() + DibRowBytes(h->biWidth, 24) * DibHeight(h));
        frame->Release();
        return bytes;
    }
};

// Inserts each title decoration, compares its title with one built from the look alone, then swaps
// the words and puts them back to show that the movie's frame follows them.
TEST_F(TitleDecorations, EachTitleShowsTheTextOfItsTranslationInTheMoviesFrame)
{
    for (const TitleDecorationLook& look : ShippedTitleDecorations()) {
        SCOPED_TRACE(look.title.file);
        ArrangementBuilder b(5);
        b.vip->pi_Periods = 48000;
        b.vip->pi_Size = 480000;
        PlayListEntry* host = b.Add(0, 0, 480000, MF_VIDEO);
        host->ple_VideoFXFlags[0] = 0;
        ASSERT_TRUE(InsertTitleDecoration(host, b.vip, Shipped(look), -1, -1, false));
        PlayListEntry* title = nullptr;
        // The decoration brings further objects besides the title, so the title is picked out by
        // its kind.
        for (PlayListEntry* o : FindTitleDecorationMembers(host, b.vip))
            if (IsTitleObject(o))
                title = o;
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(PlainText(title), look.title.text);
        const TitleData* record = GetTitleData(title);
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->td_Flags & TD_TEXT_FROM_USER) << "the file's own text, which a translation may change";
        // Drawn in the decoration's own look, not the default title's.
        SampleInfo sample{};
        // A bare title on the stack, with just enough filled in to carry title data. It belongs to
        // no arrangement, so its data is released by hand with FreeTitleData() after the
        // comparison.
        sample.si_MediaFlags = MF_TITLE;
        PlayListEntry described{};
        described.ple_SI = &sample;
        ASSERT_EQ(CreateTitleData(&described), 1);
        ASSERT_TRUE(ApplyTitleTemplateLook(&described, look.title));
        EXPECT_EQ(title->ple_PictureFlags, described.ple_PictureFlags) << "the background comes with the look";
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the pictures' bytes on a
        // failure.
        EXPECT_TRUE(TitleBitmap(title) == TitleBitmap(&described));
        FreeTitleData(&described);

        // Start plus half the length: a title from 96000 to 288000 is viewed at 192000. Adding the
        // two ends first could overflow with large positions.
        const int32_t middle = title->ple_StartZeit + (title->ple_EndZeit - title->ple_StartZeit) / 2;
        const std::vector<BYTE> shown = Frame(b.vip, middle);
        // Other words must change the frame, and the look's own words must bring back the very
        // same bytes. Together this shows that the first frame held those words.
        SetTitleTextLines(b.vip, title, "Il mio film");
        EXPECT_TRUE(Frame(b.vip, middle) != shown) << "the default title's words are not what it shows";
        SetTitleTextLines(b.vip, title, look.text);
        EXPECT_TRUE(Frame(b.vip, middle) == shown);
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

// A title file loaded into a title keeps the words the user typed; a user
// mark on an empty text gives way to the file's.
TEST_F(TitleDecorations, ATitleFileKeepsTheUsersOwnWords)
{
    const TitleDecorationLook& look = ShippedTitleDecorations().front();
    struct Case {
        const char* text;
        bool userText;
        const char* shown;
        bool userAfter;
    };
    // The first two cases share their words and differ in the mark alone, so the mark decides
    // whether they survive. The third shows that a mark without words protects nothing and is
    // dropped.
    for (const Case& c : {Case{"Mia festa", true, "Mia festa", true}, Case{"Mia festa", false, look.title.text, false},
                          Case{"", true, look.title.text, false}}) {
        SCOPED_TRACE(std::string(c.text) + (c.userText ? " typed" : " given"));
        ArrangementBuilder b(5);
        b.vip->pi_Periods = 48000;
        PlayListEntry* title = InsertTitleFromFile(b.vip, 0, "title.tfx", false, 1);
        ASSERT_NE(title, nullptr);
        if (*c.text)
            SetTitleTextLines(b.vip, title, c.text);
        else
            ASSERT_TRUE(SetTitleText(title, "", 0));
        // Set after the text, so that the case's mark stands whatever setting the text did to it.
        GetTitleServices().SetUserTitleTextFlag(title, c.userText);
        LoadTitleOrColorEffectFile(title, Shipped(look).c_str(), true, false, 0);
        EXPECT_EQ(PlainText(title), c.shown);
        // The comparison with 0 turns the masked bit into a bool, as its raw value need not equal
        // true.
        EXPECT_EQ((GetTitleData(title)->td_Flags & TD_TEXT_FROM_USER) != 0, c.userAfter);
    }
}

} // namespace
