// Title settings moved between titles, presets and files: a preset taken
// from a title and given back renders the same frame, a broken preset file
// leaves the title as it was, a copy's shared record stays with its source,
// alignments are read line by line, and title files are found in a tree.
#include "ModelFixture.h"
#include "TitleObject.h"

#include "core/Memory.h"
#include "model/ObjectExtras.h"
#include "platform/mfc/File.h"
#include "platform/user/Edit.h"
#include "platform/user/RichEdit.h"
#include "platform/user/RichTextForm.h"
#include "platform/user/User.h"
#include "platform/user/Window.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleFiles.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleRender.h"
#include "titles/TitleSettings.h"
#include "titles/TitleText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<BYTE> FrameBytes(PlayListEntry* title)
{
    Rendered r(CreateBitmapFromRTF(title, SIZE{720, 576}, 4.0 / 3));
    return PixelBytes(r);
}

// The title's text made of lines with these paragraph alignments.
void SetAlignedLines(PlayListEntry* title, const std::vector<std::pair<std::string, WORD>>& lines)
{
    HWND control = GetTitleRichEdit(title);
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : "\n") + line.first;
    char shown[256] = {};
    ::GetWindowText(control, shown, sizeof shown);
    if (text != shown) // a new text loses its formats
        ::SetWindowText(control, text.c_str());
    for (LONG i = 0; i < static_cast<LONG>(lines.size()); ++i) {
        const auto start = static_cast<LONG>(::SendMessage(control, EM_LINEINDEX, i, 0));
        CHARRANGE at{start, start};
        ::SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
        PARAFORMAT paragraph{};
        paragraph.cbSize = sizeof paragraph;
        paragraph.dwMask = PFM_ALIGNMENT;
        paragraph.wAlignment = lines[static_cast<size_t>(i)].second;
        ::SendMessage(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    }
    ASSERT_GT(StoreTitleTextFromRichEdit(title, control), 0);
}

class TitleSettingsTest : public ModelFixture {
protected:
    void TearDown() override
    {
        DestroyTitleRichEdit();
        ModelFixture::TearDown();
    }
};

TEST_F(TitleSettingsTest, APresetTakenFromATitleAndGivenBackRendersTheSameFrame)
{
    TitleObject title;
    SetText(&title.object, "Hello", 40, RGB(250, 200, 0));
    TitleData* t = title.Record();
    // High resolution as new titles have it by default.
    t->td_Flags = TD_SHADOW_ON | TD_OUTLINE_ON | TD_3D_ON | 0x800;
    t->td_ShadowOffsetX = 3;
    t->td_ShadowOffsetY = 5;
    t->td_OutlineWidth = 2;
    t->td_OutlineColor = RGB(0, 0, 200);
    t->td_3DWidth = 4;
    t->td_3DHeight = 6;
    title.object.ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
    SetTitlePosX(&title.object, 0.3);
    const std::vector<BYTE> before = FrameBytes(&title.object);
    ASSERT_FALSE(before.empty());
    const TitleData kept = *t;
    const std::string keptText = TextOf(&title.object);

    CTitlePreset preset;
    ASSERT_EQ(CaptureTitlePreset(&title.object, &preset), 1);
    EXPECT_EQ(preset.shadowX, 3);
    EXPECT_EQ(preset.threeDHeight, 6);
    EXPECT_EQ(static_cast<COLORREF>(preset.background), 0xFFFFFFu);
    t->td_ShadowOffsetX = 9;
    t->td_Flags &= ~TD_OUTLINE_ON;
    SetTitlePosX(&title.object, 0.7);
    ASSERT_EQ(ApplyTitlePreset(&title.object, preset, true), 1);
    t = title.Record();
    for (size_t i = 0; i < offsetof(TitleData, td_pRTF) / 4; ++i)
        EXPECT_EQ(reinterpret_cast<const int32_t*>(&kept)[i], reinterpret_cast<const int32_t*>(t)[i]) << i;
    EXPECT_EQ(TextOf(&title.object), keptText);
    EXPECT_EQ(FrameBytes(&title.object), before);
    EXPECT_EQ(CaptureTitlePreset(nullptr, &preset), 0);
    EXPECT_EQ(CaptureTitlePreset(&title.object, nullptr), 0);
}

TEST_F(TitleSettingsTest, APresetKeepsTheWordsAndBlackBecomesWhiteOnABlackBackground)
{
    TitleObject styled;
    SetText(&styled.object, "Template", 50, RGB(0, 0, 0));
    SetAlignedLines(&styled.object, {{"Template", PFA_RIGHT}});
    CTitlePreset preset;
    ASSERT_EQ(CaptureTitlePreset(&styled.object, &preset), 1);
    preset.background = 0;

    TitleObject title;
    SetText(&title.object, "Own words", 30, RGB(0, 0, 0));
    title.object.ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
    ASSERT_EQ(ApplyTitlePreset(&title.object, preset, false), 1);
    EXPECT_EQ(title.object.ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND, PLE_TITLE_BLACK_BACKGROUND);
    HWND control = GetTitleRichEdit(&title.object);
    char plain[64] = {};
    ::GetWindowText(control, plain, sizeof plain);
    EXPECT_STREQ(plain, "Own words");
    EXPECT_EQ(TTL_GetAlignment(&title.object), TITLE_ALIGN_RIGHT);
    CHARRANGE all{0, -1};
    ::SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    CHARFORMAT2 format{};
    format.cbSize = sizeof format;
    ::SendMessage(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.crTextColor, RGB(255, 255, 255)) << "black letters turn white on black";
    EXPECT_EQ(format.yHeight, 50 * 15) << "the preset's size";
    EXPECT_EQ(format.dwMask & CFM_BACKCOLOR, CFM_BACKCOLOR);
    EXPECT_FALSE(format.dwEffects & CFE_AUTOBACKCOLOR);
    EXPECT_EQ(format.crBackColor, RGB(0, 0, 0)) << "and stand on black";
    // New text is typed white on black.
    ::SendMessage(control, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.crTextColor, RGB(255, 255, 255));
    EXPECT_FALSE(format.dwEffects & (CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR));
    EXPECT_EQ(format.crBackColor, RGB(0, 0, 0));
}

TEST_F(TitleSettingsTest, ABrokenPresetFileLeavesTheTitleAsItWas)
{
    const fs::path file = temp.Path() / "Broken.tpt";
    std::ofstream(file, std::ios::binary) << "TPT";
    ProjektInfo* source = CreateTitleProjekt(file.c_str(), nullptr);
    ASSERT_NE(source, nullptr);
    TitleObject title;
    title.object.ple_PI = source;
    SetText(&title.object, "Kept", 30);
    title.Record()->td_Flags = TD_SHADOW_ON;
    const void* record = title.object.ple_pTitleData;
    const std::string text = TextOf(&title.object);
    EXPECT_EQ(LoadTitleFromFile(&title.object), TitleLoad::Failed);
    EXPECT_EQ(LoadTitleFromFile(nullptr), TitleLoad::Failed);
    EXPECT_EQ(title.object.ple_pTitleData, record);
    EXPECT_EQ(TextOf(&title.object), text);
    EXPECT_EQ(title.Record()->td_Flags, TD_SHADOW_ON);
    title.object.ple_PI = nullptr;
    DeleteProjekt(source);

    // A rich-text file becomes the text, on white.
    const fs::path rtf = temp.Path() / "Words.rtf";
    const std::string rich = RichText("From a file", 30, 0);
    std::ofstream(rtf, std::ios::binary) << rich;
    source = CreateTitleProjekt(rtf.c_str(), nullptr);
    title.object.ple_PI = source;
    EXPECT_EQ(LoadTitleFromFile(&title.object), TitleLoad::Loaded);
    EXPECT_EQ(TextOf(&title.object), rich);
    EXPECT_TRUE(title.object.ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND);
    title.object.ple_PI = nullptr;
    DeleteProjekt(source);

    const fs::path effect = temp.Path() / "Effect.tfx";
    std::ofstream(effect) << "x";
    source = CreateTitleProjekt(effect.c_str(), nullptr);
    title.object.ple_PI = source;
    EXPECT_EQ(LoadTitleFromFile(&title.object), TitleLoad::NotLoaded);
    EXPECT_EQ(TextOf(&title.object), rich);
    title.object.ple_PI = nullptr;
    DeleteProjekt(source);
}

// A preset file without rich text gives the title its name, in the colour
// opposite to the preset's background and standing on that background.
TEST_F(TitleSettingsTest, APresetWithoutTextGivesItsNameOnItsBackground)
{
    for (const COLORREF background : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
        const fs::path file = temp.Path() / "Named.tpt";
        {
            CTitlePreset preset;
            preset.name = "Named look";
            preset.background = static_cast<LONG>(background);
            CFile out(file.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive archive(&out, CArchive::store);
            preset.Serialize(archive);
            archive.Close();
        }
        ProjektInfo* source = CreateTitleProjekt(file.c_str(), nullptr);
        ASSERT_NE(source, nullptr);
        TitleObject title;
        title.object.ple_PI = source;
        // The object stood on the other background before.
        constexpr uint32_t kBackgrounds = PLE_TITLE_WHITE_BACKGROUND | PLE_TITLE_BLACK_BACKGROUND;
        const uint32_t shown = background ? PLE_TITLE_WHITE_BACKGROUND : PLE_TITLE_BLACK_BACKGROUND;
        title.object.ple_PictureFlags = kBackgrounds ^ shown;
        EXPECT_EQ(LoadTitleFromFile(&title.object), TitleLoad::Loaded);
        EXPECT_EQ(title.object.ple_PictureFlags & kBackgrounds, shown);
        title.object.ple_PI = nullptr;
        DeleteProjekt(source);
        RichTextDocument document;
        ASSERT_TRUE(ParseRichTextForm(TextOf(&title.object), &document));
        EXPECT_EQ(document.text, "Named look");
        ASSERT_FALSE(document.formats.empty());
        EXPECT_EQ(document.formats.front().color, RGB(255, 255, 255) - background);
        EXPECT_FALSE(document.formats.front().effects & CFE_AUTOBACKCOLOR);
        EXPECT_EQ(document.formats.front().back, background);
    }
}

TEST_F(TitleSettingsTest, ACopysSharedRecordStaysWithItsSource)
{
    TitleObject source, own;
    SetText(&source.object, "Source", 30);
    source.Record()->td_OutlineWidth = 7;
    source.Record()->td_Flags = TD_OUTLINE_ON;
    SetText(&own.object, "Own", 30);

    // An object copy holds the source's record.
    PlayListEntry copy = own.object;
    FreeTitleData(&own.object);
    copy.ple_pTitleData = source.object.ple_pTitleData;
    CopyTitleSettings(&copy, &source.object);
    ASSERT_NE(copy.ple_pTitleData, source.object.ple_pTitleData);
    EXPECT_EQ(TextOf(&source.object), TextOf(&copy)) << "the source's record is untouched and copied";
    EXPECT_EQ(GetTitleData(&copy)->td_OutlineWidth, 7);
    EXPECT_EQ(GetTitleData(&copy)->td_Flags, TD_OUTLINE_ON);

    // A title's own record is replaced.
    TitleObject other;
    SetText(&other.object, "Other", 30);
    CopyTitleSettings(&other.object, &copy);
    EXPECT_EQ(TextOf(&other.object), TextOf(&source.object));
    EXPECT_EQ(GetTitleData(&other.object)->td_OutlineWidth, 7);
    FreeTitleData(&copy);

    PlayListEntry video{};
    CopyTitleSettings(&video, &source.object); // not a title: nothing
    EXPECT_EQ(video.ple_pTitleData, nullptr);
}

TEST(TitleRecords, ARecordTakenOutAndPutIntoAnotherTitleCarriesItsLookAndText)
{
    TitleObject from, to;
    SetText(&from.object, "Effect");
    TitleData* f = from.Record();
    f->td_Flags = 0x12000300;
    f->td_MonitorWidth = 720;
    f->td_PosX = 0.25f;
    f->td_3DWidth = 7;
    f->td_ShadowColor = 0x00AA00;
    to.Record()->td_Flags = 0xAB000000;
    TitleData record{};
    GetTitleDataRecord(&from.object, &record, true);
    ASSERT_EQ(record.td_RTFLength, from.Record()->td_RTFLength);
    EXPECT_EQ(record.td_3DWidth, 7);
    EXPECT_NE(record.td_pRTF, f->td_pRTF) << "the record's own copy of the text";
    SetTitleDataFromRecord(&to.object, record, true);
    const TitleData* t = to.Record();
    EXPECT_EQ(t->td_Flags, 0xAB000300u) << "the low 24 bits come with the record";
    EXPECT_EQ(t->td_MonitorWidth, 720);
    EXPECT_EQ(t->td_PosX, 0.25f);
    EXPECT_EQ(t->td_3DWidth, 7);
    EXPECT_EQ(t->td_ShadowColor, 0x00AA00u);
    // The same words and look, standing on the title's (white) background.
    RichTextDocument source, copied;
    ASSERT_TRUE(ParseRichTextForm(TextOf(&from.object), &source));
    ASSERT_TRUE(ParseRichTextForm(TextOf(&to.object), &copied));
    EXPECT_EQ(copied.text, source.text);
    ASSERT_EQ(copied.formats.size(), source.formats.size());
    for (size_t i = 0; i < copied.formats.size(); ++i) {
        RichTextFormat expected = source.formats[i];
        expected.effects &= ~CFE_AUTOBACKCOLOR;
        expected.back = RGB(255, 255, 255);
        EXPECT_EQ(copied.formats[i], expected) << i;
    }
    to.object.ple_PictureFlags = PLE_TITLE_BLACK_BACKGROUND;
    SetTitleDataFromRecord(&to.object, record, false);
    ASSERT_TRUE(ParseRichTextForm(TextOf(&to.object), &(copied = {})));
    EXPECT_EQ(copied.formats.front().back, RGB(0, 0, 0)) << "a black title's text stands on black";
    EXPECT_FALSE(copied.formats.front().effects & CFE_AUTOBACKCOLOR);
    FreeMem(record.td_pRTF, record.td_RTFLength, CAT_TITLE);

    TitleObject plain;
    FreeTitleData(&plain.object);
    SetTitleDataFromRecord(&plain.object, *from.Record(), false);
    ASSERT_NE(plain.Record(), nullptr) << "a title without a record gets one";
    EXPECT_EQ(plain.Record()->td_3DWidth, 7);
    int32_t length = 0;
    EXPECT_EQ(GetTitleText(&plain.object, &length), nullptr) << "without the text";
}

TEST_F(TitleSettingsTest, ASwitchedOnEffectIsMadeVisible)
{
    TitleObject title;
    TitleData* t = title.Record();
    t->td_ShadowColor = 0; // black on white: invisible beside black text
    t->td_ShadowOffsetX = 7;
    t->td_OutlineColor = RGB(1, 2, 3);
    title.object.ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
    EnsureVisibleTitleEffect(&title.object, TITLE_EFFECT_SHADOW);
    EnsureVisibleTitleEffect(&title.object, TITLE_EFFECT_OUTLINE);
    EXPECT_EQ(t->td_ShadowColor, 0xFFFFFFu);
    EXPECT_EQ(t->td_ShadowOffsetX, 7) << "a size that is set stays";
    EXPECT_EQ(t->td_ShadowOffsetY, 3);
    EXPECT_EQ(t->td_OutlineColor, RGB(1, 2, 3));
    EXPECT_EQ(t->td_OutlineWidth, 2);
    title.object.ple_PictureFlags = PLE_TITLE_BLACK_BACKGROUND;
    t->td_3DColor = 0xFFFFFF;
    EnsureVisibleTitleEffect(&title.object, TITLE_EFFECT_3D);
    EXPECT_EQ(t->td_3DColor, 0u);
    EXPECT_EQ(t->td_3DWidth, 3);
    EXPECT_EQ(t->td_3DHeight, 3);
    EnsureVisibleTitleEffect(nullptr, TITLE_EFFECT_3D);
}

TEST_F(TitleSettingsTest, AlignmentIsReadLineByLineAndATickerIsLeftAligned)
{
    TitleObject title;
    SetText(&title.object, "x", 30);
    const struct {
        std::vector<std::pair<std::string, WORD>> lines;
        int32_t alignment;
    } cases[] = {
        {{{"one", PFA_CENTER}, {"two", PFA_RIGHT}}, TITLE_ALIGN_RIGHT},
        {{{"one", PFA_RIGHT}, {"two", PFA_CENTER}}, TITLE_ALIGN_RIGHT},
        {{{"one", PFA_CENTER}, {"two", PFA_LEFT}, {"three", PFA_RIGHT}}, TITLE_ALIGN_LEFT},
        {{{"one", PFA_CENTER}}, TITLE_ALIGN_CENTRE},
    };
    for (const auto& c : cases) {
        SetAlignedLines(&title.object, c.lines);
        EXPECT_EQ(TTL_GetAlignment(&title.object), c.alignment) << c.lines.size();
    }
    PlayListEntry video{};
    EXPECT_EQ(TTL_GetAlignment(&video), TITLE_ALIGN_NONE);

    EXPECT_FALSE(LeftAlignTickerTitle(&title.object)) << "not a ticker";
    EXPECT_EQ(TTL_GetAlignment(&title.object), TITLE_ALIGN_CENTRE);
    title.object.ple_TitleMotion = TITLE_MOTION_RIGHT_TO_LEFT;
    EXPECT_TRUE(LeftAlignTickerTitle(&title.object));
    EXPECT_EQ(TTL_GetAlignment(&title.object), TITLE_ALIGN_LEFT);
}

TEST_F(TitleSettingsTest, TitleFilesAreFoundInTheTreeButNotInDotFoldersOrThroughLinks)
{
    const fs::path root = temp.Path() / "Titles";
    fs::create_directories(root / ".hidden");
    fs::create_directories(root / "b/deeper");
    fs::create_directories(temp.Path() / "outside");
    std::ofstream(root / ".hidden/Hidden.tfx") << "x";
    std::ofstream(root / "b/deeper/Deep.tfx") << "x";
    std::ofstream(root / "Top.tfx") << "x";
    std::ofstream(temp.Path() / "outside/Linked.tfx") << "x";
    fs::create_directory_symlink(temp.Path() / "outside", root / "link");
    EXPECT_EQ(FindFileInFolderTree(root.string() + "/", "Top.tfx"), (root / "Top.tfx").string());
    EXPECT_EQ(FindFileInFolderTree(root.string(), "Deep.tfx"), (root / "b/deeper/Deep.tfx").string());
    EXPECT_EQ(FindFileInFolderTree(root.string(), "Hidden.tfx"), "");
    EXPECT_EQ(FindFileInFolderTree(root.string(), "Linked.tfx"), "");
    EXPECT_EQ(FindFileInFolderTree("", "Top.tfx"), "");

    fs::path deep = root;
    for (int i = 0; i <= kTitleTreeDepth; ++i)
        deep /= "d";
    fs::create_directories(deep);
    std::ofstream(deep / "TooDeep.tfx") << "x";
    EXPECT_EQ(FindFileInFolderTree(root.string(), "TooDeep.tfx"), "");
}

} // namespace
