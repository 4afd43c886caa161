// Titles program code makes: one from a text and a template, and a
// picture's caption laid over it from "ticker1.tfx".
#include "TitleFileFixture.h"

#include "listeners/VideoServices.h"
#include "platform/user/Window.h"
#include "titles/TitleCaptions.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Checks titles made from a text and a template, tickers that stop once their text fits, and
// captions laid over a picture. OfferCaption fills the raw style and box records below and
// installs two video services that hand them out, so CreateCaptionTitle sees a picture whose media
// has a caption. The records are at file scope because those service lambdas capture nothing.
// SetUp saves the template the titles are made from, and the results are read back from the
// title's data and its rich edit control.
BYTE g_style[kCaptionStyleBytes];
BYTE g_box[kCaptionBoxBytes];
std::string g_caption;
bool g_hasBox = true;

// The type named in the call sets how many bytes are written, 4 for int32_t and 8 for double, so
// it must match the field at that offset. The record is a plain byte array, hence the copy instead
// of a cast pointer.
template <typename T>
void Put(BYTE* record, size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

class TitleFromText : public TitleFileTest {
protected:
    void SetUp() override
    {
        TitleFileTest::SetUp();
        // Must follow the base SetUp, which creates the arrangement that p points to.
        for (int i = 0; i < 4; ++i)
            p->pi_SafeAreaMargins[i] = 10;
        // "ticker1.tfx": a title in cyan, 30 pixels high.
        SaveTitleFile("ticker1.tfx", [](PlayListEntry* model) { SetText(model, "Ticker text", 30, 0x00FFFF); });
    }
    void TearDown() override
    {
        // The services outlive the test, so a caption left here would be offered to the next one,
        // which counts on starting without any.
        GetVideoServices().GetCaptionStyle = nullptr;
        GetVideoServices().GetCaptionBox = nullptr;
        TitleFileTest::TearDown();
    }
    static std::string Words(PlayListEntry* title)
    {
        char text[512] = {};
        ::GetWindowText(GetTitleRichEdit(title), text, sizeof text);
        return text;
    }
    // A title just made from a ticker template over a black background.
    PlayListEntry* Ticker(int32_t start)
    {
        PlayListEntry* t = arrangement->Add(2, start, start + 4000, MF_TITLE);
        // EXPECT and not ASSERT, because a fatal assertion can only return from a function without
        // a result.
        EXPECT_TRUE(CreateTitleData(t));
        SetText(t, "Ticker text", 30, 0x00FFFF);
        t->ple_TitleMotion = 0x10;
        t->ple_PictureFlags |= PLE_TITLE_BLACK_BACKGROUND;
        return t;
    }
    PlayListEntry* Picture()
    {
        // Starts at 2000 and not at 0, so a title that takes its start from the picture can be
        // told from one put at the beginning.
        PlayListEntry* picture = arrangement->Add(0, 2000, 6000, MF_PICTURE);
        picture->ple_FrameSize[0] = 400;
        picture->ple_FrameSize[1] = 300;
        return picture;
    }
    // A black caption in DejaVu Sans, 20 pixels high, shadowed, low in a
    // box across the middle of the picture.
    static void OfferCaption(const std::string& text, bool box)
    {
        // Fields not set below read as zero; the caption test relies on this when it expects no
        // outline.
        std::memset(g_style, 0, sizeof g_style);
        Put<int32_t>(g_style, 0, 300);
        Put<COLORREF>(g_style, 4, 0);
        // Twelve bytes: the eleven characters of the name and its terminating zero.
        std::memcpy(g_style + 8, "DejaVu Sans", 12);
        // The shadow: on, 2 across, 3 down, and its colour at offset 52. The caption test finds
        // these same values in the title's data.
        Put<int32_t>(g_style, 40, 1);
        Put<int32_t>(g_style, 44, 2);
        Put<int32_t>(g_style, 48, 3);
        Put<COLORREF>(g_style, 52, 0x123456);
        Put<double>(g_style, 64, 0.5);
        Put<double>(g_style, 72, 0.9);
        std::memset(g_box, 0, sizeof g_box);
        // The box edges are fractions of the picture in the order left, right, top, bottom, not
        // the left, top, right, bottom of a RECT.
        Put<double>(g_box, 8, 0.1);
        Put<double>(g_box, 16, 0.9);
        Put<double>(g_box, 24, 0.8);
        Put<double>(g_box, 32, 0.95);
        g_caption = text;
        g_hasBox = box;
        // The lambda reads the globals when it is called, so a later OfferCaption changes what the
        // media offers.
        GetVideoServices().GetCaptionStyle = [](PlayListEntry*, void* style, char* out, int32_t size) {
            std::memcpy(style, g_style, sizeof g_style);
            std::snprintf(out, size_t(size), "%s", g_caption.c_str());
            return S_OK;
        };
        GetVideoServices().GetCaptionBox = [](PlayListEntry*, void* out) {
            std::memcpy(out, g_box, sizeof g_box);
            return g_hasBox ? S_OK : E_FAIL;
        };
    }
};

TEST_F(TitleFromText, ATitleFromATemplateShowsTheTextInItsLook)
{
    PlayListEntry* title = CreateTitleFromText(p, "Hi", "ticker1.tfx", 1000);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->ple_StartZeit, 1000);
    EXPECT_EQ(Words(title), "Hi");
    EXPECT_TRUE(GetTitleData(title)->td_Flags & TD_TEXT_FROM_USER);
    CHARFORMAT2 look{};
    look.cbSize = sizeof look;
    // The range 0 to -1 selects the whole text, so the format read next is that of all of it and
    // not of the insertion point.
    CHARRANGE all{0, -1};
    SendMessage(GetTitleRichEdit(title), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    SendMessage(GetTitleRichEdit(title), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&look));
    EXPECT_EQ(look.crTextColor, 0x00FFFFu) << "the template's look";
    // 30 pixels at 15 twips each, as at 96 dots an inch: 450.
    EXPECT_EQ(look.yHeight, 30 * 15);

    // An empty text, an empty template name and a missing project each give no title.
    EXPECT_EQ(CreateTitleFromText(p, "", "ticker1.tfx", 0), nullptr);
    EXPECT_EQ(CreateTitleFromText(p, "Hi", "", 0), nullptr);
    EXPECT_EQ(CreateTitleFromText(nullptr, "Hi", "ticker1.tfx", 0), nullptr);
}

TEST_F(TitleFromText, AShortTextStopsTheTickerAndALongOneKeepsIt)
{
    PlayListEntry* still = Ticker(0);
    PutTextIntoProgramTitle(p, still, "Hi");
    EXPECT_EQ(Words(still), "Hi");
    // Motion 0x10 is judged by the text's width, and 0x20 further down by its height. When the
    // text fits, the motion is cleared and the title is centred.
    EXPECT_EQ(still->ple_TitleMotion, 0) << "the text fits inside the margins";
    EXPECT_DOUBLE_EQ(GetTitlePosX(still), 0.5);
    EXPECT_DOUBLE_EQ(GetTitlePosY(still), 0.5);
    EXPECT_TRUE(GetTitleData(still)->td_Flags & TD_TEXT_FROM_USER);
    PARAFORMAT paragraph{};
    paragraph.cbSize = sizeof paragraph;
    SendMessage(GetTitleRichEdit(still), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);

    // Sixty letters need only be more than 12 pixels wide each to exceed the 720 of the frame.
    const std::string wide(60, 'W');
    PlayListEntry* ticker = Ticker(5000);
    PutTextIntoProgramTitle(p, ticker, wide);
    EXPECT_EQ(Words(ticker), wide);
    EXPECT_EQ(ticker->ple_TitleMotion, 0x10) << "wider than the frame: it keeps scrolling";

    PlayListEntry* rising = Ticker(7000);
    rising->ple_TitleMotion = 0x20;
    PutTextIntoProgramTitle(p, rising, "One\nTwo");
    EXPECT_EQ(rising->ple_TitleMotion, 0) << "two lines fit the height";
    // Entries 1 and 3 are the upper and lower margins. They act as percentages: 45 twice leaves a
    // tenth of 576, about 57 pixels, and two lines of 30 need more.
    p->pi_SafeAreaMargins[1] = p->pi_SafeAreaMargins[3] = 45;
    PlayListEntry* tall = Ticker(9000);
    tall->ple_TitleMotion = 0x20;
    PutTextIntoProgramTitle(p, tall, "One\nTwo");
    EXPECT_EQ(tall->ple_TitleMotion, 0x20) << "taller than the room the margins leave";

    // Now the side margins: a tenth of 720 leaves 72 pixels, too few for "Hello", although it
    // would fit the frame itself.
    p->pi_SafeAreaMargins[0] = p->pi_SafeAreaMargins[2] = 45;
    PlayListEntry* narrow = Ticker(10000);
    PutTextIntoProgramTitle(p, narrow, "Hello");
    EXPECT_EQ(narrow->ple_TitleMotion, 0x10) << "wider than the room the margins leave";
}

TEST_F(TitleFromText, ACaptionIsLaidOverItsPictureOnce)
{
    PlayListEntry* picture = Picture();
    EXPECT_EQ(CreateCaptionTitle(picture, nullptr, 0), 0) << "the media offers no caption";
    OfferCaption("", true);
    EXPECT_EQ(CreateCaptionTitle(picture, nullptr, 0), 0) << "an empty caption";
    OfferCaption("Beach", true);
    // The text passed in does not reach the title when the media has a caption of its own; the
    // flags passed do, as the selection check shows.
    ASSERT_EQ(CreateCaptionTitle(picture, "ignored", PLE_SELECTED), 1);
    PlayListEntry* title = FindOverlappingVisualObject(picture, arrangement->Track(0), MF_TITLE, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->ple_StartZeit, picture->ple_StartZeit);
    // Only the beginning is compared, so anything the control holds after the caption does not
    // matter.
    EXPECT_EQ(Words(title).substr(0, 5), "Beach");
    EXPECT_TRUE(title->ple_Flags & PLE_SELECTED);
    const TitleData* t = GetTitleData(title);
    EXPECT_TRUE(t->td_Flags & TD_SHADOW_ON);
    EXPECT_TRUE(t->td_Flags & TD_TEXT_FROM_USER);
    EXPECT_EQ(t->td_ShadowColor, 0x123456u);
    EXPECT_EQ(t->td_ShadowOffsetX, 2);
    EXPECT_EQ(t->td_ShadowOffsetY, 3);
    EXPECT_FALSE(t->td_Flags & TD_OUTLINE_ON);
    EXPECT_EQ(t->td_OutlineFilled, 1);
    CHARFORMAT2 look{};
    look.cbSize = sizeof look;
    CHARRANGE all{0, -1};
    SendMessage(GetTitleRichEdit(title), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    SendMessage(GetTitleRichEdit(title), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&look));
    EXPECT_EQ(look.crTextColor, 0u);
    EXPECT_STREQ(look.szFaceName, "DejaVu Sans");

    // Both upper tracks are counted, so that a second title would be noticed on either of them.
    const int32_t objects = arrangement->Track(1)->si_PlayListEntryCount + arrangement->Track(2)->si_PlayListEntryCount;
    EXPECT_EQ(CreateCaptionTitle(picture, nullptr, 0), 0) << "the picture has a title already";
    EXPECT_EQ(arrangement->Track(1)->si_PlayListEntryCount + arrangement->Track(2)->si_PlayListEntryCount, objects);
}

TEST_F(TitleFromText, ACaptionThatFitsItsBoxStopsTheTicker)
{
    PlayListEntry* picture = Picture();
    OfferCaption("Beach", true);
    CaptionStyle style = ReadCaptionStyle(g_style);
    // The caption is laid directly into a ticker made by hand, without going through
    // CreateCaptionTitle, so motion and background start from known values.
    PlayListEntry* still = Ticker(picture->ple_StartZeit);
    LayCaptionIntoTitle(p, picture, still, style, ReadCaptionBox(g_box), "Beach", 0);
    EXPECT_EQ(still->ple_TitleMotion, 0) << "it fits its box: the ticker stands still";
    EXPECT_EQ(GetTitleData(still)->td_MonitorWidth, 720) << "laid out on the arrangement's picture";
    EXPECT_EQ(GetTitleData(still)->td_MonitorHeight, 576);
    EXPECT_DOUBLE_EQ(GetTitlePosX(still), 0.5);
    EXPECT_GT(GetTitlePosY(still), 0.5) << "low in the picture";
    EXPECT_FALSE(still->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND) << "black text: white background";
    EXPECT_TRUE(still->ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND);

    // Style and text are the same as before; only the box is missing. With nothing to fit into,
    // the motion is left alone.
    PlayListEntry* moving = Ticker(picture->ple_StartZeit);
    LayCaptionIntoTitle(p, picture, moving, style, CaptionBox{}, "Beach", 0);
    EXPECT_EQ(moving->ple_TitleMotion, 0x10) << "without a box it keeps scrolling";

    style.color = 0xFFFFFF;
    PlayListEntry* white = Ticker(picture->ple_StartZeit);
    // Starts with the opposite flag, so the test sees the white background cleared as well as the
    // black one set.
    white->ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
    LayCaptionIntoTitle(p, picture, white, style, CaptionBox{}, "Beach", 0);
    EXPECT_TRUE(white->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND) << "white text: black background";
    EXPECT_FALSE(white->ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND);
}

TEST(TitleCaptionRecords, EmptyOrFlaggedBoxesAreNoBox)
{
    BYTE box[kCaptionBoxBytes] = {};
    // Writes all five fields on each call, so no case inherits a value from the one before.
    const auto Set = [&](int32_t flag, double l, double r, double t, double b) {
        Put<int32_t>(box, 0, flag);
        Put<double>(box, 8, l);
        Put<double>(box, 16, r);
        Put<double>(box, 24, t);
        Put<double>(box, 32, b);
        return ReadCaptionBox(box);
    };
    const CaptionBox given = Set(0, 0.1, 0.6, 0.2, 0.3);
    EXPECT_TRUE(given.given);
    EXPECT_DOUBLE_EQ(given.left, 0.1);
    EXPECT_DOUBLE_EQ(given.right, 0.6);
    EXPECT_DOUBLE_EQ(given.top, 0.2);
    EXPECT_DOUBLE_EQ(given.bottom, 0.3);
    EXPECT_FALSE(Set(1, 0.1, 0.6, 0.2, 0.3).given) << "flagged as none";
    // Equal edges are already no box: the right must lie beyond the left, and the bottom below the
    // top.
    EXPECT_FALSE(Set(0, 0.6, 0.6, 0.2, 0.3).given) << "no width";
    EXPECT_FALSE(Set(0, 0.1, 0.6, 0.3, 0.2).given) << "no height";
}

} // namespace
