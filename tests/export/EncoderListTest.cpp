// The batch export's encoder list: its entries, their owned settings blobs
// and the descriptions their modules give.
#include "export/EncoderList.h"
#include "export/ModuleHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include "TestSupport.h"

namespace {

// Checks the list of export types row by row, then the deep copy of settings. Order counts,
// because the entries are walked in step with the expected table, and FindEncoder must return a
// pointer to the list's own entry, not to a copy. An unlisted type gives null. The copied entry
// must hold a separate blob, since the original frees its own before the comparison, and a refused
// Init must leave the entry's type as it was.
TEST(EncoderList, EntriesFollowTheTableAndOwnTheirSettings)
{
    struct Row {
        int32_t type;
        const char* name;
        const char* extension;
        uint32_t writerFlags;
    };
    const Row rows[] = {
        {35, "BMP Bitmap", "bmp", 59},
        {37, "JPG Bitmap", "jpg", 60},
        {38, "AVI Video", "avi", 0},
        {39, "DV-AVI", "avi", 0},
        {40, "Non compresso (AVI)", "avi", 0},
        {41, "Quicktime Movie", "mov", 0},
        {42, "Windows Media", "wmv", 0},
        {43, "Real Media", "rm", 0},
        {44, "Orvex Video", "zqv", 0},
        {46, "MPEG-2", "mpg", 0},
        {58, "MPEG-4", "mp4", 0},
    };
    CEncoders* list = CEncoders::Instance();
    list->Fill();
    list->Fill(); // a second fill replaces the list
    ASSERT_EQ(list->Entries().size(), std::size(rows));
    auto entry = list->Entries().begin();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(entry->enc_lExportType, row.type);
        EXPECT_STREQ(entry->enc_szName, row.name);
        EXPECT_EQ(entry->GetExtension(), row.extension);
        EXPECT_EQ(entry->enc_ulWriterFlags, row.writerFlags);
        EXPECT_EQ(entry->enc_pSettings, nullptr);
        EXPECT_EQ(list->FindEncoder(row.type), &*entry);
        ++entry;
    }
    EXPECT_EQ(list->FindEncoder(45), nullptr);
    SEncoder* mpeg = list->FindEncoder(46);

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

// The description needs the module library folder, which is set first and reset at the end because
// it is global.
TEST(EncoderList, DescriptionsComeFromTheModulesElseTheEntrysExtension)
{
    SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    CEncoders* list = CEncoders::Instance();
    list->Fill();
    std::string description, extension;
    EXPECT_EQ(CEncoders::GetEncoderDescription(list->FindEncoder(39), &description, &extension, 0), S_OK);
    EXPECT_EQ(extension, "avi");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(description.rfind("DV Export:", 0), 0u) << description;
    // Emptied so that the "avi" of the first call cannot pass for a result of the second.
    description.clear();
    extension.clear();
    SEncoder orphan;
    // An entry built by hand with type 45, which the list does not contain. The description fails,
    // yet the extension is still filled in from the entry.
    ASSERT_TRUE(orphan.Init(45, 0, false, "zqv", 0));
    EXPECT_EQ(CEncoders::GetEncoderDescription(&orphan, &description, &extension, 0), E_FAIL) << "no module";
    EXPECT_EQ(extension, "zqv") << "the entry's own extension";
    SetModuleLibraryFolder(nullptr);
}

} // namespace
