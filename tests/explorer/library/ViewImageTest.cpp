// The view handler's paths, and image lists of static and dynamic pictures
// drawn into real bitmaps.
#include "explorer/library/ImageLists.h"
#include "explorer/library/ViewHandler.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using tev::test::TempDir;

TEST(ExplorerViewHandler, APathTakesItsOwnViewOrTheFirstRegisteredPrefixs)
{
    CZQExplorerViewHandler views;
    views.SetViewForPath("/home/Video", 3);
    // An empty path registers nothing that matches: "/elsewhere/" still gets 0, the answer for no
    // view.
    views.SetViewForPath("", 9);
    views.SetViewForPath("db::\nEvents", 4);
    struct Case {
        const char* path;
        int32_t view;
    };
    // Paths are compared with their closing separator, so "/home/Videos/" is not covered by
    // "/home/Video/", nor "db::\nEvent" by "db::\nEvents\n". A path with or without fs:: finds the
    // same view.
    for (const Case& c : {Case{"fs::/home/Video/Holiday/", 3}, Case{"/home/Video", 3}, Case{"fs::/home/Videos/", 0},
                          Case{"db::\nEvents\nSummer\n", 4}, Case{"db::\nEvent", 0}, Case{"/elsewhere/", 0}})
        EXPECT_EQ(views.GetViewForPath(c.path), c.view) << c.path;
    // Of two registered prefixes the first in sorted order decides, not the nearer one.
    views.SetViewForPath("fs::/", 1);
    // "fs::/" sorts before "fs::/home/Video/" and so decides for Holiday, while the folder
    // registered itself keeps its 3 on the next line.
    EXPECT_EQ(views.GetViewForPath("/home/Video/Holiday/"), 1);
    EXPECT_EQ(views.GetViewForPath("/home/Video/"), 3);
    EXPECT_EQ(NormalisedExplorerPath("/home/Video"), "fs::/home/Video/");
    // The closing separator depends on the kind: a slash for file system paths, a line break for
    // level paths.
    EXPECT_EQ(NormalisedExplorerPath("oa::\nAlbum"), "oa::\nAlbum\n");

    // A folder registered alone covers nothing below it, also once its view changes.
    CZQExplorerViewHandler alone;
    alone.SetViewForFolderAlone("/home", 2);
    // Changes the view to 3 but not the reach: /home/Music/ still finds none.
    alone.SetViewForPath("/home", 3);
    EXPECT_EQ(alone.GetViewForPath("fs::/home/"), 3);
    EXPECT_EQ(alone.GetViewForPath("/home/Music/"), 0);
}

// A 16 x 16 bitmap of one colour with a square of another in its middle.
CBitmap* Picture(COLORREF fill, COLORREF middle)
{
    // The bitmap is the caller's. AddBitmap called with false takes it over, while with true the
    // caller has to keep and delete it.
    auto* bitmap = new CBitmap;
    HDC screen = GetDC(nullptr);
    bitmap->Attach(CreateCompatibleBitmap(screen, 16, 16));
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, *bitmap);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            SetPixel(dc, x, y, x >= 4 && x < 12 && y >= 4 && y < 12 ? middle : fill);
    // The bitmap must leave the context before that is deleted, and it could not be selected into
    // another one while still held here.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

class ExplorerImageList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A script draws the strip into the test's own folder. The tests rely on its ten pictures,
        // which take indexes 0 to 9, so the first dynamic picture gets 10.
        m_strip = m_dir / "strip.png";
        tev::test::CommandResult made = tev::test::RunPythonScript("explorer/library/strip_png.py",
                                                                   {m_strip, "16", "10"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_TRUE(m_images.AddImageListFromFile(nullptr, m_strip.c_str(), 16, 16, kMask));
    }
    CZQDynamicImageList& List() { return *m_images.List(0); }

    static constexpr COLORREF kMask = RGB(255, 0, 255);
    TempDir m_dir;
    std::string m_strip;
    CZQExplorerImageListManager m_images;
};

TEST_F(ExplorerImageList, KeysBindStaticPicturesAndCountedDynamicOnes)
{
    EXPECT_EQ(List().StaticCount(), 10);
    EXPECT_EQ(m_images.MapKeyToImage(0, "/a.avi", 3), 3);
    // Index 10 is refused because no dynamic picture exists yet; once B is added, a key can be
    // bound to 11.
    EXPECT_EQ(m_images.MapKeyToImage(0, "/b.avi", 10), -1);
    EXPECT_EQ(m_images.MapKeyToImage(0, "/a.avi", 10), 3); // refused, the binding stays
    EXPECT_EQ(m_images.GetImageIndex(0, "/none"), -1);
    EXPECT_FALSE(m_images.ReleaseKey(0, "/none"));
    for (int list : {-1, 1})
        EXPECT_EQ(m_images.GetImageIndex(list, "/a.avi"), -1);

    EXPECT_EQ(m_images.AddBitmap(0, "A", Picture(RGB(1, 2, 3), kMask), false), 10);
    // Adding a known key again returns its old index and raises its count, so A needs two releases
    // below.
    EXPECT_EQ(m_images.AddBitmap(0, "A", Picture(RGB(1, 2, 3), kMask), false), 10); // handed over, deleted
    std::unique_ptr<CBitmap> kept(Picture(RGB(4, 5, 6), kMask));
    // With true the list does not take the bitmap over, so the unique_ptr stays its owner.
    EXPECT_EQ(m_images.AddBitmap(0, "B", kept.get(), true), 11);
    EXPECT_EQ(List().DynamicCount(), 2);
    // A second key on B's picture.
    EXPECT_EQ(m_images.MapKeyToImage(0, "B2", 11), 11);
    EXPECT_TRUE(m_images.ReleaseKey(0, "A"));
    EXPECT_EQ(m_images.GetImageIndex(0, "A"), 10);
    // The second release drops the picture. B's moves from 11 to 10 and its keys must follow, so
    // an index read before a release may be stale afterwards.
    EXPECT_TRUE(m_images.ReleaseKey(0, "A"));
    EXPECT_EQ(m_images.GetImageIndex(0, "A"), -1);
    EXPECT_EQ(m_images.GetImageIndex(0, "B"), 10); // moved down
    EXPECT_EQ(List().DynamicCount(), 1);
    EXPECT_TRUE(m_images.ReleaseKey(0, "B"));
    // B2 alone still held the picture, which goes only with its last key.
    EXPECT_TRUE(m_images.ReleaseKey(0, "B2"));
    EXPECT_EQ(List().DynamicCount(), 0);
    EXPECT_EQ(m_images.GetImageIndex(0, "B2"), -1);
}

TEST_F(ExplorerImageList, ClearForgetsEveryKeyAndKeepsTheStrip)
{
    m_images.MapKeyToImage(0, "/a.avi", 2);
    m_images.AddBitmap(0, "thumb", Picture(RGB(9, 9, 9), kMask), false);
    // Static pictures come from the strip and survive; keys go, even those bound to static
    // pictures.
    EXPECT_TRUE(m_images.Clear(0));
    EXPECT_EQ(List().StaticCount(), 10);
    EXPECT_EQ(List().DynamicCount(), 0);
    EXPECT_EQ(m_images.GetImageIndex(0, "/a.avi"), -1);
    EXPECT_EQ(m_images.GetImageIndex(0, "thumb"), -1);
    EXPECT_FALSE(m_images.Clear(3));
    EXPECT_FALSE(m_images.AddImageListFromFile(nullptr, (m_dir / "missing.png").c_str(), 16, 16, kMask));
    // The failed load has still taken list index 1, with no pictures in it.
    EXPECT_EQ(m_images.List(1)->StaticCount(), 0);
}

TEST_F(ExplorerImageList, DynamicPicturesDrawWithoutTheirMaskColour)
{
    m_images.AddBitmap(0, "thumb", Picture(kMask, RGB(200, 10, 20)), false);
    m_images.MapKeyToImage(0, "icon", 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 64, 32);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 64, 32};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 250));
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    CDC* cdc = CDC::FromHandle(dc);
    // Counted once the target is set up, so that only objects left behind by Draw could change the
    // number.
    const DWORD objects = GdiGetObjectCount();
    EXPECT_TRUE(m_images.Draw(0, cdc, "thumb", 0, 0));
    EXPECT_EQ(GdiGetObjectCount(), objects); // every work bitmap and context is gone
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 250));
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(200, 10, 20));
    EXPECT_TRUE(m_images.Draw(0, cdc, "icon", 16, 0));
    EXPECT_EQ(GetPixel(dc, 17, 1), RGB(0, 200, 255)); // the strip's first colour
    // Stretched to twice its size, the middle fills the middle and the rest is left alone.
    EXPECT_TRUE(m_images.DrawInRect(0, cdc, "thumb", RECT{32, 0, 64, 32}, RECT{}));
    // The square at 4 to 12 doubles to 8 to 24 and, moved by 32, covers x 40 to 56. So 44 and 48
    // show its colour, while 33 and 36 keep the blue.
    EXPECT_EQ(GetPixel(dc, 33, 1), RGB(0, 0, 250));
    EXPECT_EQ(GetPixel(dc, 48, 16), RGB(200, 10, 20));
    EXPECT_EQ(GetPixel(dc, 44, 12), RGB(200, 10, 20));
    EXPECT_EQ(GetPixel(dc, 36, 16), RGB(0, 0, 250));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

} // namespace
