/*
 * Checks the effect table with its names, ranges, defaults and colours, the grouping of effects,
 * and the calls that change effects on an object. The table and group tests run without a model,
 * while the others build an arrangement and listen to it. A setter there changes the object, and
 * the program's listener accumulator passes the event on to the log, so tests can tell a real
 * change from a call that did nothing. Lambdas in the view, picture and export service tables
 * stand for the rest of the program. Plug-in parameters and curve colours are global, so the test
 * that changes them puts them back.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/ModelServices.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ListenerInterfaces.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "listeners/ExportServices.h"
#include "listeners/PictureServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Records the effect events an object's listeners hear.
struct EventLog : IObjectListener {
    std::vector<ObjectEvent> heard;
    void ObjectEffectActivated(ProjektInfo*, PlayListEntry*, int32_t) override { Hear(ObjectEvent::EffectActivated); }
    void ObjectEffectValueSet(ProjektInfo*, PlayListEntry*, int32_t) override { Hear(ObjectEvent::EffectValueSet); }
    void ObjectEffectDeactivated(ProjektInfo*, PlayListEntry*, int32_t) override
    {
        Hear(ObjectEvent::EffectDeactivated);
    }
    void Hear(ObjectEvent event) { heard.push_back(event); }
    // Counts by kind alone. The handlers drop project, object and effect id, so events of
    // different effects add up.
    int Count(ObjectEvent event) const { return static_cast<int>(std::count(heard.begin(), heard.end(), event)); }
};

class EffectValuesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        builder = std::make_unique<ArrangementBuilder>(2);
        // The accumulator is given the address of a member, so TearDown has to remove it before
        // the fixture object is destroyed. Each test gets a new fixture and so starts with an
        // empty log.
        GetProgramListenerAccu()->AddObjectListener(&log);
    }
    void TearDown() override
    {
        GetProgramListenerAccu()->RemoveObjectListener(&log);
        // Tests of this fixture leave their lambdas in the service tables and do not reset them
        // themselves; the cleanup is left to the teardown.
        ClearModelCallTables();
        builder.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> builder;
    EventLog log;
};

TEST(EffectTable, NamesRangesAndFallbacks)
{
    EXPECT_STREQ(GetEffectIdName(0), "RFX_VOLUME");
    EXPECT_STREQ(GetEffectIdName(118), "FX_LIGHTS_LUMA");
    // The names end at id 118. Ids on either side of the range give the same text as 37, a gap
    // inside it, so the text does not tell the two cases apart.
    EXPECT_STREQ(GetEffectIdName(119), "UNDEFINED");
    EXPECT_STREQ(GetEffectIdName(-1), "UNDEFINED");
    EXPECT_STREQ(GetEffectIdName(37), "UNDEFINED");

    // Id 109 is answered from the (empty) plug-in map only.
    EXPECT_EQ(GetEffectDefaultValue(109, EFFECT_NO_DEFAULT), EFFECT_NO_DEFAULT);
    EXPECT_EQ(GetEffectMinimum(109), -32768);
    EXPECT_EQ(GetEffectMaximum(109), 32767);
    EXPECT_FALSE(IsEffectCurveCapable(109));
    EffectParameter row{};
    EXPECT_FALSE(GetEffectParameter(109, &row));
    // Id 0 is in the table, so it is the null row that makes this fail.
    EXPECT_FALSE(GetEffectParameter(0, nullptr));
    // ASSERT, because the lines below read the row that this call fills.
    ASSERT_TRUE(GetEffectParameter(6, &row));
    EXPECT_EQ(row.minimumValue, -2147483647);
    EXPECT_EQ(row.mediaMask, MF_VIDEO_PICTURE_TITLE_MASK);

    for (int id : {RFX_LENSE, FX_ECHO, FX_MOTIONDETECT}) {
        // For these effects the default equals the minimum, and -32769 lies one below the 16-bit
        // range, so the value does not fit an int16_t. The fallback 0 is not used because the
        // table has a default.
        EXPECT_EQ(GetEffectDefaultValue(id, 0), -32769) << id;
        EXPECT_EQ(GetEffectMinimum(id), -32769) << id;
    }
    // An id outside the table returns the caller's own fallback.
    EXPECT_EQ(GetEffectDefaultValue(200, 7), 7);
    EXPECT_EQ(GetEffectMediaMask(RFX_PANORAMA), EFFECT_MEDIA_AUDIO);
    EXPECT_EQ(GetEffectMediaMask(40), 0u);
    EXPECT_EQ(GetEffectCurveColour(RFX_VOLUME), 0x00FF7Du);
    EXPECT_EQ(GetEffectCurveColour(FX_INVERSE), 0xFFFFFFFFu);
    EXPECT_FALSE(IsEffectListed(FX_ANTIFLIMMER));
    EXPECT_TRUE(IsEffectListed(RFX_VOLUME));
}

TEST(EffectTable, DisplayConversionsAndNames)
{
    EXPECT_DOUBLE_EQ(EffectValueToDisplay(0, 32767), 100.0);
    EXPECT_DOUBLE_EQ(EffectValueToDisplay(0, -32768), 0.0);
    EXPECT_EQ(EffectDisplayToValue(0, 100.0), 32767);
    // The display range 0 to 100 is spread over -32768 to 32767. Its middle is -32768 + 0.5 *
    // 65535 = -0.5, which becomes -1 and not 0.
    EXPECT_EQ(EffectDisplayToValue(0, 50.0), -1);
    EXPECT_EQ(EffectDisplayToValue(FX_MIRROR_VERT, 1.0), 32767);
    EXPECT_EQ(EffectDisplayToValue(500, 0.0), -32768); // the fallback row

    EXPECT_EQ(GetEffectDisplayName(RFX_VOLUME), "Volume");
    EXPECT_EQ(FindEffectIdByDisplayName("Volume"), 0);
    EXPECT_EQ(FindEffectIdByDisplayName("Altezza"), 10);
    // The empty name does not fail: it finds 37, the id that GetEffectIdName reports as UNDEFINED.
    // Callers that want -1 for missing input must check for an empty name first.
    EXPECT_EQ(FindEffectIdByDisplayName(""), 37);
    EXPECT_EQ(FindEffectIdByDisplayName("no such effect"), -1);
    EXPECT_EQ(LoadStringOrEmpty(-2), "");
}

TEST(EffectTable, PluginParametersAndColours)
{
    GUID plugin{1, 2, 3, {4}}, param{5, 6, 7, {8}}, other{9, 9, 9, {9}};
    EffectParameter row{};
    row.defaultValue = 12;
    row.minimumValue = -100;
    row.maximumValue = 100;
    row.displayMaximum = 10.0;
    row.curveColour = 0x123456;
    // Registered under the pair of identifiers. The same plug-in with another parameter is not
    // found, so the lookup below falls back to the 3 passed in.
    RegisterPluginEffectParameter(plugin, param, row);
    EXPECT_EQ(GetEffectDefaultValue(109, 0, &plugin, &param), 12);
    EXPECT_EQ(GetEffectDefaultValue(109, 3, &plugin, &other), 3);
    // The display maximum 10.0 maps to the row's maximumValue, 100.
    EXPECT_EQ(EffectDisplayToValue(109, 10.0, &plugin, &param), 100);
    // Other ids ignore the identifiers.
    EXPECT_EQ(GetEffectDefaultValue(0, 0, &plugin, &param), 32767);
    EXPECT_TRUE(SetEffectCurveColour(109, 0xABCDEF, &plugin, &param));
    EXPECT_EQ(GetEffectCurveColour(109, &plugin, &param), 0xABCDEFu);
    EXPECT_FALSE(SetEffectCurveColour(109, 1, &plugin, &other));
    // The map is global, and NamesRangesAndFallbacks expects id 109 to be unknown. Clearing it
    // keeps the tests independent of their order.
    ClearPluginEffectParameters();

    // The setter writes to the table shared by all callers, so the old colour is kept and put
    // back.
    const COLORREF old = GetEffectCurveColour(RFX_PANORAMA);
    EXPECT_TRUE(SetEffectCurveColour(RFX_PANORAMA, 0x0000FF));
    EXPECT_EQ(GetEffectCurveColour(RFX_PANORAMA), 0x0000FFu);
    SetEffectCurveColour(RFX_PANORAMA, old);
    EXPECT_FALSE(SetEffectCurveColour(119, 1));
}

TEST(EffectGroups, LeadersAndSets)
{
    EXPECT_EQ(GetEffectGroupLeader(87), 86);
    // A leader may have a higher id than its member, so it cannot be found by looking downwards
    // only. An effect without a group, such as 12, is its own leader.
    EXPECT_EQ(GetEffectGroupLeader(75), 76);
    EXPECT_EQ(GetEffectGroupLeader(94), 93);
    EXPECT_EQ(GetEffectGroupLeader(12), 12);
    int image = 0;
    for (int id = 0; id < 128; ++id)
        image += ImageEffects().IsSet(id);
    // Pins the size of the set: adding or removing an image effect has to change this number too.
    EXPECT_EQ(image, 51);
    EXPECT_TRUE(IsGeometryEffect(RFX_WIDTH)); // through SizeEffects
    EXPECT_TRUE(IsGeometryEffect(RFX_X_POSITION));
    EXPECT_FALSE(IsGeometryEffect(RFX_BRIGHTNESS));
    EXPECT_TRUE(PointEffects().IsSet(RFX_BRIGHTNESS));
    EXPECT_FALSE(PointEffects().IsSet(RFX_BLUR));       // reads neighbours
    EXPECT_FALSE(PointEffects().IsSet(FX_ANTIFLIMMER)); // left out by name
}

TEST_F(EffectValuesTest, ActivationFollowsGroupLeader)
{
    PlayListEntry* o = builder->Add(0, 0, 48000);
    // Sets the member's own bit and sends an event, although the effect does not count as active
    // until its leader is on.
    SFXSetActive(o, FX_CROP_TOP);
    EXPECT_TRUE(o->ple_FXActive.IsSet(FX_CROP_TOP));
    EXPECT_FALSE(SFXIsActive(o, FX_CROP_TOP)); // the leader 86 is off
    SFXSetActive(o, FX_CROP);
    EXPECT_TRUE(SFXIsActive(o, FX_CROP_TOP));
    EXPECT_EQ(log.Count(ObjectEvent::EffectActivated), 2);
    SFXSetActive(o, FX_CROP); // already on: no second event
    EXPECT_EQ(log.Count(ObjectEvent::EffectActivated), 2);

    EXPECT_FALSE(SFXIsActive(nullptr, 0));
    EXPECT_FALSE(SFXIsActive(o, 119));
    // Ids outside the table are ignored by the setters: no event follows, so the count stays at 2.
    SFXSetActive(o, 119);
    SFXSetValue(o, -1, 5, true);
    EXPECT_EQ(log.Count(ObjectEvent::EffectActivated), 2);
}

TEST_F(EffectValuesTest, ValuesEventsAndDefaults)
{
    PlayListEntry* o = builder->Add(0, 0, 48000);
    // Written past the setter: the value is stored, but the effect stays off and no event is sent.
    o->ple_FXValues[RFX_BRIGHTNESS] = 1234;
    EXPECT_EQ(SFXGetValue(o, RFX_BRIGHTNESS), 0); // off: the table default
    // The comparison is with the stored 1234, not with the default 0 that SFXGetValue reports
    // while the effect is off.
    SFXSetValue(o, RFX_BRIGHTNESS, 1234, false);
    EXPECT_EQ(log.Count(ObjectEvent::EffectValueSet), 0); // same value: no event
    // The value is unchanged again, but the last argument adjusts the active state: 1234 differs
    // from the default 0, so the effect goes on.
    SFXSetValue(o, RFX_BRIGHTNESS, 1234, true);
    EXPECT_TRUE(SFXIsActive(o, RFX_BRIGHTNESS));
    int changed = -1;
    EXPECT_EQ(SFXGetValue(o, RFX_BRIGHTNESS, &changed), 1234);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(SFXIsAtDefault(o, RFX_BRIGHTNESS, 0));

    SFXSetValue(o, RFX_BRIGHTNESS, 0, false);
    EXPECT_EQ(log.Count(ObjectEvent::EffectValueSet), 1);
    EXPECT_TRUE(SFXIsActive(o, RFX_BRIGHTNESS)); // no adjustment asked
    // The stored value is already 0 from the call before, yet the adjustment still runs. Storing a
    // value and switching the effect are separate steps.
    SFXSetValue(o, RFX_BRIGHTNESS, 0, true);
    EXPECT_FALSE(SFXIsActive(o, RFX_BRIGHTNESS)); // the default switches it off
    EXPECT_EQ(log.Count(ObjectEvent::EffectDeactivated), 1);
    EXPECT_TRUE(SFXIsAtDefault(o, RFX_BRIGHTNESS, 0));
}

TEST_F(EffectValuesTest, SuppressionAndExport)
{
    PlayListEntry* o = builder->Add(0, 0, 48000);
    // No object counts as suppressed, so callers skip the effect.
    EXPECT_TRUE(IsEffectSuppressed(nullptr, 5, SFX_HONOUR_SUPPRESSION));
    EXPECT_FALSE(IsEffectSuppressed(o, 5, 0));
    SFXSetActive(o, FX_CROP);
    SetEffectsSuppressed(o, GeometryEffects(), true);
    // Only the leader was switched on; the right edge is active through it. Suppression hides it
    // from callers that honour it and leaves the active bits as they were, so lifting it brings
    // the effect back.
    EXPECT_TRUE(SFXIsActive(o, FX_CROP_RIGHT, 0));
    EXPECT_FALSE(SFXIsActive(o, FX_CROP_RIGHT, SFX_HONOUR_SUPPRESSION));
    EXPECT_FALSE(GetEffectiveEffectSet(o, SFX_HONOUR_SUPPRESSION).IsSet(FX_CROP));
    SetEffectsSuppressed(o, GeometryEffects(), false);
    EXPECT_TRUE(SFXIsActive(o, FX_CROP_RIGHT, SFX_HONOUR_SUPPRESSION));

    o->ple_FXSuppressedMask = 0x10 | 0x20000000;
    EXPECT_TRUE(HasSuppressedFeatures(o, 0x10, 1));
    // All the bits asked for must be in the mask: 0x10 is there, 0x10000000 is not, so the answer
    // is false.
    EXPECT_FALSE(HasSuppressedFeatures(o, 0x10 | 0x10000000, 1));
    EXPECT_FALSE(HasSuppressedFeatures(o, 0x10, 0));

    SFXSetActive(o, FX_ANTIFLIMMER);
    // Being active is not enough for this filter: it takes effect only while an export runs, both
    // in the single query and in the effective set.
    EXPECT_FALSE(SFXIsEffective(o, FX_ANTIFLIMMER));
    EXPECT_FALSE(GetEffectiveEffectSet(o, 0).IsSet(FX_ANTIFLIMMER));
    GetExportServices().IsExportRunning = [] { return true; };
    EXPECT_TRUE(SFXIsEffective(o, FX_ANTIFLIMMER));
    EXPECT_TRUE(GetEffectiveEffectSet(o, 0).IsSet(FX_ANTIFLIMMER));
}

TEST_F(EffectValuesTest, ReverseMovesOntoTheGridAndCacheLevels)
{
    // Static because the lambda below captures nothing. It is cleared since it would keep its
    // entries if the test ran twice in one process.
    static std::vector<int> levels;
    levels.clear();
    // A grid of 1000 that rounds up when rounding is at least 1.0 and down otherwise: 1700 becomes
    // 2000 or 1000.
    GetViewServices().SnapPositionInCurrentView = [](ProjektInfo*, int32_t pos, double rounding, int) {
        const int32_t grid = 1000;
        return rounding >= 1.0 ? (pos + grid - 1) / grid * grid : pos / grid * grid;
    };
    GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry*, int level) { levels.push_back(level); };

    PlayListEntry* onGrid = builder->Add(0, 500, 2000);
    SFXSetActive(onGrid, FX_REVERSE);
    EXPECT_EQ(onGrid->ple_StartZeit, 500); // its end already lies on the grid
    SFXSetPassive(onGrid, FX_REVERSE);
    EXPECT_EQ(onGrid->ple_StartZeit, 0); // its start snaps 500 earlier
    EXPECT_EQ(onGrid->ple_EndZeit, 1500);

    PlayListEntry* off = builder->Add(1, 100, 1700);
    // Switching on aligns the end: 1700 goes up to 2000, and the whole object moves by 300 to keep
    // its length of 1600. Switching off aligns the start instead, as above.
    SFXSetActive(off, FX_REVERSE);
    EXPECT_EQ(off->ple_StartZeit, 400);
    EXPECT_EQ(off->ple_EndZeit, 2000);

    PlayListEntry* picture = builder->Add(1, 5000, 6000, MF_PICTURE);
    // Drops what the reverse calls may have logged, so that the list holds only the five setter
    // calls below.
    levels.clear();
    SFXSetValue(picture, FX_RED_EYE_FILTER, 5, false);
    SFXSetValue(picture, RFX_WIDTH, 5, false);
    SFXSetValue(picture, RFX_BLUR, 5, false);
    SFXSetValue(picture, RFX_VOLUME, 5, false);
    SFXSetValue(off, RFX_BLUR, 5, false); // a video source keeps no effect frames here
    // In the order of the calls: red-eye filter 2, width 4, blur 5. The volume adds nothing
    // because it does not change the picture.
    EXPECT_EQ(levels, (std::vector<int>{2, 4, 5}));

    SFXSetActive(picture, FX_CROP);
    // The object's flag word mirrors the crop state, so the bit must follow both switching on and
    // switching off.
    EXPECT_TRUE(picture->ple_FXFlags & 0x1000);
    SFXSetPassive(picture, FX_CROP);
    EXPECT_FALSE(picture->ple_FXFlags & 0x1000);

    PlayListEntry* audio = builder->Add(1, 7000, 8000, MF_WAVEFILE);
    levels.clear();
    SFXSetValue(audio, RFX_BLUR, 5, true);
    EXPECT_TRUE(levels.empty()); // audio has no cached frames
    // Takes the ids of a whole set off the object. Blur belongs to the image effects, so it goes
    // off here.
    RemoveEffectIds(audio, ImageEffects());
    EXPECT_FALSE(SFXIsActive(audio, RFX_BLUR));
}

} // namespace
