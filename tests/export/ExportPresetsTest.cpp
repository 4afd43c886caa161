// Export presets in a temporary preset tree: listing, applying, saving,
// deleting and looking up by name; and the easy configuration that applies
// them with the remembered settings.
#include "ConfigTestFixture.h"

#include "core/HeadlessUiSink.h"
#include "export/DvExport.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportPresets.h"
#include "platform/user/FileDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// the function returns.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Builds the content of a DV preset file: the raw bytes of one status record, 12 bytes long, in
// which only the flags differ between the tests.
std::string DvBlob(uint32_t flags)
{
    const DvStatusRecord record{8, 12, flags};
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The cast is unchecked, so the module must come from CreateDvExportModule.
uint32_t FlagsOf(IZQVideoExport* module) { return static_cast<C1394Export*>(module)->DvFlags(); }

// Gives each test the DV preset folder for target 0, already created, with a path that ends in a
// slash so that file names can be appended directly.
class ExportPresetsTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, so the preset folder is asked for only once the installed
        // program tree is set up.
        InstalledProgramTest::SetUp();
        folder = CExportPresets::GetPresetFolder(EXPORT_KIND_DV, 0);
        fs::create_directories(folder);
    }
    std::string folder;
};

TEST_F(ExportPresetsTest, FolderNamesFollowKindAndTarget)
{
    EXPECT_EQ(CExportPresets::GetPresetFolderName(4, 27), "MPEG-DVD/");
    EXPECT_EQ(CExportPresets::GetPresetFolderName(4, 0), "MPEG/");
    // A target without a name is written in hexadecimal: 200 becomes 0xc8. Target 0 adds no suffix
    // at all, and a kind without a name is written the same way as such a target.
    EXPECT_EQ(CExportPresets::GetPresetFolderName(4, 200), "MPEG-0xc8/");
    EXPECT_EQ(CExportPresets::GetPresetFolderName(0x4000000, 0), "Still/");
    EXPECT_EQ(CExportPresets::GetPresetFolderName(0x77, 92), "0x77-WebDVD/");
    EXPECT_NE(folder.find("/Default/Presets/DvAvi/"), std::string::npos) << folder;
}

TEST_F(ExportPresetsTest, FactoryPresetsComeFirstAndOnlyWritableUserPresetsAreDeleted)
{
    // The extension decides the group: .prs files are factory presets and .pru files are the
    // user's. The ini file gives "a" its shown name, while the others are listed by their file
    // name without the extension.
    WriteBytes(folder + "a.prs", DvBlob(DV_NTSC));
    WriteBytes(folder + "b.pru", DvBlob(DV_WIDE));
    WriteBytes(folder + "c.pru", DvBlob(0));
    fs::permissions(folder + "c.pru", fs::perms::owner_read);
    std::ofstream(folder + "translation.ini") << "[a]\nname=Camcorder NTSC\n";
    CExportPresets presets;
    ASSERT_EQ(presets.Init(EXPORT_KIND_DV, 0, 0), S_OK);
    ASSERT_EQ(presets.GetCount(), 3);
    SExportPresetData first{};
    ASSERT_EQ(presets.GetPresetRecord(0, &first, 0), S_OK);
    EXPECT_STREQ(first.epd_szName, "Camcorder NTSC");
    EXPECT_EQ(first.epd_ulFlags, PRESET_FACTORY);
    // Collected by name, because the order of the two user presets after the factory one is not
    // part of what is checked.
    std::map<std::string, uint32_t> flags;
    int readOnly = -1;
    for (int i = 1; i < 3; ++i) {
        SExportPresetData r{};
        ASSERT_EQ(presets.GetPresetRecord(i, &r, 0), S_OK);
        flags[r.epd_szName] = r.epd_ulFlags;
        if (std::string(r.epd_szName) == "c")
            readOnly = i;
    }
    EXPECT_EQ(flags["b"], 0u);
    // Root can write the file whatever its mode says, so the flag has to follow the permission
    // bits and not an attempt to open the file.
    EXPECT_EQ(flags["c"], PRESET_READ_ONLY) << "for root too";
    EXPECT_EQ(presets.DeletePreset(readOnly), E_FAIL);
    EXPECT_TRUE(fs::exists(folder + "c.pru"));
    EXPECT_EQ(presets.DeletePreset(0), E_FAIL) << "a factory preset stays";
    // The first record is "Camcorder NTSC", so this gives 1. The user presets hold the indexes 1
    // and 2, and 3 - b is the other one: if index 1 turns out to be "c", "b" is at 2.
    const int b = flags.size() && std::string(first.epd_szName) != "b" ? 1 : 2;
    std::string name;
    ASSERT_EQ(presets.GetPresetName(b, &name, 0), S_OK);
    const int userIndex = name == "b" ? b : 3 - b;
    EXPECT_EQ(presets.DeletePreset(userIndex), S_OK);
    EXPECT_FALSE(fs::exists(folder + "b.pru"));
    // Deleting does not shift the later records, so indexes a caller already holds keep their
    // meaning.
    EXPECT_EQ(presets.GetPresetRecord(userIndex, &first, 0), E_FAIL) << "an emptied record stays listed";
    // A second Init drops the earlier list, and with this flag it reads no new one.
    ASSERT_EQ(presets.Init(EXPORT_KIND_DV, 0, PRESET_INIT_NO_LIST), S_OK);
    EXPECT_EQ(presets.GetCount(), 0);
}

TEST_F(ExportPresetsTest, PresetsApplyToAModuleAndAreLookedUpOnlyInThePresetFolders)
{
    WriteBytes(folder + "ntsc.prs", DvBlob(DV_NTSC | DV_SMART_RENDER));
    // The test owns this reference and gives it back with Release at the end.
    IZQVideoExport* module = CreateDvExportModule();
    // A bare file name is enough, since the folder follows from the kind of the module and the
    // target.
    EXPECT_EQ(CExportPresets::Load("ntsc.prs", module, 0, 0), S_OK);
    EXPECT_EQ(FlagsOf(module), DV_NTSC | DV_SMART_RENDER);

    // A file of that name in the current folder is never taken for it.
    const fs::path here = fs::current_path();
    // The current folder belongs to the whole process and is put back below. Only EXPECT checks
    // stand in between, so a failure cannot skip that.
    fs::current_path(m_dir.Path());
    WriteBytes("local.prs", DvBlob(DV_WIDE));
    char path[260];
    EXPECT_EQ(CExportPresets::ResolvePresetPath("local.prs", path, sizeof path, module, 0), S_FALSE);
    // The buffer was not initialised, so the empty text must have been written by the call.
    EXPECT_STREQ(path, "");
    fs::current_path(here);

    WriteBytes(folder + "damaged.prs", "not a DV blob");
    // The file is found but the module refuses its content, hence another error than for the
    // missing file below. The module still holds DV_NTSC from the first load, so losing that flag
    // shows the reset took place.
    EXPECT_EQ(CExportPresets::Load("damaged.prs", module, 0, PRESET_LOAD_RESET_ON_FAILURE), E_INVALIDARG);
    EXPECT_EQ(FlagsOf(module) & DV_NTSC, 0u) << "reset to the defaults";
    EXPECT_EQ(CExportPresets::Load("missing.prs", module, 0, 0), E_FAIL);
    module->Release();
}

TEST_F(ExportPresetsTest, SavingWritesTheModulesBlobAndOverwritesOnlyWhenAsked)
{
    CExportPresets presets;
    ASSERT_EQ(presets.Init(EXPORT_KIND_DV, 0, 0), S_OK);
    IZQVideoExport* module = CreateDvExportModule();
    const DvStatusRecord record{8, 12, DV_WIDE | DV_SMART_RENDER};
    static_cast<C1394Export*>(module)->SetStatus(&record, sizeof record, 0);
    char path[260];
    std::snprintf(path, sizeof path, "%smine.pru", folder.c_str());
    ASSERT_EQ(presets.Save(path, module, PRESET_SAVE_NO_DIALOG), S_OK);
    uint32_t size = 0;
    // Without a buffer the call only reports the size, here that of one status record.
    ASSERT_EQ(CExportPresets::GetData(path, nullptr, &size, 0), S_OK);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(presets.Save(path, module, PRESET_SAVE_NO_DIALOG), E_FAIL) << "exists, no overwrite flag";
    EXPECT_EQ(presets.Save(path, module, PRESET_SAVE_NO_DIALOG | PRESET_SAVE_OVERWRITE), S_OK);
    module->Release();

    const std::string large = folder + "large.prs";
    // The comma expression creates the empty file through a temporary stream and then yields its
    // path, because resize_file needs an existing file.
    fs::resize_file((std::ofstream(large), large), PRESET_MAX_FILE_BYTES);
    EXPECT_EQ(CExportPresets::GetData(large.c_str(), nullptr, &size, 0), S_OK);
    // The limit itself is still accepted; one byte more is refused.
    fs::resize_file(large, PRESET_MAX_FILE_BYTES + 1);
    EXPECT_EQ(CExportPresets::GetData(large.c_str(), nullptr, &size, 0), E_FAIL);
}

// Saving with the chooser starts in the group's folder; a chosen path the
// caller's buffer cannot hold is refused with a message, never cut into
// the path of another file.
TEST_F(ExportPresetsTest, TheChooserStartsInTheGroupFolderAndAPathTooLongIsRefused)
{
    // Declared before the scope that uses it, so it is still there when the scope ends.
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    CExportPresets presets;
    ASSERT_EQ(presets.Init(EXPORT_KIND_DV, 0, 0), S_OK);
    IZQVideoExport* module = CreateDvExportModule();
    std::string start, answer = folder + "chosen.pru";
    // Stands in for the file chooser. It captures by reference, so assigning `answer` later
    // changes the next reply.
    SetFileDialogAnswer([&](FileDialogRequest& request, std::vector<std::string>* paths) {
        start = request.folder;
        paths->assign(1, answer);
        return true;
    });
    // With an empty path and no flags the target comes from the chooser.
    char path[260] = {};
    EXPECT_EQ(presets.Save(path, module, 0), S_OK);
    EXPECT_EQ(start, folder);
    EXPECT_STREQ(path, answer.c_str());
    EXPECT_TRUE(fs::exists(answer));

    // The folder and the padding together make 300 characters and the extension 4 more, so 304 do
    // not fit into the 260 byte buffer.
    answer = folder + std::string(300 - folder.size(), 'n') + ".pru";
    path[0] = 0;
    EXPECT_EQ(presets.Save(path, module, 0), S_FALSE);
    // Taken out before the locals it refers to go out of scope.
    SetFileDialogAnswer(nullptr);
    module->Release();
    // The one file is chosen.pru from the first save.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "nothing else written";
    ASSERT_EQ(sink.Events().size(), 1u);
    EXPECT_NE(sink.Events()[0].text.find("troppo lungo"), std::string::npos) << sink.Events()[0].text;
}

// A save that cannot be written whole (here the disk takes only a few
// bytes) leaves the preset it was to replace as it was.
TEST_F(ExportPresetsTest, AFailedSaveKeepsThePresetItWasToReplace)
{
    CExportPresets presets;
    ASSERT_EQ(presets.Init(EXPORT_KIND_DV, 0, 0), S_OK);
    IZQVideoExport* module = CreateDvExportModule();
    char path[260];
    std::snprintf(path, sizeof path, "%skept.pru", folder.c_str());
    const std::string old = DvBlob(DV_WIDE);
    WriteBytes(path, old);
    HRESULT saved;
    {
        // The limit of 4 bytes is below the 12 of a record, so the write breaks off partway. It
        // holds for this block only, leaving the checks after it unaffected.
        const tev::test::FileSizeLimit disk(4);
        saved = presets.Save(path, module, PRESET_SAVE_NO_DIALOG | PRESET_SAVE_OVERWRITE);
    }
    module->Release();
    EXPECT_EQ(saved, E_FAIL);
    EXPECT_EQ(tev::test::ReadFileText(path), old);
    // The unfinished copy beside the preset must be gone as well.
    EXPECT_FALSE(fs::exists(std::string(path) + ".new"));
}

TEST_F(ExportPresetsTest, TheEasyConfigurationRemembersModuleSettingsOverThePreset)
{
    WriteBytes(folder + "wide.prs", DvBlob(DV_WIDE | DV_SMART_RENDER));
    ExportParams easy;
    easy.Clear();
    // The configuration creates the module itself through this function; the caller receives it in
    // the configured record and has to release it.
    easy.ep_pfnCreateExporter = &CreateDvExportModule;
    easy.ep_ullFlags = JOB_EASY | JOB_WANT_STATUS | JOB_NO_QUICK_DIALOG;
    std::snprintf(easy.ep_EasyConfig.ec_PresetPath, 260, "wide.prs");
    easy.ep_lTransferTarget = 16;

    ExportParams configured;
    CExportConfigEasy first;
    ASSERT_EQ(first.Configure(&easy, &configured), S_OK);
    ASSERT_NE(configured.ep_pExporter, nullptr);
    EXPECT_EQ(FlagsOf(configured.ep_pExporter), DV_WIDE | DV_SMART_RENDER) << "no stored settings: the preset";
    // Of the three flags only JOB_CONFIGURED may be set afterwards: the two request flags are
    // taken off.
    EXPECT_EQ(configured.ep_ullFlags & (JOB_CONFIGURED | JOB_EASY | JOB_WANT_STATUS), JOB_CONFIGURED);
    EXPECT_EQ(configured.ep_ullMaxFileSize, EXPORT_TRANSFER_MAX_FILE_SIZE);
    EXPECT_STREQ(configured.ep_EasyConfig.ec_PresetPath, "");
    // Changed after Configure has returned, so these flags are not in the stored settings. If the
    // second run showed DV_NTSC, the settings would have been taken at the wrong moment.
    const DvStatusRecord changed{8, 12, DV_NTSC | DV_SMART_RENDER};
    static_cast<C1394Export*>(configured.ep_pExporter)->SetStatus(&changed, sizeof changed, 0);
    configured.ep_pExporter->Release();

    // The stored settings are those saved after the first run (the preset's);
    // a second run applies them and not the job's preset bytes.
    std::snprintf(easy.ep_EasyConfig.ec_PresetPath, 260, "missing.prs");
    CExportConfigEasy second;
    ASSERT_EQ(second.Configure(&easy, &configured), S_OK) << "a missing preset is no error";
    EXPECT_EQ(FlagsOf(configured.ep_pExporter), DV_WIDE | DV_SMART_RENDER);
    configured.ep_pExporter->Release();
    EXPECT_EQ(ReadExportRangeSetting(), 0);
    EXPECT_EQ(ReadOverwriteSetting(), 0u);
    // The records are swapped: the source is now the configured one, which has lost JOB_EASY and
    // is refused for that.
    EXPECT_EQ(second.Configure(&configured, &easy), E_FAIL) << "a configured record is no easy record";
}

} // namespace
