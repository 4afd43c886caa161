// The plug-in host on the LADSPA plug-ins of the Debian package: the sorted
// registry with hidden makers and names, the maker folders, the log in the
// user's data folder, chains whose gain and delay are measured on the
// output, mute and solo, and the chain stream walked byte by byte.
#include "ConfigTestFixture.h"

#include "audio/FilterGraph.h"
#include "audio/PluginHost.h"
#include "platform/plugins/AudioPlugins.h"
#include "platform/profile/Profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// The host behind GetDxPluginHost() is shared by every test here, so it is reset on both sides of
// a test body. Each test then calls EnsureDxPluginHost() itself, after it has written the ini
// settings it needs.
class PluginHostTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        GetDxPluginHost().Reset();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the host lets go of its state while the installed program
        // of the base fixture still stands.
        GetDxPluginHost().Reset();
        InstalledProgramTest::TearDown();
    }
    // Interleaved stereo: the left rises by 100 a frame from -20000, the right stays at 8000. 256
    // frames end at 5500 on the left; beyond 528 frames the left value would no longer fit 16
    // bits.
    static std::vector<int16_t> Ramp(int frames)
    {
        std::vector<int16_t> v(2 * static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            v[2 * size_t(i)] = static_cast<int16_t>(i * 100 - 20000);
            v[2 * size_t(i) + 1] = static_cast<int16_t>(8000);
        }
        return v;
    }
};

TEST_F(PluginHostTest, TheRegistryIsSortedAndLeavesOutWhatTheSettingsHide)
{
    EnsureDxPluginHost();
    DxPluginHost& host = GetDxPluginHost();
    ASSERT_GT(host.GetEntryCount(), 3) << "the ladspa-sdk package is not installed";
    // Entry 0 stands outside the sorted part, so the first pair compared is 1 and 2. Equal names
    // are allowed, and case does not count.
    for (int32_t n = 2; n < host.GetEntryCount(); ++n) {
        std::string a, b;
        ASSERT_EQ(host.GetName(n - 1, &a), S_OK);
        ASSERT_EQ(host.GetName(n, &b), S_OK);
        EXPECT_LE(strcasecmp(a.c_str(), b.c_str()), 0) << a << " / " << b;
    }
    std::string none;
    EXPECT_EQ(host.GetName(host.GetEntryCount(), &none), E_FAIL);
    const int32_t amp = GetDxPluginHost().IndexOfName("Mono Amplifier");
    ASSERT_GE(amp, 0);
    GUID clsid{};
    // IndexOfName counts the plug-ins from 0 and GetClsid counts entry 0 as well, hence the + 1.
    ASSERT_EQ(host.GetClsid(amp + 1, &clsid), S_OK);
    int32_t number = 0;
    EXPECT_EQ(host.FindByClsid(clsid, &number), 0);
    // FindByClsid reports one more than the entry number: an IndexOfName result of 4 is entry 5
    // for GetClsid and number 6 here.
    EXPECT_EQ(number, amp + 2);
    EXPECT_EQ(host.Folders().size(), 21u);
    EXPECT_EQ(host.Folders()[0].title, "VST DX");

    // Hidden through the program ini and through DxPlugins.ini; one maker folder.
    const std::string pluginsIni = Root("prog/DxPlugins.ini");
    WritePrivateProfileStringA("DirectX_Hide", "Mono Amplifier", "1", pluginsIni.c_str());
    WritePrivateProfileStringA("DirectX_Folders", "Folder01", "Acme", pluginsIni.c_str());
    WritePrivateProfileStringA("DirectX", "Simple Delay Line", "1", Root("prog/tev4.ini").c_str());
    // The registry was already built from the old settings; without the reset the new ini lines
    // would not be seen by the next EnsureDxPluginHost().
    host.Reset();
    EnsureDxPluginHost();
    EXPECT_EQ(GetDxPluginHost().IndexOfName("Mono Amplifier"), -1);
    EXPECT_EQ(GetDxPluginHost().IndexOfName("Simple Delay Line"), -1);
    // A plug-in nobody hid must still be found, otherwise an empty registry would pass the two
    // checks above.
    EXPECT_GE(GetDxPluginHost().IndexOfName("Stereo Amplifier"), 0);
    // One entry precedes the configured makers, so a single Folder01 line gives two folders in
    // place of the 21 found without any setting.
    ASSERT_EQ(host.Folders().size(), 2u);
    EXPECT_EQ(host.Folders()[1].prefix, "Acme");
}

TEST_F(PluginHostTest, NoDirectXInitKeepsTheHostAwayAndTheLogGoesToTheUsersDataFolder)
{
    WritePrivateProfileStringA("Setup", "NoDirectXInit", "1", Root("prog/tev4.ini").c_str());
    EnsureDxPluginHost();
    EXPECT_FALSE(GetDxPluginHost().IsInitialized());
    // Even a host that was kept away reports one entry, the entry 0 that the sorted part of the
    // registry leaves out.
    EXPECT_EQ(GetDxPluginHost().GetEntryCount(), 1);

    WritePrivateProfileStringA("Setup", "NoDirectXInit", "0", Root("prog/tev4.ini").c_str());
    WritePrivateProfileStringA("DirectX", "Logging", "1", Root("prog/tev4.ini").c_str());
    // No reset is needed here: the first call left the host uninitialized, so this one reads the
    // settings again and starts it.
    EnsureDxPluginHost();
    DxPluginHost& host = GetDxPluginHost();
    ASSERT_TRUE(host.IsLogging());
    EXPECT_EQ(host.LogPath(), GetUserDataFilePath("AMLog.txt", 0));
    EXPECT_FALSE(std::filesystem::exists(Root("prog/AMLog.txt")));
    const std::string text = tev::test::ReadFileText(host.LogPath());
    // rfind with position 0 can match only at the very start, so this tests the first line and
    // lets any further log text follow.
    EXPECT_EQ(text.rfind("COM initialization...successful, additional info: 0\n", 0), 0u) << text;
    host.SetLogging(true); // starts the file anew
    EXPECT_EQ(tev::test::ReadFileText(host.LogPath()), "");
    host.SetLogging(false);
    EXPECT_EQ(host.WriteLog("ignored"), 1);
}

TEST_F(PluginHostTest, AChainAppliesGainAndDelayInPlaceAndMuteAndSoloChooseWhatIsHeard)
{
    EnsureDxPluginHost();
    FilterGraph* chain = nullptr;
    ASSERT_NE(InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false), nullptr);
    // The first argument names the plug-in to insert behind; -1 puts the new one at the head of
    // the chain. 0 means success.
    ASSERT_EQ(chain->InsertPlugin(-1, GetDxPluginHost().IndexOfName("Mono Amplifier"), nullptr, false), 0);
    chain->Plugin(0)->plugin->SetControl(0, 0.5f);
    EXPECT_EQ(chain->InsertPlugin(5, GetDxPluginHost().IndexOfName("Mono Amplifier"), nullptr, false),
              1); // no plug-in at 5
    std::vector<int16_t> buffer = Ramp(256);
    const std::vector<int16_t> dry = buffer;
    // The length is given in bytes: 256 stereo frames are 512 samples, thus 1024 bytes.
    AMProcessBuffer(buffer.data(), static_cast<int32_t>(buffer.size() * 2), chain);
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_NEAR(buffer[i], dry[i] / 2, 1) << i;

    // A second amplifier at 4x behind it saturates instead of wrapping.
    ASSERT_EQ(chain->InsertPlugin(0, GetDxPluginHost().IndexOfName("Mono Amplifier"), nullptr, false), 0);
    // The gains multiply along the chain: 0.5 times 8 gives the 4x. The refused insert at 5 left
    // nothing behind, so the new amplifier is plug-in 1.
    chain->Plugin(1)->plugin->SetControl(0, 8.0f);
    // Processing overwrites the buffer, so every measurement has to start from the dry copy again.
    buffer = dry;
    AMProcessBuffer(buffer.data(), static_cast<int32_t>(buffer.size() * 2), chain);
    // -20000 times 4 is -80000 and is held at the lower limit, while 8000 times 4 is 32000 and
    // still fits.
    EXPECT_EQ(buffer[0], -32768);
    EXPECT_EQ(buffer[1], 32000);

    chain->SetSolo(0); // only the halving one is heard
    buffer = dry;
    AMProcessBuffer(buffer.data(), static_cast<int32_t>(buffer.size() * 2), chain);
    EXPECT_NEAR(buffer[1], 4000, 1);
    chain->ToggleMute(1); // refused while the solo holds
    // The solo on plug-in 0 works by muting the others, and a toggle that took effect would have
    // made this one active.
    EXPECT_EQ(chain->Plugin(1)->state, PLUGIN_MUTED);
    // The same call a second time ends the solo and makes plug-in 1 audible again; only then can
    // the mute of plug-in 0 be toggled.
    chain->SetSolo(0);
    chain->ToggleMute(0);
    buffer = dry;
    AMProcessBuffer(buffer.data(), static_cast<int32_t>(buffer.size() * 2), chain);
    // With the halving amplifier muted only the 8x one works: 8000 times 8 is 64000, held at
    // 32767.
    EXPECT_EQ(buffer[1], 32767);

    ASSERT_EQ(chain->DeletePlugin(1), S_OK);
    EXPECT_EQ(chain->DeletePlugin(3), E_FAIL);
    // Takes back the mute set before the deletion; the cases below expect the halving to be heard.
    chain->ToggleMute(0);
    // The flags of mono processing, on the halving chain: the frame's left
    // and right value in, both channels out.
    struct Case {
        uint32_t flags;
        int left, right; // what comes back, from the dry values l and r
    };
    // With l = -20000 and r = 8000 the three cases expect -10000 and 4000, then -3000 on both
    // sides, then -10000 and 8000.
    const int l = dry[0], r = dry[1];
    const Case cases[] = {
        {GRAF_LEFT_ONLY, l / 2, r / 2},         // no mono processing: the flag does nothing
        {GRAF_MONO, (l + r) / 4, (l + r) / 4},  // the average, into both
        {GRAF_MONO | GRAF_LEFT_ONLY, l / 2, r}, // the left alone; the right stays dry
    };
    for (const Case& c : cases) {
        // The flags replace the earlier ones: if GRAF_LEFT_ONLY lingered from the first case, the
        // second would not give the average.
        chain->SetFlags(c.flags, 0, 0);
        buffer = dry;
        AMProcessBuffer(buffer.data(), static_cast<int32_t>(buffer.size() * 2), chain);
        EXPECT_NEAR(buffer[0], c.left, 1) << c.flags;
        EXPECT_NEAR(buffer[1], c.right, 1) << c.flags;
    }
    CloseGraf(&chain);
    EXPECT_EQ(chain, nullptr);
}

TEST_F(PluginHostTest, TheChainStreamHasItsLayoutAndRestoresTheSameChain)
{
    EnsureDxPluginHost();
    FilterGraph* chain = nullptr;
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    ASSERT_EQ(chain->InsertPlugin(-1, GetDxPluginHost().IndexOfName("Simple Delay Line"), nullptr, false), 0);
    // Inserting behind plug-in 0 makes the order delay line, then amplifier, which is the order of
    // the records in the stream.
    ASSERT_EQ(chain->InsertPlugin(0, GetDxPluginHost().IndexOfName("Mono Amplifier"), nullptr, false), 0);
    chain->Plugin(0)->plugin->SetControl(0, 0.25f);
    chain->Plugin(1)->plugin->SetControl(0, 2.0f);
    chain->ToggleMute(1);
    // Two different numbers, one of them negative, show that each has its own place in the header
    // and keeps its sign bits.
    chain->SetFlags(GRAF_LEFT_ONLY, 7, -3);
    const std::vector<uint8_t> stream = chain->WriteStream();

    // Reads a little-endian 32-bit value. The top byte is widened to unsigned before the shift,
    // since a byte of 0x80 or more would not fit a signed int there.
    auto u32 = [&](size_t at) {
        return stream[at] | stream[at + 1] << 8 | stream[at + 2] << 16 | uint32_t(stream[at + 3]) << 24;
    };
    // The header takes 32 bytes; this must hold before the fixed offsets below are read.
    ASSERT_GE(stream.size(), 32u);
    EXPECT_EQ(u32(0), 0x13A31AC0u);
    EXPECT_EQ(u32(16), 12u);
    EXPECT_EQ(u32(20), GRAF_LEFT_ONLY);
    EXPECT_EQ(u32(24), 7u);
    EXPECT_EQ(u32(28), static_cast<uint32_t>(-3));
    size_t at = 32;
    // Each control adds four bytes to a base of four: 4 + 2 * 4 = 12 for the delay line and 4 + 4
    // = 8 for the amplifier.
    const uint32_t settingsSizes[2] = {12, 8}; // two controls, one control
    const uint32_t states[2] = {PLUGIN_ACTIVE, PLUGIN_MUTED};
    for (int p = 0; p < 2; ++p) {
        GUID clsid{};
        std::memcpy(&clsid, &stream[at], 16);
        EXPECT_TRUE(clsid == chain->Plugin(p)->clsid) << p;
        // The size counts what follows it in the record: 56 fixed bytes and the settings. For the
        // delay line that is 68, and with the 20 bytes up to here the record has 88.
        EXPECT_EQ(u32(at + 16), settingsSizes[p] + 56) << p;
        EXPECT_EQ(u32(at + 64), states[p]) << p;
        EXPECT_EQ(u32(at + 68), settingsSizes[p]) << p;
        EXPECT_EQ(u32(at + 72), 0u) << p;
        // The records start at 32 and 120, and the closing block at 204, which makes the whole
        // stream 220 bytes long.
        at += 76 + settingsSizes[p];
    }
    EXPECT_EQ(u32(at), 0x5FC5E9C0u);
    EXPECT_EQ(stream.size(), at + 16);

    FilterGraph* copy = nullptr;
    InitializeGraf(&copy, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    DxPluginHost& host = GetDxPluginHost();
    host.CopyChainToSlot(chain, 1);
    ASSERT_FALSE(host.IsCopySlotEmpty(1));
    ASSERT_EQ(host.PasteChainFromSlot(copy, 1), 0);
    // Comparing the streams checks order, settings, mute states and flags of the pasted chain in
    // one go.
    EXPECT_EQ(copy->WriteStream(), stream);

    // Cut short, or a settings size beyond the stream: refused before use.
    FilterGraph* broken = nullptr;
    InitializeGraf(&broken, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    // 40 bytes hold the whole header but only half of the first record's class id.
    EXPECT_EQ(broken->ReadStream(stream.data(), 40, 1), E_FAIL);
    std::vector<uint8_t> huge = stream;
    // Byte 103 is the top byte of the first record's settings size, which turns 12 into
    // 0x7F00000C.
    huge[32 + 68 + 3] = 0x7F;
    EXPECT_EQ(broken->ReadStream(huge.data(), huge.size(), 1), E_FAIL);
    // Starting one byte late the data lacks the opening number; that gives 1, distinct from the
    // E_FAIL of a stream that is recognized but damaged.
    EXPECT_EQ(broken->ReadStream(stream.data() + 1, stream.size() - 1, 1), 1);
    for (FilterGraph** c : {&chain, &copy, &broken})
        CloseGraf(c);
}

// A mono chain read back in a realtime place stays mono; an offline one
// (and any later mode) processes its channels apart.
TEST_F(PluginHostTest, OnlyARealtimeChainKeepsTheMonoFlagOfItsStream)
{
    EnsureDxPluginHost();
    FilterGraph* mono = nullptr;
    InitializeGraf(&mono, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, true);
    ASSERT_EQ(mono->GetFlags() & GRAF_MONO, GRAF_MONO);
    const std::vector<uint8_t> stream = mono->WriteStream();
    for (const int32_t mode : {GRAF_MODE_REALTIME, GRAF_MODE_OFFLINE, 3}) {
        FilterGraph* read = nullptr;
        // The chain is made without mono, so a mono flag found after reading can only come from
        // the stream.
        InitializeGraf(&read, nullptr, mode, GRAF_KIND_MASTER, false);
        ASSERT_EQ(read->ReadStream(stream.data(), stream.size(), mode), 0);
        EXPECT_EQ(read->GetFlags() & GRAF_MONO, mode == GRAF_MODE_REALTIME ? GRAF_MONO : 0u) << mode;
        CloseGraf(&read);
    }
    CloseGraf(&mono);
}

// A project file's chain chunk may hold the stream, an object's records
// without the stream's header, or the older stream of named records.
TEST_F(PluginHostTest, ChainChunksReadTheHeaderlessAndTheOlderStreams)
{
    EnsureDxPluginHost();
    const int32_t ampIndex = GetDxPluginHost().IndexOfName("Mono Amplifier");
    ASSERT_GE(ampIndex, 0);
    FilterGraph* source = nullptr;
    InitializeGraf(&source, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_OBJECT, false);
    ASSERT_EQ(source->InsertPlugin(-1, ampIndex, nullptr, false), 0);
    // 0.5 has an exact float form, so the restored control can be compared for equality below.
    source->Plugin(0)->plugin->SetControl(0, 0.5f);
    const std::vector<uint8_t> stream = source->WriteStream();
    const GUID amp = source->Plugin(0)->clsid;
    // The class id and the settings are copied out before the chain is closed, because the plug-in
    // is reached only through it.
    const std::vector<uint8_t> settings = source->Plugin(0)->plugin->SaveSettings();
    CloseGraf(&source);

    // Appends one record of the older stream: a name field of fixed width, the class id, a 64-bit
    // settings size and the settings. A null class id writes the name alone, as the end record
    // needs.
    auto oldRecord = [](std::vector<uint8_t>& out, const char* name, const GUID* clsid,
                        const std::vector<uint8_t>& data) {
        // Zero-filled, so the bytes behind a short name are defined; a longer name is cut to leave
        // room for its ending zero.
        char field[OLD_GRAF_NAME_BYTES] = {};
        std::snprintf(field, sizeof field, "%s", name);
        out.insert(out.end(), field, field + sizeof field);
        if (!clsid)
            return;
        const auto* id = reinterpret_cast<const uint8_t*>(clsid);
        out.insert(out.end(), id, id + 16);
        const uint64_t size = data.size();
        const auto* sz = reinterpret_cast<const uint8_t*>(&size);
        out.insert(out.end(), sz, sz + 8);
        out.insert(out.end(), data.begin(), data.end());
    };
    const GUID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    std::vector<uint8_t> old, oldThenUnknown, oldCut;
    oldRecord(old, "Mono Amplifier", &amp, settings);
    // Copied before the end record is added, so this variant stops at the unknown plug-in and
    // never has an end record.
    oldThenUnknown = old;
    oldRecord(old, OLD_GRAF_END, nullptr, {});
    oldRecord(oldThenUnknown, "Gone", &unknown, settings);
    // The name, the class id and the size are complete, but only two bytes of the settings remain.
    oldCut = std::vector<uint8_t>(old.begin(), old.begin() + OLD_GRAF_NAME_BYTES + 16 + 8 + 2);
    const std::vector<uint8_t> headerless(stream.begin() + 32, stream.end());
    std::vector<uint8_t> uninstalled = stream;
    // The first record follows the 32-byte header and begins with the class id, so this swaps the
    // plug-in and leaves all sizes valid.
    std::memcpy(&uninstalled[32], &unknown, 16);

    struct Case {
        const char* what;
        const std::vector<uint8_t>& bytes;
        bool objectChain;
        int result;
        int32_t plugins;
    } cases[] = {
        {"the stream", stream, false, 1, 1},
        {"an object's records without the header", headerless, true, 1, 1},
        {"the older stream", old, false, 1, 1},
        {"the older stream ended by a plug-in not installed", oldThenUnknown, false, 1, 1},
        {"the older stream cut in the settings", oldCut, false, 0, 0},
        {"a stream naming a plug-in not installed", uninstalled, false, 0, 0},
    };
    for (const Case& c : cases) {
        FilterGraph* chain = nullptr;
        InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_TRACK, false);
        EXPECT_EQ(chain->ReadChainChunk(c.bytes.data(), c.bytes.size(), "test.mvm", c.objectChain), c.result) << c.what;
        // Stops before Plugin(0) is used on a chain whose count is wrong; in the refused cases the
        // chain must have stayed empty.
        ASSERT_EQ(chain->PluginCount(), c.plugins) << c.what;
        if (c.plugins) {
            EXPECT_EQ(chain->Plugin(0)->plugin->GetControl(0), 0.5f) << c.what;
        }
        CloseGraf(&chain);
    }
}

} // namespace
