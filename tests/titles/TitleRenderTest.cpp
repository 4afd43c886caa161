// Titles rendered into frames: coverage, colours without a fringe of the
// background, sizes that follow the output, line breaking and the failures.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "TestSupport.h"
#include "TitleObject.h"

#include "audio/RequesterServices.h"
#include "export/ModuleHost.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ObjectExtras.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/win32/Sync.h"
#include "titles/TitleRender.h"
#include "titles/TitlesInstall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

using tev::test::RunPythonScript;

// The pixels of both planes, row padding left out.
bool SamePixels(const Rendered& a, const Rendered& b) { return PixelBytes(a) == PixelBytes(b); }

class TitleRenderTest : public ::testing::Test {
protected:
    std::map<std::string, int> Check(const Rendered& r, COLORREF colour)
    {
        const std::string path = (temp.Path() / "title.png").string();
        EXPECT_TRUE(WritePngFile(path, r.frame->GetFormat(), r.frame->GetBits(), r.frame->GetAlphaFormat(),
                                 r.frame->GetAlphaBits()));
        return KeyValues(RunPythonScript("titles/titlecheck.py",
                                         {path, std::to_string(GetRValue(colour)), std::to_string(GetGValue(colour)),
                                          std::to_string(GetBValue(colour))})
                             .output);
    }
    tev::test::TempDir temp;
};

TEST_F(TitleRenderTest, LettersAreOpaqueInsideAndKeepTheirColourOnEitherBackground)
{
    for (uint32_t pictureFlags : {0u, 0x2000u}) {
        TitleObject title;
        title.object.ple_PictureFlags = pictureFlags;
        SetText(&title.object, "Hello World", 30, 0x2080FF);
        Rendered r(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 4.0 / 3));
        ASSERT_NE(r.frame, nullptr);
        auto f = Check(r, 0x2080FF);
        EXPECT_GT(f["opaque"], 300) << pictureFlags;
        EXPECT_GT(f["clear"], 300) << pictureFlags;
        EXPECT_LE(f["deviation"], 2) << "no fringe of the background, flags " << pictureFlags;
        EXPECT_LT(r.Width(), 720);
    }
}

TEST_F(TitleRenderTest, TheTextHeightFollowsTheOutputHeightAndTwoRendersAreTheSame)
{
    TitleObject title;
    SetText(&title.object, "Hg", 36);
    TitleData* t = title.Record();
    t->td_Flags = 0x100 | 0x200 | 0x400;
    t->td_ShadowOffsetX = t->td_ShadowOffsetY = 4;
    t->td_OutlineWidth = 2;
    t->td_3DWidth = 5;
    t->td_3DHeight = 5;
    Rendered pal(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 4.0 / 3));
    Rendered again(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 4.0 / 3));
    Rendered hd(CreateBitmapFromRTF(&title.object, SIZE{1920, 1080}, 16.0 / 9));
    ASSERT_TRUE(pal.frame && again.frame && hd.frame);
    EXPECT_EQ(t->td_ShadowOffsetX, 4) << "the decoration sizes are put back";
    EXPECT_EQ(t->td_3DWidth, 5);
    EXPECT_TRUE(SamePixels(pal, again));
    const int palRows = Check(pal, 0x0000FF)["coveredRows"];
    const int hdRows = Check(hd, 0x0000FF)["coveredRows"];
    EXPECT_NEAR(double(hdRows) / palRows, 1080.0 / 576, 0.15);
}

TEST_F(TitleRenderTest, NonSquarePixelsNarrowTheTextOntoTheOutputGrid)
{
    TitleObject title;
    SetText(&title.object, "Wide");
    Rendered square(CreateBitmapFromRTF(&title.object, SIZE{768, 576}, 4.0 / 3));
    Rendered pal(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 4.0 / 3));
    ASSERT_TRUE(square.frame && pal.frame);
    EXPECT_NEAR(pal.Width(), square.Width() * 720.0 / 768, 2);
    EXPECT_EQ(pal.Height(), square.Height());
}

TEST_F(TitleRenderTest, AStillTitleWrapsInsideTheFrameAndATickerDoesNot)
{
    TitleObject title;
    SetText(&title.object, "a ticker of many words that runs far beyond the width of any frame");
    Rendered still(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 4.0 / 3));
    title.object.ple_TitleMotion = 0x10;
    Rendered ticker(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 4.0 / 3));
    ASSERT_TRUE(still.frame && ticker.frame);
    EXPECT_LE(still.Width(), 720);
    EXPECT_GT(ticker.Width(), 720);
    EXPECT_GT(still.Height(), 2 * ticker.Height() - 10) << "wrapped into lines";
}

TEST_F(TitleRenderTest, AHighResolutionTitleIsDrawnLargerAndComesOutOnTheSameGrid)
{
    TitleObject title;
    SetText(&title.object, "Soft edges", 30);
    Rendered normal(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 4.0 / 3));
    title.Record()->td_Flags |= 0x800;
    Rendered high(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 4.0 / 3));
    ASSERT_TRUE(normal.frame && high.frame);
    EXPECT_NEAR(high.Width(), normal.Width(), 3);
    EXPECT_NEAR(high.Height(), normal.Height(), 3);
    EXPECT_FALSE(SamePixels(normal, high)) << "the letters were drawn at twice the size and brought down";
    EXPECT_EQ(CheckTitleHQSize(&title.object, SIZE{100, 50}, 0).cx, 200);
    title.Record()->td_Flags &= ~0x800u;
    EXPECT_EQ(CheckTitleHQSize(&title.object, SIZE{100, 50}, 0).cx, 100);
}

// Pixels of the alpha plane neither clear nor opaque.
int SoftAlphaPixels(const Rendered& r)
{
    int soft = 0;
    for (int32_t y = 0; y < r.Height(); ++y) {
        const BYTE* row = DibRowAddress(r.frame->GetAlphaFormat(), r.frame->GetAlphaBits(), y);
        for (int32_t x = 0; x < r.Width(); ++x)
            soft += row[x] != 0 && row[x] != 255;
    }
    return soft;
}

TEST_F(TitleRenderTest, OnlyATitleWithSoftEdgesHasSmoothedLetters)
{
    TitleObject title;
    SetText(&title.object, "Soft edges", 30);
    // Square pixels: the planes are not resized onto another grid.
    Rendered hard(CreateBitmapFromRTF(&title.object, SIZE{768, 576}, 4.0 / 3));
    title.object.ple_PictureFlags |= 0x80000000u;
    Rendered soft(CreateBitmapFromRTF(&title.object, SIZE{768, 576}, 4.0 / 3));
    ASSERT_TRUE(hard.frame && soft.frame);
    EXPECT_EQ(SoftAlphaPixels(hard), 0);
    EXPECT_GT(SoftAlphaPixels(soft), 50);
}

TEST_F(TitleRenderTest, ADrawingOverFortyMegabytesIsQuestionedOnceOnTheWindowThread)
{
    static int asked;
    static int answer;
    GetRequesterServices().ShowFlexRequester = [](FlexRequest* request) {
        ++asked;
        EXPECT_STREQ(request->key, "TitleHQRender");
        return answer;
    };
    TitleObject title;
    TitleData* t = title.Record();
    // The program asks on the thread that installed the titles.
    InstallTitleServices();
    const DWORD here = TitleQuestionThread();
    RemoveTitleServices();
    EXPECT_EQ(here, GetCurrentThreadId());
    EXPECT_EQ(TitleQuestionThread(), 0u);
    // 1706 x 2048 drawn at twice the size: rows of 10,240 bytes, 4096 of
    // them, exactly 40 MiB; one row more is over.
    struct Case {
        uint32_t flags;
        SIZE size;
        DWORD thread;
        int answer;
        int asked;
        LONG width;
        uint32_t flagsAfter;
    };
    const Case cases[] = {
        {0x04000800, {1706, 2048}, here, 1, 0, 3412, 0x04000800},
        {0x04000800, {1706, 2049}, here, 1, 1, 1706, 0x04000000},
        {0x0C000800, {1706, 2049}, here, 1, 0, 3412, 0x0C000800},
        {0x04000800, {1706, 2049}, here, 2, 1, 3412, 0x0C000800},
        {0x00000800, {1706, 2049}, here, 1, 0, 3412, 0x00000800},
        {0x04000800, {1706, 2049}, here + 1, 1, 0, 3412, 0x04000800},
        {0x04000800, {1706, 2049}, here, -1, 1, 3412, 0x04000800},
    };
    for (const Case& c : cases) {
        t->td_Flags = c.flags;
        asked = 0;
        answer = c.answer;
        const SIZE drawn = CheckTitleHQSize(&title.object, c.size, c.thread);
        EXPECT_EQ(asked, c.asked) << std::hex << c.flags << " " << c.size.cy << " " << c.answer;
        EXPECT_EQ(drawn.cx, c.width) << std::hex << c.flags << " " << c.size.cy << " " << c.answer;
        EXPECT_EQ(t->td_Flags, c.flagsAfter) << std::hex << c.flags << " " << c.size.cy << " " << c.answer;
    }
    GetRequesterServices().ShowFlexRequester = nullptr;
}

TEST_F(TitleRenderTest, UnderlinedAndStruckLettersDrawTheirLines)
{
    // The letters' own alpha rows with coverage, plain, underlined, struck.
    int covered[3] = {};
    for (int kind = 0; kind < 3; ++kind) {
        TitleObject title;
        std::ostringstream rich;
        rich << "TEVRICH 1\nF 0 0 0 " << (kind == 1) << ' ' << (kind == 2) << " 450 255 DejaVu Sans\nP 3\nR 0 3\nm m\n";
        const std::string text = rich.str();
        ASSERT_TRUE(SetTitleText(&title.object, text.data(), static_cast<int32_t>(text.size())));
        Rendered r(CreateBitmapFromRTF(&title.object, SIZE{768, 576}, 4.0 / 3));
        ASSERT_NE(r.frame, nullptr) << kind;
        // The column of the space between the two letters.
        const int32_t x = r.Width() / 2;
        for (int32_t y = 0; y < r.Height(); ++y)
            covered[kind] += DibRowAddress(r.frame->GetAlphaFormat(), r.frame->GetAlphaBits(), y)[x] != 0;
    }
    EXPECT_EQ(covered[0], 0) << "nothing between plain letters";
    EXPECT_GT(covered[1], 0) << "the underline runs under the space";
    EXPECT_GT(covered[2], 0) << "the strike runs through the space";
}

TEST_F(TitleRenderTest, WhatCannotBeRenderedGivesNoFrame)
{
    TitleObject title;
    SetText(&title.object, "x");
    EXPECT_EQ(CreateBitmapFromRTF(nullptr, SIZE{720, 576}, 1.0), nullptr);
    EXPECT_EQ(CreateBitmapFromRTF(&title.object, SIZE{0, 0}, 1.0), nullptr);
    EXPECT_EQ(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 0.05), nullptr);
    EXPECT_EQ(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 12.0), nullptr);
    SetText(&title.object, " \n\t\n ");
    EXPECT_EQ(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 1.0), nullptr) << "only blank lines";
    FreeTitleData(&title.object);
    EXPECT_EQ(CreateBitmapFromRTF(&title.object, SIZE{720, 576}, 1.0), nullptr);
}

class TitleRenderInArrangementTest : public ModelFixture {};

TEST_F(TitleRenderInArrangementTest, AntiCroppingMarginsOfTenPercentLeaveNinetyPercentOfTheWidth)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_TITLE);
    ASSERT_EQ(CreateTitleData(o), 1);
    std::string letters;
    for (int i = 0; i < 80; ++i)
        letters += "a ";
    const std::string rich = RichText(letters, 10, 0); // lines end within a letter's width of the wrap
    ASSERT_TRUE(SetTitleText(o, rich.data(), static_cast<int32_t>(rich.size())));
    b.vip->pi_SafeAreaMargins[0] = b.vip->pi_SafeAreaMargins[2] = 10;
    Rendered full(CreateBitmapFromRTF(o, SIZE{768, 576}, 4.0 / 3));
    b.vip->pi_SafeAreaOn = 1;
    SFXSetActive(o, RFX_ANTI_CROPPING);
    Rendered safe(CreateBitmapFromRTF(o, SIZE{768, 576}, 4.0 / 3));
    ASSERT_TRUE(full.frame && safe.frame);
    EXPECT_GT(full.Width(), 768 - 40) << "wrapped at the whole width";
    EXPECT_LE(safe.Width(), 691) << "wrapped at 90 % of 768";
    EXPECT_GT(safe.Width(), 691 - 40);
    FreeTitleData(o);
}

} // namespace
