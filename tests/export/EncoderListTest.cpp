// The batch export's encoder list: its entries, their owned settings blobs
// and the descriptions their modules give.
#include "export/EncoderList.h"
#include "export/ModuleHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(EncoderList, EntriesFollowTheTableAndOwnTheirSettings)
{
    CEncoders* list = CEncoders::Instance();
    list->Fill();
    EXPECT_EQ(list->FindEncoder(45), nullptr);
    SEncoder* mpeg = list->FindEncoder(46);
    ASSERT_NE(mpeg, nullptr);
    EXPECT_STREQ(mpeg->enc_szName, "MPEG-2");
    EXPECT_EQ(mpeg->GetExtension(), "mpg");
    SEncoder* bmp = list->FindEncoder(35);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->enc_ulWriterFlags, 59u);

    uint8_t blob[40];
    std::memset(blob, 7, sizeof blob);
    SEncoder original;
    original.CopyIdentity(mpeg);
    original.SetSettings(blob, sizeof blob);
    SEncoder copy(original);
    ASSERT_NE(copy.enc_pSettings, original.enc_pSettings);
    EXPECT_EQ(copy.enc_ulSettingsSize, 40u);
    original.FreeSettings();
    EXPECT_EQ(std::memcmp(copy.enc_pSettings, blob, sizeof blob), 0) << "the copy keeps its own blob";
    EXPECT_FALSE(copy.Init(50, 0, true, "x", 0));
    EXPECT_EQ(copy.enc_lExportType, 46);
}

TEST(EncoderList, DescriptionsComeFromTheModulesElseTheEntrysExtension)
{
    SetModuleLibraryFolder(TEV_BINARY_DIR "/RegModule");
    CEncoders* list = CEncoders::Instance();
    list->Fill();
    std::string description, extension;
    EXPECT_EQ(CEncoders::GetEncoderDescription(list->FindEncoder(39), &description, &extension, 0), S_OK);
    EXPECT_EQ(extension, "avi");
    EXPECT_EQ(description.rfind("DV Export:", 0), 0u) << description;
    description.clear();
    extension.clear();
    SEncoder orphan;
    ASSERT_TRUE(orphan.Init(45, 0, false, "zqv", 0));
    EXPECT_EQ(CEncoders::GetEncoderDescription(&orphan, &description, &extension, 0), E_FAIL) << "no module";
    EXPECT_EQ(extension, "zqv") << "the entry's own extension";
    SetModuleLibraryFolder(nullptr);
}

} // namespace
