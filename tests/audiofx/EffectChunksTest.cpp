// Effects, chains and slot arrays in RIFF chunks: written, walked by an
// independent python reader, read back and compared setting by setting;
// empty arrays, merged slots, old FXST records and old headers.
#include "AudioObjectFixture.h"
#include "TestSupport.h"
#include "audiofx/Converters.h"
#include "audiofx/EffectChunks.h"
#include "audiofx/TempoSettings.h"
#include "core/RecordFields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// WriteForm stamps this form type on the file, and ReadArrayList and the tests that open a file
// themselves search for it, so both sides must use the same constant. mmioFOURCC puts the first
// letter in the lowest byte, so the file holds the letters in reading order.
constexpr FOURCC kForm = mmioFOURCC('Q', 'O', 'W', 'A');

// Every setting of an effect tree, in order: type, mode, values and tags.
std::vector<std::string> Snapshot(CAudioEffect* e)
{
    // Works depth first: an effect's own lines come first, then those of its children through
    // recursion. A null effect yields one "(empty)" line instead of nothing, so an empty slot
    // still shows up in a comparison.
    std::vector<std::string> lines;
    if (!e)
        return {"(empty)"};
    // Bit 0x800 is masked out, so two trees that differ in that mode bit alone compare as equal.
    lines.push_back("type " + std::to_string(e->GetEffectType()) + " mode " +
                    std::to_string(e->GetModeFlags() & ~0x800u));
    for (int i = 0; i < e->GetParameterCount(); ++i) {
        const int32_t id = e->GetParameterId(i);
        // std::to_string prints a float with six decimals, so 1.25 becomes "1.250000" and
        // differences below that precision do not show.
        lines.push_back("  " + std::to_string(id) + "=" + std::to_string(e->GetParameterValueById(id)) + " tag " +
                        std::to_string(e->GetParameterTag(id)));
    }
    // Each level adds two spaces to the lines below it, so an effect that moved into or out of a
    // container changes the snapshot even when its settings are the same.
    for (int i = 0; i < e->GetEffectCount(); ++i)
        for (const std::string& l : Snapshot(e->GetEffectAt(i)))
            lines.push_back("  " + l);
    return lines;
}

std::vector<std::string> SlotsSnapshot(void** slots, int32_t count)
{
    // The slots are untyped pointers that must hold CAudioEffect objects or null. Slots follow
    // each other without a separator; the unindented "type" or "(empty)" line marks where the next
    // one begins.
    std::vector<std::string> lines;
    for (int32_t i = 0; i < count; ++i)
        for (const std::string& l : Snapshot(static_cast<CAudioEffect*>(slots[i])))
            lines.push_back(l);
    return lines;
}

// Writes a QOWA form whose body `write` fills.
void WriteForm(const std::string& path, const std::function<void(HMMIO)>& write)
{
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_TRUE(file);
    ASSERT_EQ(InRiffForm(file, kForm,
                         [&]() -> MMRESULT {
                             write(file);
                             // The body reports success whatever `write` did, so a callback has to
                             // check its own calls with EXPECT, as the tests here do.
                             return MMSYSERR_NOERROR;
                         }),
              MMSYSERR_NOERROR);
    mmioClose(file, 0);
}

// Opens the form and hands `read` the first list AUFX (false: none).
bool ReadArrayList(const std::string& path, const std::function<void(HMMIO, const MMCKINFO&)>& read)
{
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    MMCKINFO form{};
    bool found = false;
    if (file && FindRiffForm(file, kForm, &form))
        static_cast<void>(WalkChunks(file, form, [&](const MMCKINFO& ck) {
            if (ck.ckid == FOURCC_LIST && ck.fccType == CK_AUFX) {
                // Set before `read` runs, so the result says that a list was present, not that it
                // loaded. The callbacks check the load themselves.
                found = true;
                read(file, ck);
            }
            // False ends the walk once the list has been handed over; the walk's own result is
            // dropped because `found` carries the answer.
            return !found;
        }));
    if (file)
        mmioClose(file, 0);
    return found;
}

std::string Dump(const std::string& path)
{
    const tev::test::CommandResult r = tev::test::RunPythonScript("audiofx/dump_effect_chunks.py", {path});
    // EXPECT and not ASSERT: the fatal gtest macros return without a value and do not compile in a
    // function that returns a string. The script's output goes into the failure message.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// Shared setup for the chunk tests. gtest builds a new fixture for each test, so the object, its
// effects and the directory are not carried over from one test to the next.
class EffectChunksTest : public AudioObjectFixture {
protected:
    // Slot effects set away from their defaults.
    void DressObject()
    {
        ASSERT_TRUE(SetPlayListEntryTimeFactor(object, 1.25, 0x201, vip));
        CAudioEffChain* chain1 = GetObjectChain(object, 1);
        CAudioEffect* reverb = chain1->FindFirstEff(24, AFX_FIND_NO_CREATE);
        ASSERT_TRUE(reverb);
        // Values the loader could not produce by leaving defaults in place: parameter 2, for one,
        // has default 0 in the dump, so 0.3 can only come from here. The tag 77 likewise differs
        // from the -1 that the untagged Tempo parameter shows.
        reverb->SetParameterValueById(0, 0.8f);
        reverb->SetParameterValueById(2, 0.3f);
        reverb->SetParameterTag(2, 77);
        reverb->SwitchOn(true);
    }
    tev::test::TempDir dir;
};

// The same file is judged twice: by the python dump, which shares no code with the loader, and by
// loading it into a second object. An error made alike in writing and reading would pass the
// second check but not the first.
TEST_F(EffectChunksTest, AnObjectsSlotsRoundTripThroughTheFile)
{
    DressObject();
    const std::string path = dir / "object.fx";
    WriteForm(path, [&](HMMIO f) { EXPECT_TRUE(SaveObjectAudioFx(f, object, 0)); });

    // The independent reader sees the slot chain of two chains, the
    // container with its two members, the reverb's values and tag, and no
    // converter (never saved).
    const std::string dump = Dump(path);
    EXPECT_NE(dump.find("AUFX\n  effect type=1 count=2 version=0d250000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("effect type=150 count=2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("effect type=148 count="), std::string::npos) << dump;
    EXPECT_NE(dump.find("param id=0 name=Tempo min=0.25 max=4 default=1 value=1.25 tag=-1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("param id=2 name=Wet min=0 max=1 default=0 value=0.3 tag=77"), std::string::npos) << dump;
    // The space after 15 matters: without it the search would also match "type=150", which the
    // dump does contain.
    EXPECT_EQ(dump.find("effect type=15 "), std::string::npos) << dump;

    InitObjectAudioFX(vip, other, nullptr, 0);
    other->ple_SI = object->ple_SI;
    ASSERT_TRUE(ReadArrayList(path, [&](HMMIO f, const MMCKINFO& list) {
        AFXPlaySpec playSpec;
        InitPlaySpec(&playSpec, vip);
        EXPECT_TRUE(LoadEffectArray(f, list, other->ple_AudioFX, other->ple_AudioFXCount, &playSpec));
    }));
    // The converter of the saved chain is the only difference.
    CAudioEffChain* saved0 = GetObjectChain(object, 0);
    saved0->RemoveEffect(saved0->FindFirstEff(15, AFX_FIND_NO_CREATE), true);
    EXPECT_EQ(SlotsSnapshot(other->ple_AudioFX, 2), SlotsSnapshot(object->ple_AudioFX, 2));
    // The snapshots compare stored settings; this asks for the tempo through the query that
    // callers use, so the loaded chain must also work as a source of the time factor.
    EXPECT_NEAR(GetPlayListEntryTimeFactor(other, 0x200, vip), 1.25, 1e-6);
}

TEST_F(EffectChunksTest, EmptySlotsWriteNothingAndCopiesDropTheTempo)
{
    void* empty[2] = {nullptr, nullptr};
    const std::string path = dir / "empty.fx";
    WriteForm(path, [&](HMMIO f) {
        // Two null slots and a count of 0 both succeed without writing a chunk, while a negative
        // count is refused. The dump below is a lone newline, so none of the three calls left a
        // list behind.
        EXPECT_TRUE(WriteEffectArrayChunk(f, empty, 2, 0));
        EXPECT_TRUE(SaveEffectArray(f, empty, 0, 0));
        EXPECT_FALSE(SaveEffectArray(f, empty, -1, 0));
    });
    EXPECT_EQ(Dump(path), "\n");
    EXPECT_FALSE(ReadArrayList(path, [](HMMIO, const MMCKINFO&) {}));

    // Copy flag 1: deep copies whose tempo effects are off.
    DressObject();
    const std::string copied = dir / "copied.fx";
    WriteForm(copied, [&](HMMIO f) { EXPECT_TRUE(SaveObjectAudioFx(f, object, 1)); });
    InitObjectAudioFX(vip, other, nullptr, 0);
    other->ple_SI = object->ple_SI;
    ASSERT_TRUE(ReadArrayList(copied, [&](HMMIO f, const MMCKINFO& list) {
        // No play spec is passed here, unlike in the round trip above: loading has to work without
        // one.
        EXPECT_TRUE(LoadEffectArray(f, list, other->ple_AudioFX, 2, nullptr));
    }));
    EXPECT_EQ(GetPlayListEntryTimeFactor(other, 0x200, vip), 1.0);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x200, vip), 1.25, 1e-6); // the original keeps it
}

TEST_F(EffectChunksTest, StoredSlotsBeyondTheOwnersAreMergedIntoTheFirst)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    const int32_t first[] = {24, 191};
    const int32_t second[] = {191, 46};
    void* slots[2] = {CreateEffectChainFromTypes(first, 2, &playSpec, nullptr),
                      CreateEffectChainFromTypes(second, 2, &playSpec, nullptr)};
    CAudioEffect* volume = static_cast<CAudioEffect*>(slots[1])->GetEffectAt(0);
    // Both stored chains hold a type 191 effect. The 0.5 marks the one from the second chain, so
    // the check at the end can tell which of the two survived.
    volume->SetParameterValueById(volume->GetParameterId(0), 0.5f);
    const std::string path = dir / "two.fx";
    WriteForm(path, [&](HMMIO f) { EXPECT_TRUE(WriteEffectArrayChunk(f, slots, 2, 0)); });
    for (void* slot : slots)
        static_cast<CAudioEffect*>(slot)->Release();

    const int32_t mine[] = {81, 191};
    void* one[1] = {CreateEffectChainFromTypes(mine, 2, &playSpec, nullptr)};
    // The file holds two chains but the owner offers one slot. The load may exchange the pointer
    // in `one`, so the chain is fetched from there only afterwards, and that one is released.
    ASSERT_TRUE(ReadArrayList(
        path, [&](HMMIO f, const MMCKINFO& list) { EXPECT_TRUE(LoadEffectArray(f, list, one, 1, &playSpec)); }));
    // Slot 0 was replaced by the stored first chain; the second chain's
    // volume replaced the one there and its echo was appended.
    auto* chain = static_cast<CAudioEffect*>(one[0]);
    std::vector<int32_t> types;
    for (int i = 0; i < chain->GetEffectCount(); ++i)
        types.push_back(chain->GetEffectAt(i)->GetEffectType());
    // 81 is gone, so the first stored chain replaced the slot and was not added to it. 191 appears
    // once: plain appending would have given 24, 191, 191, 46.
    EXPECT_EQ(types, (std::vector<int32_t>{24, 191, 46}));
    CAudioEffect* merged = chain->GetEffectAt(1);
    EXPECT_EQ(merged->GetParameterValueById(merged->GetParameterId(0)), 0.5f);
    chain->Release();
}

// An effect of the test's own with a parameter buffer and a user block.
class BlockEffect : public CAudioEffect {
public:
    BlockEffect() : CAudioEffect(0, AFX_PROPERTY_SUPPORT_SYNCHRON, nullptr)
    {
        type_ = 41;
        AddParameter(0, "A parameter with a long name", -1.0f, 1.0f, 0.0f);
        AddParameter(1, "Skipped", 0.0f, 1.0f, 0.0f, AFX_PARAM_NOT_SAVED);
        const float curve[3] = {0.5f, 0.25f, 0.125f};
        AddFloatParameterBuffer(7, "curve", curve, 3, 0);
    }
    const void* GetUserData(int32_t* size, int index) const override
    {
        // Index 0 is `user` and 1 is `second`; any other index, or an empty block, gives size 0
        // and a null pointer. The dump shows the same two numbers as block ids.
        const std::vector<uint8_t>* block = index == 0 ? &user : index == 1 ? &second : nullptr;
        *size = block ? static_cast<int32_t>(block->size()) : 0;
        return block && !block->empty() ? block->data() : nullptr;
    }
    int SetUserData(const void* data, int32_t size, int32_t id) override
    {
        std::vector<uint8_t>& block = id == 0 ? user : second;
        // The bytes are copied, so the block does not depend on the caller's memory after the
        // call. Every id other than 0 ends in `second`.
        block.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return 0;
    }
    std::vector<uint8_t> user, second;
};

TEST_F(EffectChunksTest, APlainEffectKeepsRangesBuffersAndUserData)
{
    BlockEffect saved;
    saved.SetParameterValueById(0, -0.5f);
    saved.SetParameterValueById(1, 0.75f);
    const float longer[5] = {1, 2, 3, 4, 5};
    // Five floats go into a buffer created with three, so it grows from 12 to 20 bytes. `loaded`
    // also starts with three entries and has to grow while loading. sizeof gives the byte count
    // only because `longer` is an array, not a pointer.
    saved.SetParameterBufferData(7, longer, sizeof longer);
    saved.user = {1, 2, 3};
    saved.second = {9, 8};
    const std::string path = dir / "plain.fx";
    WriteForm(path, [&](HMMIO f) { EXPECT_TRUE(saved.SaveEffectChunk(f, 0, AFX_SAVE_VERSION)); });
    const std::string dump = Dump(path);
    // The name is cut to 18 characters; the parameter that is not saved is left out.
    EXPECT_NE(dump.find("param id=0 name=A parameter with a min=-1 max=1 default=0 value=-0.5 tag=-1"),
              std::string::npos)
        << dump;
    EXPECT_EQ(dump.find("Skipped"), std::string::npos) << dump;
    EXPECT_NE(dump.find("block id=7 size=20 kind=2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("block id=0 size=3 kind=0 hex=010203"), std::string::npos) << dump;
    EXPECT_NE(dump.find("block id=1 size=2 kind=0 hex=0908"), std::string::npos) << dump;

    BlockEffect loaded;
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    MMCKINFO form{}, list{};
    ASSERT_TRUE(FindRiffForm(file, kForm, &form));
    ASSERT_TRUE(FindChunk(file, form, FOURCC_LIST, &list));
    EffectChunkHeader header;
    header.version = AFX_SAVE_VERSION;
    header.properties = saved.GetProperties();
    // The header is built by hand, so its version and properties can be varied against the same
    // stored data. The list is loaded three times with no seek in between.
    EXPECT_TRUE(loaded.LoadEffectData(file, list, header, nullptr));
    // An old header keeps the effect's own properties; a newer one with none fails.
    header.version = AFX_PROPERTY_CHECK_VERSION - 1;
    header.properties = 0;
    EXPECT_TRUE(BlockEffect().LoadEffectData(file, list, header, nullptr));
    // With properties 0 in both cases, one version below the constant passes and the constant
    // itself fails, which pins the boundary. The temporaries leave `loaded` untouched for the
    // checks below.
    header.version = AFX_PROPERTY_CHECK_VERSION;
    EXPECT_FALSE(BlockEffect().LoadEffectData(file, list, header, nullptr));
    mmioClose(file, 0);

    EXPECT_EQ(loaded.GetParameterValueById(0), -0.5f);
    // 0.75 was set before saving, but the parameter is not saved, so the new effect keeps its
    // default 0.
    EXPECT_EQ(loaded.GetParameterValueById(1), 0.0f);
    int32_t bytes = 0;
    const auto* data = static_cast<const float*>(loaded.GetParameterBufferData(7, &bytes, 0));
    ASSERT_EQ(bytes, 20);
    EXPECT_EQ(std::vector<float>(data, data + 5), std::vector<float>(longer, longer + 5));
    // `data` points into the buffer, so the use is given back only after the values have been
    // compared.
    loaded.ReleaseParameterBuffer(7);
    EXPECT_EQ(loaded.user, saved.user);
    EXPECT_EQ(loaded.second, saved.second);
}

// An FXST chunk: count, then records of four words and their pairs.
std::vector<uint8_t> LegacyChunk(uint32_t statedCount, const std::vector<std::vector<uint32_t>>& records)
{
    // The count is written as given, not taken from `records`, so a test can state a wrong one. A
    // record's fourth word is its number of pairs: {0, 71, 0, 0} has none and makes a chunk of 4 +
    // 16 = 20 bytes.
    std::vector<uint8_t> bytes(4);
    PutU32(bytes.data(), 0, statedCount);
    for (const auto& r : records)
        for (uint32_t w : r) {
            bytes.resize(bytes.size() + 4);
            PutU32(bytes.data(), static_cast<int>(bytes.size()) - 4, w);
        }
    return bytes;
}

TEST_F(EffectChunksTest, OldSettingsChunksFillTheSlots)
{
    // Chain 0: the graphic equaliser (old 60) with its first band a quarter
    // up its range; chain 1: the object volume (old 71). The first chunk
    // claims far more records than it holds.
    const std::vector<uint8_t> first = LegacyChunk(1000000, {{0, 60, 0, 1, LEGACY_PARAMETER_ID | 0, 0x40000000u}});
    const std::vector<uint8_t> second = LegacyChunk(1, {{0, 71, 0, 0}});
    const std::string path = dir / "legacy.fx";
    WriteForm(path, [&](HMMIO f) {
        EXPECT_EQ(WriteChunk(f, CK_FXST, first.data(), static_cast<LONG>(first.size())), MMSYSERR_NOERROR);
        EXPECT_EQ(WriteChunk(f, CK_FXST, second.data(), static_cast<LONG>(second.size())), MMSYSERR_NOERROR);
    });
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    MMCKINFO form{};
    ASSERT_TRUE(FindRiffForm(file, kForm, &form));
    std::vector<LegacyEffectRecord> records;
    ASSERT_TRUE(ReadLegacyEffectSettings(file, form, &records));
    // One record despite the stated million: reading has to stop where the chunk ends. The second
    // chunk's record is not included, since this call reads a single chunk, while the load below
    // takes both, one for each chain.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].oldNumber, 60);
    ASSERT_TRUE(LoadLegacyObjectAudioFx(file, form, object, vip));
    mmioClose(file, 0);
    // Old numbers are translated on loading: 60 becomes type 101 here, and 71 becomes type 191 in
    // chain 1.
    CAudioEffect* equaliser = GetObjectChain(object, 0)->FindFirstEff(101, AFX_FIND_NO_CREATE);
    ASSERT_TRUE(equaliser);
    float minimum = 0, maximum = 0, def = 0;
    equaliser->GetParameterRangeById(0, &minimum, &maximum, &def);
    EXPECT_NEAR(equaliser->GetParameterValueById(0), minimum + (maximum - minimum) / 4, 1e-4);
    EXPECT_TRUE(GetObjectChain(object, 1)->FindFirstEff(191, AFX_FIND_NO_CREATE));
}

TEST_F(EffectChunksTest, ReloadingAnObjectsEffectsKeepsItsTempo)
{
    DressObject();
    const std::string path = dir / "plain.fx";
    WriteForm(path, [&](HMMIO f) { EXPECT_TRUE(SaveObjectAudioFx(f, object, 1)); }); // tempo left out
    ASSERT_TRUE(ReadArrayList(
        path, [&](HMMIO f, const MMCKINFO& list) { EXPECT_TRUE(LoadObjectAudioFx(f, list, object, true, vip, 0.0)); }));
    // The file carries no tempo, so 1.25 can only have been kept from the object itself. The
    // reverb is looked up again below because the reload may have replaced the effect that
    // DressObject changed.
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x200, vip), 1.25, 1e-6);
    CAudioEffect* reverb = GetObjectChain(object, 1)->FindFirstEff(24, AFX_FIND_NO_CREATE);
    ASSERT_TRUE(reverb);
    EXPECT_FLOAT_EQ(reverb->GetParameterValueById(2), 0.3f);
}

TEST_F(EffectChunksTest, MasterEffectFilesOfEitherLayout)
{
    InitMasterAudioFX(vip);
    int32_t count = 0;
    CAudioEffect* compressor = static_cast<CAudioEffect*>(GetMasterSlots(vip, &count)[0])->GetEffectAt(0);
    const int32_t id = compressor->GetParameterId(0);
    float minimum = 0, maximum = 0, def = 0;
    compressor->GetParameterRangeById(id, &minimum, &maximum, &def);
    compressor->SetParameterValueById(id, maximum);
    const std::string path = dir / "master.fx";
    WriteForm(path, [&](HMMIO f) {
        // An empty chunk stands ahead of the list; the load must still reach the effects behind
        // it.
        EXPECT_EQ(WriteChunk(f, CK_MAFX_FORM, nullptr, 0), MMSYSERR_NOERROR);
        EXPECT_TRUE(SaveMasterAudioFx(f, vip, 0));
    });
    // The snapshot is plain text, so it outlives the effects, which are freed next. With the slots
    // gone, the load has to build them again and cannot pass on leftovers.
    const std::vector<std::string> before = SlotsSnapshot(vip->pi_AudioFX, 2);
    FreeMasterAudioFX(vip);
    ASSERT_TRUE(LoadMasterEffectFile(path.c_str(), vip));
    EXPECT_EQ(SlotsSnapshot(vip->pi_AudioFX, 2), before);
    EXPECT_FALSE(LoadMasterEffectFile((dir / "missing.fx").c_str(), vip));
}

// A movie's master list: chains are made for it when the movie has none,
// and released again when the list loads no effect or fails.
TEST_F(EffectChunksTest, AMoviesMasterListKeepsOnlyChainsThatHoldEffects)
{
    InitMasterAudioFX(vip);
    const std::string saved = dir / "movie-master.fx";
    WriteForm(saved, [&](HMMIO f) { EXPECT_TRUE(SaveMasterAudioFx(f, vip, 0)); });
    const std::vector<std::string> before = SlotsSnapshot(vip->pi_AudioFX, 2);
    FreeMasterAudioFX(vip);
    ASSERT_TRUE(ReadArrayList(
        saved, [&](HMMIO f, const MMCKINFO& list) { EXPECT_TRUE(LoadMovieMasterAudioFx(f, list, vip)); }));
    ASSERT_NE(vip->pi_AudioFX, nullptr);
    EXPECT_EQ(SlotsSnapshot(vip->pi_AudioFX, 2), before);

    // Two stored chains without effects replace the chains made for them.
    const std::string empty = dir / "empty-master.fx";
    // Type 1 is the chain itself. Unlike null slots, chains without members are written, so the
    // file does contain a list and the load really runs.
    void* emptyChains[2] = {CreateAudioEffect(1, nullptr, 0, nullptr), CreateAudioEffect(1, nullptr, 0, nullptr)};
    WriteForm(empty, [&](HMMIO f) { EXPECT_TRUE(WriteEffectArrayChunk(f, emptyChains, 2, 0)); });
    for (void* chain : emptyChains)
        static_cast<CAudioEffect*>(chain)->Release();
    FreeMasterAudioFX(vip);
    ASSERT_TRUE(ReadArrayList(
        empty, [&](HMMIO f, const MMCKINFO& list) { EXPECT_TRUE(LoadMovieMasterAudioFx(f, list, vip)); }));
    // The load reports success although nothing remains: a list without effects is no error, and a
    // null slot array is its normal result.
    EXPECT_EQ(vip->pi_AudioFX, nullptr) << "no effect loaded: no chains kept";
}

} // namespace
