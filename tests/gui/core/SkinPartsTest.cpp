// Window regions from skins, bitmap fonts, the picture cache and its
// companions, and the star sparkle.
#include "PictureTestUtil.h"
#include "gui/core/DIBList.h"
#include "gui/core/DynamicLibrary.h"
#include "gui/core/MenuInfo.h"
#include "gui/core/SternPrimitive.h"
#include "gui/core/TexFontMapper.h"
#include "gui/core/WindowRegion.h"
#include "platform/mfc/GdiObject.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using tev::test::FillPicture;
using tev::test::PictureCanvas;
using tev::test::TempDir;
using tev::test::WriteBmp;

namespace {

// A 24-bit bottom-up BMP file of the picture f(x, y).
bool RegionHas(CRgn& r, int x, int y) { return PtInRegion(static_cast<HRGN>(r.GetSafeHandle()), x, y) != FALSE; }

} // namespace

// ---- window regions ------------------------------------------------------------------------------

TEST(WindowRegion, KeyedPixelsAreCutOutWithinTolerance)
{
    // When the whole picture has the key colour, the call still succeeds and yields a valid but
    // empty region. Callers cannot take success to mean that something is visible.
    CZQ_DIB all;
    FillPicture(all, 10, 10, 24, [](int, int) { return RGB(255, 0, 255); });
    CRgn region;
    RECT rect{0, 0, 10, 10};
    ASSERT_TRUE(CreateWindowRegionFromDib(&region, &rect, nullptr, &all, nullptr, RGB(255, 0, 255), 0));
    RECT box;
    EXPECT_EQ(GetRgnBox(static_cast<HRGN>(region.GetSafeHandle()), &box), NULLREGION);

    CZQ_DIB near;
    // The middle pixel's red is 252, three below the key's 255. The tolerance is given per channel
    // and is inclusive: 3 makes the pixel transparent, 2 leaves it opaque.
    FillPicture(near, 3, 1, 24, [](int x, int) { return x == 1 ? RGB(252, 0, 255) : RGB(0, 0, 0); });
    RECT row{0, 0, 3, 1};
    CRgn loose, tight;
    AddOpaqueRunsFromDib(&loose, &near, &row, RGB(255, 0, 255), RGB(3, 0, 0), true);
    AddOpaqueRunsFromDib(&tight, &near, &row, RGB(255, 0, 255), RGB(2, 0, 0), true);
    EXPECT_FALSE(RegionHas(loose, 1, 0));
    EXPECT_TRUE(RegionHas(loose, 0, 0));
    EXPECT_TRUE(RegionHas(loose, 2, 0)) << "opaque, transparent, opaque: two runs";
    EXPECT_TRUE(RegionHas(tight, 1, 0));
    // The rectangle is one column wider than the picture. It is refused, not clipped.
    RECT outside{0, 0, 4, 1};
    EXPECT_FALSE(AddOpaqueRunsFromDib(&loose, &near, &outside, 0, 0, true));
    EXPECT_FALSE(AddOpaqueRunsFromDib(nullptr, &near, &row, 0, 0, true));
}

TEST(WindowRegion, FramedSkinKeepsTheInnerRectangleAndCutsCorners)
{
    // A 20 x 20 skin: magenta everywhere except a black ring at 2..17, so the
    // corners are cut and the inside (magenta too) still belongs to the region.
    CZQ_DIB skin;
    FillPicture(skin, 20, 20, 24, [](int x, int y) {
        bool ring = x >= 2 && x < 18 && y >= 2 && y < 18;
        return ring ? RGB(0, 0, 0) : RGB(255, 0, 255);
    });
    CRgn region;
    RECT rect{0, 0, 20, 20};
    // Borders of 4 put (3,3) and (16,16) into corner pieces and (19,10) into the right-hand strip,
    // which starts at column 16. In all of these the pixel's colour decides; (10,10) lies in the
    // inner rectangle.
    RECT borders{4, 4, 4, 4};
    ASSERT_TRUE(CreateWindowRegionFromDib(&region, &rect, &borders, &skin, nullptr, RGB(255, 0, 255), 0));
    EXPECT_FALSE(RegionHas(region, 0, 0));
    EXPECT_FALSE(RegionHas(region, 19, 10));
    EXPECT_TRUE(RegionHas(region, 3, 3));
    EXPECT_TRUE(RegionHas(region, 10, 10));
    EXPECT_TRUE(RegionHas(region, 16, 16));
    // From a DC (the slow path): the same runs.
    PictureCanvas canvas(20, 20);
    // The skin goes to the canvas unscaled at the origin, so DC and skin coordinates agree. The
    // scan below has tolerance 0 and therefore needs the key colour to arrive exactly.
    skin.Draw(canvas.dc, 0, 0, SRCCOPY);
    CRgn fromDC;
    ASSERT_TRUE(AddOpaqueRunsFromDC(&fromDC, canvas.dc, &rect, RGB(255, 0, 255), 0, false));
    EXPECT_TRUE(RegionHas(fromDC, 2, 2));
    // Column 1 is still magenta and column 2 is the first black one, so this pair of checks pins
    // the run's left edge to the pixel.
    EXPECT_FALSE(RegionHas(fromDC, 1, 2));
}

// ---- bitmap fonts -------------------------------------------------------------------------------------

class TexFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Glyphs A (4 wide), B (6), C (5), each black with a white last column.
        int widths[3] = {4, 6, 5};
        // The sheet is 4 + 6 + 5 = 15 pixels wide with the glyphs side by side. The running edge
        // is 4, 10, 15, which makes columns 3, 9 and 14 white.
        WriteBmp(m_dir / "caption.bmp", 15, 10, [&](int x, int) {
            int edge = 0;
            for (int w : widths) {
                edge += w;
                if (x == edge - 1)
                    return RGB(255, 255, 255);
            }
            return RGB(0, 0, 0);
        });
        // A title, four numbers (hexadecimal is accepted), then code and width per glyph. Code 300
        // is out of range and has to be skipped without using up width: its 9 pixels would not fit
        // the sheet, and 67 must still follow 66. The fourth number is 4 while the sheet is 10
        // high, so the glyph height checked later comes from the picture.
        Describe("caption", "Caption font\n1\n2\n0x3\n4\nGlyph. 65: 4\nGlyph. 66: 6\nGlyph. 300: 9\nGlyph. 67: 5\n");
    }
    // The description lies beside the sheet and its name extends the sheet's full file name,
    // ".bmp" included.
    void Describe(const std::string& name, const std::string& text)
    {
        tev::test::WriteFileText(m_dir / (name + ".bmp.description.txt"), text);
    }
    // LoadFont takes the path without an extension and finds both the sheet and its description
    // from it.
    std::string Name(const std::string& n) { return m_dir / n; }
    TempDir m_dir;
};

TEST_F(TexFont, ATextInUtf8IsDrawnWithTheSheetsGlyphsOfItsCharacters)
{
    // The sheet's glyphs at 0xF9 and 0xFA, the page's u with grave and with acute.
    WriteBmp(m_dir / "accents.bmp", 9, 10, [](int, int) { return RGB(0, 0, 0); });
    // 249 and 250 are 0xF9 and 0xFA, and the widths 4 + 5 fill the sheet of 9 exactly.
    Describe("accents", "Accents\n1\n2\n3\n10\nGlyph. 249: 4\nGlyph. 250: 5\n");
    CZQTexFontMapper font;
    ASSERT_TRUE(font.LoadFont(Name("accents").c_str()));
    // One glyph for the two bytes of each character, not glyphs of the bytes' own codes.
    EXPECT_EQ(font.MeasureLine("\xC3\xB9\xC3\xBA", 4, 10), 4 + 5);
    // The length argument counts bytes, not characters: four bytes above, two here, for the same
    // two glyphs.
    EXPECT_EQ(font.MeasureLine("\xF9\xFA", 2, 10), 4 + 5) << "text that is not UTF-8 keeps its codes";
    // Canvas, ink and background have three different colours, so a pixel tells whether it was
    // left alone, drawn as glyph or drawn as background.
    PictureCanvas canvas(20, 12, RGB(0, 0, 255));
    font.SetTextColor(RGB(200, 0, 0));
    font.SetBackgroundColor(RGB(0, 255, 0));
    ASSERT_TRUE(font.DrawTextLine(canvas.dc, 0, 0, "\xC3\xBA", 2, 10));
    EXPECT_EQ(canvas.At(4, 5), RGB(200, 0, 0));
    EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 255)) << "one glyph five pixels wide";
}

TEST_F(TexFont, LoadsGlyphsAndDrawsScaledLinesInTheTextColour)
{
    CZQTexFontMapper font;
    // Drawing before a font is loaded fails without touching the DC, which may even be null.
    EXPECT_FALSE(font.DrawTextLine(nullptr, 0, 0, "A", 1, 10));
    ASSERT_TRUE(font.LoadFont(Name("caption").c_str()));
    EXPECT_STREQ(font.GetTitle(), "Caption font");
    EXPECT_EQ(font.GetFirstCode(), 65);
    EXPECT_EQ(font.GetLastCode(), 67);
    EXPECT_EQ(font.GetGlyphWidth(66), 6);
    EXPECT_EQ(font.GetGlyphHeight(), 10);
    // Height 15 of 10: widths 6, 9, 8 (7.5 rounds away from zero); '?' is skipped.
    EXPECT_EQ(font.MeasureLine("A?BC", 4, 15), 6 + 9 + 8);

    PictureCanvas canvas(60, 30, RGB(0, 0, 255));
    font.SetTextColor(RGB(200, 0, 0));
    font.SetBackgroundColor(RGB(0, 255, 0));
    // Height 20 doubles the sheet's 10. A covers x = 5 to 12 and B 13 to 24, so 25 is the first
    // untouched column. A's white source column 3 becomes 11 and 12. The rows run from 5 to 24,
    // which leaves row 4 as it was.
    ASSERT_TRUE(font.DrawTextLine(canvas.dc, 5, 5, "AB", 2, 20));
    EXPECT_EQ(canvas.At(7, 10), RGB(200, 0, 0)) << "glyph ink in the text colour";
    EXPECT_EQ(canvas.At(12, 10), RGB(0, 255, 0)) << "the glyph's white column is background";
    EXPECT_EQ(canvas.At(5 + 8 + 12, 10), RGB(0, 0, 255)) << "nothing beyond the line";
    EXPECT_EQ(canvas.At(6, 4), RGB(0, 0, 255));

    // Scanning the background: white glyph pixels show what was captured.
    PictureCanvas dialog(60, 30, RGB(90, 80, 70));
    RECT all{0, 0, 60, 30};
    // The background must be captured before the dialog is painted over. After the Fill, the old
    // colour exists only in the font's copy, so finding it at (12,10) proves that the copy was
    // used.
    font.SetBackground(dialog.dc, &all);
    font.SetDrawFlags(ZQTFM_SCANBACKGROUND);
    dialog.Fill(RGB(1, 1, 1));
    ASSERT_TRUE(font.DrawTextLine(dialog.dc, 5, 5, "AB", 2, 20));
    EXPECT_EQ(dialog.At(12, 10), RGB(90, 80, 70));
    EXPECT_EQ(dialog.At(7, 10), RGB(200, 0, 0));
}

TEST_F(TexFont, BrokenDescriptionsFailTheLoad)
{
    // The second member is printed when a load unexpectedly succeeds and names the defect of that
    // case.
    struct Case {
        const char* text;
        const char* why;
    };
    // The sheet is the same 15 x 10 picture throughout, so a failure can only come from the
    // description. The last case asks for a glyph 40 wide from those 15 columns.
    const Case cases[] = {{"t\n1\n2\n3\n", "fewer than four numbers"},
                          {"t\n1\n2\n3\n10\nGlyph. 0: 4\n", "code 0"},
                          {"t\n1\n2\n3\n10\nGlyph. 65 4\n", "no colon"},
                          {"t\n1\n2\n3\n10\nGlyph 65: 4\n", "no dot"},
                          {"t\n1\n2\n3\n10\nGlyph. 65: 4\nGlyph. 67: 4\n", "66 missing"},
                          {"t\n1\n2\n3\n10\nGlyph. 65: 40\n", "sheet too narrow"}};
    for (const Case& c : cases) {
        WriteBmp(m_dir / "bad.bmp", 15, 10, [](int, int) { return RGB(0, 0, 0); });
        Describe("bad", c.text);
        CZQTexFontMapper font;
        EXPECT_FALSE(font.LoadFont(Name("bad").c_str())) << c.why;
        EXPECT_FALSE(font.IsLoaded());
    }
    CZQTexFontMapper font;
    EXPECT_FALSE(font.LoadFont(Name("missing").c_str()));
    std::string longName = m_dir / std::string(240, 'x');
    EXPECT_FALSE(font.LoadFont(longName.c_str())) << "a name that does not fit the path buffer";

    // An overlong title is cut to 127 characters and does not fail the load. The font object has
    // just been through two failed loads, so this also shows that it can be used again afterwards.
    Describe("caption", std::string(200, 'T') + "\n1\n2\n3\n4\nGlyph. 65: 4\n");
    ASSERT_TRUE(font.LoadFont(Name("caption").c_str()));
    EXPECT_EQ(std::string(font.GetTitle()), std::string(127, 'T'));
}

TEST_F(TexFont, ADamagedSheetFailsTheLoad)
{
    // A compressed sheet whose pixels stop after four bytes: converting it to
    // 24 bits once read far past them.
    std::string input = tev::test::ReadFileText(
        tev::test::FuzzRegressionInput("bitmapfont/rle-sheet-with-short-pixels.font"));
    const size_t split = input.find("--sheet--\n");
    // Without this stop a missing marker would go unnoticed: npos + 10 wraps round to 9, and the
    // sheet would be written from the wrong place.
    ASSERT_NE(split, std::string::npos);
    Describe("damaged", input.substr(0, split));
    // The input holds the description, the marker and the sheet in one file; 10 is the marker's
    // length including its line end.
    tev::test::WriteFileText(m_dir / "damaged.bmp", input.substr(split + 10));
    CZQTexFontMapper font;
    EXPECT_FALSE(font.LoadFont(Name("damaged").c_str()));
    EXPECT_FALSE(font.IsLoaded());
}

// ---- picture cache, images, libraries ------------------------------------------------------------------

TEST(DIBList, SharesByExactPathAndFreesAtLastRelease)
{
    TempDir dir;
    WriteBmp(dir / "skin.bmp", 4, 2, [](int, int) { return RGB(1, 2, 3); });
    WriteBmp(dir / "Skin.bmp", 4, 2, [](int, int) { return RGB(1, 2, 3); });
    CZQ_DIBList list;
    std::string path = dir / "skin.bmp";
    // Three acquisitions give one shared picture with three references, so it takes three releases
    // to free it.
    CZQ_DIB* a = list.AcquirePicture(path.c_str(), false);
    CZQ_DIB* b = list.AcquirePicture(path.c_str(), false);
    CZQ_DIB* c = list.AcquirePicture(path.c_str(), false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // The picture counts once however often it is shared: 4 x 2 pixels of 3 bytes, plus 40 for the
    // header. Rows of 12 bytes need no padding.
    EXPECT_EQ(list.GetTotalBytes(), 4u * 2 * 3 + 40);
    std::string other = dir / "Skin.bmp";
    CZQ_DIB* d = list.AcquirePicture(other.c_str(), false);
    EXPECT_NE(d, a) << "paths differing in case are different entries";
    // Release takes the address of the caller's pointer and clears it, so the caller cannot go on
    // using a picture it has given up.
    EXPECT_TRUE(list.ReleasePicture(&a));
    EXPECT_EQ(a, nullptr);
    EXPECT_TRUE(list.ReleasePicture(&b));
    EXPECT_NE(list.FindByPath(path.c_str(), nullptr), nullptr);
    EXPECT_TRUE(list.ReleasePicture(&c));
    EXPECT_EQ(list.FindByPath(path.c_str(), nullptr), nullptr);
    // A picture that did not come from the list is refused, and the caller's pointer stays as it
    // was.
    CZQ_DIB stranger;
    CZQ_DIB* s = &stranger;
    EXPECT_FALSE(list.ReleasePicture(&s));
    EXPECT_EQ(s, &stranger);
    EXPECT_EQ(list.AcquirePicture((dir / "none.bmp").c_str(), false), nullptr);

    // With true the entry survives its last release with a count of 0. The next acquisition finds
    // the same entry, so e stays valid and its count rises to 1.
    CZQ_DIB* kept = list.AcquirePicture(path.c_str(), true);
    list.ReleasePicture(&kept);
    CZQ_DIBList::Entry* e = list.FindByPath(path.c_str(), nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->references, 0);
    list.AcquirePicture(path.c_str(), false);
    EXPECT_EQ(e->references, 1);
    // Clear also drops entries that still have references, as this one and the one behind d do.
    // Pointers obtained earlier must not be used after it.
    list.Clear();
    EXPECT_EQ(list.GetTotalBytes(), 0u);
}

TEST(ZQImage, DrawsThroughItsParametersOrPlain)
{
    CZQ_DIB sheet;
    // Nine tiles of 10 x 10, one colour to a tile, so a pixel's colour names the part of the
    // source it came from.
    FillPicture(sheet, 30, 30, 24, [](int x, int y) { return tev::test::NineColour(x / 10, y / 10); });
    CZQImage image;
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    p.borders = RECT{10, 10, 10, 10};
    p.center = ZQDIB_IMG_STRETCH;
    RECT whole{0, 0, 30, 30};
    ASSERT_TRUE(image.Set(sheet, &whole, &p));
    EXPECT_EQ(image.GetParams()->source.right, 30);
    PictureCanvas canvas(60, 60);
    RECT target{0, 0, 60, 60};
    // The corners keep their 10 pixels and the centre is stretched from 10 to 40, covering 10 to
    // 49. So (30,30) shows the centre and (55,55) the lower right corner.
    image.Draw(canvas.dc, &target, nullptr);
    EXPECT_EQ(canvas.At(30, 30), tev::test::NineColour(1, 1));
    EXPECT_EQ(canvas.At(55, 55), tev::test::NineColour(2, 2));
    canvas.Fill(0xFFFFFF);
    RECT part{0, 0, 30, 30};
    RECT full{0, 0, 60, 60};
    // The layout follows the full rectangle while drawing is limited to the part. Laid out for 30
    // x 30 alone, (25,25) would belong to the corner tile; here it shows the centre.
    image.Draw(canvas.dc, &part, &full);
    EXPECT_EQ(canvas.At(25, 25), tev::test::NineColour(1, 1));
    EXPECT_EQ(canvas.At(35, 35), RGB(255, 255, 255)) << "only the target part is copied";
    // The source rectangle starts at column 40 of a sheet 30 wide.
    RECT bad{40, 0, 50, 10};
    EXPECT_FALSE(image.Set(sheet, &bad, nullptr));
}

TEST(ZQDLL, MissingLibraryHasNoProcsAndMenuInfoHelpers)
{
    CZQDLL missing("libno-such-library-here.so");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetProc("anything"), nullptr);
    // The name is that of the C library on Linux, so this check ties the test to that platform.
    CZQDLL libc("libc.so.6");
    EXPECT_NE(libc.GetProc("strlen"), nullptr);

    MENUINFO a, b;
    InitMenuInfo(&a);
    EXPECT_EQ(a.cbSize, sizeof(MENUINFO));
    // b is uninitialised up to here, so the copy has to fill in whatever the comparison looks at,
    // the size included.
    CopyMenuInfo(&b, &a);
    EXPECT_EQ(MenuInfoEqual(&a, &b), 1);
    b.cyMax = 5;
    EXPECT_EQ(MenuInfoEqual(&a, &b), 0);
}

// ---- star sparkle --------------------------------------------------------------------------------------

TEST(SternPrimitive, CurvesAndRenderedStar)
{
    CGuiFunction f;
    EXPECT_NEAR(f.Evaluate(0), 1.0f, 1e-3);
    EXPECT_NEAR(f.Evaluate(1), 0.0f, 1e-3);
    EXPECT_EQ(f.Evaluate(1.5f), 0.0f);
    // The parameters take effect although SetParams returns false, as the next values show. 0.05
    // is halfway to 0.1, so the result is halfway between 1.0 and 0.1, which is 0.55.
    sGuiFunctionParams line{4, 8, {1.0f, 0.1f, 0.1f, 0.9f, 0.01f, 0, 0, 0}};
    EXPECT_FALSE(f.SetParams(&line));
    EXPECT_NEAR(f.Evaluate(0.05f), 0.55f, 1e-4);
    EXPECT_NEAR(f.Evaluate(2), 0.0f, 1e-6);
    sGuiFunctionParams cubic{1, 8, {1.0f, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_TRUE(f.SetParams(&cubic));
    // At 0.5 the formula gives 0.25 * 2 = 0.5.
    EXPECT_NEAR(f.Evaluate(0.5f), 0.5f, 1e-5) << "(1 - x)^2 (1 + 2x)";
    sGuiFunctionParams constant{5, 8, {1.0f, 0, 0, 0, 0, 0, 0, 0}};
    f.SetParams(&constant);
    EXPECT_EQ(f.Evaluate(0.3f), 1.0f);

    CGuiSternPrimitive star;
    star.SetShape(20, 6, 0);
    sGuiFunctionParams one{5, 8, {1.0f, 0, 0, 0, 0, 0, 0, 0}};
    star.SetFunctions(nullptr, nullptr, &one);
    // The full intensity must end at 255 and not run over the byte's range.
    EXPECT_EQ(star.IntensityAt(5, 5), 255) << "an intensity of exactly 1.0";
    EXPECT_EQ(star.IntensityAt(0, 0), 255);

    // A 24-bit buffer of 30 x 30 (stride 90 + 2), mid grey; the star near a corner.
    const int w = 30, h = 30, stride = w * 3 + w % 4;
    std::vector<BYTE> pixels(size_t(stride) * h, 200);
    // With its centre at (2,2) the star reaches beyond the top and left edges, so Render has to
    // clip or it would write outside the buffer. The last argument adds the star to the grey
    // already there, and the sum must stop at 255.
    star.Render(pixels.data(), w, h, 2, 2, 10, 6, 0, true);
    EXPECT_EQ(pixels[size_t(2) * stride + 2 * 3], 255) << "the centre saturates";
    EXPECT_EQ(pixels[size_t(20) * stride + 20 * 3], 200) << "outside the star's square";
    std::vector<BYTE> plain(size_t(stride) * h, 7);
    star.Render(plain.data(), w, h, 15, 15, 10, 6, 0, false);
    int onRay = plain[size_t(15) * stride + 22 * 3];
    // Same column as onRay but three rows lower, about 23 degrees off the axis.
    int offRay = plain[size_t(18) * stride + 22 * 3];
    EXPECT_EQ(plain[size_t(15) * stride + 15 * 3], 255);
    EXPECT_GT(onRay, offRay) << "the positive x axis lies on a ray";
    // The first pixel lies outside the star's square and keeps its value in this mode too.
    EXPECT_EQ(plain[0], 7);
}
