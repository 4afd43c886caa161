// Control-template files: a skin folder written here with real bitmaps, a
// template file that uses every kind of key, an included part, inheritance
// in both directions through the file, and the shared file list.
#include "gui/core/ControlTemplate.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/TextControlTemplates.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace {

// A 2 x 2 24-bit BMP of one colour.
void WriteBmp(const std::string& path, uint8_t b, uint8_t g, uint8_t r)
{
    // Writes the low byte first whatever the byte order of the machine, as BMP fields need: 54 in
    // four bytes becomes 36 00 00 00 in hexadecimal.
    auto le = [](std::ofstream& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    // The file size is 70: a 14-byte file header, a 40-byte info header and two rows of 8 bytes.
    le(out, 14 + 40 + 16, 4);
    le(out, 0, 4);
    // The pixels start right after both headers, at 14 + 40 = 54.
    le(out, 54, 4);
    le(out, 40, 4);
    le(out, 2, 4);
    le(out, 2, 4);
    le(out, 1, 2);
    le(out, 24, 2);
    // Compression, image size, both resolutions and both colour counts stay 0, which means plain
    // uncompressed pixels without a palette.
    for (int i = 0; i < 6; ++i)
        le(out, 0, 4);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 2; ++x) {
            // BMP stores a pixel as blue, green, red, which is also the order of this function's
            // parameters.
            out.put(static_cast<char>(b));
            out.put(static_cast<char>(g));
            out.put(static_cast<char>(r));
        }
        // Two pixels take 6 bytes, and a BMP row must fill a multiple of 4, so two zero bytes
        // complete it to 8.
        le(out, 0, 2);
    }
}

// The temporary stream closes at the end of the statement, so a loader called next sees the whole
// text. Binary mode keeps the line ends as given.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The order of the sections matters to the tests. Button.Derived stands before its base and is
// left for a later pass, while Static.Plain and Combo.Base stand before the templates that build
// on them. The nine templates here and the three from the included file make the twelve that are
// counted below; the general section is not one of them.
constexpr const char* kTemplates = R"([general]
dibStandard=standard.bmp
dibPressed=pressed.bmp
dib7=seven.bmp
dib8=missing.bmp

; A button derived from a base that comes later in the file.
[Button.Derived]
controlClass=CZQ_UniButton
baseTemplate=Button.Base
optionsToAdd=ZQB_OPT_MARKERDIB
standardButtonDib=dib7
markerButtonDib=dib7
extendedFlags=ZQB_XFLG_CLOSEBUTTON

[Button.Base]
controlClass=cZq_UnIbUtToN
options=ZQB_OPT_TEXTCOLOR|ZQB_OPT_SETFONT|ZQB_OPT_PREGENERICSTRUCT|ZQB_OPT_MARKUPTEXTFORMAT|ZQB_OPT_SETICONDIB|ZQB_OPT_SETICONANIMATION|ZQB_OPT_MOUSEOVERDIBS|ZQB_OPT_ANIMATIONDIBS
flags=ZQB_NO_SUCH_FLAG
textColor=300, 20, 30
pressedColor=1 2 3
placement=1,2,3,4
font.name=DejaVu Sans
font.height=-12
font.weight=700
font.charset=0
genericDrawing.type=ZQDIB_IMG_STRETCH
genericDrawing.borders=4 4 4 4
genericDrawing.left=ZQDIB_IMG_TILEX
genericDrawing.ROP=SRCCOPY
genericDrawing.transparency=1,2,3
multiFormat01.default.index=5
multiFormat01.default.color=10,20,30
multiFormat01.pressed.index=5
multiFormat01.pressed.format=DT_LEFT
iconPlacement=0,0,16,16
iconAnimation=1,2,3,4
iconAnimation.cycles=9
hoverDIBIndex=70000
animationDIBIndex=ZQB_DIB_PRESSED
animationHighlightDIBIndex=ZQB_DIB_MOUSEOVER

[Static.Plain]
controlClass=CZQ_Static
options=ZQS_OPT_BKGCOLOR
optionsToAdd=ZQS_OPT_SETTEXTOFFSET|ZQS_OPT_MINTEXTEXT
optionsToRemove=ZQS_OPT_BKGCOLOR
backgroundColor=9,9,9
textOffset=5
minimumTextExtend=40,12,99,99
textHeight=14
backgroundStaticDib=dib8

[Static.Child]
controlClass=CZQ_Static
baseTemplate=Static.Plain
options=

[Tree]
controlClass=unknown

[Weird]
controlClass=CZQ_SomethingElse

[Menu]
controlClass=CZQ_Menu
BkgColor=1,2,3
TextHeight=13

[Combo.Base]
controlClass=CZQ_ComboBox
menuAlign=ZQCB_MENUALIGN_BOTTOMLEFT

[Combo]
controlClass=CZQ_ComboBox
baseTemplate=Combo.Base
options=ZQCB_OPT_MENUPROPS|ZQCB_OPT_MENUBREAK|ZQCB_OPT_DISTEXTCOLOR
textColor=1,1,1
menuTemplate=Menu
menuBreakString=--

$include<scroll.ini>
)";

// Scroll.V names a button template that does not exist, which leaves it unresolved. List names
// Scroll.V for both of its bars although its flags make it vertical, so one bar must be taken and
// the other refused.
constexpr const char* kIncluded = R"([Scroll.V]
controlClass=CZQ_ScrollBar
options=ZQSB_OPT_INIT|ZQSB_OPT_BUTTONLESS
flags=ZQSB_FLAG_VERTICAL
buttonLess.template=No.Such.Template
buttonLess.offset=1,1,1,1

[List]
controlClass=CZQ_ListBox
options=ZQL_OPT_ZQSCROLLBARS|ZQL_OPT_SETITEMHEIGHT
flags=ZQL_FLG_ZQ_VSCROLLBAR|ZQL_FLG_ZQ_HSCROLLBAR
vScrollBar.template=Scroll.V
hScrollBar.template=Scroll.V
itemHeight=18

[Dialog]
controlClass=CZQ_BeautyDialog
options=ZQBDLG_OPT_PREINITGENERIC|ZQBDLG_OPT_REGIONPOINTS|ZQBDLG_OPT_DARKEN_SURFACE|ZQBDLG_OPT_CAPTIONFONT
generic.Tile=ZQDIB_IMG_TILEX
regionPoints=region.ini
darkensurface.targetAlpha=999
darkensurface.blendInDuration=300
caption.path=fonts\caption.bmp
caption.fontcolor=255,255,255
)";

// Writes the whole skin folder anew for each test and loads it through the shared file list. The
// bitmaps must be on disk before the load, because a state bitmap that is named but absent makes
// the whole file fail.
class ControlTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The colour arguments run blue, green, red, so the standard bitmap is pure red, the
        // pressed one green and the seventh blue.
        WriteBmp(dir / "standard.bmp", 0, 0, 255);
        WriteBmp(dir / "pressed.bmp", 0, 255, 0);
        WriteBmp(dir / "seven.bmp", 255, 0, 0);
        WriteText(dir / "templates.ini", kTemplates);
        WriteText(dir / "scroll.ini", kIncluded);
        // The two points differ in spelling, one with spaces and one with brackets and commas, and
        // their numbers skip 1. Both must still be read, as two consecutive entries.
        WriteText(dir / "region.ini", "[REGION1]\nregionPoint0=1 2 3 4\nregionPoint2=(-5,6,7,8)\n");
        // The folder is passed with its slash at the end, since file names are appended to it
        // directly.
        folder = dir.Path().string() + "/";
        file = GetControlTemplate(folder.c_str(), "templates.ini");
        ASSERT_NE(file, nullptr);
    }
    // A loaded file stays in the shared list until it is removed, so each test takes its own entry
    // out before the folder disappears.
    void TearDown() override { RemoveControlTemplate(file); }

    template <class Record>
    Record* Find(const char* name)
    {
        // The cast yields null both for a template without a record and for a record of another
        // kind, so the null checks in the tests also verify the type.
        return dynamic_cast<Record*>(file->GetTemplate(file->FindTemplate(name)).record);
    }

    tev::test::TempDir dir;
    std::string folder;
    CZQControlTemplateCacheEntry* file = nullptr;
};

TEST_F(ControlTemplates, TemplatesAreSortedFoundByExactNameAndSharedPerFile)
{
    EXPECT_EQ(file->GetTemplateCount(), 12);
    // The comparison is strict, so this also shows that no name occurs twice.
    for (int i = 1; i < file->GetTemplateCount(); ++i)
        EXPECT_LT(file->GetTemplate(i - 1).name, file->GetTemplate(i).name);
    // Template names are matched with their case, unlike the class names and the file name further
    // down.
    EXPECT_EQ(file->FindTemplate("button.base"), -1);
    EXPECT_EQ(file->FindTemplate("Nothing"), -1);
    // An index past the end gives a stand-alone entry with no record that counts as resolved, so a
    // caller must look at the record and not at the flag.
    tagsZQControlTemplate outside = file->GetTemplate(99);
    EXPECT_EQ(outside.record, nullptr);
    EXPECT_TRUE(outside.resolved);

    // The file spells the class cZq_UnIbUtToN. The match ignores case, and the entry takes over
    // the spelling of the known class.
    tagsZQControlTemplate base = file->GetTemplate(file->FindTemplate("Button.Base"));
    EXPECT_EQ(base.controlClass, "CZQ_UniButton") << "the class name as listed";
    // A template of class "unknown" keeps its place in the list but gets no record.
    tagsZQControlTemplate tree = file->GetTemplate(file->FindTemplate("Tree"));
    EXPECT_EQ(tree.record, nullptr);
    // A class that is not known at all keeps the name written in the file.
    EXPECT_EQ(file->GetTemplate(file->FindTemplate("Weird")).controlClass, "CZQ_SomethingElse");

    std::string upper = folder;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // File names are compared without case, so this returns the entry loaded in SetUp and does not
    // look for a second file on disk.
    EXPECT_EQ(GetControlTemplate(folder.c_str(), "TEMPLATES.INI"), file);
}

TEST_F(ControlTemplates, NamedBitmapsLoadOnFirstUseAndStateValuesPickThem)
{
    CZQ_DIB* standard = file->GetStateDib(ZQ_STATE_STANDARD);
    ASSERT_NE(standard, nullptr);
    // The file holds the bytes 0, 0, 255 as blue, green, red, which read back as red.
    EXPECT_EQ(standard->GetPixelColorAt(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(file->GetNamedDib("dibStandard"), standard) << "loaded once";
    EXPECT_EQ(file->GetStateDib(3), nullptr);
    EXPECT_EQ(file->GetStateDib(ZQ_STATE_HILITE), nullptr) << "not defined in general";
    // The key exists but its file does not. For a numbered bitmap that only gives null, while a
    // missing state bitmap makes the load fail.
    EXPECT_EQ(file->GetNamedDib("dib8"), nullptr) << "a missing file only yields no bitmap";
    EXPECT_EQ(file->GetNamedDib("dib9"), nullptr);
}

TEST_F(ControlTemplates, ButtonReadsEveryKeyKindAndInheritsFromALaterBase)
{
    auto* base = Find<tagsZQUniButtonTemplate>("Button.Base");
    ASSERT_NE(base, nullptr);
    // The red value 300 becomes 300 - 256 = 44.
    EXPECT_EQ(base->textColor, RGB(44, 20, 30)) << "each colour number keeps its low 8 bits";
    EXPECT_EQ(base->pressedColor, RGB(1, 2, 3));
    EXPECT_EQ(base->flags, 0u) << "unknown names add nothing";
    EXPECT_EQ(base->placement.right, 3);
    EXPECT_EQ(base->hilitePlacement.bottom, 4) << "placement is copied to the hilite placement";
    EXPECT_STREQ(base->font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(base->font.lfHeight, -12);
    EXPECT_EQ(base->font.lfWeight, 700);
    EXPECT_EQ(base->font.lfCharSet, GetLibraryCharSet()) << "charset 0 becomes the library's";
    EXPECT_EQ(base->genericDrawing.type, 1);
    EXPECT_EQ(base->genericDrawing.borders.bottom, 4);
    EXPECT_EQ(base->genericDrawing.left, 2);
    EXPECT_EQ(base->genericDrawing.transparency, RGB(1, 2, 3));
    EXPECT_EQ(base->genericDrawing.quality, 1) << "default kept";
    EXPECT_EQ(base->genericDrawing.alpha, 255);
    auto* formats = dynamic_cast<CZQMultipleTextFormat*>(base->multiFormat.get());
    ASSERT_NE(formats, nullptr);
    // Formats are looked up by index and then by state, with 0 for the default and 2 for pressed;
    // both were defined under index 5.
    auto* normal = dynamic_cast<CZQTextFormat*>(formats->GetFormat(5, 0));
    auto* pressed = dynamic_cast<CZQTextFormat*>(formats->GetFormat(5, 2));
    ASSERT_TRUE(normal && pressed);
    EXPECT_EQ(normal->GetColor(), RGB(10, 20, 30));
    // DT_LEFT is 0, so the pressed format ends up with no bits set.
    EXPECT_EQ(pressed->GetFormat(), 0u);
    EXPECT_EQ(base->iconDib, file->GetNamedDib("dibStandard")) << "the icon falls back to dibStandard";
    EXPECT_EQ(base->iconCount, 1);
    // The separate cycles value goes into the middle of the array: 1, 2, then 9, then the
    // remaining 3 and 4.
    const int32_t animation[5] = {1, 2, 9, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(base->iconAnimation.values[i], animation[i]);
    // 70000 exceeds the 65535 that 16 bits can hold. The field stays 0 and does not take the
    // wrapped value 4464.
    EXPECT_EQ(base->hoverDibIndex, 0) << "a value too wide for its 16-bit field is ignored";
    EXPECT_EQ(base->animationDibIndex, 5) << "bitmap indexes are read as flag names";
    EXPECT_EQ(base->animationHighlightDibIndex, 7);

    tagsZQControlTemplate derived = file->GetTemplate(file->FindTemplate("Button.Derived"));
    // The flag records that the base was unknown when this template was read. It stays false even
    // after the later passes have filled the record, so it does not say whether the record is
    // complete.
    EXPECT_FALSE(derived.resolved) << "the base came later in the file";
    auto* d = dynamic_cast<tagsZQUniButtonTemplate*>(derived.record);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textColor, base->textColor) << "completed by the resolution passes";
    EXPECT_EQ(d->options & ZQB_OPT_MARKERDIB, ZQB_OPT_MARKERDIB);
    EXPECT_EQ(d->options & ZQB_OPT_TEXTCOLOR, ZQB_OPT_TEXTCOLOR) << "optionsToAdd keeps the inherited bits";
    EXPECT_EQ(d->standardDib, base->standardDib) << "bitmaps read before the copy come from the base";
    EXPECT_EQ(d->markerDib, file->GetNamedDib("dib7")) << "the marker, read after the copy, is its own";
    EXPECT_EQ(d->extendedFlags, 0x400u);
    ASSERT_NE(d->multiFormat.get(), nullptr);
    // Each record owns its text format, and two records holding one object would both release it.
    EXPECT_NE(d->multiFormat.get(), base->multiFormat.get()) << "the owned text format is cloned";
}

TEST_F(ControlTemplates, OptionKeysAndEmptyValues)
{
    auto* plain = Find<tagsZQStaticTemplate>("Static.Plain");
    ASSERT_NE(plain, nullptr);
    // The three keys apply in turn: options sets the background colour bit, optionsToAdd adds two
    // more, and optionsToRemove takes the first away again.
    EXPECT_EQ(plain->options, 0x200u | 0x2000u);
    // A value is read only while its option is set, so the 9,9,9 in the file never reaches the
    // record.
    EXPECT_EQ(plain->backgroundColor, 0u) << "gated off again by optionsToRemove";
    EXPECT_EQ(plain->textOffset.left, 5);
    EXPECT_EQ(plain->textOffset.bottom, 0) << "missing numbers are 0";
    // The key carries four numbers, but an extent has only two, so the last pair is dropped.
    EXPECT_EQ(plain->minimumTextExtent.cx, 40);
    EXPECT_EQ(plain->minimumTextExtent.cy, 12);
    EXPECT_EQ(plain->textHeight, 14);
    EXPECT_EQ(plain->backgroundDib, nullptr);

    auto* child = Find<tagsZQStaticTemplate>("Static.Child");
    ASSERT_NE(child, nullptr);
    // The key is present without a value, and the options copied from the base stay in force.
    EXPECT_EQ(child->options, plain->options) << "an empty options value changes nothing";
    EXPECT_TRUE(file->GetTemplate(file->FindTemplate("Static.Child")).resolved);
}

TEST_F(ControlTemplates, ComboMenuListScrollBarAndDialogRecords)
{
    auto* combo = Find<tagsZQComboBoxTemplate>("Combo");
    ASSERT_NE(combo, nullptr);
    // Combo.Base asks for another alignment, but this field is set anew for each combo box and is
    // not inherited.
    EXPECT_EQ(combo->menuAlign, 1u) << "a missing menuAlign is 1 whatever the base had";
    EXPECT_EQ(combo->textColor, RGB(1, 1, 1));
    EXPECT_EQ(combo->menuBreakString, "--");
    // The combo box holds a menu record of its own, filled from the Menu section. Only keys found
    // there replace defaults, so the selection colour keeps its preset value.
    EXPECT_EQ(combo->menu.bkgColor, RGB(1, 2, 3));
    EXPECT_EQ(combo->menu.selBkgColor, RGB(0, 48, 0)) << "menu defaults stay";
    EXPECT_EQ(combo->menu.textHeight, 13);
    EXPECT_EQ(combo->menu.flags, 0x11u);
    EXPECT_TRUE(file->GetTemplate(file->FindTemplate("Combo")).resolved) << "its base came first";

    tagsZQControlTemplate scroll = file->GetTemplate(file->FindTemplate("Scroll.V"));
    // Unresolved does not mean absent: the record exists and its button offset was read, only the
    // link to the button template is null.
    EXPECT_FALSE(scroll.resolved) << "a sub-control naming no template";
    auto* bar = dynamic_cast<tagsZQScrollBarTemplate*>(scroll.record);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->buttonLess.templateRecord, nullptr);
    EXPECT_EQ(bar->buttonLess.offset.right, 1);

    auto* list = Find<tagsZQListBoxTemplate>("List");
    ASSERT_NE(list, nullptr);
    // The list points at the very record of Scroll.V and holds no copy, so both share one
    // lifetime.
    EXPECT_EQ(list->verticalScrollBar, bar);
    EXPECT_EQ(list->horizontalScrollBar, nullptr) << "a vertical bar is no horizontal one";
    EXPECT_EQ(list->itemHeight, 18);
    // The list counts as resolved although the scroll bar it uses does not; the flag speaks only
    // for a template's own references.
    EXPECT_TRUE(file->GetTemplate(file->FindTemplate("List")).resolved);

    auto* dialog = Find<tagsZQBDLGTemplate>("Dialog");
    ASSERT_NE(dialog, nullptr);
    // A single tile key has no parts for the borders, so its mode, 2 for TILEX, goes to the
    // centre.
    EXPECT_EQ(dialog->backgroundOptions.center, 2) << "the older generic.Tile key";
    EXPECT_EQ(dialog->backgroundOptions.quality, 1);
    ASSERT_EQ(dialog->regionPoints.size(), 2u) << "points from the region file";
    // This is the entry written as regionPoint2. Its first number is x and its fourth the distance
    // from the bottom.
    EXPECT_EQ(dialog->regionPoints[1].x, -5);
    EXPECT_EQ(dialog->regionPoints[1].yFromBottom, 8);
    // Numbers too large for their field are dropped here and the default of 127 stays, whereas
    // colour components are cut to 8 bits.
    EXPECT_EQ(dialog->targetAlpha, 127) << "999 does not fit 8 bits and is ignored";
    EXPECT_EQ(dialog->blendInDuration, 300);
    // Only the fade-in time is in the file, so the fade-out keeps its default.
    EXPECT_EQ(dialog->blendOutDuration, 200);
    EXPECT_EQ(dialog->captionFont.activeColor, RGB(255, 255, 255));
    // The folder is put in front and the backslash from the file is kept as it is.
    EXPECT_EQ(std::string(dialog->captionFont.fontFile), folder + "fonts\\caption.bmp");
    EXPECT_EQ(dialog->captionFont.background, dialog->backgroundDib);
}

TEST(ControlTemplateFile, MissingStateBitmapOrFileRefusesTheFile)
{
    tev::test::TempDir dir;
    std::string folder = dir.Path().string() + "/";
    WriteText(dir / "bad.ini", "[general]\ndibPressed=nothere.bmp\n[X]\ncontrolClass=CZQ_Static\n");
    WriteText(dir / "plain.ini", "[X]\ncontrolClass=CZQ_Static\n");
    // The state bitmap is checked during the load, so one absent file is enough to get no template
    // file at all.
    EXPECT_EQ(GetControlTemplate(folder.c_str(), "bad.ini"), nullptr);
    EXPECT_EQ(GetControlTemplate(folder.c_str(), "absent.ini"), nullptr);
    CZQControlTemplateCacheEntry* plain = GetControlTemplate(folder.c_str(), "plain.ini");
    ASSERT_NE(plain, nullptr) << "a file without general loads";
    EXPECT_EQ(plain->GetStateDib(ZQ_STATE_STANDARD), nullptr);
    EXPECT_TRUE(RemoveControlTemplate(plain));
    // The first call took the entry out of the list, so the second finds nothing and reports
    // false.
    EXPECT_FALSE(RemoveControlTemplate(plain));
}

TEST(ControlTemplateFile, LongFontNamesAreShortenedOnACharacterBoundary)
{
    tev::test::TempDir dir;
    std::string face(29, 'a');
    // The name has room for 31 bytes before its terminator. 29 letters and one two-byte character
    // fill it exactly, and the second character would need 33.
    face += "\xC3\xA9\xC3\xA9"; // two 2-byte characters: the second no longer fits
    WriteText(dir / "font.ini", "[S]\nfont.name=" + face + "\n");
    CZQIniFileReader reader;
    ASSERT_TRUE(reader.Open((dir / "font.ini").c_str()));
    LOGFONT font{};
    ASSERT_TRUE(ReadIniFont(&font, &reader, "S", "font"));
    EXPECT_EQ(std::string(font.lfFaceName), std::string(29, 'a') + "\xC3\xA9");
}

TEST(TreeListTemplate, AreasMoveByTheOffsetAndDynamicScrollBarsJoinTheirFaders)
{
    tev::test::TempDir dir;
    // The offset 10,20 is subtracted from the areas: the up fader's top goes from 30 to 10 and the
    // down fader's bottom from 100 to 80. The placement keeps its own size, so the client is still
    // 200 wide.
    WriteText(dir / "tree.ini",
              "[View]\ncontrolClass=unknown\nplacement=0,0,200,100\noffset=10,20\n"
              "headctrl=0,0,0,0\nfaderup=10,30,20,40\nfaderdown=10,90,20,100\n"
              "vscroll=10,40,20,90\nDynamicVScroll.template=Nothing\nitemHeight=0\n"
              "textColor=1,2,3\n");
    std::string folder = dir.Path().string() + "/";
    CZQControlTemplateCacheEntry* file = GetControlTemplate(folder.c_str(), "tree.ini");
    ASSERT_NE(file, nullptr);
    tagsZQGUIGenericOptions background = tagsZQBDLGCaptionFont::DefaultGenericOptions();
    tagsZQTLCViewTemplate view;
    // The view only points to these options, so they are declared first and outlive it.
    view.background = &background;
    ASSERT_TRUE(LoadTreeListViewTemplate(file, "View", &view));
    // The four zeros stand for a default width of 100, and moving that by 10 to the left gives 90.
    EXPECT_EQ(view.headerArea.right, 90) << "an all-zero header is 100 wide, moved by the offset";
    EXPECT_EQ(view.headerArea.top, -20);
    EXPECT_EQ(view.vScroll.top, 10) << "from the top of the up fader";
    EXPECT_EQ(view.vScroll.bottom, 80) << "to the bottom of the down fader";
    // The up fader is emptied once the scroll bar has taken over its space; moved by the offset
    // alone its bottom would be 20.
    EXPECT_EQ(view.fadeUp.bottom, 0);
    EXPECT_EQ(view.client.right, 200);
    EXPECT_EQ(view.dynamicVScroll, nullptr);
    // Naming a dynamic scroll bar sets the mask bit and the tree flag even though no template
    // called Nothing exists and the pointer stays null.
    EXPECT_TRUE(view.mask & ZQTLC_MASK_DYNAMICSCROLL);
    EXPECT_TRUE(view.mask & ZQTLC_MASK_COLORS);
    // An item height of 0 counts as not given, so its mask bit stays clear.
    EXPECT_FALSE(view.mask & ZQTLC_MASK_ITEMHEIGHT);
    EXPECT_EQ(view.treeFlagsToAdd & ZQTV_DYNAMIC_WINCONTROLS, ZQTV_DYNAMIC_WINCONTROLS);
    EXPECT_EQ(view.treeFlagsToRemove & ZQTV_DYNAMIC_WINCONTROLS, 0u);
    EXPECT_EQ(background.left, 4);
    EXPECT_EQ(background.center, 1);
    RemoveControlTemplate(file);
}

TEST(ControlTemplateValues, ColourFramesTakeTheGraphicFlagFromANonEmptyPlacement)
{
    tev::test::TempDir dir;
    // Each section changes one condition. Flat has its top and bottom both at 3, which makes it
    // empty but still stored. Emptied has its good placement replaced by zeros from the graphics
    // key. Uninitialised lacks the option that lets the placement be read at all.
    WriteText(dir / "f.ini",
              "[Graphic]\ncontrolClass=CZQ_ColorFrame\noptions=ZQCOLF_OPT_INIT\nflags=ZQCOLF_FLG_GENERICDRAWING\n"
              "graphic.Placement=2,3,12,9\n"
              "[Flat]\ncontrolClass=CZQ_ColorFrame\noptions=ZQCOLF_OPT_INIT\nplacement=2,3,12,3\n"
              "[Emptied]\ncontrolClass=CZQ_ColorFrame\noptions=ZQCOLF_OPT_INIT\nplacement=2,3,12,9\n"
              "graphics.Placement=0,0,0,0\n"
              "[Uninitialised]\ncontrolClass=CZQ_ColorFrame\nplacement=2,3,12,9\n"
              "[Margins]\ncontrolClass=CZQ_ColorFrame\noptions=ZQCOLF_OPT_PREGENERIC\ngraphics.Margins=1,2,3,4\n");
    std::string folder = dir.Path().string() + "/";
    CZQControlTemplateCacheEntry* file = GetControlTemplate(folder.c_str(), "f.ini");
    ASSERT_NE(file, nullptr);
    // The last column tells a placement that was stored but is empty (12 for Flat) from one that
    // was never taken (0 for Uninitialised).
    const struct {
        const char* name;
        DWORD flags;
        LONG placementRight;
    } frames[] = {
        {"Graphic", ZQCOLF_FLG_GENERICDRAWING | ZQCOLF_FLG_GRAPHIC, 12},
        {"Flat", 0, 12},
        {"Emptied", 0, 0},
        {"Uninitialised", 0, 0},
        {"Margins", ZQCOLF_FLG_GENERICDRAWING, 0},
    };
    for (const auto& f : frames) {
        auto* frame = dynamic_cast<tagsZQColorFrameTemplate*>(file->FindRecord(f.name));
        ASSERT_NE(frame, nullptr) << f.name;
        EXPECT_EQ(frame->flags, f.flags) << f.name;
        EXPECT_EQ(frame->placement.right, f.placementRight) << f.name;
    }
    auto* margins = dynamic_cast<tagsZQColorFrameTemplate*>(file->FindRecord("Margins"));
    EXPECT_EQ(margins->frameMargins.bottom, 4) << "the graphic's margins are the frame's too";
    // The file sets only the first option; reading the margins adds the second.
    EXPECT_EQ(margins->options, ZQCOLF_OPT_PREGENERIC | ZQCOLF_OPT_FRAMEMARGINS);
    RemoveControlTemplate(file);
}

TEST(ControlTemplateValues, ColourWheelKnobPeakMeterAndFaderRules)
{
    tev::test::TempDir dir;
    // The base wheel has an offset of 7, while the derived one sets the option but gives no
    // number, which shows what a missing value does. The two faders have the same keys and differ
    // only in their options.
    WriteText(dir / "c.ini",
              "[Wheel.Base]\ncontrolClass=CZQ_ColorWheel\noptions=ZQCW_OPT_RETICLE_OFFSET\n"
              "reticleOffset=7\n"
              "[Wheel]\ncontrolClass=CZQ_ColorWheel\nbaseTemplate=Wheel.Base\n"
              "options=ZQCW_OPT_RETICLE_OFFSET|ZQCW_OPT_SET_L_VALUE\nlValue=51\n"
              "[Meter]\ncontrolClass=CZQ_PeakMeterCtrl\nrange=10\n"
              "[Knob]\ncontrolClass=CZQ_Knob\n"
              "[Table]\ncontrolClass=CZQ_FarbTafelCtrl\nbaseTemplate=Nowhere\n"
              "[Fader.Plain]\ncontrolClass=CZQ_Fader\nthumbDIB.placement=1,2,3,4\nminThumbSize=9\n"
              "[Fader.Thumb]\ncontrolClass=CZQ_Fader\noptions=ZQF_OPT_THUMBDIB|ZQF_OPT_MINTHUMBSIZE\n"
              "thumbDIB.placement=1,2,3,4\nminThumbSize=9\n");
    std::string folder = dir.Path().string() + "/";
    CZQControlTemplateCacheEntry* file = GetControlTemplate(folder.c_str(), "c.ini");
    ASSERT_NE(file, nullptr);
    auto* wheel = dynamic_cast<tagsZQColorWheelTemplate*>(file->FindRecord("Wheel"));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->reticleOffset, 0) << "a missing reticleOffset is 0";
    // The file gives lightness on a scale of 0 to 255: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(wheel->lValue, 0.2f);
    auto* meter = dynamic_cast<tagsZQPeakMeterTemplate*>(file->FindRecord("Meter"));
    ASSERT_NE(meter, nullptr);
    EXPECT_FLOAT_EQ(meter->range, 10.0f);
    auto* knob = dynamic_cast<tagsZQKnobTemplate*>(file->FindRecord("Knob"));
    ASSERT_NE(knob, nullptr);
    // The Knob section has no keys beyond its class, so these are the built-in values.
    EXPECT_EQ(knob->initValues[0], 100);
    EXPECT_EQ(knob->initValues[2], 50);
    // Its base template does not exist, which would leave other classes unresolved.
    EXPECT_TRUE(file->GetTemplate(file->FindTemplate("Table")).resolved) << "the colour table never fails";
    auto* plain = dynamic_cast<tagsZQFaderTemplate*>(file->FindRecord("Fader.Plain"));
    auto* thumb = dynamic_cast<tagsZQFaderTemplate*>(file->FindRecord("Fader.Thumb"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(plain->thumbPlacement.right, 0) << "placement keys wait for their option";
    EXPECT_EQ(plain->minThumbSize, 0);
    EXPECT_EQ(thumb->thumbPlacement.right, 3);
    EXPECT_EQ(thumb->minThumbSize, 9);
    RemoveControlTemplate(file);
}

} // namespace
