// The main frame's skin: the pieces cut from the skin folder beside the
// test program (both designs), the keys whose absence fails a loader and
// those that only leave a piece empty, and the skin-file mapping.
#include "tests/support/DocumentFixture.h"

#include "mainframe/MainFrame.h"
#include "mainframe/FramePainting.h"
#include "gui/core/ProgramFont.h"
#include "mainframe/ToolDialogBar.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameSkin.h"
#include "mainframe/StoryboardSkin.h"

#include "core/SpecialFolders.h"
#include "gui/controls/Static.h"
#include "gui/dialogs/SkinFiles.h"
#include "views/ObjectDrawing.h"
#include "views/SkinPieces.h"
#include "views/TransitionPictures.h"
#include "core/UsageCounterServices.h"
#include "shell/SaveSampleBase.h"
#include "platform/user/CompiledResources.h"
#include "ResourceIds.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Loads the main frame's skin from the files in the program folder and compares what is cut and
// painted with the pixels it should come from. MainFrameSkin calls the loaders or creates a frame,
// and may edit surface.ini for one test. SkinnedFrame shows a frame and reads the composed screen,
// and SkinChange adds the skin commands to it. The active skin number is shared by the whole
// program, so it is set before a frame is created or pieces are loaded. The frame lends its
// pictures to the views, which lose them when it is destroyed.
std::string ProgramFile(const char* relative)
{
    char path[4096];
    GetProgramFilePath(path, relative, static_cast<int>(sizeof path));
    return path;
}

// y from the top row.
COLORREF PixelAt(const CZQ_DIB& picture, int x, int y) { return picture.GetPixelColorAt(x, y); }

// The weights add up to 1, so the result runs from 0 for black to 255 for white, with green
// counting most.
double Luminance(COLORREF c) { return 0.2126 * GetRValue(c) + 0.7152 * GetGValue(c) + 0.0722 * GetBValue(c); }

// The first edit in a test keeps the original text of surface.ini in m_savedIni, and TearDown
// writes it back. An empty m_savedIni means that the file was not touched.
class MainFrameSkin : public DocumentTest {
protected:
    void TearDown() override
    {
        if (!m_savedIni.empty())
            std::ofstream(ProgramFile("Bitmaps/default/surface.ini"), std::ios::binary) << m_savedIni;
        // The skin number and the cached count outlive a test, so both are put back here.
        SetActiveSkinNumber(0);
        ForgetSkinCount();
        DocumentTest::TearDown();
    }
    // The skin file with the lines added at the top of the section.
    void AddKeys(const std::string& section, const std::string& lines)
    {
        const std::string path = ProgramFile("Bitmaps/default/surface.ini");
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Only the first edit saves the text; a later one would save a file that is already
        // changed.
        if (m_savedIni.empty())
            m_savedIni = text.str();
        std::string changed = text.str();
        // The header counts only when a line feed follows it directly.
        const size_t at = changed.find("[" + section + "]\n");
        ASSERT_NE(at, std::string::npos) << section;
        // The 3 stands for the two brackets and the line feed: for ARRANGER, 8 letters long, the
        // new lines go in 11 characters after the opening bracket, ahead of the section's own
        // keys.
        changed.insert(at + section.size() + 3, lines + "\n");
        std::ofstream(path, std::ios::binary) << changed;
    }
    // The skin file without the lines that start with the key.
    void RemoveKey(const std::string& key)
    {
        const std::string path = ProgramFile("Bitmaps/default/surface.ini");
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (m_savedIni.empty())
            m_savedIni = text.str();
        std::string line, kept;
        // A line goes when it begins with the key and an equals sign, in whatever section it
        // stands. A key written with a space before the sign has to be given with that space.
        while (std::getline(text, line))
            if (line.rfind(key + "=", 0) != 0)
                kept += line + "\n";
        std::ofstream(path, std::ios::binary) << kept;
    }
    void LoadFaces()
    {
        // The order is that of the face index, which the loaders use to pick a picture.
        const char* const names[] = {"Bitmaps/MainFrameBkg.bmp", "Bitmaps/MainFrameBkgU.bmp",
                                     "Bitmaps/MainFrameBkgS.bmp", "Bitmaps/MainFrameBkgH.bmp"};
        // GetSkinFilePath takes the active skin's picture where there is one, so the skin number
        // must be set before this call.
        for (int i = 0; i < kFaceCount; ++i)
            ASSERT_GT(faces[i].LoadFile(GetSkinFilePath(ProgramFile(names[i])).c_str()), 0);
    }

    CZQ_DIB faces[kFaceCount];
    std::string m_savedIni;
};

TEST_F(MainFrameSkin, TheFrameCutsEveryPieceOfBothDesigns)
{
    for (int skin : {0, 1}) {
        SCOPED_TRACE(skin);
        SetActiveSkinNumber(skin);
        // The frame is created after the skin number is set, because it loads its pictures while
        // being created.
        auto* frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
        const MainFramePieces& p = frame->GetFramePieces();
        EXPECT_EQ(p.title.GetWidth(), 512);
        EXPECT_EQ(p.title.GetHeight(), 32);
        // Up and pressed faces of a caption button differ.
        EXPECT_NE(PixelAt(p.close[0], 2, 10), PixelAt(p.close[1], 2, 10));
        for (const auto& button : p.childButtons)
            EXPECT_FALSE(button[0].IsEmpty() || button[1].IsEmpty());
        EXPECT_FALSE(p.menuBarStrip.IsEmpty());
        EXPECT_FALSE(p.HasBorderPieces());
        const ArrangerPieces& a = frame->GetArrangerPieces();
        // This comes to 46, the height that the test of the project frames expects as well.
        EXPECT_EQ(GetArrangerFrameHeight(a), 32 + 16 - 4 + 2);
        ASSERT_EQ(a.trackControls.size(), size_t(kTrackControlSources));
        for (const auto& control : a.trackControls) {
            ASSERT_TRUE(control);
            // The head's rounded corner is cut out of its region, its middle kept.
            EXPECT_FALSE(::PtInRegion(control->region, 0, 0));
            EXPECT_TRUE(::PtInRegion(control->region, 60, 28));
        }
        EXPECT_EQ(frame->GetStoryboardPieces().tracks.GetWidth(), 128);
        EXPECT_TRUE(frame->GetCaptionFont().IsLoaded());
        // The caption's outer 4 pixels are the frame's border, its inside the caption strip.
        const COLORREF border = PixelAt(p.title, 1, 1), caption = PixelAt(p.title, 20, 16);
        EXPECT_NE(border, caption);
        EXPECT_EQ(caption, PixelAt(p.close[0], 1, 1));
        // The storyboard's records follow the slide skin.
        EXPECT_EQ(GetStoryboardSlideWidth(true), 120 + 24);
        EXPECT_EQ(GetStoryboardSlideHeight(), 100);
        EXPECT_EQ(GetStoryboardScrollMargin(), 12);
        ASSERT_NE(GetStoryboardDragSlide(), nullptr);
        RECT drag{};
        ASSERT_TRUE(GetStoryboardDragFrameRect(&drag));
        EXPECT_EQ(drag.bottom, 60);
        RECT spare{};
        ASSERT_TRUE(GetStoryboardSpareRect(&spare));
        EXPECT_EQ(spare.left, -1);
        EXPECT_NE(GetStoryboardSkin().still, nullptr);
        EXPECT_EQ(GetTransitionPictures().arrangerSmall->GetWidth(), 12);
        EXPECT_EQ(GetStoryboardSkin().transitionOffset.y, 20);
        // Scale factors of 1: the edges are cut where the skin puts them.
        LoadFaces();
        // The same pieces are cut a second time, with the scaling flag off, to compare them with
        // the frame's own.
        ArrangerPieces arranger;
        StoryboardPieces storyboard;
        CZQ_DIB picture;
        ASSERT_GT(picture.LoadFile(GetSkinFilePath(ProgramFile("Bitmaps/StoryboardBkg.bmp")).c_str()), 0);
        ASSERT_TRUE(LoadArrangerPieces(arranger, faces, false) && LoadStoryboardPieces(storyboard, picture, false));
        EXPECT_EQ(PixelAt(frame->GetArrangerPieces().left, 3, 10), PixelAt(arranger.left, 3, 10));
        EXPECT_EQ(PixelAt(frame->GetStoryboardPieces().left, 3, 10), PixelAt(storyboard.left, 3, 10));
        // The neighbouring columns differ, so the comparison above would notice an edge cut one
        // pixel further in.
        EXPECT_NE(PixelAt(storyboard.left, 3, 10), PixelAt(storyboard.left, 4, 10));
        frame->DestroyWindow();
        // The views let go of the frame's pictures with it.
        EXPECT_EQ(GetStoryboardSkin().slide, nullptr);
        EXPECT_EQ(GetTransitionPictures().arrangerDefault, nullptr);
    }
}

TEST_F(MainFrameSkin, TheViewsScrollGadgetIsDrawnWithTheArrangersScrollBarPiece)
{
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    const ArrangerPieces& a = frame->GetArrangerPieces();
    const ScrollBarSkin& skin = GetScrollBarSkin();
    // Without both pictures a movie's view has no scroll gadget at all.
    ASSERT_NE(skin.bar, nullptr);
    ASSERT_NE(skin.thumb, nullptr);
    EXPECT_EQ(skin.bar->GetWidth(), a.scrollBar[0].GetWidth());
    EXPECT_EQ(skin.thumb->GetHeight(), a.scrollBar[1].GetHeight());
    // The bar is the piece up, the thumb the piece pressed.
    const size_t bytes = size_t(skin.bar->GetStride()) * skin.bar->GetHeight();
    // One byte count, from the bar's stride and height, serves for the three comparisons, so it
    // relies on thumb and bar having the same size.
    EXPECT_EQ(std::memcmp(skin.bar->GetBits(), a.scrollBar[0].GetBits(), bytes), 0);
    EXPECT_EQ(std::memcmp(skin.thumb->GetBits(), a.scrollBar[1].GetBits(), bytes), 0);
    // Up and pressed must differ, or the two checks above could not tell them apart.
    EXPECT_NE(std::memcmp(skin.bar->GetBits(), skin.thumb->GetBits(), bytes), 0);
    frame->DestroyWindow();
    // Destroying the frame also takes its pictures back from the views.
    EXPECT_EQ(GetScrollBarSkin().bar, nullptr);
    EXPECT_EQ(GetScrollBarSkin().thumb, nullptr);
    // Made again from pieces that lack the thumb, the views keep no picture.
    LoadFaces();
    ArrangerPieces arranger;
    StoryboardPieces storyboard;
    ASSERT_TRUE(LoadArrangerPieces(arranger, faces, false));
    ViewScrollBarPictures pictures;
    // Make hands the pictures to the views without a frame being there.
    ASSERT_TRUE(pictures.Make(arranger, storyboard));
    EXPECT_NE(GetScrollBarSkin().thumb, nullptr);
    arranger.scrollBar[1].Free();
    // With one piece missing Make fails and also takes back the bar it had set before, so the
    // views do not end up with one picture of the two.
    EXPECT_FALSE(pictures.Make(arranger, storyboard));
    EXPECT_EQ(GetScrollBarSkin().bar, nullptr);
    EXPECT_EQ(GetScrollBarSkin().thumb, nullptr);
}

TEST_F(MainFrameSkin, TheDarkDesignComesFromTheSkinsOwnFiles)
{
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    // The colour is read before DestroyWindow, since the bitmap belongs to the frame.
    const COLORREF light = PixelAt(frame->GetBackgroundBitmap(), 0, 0);
    frame->DestroyWindow();
    SetActiveSkinNumber(1);
    frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    // The dark background must have less than a quarter of the light one's brightness.
    EXPECT_LT(Luminance(PixelAt(frame->GetBackgroundBitmap(), 0, 0)) * 4, Luminance(light));
    frame->DestroyWindow();
}

TEST_F(MainFrameSkin, MissingKeysFailTheirLoaderOrLeaveAPieceEmpty)
{
    LoadFaces();
    // One missing key and the result of the four loads: the frame's pieces with and without a
    // caption, the arranger's, and the storyboard's together with its slides. False means that the
    // key is required there; true with a missing key means that at most the piece itself is empty.
    struct Case {
        const char* key;
        bool mainFrame;
        bool mainFrameWithoutCaption;
        bool arranger;
        bool storyboard;
    };
    const Case cases[] = {
        {"TITLE", false, true, true, true},
        {"FILL_INFOBAR", false, false, true, true},
        {"VIDEO_MONITOR_BKG", false, false, true, true},
        {"CHILD_RESTORE", true, true, true, true},
        {"MENUBAR_STRIP", true, true, true, true},
        {"SCROLL_LEFT", true, true, false, true},
        {"TRANSPORTBKG", true, true, false, true},
        {"trackctrl.source_02.placement.full", true, true, true, true},
        {"TRACKS_BKG", true, true, true, false},
        {"TRANSITION_TEXT", true, true, true, false},
        {"DRAGDROP_SLIDE_FRAME ", true, true, true, false},
    };
    CZQ_DIB storyboard;
    ASSERT_GT(storyboard.LoadFile(ProgramFile("Bitmaps/StoryboardBkg.bmp").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        RemoveKey(c.key);
        // Fresh objects in each round, so no piece left from an earlier case can hide a missing
        // one.
        MainFramePieces frame, bare;
        EXPECT_EQ(LoadMainFramePieces(frame, faces, true), c.mainFrame);
        EXPECT_EQ(LoadMainFramePieces(bare, faces, false), c.mainFrameWithoutCaption);
        // Without a caption the title is not cut at all, which is why the missing TITLE key fails
        // only the first load.
        EXPECT_TRUE(bare.title.IsEmpty());
        ArrangerPieces arranger;
        EXPECT_EQ(LoadArrangerPieces(arranger, faces, false), c.arranger);
        StoryboardPieces pieces;
        StoryboardSkinPictures slides;
        // The storyboard's keys are split between two loaders, and the column says whether both
        // succeed. The slides are not loaded when the first one fails.
        EXPECT_EQ(LoadStoryboardPieces(pieces, storyboard, false) && slides.Load(), c.storyboard);
        const std::string key = c.key;
        if (key == "CHILD_RESTORE") {
            // Only the restore button's piece is empty; its neighbours are still cut.
            EXPECT_TRUE(frame.childButtons[2][0].IsEmpty() && !frame.childButtons[0][0].IsEmpty());
        } else if (key == "MENUBAR_STRIP") {
            EXPECT_TRUE(frame.menuBarStrip.IsEmpty());
        } else if (key.rfind("trackctrl", 0) == 0) {
            // The head whose key was removed has no entry, while the one before it is kept, so
            // users of the list must expect empty places.
            EXPECT_TRUE(arranger.trackControls[1] && !arranger.trackControls[2]);
        }
        // The original goes back after each case, so the next one lacks a single key. RemoveKey
        // does not save it again, as m_savedIni is already filled.
        std::ofstream(ProgramFile("Bitmaps/default/surface.ini"), std::ios::binary) << m_savedIni;
    }
}

TEST_F(MainFrameSkin, TrackHeadsAndTheStoryboardsTracksTakeTheirDrawingRecordsFromTheSkin)
{
    // Only head 1 gets a key of its own; head 0 stays without one and shows the defaults.
    AddKeys("ARRANGER", "trackctrl.source_01.centerColor=1,2,3");
    AddKeys("STORYBOARD", "TRACKS_BKG.source=0,0,64,32\nTRACKS_BKG.transparency=10,20,30");
    LoadFaces();
    ArrangerPieces arranger;
    ASSERT_TRUE(LoadArrangerPieces(arranger, faces, false));
    ASSERT_TRUE(arranger.trackControls[0] && arranger.trackControls[1]);
    const tagsZQGUIGenericOptions& plain = arranger.trackControls[0]->descriptor;
    const tagsZQGUIGenericOptions& read = arranger.trackControls[1]->descriptor;
    EXPECT_TRUE(IsRectEmpty(&plain.source)) << "no keys: the defaults";
    EXPECT_EQ(plain.ROP, DWORD(SRCCOPY));
    EXPECT_EQ(plain.transparency, RGB(255, 0, 255));
    EXPECT_EQ(read.centerColor, RGB(1, 2, 3));
    // Although only the colour was given, the source is filled in as well, with the size of the
    // head's face.
    const RECT face{0, 0, 120, 56};
    EXPECT_TRUE(EqualRect(&read.source, &face)) << "the empty face moved to the origin";
    CZQ_DIB storyboard;
    ASSERT_GT(storyboard.LoadFile(GetSkinFilePath(ProgramFile("Bitmaps/StoryboardBkg.bmp")).c_str()), 0);
    StoryboardPieces pieces;
    ASSERT_TRUE(LoadStoryboardPieces(pieces, storyboard, false));
    // The source 0,0,64,32 from the added lines is taken as it stands.
    EXPECT_EQ(pieces.tracksDescriptor.source.right, 64);
    EXPECT_EQ(pieces.tracksDescriptor.transparency, RGB(10, 20, 30));
}

// A 24-bit picture of width x 1 pixels.
void WriteBmp(const std::string& path, int width)
{
    // Rows of a BMP are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16,
    // a width of 16 needs 48 and takes 48.
    const int stride = (width * 3 + 3) & ~3;
    // 14 bytes of file header and 40 of info header come before the pixels. The rest stays zero,
    // which makes the picture black.
    std::string data(54 + stride, '\0');
    // Writes a number with its lowest byte first, as the format wants it: put(10, 54, 4) stores
    // 54, 0, 0, 0.
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            data[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    data[0] = 'B', data[1] = 'M';
    put(2, uint32_t(data.size()), 4);
    // The place where the pixels start, right behind both headers.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, 1, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    std::ofstream(path, std::ios::binary) << data;
}

TEST_F(MainFrameSkin, TheExplorersImagesComeFromTheActiveSkinWhereItHasThem)
{
    const std::string folder = ProgramFile("Bitmaps/zqgui.4.0/explorer/");
    // Each file has a width of its own, so the width of a loaded bitmap tells which file it came
    // from.
    WriteBmp(folder + "ImagesExplorer.bmp", 16);
    WriteBmp(folder + "ImagesExplorerLarge.bmp", 32);
    WriteBmp(folder + "ImagesExplorerLarge_skin01.bmp", 48);
    struct Case {
        int skin;
        bool large;
        const char* file;
        LONG width;
    };
    // Skin 1 brings only the large picture, so its small one comes from the file without a suffix.
    for (const Case& c :
         {Case{0, false, "ImagesExplorer.bmp", 16}, Case{0, true, "ImagesExplorerLarge.bmp", 32},
          Case{1, true, "ImagesExplorerLarge_skin01.bmp", 48}, Case{1, false, "ImagesExplorer.bmp", 16}}) {
        SetActiveSkinNumber(c.skin);
        const std::string path = GetExplorerImagesPath(c.large);
        EXPECT_EQ(std::filesystem::path(path).filename().string(), c.file) << c.skin;
        CBitmap bitmap;
        ASSERT_TRUE(LoadSkinBitmap(bitmap, c.large)) << c.file;
        BITMAP info{};
        bitmap.GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, c.width) << c.file;
    }
    for (const char* name : {"ImagesExplorer.bmp", "ImagesExplorerLarge.bmp", "ImagesExplorerLarge_skin01.bmp"})
        std::filesystem::remove(folder + name);
    // With the files gone the path is empty, and the loader reports false.
    EXPECT_EQ(GetExplorerImagesPath(false), "");
    CBitmap none;
    EXPECT_FALSE(LoadSkinBitmap(none, false));
}

TEST_F(MainFrameSkin, TheBottomBarShowsTheBackgroundAnimationWhenTheSkinHasItsTemplate)
{
    {
        auto* frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
        EXPECT_EQ(frame->GetBackgroundAnimation(), nullptr) << "no template file";
        frame->DestroyWindow();
    }
    const std::string file = ProgramFile("Bitmaps/zqgui.4.0/mainscreen/FillInfoBarTemplates.ini");
    // The template must be on disk before the second frame is created, for the first one shows
    // that no animation is made without it.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << "[ZQ_STC_BKG_ANIM]\ncontrolClass=CZQ_Static\noptions=ZQS_OPT_INIT|ZQS_OPT_BKGCOLOR\n"
                           "backgroundColor=10,20,30\n";
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    CZQ_Static* animation = frame->GetBackgroundAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetDlgCtrlID(), 6538);
    // The animation is a child of the bottom bar, so its place is measured in that window's
    // coordinates.
    EXPECT_EQ(::GetParent(animation->m_hWnd), frame->GetBottomBar()->m_hWnd);
    EXPECT_TRUE(animation->GetStyle() & WS_VISIBLE);
    RECT place{};
    ::GetWindowRect(animation->m_hWnd, &place);
    ::MapWindowPoints(nullptr, frame->GetBottomBar()->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 5);
    EXPECT_EQ(place.top, 5);
    EXPECT_EQ(place.right - place.left, 16);
    EXPECT_EQ(place.bottom - place.top, 16);
    frame->DestroyWindow();
    std::filesystem::remove(file);
}

TEST_F(MainFrameSkin, ProjectFramesDrawNoCaptionButtonsWhileOnePictureIsMissing)
{
    RemoveKey("CHILD_MINIMIZE");
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    // One missing picture switches off the whole set of caption buttons in project frames, yet the
    // frame itself is still created.
    EXPECT_EQ(GetCaptionButtonLook(), nullptr);
    frame->DestroyWindow();
}

TEST_F(MainFrameSkin, TransitionPicturesAreFoundByTheBeginningOfACachedName)
{
    const std::string tile = ProgramFile("Bitmaps/default/sb_transition_default.bmp");
    // Puts a new name behind the same prefix, which makes sb_transition_wipes.bmp, the file looked
    // up for "wipes".
    const std::string wipes = tile.substr(0, tile.size() - std::strlen("default.bmp")) + "wipes.bmp";
    std::filesystem::copy_file(tile, wipes);
    StoryboardSkinPictures pictures;
    CDIB fallback;
    // This first lookup loads the file and caches it under its name; the lookups below depend on
    // it.
    const CDIB* loaded = pictures.TransitionPicture("wipes", "sb_transition_", &fallback);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, &fallback);
    EXPECT_EQ(loaded->GetWidth(), 24);
    // A shorter name is answered by the cached one it begins, in any case.
    EXPECT_EQ(pictures.TransitionPicture("WIPE", "sb_transition_", &fallback), loaded);
    // A name without a picture takes the fallback, also when asked again.
    EXPECT_EQ(pictures.TransitionPicture("fade", "sb_transition_", &fallback), &fallback);
    // The fallback passed now is null, so the answer can only be the one remembered from the call
    // before.
    EXPECT_EQ(pictures.TransitionPicture("fade", "sb_transition_", nullptr), &fallback);
    // A longer name than the cached one is looked up on its own.
    EXPECT_EQ(pictures.TransitionPicture("wipes2", "sb_transition_", nullptr), nullptr);
    std::filesystem::remove(wipes);
}

// Objects whose pictures are not there yet show the skin's place-holder
// icon, loaded when the drawing first asks for it and gone with the frame.
TEST_F(MainFrameSkin, ThePlaceHolderIconReachesTheObjectDrawingWhileTheFrameLives)
{
    // The painters have no icon function until a frame exists, so drawing code must test for it
    // before calling.
    EXPECT_FALSE(GetObjectPainters().placeholderIcon);
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    ASSERT_TRUE(GetObjectPainters().placeholderIcon);
    const CDIB* icon = GetObjectPainters().placeholderIcon();
    ASSERT_NE(icon, nullptr);
    CZQ_DIB file;
    ASSERT_GT(file.LoadFile(ProgramFile("Bitmaps/default/PlaceHolderIcon.bmp").c_str()), 0);
    EXPECT_EQ(icon->GetWidth(), file.GetWidth());
    EXPECT_EQ(icon->GetHeight(), file.GetHeight());
    // The same pointer comes back, which shows that the picture is kept after the first request.
    EXPECT_EQ(GetObjectPainters().placeholderIcon(), icon) << "loaded once";
    frame->DestroyWindow();
    // The function is taken away with the frame; a pointer got from it must not be used after
    // this.
    EXPECT_FALSE(GetObjectPainters().placeholderIcon);
}

// The views' transition symbols come from the frame's skin: a named
// transition with its own picture shows it in the storyboard, the arranger
// keeps its own pictures apart, and only its two picture sizes have one.
TEST_F(MainFrameSkin, TheViewsAskTheFramesSkinForNamedTransitionPictures)
{
    const std::string tile = ProgramFile("Bitmaps/default/sb_transition_default.bmp");
    const std::string wipes = tile.substr(0, tile.size() - std::strlen("default.bmp")) + "wipes.bmp";
    // The copy has to exist before the frame first looks for the name, since a name without a
    // picture keeps its fallback.
    std::filesystem::copy_file(tile, wipes);
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    // A reference to the shared record, not a copy, so the check after DestroyWindow sees the
    // record as it is then.
    const TransitionPictures& pictures = GetTransitionPictures();
    ASSERT_NE(pictures.storyboardDefault, nullptr);
    const CDIB* named = GetStoryboardTransitionPicture("wipes");
    ASSERT_NE(named, nullptr);
    EXPECT_NE(named, pictures.storyboardDefault);
    EXPECT_EQ(GetStoryboardTransitionPicture("fade"), pictures.storyboardDefault);
    ASSERT_NE(pictures.arrangerDefault, nullptr);
    ASSERT_NE(pictures.arrangerSmall, nullptr);
    // Builds an object's rectangle of just the picture's size, made wider by grow. It starts at
    // (10, 10), so right and bottom cannot be mistaken for width and height.
    const auto sized = [](const CDIB* picture, int grow) {
        return RECT{10, 10, 10 + picture->GetWidth() + grow, 10 + picture->GetHeight()};
    };
    // No "ar_transition_wipes": the storyboard's cached picture is not the arranger's.
    EXPECT_EQ(GetArrangerTransitionPicture("wipes", sized(pictures.arrangerDefault, 0)), pictures.arrangerDefault);
    EXPECT_EQ(GetArrangerTransitionPicture("wipes", sized(pictures.arrangerSmall, 0)), pictures.arrangerSmall);
    // One column wider fits neither of the two sizes, and no picture is given rather than a
    // stretched one.
    EXPECT_EQ(GetArrangerTransitionPicture("wipes", sized(pictures.arrangerDefault, 1)), nullptr);
    frame->DestroyWindow();
    EXPECT_FALSE(pictures.named);
    std::filesystem::remove(wipes);
}

TEST_F(MainFrameSkin, AProjectFrameIsAtLeastAsHighAsASlide)
{
    // Without a frame there are no pieces to measure and only the fixed 2 is left; the frame's
    // pieces raise it to 46.
    EXPECT_EQ(GetArrangerFrameHeight(), 2);
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    EXPECT_EQ(GetArrangerFrameHeight(), 46);
    // The slide (100 pixels) is higher than the arranger's frame.
    EXPECT_EQ(GetMDIChildMinimumHeight(), 100);
    // The two heights stand on either side of the limit: 95 is accepted, 94 is not, though the
    // minimum height is 100.
    const RECT low{0, 0, 500, 94}, high{0, 0, 500, 95};
    EXPECT_FALSE(AcceptsMDIChildRect(&low, 1));
    EXPECT_TRUE(AcceptsMDIChildRect(&high, 1));
    // With 0 as the second argument the height is not judged, but a null rectangle is refused even
    // then.
    EXPECT_TRUE(AcceptsMDIChildRect(&low, 0));
    EXPECT_FALSE(AcceptsMDIChildRect(nullptr, 0));
    frame->DestroyWindow();
}

TEST_F(MainFrameSkin, AScaledFrameMovesTheSideEdgesOnePixelIn)
{
    LoadFaces();
    ArrangerPieces plain, scaled;
    ASSERT_TRUE(LoadArrangerPieces(plain, faces, false));
    // The same faces are cut with the scaling flag on, so a difference between the two sets comes
    // from the flag alone.
    ASSERT_TRUE(LoadArrangerPieces(scaled, faces, true));
    // The left edge's frame column 4 becomes column 3; the right edge's column 11 becomes 12.
    EXPECT_EQ(PixelAt(scaled.left, 3, 10), PixelAt(plain.left, 4, 10));
    EXPECT_EQ(PixelAt(scaled.right, 12, 10), PixelAt(plain.right, 11, 10));
    // The top edge is cut alike in both; only the sides move.
    EXPECT_EQ(PixelAt(scaled.top, 3, 10), PixelAt(plain.top, 3, 10));
}

TEST_F(MainFrameSkin, SkinFilesTakeTheSuffixOfTheActiveSkin)
{
    struct Case {
        int skin;
        const char* name;
        bool mustExist;
        bool result;
        const char* tail;
    };
    // The suffix has two digits and goes before the extension, or at the end of a name without
    // one. A negative number counts as no skin. With mustExist off, a path to a missing file is a
    // success too.
    const Case cases[] = {
        {0, "Bitmaps\\MainFrameBkg.bmp", true, true, "MainFrameBkg.bmp"},
        {1, "Bitmaps\\MainFrameBkg.bmp", true, true, "MainFrameBkg_skin01.bmp"},
        {3, "Bitmaps\\MainFrameBkg.bmp", true, false, "MainFrameBkg_skin03.bmp"},
        {3, "Bitmaps\\MainFrameBkg.bmp", false, true, "MainFrameBkg_skin03.bmp"},
        {-1, "Bitmaps\\MainFrameBkg.bmp", true, true, "MainFrameBkg.bmp"},
        // Only the file's name changes, not a dot in its folder.
        {2, "Bitmaps\\zqgui.4.0\\Fonts\\font", false, true, "zqgui.4.0/Fonts/font_skin02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.skin));
        SetActiveSkinNumber(c.skin);
        std::string out;
        // The path is filled in even where a missing file makes the result false, as the third row
        // shows.
        EXPECT_EQ(BuildSkinFilePath(out, c.name, true, c.mustExist), c.result);
        EXPECT_TRUE(out.size() >= std::strlen(c.tail) && out.substr(out.size() - std::strlen(c.tail)) == c.tail) << out;
    }
    // A name too long for a path is refused.
    std::string out = "unchanged";
    // Here, unlike with a missing file, the output keeps its old value.
    EXPECT_FALSE(BuildSkinFilePath(out, std::string(5000, 'a').c_str(), true, false));
    EXPECT_EQ(out, "unchanged");
    SetActiveSkinNumber(3);
    const std::string plain = ProgramFile("Bitmaps/MainFrameBkg.bmp");
    // Skin 3 has no such picture, and this function then gives back the plain name instead of
    // failing.
    EXPECT_EQ(GetSkinFilePath(plain), plain);
    // Both designs' backgrounds exist, counted once.
    ForgetSkinCount();
    EXPECT_TRUE(SkinBackgroundExists(0) && SkinBackgroundExists(1) && !SkinBackgroundExists(2));
    EXPECT_EQ(CountSkins(), 2);
    const std::string dark = ProgramFile("Bitmaps/MainFrameBkg_skin01.bmp");
    std::filesystem::rename(dark, dark + ".away");
    // The count is remembered: it stays 2 with the dark background renamed, until ForgetSkinCount
    // makes it look again.
    EXPECT_EQ(CountSkins(), 2);
    ForgetSkinCount();
    EXPECT_EQ(CountSkins(), 1);
    // The file gets its name back, for other tests load the dark design.
    std::filesystem::rename(dark + ".away", dark);
}

} // namespace

namespace {

// Shows a main frame and keeps its window rectangle, from which the helpers work out positions.
// The rectangle is read once, after showing and pumping, so a test that makes or moves a frame has
// to read it again.
class SkinnedFrame : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->UpdateWindow();
        PumpWindowMessages();
        ::GetWindowRect(frame->m_hWnd, &window);
    }
    void TearDown() override
    {
        // A test may have closed the frame itself; then there is no main frame and the old pointer
        // is left alone.
        if (GetMainFrame())
            frame->DestroyWindow();
        DocumentTest::TearDown();
    }
    // Counts from the window's outer corner, not from the client area, so the caption and the
    // border can be read too.
    COLORREF Screen(int x, int y) { return ComposeScreen().ColorAt(window.left + x, window.top + y); }
    int Width() const { return window.right - window.left; }
    // Gives screen coordinates, as the mouse messages of the non-client area carry them. The
    // buttons' numbers are 1 for close, 2 for minimise and 3 for maximise.
    POINT ButtonCentre(int id) const
    {
        const RECT r = FrameCaptionButtonRect(frame->GetFramePieces(), id, Width());
        return {window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2};
    }

    CMainFrame* frame = nullptr;
    RECT window{};
};

TEST_F(SkinnedFrame, CaptionBorderAndClientComeFromTheSkinPieces)
{
    const MainFramePieces& p = frame->GetFramePieces();
    const ArrangerPieces& a = frame->GetArrangerPieces();
    const FrameMetrics& m = GetFrameMetrics();
    // The caption strip between the title text and the buttons.
    EXPECT_EQ(Screen(Width() / 2, m.border + m.caption / 2), PixelAt(p.title, 20, 16));
    // The buttons as drawn in the skin, at their place in the caption.
    const RECT close = FrameCaptionButtonRect(p, 1, Width());
    // A pixel at the same offset inside the button and inside its picture must agree, which also
    // proves its place in the caption.
    EXPECT_EQ(Screen(close.left + 2, close.top + 2), PixelAt(p.close[0], 2, 2));
    EXPECT_EQ(Screen(close.left + 13, close.top + 9), PixelAt(p.close[0], 13, 9));
    // Beside the menu bar the strip's outer columns, as high as the strip.
    EXPECT_EQ(Screen(1, m.border + m.caption + 2), PixelAt(p.menuBarStrip, 1, 2));
    // The frame's outer columns from the arranger's edges and the caption's top.
    const int H = window.bottom - window.top;
    // Half the height keeps clear of the corner pieces, so the edge's own column is seen.
    EXPECT_EQ(Screen(1, H / 2), PixelAt(a.left, 1, 10));
    // Counted from the right on both sides, since the piece ends at the window's right edge.
    EXPECT_EQ(Screen(Width() - 2, H / 2), PixelAt(a.right, a.right.GetWidth() - 2, 10));
    // The title's text is white on the caption strip.
    int whitest = 0;
    // The text begins about 25 pixels in, behind the place of the icon. The brightest green value
    // found there must be near white.
    for (int x = m.border + 25; x < m.border + 60; ++x)
        for (int y = m.border; y < m.border + m.caption; ++y)
            whitest = std::max(whitest, int(GetGValue(Screen(x, y))));
    EXPECT_GT(whitest, 200);
    EXPECT_EQ(Screen(Width() / 2, 1), PixelAt(p.title, 100, 1));
    // The client's backdrop is the tile; its left border the edges' hairline column.
    RECT client{};
    HWND mdi = frame->m_hWndMDIClient;
    ::GetWindowRect(mdi, &client);
    const COLORREF tile = PixelAt(frame->GetBackgroundBitmap(), 10, 10);
    // 40 pixels in from the corner the edges no longer reach, so the bare tile is seen.
    EXPECT_EQ(ComposeScreen().ColorAt(client.right - 40, client.bottom - 40 - 0), tile);
    // The client area begins with the left edge's column 4; the columns before it lie on the
    // frame's border.
    EXPECT_EQ(ComposeScreen().ColorAt(client.left, (client.top + client.bottom) / 2), PixelAt(a.left, 4, 10));
    const int lb = a.leftBottom.GetHeight();
    // The corner piece runs on from the border into the client: client column 4 is the piece's
    // column 8, and the client's last row is the piece's fifth from the bottom.
    EXPECT_EQ(ComposeScreen().ColorAt(client.left + 4, client.bottom - 1), PixelAt(a.leftBottom, 8, lb - 5));
    // If the corner had the tile's colour, the line above would pass without the corner being
    // painted.
    EXPECT_NE(PixelAt(a.leftBottom, 8, lb - 5), tile);
}

TEST_F(SkinnedFrame, TheMenuBarKeepsTheDefaultFramesPainting)
{
    // The frame comes without a menu, so the test gives it one with a single item.
    // SWP_FRAMECHANGED then makes the window work out its non-client area again before it is
    // redrawn.
    HMENU menu = ::CreateMenu();
    ::AppendMenu(menu, MF_STRING, 100, "File");
    ::SetMenu(frame->m_hWnd, menu);
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    PumpWindowMessages();
    const FrameMetrics& m = GetFrameMetrics();
    // 40 pixels from the right there is no item, only the bar's own colour.
    EXPECT_EQ(Screen(Width() - 40, m.border + m.caption + m.menu / 2), ::GetSysColor(COLOR_MENUBAR));
    // Beside it, the frame's strip.
    EXPECT_EQ(Screen(1, m.border + m.caption + m.menu / 2), PixelAt(frame->GetFramePieces().menuBarStrip, 1, 2));
}

TEST_F(SkinnedFrame, CaptionButtonsActOnlyWhenReleasedOverThemselves)
{
    const MainFramePieces& p = frame->GetFramePieces();
    const RECT close = FrameCaptionButtonRect(p, 1, Width());
    const COLORREF up = PixelAt(p.close[0], 2, 2), pushed = PixelAt(p.close[1], 2, 2);
    // Without this the pushed and the raised state could not be told apart below.
    ASSERT_NE(up, pushed);
    POINT at = ButtonCentre(1);
    // The hit code says only caption; the frame finds the button itself from the screen position.
    frame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(Screen(close.left + 2, close.top + 2), pushed);
    // Moving off the button shows it up again; releasing there does nothing.
    POINT off{window.left + Width() / 2, window.top + 200};
    ::ScreenToClient(frame->m_hWnd, &off);
    // The mouse has left the button while it is held, and these messages carry client coordinates,
    // hence the conversion.
    frame->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(off.x, off.y));
    EXPECT_EQ(Screen(close.left + 2, close.top + 2), up);
    frame->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(off.x, off.y));
    PumpWindowMessages();
    // The frame still exists, so the close button did not act.
    ASSERT_EQ(GetMainFrame(), frame);
    EXPECT_EQ(::GetCapture(), nullptr);
    // Minimise pressed and released over itself minimises.
    at = ButtonCentre(2);
    frame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
    // Above the client area y is negative; MAKELPARAM keeps its low 16 bits, from which the sign
    // can be read again.
    POINT client = at;
    ::ScreenToClient(frame->m_hWnd, &client);
    frame->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    frame->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    PumpWindowMessages();
    EXPECT_TRUE(::IsIconic(frame->m_hWnd));
}

// A free layout starts the frame's left edge 2 rows lower than an embedded
// one; the rows between keep the default frame's painting.
TEST_F(SkinnedFrame, TheLeftEdgeStartsTwoRowsLowerInAFreeLayout)
{
    const MainFramePieces& p = frame->GetFramePieces();
    const ArrangerPieces& a = frame->GetArrangerPieces();
    constexpr int kW = 300, kH = 400;
    // A marker colour: where it is still found, the painter has left the pixel alone.
    constexpr COLORREF kUnpainted = RGB(1, 2, 3);
    // Paints the border into a bitmap of its own and gives back its column 1 from top to bottom.
    auto paint = [&](bool embedded) {
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        // Made from the screen's DC, because a fresh memory DC holds a monochrome bitmap and would
        // give another one.
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kW, kH);
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        const RECT all{0, 0, kW, kH};
        HBRUSH brush = ::CreateSolidBrush(kUnpainted);
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        PaintFrameBorder(dc, p, a, kW, kH, embedded);
        std::vector<COLORREF> column(kH);
        for (int y = 0; y < kH; ++y)
            column[y] = ::GetPixel(dc, 1, y);
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        return column;
    };
    const std::vector<COLORREF> embedded = paint(true), free = paint(false);
    const FrameMetrics& m = GetFrameMetrics();
    // The first row below the caption and the menu bar's strip, where the left edge begins in an
    // embedded layout.
    const int y0 = m.border + m.caption + p.menuBarStrip.GetHeight();
    EXPECT_EQ(embedded[y0], PixelAt(a.leftTop, 1, 0));
    EXPECT_EQ(free[y0], kUnpainted);
    EXPECT_EQ(free[y0 + 1], kUnpainted);
    // The same rows appear in both layouts, only moved down by 2.
    for (int y = 0; y < a.leftTop.GetHeight(); ++y)
        EXPECT_EQ(free[y0 + 2 + y], embedded[y0 + y]) << "row " << y;
}

// The caption shows the class's small icon in its top-left 16 x 16.
TEST_F(SkinnedFrame, TheCaptionShowsTheClassSmallIcon)
{
    HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    // The icon's opaque pixels: the same over black and over white.
    auto drawn = [&](COLORREF under) {
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        const RECT all{0, 0, 16, 16};
        HBRUSH brush = ::CreateSolidBrush(under);
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        ::DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
        // The pixels are read while the bitmap is still selected into the DC, row by row, so index
        // i is column i % 16 of row i / 16.
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.push_back(::GetPixel(dc, x, y));
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        return pixels;
    };
    const std::vector<COLORREF> overBlack = drawn(RGB(0, 0, 0)), overWhite = drawn(RGB(255, 255, 255));
    // The icon stands one border in from the window's corner, so this offset is added in both
    // directions.
    const int d = GetFrameMetrics().border;
    auto redraw = [&] {
        // The caption painter keeps its picture until the title is set again.
        frame->SetWindowText("tev4");
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        PumpWindowMessages();
    };
    // Counts the opaque pixels that the screen shows just as the icon has them. A half-transparent
    // pixel looks different over black and over white and is left out.
    auto matches = [&] {
        int same = 0;
        for (int i = 0; i < 256; ++i)
            same += overBlack[i] == overWhite[i] && Screen(d + i % 16, d + i / 16) == overBlack[i];
        return same;
    };
    int opaque = 0;
    for (int i = 0; i < 256; ++i)
        opaque += overBlack[i] == overWhite[i];
    // More than a quarter of the 256 pixels must be opaque, or the comparison would say little.
    ASSERT_GT(opaque, 64);
    // Taken before the class has its icon, as the measure for the last check.
    const int without = matches();
    ::SetClassLongPtr(frame->m_hWnd, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(icon));
    redraw();
    // Each opaque pixel must be found on the screen, so neither a shifted nor a differently sized
    // icon would pass.
    EXPECT_EQ(matches(), opaque);
    EXPECT_LT(without, opaque / 2) << "no icon without a small class icon";
    ::SetClassLongPtr(frame->m_hWnd, GCLP_HICONSM, 0);
}

// Without the glyph font the caption is written in the program's face at
// the height of the system's caption font: its ink is that of the same
// text drawn with that font.
TEST_F(SkinnedFrame, WithoutTheGlyphFontTheCaptionTakesTheProgramsFaceAtTheSystemCaptionsHeight)
{
    // The fixture's frame has loaded the glyph font already, so it makes way for one that is
    // created while the file is renamed.
    frame->DestroyWindow();
    const std::string glyphs = ProgramFile("Bitmaps/zqgui.4.0/Fonts/helvetica_neue.bmp");
    std::filesystem::rename(glyphs, glyphs + ".away");
    frame = new CMainFrame;
    // The result is only kept for now: the file must get its name back before an ASSERT can leave
    // the test.
    const bool made = frame->Create(nullptr, "tev4");
    std::filesystem::rename(glyphs + ".away", glyphs);
    ASSERT_TRUE(made);
    ASSERT_FALSE(frame->GetCaptionFont().IsLoaded());
    // The new frame has to be shown and its rectangle read again, for the one from SetUp belongs
    // to the old window.
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->UpdateWindow();
    PumpWindowMessages();
    ::GetWindowRect(frame->m_hWnd, &window);
    const int d = GetFrameMetrics().border, c = GetFrameMetrics().caption;
    // White means that the darkest of the three channels is above 200, which leaves out coloured
    // pixels and faint edges of letters.
    const auto white = [](COLORREF p) { return std::min({GetRValue(p), GetGValue(p), GetBValue(p)}) > 200; };
    // The ink's width and height in the caption band right of the icon.
    const auto inkSize = [&](auto&& pixel) {
        // The starting values lie outside the searched area, so the first white pixel sets all
        // four of them.
        int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
        for (int y = 0; y < c; ++y)
            for (int x = 25; x < 200; ++x)
                if (white(pixel(x, y)))
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
        // The distance between the outermost pixels, one less than their count; as both texts are
        // measured alike, this does not matter.
        return SIZE{right - left, bottom - top};
    };
    const SIZE drawn = inkSize([&](int x, int y) { return Screen(d + x, d + y); });

    NONCLIENTMETRICS metrics{};
    // The call reads the structure's size from this field, so it must be set beforehand.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    LOGFONT program{};
    // Only the height comes from the system's caption font; face, weight and character set are
    // those of the program's text.
    program.lfHeight = metrics.lfCaptionFont.lfHeight;
    program.lfWeight = FW_NORMAL;
    program.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(program.lfFaceName, sizeof program.lfFaceName, "%s", GetDefaultFontName(0));
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 400, c);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    HFONT font = ::CreateFontIndirect(&program);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    RECT all{0, 0, 400, c};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    // The text starts at column 25, where the measuring begins for the frame as well.
    RECT place{25, 0, 400, c};
    ::DrawText(dc, BuildCaptionText("tev4", nullptr, false).c_str(), -1, &place,
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_LEFT);
    // Measured before the bitmap is taken out of the DC.
    const SIZE expected = inkSize([&](int x, int y) { return ::GetPixel(dc, x, y); });
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(font);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    // Makes sure that there is ink at all, so two empty pictures cannot pass as equal.
    ASSERT_GT(expected.cx, 10);
    // One pixel of difference is allowed in each direction.
    EXPECT_NEAR(drawn.cx, expected.cx, 1);
    EXPECT_NEAR(drawn.cy, expected.cy, 1);
}

TEST(FrameCaption, TextAndButtonPlaces)
{
    struct Case {
        const char* title;
        const char* document;
        bool modified;
        const char* text;
    };
    // The maker's name is dropped from the title, the document follows after a dash, and a star
    // marks unsaved changes. A null document leaves the title alone.
    const Case cases[] = {
        {"tev4", nullptr, false, "tev4"},
        {"Cut & Burn & More", "Film", false, "Cut && Burn & More - Film"},
        {"ORVEX tev4 ORVEX Deluxe", "Film", true, "tev4 Deluxe - Film *"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildCaptionText(c.title, c.document, c.modified), c.text);
    MainFramePieces p;
    // Only the pushed close picture is made, because its size of 28 x 20 is used for the three
    // buttons.
    p.close[1].Create(28, 20, 24, 0);
    // The metrics are shared by the program; a border of 4 is set here so that the sums below
    // hold.
    GetFrameMetrics().border = 4;
    // Close at the right, then maximise, then minimise, one border in.
    EXPECT_EQ(FrameCaptionButtonRect(p, 1, 1000).left, 1000 - 4 - 28);
    EXPECT_EQ(FrameCaptionButtonRect(p, 3, 1000).left, 1000 - 4 - 56);
    EXPECT_EQ(FrameCaptionButtonRect(p, 2, 1000).left, 1000 - 4 - 84);
    // Right and bottom edges do not belong to a button: x = 995 is the last column of close and
    // 996 is outside, and rows 4 to 23 are inside while 24 is not.
    EXPECT_EQ(FrameCaptionButtonAt(p, {1000 - 5, 4}, 1000), 1);
    EXPECT_EQ(FrameCaptionButtonAt(p, {1000 - 4, 4}, 1000), 0);
    // x = 940 is the first column of maximise, as 1000 - 4 - 56 = 940.
    EXPECT_EQ(FrameCaptionButtonAt(p, {1000 - 60, 23}, 1000), 3);
    EXPECT_EQ(FrameCaptionButtonAt(p, {1000 - 60, 24}, 1000), 0);
    // Without the pushed close picture there are no buttons.
    EXPECT_EQ(FrameCaptionButtonAt(MainFramePieces{}, {1000 - 5, 4}, 1000), 0);
}

} // namespace

namespace {

// Stands outside the fixture because the counting function below is a lambda that captures
// nothing.
std::vector<std::string> counted;

// Adds the skin commands to a shown frame. Setup puts the stored choice to 0, empties the list and
// has each counted use noted as group and name.
class SkinChange : public SkinnedFrame {
protected:
    void SetUp() override
    {
        SkinnedFrame::SetUp();
        // A test starts from the light design, whatever choice was stored before.
        SaveSampleBase.MainframeSkinIndex = 0;
        counted.clear();
        GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
            counted.push_back(std::string(group) + ":" + name);
        };
    }
    void Choose(UINT id) { frame->SendMessage(WM_COMMAND, id); }
    // A box or a question (requesters of more buttons ask as questions).
    bool Asked(const std::string& part) const
    {
        // Looks for a part of the text only, so the rest of the wording may change.
        for (UiEventKind kind : {UiEventKind::Box, UiEventKind::TwoButtons})
            for (const UiEvent& e : sink.Events(kind))
                if (e.text.find(part) != std::string::npos)
                    return true;
        return false;
    }
};

TEST_F(SkinChange, TheChoiceIsStoredCountedAndTakesEffectAtTheNextStart)
{
    // The distance from the first command is the number of the skin.
    Choose(kFirstSkinCommand + 1);
    EXPECT_EQ(SaveSampleBase.MainframeSkinIndex, 1);
    // The whole list is compared, so a second count for the same choice would fail as well.
    EXPECT_EQ(counted, std::vector<std::string>{"MAINFRAME_SKINS:Design scuro"});
    EXPECT_TRUE(Asked("necessario riavviare"));
    EXPECT_TRUE(Asked("prossimo avvio"));
    // The pictures of this run stay those of the design it started with.
    EXPECT_EQ(GetActiveSkinNumber(), 0);
    // The same choice again changes nothing.
    Choose(kFirstSkinCommand + 1);
    // Still one entry, though the command was sent twice.
    EXPECT_EQ(counted.size(), 1u);
    // Only the skins whose pictures exist are offered: skins 2 and 9 are not.
    Choose(kFirstSkinCommand + 2);
    EXPECT_EQ(SaveSampleBase.MainframeSkinIndex, 1);
    Choose(kLastSkinCommand);
    EXPECT_EQ(SaveSampleBase.MainframeSkinIndex, 1);
    // Going back to the first design is a change like any other: it is stored and counted.
    Choose(kFirstSkinCommand);
    EXPECT_EQ(SaveSampleBase.MainframeSkinIndex, 0);
    EXPECT_EQ(counted.back(), "MAINFRAME_SKINS:Design chiaro");
}

TEST_F(SkinChange, ChangedProjectsAreSavedOrLeftAsTheUserAnswers)
{
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(movie, nullptr);
    // The project needs an unsaved change, or there would be nothing to ask about.
    MarkProjektChanged(movie, __FILE__, __LINE__);
    // Starts on the edit screen, so that the check below can see the switch to the record screen.
    ASSERT_EQ(SetMainScreenMode(kEditScreen, 1), 1);
    // The second button: change without saving, from the record screen.
    sink.QueueAnswer(2);
    // The answer is queued beforehand, because the question comes up while this command is still
    // being handled.
    Choose(kFirstSkinCommand + 1);
    // Going on without saving also clears the change count, so the project no longer counts as
    // changed.
    EXPECT_EQ(movie->pi_ChangeCount, 0);
    EXPECT_EQ(SaveSampleBase.MainframeSkinIndex, 1);
    EXPECT_EQ(GetMainScreenMode(), kRecordScreen);
    EXPECT_TRUE(Asked("perdite di dati"));
}

} // namespace
