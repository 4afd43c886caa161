// Disc and camera layouts over real folder trees: the classification, the
// folder found, the items with their names and sizes, and hostile or broken
// media that must list nothing and end.
#include "explorer/library/VideoDiscScanner.h"
#include "core/StringTable.h"
#include "online/XmlQuery.h"
#include "shell/OnlineServices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tev::test::TempDir;

namespace {

// The file holds exactly `size` bytes, so the sizes a scanner reports can be predicted. The
// temporary stream closes at the end of its statement, so the data is on disk before a scanner
// looks.
void Write(const std::string& path, size_t size)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'v');
}

void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The online services' XML queries, which the camera profile is read with,
// for the length of a test.
struct XmlQueries {
    XmlQueries()
    {
        GetOnlineServices().PrepareXmlDocument = &PrepareXmlDocument;
        GetOnlineServices().GetXPathText = [](const xmldom::Document& document, const xmldom::Node& node,
                                              const std::string& xpath, const std::string& defaultText) {
            return GetXPathText(document, node, xpath, defaultText);
        };
    }
    // Sets null, not the earlier values, so a second object alive at the same time would lose its
    // queries when the first one goes.
    ~XmlQueries()
    {
        GetOnlineServices().PrepareXmlDocument = nullptr;
        GetOnlineServices().GetXPathText = nullptr;
    }
};

// A disc's root: AUDIO_TS and VIDEO_TS with one title set in three parts.
void MakeDvd(const TempDir& root)
{
    fs::create_directories(root / "AUDIO_TS");
    Write(root / "VIDEO_TS/VIDEO_TS.IFO", 5);
    // Not one of the parts: the title's size is 100 + 200 + 300 = 600, without these 10 bytes.
    Write(root / "VIDEO_TS/VTS_01_0.VOB", 10);
    Write(root / "VIDEO_TS/VTS_01_1.VOB", 100);
    Write(root / "VIDEO_TS/VTS_01_2.VOB", 200);
    Write(root / "VIDEO_TS/VTS_01_3.VOB", 300);
}

struct Item {
    std::string name;
    std::string path;
    uint64_t size;
};

// Walks the scanner from GetFirst to the null that ends the listing. The caller owns each result,
// and reset deletes the previous one only after GetNext has returned, so the values wanted are
// copied into an Item first.
std::vector<Item> Items(IScanner& scanner)
{
    std::vector<Item> items;
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext())) {
        auto* file = dynamic_cast<IFileResultBase*>(item.get());
        uint64_t size = 0;
        EXPECT_TRUE(file->GetSize(size));
        items.push_back({item->GetName(), file->GetPath(), size});
    }
    return items;
}

// Taken from the string table so that the expected names follow the program's texts. In an item's
// name it stands between a blank and the number.
std::string Film() { return StringTableText(8380); }

TEST(VideoDisc, LayoutsClassifyWithTheFolderThatHoldsThem)
{
    TempDir dvd, copy, card, loose, camera, plain;
    MakeDvd(dvd);
    MakeDvd(copy);
    // One file beside the disc folders is enough to turn the same tree from a disc into a plain
    // folder that contains one.
    Write(copy / "cover.jpg", 3);
    Write(card / "PRIVATE/AVCHD/BDMV/STREAM/00000.MTS", 7);
    Write(card / "PRIVATE/AVCHD/BDMV/STREAM/00001.MTS", 9);
    // A STREAM folder that lies in no BDMV folder is not taken for a camera card.
    Write(loose / "clips/STREAM/00000.MTS", 7);
    WriteText(camera / "BPAV/MEDIAPRO.XML", "<MediaProfile/>");
    Write(plain / "holiday/clip.avi", 4);
    const struct {
        const TempDir& root;
        VideoFolderKind kind;
        std::string folder;
        bool disc;
    } cases[] = {
        {dvd, DvdVideo, dvd / "VIDEO_TS/", true},
        {copy, DvdInPlainFolder, copy / "VIDEO_TS/", false},
        {card, Avchd, card / "PRIVATE/AVCHD/BDMV/STREAM/", true},
        {loose, NoVideoFolder, loose.Path().string(), false},
        {camera, CameraProfileFolder, camera / "BPAV/", true},
        {plain, NoVideoFolder, plain.Path().string(), false},
    };
    // For a known layout `folder` comes back as the inner folder with a trailing slash. For
    // NoVideoFolder it is the path passed in, without one.
    for (const auto& c : cases) {
        std::string folder, discFolder;
        EXPECT_EQ(ClassifyVideoFolder(c.root.Path().string(), folder), c.kind) << c.folder;
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(IsVideoDiscFolder(c.root.Path().string(), discFolder), c.disc) << c.folder;
    }
}

TEST(VideoDisc, ATitleSetIsOneItemOfItsPartsListedAgainOnEachStart)
{
    TempDir dvd;
    MakeDvd(dvd);
    CExplorerV3DVDScanner scanner(dvd.Path().string());
    const std::vector<Item> items = Items(scanner);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, " " + Film() + " 01");
    // The item stands for the whole set but has the path of part 1; the other parts are reached
    // through GetPartFiles.
    EXPECT_EQ(items[0].path, dvd / "VIDEO_TS/VTS_01_1.VOB");
    EXPECT_EQ(items[0].size, 600u);
    // The listing above ran to its end, so this shows that GetFirst starts over and does not
    // continue.
    std::unique_ptr<IScannerResult> again(scanner.GetFirst());
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), items[0].name.c_str());
    auto* element = static_cast<CExplorerV3DVDScannerElement*>(again.get());
    EXPECT_EQ(element->GetPartFiles().size(), 3u);
}

TEST(VideoDisc, AnAvchdCardListsItsClipsByNumber)
{
    TempDir card;
    Write(card / "PRIVATE/AVCHD/BDMV/STREAM/00000.MTS", 7);
    Write(card / "PRIVATE/AVCHD/BDMV/STREAM/00012.M2TS", 9);
    CExplorerV3DVDScanner scanner(card.Path().string());
    std::vector<std::string> names;
    for (const Item& item : Items(scanner))
        names.push_back(item.name);
    // Sorted because the test makes no demand on the order in which the clips are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{" " + Film() + " 00000", " " + Film() + " 00012"}));
}

TEST(VideoDisc, ACameraProfileNamesOnlyItsOwnExistingMp4Clips)
{
    TempDir camera, outside;
    Write(camera / "BPAV/CLPR/clip.MP4", 11);
    Write(camera / "BPAV/CLPR/other.MXF", 11);
    Write(camera / "secret.MP4", 5);
    // Of six components one is listed. The others have another type, no location, no file behind
    // them, a path that climbs out of BPAV, or an absolute path.
    WriteText(camera / "BPAV/MEDIAPRO.XML", R"(<?xml version="1.0"?>
<MediaProfile xmlns="urn:example:mediaprofile"><Contents><Material>
<Component uri="./CLPR/clip.MP4" type="MP4"/>
<Component uri="./CLPR/other.MXF" type="MXF"/>
<Component uri="" type="MP4"/>
<Component uri="./CLPR/missing.MP4" type="MP4"/>
<Component uri="../secret.MP4" type="MP4"/>
<Component uri="/etc/hostname" type="MP4"/>
</Material></Contents></MediaProfile>)");
    {
        // Runs before XmlQueries exists, while the query functions are still unset. The same
        // folder yields its clip below once they are there.
        CExplorerV3DVDScanner unread(camera.Path().string());
        EXPECT_TRUE(Items(unread).empty()) << "without the online services' XML queries no profile is read";
    }
    const XmlQueries queries;
    CExplorerV3DVDScanner scanner(camera.Path().string());
    const std::vector<Item> items = Items(scanner);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "clip.MP4");
    EXPECT_EQ(items[0].path, camera / "BPAV/CLPR/clip.MP4");
    EXPECT_EQ(items[0].size, 11u);
}

TEST(VideoDisc, BrokenProfilesAndLinkLoopsListNothing)
{
    const XmlQueries queries;
    TempDir camera, loop;
    Write(camera / "BPAV/CLPR/clip.MP4", 11);
    WriteText(camera / "BPAV/MEDIAPRO.XML",
              R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]><x>&e;</x>)");
    CExplorerV3DVDScanner broken(camera.Path().string());
    // The profile pulls in a file through an external entity. The scanner must yield nothing,
    // though a real clip lies in the folder.
    EXPECT_EQ(broken.GetFirst(), nullptr);
    // Cut off in the middle of an attribute. The same scanner is asked again, so GetFirst has to
    // cope with the file as it is now.
    WriteText(camera / "BPAV/MEDIAPRO.XML", "<MediaProfile><Component uri=");
    EXPECT_EQ(broken.GetFirst(), nullptr);

    fs::create_directories(loop / "BDMV");
    // Both links lead back to the root, so PRIVATE/PRIVATE/BDMV/again and so on never ends. The
    // search has to stop by itself and find no layout.
    fs::create_directory_symlink(loop.Path(), loop / "BDMV/again");
    fs::create_directory_symlink(loop.Path(), loop / "PRIVATE");
    std::string folder;
    EXPECT_EQ(ClassifyVideoFolder(loop.Path().string(), folder), NoVideoFolder);
    CExplorerV3DVDScanner scanner(loop.Path().string());
    EXPECT_EQ(scanner.GetFirst(), nullptr);
}

} // namespace
