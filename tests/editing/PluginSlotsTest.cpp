// The mixer's plug-in slots on an arrangement: plug-ins put into the racks
// of an object, a track and the master and addressed by their rack index,
// muted, opened and removed; the master's effect slot switched between the
// built-in reverb and plug-ins through the menu's commands; the names the
// slots show.
#include "EditingFixture.h"

#include "editing/PluginChains.h"
#include "editing/PluginSlots.h"
#include "editing/WaveProjektObjects.h"

#include "audio/FilterGraph.h"
#include "audio/MixerChannel.h"
#include "audio/PluginHost.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace editing {
namespace {

// Calls of the replaced window openers: the chain with the plug-in's index, and the kind for the
// reverb. They are globals because the lambdas capture nothing, and SetUp clears them so that
// counts start at zero in each test.
std::vector<std::pair<FilterGraph*, int32_t>> g_opened;
std::vector<int32_t> g_reverbShown;

// Puts recorders in place of the functions that open plug-in and reverb windows, so a test can
// count the windows without showing any.
class PluginSlotsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        GetDxPluginHost().Reset();
        EnsureDxPluginHost();
        g_opened.clear();
        g_reverbShown.clear();
        GetAudioEngineServices().OpenProperties = [](FilterGraph* chain, int32_t at) {
            g_opened.emplace_back(chain, at);
        };
        GetMixerServices().OpenReverbSettings = [](ProjektInfo*, int32_t kind) { g_reverbShown.push_back(kind); };
        built = std::make_unique<ArrangementBuilder>(1);
        vip = built->vip;
        vip->pi_Periods = 44100;
        SampleBase->sb_CurrentWaveProjekt = FilledWaveProjekt("voice.wav", 3000, 2);
        object = CreateObjectsFromWaveProjekt(vip, 0, 0, WaveObjectStyle{});
        ASSERT_NE(object, nullptr);
        // Menu commands are formed as ID_PLUGIN_FIRST plus this index, so the indices are looked
        // up after the host has been filled.
        amp = GetDxPluginHost().IndexOfName("Mono Amplifier");
        delay = GetDxPluginHost().IndexOfName("Simple Delay Line");
        ASSERT_GE(amp, 0) << "the ladspa-sdk package is not installed";
        ASSERT_GE(delay, 0);
    }
    void TearDown() override
    {
        CloseProjectChains(vip, false);
        built.reset();
        // The service tables outlive the test, so the recorders are taken out again.
        GetAudioEngineServices().OpenProperties = nullptr;
        GetMixerServices().OpenReverbSettings = nullptr;
        GetMixerServices().RefreshMixer = nullptr;
        GetDxPluginHost().Reset();
        EditingTest::TearDown();
    }
    // Read afresh on each call, because the pointer is null before the first plug-in is put in and
    // again after the last one is removed.
    FilterGraph* ObjectChain() { return static_cast<FilterGraph*>(object->ple_DxChain); }
    std::vector<std::string> Names(FilterGraph* chain)
    {
        std::vector<std::string> names;
        // A null chain gives an empty list, so a test can ask for the names without checking the
        // slot first.
        for (int32_t i = 0; chain && i < chain->PluginCount(); ++i)
            names.push_back(chain->Plugin(i)->name);
        return names;
    }
    // Imitates a choice in the slot's menu. The command itself carries only the project and the
    // id, so the slot, its number and its kind have to be set as the menu context beforehand.
    void Pick(FilterGraph** slot, int32_t slotNumber, int32_t kind, uint32_t id)
    {
        GetDxPluginHost().SetMenuContext({slot, slotNumber, kind, 0});
        OnPluginMenuCommand(vip, id);
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* vip = nullptr;
    PlayListEntry* object = nullptr;
    int32_t amp = -1, delay = -1;
};

TEST_F(PluginSlotsTest, RacksAddressTheirPlaceChainsByIndex)
{
    // The object's rack: six slots of its own, then its chain, then two more.
    SetSlotPlugin(vip, nullptr, object, ID_PLUGIN_FIRST + amp, 6);
    // The chain starts at rack index 6, so rack index 7 is plug-in 7 - 6 = 1 of the chain.
    SetSlotPlugin(vip, nullptr, object, ID_PLUGIN_FIRST + delay, 7);
    EXPECT_EQ(Names(ObjectChain()), (std::vector<std::string>{"Mono Amplifier", "Simple Delay Line"}));
    EXPECT_EQ(g_opened.size(), 2u); // each new plug-in shows its window

    EXPECT_EQ(RackSlotOperation(vip, nullptr, object, 7, RACK_TOGGLE_MUTE), 1);
    EXPECT_EQ(RackSlotOperation(vip, nullptr, object, 7, RACK_IS_MUTED), 1);
    EXPECT_EQ(RackSlotOperation(vip, nullptr, object, 6, RACK_IS_MUTED), 0);
    // The chain holds two plug-ins, at 6 and 7, so index 8 already lies behind it and is answered
    // with 0.
    EXPECT_EQ(RackSlotOperation(vip, nullptr, object, 8, RACK_IS_MUTED), 0); // the rack's own slot
    object->ple_Flags |= 0x1;
    RackSlotOperation(vip, nullptr, object, 7, RACK_OPEN); // unmutes, and the object is heard again
    EXPECT_EQ(ObjectChain()->Plugin(1)->state, PLUGIN_ACTIVE);
    // The mask covers the bits 0x1, 0x2 and 0x8; the test set only 0x1, and opening the plug-in
    // has to clear it.
    EXPECT_EQ(object->ple_Flags & 0x0B, 0u);
    EXPECT_EQ(g_opened.back(), std::make_pair(ObjectChain(), 1));

    // Picking into an occupied index replaces that plug-in.
    SetSlotPlugin(vip, nullptr, object, ID_PLUGIN_FIRST + amp, 7);
    // There are still two plug-ins: the delay at index 7 was replaced, not pushed back.
    EXPECT_EQ(Names(ObjectChain()), (std::vector<std::string>{"Mono Amplifier", "Mono Amplifier"}));
    // Removing index 6 moves the amplifier from 7 down to 6, which is why the next call names 6
    // again.
    EXPECT_EQ(RackSlotOperation(vip, nullptr, object, 6, RACK_REMOVE), 1);
    SetSlotPlugin(vip, nullptr, object, ID_PLUGIN_NONE, 6);
    EXPECT_EQ(object->ple_DxChain, nullptr); // its last plug-in took the chain along

    // The track's rack starts with its chain; the master's is its chain.
    SampleInfo* track = FirstEntry<SampleInfo>(&vip->pi_SampleInfoList);
    // The place follows from the arguments: an object, else a track, and with both null the
    // master. The racks of track and master have no slots before the chain, so rack index 0 is
    // plug-in 0.
    SetSlotPlugin(vip, track, nullptr, ID_PLUGIN_FIRST + delay, 0);
    ASSERT_NE(*TrackChainSlot(track), nullptr);
    EXPECT_TRUE(GetTrackMixState(track)->mixTrack->mt_Flags & MIX_TRACK_PLUGINS_ON);
    EXPECT_EQ(RackSlotOperation(vip, track, nullptr, 0, RACK_TOGGLE_MUTE), 1);
    EXPECT_EQ((*TrackChainSlot(track))->Plugin(0)->state, PLUGIN_MUTED);
    // Only index 0 is filled, so there is nothing to mute at 1 and the answer is 0.
    EXPECT_EQ(RackSlotOperation(vip, track, nullptr, 1, RACK_TOGGLE_MUTE), 0);
    SetSlotPlugin(vip, nullptr, nullptr, ID_PLUGIN_FIRST + amp, 0);
    ASSERT_NE(*MasterChainSlot(vip), nullptr);
    EXPECT_TRUE(GetMixSettingsOf(vip, 0)->flags & MIX_MASTER_PLUGINS_ON);
    EXPECT_EQ(GraphTitleSuffix(*MasterChainSlot(vip)), " - Master");
    // The track's title holds its number, counted from 1, and its name in quotes. Only this part
    // is compared; the words around it are left open.
    EXPECT_NE(GraphTitleSuffix(*TrackChainSlot(track)).find(std::string(" 1  \"") + track->si_Name + "\""),
              std::string::npos);
}

TEST_F(PluginSlotsTest, AnEffectSlotHoldsTheReverbOrPluginsBoundToSlotNumbers)
{
    FilterGraph** slot = EffectSlotChainSlot(vip, 0);
    MixSettings* settings = GetMixSettingsOf(vip, 0);
    // The reverb is first switched on for the other bus. Picking it for this slot must clear that
    // flag, as only one bus can have the reverb.
    settings->flags |= MIX_SEND0_ON | MIX_BUS1_REVERB;
    char name[64];

    Pick(slot, 2, GRAF_KIND_EFFECT_SLOT, ID_PLUGIN_REVERB);
    EXPECT_EQ(settings->flags & (MIX_BUS0_REVERB | MIX_RETURN0_ON | MIX_BUS1_REVERB), MIX_BUS0_REVERB | MIX_RETURN0_ON);
    EXPECT_EQ(g_reverbShown, (std::vector<int32_t>{GRAF_KIND_EFFECT_SLOT}));
    // The built-in reverb is just a flag in the mix settings; no chain is made for it.
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(IsSlotActive(vip, 2, *slot, GRAF_KIND_EFFECT_SLOT), 1);
    SlotShortName(vip, 2, name, sizeof name, *slot, GRAF_KIND_EFFECT_SLOT);
    EXPECT_STREQ(name, "Riverbero");
    // Holding keeps the reverb chosen but inactive, which is a flag of its own; the plug-in picked
    // next has to clear that one too.
    ToggleSlot(vip, 2, *slot, GRAF_KIND_EFFECT_SLOT); // holds the reverb
    EXPECT_EQ(IsSlotActive(vip, 2, *slot, GRAF_KIND_EFFECT_SLOT), 0);

    // A plug-in in its place: the reverb goes off.
    Pick(slot, 2, GRAF_KIND_EFFECT_SLOT, ID_PLUGIN_FIRST + delay);
    EXPECT_EQ(settings->flags & (MIX_BUS0_REVERB | MIX_BUS0_REVERB_HELD), 0u);
    ASSERT_NE(*slot, nullptr);
    EXPECT_EQ((*slot)->Kind(), GRAF_KIND_EFFECT_SLOT);
    EXPECT_EQ(g_opened.size(), 1u);
    // The 2 is the slot number the plug-in was bound to, not its index: it is the only one in the
    // chain, at index 0, and is still found under 2.
    EXPECT_EQ(IsSlotActive(vip, 2, *slot, GRAF_KIND_EFFECT_SLOT), 1);
    SlotShortName(vip, 2, name, sizeof name, *slot, GRAF_KIND_EFFECT_SLOT);
    EXPECT_STREQ(name, "DLY Line");
    // The request for the short name is a bit added to the slot number.
    EXPECT_EQ(PluginSlotName(2 | SLOT_SHORT_NAME, name, sizeof name, *slot), 1);
    EXPECT_STREQ(name, "DLY Line");
    EXPECT_EQ(SlotPluginName(*slot, 2, name, sizeof name), 1);
    EXPECT_STREQ(name, "Simple Delay Line");
    // Slot number 5 has no plug-in, so the result is 0, but the buffer is filled all the same:
    // with a text for the long name and with an empty string for the short one.
    EXPECT_EQ(PluginSlotName(5, name, sizeof name, *slot), 0);
    EXPECT_STREQ(name, "nessun effetto");
    EXPECT_EQ(PluginSlotName(5 | SLOT_SHORT_NAME, name, sizeof name, *slot), 0);
    EXPECT_STREQ(name, "");

    // The same plug-in again only opens its window; a lower slot number goes in front.
    Pick(slot, 2, GRAF_KIND_EFFECT_SLOT, ID_PLUGIN_FIRST + delay);
    // The window count goes from 1 to 2 while the chain keeps its single plug-in.
    EXPECT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(Names(*slot), (std::vector<std::string>{"Simple Delay Line"}));
    Pick(slot, 1, GRAF_KIND_EFFECT_SLOT, ID_PLUGIN_FIRST + amp);
    // The chain is ordered by slot number: 1 goes before 2, so the amplifier takes index 0 and the
    // delay moves to index 1, still addressed as 2.
    EXPECT_EQ(Names(*slot), (std::vector<std::string>{"Mono Amplifier", "Simple Delay Line"}));
    ToggleSlot(vip, 1, *slot, GRAF_KIND_EFFECT_SLOT);
    EXPECT_EQ(IsSlotActive(vip, 1, *slot, GRAF_KIND_EFFECT_SLOT), 0);

    Pick(slot, 2, GRAF_KIND_EFFECT_SLOT, ID_PLUGIN_NONE);
    EXPECT_EQ(Names(*slot), (std::vector<std::string>{"Mono Amplifier"}));
    Pick(slot, 1, GRAF_KIND_EFFECT_SLOT, ID_PLUGIN_NONE);
    // The chain goes with its last plug-in. The slot pointer itself stays valid; only what it
    // points to becomes null.
    EXPECT_EQ(*slot, nullptr);
}

} // namespace
} // namespace editing
