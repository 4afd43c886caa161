// The encoder settings of each disc type: kept per type in the registry,
// written to settings files and disc project chunks (read back by python),
// and taken from them again. Also the settings-host record and the
// exporter's backup around an encoding.
#include "tests/support/ModelFixture.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscExporterSupport.h"
#include "disc/DiscTypes.h"
#include "disc/EncoderSettings.h"

#include "core/Base64.h"
#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "export/ExportHelpers.h"
#include "export/ModuleHost.h"
#include "platform/mmio/Mmio.h"
#include "platform/profile/Profile.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Two lower-case hex digits for each byte, so that a blob can be compared as text with the lines
// the python script prints.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Room for two digits and the terminating zero. The width of two pads small values: 0x0a
    // becomes "0a", so the digits of neighbouring bytes cannot run together.
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

// The exporter's whole status as bytes, taken in two calls: with a null buffer the first only
// tells the size, the second fills a buffer of that size. The tests compare these blobs to see
// whether the settings are unchanged.
std::vector<uint8_t> Blob(IZQVideoExport* exporter)
{
    HeldInterface<IZQStatus> status(exporter, IID_IZQStatus);
    uint64_t size = 0;
    EXPECT_EQ(status->GetStatus(nullptr, &size, 0), S_OK);
    std::vector<uint8_t> blob(size);
    EXPECT_EQ(status->GetStatus(blob.data(), &size, 0), S_OK);
    return blob;
}

// Only the first of the four reported rates is used. The selector 2 has to stay the same as in
// SetVideoRate, or the tests would set one rate and read another.
uint32_t VideoRate(IZQVideoExport* exporter)
{
    HeldInterface<IZQBitrateInfoAndControl> rates(exporter, IID_IZQBitrateInfoAndControl);
    uint32_t value = 0, nominal = 0, minimum = 0, maximum = 0;
    EXPECT_EQ(rates->GetBitrate(&value, &nominal, &minimum, &maximum, 2), S_OK);
    return value;
}

// A failed ASSERT_EQ leaves only this helper; the calling test goes on with the old rate.
void SetVideoRate(IZQVideoExport* exporter, uint32_t rate)
{
    HeldInterface<IZQBitrateInfoAndControl> rates(exporter, IID_IZQBitrateInfoAndControl);
    ASSERT_EQ(rates->SetBitrate(&rate, 2), S_OK);
}

class EncoderSettingsTest : public ModelFixture {
protected:
    // The base goes first, then the ini and the module folder are in place before the switch. Each
    // test therefore starts as a DVD with a live exporter.
    void SetUp() override
    {
        ModelFixture::SetUp();
        ini = std::make_unique<CProfileProgramIni>((temp.Path() / "tev4.ini").string());
        SetProgramIniAccess(ini.get());
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        ASSERT_EQ(SwitchDiscType(disctype::kDvd, false, true), S_OK);
        ASSERT_NE(Exporter(), nullptr);
    }
    // The exporter is released before the state that points to it is cleared. The program's ini
    // pointer is taken back here, while the object behind it still lives in the fixture.
    void TearDown() override
    {
        ReleaseDiscExporter();
        CurrentDisc() = DiscState{};
        ReopenDllPool();
        SetModuleLibraryFolder(nullptr);
        SetProgramIniAccess(nullptr);
        ModelFixture::TearDown();
    }
    // Asked afresh at each use, so that a test which switches the type does not go on with a
    // pointer from before the switch.
    static IZQVideoExport* Exporter() { return CurrentDisc().exporter; }
    // Runs the checker script and gives its output as lines. A failing exit code marks the test as
    // failed with the output as message, but the lines are still returned and compared.
    std::vector<std::string> Python(const std::vector<std::string>& arguments)
    {
        const auto r = tev::test::RunPythonScript("disc/read_encoder_settings.py", arguments);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> lines;
        std::string line;
        for (char c : r.output)
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        // Keeps a last line without a line break: "a\nb" and "a\nb\n" both give two lines, and
        // empty output gives none.
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }
    // The current host record exactly as it lies in memory. It has to be asked while the record
    // still is what was saved, since a later switch or load may change it.
    static std::string HostHex()
    {
        const SettingsHost& host = CurrentSettingsHost();
        const auto* bytes = reinterpret_cast<const uint8_t*>(&host);
        return Hex(std::vector<uint8_t>(bytes, bytes + sizeof host));
    }

    std::unique_ptr<CProfileProgramIni> ini;
};

// Leaving a type keeps its settings under its own key; coming back takes
// them again, while the other type starts from its profile.
TEST_F(EncoderSettingsTest, EachTypeKeepsItsSettingsInTheRegistry)
{
    // A rate other than the 6,000,000 a DVD has with nothing stored, so that finding it again at
    // the end proves the stored blob was taken and not the profile.
    SetVideoRate(Exporter(), 4'000'000);
    const std::vector<uint8_t> dvd = Blob(Exporter());
    ASSERT_EQ(SwitchDiscType(disctype::kVcd, false, true), S_OK);
    // The rate of the VCD profile: the 4,000,000 of the type just left must not be carried over.
    EXPECT_EQ(VideoRate(Exporter()), 1'150'000u);

    char key[260];
    ASSERT_EQ(EncoderStateKeyPath(Exporter(), disctype::kDvd, key, sizeof key), S_OK);
    EXPECT_NE(std::string(key).find("\\DiscMaker\\EncoderState-00-02000000"), std::string::npos) << key;
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened), ERROR_SUCCESS);
    // The size goes in as the room of the buffer and comes out as the length of the value. A value
    // above 256 bytes would fail the query below instead of being cut.
    std::vector<uint8_t> stored(256);
    DWORD kind = 0, size = static_cast<DWORD>(stored.size());
    // The null name reads the key's default value, which is where the blob is kept.
    ASSERT_EQ(RegQueryValueEx(opened, nullptr, nullptr, &kind, stored.data(), &size), ERROR_SUCCESS);
    RegCloseKey(opened);
    stored.resize(size);
    EXPECT_EQ(kind, REG_BINARY);
    EXPECT_EQ(stored, dvd);

    ASSERT_EQ(SwitchDiscType(disctype::kDvd, false, true), S_OK);
    EXPECT_EQ(VideoRate(Exporter()), 4'000'000u);
}

TEST_F(EncoderSettingsTest, AKeyPathThatDoesNotFitIsRefusedNotCut)
{
    char key[260];
    ASSERT_EQ(EncoderStateKeyPath(Exporter(), disctype::kDvd, key, sizeof key), S_OK);
    const int length = static_cast<int>(std::strlen(key));
    // One byte more than the text, for the terminating zero. With a size of length + 1 the path
    // fits exactly; with length it is one byte short and must be refused.
    std::vector<char> room(static_cast<size_t>(length) + 1);
    EXPECT_EQ(EncoderStateKeyPath(Exporter(), disctype::kDvd, room.data(), length + 1), S_OK);
    EXPECT_STREQ(room.data(), key);
    EXPECT_EQ(EncoderStateKeyPath(Exporter(), disctype::kDvd, room.data(), length), E_FAIL);
}

TEST_F(EncoderSettingsTest, ATypeWithNothingStoredKeepsItsProfileAndSaysSo)
{
    // S_FALSE is a success code, so a check for failure alone would not tell this from a load that
    // found something. The exact value is compared for that reason.
    EXPECT_EQ(LoadEncoderSettings(Exporter(), 27, disctype::kDvd), S_FALSE);
    EXPECT_EQ(VideoRate(Exporter()), 6'000'000u);
    // Unlike the load above, asking for a default preset where there is none counts as a failure.
    EXPECT_EQ(ApplyDefaultPreset(Exporter(), disctype::kDvd), E_FAIL);
}

TEST_F(EncoderSettingsTest, ASettingsFileHoldsTheTypeTheBlobAndTheHostRecord)
{
    SetVideoRate(Exporter(), 5'000'000);
    const std::vector<uint8_t> blob = Blob(Exporter());
    const std::string file = (temp.Path() / "settings.ini").string();
    ASSERT_EQ(SaveEncoderSettingsToFile(file.c_str(), nullptr), S_OK);
    // The whole output is compared, so an additional line or another order in the file fails the
    // test as well.
    EXPECT_EQ(Python({"ini", file}),
              (std::vector<std::string>{"LastSetting=0", "EncoderState=" + Hex(blob), "SettingsHost=" + HostHex()}));

    // Makes the running state differ from the file in both rate and type. The load then has to
    // bring back the file's 5,000,000, not the 3,000,000 the DVD type had when it was left.
    SetVideoRate(Exporter(), 3'000'000);
    ASSERT_EQ(SwitchDiscType(disctype::kSvcd, false, true), S_OK);
    // The three null texts make the loader take type, status and host record from the file. The
    // tests below pass texts of their own in their place.
    ASSERT_EQ(LoadEncoderSettingsFromFile(file.c_str(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(CurrentDisc().type, disctype::kDvd);
    EXPECT_EQ(Blob(Exporter()), blob);
}

TEST_F(EncoderSettingsTest, AStatusTextOfAnotherLengthIsRefused)
{
    const std::vector<uint8_t> blob = Blob(Exporter());
    const std::string file = (temp.Path() / "settings.ini").string();
    ASSERT_EQ(SaveEncoderSettingsToFile(file.c_str(), nullptr), S_OK);
    // A valid host text, so that the length of the status text is the only reason left for a
    // refusal.
    const std::string host = Base64Encode(&CurrentSettingsHost(), sizeof(SettingsHost));
    // One byte too few and one too many: the length has to match exactly, not merely be large
    // enough.
    for (size_t length : {blob.size() - 1, blob.size() + 1}) {
        std::vector<uint8_t> other(length, 0x11);
        const std::string text = Base64Encode(other.data(), other.size());
        EXPECT_LT(LoadEncoderSettingsFromFile(file.c_str(), "0", text.c_str(), host.c_str()), 0) << length;
        // The refusal must come before anything reaches the exporter, whose settings are still the
        // earlier ones.
        EXPECT_EQ(Blob(Exporter()), blob);
    }
}

TEST_F(EncoderSettingsTest, TheStoredTypeDecidesWhatIsLoaded)
{
    const std::string file = (temp.Path() / "settings.ini").string();
    ASSERT_EQ(SaveEncoderSettingsToFile(file.c_str(), nullptr), S_OK);
    const std::string host = Base64Encode(&CurrentSettingsHost(), sizeof(SettingsHost));
    // Blu-ray: the type switches, no blob is read (a broken one would be
    // refused), the host record still is.
    ASSERT_TRUE(WritePrivateProfileString("ENCODERSETTINGS", "LastSetting", "12", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("ENCODERSETTINGS", "EncoderState", "!!", file.c_str()));
    // A marker value. The file was saved with 1 in this field, so reading 1 after the load shows
    // that the record came from the file and was not just left alone.
    CurrentSettingsHost().standardDiscType = 7;
    EXPECT_EQ(LoadEncoderSettingsFromFile(file.c_str(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(CurrentDisc().type, disctype::kBluRay);
    EXPECT_EQ(CurrentSettingsHost().standardDiscType, 1);
    // The multi-disc type is not kept in files: it is read as a DVD.
    EXPECT_EQ(LoadEncoderSettingsFromFile(file.c_str(), "9", nullptr, host.c_str()), S_OK);
    EXPECT_EQ(CurrentDisc().type, disctype::kDvd);
    // The profile goes with the type that was really taken, here the DVD's 27, not with the "9"
    // that was asked for.
    EXPECT_EQ(CurrentDisc().profile, 27);
    // The type is given, but the two other texts are null and would have to come from the file,
    // which does not exist.
    EXPECT_LT(LoadEncoderSettingsFromFile((temp.Path() / "missing.ini").string().c_str(), "0", nullptr, nullptr), 0);
}

// The disc project's chunks as the project writer makes them: the type, the
// blob and the host record; a type without a blob in files writes none.
TEST_F(EncoderSettingsTest, TheDiscProjectChunksHoldTheSettings)
{
    struct Case {
        int type;
        bool blob;
    };
    // One type with a blob and one without, each in a file of its own name, so the second run
    // cannot read what the first wrote.
    for (const Case& c : {Case{disctype::kDvd, true}, Case{disctype::kHd720, false}}) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(SwitchDiscType(c.type, false, true), S_OK);
        const std::string path = (temp.Path() / ("disc" + std::to_string(c.type) + ".MFI")).string();
        HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
        ASSERT_NE(file, nullptr);
        MMCKINFO form{};
        form.fccType = mmioFOURCC('Q', 'O', 'W', 'A');
        // Creating the RIFF chunk leaves the position inside it, so the chunks the save writes
        // next become its children.
        ASSERT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), MMSYSERR_NOERROR);
        EXPECT_EQ(SaveEncoderSettingsToFile(path.c_str(), file), S_OK);
        // Ascending writes the final size into the form's header. This and the close have to come
        // before python reads the file.
        ASSERT_EQ(mmioAscend(file, &form, 0), MMSYSERR_NOERROR);
        mmioClose(file, 0);
        std::vector<std::string> expected{"DPLS=" + std::to_string(c.type)};
        if (c.blob)
            expected.push_back("DPES=" + Hex(Blob(Exporter())));
        // The host record comes last and is written for both types, also where the blob is left
        // out.
        expected.push_back("DPSH=" + HostHex());
        EXPECT_EQ(Python({"riff", path}), expected);
    }
}

TEST_F(EncoderSettingsTest, TheHostRecordTellsTheStandardTypes)
{
    struct Case {
        uint32_t profile;
        bool standard;
    };
    // 0x11C is 0x100 + 28, so it has 28 in its low byte and must get the same answer as plain 28.
    // Profile 0 counts as standard too.
    for (const Case& c : {Case{0x11C, true}, Case{28, true}, Case{53, false}, Case{73, false}, Case{0, true}}) {
        SettingsHost host{};
        BuildSettingsHost(&host, c.profile);
        // The record was zeroed above, so the size can only come from BuildSettingsHost.
        EXPECT_EQ(host.cbSize, 8u);
        EXPECT_EQ(host.standardDiscType, c.standard ? 1 : 0) << c.profile;
    }
    // Runs over each type below kCount, so a type added later is expected not to be standard until
    // this line says otherwise.
    for (int type = 0; type < disctype::kCount; ++type)
        EXPECT_EQ(IsStandardDiscType(type), type <= 4 || type == disctype::kNone) << type;
}

TEST_F(EncoderSettingsTest, TheBackupPutsTheSettingsBackAsOftenAsKept)
{
    CExporterSettingsBackup backup;
    // Restoring before anything was stored is no failure: S_FALSE says there was nothing to put
    // back.
    EXPECT_EQ(backup.Restore(Exporter(), true), S_FALSE);
    const std::vector<uint8_t> before = Blob(Exporter());
    ASSERT_EQ(backup.Store(Exporter(), 27), S_OK);
    // With false the backup keeps its blob, so the second round can restore again. The final call
    // with true drops it, after which the answer is S_FALSE as at the start.
    for (int round = 0; round < 2; ++round) {
        SetVideoRate(Exporter(), 2'000'000);
        EXPECT_EQ(backup.Restore(Exporter(), false), S_OK);
        EXPECT_EQ(Blob(Exporter()), before);
    }
    EXPECT_EQ(backup.Restore(Exporter(), true), S_OK);
    EXPECT_FALSE(backup.HasBlob());
    EXPECT_EQ(backup.Restore(Exporter(), true), S_FALSE);
    EXPECT_EQ(backup.Store(nullptr, 0), E_FAIL);
    EXPECT_FALSE(backup.HasBlob());
}

// Stands for a module that refuses the data; a value other than 0 is what counts.
int RefuseWithSeven(const void*, uint32_t, void*) { return 7; }
// Accepts each piece and adds its size to the counter that Init was given as user pointer.
int TakeAll(const void*, uint32_t size, void* total)
{
    *static_cast<uint32_t*>(total) += size;
    return 0;
}

TEST_F(EncoderSettingsTest, TheDataSinkHandsEveryPieceToTheModule)
{
    CRarAzuviDataSink& sink = DiscDataSink();
    const char piece[5] = "abcd";
    ASSERT_EQ(sink.Init(nullptr, nullptr, 1), S_OK);
    // Init accepts a missing callback, but there is nobody to take the piece, so the push fails.
    EXPECT_EQ(sink.PushData(piece, 4, 0), E_FAIL);
    uint32_t total = 0;
    ASSERT_EQ(sink.Init(&TakeAll, &total, 1), S_OK);
    EXPECT_EQ(sink.PushData(piece, 4, 0), S_OK);
    EXPECT_EQ(total, 4u);
    EXPECT_TRUE(sink.DataReceived());
    ASSERT_EQ(sink.Init(&RefuseWithSeven, nullptr, 1), S_OK);
    // The module's 7 is not passed on; the sink turns it into E_FAIL.
    EXPECT_EQ(sink.PushData(piece, 4, 0), E_FAIL);
    void* out = nullptr;
    EXPECT_EQ(sink.QueryInterface(IID_IZQDataSink, &out), S_OK);
    EXPECT_EQ(out, static_cast<IZQDataSink*>(&sink));
    // out still holds the sink from the query before, so the null checked next shows that a
    // refused query clears it.
    EXPECT_EQ(sink.QueryInterface(IID_IZQStatus, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(sink.QueryInterface(IID_IZQDataSink, nullptr), E_POINTER);
}

} // namespace
