// Effect items and the key-frame row they own: values and curves written
// into the object, the animation question, key frames listed, dragged and
// deleted.
#include "EffectPagesFixture.h"

#include "effectpages/EffectItems.h"
#include "model/CurvePoints.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/OldDataConversion.h"
#include "TestSupport.h"

#include "views/CurveEditing.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cmath>

namespace {

// The tests write through an item and then check both what the item answers and what the object's
// flags, values and curve hold. Times given to an item are arrangement samples, while marker
// positions count from the object's source start; the object starts at 48000, so time 54000 is
// position 6000.
class EffectItemsTest : public EffectPagesFixture {
protected:
    // A row over the object's source samples 0..48000, 480 pixels wide.
    TLView Row() const
    {
        TLView row;
        row.x = 0;
        row.y = 10;
        row.width = 480;
        row.height = 12;
        // 48000 samples over 480 pixels make 100 samples per pixel, which the pixel numbers in the
        // tests rely on.
        row.start = 0;
        row.end = 48000;
        return row;
    }
    // A row item attached to the object.
    CRefCountPtr<CTimeLineKeyframesFX> AttachedRow(SimpleFxItem& item)
    {
        // The row gets a bare pointer, so the fixture keeps the range alive. A second call
        // replaces the range and leaves an earlier row without one; use one attached row at a
        // time.
        range = std::make_unique<PLERangeObject>(object, builder->vip);
        auto row = item.GetSharedObject();
        row->SetRangeObject(range.get());
        return row;
    }
    std::unique_ptr<PLERangeObject> range;
};

TEST_F(EffectItemsTest, SliderPositionsMapOntoValuesAndBack)
{
    SimpleFxItem item(object, RFX_BRIGHTNESS);
    // The range has one more step below zero than above, so 0 is not its exact middle.
    ASSERT_EQ(GetEffectMinimum(RFX_BRIGHTNESS), -GetEffectMaximum(RFX_BRIGHTNESS) - 1);
    for (int position = 0; position <= 100; ++position) {
        ASSERT_TRUE(item.SetScaledValue(0, position, 100, false));
        // A slider step is about 655 values wide, so storing a whole number shifts the position by
        // far less than half a step, and rounding brings it back.
        EXPECT_EQ(std::lround(item.GetScaledValue(0, 100)), position) << position;
    }
    // The middle is the neutral value: the effect goes off, not on at 0.
    ASSERT_TRUE(item.SetScaledValue(0, 50, 100, false));
    // Position 50 works out at -0.5, between two whole numbers, and has to count as neutral.
    EXPECT_FALSE(SFXIsActive(object, RFX_BRIGHTNESS));
    EXPECT_FALSE(item.IsModified());
    ASSERT_TRUE(item.SetScaledValue(0, 75, 100, false));
    EXPECT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
    EXPECT_EQ(object->ple_FXValues[RFX_BRIGHTNESS], 16383); // 65535 * 0.75 - 32768
    EXPECT_TRUE(item.IsModified());
    // A scale of 0 gives 0, and 100 puts the default in the middle.
    EXPECT_EQ(item.GetScaledDefault(0), 0.0);
    EXPECT_EQ(item.GetScaledDefault(100), 50.0);
}

TEST_F(EffectItemsTest, ExposureCountsAsUntouchedWhileAutoColourIsSet)
{
    SimpleFxItem exposure(object, FX_COLOR_RED_AUTO_EXPOSURE);
    object->ple_FXValues[FX_COLOR_RED_AUTO_EXPOSURE] = GetEffectDefaultValue(FX_COLOR_RED_AUTO_EXPOSURE, 0) + 100;
    EXPECT_TRUE(exposure.IsModified());
    // Either sign of auto colour hides the changed exposure: here the active flag alone, with its
    // value untouched.
    SFXSetActive(object, FX_COLOR_GREEN_AUTO_COLOR);
    EXPECT_FALSE(exposure.IsModified());
    SFXSetPassive(object, FX_COLOR_GREEN_AUTO_COLOR);
    // Now the effect is off again, and a value one step from its default is enough.
    object->ple_FXValues[FX_COLOR_GREEN_AUTO_COLOR] = GetEffectDefaultValue(FX_COLOR_GREEN_AUTO_COLOR, 0) + 1;
    EXPECT_FALSE(exposure.IsModified());
}

TEST_F(EffectItemsTest, AnAnimationIsReplacedOnlyWhenTheUserAgrees)
{
    SimpleFxItem item(object, RFX_BRIGHTNESS);
    // The first key frame finds no animation to replace, so no question is asked and no answer is
    // queued.
    ASSERT_TRUE(item.SetScaledValue(1000, 80, 100, true));
    ASSERT_TRUE(item.HasCurve());
    // The question comes up inside SetScaledValue, so its answer has to be queued before the call.
    sink.QueueAnswer(0); // "Mantieni animazione"
    EXPECT_FALSE(item.SetScaledValue(1000, 20, 100, false));
    EXPECT_TRUE(item.HasCurve());
    // A refused write changes neither side: the curve stays and the static effect is not switched
    // on.
    EXPECT_FALSE(SFXIsActive(object, RFX_BRIGHTNESS));
    sink.QueueAnswer(1); // "Cancella l'animazione e applica gli effetti statici"
    EXPECT_TRUE(item.SetScaledValue(1000, 20, 100, false));
    EXPECT_FALSE(item.HasCurve());
    EXPECT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
    EXPECT_EQ(std::lround(item.GetScaledValue(0, 100)), 20);
    // One question for each of the two static writes, and none for the key frame.
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 2u);
    // Without an object nothing is stored.
    SimpleFxItem detached(nullptr, RFX_BRIGHTNESS);
    EXPECT_FALSE(detached.SetScaledValue(0, 70, 100, false));
    EXPECT_FALSE(detached.IsModified());
}

TEST_F(EffectItemsTest, AKeyFrameReplacesTheStaticValueAndIsListedByItsRow)
{
    SimpleFxItem item(object, RFX_BRIGHTNESS);
    ASSERT_TRUE(item.SetScaledValue(0, 90, 100, false));
    ASSERT_TRUE(item.SetScaledValue(54000, 75, 100, true));
    EXPECT_FALSE(SFXIsActive(object, RFX_BRIGHTNESS));
    // The static 90 is not kept beside the curve; the value goes back to its default.
    EXPECT_EQ(object->ple_FXValues[RFX_BRIGHTNESS], GetEffectDefaultValue(RFX_BRIGHTNESS, 0));
    EXPECT_TRUE(item.IsModified());
    auto row = AttachedRow(item);
    TLMarker marker;
    ASSERT_TRUE(row->GetFirstMarker(marker));
    // Time 54000 less the object's start at 48000.
    EXPECT_EQ(marker.position, 6000);
    EXPECT_EQ(marker.kind, TL_MARKER_KEYFRAME);
    // Slider position 75 as a stored value: 65535 * 0.75 - 32768, cut to a whole number.
    EXPECT_EQ(marker.value, 16383);
    EXPECT_EQ(item.GetValue(54000), 16383.0);
}

TEST_F(EffectItemsTest, DraggedKeyFramesStopOneSampleBeforeTheirNeighbour)
{
    SimpleFxItem item(object, RFX_BRIGHTNESS);
    ASSERT_TRUE(item.SetScaledValue(48000 + 4800, 60, 100, true));
    // The neighbour at source 9600, which the drag below must not reach or pass.
    ASSERT_TRUE(RubberSetPointValue(object, RFX_BRIGHTNESS, 48000 + 9600, 100));
    auto row = AttachedRow(item);
    const TLView view = Row();
    // Pixel 48 is source 4800; a point beside the row is never hit.
    TLMarker marker;
    // The x is exactly right here; y = 10, the row's top line, is what misses.
    EXPECT_FALSE(row->OnButtonDown(marker, POINT{48, 10}, view));
    // The height is right this time, but x lies 12 pixels from the key frame.
    EXPECT_FALSE(row->HitTest(marker, POINT{60, 15}, view));
    // A press one pixel beside the key frame still takes it, and the marker gives the key frame's
    // own 4800, not the 4900 under the mouse.
    ASSERT_TRUE(row->OnButtonDown(marker, POINT{49, 15}, view));
    EXPECT_EQ(marker.position, 4800);
    EXPECT_TRUE(marker.selected);
    // 200 pixels to the right would be 24800: the point stops at 9599.
    ASSERT_TRUE(row->OnDrag(marker, POINT{249, 15}, view));
    std::vector<int32_t> positions;
    // Stops at the neighbour or after four markers, so a row that kept answering could not hang
    // the test. Had the point passed its neighbour, 9600 would come first and the list would hold
    // only that.
    for (bool more = row->GetFirstMarker(marker); more && positions.size() < 4; more = row->GetNextMarker(marker)) {
        positions.push_back(marker.position);
        if (marker.position == 9600)
            break;
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{9599, 9600}));
}

// The click reach of a key frame follows the arrangement's curve handles.
TEST_F(EffectItemsTest, AKeyFrameIsHitWithinTheArrangementsHandleReach)
{
    SimpleFxItem item(object, RFX_BRIGHTNESS);
    ASSERT_TRUE(item.SetScaledValue(48000 + 4800, 60, 100, true)); // pixel 48
    auto row = AttachedRow(item);
    const TLView view = Row();
    // A reference to the setting shared by this draw mode, so writing to it reaches the row
    // without further calls. The copy in before puts it back at the end.
    CurveHandleSize& handles = CurveHandleSizeOfDrawMode(builder->vip->pi_DrawMode);
    const CurveHandleSize before = handles;
    // The reach is the handle size plus 3 pixels to either side: size 6 hits at 9 and misses at
    // 10, size 2 hits at 5 and misses at 6.
    for (const auto& [size, dx, hit] :
         {std::tuple{6, 9, true}, std::tuple{6, 10, false}, std::tuple{2, 5, true}, std::tuple{2, -6, false}}) {
        handles = {size, size};
        TLMarker marker;
        // EXPECT rather than ASSERT, as a return from here would skip restoring the shared handle
        // size.
        EXPECT_EQ(row->HitTest(marker, POINT{48 + dx, 15}, view), hit) << size << " " << dx;
    }
    handles = before;
}

TEST_F(EffectItemsTest, DeletingTheLastKeyFrameRemovesTheCurve)
{
    SimpleFxItem item(object, RFX_SHARPEN);
    ASSERT_TRUE(item.SetScaledValue(50000, 70, 100, true));
    auto row = AttachedRow(item);
    TLMarker marker;
    // Unlike GetFirstMarker, this also marks the key frame as selected.
    ASSERT_TRUE(row->SelectFirstMarker(marker));
    EXPECT_TRUE(marker.selected);
    ASSERT_TRUE(row->DeleteMarker(marker));
    EXPECT_FALSE(item.HasCurve());
    EXPECT_FALSE(RubberIsActive(object, RFX_SHARPEN, 0));
    EXPECT_FALSE(row->GetFirstMarker(marker));
    // The marker still describes the deleted key frame; a second delete finds nothing and says so.
    EXPECT_FALSE(row->DeleteMarker(marker));
}

TEST_F(EffectItemsTest, ResetAndCopyBringTheDefaultAndAnotherObjectsState)
{
    PlayListEntry* other = builder->Add(1, 0, 48000);
    SimpleFxItem source(other, RFX_SATURATION);
    ASSERT_TRUE(source.SetScaledValue(0, 10, 100, false));
    // The key frame switches the static effect off again, so the copy has to bring over a curve
    // together with an inactive static state.
    ASSERT_TRUE(source.SetScaledValue(100, 30, 100, true));
    SimpleFxItem item(object, RFX_SATURATION);
    item.CopyFromObject(other);
    EXPECT_TRUE(item.HasCurve());
    EXPECT_EQ(object->ple_FXValues[RFX_SATURATION], other->ple_FXValues[RFX_SATURATION]);
    EXPECT_EQ(SFXIsActive(object, RFX_SATURATION), SFXIsActive(other, RFX_SATURATION));
    item.Reset();
    EXPECT_FALSE(item.HasCurve());
    EXPECT_FALSE(item.IsModified());
    EXPECT_FALSE(item.IsActive());
    EXPECT_TRUE(item.IsSameItem(&item));
    // Same effect, but on another object.
    EXPECT_FALSE(item.IsSameItem(&source));
}

} // namespace

namespace {

// A parameter id the model registers (the effect number 111), and one it
// does not know.
GUID RegisteredParameter()
{
    GUID g{};
    GuidFromString("FC10DE36-43EC-4C10-9660-10A79E7832A8", &g);
    return g;
}
constexpr GUID kUnknownParameter{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID kSomeClass{0xABCDEF01, 0x3, 0x4, {8, 7, 6, 5, 4, 3, 2, 1}};

TEST_F(EffectItemsTest, APluginItemKeyFramesItsParameterAsARealValue)
{
    PluginFxItem item(object, kSomeClass, RegisteredParameter());
    EXPECT_EQ(item.GetEffectId(), FX_SHADOW_POWER);
    EXPECT_TRUE(IsEqualGUID(item.GetClassId(), GUID_NULL)) << "the class is not kept";
    EXPECT_FALSE(item.HasCurve());
    EXPECT_TRUE(item.IsActive()) << "without a curve the plug-in's own state counts";
    EXPECT_FALSE(item.IsModified());
    EXPECT_EQ(item.GetValue(48000), 0.0);
    const double half = 50.0;
    EXPECT_FALSE(item.SetValue(48000, &half, false)) << "no curve, not forced: nothing is stored";
    EXPECT_FALSE(item.HasCurve());
    // Switched on beforehand so that the check below can see the curve switch it off.
    SFXSetActive(object, FX_SHADOW_POWER);
    ASSERT_TRUE(item.SetValue(48000, &half, true));
    EXPECT_TRUE(item.HasCurve());
    EXPECT_TRUE(item.IsModified());
    EXPECT_FALSE(SFXIsActive(object, FX_SHADOW_POWER)) << "the static effect gives way to the curve";
    EXPECT_NEAR(item.GetValue(48000), 50.0, 0.01);
    // Refused even with the key-frame argument set, and the stored 50 stays.
    EXPECT_FALSE(item.SetScaledValue(48000, 10, 100, true));
    EXPECT_NEAR(item.GetValue(48000), 50.0, 0.01) << "plug-in values are written with SetValue only";
    item.SetActive(false);
    EXPECT_FALSE(item.IsActive());
    item.Reset();
    EXPECT_FALSE(item.HasCurve());
}

TEST_F(EffectItemsTest, PluginItemsAreTheSameByObjectAndParameter)
{
    const PluginFxItem a(object, kSomeClass, RegisteredParameter()), b(object, GUID_NULL, RegisteredParameter());
    EXPECT_TRUE(a.IsSameItem(&b)) << "whatever class they were built with";
    const PluginFxItem other(object, kSomeClass, kUnknownParameter);
    EXPECT_FALSE(a.IsSameItem(&other));
    EXPECT_EQ(other.GetEffectId(), -1);
    const SimpleFxItem simple(object, FX_SHADOW_POWER);
    // Both stand for the same object and effect number, yet a plug-in item and a simple item are
    // never equal.
    EXPECT_FALSE(a.IsSameItem(&simple));
    PluginFxItem unknown(object, kSomeClass, kUnknownParameter);
    const double value = 1.0;
    EXPECT_FALSE(unknown.SetValue(0, &value, true)) << "no effect number: no curve";
    EXPECT_FALSE(unknown.HasCurve());
}

TEST_F(EffectItemsTest, ACurveSavedAsAFileLoadsOntoAnotherObject)
{
    tev::test::TempDir dir;
    SimpleFxItem item(object, RFX_BRIGHTNESS);
    const std::string path = dir / "bright.mok";
    EXPECT_EQ(item.SaveCurve(path.c_str()), 0) << "no curve, no file";
    ASSERT_TRUE(item.SetScaledValue(48000, 20, 100, true));
    // 65535 * 0.8 - 32768 = 19660, set halfway through the object.
    ASSERT_TRUE(RubberSetPointValue(object, RFX_BRIGHTNESS, 72000, 19660)); // 80 on the slider
    // Set before saving, so that the check after loading shows the flag does not travel with the
    // curve.
    item.SetCurveFlag(true);
    ASSERT_EQ(item.SaveCurve(path.c_str()), 1);
    PlayListEntry* target = builder->Add(1, 48000, 96000);
    SimpleFxItem loaded(target, RFX_BRIGHTNESS);
    // A missing file is reported by the result and leaves the target without a curve.
    EXPECT_FALSE(loaded.LoadCurve((dir / "missing.mok").c_str(), false));
    EXPECT_FALSE(loaded.HasCurve());
    ASSERT_TRUE(loaded.LoadCurve(path.c_str(), true)); // stretched onto the object of the same length
    EXPECT_TRUE(loaded.HasCurve());
    EXPECT_FALSE(loaded.GetCurveFlag()) << "the item's mark is not taken over";
    // The target has the same start and length, so stretching leaves both points at their times.
    // One slider step of tolerance allows for rounding.
    EXPECT_NEAR(loaded.GetScaledValue(48000, 100), 20, 1);
    EXPECT_NEAR(loaded.GetScaledValue(72000, 100), 80, 1);
    EXPECT_FALSE(SimpleFxItem(nullptr, RFX_BRIGHTNESS).LoadCurve(path.c_str(), false));
}

} // namespace
