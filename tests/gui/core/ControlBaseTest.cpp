// The control base's properties and change events, and the legacy skin
// value readers and value formatter.
#include "gui/core/ControlBase.h"
#include "gui/core/SkinIni.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Keeps ids in arrival order with repeats, so comparing with a one-element vector shows both which
// event came and that it came once.
struct ChangeRecorder : CZQPropertyChangedListener {
    std::vector<int> ids;
    void OnPropertyChanged(CZQ_Sender*, int id) override { ids.push_back(id); }
};

} // namespace

TEST(ControlBase, DefaultsAndStoredProperties)
{
    CZQ_ControlBase c;
    EXPECT_EQ(c.NotificationId.Get(), 0xFFFFFFFFu);
    EXPECT_EQ(c.AuxValue.Get(), 1);
    EXPECT_EQ(c.State.Get(), 1u);
    EXPECT_EQ(c.IsCreated.Get(), 0);
    EXPECT_EQ(c.Flags.Get(), 0u);
    EXPECT_EQ(c.Alpha.Get(), 255);
    EXPECT_TRUE((c.PrimaryColor.Get() == RGBAColor<short>{255, 0, 0, 255}));
    EXPECT_TRUE((c.SecondaryColor.Get() == RGBAColor<short>{0, 0, 0, 255}));
    EXPECT_TRUE(c.IsValid.Get());
    EXPECT_TRUE(c.Tag.Get().IsEmpty());
    EXPECT_TRUE(c.Text.Get().IsEmpty());

    c.Alpha = 10;
    EXPECT_EQ(c.Alpha.Get(), 255) << "the base keeps no alpha";
    c.Position = CZQPoint<int>(4, 5);
    c.Size = CZQSize<int>(6, 7);
    c.Tag = CString("tag");
    c.Visibility = ZQ_HIDDEN;
    EXPECT_EQ(c.Position.Get(), CZQPoint<int>(4, 5));
    EXPECT_EQ(c.Size.Get(), CZQSize<int>(6, 7));
    EXPECT_EQ(c.Tag.Get(), CString("tag"));
    EXPECT_EQ(c.Visibility.Get(), ZQ_HIDDEN);
    // The test calls the creation hook itself, so the flag goes from 0 to 1 while there is still
    // no window for Redraw.
    c.OnCreated();
    EXPECT_EQ(c.IsCreated.Get(), 1);
    EXPECT_EQ(c.Redraw(), FALSE) << "no window";
}

TEST(ControlBase, StateChangeRaisesOneEventToMatchingMasks)
{
    CZQ_ControlBase c;
    ChangeRecorder all, stateBit, otherBit;
    c.AddListener(&all, 0);
    c.AddListener(&stateBit, 0x1);
    c.AddListener(&otherBit, 0x2);
    // The state is already 1 by default, and storing an equal value raises nothing.
    c.State = 1;
    EXPECT_TRUE(all.ids.empty());
    // The only bit that changes is 0x40, which neither mask holds. The 0x1 listener is told all
    // the same, so a mask is not compared with the changed bits.
    c.State = 0x41;
    EXPECT_EQ(all.ids, std::vector<int>{ZQPROP_STATE});
    EXPECT_EQ(stateBit.ids, std::vector<int>{ZQPROP_STATE});
    EXPECT_TRUE(otherBit.ids.empty());
}

TEST(LegacyIniFile, ValuesFallBackAndParseTheOldFormats)
{
    tev::test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "legacy_skin.ini";
    // The stream is a temporary that closes at the semicolon, so the file is complete before the
    // first read.
    std::ofstream(path) << "[Style]\nrect=12, 20,30 40\nshort=5 6\ncolor=300 0 0\nempty=\n"
                           "font=Arial\nfontstyle=11.7 700 1 0 0 0 5\nsmall=10\n"
                           "[Fallback]\nempty=1 2 3\nonly=7\n";
    CZQLegacyIniFileSupport ini;
    // The reads below pass only a key and sometimes a fallback section; the file and the "Style"
    // section come from this call.
    ini.SetDefaults(path.c_str(), "Style");
    RECT r;
    EXPECT_EQ(ini.ReadRect(&r, "", "rect", "", "", ""), 1);
    EXPECT_TRUE(r.left == 12 && r.top == 20 && r.right == 30 && r.bottom == 40);
    // Two of four numbers give 0, yet the rectangle is written, with the missing ones as 0.
    // Success shows only in the return value.
    EXPECT_EQ(ini.ReadRect(&r, "", "short", "", "", ""), 0);
    EXPECT_TRUE(r.left == 5 && r.top == 6 && r.right == 0 && r.bottom == 0);
    COLORREF color;
    // A component keeps its low 8 bits: 300 - 256 = 44.
    EXPECT_EQ(ini.ReadColor(&color, "", "color", "", "", ""), 1);
    EXPECT_EQ(color, RGB(44, 0, 0));
    // The fallback section also comes before the caller's default of 9 9 9.
    EXPECT_EQ(ini.ReadColor(&color, "9 9 9", "empty", "", "", "Fallback"), 1) << "an empty value falls through";
    EXPECT_EQ(color, RGB(1, 2, 3));
    int value;
    EXPECT_EQ(ini.ReadInt(&value, 3, "only", "", "", "Fallback"), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(ini.ReadInt(&value, 3, "missing", "", "", "Fallback"), 0);
    EXPECT_EQ(value, 3);
    char buffer[CZQLegacyIniFileSupport::kValueRoom];
    // A missing key returns 0 but still leaves folder plus default name in the buffer.
    EXPECT_EQ(ini.ReadPath(buffer, "/skin/", "def.bmp", "missing", "", "", ""), 0);
    EXPECT_STREQ(buffer, "/skin/def.bmp");

    LOGFONT font{};
    // The height is cut, not rounded: 11.7 gives 11. Weight and italic follow it, and the seventh
    // number is the quality.
    EXPECT_EQ(ini.ReadFontSpec(&font, "", "", "font", "fontstyle", "", "", ""), 1);
    EXPECT_EQ(font.lfHeight, 11);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfQuality, 5);
    // The same LOGFONT is reused, so the quality of 5 must be overwritten when the value holds a
    // height alone.
    EXPECT_EQ(ini.ReadFontSpec(&font, "", "", "font", "small", "", "", ""), 1);
    EXPECT_EQ(font.lfHeight, 10);
    EXPECT_EQ(font.lfQuality, NONANTIALIASED_QUALITY);
    EXPECT_EQ(font.lfCharSet, GetLibraryCharSet());
}

TEST(LegacyIniFile, ValueFormatterShowsNamesAndParsesThemBack)
{
    CZQValueFormatter f({{0, "Off"}, {1, "On"}}, "<STR> (<VAL>)", "%.0f");
    std::string text = "1";
    EXPECT_TRUE(f.FormatText(text));
    EXPECT_EQ(text, "On (1)");
    // Names match without regard to case, and the text is replaced by the number belonging to the
    // name.
    text = "off";
    EXPECT_TRUE(f.ParseText(text));
    EXPECT_EQ(text, "0");
    // Without a name for the value the call fails and leaves the caller's text as it was.
    text = "2";
    EXPECT_FALSE(f.FormatText(text));
    EXPECT_EQ(text, "2");
    text = "maybe";
    EXPECT_FALSE(f.ParseText(text));
    CZQValueFormatter unsafe({{1, "x"}}, "<VAL>", "%s%n");
    text = "1";
    EXPECT_TRUE(unsafe.FormatText(text)) << "a format that is not one double falls back to %g";
    EXPECT_EQ(text, "1");
}
