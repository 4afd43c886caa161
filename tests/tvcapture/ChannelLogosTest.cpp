// Channel logos cut from the atlas: which cells the scan reads, the built-in
// pictures and the named logos, a cell outside the bitmap, and the logo a
// channel gets by its name, by a name it contains or, on a satellite tuner,
// by its logo id.
#include "ChannelStoreFixture.h"

#include "pictures/DIB.h"
#include "pictures/DibToolkit.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCell = 8;

class ChannelLogosTest : public ChannelStoreFixture {
protected:
    // An atlas of columns x rows cells, each filled with a colour naming its
    // column and row, and the ini describing it; then a new store.
    void Atlas(int columns, int rows, const std::string& base, const std::vector<std::pair<std::string, int>>& cells,
               const std::vector<std::pair<std::string, std::string>>& names = {})
    {
        const std::filesystem::path folder = Root("prog/Bitmaps/Default");
        std::filesystem::create_directories(folder);
        tev::test::WriteBmp(folder / "dvblogo.bmp", columns * kCell, rows * kCell, [](int x, int y) {
            return uint32_t(x / kCell * 40 + 20) | uint32_t(y / kCell * 40 + 20) << 8 | 0x800000u;
        });
        std::string ini = "[Base]\n" + base;
        for (const auto& [key, value] : cells)
            ini += key + "=" + std::to_string(value) + "\n";
        for (const auto& [key, name] : names)
            ini += key + "sz=" + name + "\n";
        tev::test::WriteFileText(folder / "logo.ini", ini);
        Fresh();
    }
    // The atlas cell a logo picture was cut from, as "column,row"; "none" for no picture.
    static std::string CellOf(const CDIB* image)
    {
        if (!image || !image->GetHeader())
            return "none";
        EXPECT_EQ(image->GetWidth(), kCell);
        EXPECT_EQ(image->GetHeight(), kCell);
        const BYTE* pixel = DibRowAddress(image->GetHeader(), image->GetBits(), kCell / 2) + kCell / 2 * 3;
        return std::to_string((pixel[2] - 20) / 40) + "," + std::to_string((pixel[1] - 20) / 40);
    }
    std::string LogoOf(const char* name, uint32_t flags = 0, int32_t logoId = -1)
    {
        CHANNEL_LIST_ENTRY* entry = Add(CHANNEL_ENTRY_CHANNEL, name, ++m_number, nullptr, flags);
        if (logoId >= 0)
            entry->logoId = logoId;
        return CellOf(store->GetChannelLogo(entry));
    }
    int m_number = 0;
};

TEST_F(ChannelLogosTest, TheScanEndsAtTheLastLineOfTheLastColumnAndALaterThirdPictureWins)
{
    EXPECT_EQ(LogoOf("Rai 1"), "none") << "no atlas: no pictures";
    Atlas(
        2, 3, "CountX=2\nCountY=3\nLastLine=1\nDimX=8\nDimY=8\n",
        {{"ChannelID0000", 1}, {"ChannelID0001", 2}, {"ChannelID0002", 3}, {"ChannelID0100", 4}, {"ChannelID0101", 20}},
        {{"ChannelID0101", "Never"}});
    EXPECT_TRUE(store->Logos().empty()) << "(1,1) lies past the last line";
    EXPECT_EQ(LogoOf("Rai 1"), "0,0") << "the TV picture";
    EXPECT_EQ(LogoOf("Radio", CHANNEL_FLAG_RADIO), "0,1") << "the radio picture";
    EXPECT_EQ(LogoOf("Third", 0, CHANNEL_LOGO_THIRD), "1,0") << "value 4 after 3";
    EXPECT_EQ(LogoOf("Never"), "0,0");
}

TEST_F(ChannelLogosTest, NamedLogosGoByNameByTheLongestContainedNameOrOnSatelliteByValue)
{
    Atlas(3, 2, "CountX=4\nCountY=2\nLastLine=2\nDimX=8\nDimY=8\n",
          {{"ChannelID0000", 1},
           {"ChannelID0001", 2},
           {"ChannelID0100", 11},
           {"ChannelID0101", 12},
           {"ChannelID0200", 13},
           {"ChannelID0201", 15},
           {"ChannelID0300", 14}},
          {{"ChannelID0100", "NEWS"},
           {"ChannelID0101", "News 24"},
           {"ChannelID0200", "Rai 1"},
           {"ChannelID0300", "Fuori"},
           {"ChannelID0201", std::string(150, 'x')}});
    std::vector<std::pair<int, std::string>> logos;
    for (const DVB_LOGO& logo : store->Logos())
        logos.emplace_back(logo.value, logo.name);
    EXPECT_EQ(logos, (std::vector<std::pair<int, std::string>>{
                         {11, "NEWS"}, {12, "News 24"}, {13, "Rai 1"}, {15, std::string(99, 'x')}}))
        << "the cell outside the bitmap is skipped, names end after 99 characters";

    EXPECT_EQ(LogoOf("News 24 HD"), "1,1") << "the longer of two contained names";
    EXPECT_EQ(LogoOf("rai 1"), "2,0") << "the name, in any case";
    EXPECT_EQ(store->EntryAt(store->EntryCount() - 1)->logoId, 13) << "assigned when added";
    CHANNEL_LIST_ENTRY* bouquet = Add(CHANNEL_ENTRY_BOUQUET, "Rai 1", 0, nullptr);
    bouquet->logoId = 13;
    EXPECT_FALSE(store->AssignChannelLogo(bouquet));
    EXPECT_EQ(bouquet->logoId, 0) << "no logo but for channels";
    CHANNEL_LIST_ENTRY* unnamed = Add(CHANNEL_ENTRY_CHANNEL, "Nessuno", 77, nullptr, CHANNEL_FLAG_RADIO);
    EXPECT_FALSE(store->AssignChannelLogo(unnamed));
    EXPECT_EQ(unnamed->logoId, CHANNEL_LOGO_RADIO);
    EXPECT_TRUE(store->AssignChannelLogo(store->EntryAt(1)));
    EXPECT_EQ(LogoOf("Radio Zeta", CHANNEL_FLAG_RADIO), "0,1") << "a radio channel without a logo";
    EXPECT_EQ(LogoOf("NEWS Radio", CHANNEL_FLAG_RADIO), "0,1") << "radio channels match names only whole";
    EXPECT_EQ(LogoOf("Fuori"), "0,0");
    EXPECT_EQ(LogoOf("Altro", 0, 12), "0,0") << "an id alone names no logo";
    {
        RecorderStandIn recorder;
        recorder.network = 2;
        EXPECT_EQ(LogoOf("Altro", 0, 12), "1,1") << "on a satellite tuner it does";
    }

    // A channel stored with an unresolved id gets its logo when the store loads.
    CHANNEL_LIST_ENTRY* stored = Add(CHANNEL_ENTRY_CHANNEL, "News 24", 99, nullptr);
    stored->logoId = 5;
    Reopen();
    EXPECT_EQ(store->EntryAt(store->EntryCount() - 1)->logoId, 12);
}

} // namespace
