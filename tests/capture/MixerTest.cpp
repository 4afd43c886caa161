// The recording mixer on mixer models: sources found by name, volumes and
// mutes as the device sees them, the recording multiplexer, the snapshot in
// the registry, and the device left as it was found.
#include "capture/Mixer.h"

#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Sound cards are described here by small helper functions, registered as mixer devices and then
// driven through CMixer. A test composes lines and controls into a MixerModel, hands it to
// CRegisteredMixerModel, opens a CMixer by product name or device number and calls it. Effects on
// the device are read back through Current() and ValueOf(), which give raw fader and switch values
// rather than the percents the mixer reports. The registered model is declared before the mixer
// that opens it, so the mixer is destroyed first and can still write to the device while it
// closes.
MixerModelControl Volume(LONG raw, LONG maximum = 65535)
{
    return {MIXERCONTROL_CONTROLTYPE_VOLUME, "Volume", "Volume", 0, maximum, {}, {raw}};
}
MixerModelControl Mute(LONG on) { return {MIXERCONTROL_CONTROLTYPE_MUTE, "Mute", "Mute", 0, 1, {}, {on}}; }
// Builds one value per item, with 1 for the selected item and 0 for the rest. The index selected
// must be below items.size(), since it is used unchecked; an empty list therefore can't be given.
MixerModelControl Mux(std::vector<std::string> items, size_t selected)
{
    // The values are sized before the return statement moves items away.
    std::vector<LONG> values(items.size(), 0);
    values[selected] = 1;
    return {MIXERCONTROL_CONTROLTYPE_MUX, "Mux", "Recording Source", 0, 1, std::move(items), values};
}
MixerModelLine Line(DWORD type, std::string shortName, std::string name, std::vector<MixerModelControl> controls)
{
    return {type, std::move(shortName), std::move(name), std::move(controls)};
}
MixerModelLine Source(DWORD type, std::string shortName, std::string name = "")
{
    // The long name is a copy taken before shortName is moved from, so a source given one name
    // carries it as both short and long name.
    const std::string longName = name.empty() ? shortName : name;
    // Sources start at raw 30000 and muted. Setting 50 percent gives 32767 and unmuting gives 0,
    // so either write shows up against the start values.
    return Line(type, std::move(shortName), longName, {Volume(30000), Mute(1)});
}

// Speakers over the given sources, a recording destination over the others.
MixerModel SoundCard(std::vector<MixerModelLine> speakerSources, std::vector<MixerModelLine> recordingSources,
                     std::vector<MixerModelControl> recordingControls = {Volume(40000)})
{
    MixerModel model{"Test Card", {}};
    // The order of the two destinations is relied on by the tests: index 0 is the speakers and
    // index 1 the recording side. ValueOf takes these indices.
    model.destinations.push_back(
        {Line(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Volume", "Volume Control", {Volume(45000), Mute(0)}),
         std::move(speakerSources)});
    model.destinations.push_back(
        {Line(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording", "Recording Control", std::move(recordingControls)),
         std::move(recordingSources)});
    return model;
}

// A negative source picks the destination's own line, otherwise it is an index into that
// destination's sources. With SoundCard's layout, ValueOf(model, 0, -1, 1) is the master mute and
// ValueOf(model, 1, 0, 0) the first recording source's volume. The indices are not checked, so
// they must fit the model; item matters for multiplexers, which hold several values.
LONG ValueOf(const MixerModel& model, size_t destination, int source, size_t control, size_t item = 0)
{
    const MixerModelDestination& d = model.destinations[destination];
    const MixerModelLine& line = source < 0 ? d.line : d.sources[size_t(source)];
    return line.controls[control].values[item];
}

class MixerTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so every test starts with a temporary
    // directory of its own.
    void SetUp() override { tev::test::IsolateUserFolders(m_dir.Path()); }
    tev::test::TempDir m_dir;
};

TEST_F(MixerTest, LinesAreFoundByNameExactlyOrFuzzily)
{
    CRegisteredMixerModel model(
        SoundCard({Source(0x1008, "Wave"), Source(0x1004, "Tun."), Source(0x1002, "Aux-line")},
                  {Source(0x1002, "Line"), Source(0x100A, "Video", "TUNER audio"), Source(0x100A, "TV Sound")}));
    CMixer mixer("Test Card");
    struct Case {
        const char* text;
        DWORD mask;
        bool fuzzy;
        const char* found; // short name, null: none
    };
    // The masks are compared with the destination's component type, 4 for speakers and 7 for
    // recording. Mask 7 leaves the recording side, as "line" finding "Line" and not "Aux-line"
    // shows. Mask 4 lets both through, since 7 contains that bit, and mask 0 excludes neither.
    // Fuzzy "corner" reaches "Recording" through its first three letters, "cor".
    const Case cases[] = {
        {"tuner", 7, false, "Video"},     // the long name, in any letter case
        {"tuner", 4, false, "Video"},     // the speakers' "Tun." only holds it fuzzily
        {"tuner", 4, true, "Tun."},       // the first three letters
        {"xxxine", 0, true, "Aux-line"},  // the last three letters
        {"corner", 0, true, "Recording"}, // destination lines count too
        {"tv", 7, false, "TV Sound"},     {"line", 7, false, "Line"},
        {"line", 0, false, "Aux-line"}, // the speakers come first
        {"phono", 0, true, nullptr},      {"", 0, true, nullptr},
    };
    for (const Case& c : cases) {
        CMixerLine* line = mixer.FindLineByName(c.text, c.mask, c.fuzzy);
        // EXPECT_STREQ accepts null pointers and takes two of them as equal, so a line that isn't
        // found can be compared with the null in the table directly.
        EXPECT_STREQ(line ? line->Record().szShortName : nullptr, c.found)
            << c.text << " mask " << c.mask << " fuzzy " << c.fuzzy;
    }
    // Two recording sources have this type, "Video" first and "TV Sound" second. The text is a
    // preference among them: "sound" picks the second, while "radio" fits neither and falls back
    // to the first.
    CMixerLine* byType = mixer.FindLineByType(0x100A, 7, "sound");
    ASSERT_NE(byType, nullptr);
    EXPECT_STREQ(byType->Record().szShortName, "TV Sound") << "both names hold the text";
    byType = mixer.FindLineByType(0x100A, 7, "radio");
    ASSERT_NE(byType, nullptr);
    EXPECT_STREQ(byType->Record().szShortName, "Video") << "then the first of the type";
}

TEST_F(MixerTest, TheTunerSourceIsHeardThroughTheSpeakerLineOfItsName)
{
    struct Case {
        const char* asked;        // the name given to SelectTunerSource ("" looks for a tuner, then tv)
        const char* selected;     // the source chosen
        int monitorSpeakerSource; // the speaker source the line-in volume sets; -1: the recording source itself
    };
    const Case cases[] = {{"", "Tuner", 1}, {"tv", "TV", -1}, {"line", "Line", -1}};
    for (const Case& c : cases) {
        // Each case registers a new card, so the volumes start at 30000 again and a 32767 can't be
        // left over from the case before.
        CRegisteredMixerModel model(SoundCard({Source(0x1008, "Wave"), Source(0x100A, "Tuner")},
                                              {Source(0x1002, "Line"), Source(0x100A, "Tuner"), Source(0x100A, "TV")}));
        CMixer mixer("Test Card");
        char name[128] = {};
        std::strcpy(name, c.asked);
        // The result 1 is no proof of success, because the same call also answers 1 without a
        // device. The selected source's name is what shows that the choice was made.
        EXPECT_EQ(mixer.SelectTunerSource(name), 1) << c.asked;
        ASSERT_NE(mixer.GetSelectedSourceName(), nullptr) << c.asked;
        EXPECT_STREQ(mixer.GetSelectedSourceName(), c.selected) << c.asked;
        if (!*c.asked) {
            EXPECT_STREQ(name, c.selected) << "the found name comes back";
        }
        EXPECT_EQ(mixer.SetLineInVolume(50), 0) << c.asked;
        const MixerModel now = model.Current();
        const int recordingIndex = c.selected == std::string("Line") ? 0 : c.selected == std::string("TV") ? 2 : 1;
        // For the first case the volume lands on speaker source 1, which shares the name "Tuner".
        // "TV" and "Line" have no speaker line, so their own recording sources, 2 and 0, are read
        // instead.
        const LONG heard = c.monitorSpeakerSource >= 0 ? ValueOf(now, 0, c.monitorSpeakerSource, 0)
                                                       : ValueOf(now, 1, recordingIndex, 0);
        EXPECT_EQ(heard, 32767) << c.asked << " (-1: no speaker line of that name, the source itself)";
    }
}

TEST_F(MixerTest, TheTunerNameComesBackCutToSixteenCharacters)
{
    CRegisteredMixerModel model(SoundCard({Source(0x1008, "Wave")}, {Source(0x100A, "ABCDEFGHIJKLMNOPQ", "tuner")}));
    CMixer mixer("Test Card");
    char name[128];
    // The fill leaves no zero byte behind the first character, so the terminator the comparison
    // needs has to come from the call.
    std::memset(name, 'x', sizeof name);
    name[0] = 0;
    mixer.SelectTunerSource(name);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNO") << "the model keeps 15 characters and a terminator of the 16";
}

TEST_F(MixerTest, VolumesArePercentsOfTheFaderRange)
{
    CRegisteredMixerModel model(SoundCard({Source(0x1008, "Wave")}, {Source(0x1002, "Line")}));
    MixerModel layout = model.Current();
    // The start values go into the model before the mixer is opened, because the mixer keeps the
    // percents it reads from the device on opening.
    layout.destinations[0].line.controls[0].values = {32767};
    layout.destinations[0].line.controls[1].values = {1};
    model.Replace(layout);
    CMixer mixer("Test Card");
    // A percent can't carry every raw value: 32767 * 100 / 65535 is cut to 49, while 49 percent of
    // 65535 is only 32112.
    EXPECT_EQ(mixer.GetMasterVolume(), 49) << "raw 32767 of 65535 is stored as 49 %";
    EXPECT_EQ(mixer.SetMasterVolume(300), 0);
    // 44 percent of 65535 is 28835.4, and the fraction is dropped.
    EXPECT_EQ(ValueOf(model.Current(), 0, -1, 0), 28835) << "300 & 0xFF is 44 %";
    EXPECT_EQ(ValueOf(model.Current(), 0, -1, 1), 0) << "the master is unmuted first";
    EXPECT_EQ(mixer.GetMasterVolume(), 49) << "the stored value stays what was found";
    EXPECT_EQ(mixer.SetMasterMute(true), 0);
    EXPECT_EQ(ValueOf(model.Current(), 0, -1, 1), 1);
    EXPECT_EQ(mixer.SetRecordingVolume(100), 0);
    EXPECT_EQ(ValueOf(model.Current(), 1, -1, 0), 65535);
}

TEST_F(MixerTest, TheRecordingMultiplexerTakesTheItemThatNamesTheSource)
{
    // Four sources; the multiplexer lists them from the last to the first,
    // or (second case) in source order.
    const std::vector<MixerModelLine> sources = {Source(0x1002, "Line"), Source(0x1003, "Mic"), Source(0x1005, "CD"),
                                                 Source(0x100A, "Aux")};
    struct Case {
        std::vector<std::string> items;
        size_t expectedItem;
    } cases[] = {{{"Aux", "CD", "Mic", "Line In"}, 3}, {{"Line In", "Mic", "CD", "Aux"}, 0}};
    for (const Case& c : cases) {
        // Item 2 starts selected, which is the wrong one for both item orders. The selection has
        // to move, and an index taken from the source order alone would fail the first case, where
        // "Line In" is item 3.
        CRegisteredMixerModel model(SoundCard({Source(0x1008, "Wave")}, sources, {Mux(c.items, 2), Volume(0)}));
        CMixer mixer("Test Card");
        EXPECT_EQ(mixer.SelectRecordingSource("line"), 1);
        EXPECT_EQ(mixer.SelectRecordingSource(""), 1) << "an empty name changes nothing";
        EXPECT_STREQ(mixer.GetSelectedSourceName(), "Line");
        EXPECT_EQ(mixer.SetRecordingSourceVolume(100), 0);
        const MixerModel now = model.Current();
        // All four items are checked, so the old selection must be cleared as well as the new one
        // set.
        for (size_t item = 0; item < 4; ++item)
            EXPECT_EQ(ValueOf(now, 1, -1, 0, item), item == c.expectedItem ? 1 : 0) << c.items[0] << " item " << item;
        EXPECT_EQ(ValueOf(now, 1, 0, 0), 65535) << "the source's volume";
    }
}

TEST_F(MixerTest, WaveOutputAndLineInMutesGoThroughTheSpeakersMultiplexerWhenItHasOne)
{
    MixerModel card = SoundCard({Source(0x1008, "Wave"), Source(0x1002, "Line")}, {Source(0x1002, "Line")});
    CRegisteredMixerModel plain(card);
    {
        CMixer mixer("Test Card");
        EXPECT_EQ(mixer.SetWaveOutMute(true), 0);
        EXPECT_EQ(mixer.SetLineInMute(false), 0);
        EXPECT_EQ(ValueOf(plain.Current(), 0, 0, 1), 1) << "wave muted";
        EXPECT_EQ(ValueOf(plain.Current(), 0, 1, 1), 0) << "line unmuted";
    }
    // The plain card is still registered at this point, so the second card needs another product
    // name for the mixer to open the right one.
    card.productName = "Mux Card";
    // The multiplexer is appended as control 2, after volume and mute, with "Line" selected and
    // "Wave" as item 1.
    card.destinations[0].line.controls.push_back(Mux({"Line", "Wave"}, 0));
    // The wave mute starts at 0 here, so a write of 1 to it would be noticed.
    card.destinations[0].sources[0].controls[1].values = {0};
    CRegisteredMixerModel selecting(card);
    CMixer mixer("Mux Card");
    EXPECT_EQ(mixer.SetWaveOutMute(true), 0);
    EXPECT_EQ(ValueOf(selecting.Current(), 0, 0, 1), 0) << "the mute stays as it was";
    EXPECT_EQ(ValueOf(selecting.Current(), 0, -1, 2, 1), 1) << "the speakers' multiplexer selects the wave line";
}

TEST_F(MixerTest, WithoutAChosenSourceTheLineInputOfAnyDestinationGoesBeforeAnAnalogOne)
{
    // A line input under a line-out destination, an analog one under the speakers.
    MixerModel card{"Line Card", {}};
    // Neither destination is a recording one, and no source is selected before the volume is set.
    // The analog input would win if the first destination decided, so the result shows that the
    // line input's type counts for more than its place.
    card.destinations.push_back(
        {Line(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Volume", "Volume Control", {Volume(45000)}),
         {Source(0x1008, "Wave"), Source(0x100A, "Analog")}});
    card.destinations.push_back(
        {Line(2 /* line out */, "Line Out", "Line Out", {Volume(45000)}), {Source(0x1002, "Line")}});
    CRegisteredMixerModel model(card);
    CMixer mixer("Line Card");
    EXPECT_EQ(mixer.SetLineInVolume(50), 0);
    EXPECT_EQ(ValueOf(model.Current(), 1, 0, 0), 32767) << "the line input";
    EXPECT_EQ(ValueOf(model.Current(), 0, 1, 0), 30000) << "the analog input stays";
}

TEST_F(MixerTest, TheSnapshotComesBackFromTheRegistryAndARelaidDeviceRefusesIt)
{
    MixerModel card = SoundCard({Source(0x1008, "Wave")}, {Source(0x1002, "Line")},
                                {Mux({"Line"}, 0), Volume(40, 100)});
    card.destinations[0].line.controls[0] = Volume(70, 100);
    CRegisteredMixerModel model(card);
    {
        CMixer mixer("Test Card");
        EXPECT_EQ(mixer.LoadSettings(), 1) << "no key yet";
        EXPECT_EQ(mixer.SaveSettings(), 0);
    }
    std::string keyName;
    ASSERT_TRUE(GetMixerSettingsKey(&keyName));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    std::vector<uint8_t> stored(512);
    // size goes in as the buffer's capacity and comes back as the number of bytes stored.
    DWORD type = 0, size = DWORD(stored.size());
    ASSERT_EQ(RegQueryValueEx(key, "", nullptr, &type, stored.data(), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_BINARY);
    // 32 + speakers (2 controls) + wave (2) + recording (2) + line (2): four lines of 16 + 40.
    ASSERT_EQ(size, 32u + 4 * (16 + 40));
    EXPECT_STREQ(reinterpret_cast<const char*>(stored.data()), "Test Card");
    EXPECT_STREQ(reinterpret_cast<const char*>(&stored[32]), "Wave") << "the last source comes first";
    EXPECT_STREQ(reinterpret_cast<const char*>(&stored[32 + 56]), "Volume") << "then the destination line";
    // Each 56-byte line is a 16-byte name and two controls of 20 bytes. The destination line
    // starts at 32 + 56 = 88, its first control at 104, and the percent follows that control's
    // 16-byte name at 120.
    EXPECT_EQ(stored[32 + 56 + 16 + 16], 70) << "the master volume's stored percent";

    MixerModel changed = card;
    changed.destinations[0].line.controls[0] = Volume(10, 100);
    model.Replace(changed);
    {
        CMixer mixer("Test Card");
        EXPECT_EQ(mixer.GetMasterVolume(), 10);
        // Loading replaces only the mixer's stored values. The device still holds 10 until
        // ApplyStoredValues writes the 70 to it.
        EXPECT_EQ(mixer.LoadSettings(), 0);
        EXPECT_EQ(mixer.GetMasterVolume(), 70);
        mixer.ApplyStoredValues();
        EXPECT_EQ(ValueOf(model.Current(), 0, -1, 0), 70);
    }

    changed.destinations[1].sources[0].controls.push_back(Volume(5, 100));
    changed.destinations[1].sources[0].controls.back().shortName = "Boost";
    // The model is replaced again after the previous mixer is gone, which puts the master back at
    // 10 whatever that mixer left on the device. The extra control makes the layout differ from
    // the snapshot.
    model.Replace(changed);
    CMixer relaid("Test Card");
    EXPECT_EQ(relaid.LoadSettings(), 1) << "one control more than the snapshot holds";
    EXPECT_EQ(int(relaid.GetMasterVolume()), 10) << "the stored values stay those read from the device";
}

TEST_F(MixerTest, DestroyingTheMixerPutsEveryValueBack)
{
    // Faders of 0 to 100, whose percents are their raw values.
    MixerModel card = SoundCard(
        {Line(0x1008, "Wave", "Wave", {Volume(25, 100), Mute(1)})},
        {Line(0x1002, "Line", "Line", {Volume(35, 100), Mute(1)}), Line(0x100A, "Tuner", "Tuner", {Volume(45, 100)})},
        {Mux({"Tuner", "Line"}, 0), Volume(60, 100)});
    card.destinations[0].line.controls[0] = Volume(80, 100);
    CRegisteredMixerModel model(card);
    const MixerModel before = model.Current();
    {
        CMixer mixer("Test Card");
        mixer.SetMasterVolume(10);
        mixer.SetMasterMute(true);
        mixer.SetWaveOutVolume(99);
        mixer.SelectRecordingSource("line");
        mixer.SetRecordingSourceVolume(5);
        mixer.SetRecordingVolume(1);
        // Choosing "line" moves the selection from item 0 to item 1, so item 0 must have gone from
        // 1 to 0. Without this check, a mixer that wrote nothing would pass the comparison below.
        EXPECT_NE(ValueOf(model.Current(), 1, -1, 0, 0), ValueOf(before, 1, -1, 0, 0));
    }
    const MixerModel after = model.Current();
    // Line index -1 stands for the destination line, then the sources follow. The source count is
    // cast to int because comparing -1 with an unsigned size would end the loop at once.
    for (size_t d = 0; d < 2; ++d)
        for (int s = -1; s < int(before.destinations[d].sources.size()); ++s) {
            const MixerModelLine& was = s < 0 ? before.destinations[d].line : before.destinations[d].sources[size_t(s)];
            for (size_t c = 0; c < was.controls.size(); ++c)
                for (size_t i = 0; i < was.controls[c].values.size(); ++i)
                    EXPECT_EQ(ValueOf(after, d, s, c, i), was.controls[c].values[i])
                        << "destination " << d << " line " << s << " control " << c;
        }
}

TEST_F(MixerTest, WithoutADeviceEveryOperationAnswersOne)
{
    CMixer mixer("No Such Card");
    char name[128] = {};
    EXPECT_FALSE(mixer.IsOpen());
    EXPECT_EQ(mixer.GetDeviceName(), nullptr);
    EXPECT_EQ(mixer.GetRecordingSourceCount(), 0);
    // 255 lies outside the 0 to 100 of a percent, so it can't be mistaken for a volume.
    EXPECT_EQ(mixer.GetMasterVolume(), 255);
    // The setters, LoadSettings and SaveSettings answer 0 when they succeed, as other tests show.
    // The two Select calls answer 1 with a device too, so for them this value says nothing about
    // failure.
    for (int result : {mixer.SetMasterVolume(50), mixer.SetMasterMute(true), mixer.SetLineInVolume(50),
                       mixer.SetLineInMute(true), mixer.SetWaveOutVolume(50), mixer.SetWaveOutMute(true),
                       mixer.SetRecordingSourceVolume(50), mixer.SetRecordingVolume(50), mixer.SelectTunerSource(name),
                       mixer.SelectRecordingSource("line"), mixer.SaveSettings(), mixer.LoadSettings()})
        EXPECT_EQ(result, 1);
}

TEST_F(MixerTest, RecordingSourcesAreCountedAndNamedWithTheirLineCodes)
{
    CRegisteredMixerModel first(SoundCard({Source(0x1008, "Wave")}, {Source(0x1002, "Line", "Line In")}));
    MixerModel second = SoundCard({Source(0x1008, "Wave")}, {Source(0x1002, "Line", "Line In")});
    second.productName = "Second";
    // Copying an element of the vector into the same vector is allowed by push_back, even when it
    // has to reallocate. The sources then number three: "Line" in destinations 1 and 2, and the
    // tuner added to destination 2.
    second.destinations.push_back(second.destinations[1]);
    second.destinations[2].sources.push_back(Source(0x100A, "Tuner", "TV Tuner"));
    CRegisteredMixerModel other(second);
    UINT device = 0;
    // The device number is looked up by product name, so the test doesn't depend on the order in
    // which models or other devices are numbered.
    for (MIXERCAPS caps{}; mixerGetDevCaps(device, &caps, sizeof caps) == MMSYSERR_NOERROR; ++device)
        if (std::strcmp(caps.szPname, "Second") == 0)
            break;
    CMixer mixer(device);
    EXPECT_STREQ(mixer.GetDeviceName(), "Second");
    EXPECT_EQ(mixer.GetRecordingSourceCount(), 3);
    int index = 2;
    EXPECT_STREQ(mixer.GetRecordingSourceName(&index), "TV Tuner");
    // The index is both input and output: the running number 2 goes in and the line code 34 comes
    // back. A number past the last source gives a null name and sets the index to 0.
    EXPECT_EQ(index, 2 << 4 | 2);
    index = 3;
    EXPECT_EQ(mixer.GetRecordingSourceName(&index), nullptr);
    EXPECT_EQ(index, 0);
}

} // namespace
