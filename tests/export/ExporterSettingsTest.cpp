// A module's state blob kept in the registry, an ini file and a RIFF chunk
// (the chunk read back by python's chunk module).
#include "TestSupport.h"

#include "core/Base64.h"
#include "export/ExporterSettings.h"
#include "export/DvExport.h"
#include "export/WavExport.h"
#include "platform/mmio/Mmio.h"
#include "platform/profile/Profile.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A small settings blob goes through each way it can be kept, and the same bytes must come back.
// The registry tests set a module's state through its IZQStatus interface, store it under this one
// shared key, load it and compare blobs taken before and after. The ini and RIFF tests need no
// module: they hand raw bytes to the text functions and check sizes, refusals and the decoded
// result.
const char* const kKey = "Software\\tev4 tests\\ExportSettings";

class ExporterSettingsTest : public ::testing::Test {
protected:
    // The registry tests share kKey, and the missing-key test expects nothing stored there, so
    // each test first points the user folders at its own temporary directory.
    void SetUp() override { tev::test::IsolateUserFolders(dir.Path()); }

    static IZQStatus* Status(IZQVideoExport* module)
    {
        IZQStatus* status = nullptr;
        EXPECT_EQ(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)), S_OK);
        return status;
    }
    // Asks twice: with a null buffer GetStatus reports the byte count in size, then the second
    // call fills a string of that length. The status interface is a reference of its own and is
    // released here; the module stays the caller's.
    static std::string Blob(IZQVideoExport* module)
    {
        IZQStatus* status = Status(module);
        uint64_t size = 0;
        EXPECT_EQ(status->GetStatus(nullptr, &size, 0), S_OK);
        std::string blob(size, '\0');
        EXPECT_EQ(status->GetStatus(blob.data(), &size, 0), S_OK);
        status->Release();
        return blob;
    }
    // The array reference keeps the length in the type, so sizeof gives 12 bytes; a pointer
    // parameter would give the size of a pointer.
    static void SetBlob(IZQVideoExport* module, const uint32_t (&words)[3])
    {
        IZQStatus* status = Status(module);
        EXPECT_EQ(status->SetStatus(words, sizeof words, 0), S_OK);
        status->Release();
    }
    static void StoreText(const char* value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The null name writes the key's default value, and the length of REG_SZ data counts the
        // terminating zero.
        RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                      static_cast<DWORD>(std::strlen(value) + 1));
        RegCloseKey(key);
    }

    tev::test::TempDir dir;
};

TEST_F(ExporterSettingsTest, AWavModulesSettingsComeBackFromTheRegistry)
{
    IZQVideoExport* saved = CreateWavExportModule();
    SetBlob(saved, {6, 44100, 1});
    ASSERT_EQ(VidXSaveSettingsToRegistry(saved, kKey, 0), S_OK);

    IZQVideoExport* loaded = CreateWavExportModule();
    // Without this check a load that did nothing would pass, should a new module already start
    // with these settings.
    EXPECT_NE(Blob(loaded), Blob(saved));
    EXPECT_EQ(VidXExportSettingsFromRegistry(loaded, kKey, 0), S_OK);
    EXPECT_EQ(Blob(loaded), Blob(saved)) << "channels, rate and the per-channel flag";
    saved->Release();
    loaded->Release();
}

TEST_F(ExporterSettingsTest, TheResetFlagResetsEvenWhenSettingsAreStored)
{
    IZQVideoExport* module = CreateDvExportModule();
    const std::string defaults = Blob(module);
    SetBlob(module, {8, 12, DV_NTSC | DV_NO_AUDIO});
    ASSERT_EQ(VidXSaveSettingsToRegistry(module, kKey, 0), S_OK);
    EXPECT_EQ(VidXExportSettingsFromRegistry(module, kKey, STATUS_FLAG_RESET), S_OK);
    EXPECT_EQ(Blob(module), defaults);
    module->Release();
}

// Both cases answer S_FALSE, so only the blob tells them apart: no key keeps the changed settings,
// an undecodable value brings back the defaults.
TEST_F(ExporterSettingsTest, AMissingKeyLeavesTheModuleAndAStrangeValueResetsIt)
{
    IZQVideoExport* module = CreateDvExportModule();
    const std::string defaults = Blob(module);
    SetBlob(module, {8, 12, DV_NTSC | DV_NO_AUDIO});
    const std::string changed = Blob(module);
    EXPECT_EQ(VidXExportSettingsFromRegistry(module, kKey, 0), S_FALSE);
    EXPECT_EQ(Blob(module), changed);

    StoreText("not a blob");
    EXPECT_EQ(VidXExportSettingsFromRegistry(module, kKey, 0), S_FALSE);
    EXPECT_EQ(Blob(module), defaults);
    EXPECT_EQ(VidXExportSettingsFromRegistry(nullptr, kKey, 0), E_INVALIDARG);
    module->Release();
}

TEST_F(ExporterSettingsTest, IniTextsDecodeToTheirBytesWithTheSizeRules)
{
    const std::string ini = dir / "settings.ini";
    const uint8_t blob[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF};
    ASSERT_EQ(VidXWriteSettingsToIni(ini.c_str(), "ENCODERSETTINGS", "blob", blob, sizeof blob), S_OK);
    char stored[64] = {};
    GetPrivateProfileString("ENCODERSETTINGS", "blob", "", stored, sizeof stored, ini.c_str());
    // Twelve bytes make four groups of three, each written as four characters: 16 with no padding.
    EXPECT_EQ(std::strlen(stored), 16u);

    int32_t size = 12;
    uint8_t read[12] = {};
    EXPECT_EQ(VidXReadSettingsFromIni(ini.c_str(), "ENCODERSETTINGS", "blob", nullptr, &size), S_OK);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(VidXReadSettingsFromIni(ini.c_str(), "ENCODERSETTINGS", "blob", read, &size), S_OK);
    EXPECT_EQ(std::memcmp(read, blob, sizeof blob), 0);
    // The size goes in as well as out, so it is set again before each call that needs another
    // value.
    size = 8;
    EXPECT_EQ(VidXReadSettingsFromIni(ini.c_str(), "ENCODERSETTINGS", "blob", read, &size), E_FAIL)
        << "the stored blob is not 8 bytes";
    size = 5;
    EXPECT_EQ(VidXReadSettingsFromIni(ini.c_str(), "ENCODERSETTINGS", "blob", nullptr, &size), E_FAIL)
        << "15 characters of room do not hold the 16-character text";

    // The tab goes in after the first four characters. The second group then fills positions 5 to
    // 8, so the line break at 9 falls between the second and third groups.
    std::string broken = stored;
    broken.insert(4, "\t");
    broken.insert(9, "\r\n");
    size = 12;
    std::memset(read, 0, sizeof read);
    EXPECT_EQ(VidXDecodeSettingsText(broken.c_str(), read, &size), S_OK);
    EXPECT_EQ(std::memcmp(read, blob, sizeof blob), 0);
    size = 11;
    EXPECT_EQ(VidXDecodeSettingsText(stored, read, &size), E_FAIL) << "the size must match";
    EXPECT_EQ(VidXWriteSettingsToIni(ini.c_str(), "", "blob", blob, sizeof blob), E_FAIL);
    // A complete group followed by a character outside the alphabet gives -1, not the size of the
    // part that is valid.
    EXPECT_EQ(Base64DecodedSize("QUJD*"), -1);
}

TEST_F(ExporterSettingsTest, AChunkOfTheCallersRiffFileHoldsTheBlobAsText)
{
    const std::string path = dir / "project.riff";
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO form{};
    form.fccType = mmioFOURCC('Q', 'O', 'W', 'A');
    ASSERT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    // Seven bytes leave an incomplete last group of three, and the zero in the middle would cut
    // the data short if it were handled as a C string.
    const uint8_t blob[7] = {0xDE, 0xAD, 0xBE, 0xEF, 0, 1, 2};
    EXPECT_EQ(VidXEncodeSettingsText(file, mmioFOURCC('E', 'N', 'C', 'S'), blob, sizeof blob), S_OK);
    EXPECT_EQ(VidXEncodeSettingsText(file, 0, blob, sizeof blob), E_FAIL);
    // Ascending out of the form writes its final length into the RIFF header, so it has to come
    // before the close for the script to find a well-formed file.
    ASSERT_EQ(mmioAscend(file, &form, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    const auto r = tev::test::RunPythonScript("export/settingschunk.py", {path, "ENCS"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "deadbeef000102\n");
}

} // namespace
