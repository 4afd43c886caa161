// The shipped decorations as the decoration pages see them: the catalogue
// of easyfx.ini with its tabs, names, minimum lengths and icons, the
// listed entries of decoration.ini, and each decoration laid over an object
// as one overlay picture with its transparency.
#include "ArrangementBuilder.h"
#include "ContentFixture.h"

#include "content/DecorationSet.h"
#include "editing/ObjectColors.h"
#include "effectpages/DecorationCatalogue.h"
#include "effectpages/Decorations.h"
#include "model/Queries.h"

#include <set>

namespace {

namespace fs = std::filesystem;

class Decorations : public ContentTest {
protected:
    std::string EasyFxIni() const { return (program / "Bitmaps" / kEasyFxIni).string(); }
};

TEST_F(Decorations, TheCatalogueShowsEachInItsTabWithItsNameIconAndLength)
{
    DecorationCatalogue catalogue(EasyFxIni());
    std::vector<std::string> captions;
    catalogue.LoadContentLists(captions, "Altre...");
    ASSERT_EQ(catalogue.Tabs().size(), size_t(DECORATION_TAB_COUNT));
    std::map<std::string, std::string> shown; // name -> tab caption
    for (size_t tab = 0; tab < catalogue.Tabs().size(); ++tab) {
        const auto& items = catalogue.Tabs()[tab];
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.back().path, DECORATION_LINK_PATH) << "every tab ends with the link";
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            SCOPED_TRACE(items[i].path);
            EXPECT_TRUE(fs::is_regular_file(items[i].path));
            EXPECT_TRUE(fs::is_regular_file(catalogue.GetContentIconPath(items[i], int(tab))));
            EXPECT_EQ(items[i].minimumDecorationLength, 2000);
            shown[items[i].name] = captions[tab];
        }
    }
    std::map<std::string, std::string> shipped;
    for (const DecorationLook& look : ShippedDecorations())
        shipped[look.name] = "";
    for (auto& [name, caption] : shown)
        EXPECT_TRUE(shipped.count(name)) << name;
    EXPECT_EQ(shown.size(), shipped.size()) << "each decoration once, by its own name";
    EXPECT_EQ(shown.at("Bordo arcobaleno"), "Cornici") << "a listed entry joins the tab its list names";
    EXPECT_EQ(shown.at("Raggio di sole"), "Luci");
    EXPECT_GE(shipped.size(), 20u);
    std::error_code error;
    EXPECT_TRUE(fs::is_regular_file(catalogue.GetContentIconPath({"", DECORATION_LINK_PATH}, 0), error));
}

TEST_F(Decorations, EachLaysOneOverlayWithItsTransparencyOverItsHost)
{
    DecorationCatalogue catalogue(EasyFxIni());
    std::vector<std::string> captions;
    catalogue.LoadContentLists(captions, "Altre...");
    int laid = 0;
    for (const auto& tab : catalogue.Tabs())
        for (const DecorationContentItem& item : tab) {
            if (item.path == DECORATION_LINK_PATH)
                continue;
            SCOPED_TRACE(item.path);
            ArrangementBuilder b(3);
            PlayListEntry* host = b.Add(2, 0, 480000, MF_PICTURE);
            ASSERT_TRUE(InsertDecorationFile(b.vip, host, item.path, 0, 240000, false));
            const std::vector<PlayListEntry*> members = FindObjectsWithLinkKey(b.vip, host->ple_LinkId);
            ASSERT_EQ(members.size(), 2u) << "the host and one overlay";
            PlayListEntry* overlay = members[0] == host ? members[1] : members[0];
            ASSERT_NE(overlay->ple_PI, nullptr);
            EXPECT_TRUE(fs::is_regular_file(fs::path(overlay->ple_PI->pi_DirName) / overlay->ple_PI->pi_FileName))
                << "its picture is found beside the file after the move";
            EXPECT_EQ(overlay->ple_VideoFXFlags[0] & OVERLAY_KINDS, OVERLAY_ALPHA);
            EXPECT_LE(overlay->ple_EndZeit, 240000);
            ++laid;
        }
    EXPECT_EQ(laid, int(ShippedDecorations().size()));
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

TEST_F(Decorations, EachPictureCoversItsPartAndLeavesTheMiddleToTheVideo)
{
    std::vector<std::string> args{"png"};
    for (const DecorationLook& look : ShippedDecorations())
        args.push_back(
            (Content() / kDecorationsFolder / look.folder / (std::string(look.stem) + "_alpha.png")).string());
    const tev::test::CommandResult r = tev::test::RunPythonScript("content/content_check.py", args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    int pictures = 0;
    for (std::string name, most, centre, size; lines >> name >> most >> centre >> size; ++pictures) {
        SCOPED_TRACE(name);
        EXPECT_GE(std::stoi(most.substr(4)), 128) << "it shows";
        EXPECT_LT(std::stoi(centre.substr(7)), 64) << "the video shows through its middle";
        EXPECT_EQ(size, "size=" + std::to_string(kDecorationWidth) + "x" + std::to_string(kDecorationHeight));
    }
    EXPECT_EQ(pictures, int(ShippedDecorations().size()));
}

} // namespace
