// The program's dialog base: layouts loaded from a folder with the program's
// error message, the caption font of the font folder, colours from the
// shared template file and control names from the program's resource names.
#include "SkinFixture.h"

#include "core/HeadlessUiSink.h"
#include "core/SpecialFolders.h"
#include "gui/core/GuiLibrary.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "gui/dialogs/SkinFiles.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Timer.h"
#include "core/MainFrameServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

using namespace tev::test;

namespace {

// The layout is loaded from inside OnInitDialog and the outcome kept in `loaded`. OnInitDialog
// returns TRUE either way, so a test can tell a window that failed to open from a layout that
// failed to load.
class CProgramDialog : public CZQPako_BeautyDialog {
public:
    CProgramDialog(std::string folder, std::string file, bool quiet)
        : m_folder(std::move(folder)), m_file(std::move(file)), m_quiet(quiet)
    {
    }
    BOOL OnInitDialog() override
    {
        CZQPako_BeautyDialog::OnInitDialog();
        loaded = LoadDialogLayout(m_file.c_str(), true, m_folder.c_str(), m_quiet);
        return TRUE;
    }
    bool Open()
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.cx = 100;
        t.cy = 60;
        return CreateIndirect(t) != FALSE;
    }
    bool loaded = false;

private:
    std::string m_folder, m_file;
    bool m_quiet;
};

// The skin folder as the program names its folders: relative to the
// program folder.
std::string ProgramRelative(const std::string& folder)
{
    // For an existing folder, relative() gives a path without a closing slash, so one is added.
    // With the program in /build/tests, the folder /tmp/skin/ becomes ../../tmp/skin/.
    char program[260];
    GetProgramFilePath(program, "", int(sizeof(program)));
    return std::filesystem::relative(folder, program).string() + "/";
}

// Members are destroyed in reverse order: the scope goes before the sink it refers to, and the
// skin folder goes last.
struct ProgramDialog : ::testing::Test {
    void SetUp() override { UseManualUserClock(500000); }
    void TearDown() override { UseRealUserClock(); }
    SkinFolder skin;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

TEST_F(ProgramDialog, MissingLayoutIsReportedUnlessQuiet)
{
    for (bool quiet : {false, true}) {
        // Both passes share one sink, so the box of the first pass must go before the quiet pass
        // expects none.
        sink.Clear();
        CProgramDialog dialog(ProgramRelative(skin.Folder()), "CMissing.ini", quiet);
        ASSERT_TRUE(dialog.Open());
        EXPECT_FALSE(dialog.loaded);
        const auto boxes = sink.Events(UiEventKind::Box);
        if (quiet) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            // Only the two ends of the path are compared, because the folder between them is a
            // temporary one.
            EXPECT_NE(boxes[0].text.find("mancanza del file /"), std::string::npos) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find("CMissing.ini.\nReinstallare"), std::string::npos) << boxes[0].text;
        }
        dialog.DestroyWindow();
    }
}

TEST_F(ProgramDialog, TemplateFileColoursAndResourceNames)
{
    // The new section is appended to the fixture's text, so the dialog and button templates the
    // layout refers to stay in place.
    WriteFileText(skin.dir / "templates.ini",
                  ReadFileText(skin.dir / "templates.ini") + "\n[initialization]\ncaptionFontHeight=20\n");
    // The file changed on disk after the fixture wrote it, so its cached form is fetched anew with
    // `true`, as WriteLayout does after a write. This has to come before the dialog opens.
    GetCachedIniFile((skin.Folder() + "templates.ini").c_str(), true);
    CProgramDialog dialog(ProgramRelative(skin.Folder()), "CTestDialog.ini", false);
    ASSERT_TRUE(dialog.Open());
    ASSERT_TRUE(dialog.loaded);
    EXPECT_EQ(dialog.captionFontHeight, 20);
    EXPECT_EQ(dialog.captionFontColor, RGB(95, 104, 117)) << "colours without keys keep their values";
    EXPECT_EQ(dialog.diagramGridColor, RGB(51, 96, 155));

    // A resource name counts only when the dialog has that control.
    const int about = ResourceIdForName("IDC_ABOUT_VERSION");
    ASSERT_NE(about, -1);
    EXPECT_EQ(ResourceNameForId(about), "IDC_ABOUT_VERSION");
    EXPECT_EQ(ResourceNameForId(-5), "");
    EXPECT_EQ(dialog.GetControlId("IDC_ABOUT_VERSION"), -1);
    // A child window takes its id through the menu argument. Once this child exists, the lookup
    // that just gave -1 gives the resource's number.
    CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, dialog.m_hWnd, HMENU(UINT_PTR(about)), nullptr, nullptr);
    EXPECT_EQ(dialog.GetControlId("IDC_ABOUT_VERSION"), about);
    // The system's IDOK is 1, so a result of 101 or more can only be the number given to the
    // layout's own [IDOK] section.
    EXPECT_GE(dialog.GetControlId("IDOK"), 101) << "the layout's own names come first";
    EXPECT_TRUE(dialog.SetCaptionTexFont("IDC_NO_SUCH", "caption", true, true)) << "no control: nothing to do";
    dialog.DestroyWindow();
}

TEST_F(ProgramDialog, SelectedSkinPicksTheVariantOfTheTemplateFile)
{
    std::string variant = ReadFileText(skin.dir / "templates.ini");
    // Both strings are 24 characters long, so nothing else in the file moves. If the fixture's
    // colour line changes, find() returns npos and replace() throws, so the two must be edited
    // together.
    variant.replace(variant.find("backgroundColor=30,30,30"), 24, "backgroundColor=9,99,199");
    WriteFileText(skin.dir / "templates_skin03.ini", variant);
    struct Case {
        int skin;
        COLORREF background;
    };
    // Skin 3 finds templates_skin03.ini and takes its 9,99,199. Skin 4 has no such file and skin 0
    // is the plain case, so both end with the 30,30,30 of templates.ini.
    for (const Case& c : {Case{3, RGB(9, 99, 199)}, Case{4, RGB(30, 30, 30)}, Case{0, RGB(30, 30, 30)}}) {
        SetActiveSkinNumber(c.skin);
        CProgramDialog dialog(ProgramRelative(skin.Folder()), "CTestDialog.ini", false);
        ASSERT_TRUE(dialog.Open());
        ASSERT_TRUE(dialog.loaded);
        EXPECT_EQ(dialog.GetBackgroundColor(), c.background) << "skin " << c.skin << " (4 has no variant)";
        dialog.DestroyWindow();
    }
    // The skin number is global and would carry over into later tests. The fixture's destructor
    // drops just the entry of templates.ini, so the variant's entry is removed here.
    SetActiveSkinNumber(0);
    if (CZQControlTemplateCacheEntry* entry = GetControlTemplate(skin.Folder().c_str(), "templates_skin03.ini"))
        RemoveControlTemplate(entry);
}

// A modal program dialog that notes its parent and ends at once.
class CParentProbe : public CZQPako_BeautyDialog {
public:
    // The constructor only hands over the template; the window comes into being in DoModal, so the
    // active window at that moment can decide the owner.
    CParentProbe()
    {
        InitModalIndirect([] {
            DialogTemplate t;
            t.style = WS_POPUP | WS_CAPTION;
            t.cx = 60;
            t.cy = 40;
            return t;
        }());
    }
    BOOL OnInitDialog() override
    {
        CZQPako_BeautyDialog::OnInitDialog();
        // The owner is read here because the window no longer exists once DoModal has returned.
        owner = ::GetWindow(m_hWnd, GW_OWNER);
        // Ending the dialog during its initialisation makes DoModal return IDOK without any input,
        // so the test cannot hang.
        EndDialog(IDOK);
        return TRUE;
    }
    HWND owner = nullptr;
};

// The IsLayoutWindow hook set in the test below captures nothing, so it reads its answer from this
// variable.
bool g_layoutWindow = false;

TEST_F(ProgramDialog, ModalDialogOverALayoutWindowBelongsToTheMainWindow)
{
    CWinApp app("probe");
    CWnd main, floating;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(floating.CreateEx(0, "STATIC", "layout", WS_POPUP | WS_VISIBLE, CRect(320, 0, 420, 100), nullptr, 0));
    app.m_pMainWnd = &main;
    GetMainFrameServices().IsLayoutWindow = [](CWnd*) { return g_layoutWindow; };
    for (bool layout : {true, false}) {
        // The floating window is made active in both rounds and only the hook's answer differs:
        // when it counts as a layout window the owner is the main window, otherwise the floating
        // window itself.
        g_layoutWindow = layout;
        ::SetActiveWindow(floating.m_hWnd);
        CParentProbe dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.owner, layout ? main.m_hWnd : floating.m_hWnd);
    }
    // The hook and the main window pointer are cleared before the local windows go, so no later
    // test meets this hook.
    GetMainFrameServices().IsLayoutWindow = nullptr;
    app.m_pMainWnd = nullptr;
    floating.DestroyWindow();
    main.DestroyWindow();
}

// A dialog that its layout makes larger once created, and that may place
// itself; it notes where it stands once shown and ends.
class CLaidOutDialog : public CZQPako_BeautyDialog {
public:
    // The template's place and size are only a starting point: OnInitDialog replaces the size, and
    // the place too when `ownPlace` holds a value.
    explicit CLaidOutDialog(std::optional<POINT> ownPlace) : m_ownPlace(ownPlace)
    {
        InitModalIndirect([] {
            DialogTemplate t;
            t.style = WS_POPUP | WS_CAPTION;
            t.x = 4;
            t.y = 4;
            t.cx = 60;
            t.cy = 40;
            return t;
        }());
    }
    BOOL OnInitDialog() override
    {
        CZQPako_BeautyDialog::OnInitDialog();
        SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
        if (m_ownPlace)
            SetWindowPos(nullptr, m_ownPlace->x, m_ownPlace->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Posted, not sent: the message is handled in the modal loop after OnInitDialog has
        // returned. Reading the rectangle here would miss the centring that the test expects.
        PostMessage(WM_APP);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP)
            return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        // The rectangle must be taken before EndDialog, while the window still stands where it was
        // shown.
        GetWindowRect(&shownAt);
        EndDialog(IDOK);
        return 0;
    }
    CRect shownAt;

private:
    std::optional<POINT> m_ownPlace;
};

TEST_F(ProgramDialog, AModalDialogShowsCentredOnTheMainWindowUnlessItPlacedItself)
{
    CWinApp app("centre");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(300, 200, 1100, 800), nullptr, 0));
    app.m_pMainWnd = &main;
    CLaidOutDialog laidOut(std::nullopt);
    EXPECT_EQ(laidOut.DoModal(), IDOK);
    // The main window spans 300..1100 by 200..800, so its centre is 700,500. A 400 by 300 dialog
    // around it starts at 500,350 and ends at 900,650; the template's smaller size would give
    // another rectangle.
    EXPECT_EQ(laidOut.shownAt, CRect(500, 350, 900, 650)) << "centred with its layout's size";
    CLaidOutDialog placed(POINT{10, 20});
    EXPECT_EQ(placed.DoModal(), IDOK);
    // 10,20 plus the size 400 by 300 gives the corner 410,320.
    EXPECT_EQ(placed.shownAt, CRect(10, 20, 410, 320)) << "where it put itself";
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST(FileDropData, PathUnderTheProgramsFormatAndAsADropList)
{
    COleDataSource source;
    EXPECT_FALSE(SetFileDropData("/media/a.avi", nullptr));
    ASSERT_TRUE(SetFileDropData("/media/clip è.avi", &source));
    HGLOBAL name = source.GetCachedData(CLIPFORMAT(RegisterClipboardFormat("FileName")));
    ASSERT_NE(name, nullptr);
    // The block has a fixed size, whatever the length of the path. The 261 letters tried at the
    // end need 262 bytes with their terminator, one too many.
    EXPECT_EQ(GlobalSize(name), 261u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(name)), "/media/clip è.avi");
    GlobalUnlock(name);

    HGLOBAL drop = source.GetCachedData(CLIPFORMAT(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(drop));
    DROPFILES header;
    std::memcpy(&header, bytes, sizeof header);
    // DROPFILES takes 20 bytes and the file list follows it directly, so pFiles is also the offset
    // used for reading the list below.
    EXPECT_EQ(header.pFiles, 20u);
    EXPECT_TRUE(header.fWide);
    const std::u16string expected = u"/media/clip è.avi";
    // The path has 17 UTF-16 units, the accented letter being one. Two closing zeros, one for the
    // path and one for the list, make 19 units or 38 bytes, 58 with the header.
    EXPECT_EQ(GlobalSize(drop), 20 + (expected.size() + 2) * 2);
    std::u16string listed(expected.size() + 2, u'?');
    std::memcpy(listed.data(), bytes + 20, listed.size() * 2);
    EXPECT_EQ(listed, expected + std::u16string(2, u'\0'));
    GlobalUnlock(drop);

    // A path that does not fit the 261-byte block is refused, not cut.
    EXPECT_FALSE(SetFileDropData(CString(std::string(261, 'a').c_str()), &source));
    // The same handle as before shows that the refusal came before anything cached was replaced.
    EXPECT_EQ(source.GetCachedData(CLIPFORMAT(CF_HDROP)), drop) << "what was cached stays";
}

} // namespace
