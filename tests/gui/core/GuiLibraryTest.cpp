// The library's process-wide objects and its bitmap rectangle helpers.
#include "gui/core/ControlTemplate.h"
#include "gui/core/DIBList.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SkinIni.h"
#include "gui/core/StringAndIntTable.h"
#include "gui/core/Timers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(GuiLibraryObjects, LiveFromStartUpAndGoTogether)
{
    EXPECT_NE(GetStringAndIntTable(), nullptr);
    EXPECT_NE(GetDIBList(), nullptr);
    EXPECT_NE(CZQTimerObject::GetInstance(), nullptr);
    EXPECT_EQ(GetIniCacheLimit(), 0x80000u);
    ReleaseGuiLibraryObjects();
    EXPECT_EQ(GetStringAndIntTable(), nullptr);
    EXPECT_EQ(GetDIBList(), nullptr);
    EXPECT_EQ(CZQTimerObject::GetInstance(), nullptr);
    EXPECT_EQ(GetControlTemplate("/tmp/", "anything.ini"), nullptr) << "no template list after shutdown";
    CreateGuiLibraryObjects();
    EXPECT_NE(GetStringAndIntTable(), nullptr);
    EXPECT_NE(CZQTimerObject::GetInstance(), nullptr);
}

TEST(GuiLibraryObjects, RectanglesInsideABitmap)
{
    CZQ_DIB dib;
    dib.Create(10, 8, 24, 0);
    struct Case {
        RECT r;
        bool inside;
    } cases[] = {{{0, 0, 10, 8}, true},  {{2, 2, 3, 3}, true},   {{-1, 0, 5, 5}, false},
                 {{0, 0, 11, 8}, false}, {{0, 0, 10, 9}, false}, {{5, 5, 5, 6}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsRectInsideDib(&dib, &c.r), c.inside) << c.r.left << "," << c.r.top << "," << c.r.right;
    EXPECT_FALSE(IsRectInsideDib(nullptr, &cases[0].r));
    RECT dst{1, 1, 1, 1};
    EXPECT_FALSE(FitRectToDib(&dst, &dib, &cases[2].r));
    EXPECT_EQ(dst.right, 1) << "unchanged";
    EXPECT_TRUE(FitRectToDib(&dst, &dib, &cases[1].r));
    EXPECT_EQ(dst.right, 3);
}

// One shared entry per template file, whatever the letter case of the
// request; a file that cannot be loaded leaves no entry behind.
TEST(GuiLibraryObjects, ControlTemplatesAreSharedPerFileAndRemovedOnce)
{
    tev::test::TempDir dir;
    tev::test::WriteFileText(dir / "templates.ini", "[general]\n[Plain]\nclass=CZQ_Static\n");
    tev::test::WriteFileText(dir / "broken.ini", "[general]\ndibStandard=missing.bmp\n");
    const std::string folder = dir.Path().string() + "/";
    CZQControlTemplateCacheEntry* file = GetControlTemplate(folder.c_str(), "templates.ini");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetControlTemplate(folder.c_str(), "Templates.INI"), file);
    EXPECT_EQ(GetControlTemplate(folder.c_str(), "broken.ini"), nullptr) << "a named state bitmap is missing";
    EXPECT_EQ(GetControlTemplate(folder.c_str(), "absent.ini"), nullptr);
    EXPECT_FALSE(RemoveControlTemplate(nullptr));
    CZQControlTemplateCacheEntry stranger;
    EXPECT_FALSE(RemoveControlTemplate(&stranger)) << "not one of the cached templates";
    EXPECT_TRUE(RemoveControlTemplate(file));
    CZQControlTemplateCacheEntry* again = GetControlTemplate(folder.c_str(), "templates.ini");
    ASSERT_NE(again, nullptr) << "loaded afresh after its removal";
    EXPECT_TRUE(RemoveControlTemplate(again));
    EXPECT_FALSE(RemoveControlTemplate(again)) << "removed once only";
}

} // namespace
