// The decoration catalogue built from fixture folders: tabs, names and
// lengths, listed entries, and decoration.ini paths that try to leave
// their folder.
#include "ModelFixture.h"

#include "core/SpecialFolders.h"
#include "effectpages/DecorationCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

class Catalogue : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        root = temp.Path() / "content";
        Write("A/Sun.cfx", "");
        // The upper case extension must be recognised like the lower case one, while notes.txt
        // must not turn up in any list.
        Write("A/Moon.TFX", "");
        Write("A/notes.txt", "");
        Write("A/translation.ini", "[Sun]\nmin_length=4\n[Moon]\nname=Full moon\nmin_length=3\nmin_length_dec=800\n");
        Write("B/Star.cfx", "");
        Write("translation.ini", "[A]\nname=Sky\n");
        Write("extra/sub/Sun.cfx", "");
        Write("outside.cfx", "");
        fs::create_directories(root / "C");
        easyfx = (temp.Path() / "easyfx.ini").string();
    }
    void Write(const std::string& name, const std::string& text)
    {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    }
    std::string Folder(const char* name) { return (root / name).string(); }
    // The first folder key is empty on purpose and the third names two folders split by a bar. The
    // tabs keep the key's number, so A and B fill the tab at index 2, whereas GetContentFolder
    // skips the empty key and answers index 0 with C.
    void WriteEasyfx(const std::string& add)
    {
        std::ofstream(easyfx) << "[easyfx]\nfun_content_dir_1=\nfun_content_dir_2=" << Folder("C")
                              << "\nfun_content_dir_3=" << Folder("A") << "|" << Folder("B")
                              << "\nfun_content_add=" << add << "\n";
    }
    std::vector<std::string> Names(const DecorationCatalogue& catalogue, size_t tab)
    {
        std::vector<std::string> names;
        for (const auto& item : catalogue.Tabs()[tab])
            names.push_back(item.name);
        return names;
    }

    fs::path root;
    std::string easyfx;
};

TEST_F(Catalogue, TabsListScannedFilesThenListedOnesThenTheLink)
{
    // Section none names no path and would land in the tab at index 2; the size check of that tab
    // shows that it is left out.
    Write("extra/decoration.ini",
          "[one]\npath=sub\\Sun.cfx\ndecorate_section=9\n[none]\ndecorate_section=3\n"
          "[gone]\npath=sub\\Rain.cfx\n");
    // The folder list is split at commas. Its empty item and folder B, which has no
    // decoration.ini, must not stop the loading.
    WriteEasyfx(Folder("extra") + ",," + Folder("B"));
    DecorationCatalogue catalogue(easyfx);
    std::vector<std::string> captions(8);
    captions[0] = "From layout";
    catalogue.LoadContentLists(captions, "Altre...");
    ASSERT_EQ(catalogue.Tabs().size(), 8u);
    // The link closes each tab, even one without files, which is why the sort below can leave the
    // last two entries, Star and the link, in place.
    for (const auto& tab : catalogue.Tabs())
        EXPECT_EQ(tab.back().path, DECORATION_LINK_PATH);
    // A caption that is already set is kept, and an empty one is filled with the translated name
    // of the tab's first folder, here A, called Sky.
    EXPECT_EQ(captions[0], "From layout");
    EXPECT_EQ(captions[2], "Sky");
    auto tab3 = Names(catalogue, 2);
    ASSERT_EQ(tab3.size(), 4u);
    std::sort(tab3.begin(), tab3.end() - 2); // A's files come in the file system's order
    EXPECT_EQ(tab3, (std::vector<std::string>{"Full moon", "Sun", "Star", "Altre..."}));
    std::map<std::string, std::pair<int32_t, int32_t>> lengths;
    for (const auto& item : catalogue.Tabs()[2])
        lengths[item.name] = {item.minimumObjectLength, item.minimumDecorationLength};
    // The scan takes the 4 from Sun's section although that section has no name; 500 is the
    // decoration length when none is given.
    EXPECT_EQ(lengths["Sun"], std::make_pair(4, 500));
    EXPECT_EQ(lengths["Full moon"], std::make_pair(3, 800));
    EXPECT_EQ(lengths["Star"], std::make_pair(-1, 500));
    // Tab 9 is tab 2; the listed Sun has no name in translation.ini, so no length either.
    ASSERT_EQ(catalogue.Tabs()[1].size(), 2u);
    const DecorationContentItem& listed = catalogue.Tabs()[1][0];
    EXPECT_TRUE(listed.listed);
    EXPECT_EQ(listed.name, "Sun");
    EXPECT_EQ(listed.minimumObjectLength, -1);
    EXPECT_EQ(fs::canonical(listed.path), fs::canonical(root / "extra/sub/Sun.cfx"));
    // Empty keys are not counted: tab 0's folder is the second key's.
    EXPECT_EQ(catalogue.GetContentFolder(0), Folder("C"));
    EXPECT_EQ(catalogue.GetContentFolder(5), "");
    EXPECT_EQ(catalogue.GetContentIconPath(listed, 0), Folder("C") + "/icons/Sun.jpg");
    // A scanned entry takes its icon from the folder it was found in: Star is the third entry and
    // lies in B, not in the tab's first folder A. The listed entry above takes its icon from the
    // folder of the tab index passed in.
    EXPECT_EQ(catalogue.GetContentIconPath(catalogue.Tabs()[2][2], 2), Folder("B") + "/icons/Star.jpg");
}

TEST_F(Catalogue, ListedPathsStayInsideTheirFolder)
{
    // One link leads to a file outside the folder and the other to the whole root, so both paths
    // look harmless as text and only resolving them shows where they end.
    fs::create_symlink(root / "outside.cfx", root / "extra" / "link.cfx");
    fs::create_symlink(root, root / "extra" / "up");
    // The 200 section names come to 4890 characters, more than twice 2048, so the good section is
    // only found if the list of names is read whole.
    std::string ini;
    // Enough sections before the good one to outgrow a list of 2048 bytes.
    for (int n = 0; n < 200; ++n)
        ini += "[filler section number " + std::to_string(n) + "]\npath=\n";
    // These paths all lead to the existing outside.cfx, so a refusal cannot be put down to a
    // missing file.
    for (const char* bad : {"..\\outside.cfx", "sub/../../outside.cfx", "link.cfx", "up\\outside.cfx"})
        ini += std::string("[bad ") + bad + "]\npath=" + bad + "\n";
    ini += "[absolute]\npath=" + (root / "outside.cfx").string() + "\n";
    ini += "[good]\npath=sub/Sun.cfx\ndecorate_section=4\n";
    Write("extra/decoration.ini", ini);
    DecorationCatalogue catalogue(easyfx);
    ASSERT_TRUE(catalogue.LoadDecorationList(Folder("extra")));
    size_t entries = 0;
    for (const auto& tab : catalogue.Tabs())
        entries += tab.size();
    // LoadDecorationList alone adds no link entries, so the single entry is the good one. Its
    // decorate_section of 4 counts from one and gives index 3.
    EXPECT_EQ(entries, 1u);
    ASSERT_GE(catalogue.Tabs().size(), 4u);
    ASSERT_EQ(catalogue.Tabs()[3].size(), 1u);
    EXPECT_EQ(fs::canonical(catalogue.Tabs()[3][0].path), fs::canonical(root / "extra/sub/Sun.cfx"));
    EXPECT_FALSE(catalogue.LoadDecorationList(Folder("B")));
}

TEST_F(Catalogue, TranslatedNamesNeedTheirSection)
{
    // The lengths start at the values that stand for nothing asked. Sun's section has no name, so
    // its min_length of 4 is not taken over and -1 remains; Moon's has one, and both values are
    // replaced.
    int32_t objectLength = -1, decorationLength = 500;
    EXPECT_EQ(GetTranslatedName("Plain"), "Plain");
    EXPECT_EQ(GetTranslatedName(Folder("A") + "/Sun.cfx", &objectLength, &decorationLength), "Sun");
    EXPECT_EQ(objectLength, -1);
    EXPECT_EQ(GetTranslatedName(Folder("A") + "\\Moon.TFX", &objectLength, &decorationLength), "Full moon");
    EXPECT_EQ(std::make_pair(objectLength, decorationLength), std::make_pair(3, 800));
    // A path ending in a slash names the folder, so the translation comes from the file in its
    // parent.
    EXPECT_EQ(GetTranslatedName(Folder("A") + "/"), "Sky");
}

TEST_F(Catalogue, AnEntryAskingALengthOutOfRangeIsNotOffered)
{
    // The last accepted values are 5592 and 5592000, each tested with its next neighbour. A
    // written -1 is refused, although -1 is also what an entry without a length holds, and
    // 99999999999 does not fit into 32 bits.
    const struct {
        const char* key;
        const char* value;
        bool offered;
    } cases[] = {
        {"min_length", "5592", true},        {"min_length", "5593", false},
        {"min_length", "-1", false},         {"min_length", "99999999999", false},
        {"min_length_dec", "5592000", true}, {"min_length_dec", "5592001", false},
        {"min_length_dec", "-500", false},   {"min_length_dec", "2147483647", false},
    };
    WriteEasyfx(Folder("extra"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Scanned beside a sound file, and listed into the first tab, named
        // by that tab's folder.
        Write("A/translation.ini",
              std::string("[Sun]\nname=Sun\n") + c.key + "=" + c.value + "\n[Moon]\nname=Full moon\nmin_length=3\n");
        // Folder C belongs to index 0 because the empty first key is not counted, so its
        // translation names the entry listed with decorate_section 1.
        Write("C/translation.ini", std::string("[Sun]\nname=Listed sun\n") + c.key + "=" + c.value + "\n");
        Write("extra/decoration.ini", "[one]\npath=sub/Sun.cfx\ndecorate_section=1\n");
        DecorationCatalogue catalogue(easyfx);
        std::vector<std::string> captions;
        catalogue.LoadContentLists(captions, "Altre...");
        using Names_ = std::vector<std::string>;
        auto scanned = Names(catalogue, 2);
        std::sort(scanned.begin(), scanned.end() - 2);
        // A bad length removes only its own entry; Full moon from the same translation.ini stays.
        EXPECT_EQ(scanned, (c.offered ? Names_{"Full moon", "Sun", "Star", "Altre..."}
                                      : Names_{"Full moon", "Star", "Altre..."}));
        EXPECT_EQ(Names(catalogue, 0), (c.offered ? Names_{"Listed sun", "Altre..."} : Names_{"Altre..."}));
    }
}

TEST_F(Catalogue, AFolderInTheSkinIsFoundWhateverTheCaseOfItsFirstWord)
{
    const std::string upper = ResolveContentPath("Bitmaps/easyfx");
    const std::string lower = ResolveContentPath("bitmaps/easyfx");
    ASSERT_GE(upper.size(), 14u);
    // Both relative paths have 14 characters. Cutting them off leaves the base folder, which must
    // be the same for either spelling.
    EXPECT_EQ(lower.substr(0, lower.size() - 14), upper.substr(0, upper.size() - 14));
    EXPECT_NE(lower, GetContentFilePath("bitmaps/easyfx", 0));
    // A first word that the skin does not know falls back to the content path.
    EXPECT_EQ(ResolveContentPath("Mine/easyfx"), GetContentFilePath("Mine/easyfx", 0));
}

TEST_F(Catalogue, MissingSettingsFileGivesNoTabs)
{
    // No settings file was written at this path, and without one not even the tabs holding just
    // the link are made.
    DecorationCatalogue catalogue(easyfx);
    std::vector<std::string> captions;
    catalogue.LoadContentLists(captions, "Altre...");
    EXPECT_TRUE(catalogue.Tabs().empty());
}
