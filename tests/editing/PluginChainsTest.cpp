// Plug-in chains in an arrangement: the master chain and an object's chain
// (made when the rendering starts from a stream it keeps, or as it is read)
// heard in the rendered mix, a chain copied to another object, the chains
// of tracks, master, effect slots and objects saved with the project file
// (walked by an independent reader) and read back, and the chains closed
// with the project.
#include "EditingFixture.h"

#include "editing/PluginChains.h"
#include "editing/WaveProjektObjects.h"

#include "audio/EditingServices.h"
#include "audio/FilterGraph.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/Mixdown.h"
#include "audio/PluginHost.h"
#include "audio/SampleBase.h"
#include "model/ObjectExtras.h"
#include "model/Projekt.h"
#include "platform/plugins/AudioPlugins.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include <gtest/gtest.h>

namespace editing {
namespace {

// Builds one arrangement for each test, with one object made from a wave project on its first
// track, and closes it again. A fatal failure in SetUp skips the test body but not TearDown, which
// therefore relies on vip being set before the object is checked.
class PluginChainsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // The plug-in host is shared by all tests of the program, so it is reset before it is
        // filled and again in TearDown.
        GetDxPluginHost().Reset();
        EnsureDxPluginHost();
        BuildDitherTable(1, 0.0);
        built = std::make_unique<ArrangementBuilder>(2);
        vip = built->vip;
        vip->pi_Periods = 44100;
        vip->pi_FrameRate = 25.0;
        SampleBase->sb_CurrentWaveProjekt = FilledWaveProjekt("voice.wav", 6000, 2);
        object = CreateObjectsFromWaveProjekt(vip, 0, 0, WaveObjectStyle{});
        ASSERT_NE(object, nullptr);
        // The same 6000 is used for the wave project, the arrangement and the mixdown in Render,
        // so every rendered file covers the same stretch.
        vip->pi_Size = 6000;
    }
    void TearDown() override
    {
        // The chains hang on the arrangement, so they are closed while vip still points to it;
        // after built.reset() the pointer must not be used.
        CloseProjectChains(vip, false);
        built.reset();
        GetDxPluginHost().Reset();
        EditingTest::TearDown();
    }
    // Makes a chain in the given slot with one amplifier and sets its control 0 to the gain. The
    // gain goes to Plugin(0), so the slot has to be empty beforehand. Callers first assert that
    // the plug-in is installed, because the EXPECT here would not stop the code from using a
    // plug-in that was not inserted.
    FilterGraph* Amplifier(FilterGraph** slot, int32_t kind, float gain)
    {
        FilterGraph* chain = InitializeGraf(slot, vip, GRAF_MODE_REALTIME, kind, false);
        EXPECT_EQ(chain->InsertPlugin(-1, GetDxPluginHost().IndexOfName("Mono Amplifier"), nullptr, false), 0);
        chain->Plugin(0)->plugin->SetControl(0, gain);
        return chain;
    }
    // Each rendering needs a name of its own: the files are compared later, and a second use of a
    // name would write over the first.
    std::string Render(const char* name)
    {
        const std::string path = work + "/" + name;
        EXPECT_EQ(MixdownToWaveFile(vip, path.c_str(), 6000, false, 0), 1);
        return path;
    }
    // Makes the expected result without the program's own mixer: SoX multiplies the dry rendering
    // by the gain. The option -D turns off dithering, whose noise would otherwise blur the
    // comparison.
    std::string Scaled(const std::string& in, const char* name, const char* gain)
    {
        const std::string out = work + "/" + name;
        EXPECT_TRUE(loader::Run({"sox", "-D", in, out, "vol", gain}));
        return out;
    }

    std::unique_ptr<ArrangementBuilder> built;
    // Plain pointers into the arrangement held through built; they end with it.
    ProjektInfo* vip = nullptr;
    PlayListEntry* object = nullptr;
};

TEST_F(PluginChainsTest, TheMasterAndAnObjectChainAreHeardInTheMix)
{
    ASSERT_GE(GetDxPluginHost().IndexOfName("Mono Amplifier"), 0) << "the ladspa-sdk package is not installed";
    // Rendered before any chain exists, since both expected files are scaled from it.
    const std::string dry = Render("dry.wav");

    MixSettings* settings = GetMixSettingsOf(vip, 0);
    ASSERT_NE(settings, nullptr);
    Amplifier(MasterChainSlot(vip), GRAF_KIND_MASTER, 0.5f);
    // The chain was put straight into its slot here, so the test itself switches the master's
    // plug-ins on.
    settings->flags |= MIX_MASTER_PLUGINS_ON;
    auto r = tev::test::RunPythonScript("editing/compare_waves.py",
                                        {Scaled(dry, "half.wav", "0.5"), Render("master.wav"), "1"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The master chain has to go before the object is tested: left in place, its 0.5 would
    // multiply the object's 0.25 and the mix would come out at 0.125.
    CloseGraf(MasterChainSlot(vip));

    // An object loaded with a chain stream: the chain is made from it.
    FilterGraph* source = nullptr;
    // The slot is a local variable, so this chain belongs to no place in the arrangement. It only
    // serves to produce a valid stream and is closed once the bytes are copied into the vector.
    Amplifier(&source, GRAF_KIND_OBJECT, 0.25f);
    const std::vector<uint8_t> stream = source->WriteStream();
    CloseGraf(&source);
    ASSERT_TRUE(SetObjectDxChainStream(object, stream.data(), static_cast<int32_t>(stream.size())));
    // The rendering starts the chains, which makes the object's.
    r = tev::test::RunPythonScript("editing/compare_waves.py",
                                   {Scaled(dry, "quarter.wav", "0.25"), Render("object.wav"), "1"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Making the chain uses up the stream: afterwards the object has the live chain and no stored
    // bytes.
    ASSERT_NE(object->ple_DxChain, nullptr);
    EXPECT_EQ(object->ple_DxChainStream, nullptr);

    // Kept as its stream for the writer, and copied to another object.
    StoreObjectChainStream(object);
    // The live chain stays beside the newly stored stream. Equal bytes show that nothing changed
    // on the way from stream to plug-in and back.
    EXPECT_EQ(
        std::vector<uint8_t>(object->ple_DxChainStream, object->ple_DxChainStream + object->ple_DxChainStreamSize),
        stream);
    FilterGraph* copy = nullptr;
    EXPECT_EQ(CopyChainToObject(vip, static_cast<FilterGraph*>(object->ple_DxChain), &copy, GRAF_KIND_OBJECT, 0), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->WriteStream(), stream);
    // A null source is refused with 0 when 0x10 is passed. With 0 it counts as done and empties
    // the target, so the copy made above is gone and the slot is null.
    EXPECT_EQ(CopyChainToObject(vip, nullptr, &copy, GRAF_KIND_OBJECT, 0x10), 0);
    EXPECT_EQ(CopyChainToObject(vip, nullptr, &copy, GRAF_KIND_OBJECT, 0), 1);
    EXPECT_EQ(copy, nullptr);

    // TearDown makes this call again, so closing has to work on a project whose chains are already
    // closed.
    CloseProjectChains(vip, false);
    EXPECT_EQ(object->ple_DxChain, nullptr);
}

TEST_F(PluginChainsTest, TheChainsOfEveryPlaceTravelWithTheProjectFile)
{
    ASSERT_GE(GetDxPluginHost().IndexOfName("Mono Amplifier"), 0) << "the ladspa-sdk package is not installed";
    SampleInfo* track = FirstEntry<SampleInfo>(&vip->pi_SampleInfoList);
    // Each place gets a different gain (0.5, 0.25, 0.125 and 2), so a chain that ends up in the
    // wrong place shows in its values.
    Amplifier(TrackChainSlot(track), GRAF_KIND_TRACK, 0.5f);
    Amplifier(MasterChainSlot(vip), GRAF_KIND_MASTER, 0.25f);
    FilterGraph* slot = Amplifier(EffectSlotChainSlot(vip, 0), GRAF_KIND_EFFECT_SLOT, 0.125f);
    // The first argument is the index behind which the plug-in goes, and the 0 returned is not its
    // new index. The muted plug-in at index 1 is written below with values=1, a gain nobody set,
    // while 0.125 stays on the first.
    ASSERT_EQ(slot->InsertPlugin(0, GetDxPluginHost().IndexOfName("Mono Amplifier"), nullptr, false), 0);
    slot->ToggleMute(1);
    Amplifier(reinterpret_cast<FilterGraph**>(&object->ple_DxChain), GRAF_KIND_OBJECT, 2.0f);
    // The streams are taken before saving, as the reference for the chains read back.
    const std::vector<uint8_t> trackStream = (*TrackChainSlot(track))->WriteStream();
    const std::vector<uint8_t> slotStream = slot->WriteStream();
    const std::vector<uint8_t> objectStream = static_cast<FilterGraph*>(object->ple_DxChain)->WriteStream();

    const std::string path = work + "/chains.mvm";
    ASSERT_TRUE(SaveProjectFile(vip, path.c_str(), true, 0));
    const auto dump = tev::test::RunPythonScript("editing/dump_chain_chunks.py", {path});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    const std::string amp = GuidToString((*TrackChainSlot(track))->Plugin(0)->clsid);
    // The lines may appear in any order. The newline added to each one fixes its end, so values=2
    // is not satisfied by a longer number such as 2.5. State 3 is the plug-in muted above, state 1
    // an active one.
    for (const std::string& line : std::vector<std::string>{
             "trks/trck/tdrx flags=0 plugins=1", "  plugin " + amp + " state=1 settings=8 values=0.5",
             "trks/trck/objs/nodx flags=0 plugins=1", "  plugin " + amp + " state=1 settings=8 values=2",
             "mdrx flags=0 plugins=1", "  plugin " + amp + " state=1 settings=8 values=0.25", "q1dx flags=0 plugins=2",
             "  plugin " + amp + " state=3 settings=8 values=1"})
        EXPECT_NE(dump.output.find(line + "\n"), std::string::npos) << line << "\n" << dump.output;
    // The second effect slot has no chain, so no chunk is written for it, and it must still be
    // null after loading.
    EXPECT_EQ(dump.output.find("q2dx"), std::string::npos) << dump.output;

    ProjektInfo* again = LoadRiffProjectFromPath(path.c_str(), 0);
    ASSERT_NE(again, nullptr);
    SampleInfo* readTrack = FirstEntry<SampleInfo>(&again->pi_SampleInfoList);
    ASSERT_NE(*TrackChainSlot(readTrack), nullptr);
    EXPECT_EQ((*TrackChainSlot(readTrack))->WriteStream(), trackStream);
    // The test never sets this flag or the master's below; both must be on after loading, or the
    // chains would be there without being heard.
    EXPECT_TRUE(GetTrackMixState(readTrack)->mixTrack->mt_Flags & MIX_TRACK_PLUGINS_ON);
    ASSERT_NE(*MasterChainSlot(again), nullptr);
    // An exact comparison works because 0.25 has an exact binary form.
    EXPECT_EQ((*MasterChainSlot(again))->Plugin(0)->plugin->GetControl(0), 0.25f);
    EXPECT_TRUE(GetMixSettingsOf(again, 0)->flags & MIX_MASTER_PLUGINS_ON);
    ASSERT_NE(*EffectSlotChainSlot(again, 0), nullptr);
    EXPECT_EQ((*EffectSlotChainSlot(again, 0))->WriteStream(), slotStream);
    EXPECT_EQ((*EffectSlotChainSlot(again, 0))->Kind(), GRAF_KIND_EFFECT_SLOT);
    EXPECT_EQ(*EffectSlotChainSlot(again, 1), nullptr);
    // The object's chain is built as it is read, in the loaded arrangement.
    PlayListEntry* readObject = FirstEntry<PlayListEntry>(&readTrack->si_PlayListEntryList);
    FilterGraph* readChain = static_cast<FilterGraph*>(readObject->ple_DxChain);
    ASSERT_NE(readChain, nullptr);
    EXPECT_EQ(readObject->ple_DxChainStream, nullptr);
    EXPECT_EQ(readChain->WriteStream(), objectStream);
    EXPECT_EQ(readChain->Kind(), GRAF_KIND_OBJECT);
    // The first arrangement is still open, so the chain could wrongly be bound to that one.
    EXPECT_EQ(readChain->OwnerProject(), again);
    // TearDown only knows vip; the loaded project is closed here, its chains first.
    CloseProjectChains(again, false);
    DeleteProjekt(again);
}

TEST_F(PluginChainsTest, AnObjectChainOfPluginsNotInstalledKeepsItsStream)
{
    ASSERT_GE(GetDxPluginHost().IndexOfName("Mono Amplifier"), 0) << "the ladspa-sdk package is not installed";
    Amplifier(reinterpret_cast<FilterGraph**>(&object->ple_DxChain), GRAF_KIND_OBJECT, 2.0f);
    std::vector<uint8_t> stream = static_cast<FilterGraph*>(object->ple_DxChain)->WriteStream();
    // The live chain is released so that the altered stream set below is all the object has when
    // the project is saved.
    ReleaseDxPluginGraph(object);
    // The plug-in's class id follows the start marker and the header.
    ASSERT_GT(stream.size(), 48u);
    // Bytes 32 to 47 are the 16-byte class id. XOR with a value other than zero changes every
    // byte, so the id can no longer be the amplifier's.
    for (size_t at = 32; at < 48; ++at)
        stream[at] ^= 0x5A;
    SetObjectDxChainStream(object, stream.data(), static_cast<int32_t>(stream.size()));

    const std::string path = work + "/missing.mvm";
    ASSERT_TRUE(SaveProjectFile(vip, path.c_str(), true, 0));
    ProjektInfo* again = LoadRiffProjectFromPath(path.c_str(), 0);
    ASSERT_NE(again, nullptr);
    PlayListEntry* readObject = FirstEntry<PlayListEntry>(
        &FirstEntry<SampleInfo>(&again->pi_SampleInfoList)->si_PlayListEntryList);
    // For an object it is all or nothing: no chain is made, and the whole stream stays for the
    // next save.
    EXPECT_EQ(readObject->ple_DxChain, nullptr);
    ASSERT_NE(readObject->ple_DxChainStream, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(readObject->ple_DxChainStream,
                                   readObject->ple_DxChainStream + readObject->ple_DxChainStreamSize),
              stream);
    DeleteProjekt(again);
}

// A master chain whose second plug-in is not installed here loads with the
// first and writes the second's record back as it was: nothing is lost when
// the project is saved again, not even when no plug-in of it is installed.
TEST_F(PluginChainsTest, APlaceChainKeepsTheRecordsOfPluginsNotInstalled)
{
    ASSERT_GE(GetDxPluginHost().IndexOfName("Mono Amplifier"), 0) << "the ladspa-sdk package is not installed";
    for (const bool firstMissing : {false, true}) {
        SCOPED_TRACE(firstMissing ? "no plug-in installed" : "the second one missing");
        FilterGraph* chain = Amplifier(MasterChainSlot(vip), GRAF_KIND_MASTER, 0.5f);
        ASSERT_EQ(chain->InsertPlugin(0, GetDxPluginHost().IndexOfName("Mono Amplifier"), nullptr, false), 0);
        std::vector<uint8_t> stream = chain->WriteStream();
        // Class ids follow the start marker and the 16-byte header; the
        // second record begins behind the first one's settings.
        const size_t first = 32, length = stream[first + 16] | size_t(stream[first + 17]) << 8;
        const size_t corrupt = firstMissing ? first : first + 20 + length;
        ASSERT_LT(corrupt + 16, stream.size());
        for (size_t at = corrupt; at < corrupt + 16; ++at)
            stream[at] ^= 0x5A;
        CloseGraf(MasterChainSlot(vip));
        GetEditingServices().LoadChain(vip, nullptr, ChainPlace::Master, stream.data(), stream.size(), nullptr);
        FilterGraph* loaded = *MasterChainSlot(vip);
        ASSERT_NE(loaded, nullptr) << "kept for the records it could not read";
        // When the first id is altered, the second record still names the amplifier, yet 0
        // plug-ins are expected: from the first record that cannot be read, the rest is kept as
        // bytes.
        EXPECT_EQ(loaded->PluginCount(), firstMissing ? 0 : 1);
        EXPECT_EQ(loaded->WriteStream(), stream);
        // Leaves the slot empty for the next round, whose Amplifier call sets the gain on
        // Plugin(0).
        CloseGraf(MasterChainSlot(vip));
    }
}

} // namespace
} // namespace editing
