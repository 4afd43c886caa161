// Curve editing on an object in the arranger: values to rows and back, the
// hit radius of the point handles, the mouse gestures on a point with one
// undo step each, and the drawn curve read back by an independent python
// reader (handles on the points, an unedited curve at 21 % saturation).
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "views/CurveDrawing.h"
#include "views/CurveEditing.h"
#include "model/RubberKeyEditor.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewsInstall.h"

#include "model/Undo.h"
#include "shell/ProjectViewLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// One view, its content 400 pixels wide showing 0..40000: 100 samples a
// pixel. The object lies at [4000, 24000) on track 0 with an edited volume
// curve.
struct CurveEditing : ModelFixture {
    // The header takes 20 of the 420 pixels, which leaves the 400 for the content.
    static constexpr int kWidth = 420, kHeader = 20;

    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallViewServices();
        built = std::make_unique<ArrangementBuilder>(2);
        p = built->vip;
        LayOutSingleView(p, kWidth, kHeader);
        // Both tracks get the same window, so a position has the same x on either strip.
        for (int32_t t = 0; t < 2; ++t) {
            built->Track(t)->si_Views[0].tv_FirstPos = 0;
            built->Track(t)->si_Views[0].tv_LastPos = 40000;
        }
        strip = &built->Track(0)->si_Views[0];
        object = built->Add(0, 4000, 24000, MF_WAVEFILE);
        RubberSetActive(object, RFX_VOLUME);
        curve = GetRubberCurve(object, RFX_VOLUME, true);
        // The hit tests and the mouse handler are given the object but no curve; these flags mark
        // the volume curve as the one being edited.
        curve->rb_Flags |= RBF_SHOWN | RBF_EDITED;
        GetObjectViewRect(&body, *strip, object, built->Track(0), p, TV_LEVEL_BODY, TV_ORIGIN_VIEW, 0);
    }
    void TearDown() override
    {
        // The order mirrors SetUp: the arrangement is freed while the view services are still
        // installed, and the base fixture goes last.
        built.reset();
        RemoveViewServices();
        ModelFixture::TearDown();
    }

    // A point at an arrangement position.
    RubberPoint* Point(int32_t at, int32_t value)
    {
        // Points are stored relative to the object: 10000 becomes 6000, as the object starts at
        // 4000. This holds only while the object plays its source from 0, so the test that changes
        // ple_StartSample adds its points with AddCurvePoint instead.
        return InsertCurvePoint(curve, at - object->ple_StartZeit, value, 0, -1.0);
    }
    int32_t X(int32_t at) const { return SampleToViewX(at, *strip, p); }
    int32_t Y(int32_t value) { return CurveValueToY(p, built->Track(0), strip, object, curve, value); }
    int32_t Undos() const { return p->pi_UndoPICount; }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    TrackViewRect* strip = nullptr;
    TrackViewRect body{};
    PlayListEntry* object = nullptr;
    RubberCurve* curve = nullptr;
};

TEST_F(CurveEditing, ValuesMapOntoTheRowsInsideTheBody)
{
    // The row at top + 7 used below must lie inside the body, apart from its first and last rows.
    ASSERT_GT(body.tv_Height, 10);
    EXPECT_EQ(Y(curve->rb_Maximum), body.tv_Top + 1);
    EXPECT_EQ(Y(curve->rb_Minimum), body.tv_Top + body.tv_Height - 1);
    // The trip goes from row to value and back, since many values share a row and the opposite
    // trip would not return the same value.
    for (int32_t y : {body.tv_Top + 1, body.tv_Top + 7, body.tv_Top + body.tv_Height - 1})
        EXPECT_EQ(Y(YToCurveValue(p, built->Track(0), strip, object, curve, y)), y);
    EXPECT_EQ(CurveValueToY(p, built->Track(0), nullptr, object, curve, 0), 0);
    // A copy is flattened so that the fixture's curve keeps its range. With maximum equal to
    // minimum there is nothing to divide by, and the answer is 0, as it is without a strip.
    RubberCurve flat = *curve;
    flat.rb_Minimum = flat.rb_Maximum;
    EXPECT_EQ(CurveValueToY(p, built->Track(0), strip, object, &flat, 0), 0) << "no range";
}

TEST_F(CurveEditing, APointIsHitUpToNinePixelsAway)
{
    RubberPoint* point = Point(10000, 0);
    const int32_t x = X(10000), y = Y(0);
    struct Row {
        int dx, dy;
        bool hit;
    };
    // The distance is measured as a circle, not a square: (6, 6) gives 72, within 9 * 9 = 81,
    // while (7, 7) gives 98 and misses although neither offset exceeds 9.
    const Row rows[] = {{0, 0, true}, {9, 0, true}, {10, 0, false}, {0, -9, true}, {6, 6, true}, {7, 7, false}};
    for (const Row& r : rows)
        EXPECT_EQ(HitTestPoint2D(p, built->Track(0), strip, object, x + r.dx, y + r.dy) == point, r.hit)
            << r.dx << "," << r.dy;
    CurveHandleSizeOfDrawMode(p->pi_DrawMode) = {8, 4};
    EXPECT_EQ(GetCurveHandleTolerance(p), 11);
    EXPECT_EQ(HitTestPoint2D(p, built->Track(0), strip, object, x + 11, y), point);
    // The handle size is kept per draw mode and outlives this test's object, so it is cleared
    // again.
    CurveHandleSizeOfDrawMode(p->pi_DrawMode) = {};
    // Position 15000 is 50 pixels from the only point, well outside its radius, so this tests the
    // line alone. Behind its last point the curve runs on level at that point's value.
    EXPECT_TRUE(HitCurveLine(p, built->Track(0), strip, object, X(15000), y + 3));
    EXPECT_FALSE(HitCurveLine(p, built->Track(0), strip, object, X(15000), y + 4));
}

TEST_F(CurveEditing, AKeyBarKeyIsHitByItsXAlone)
{
    // The key editor's keys are arrangement positions; the key bar maps
    // them like the strip.
    RubberKeyEditor keys(object, nullptr, {RFX_VOLUME});
    Point(10000, 0);
    Point(16000, 0);
    // The editor was made before the points existed, so its keys have to be built again to include
    // them.
    keys.RebuildKeys();
    uint32_t flags = 0;
    EXPECT_EQ(keys.HitKey(strip, X(10000) + 9, &flags), 10000);
    EXPECT_EQ(keys.HitKey(strip, X(16000) - 9, &flags), 16000);
    // The middle is 30 pixels from both keys. A hit returns the key's arrangement position, so a
    // miss needs the negative value.
    EXPECT_EQ(keys.HitKey(strip, X(13000), &flags), -1) << "between the keys";
    EXPECT_EQ(HitTestKeyX(p, strip, object, X(10000) + 5, curve, false), FirstPoint(curve))
        << "stored positions of a curve";
}

TEST_F(CurveEditing, GesturesOnAPointMakeOneUndoStepEach)
{
    struct Row {
        const char* name;
        uint32_t keys;
        int dx, dy;
        bool moves, changesValue, remains;
    };
    // clang-format off
    const Row rows[] = {
        {"a plain drag moves both", 0, 20, 10, true, true, true},
        {"Shift keeps the position", MOUSE_KEY_SHIFT, 20, 10, false, true, true},
        {"Control keeps the value", MOUSE_KEY_CONTROL, 20, 10, true, false, true},
        {"Shift and Control move both", MOUSE_KEY_SHIFT | MOUSE_KEY_CONTROL, 20, 10, true, true, true},
        {"Shift and Control without a move delete", MOUSE_KEY_SHIFT | MOUSE_KEY_CONTROL, 0, 0, false, false, false},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from the same three points. A drag of 20 pixels is 2000 samples, so the
        // middle point stays clear of its neighbours at 6000 and 20000.
        FreeRubberPoints(curve);
        Point(6000, 0);
        RubberPoint* point = Point(10000, 0);
        Point(20000, 0);
        IMouseHandler* handler = CreateObjectRubberMouseHandler();
        ASSERT_NE(handler, nullptr);
        // The undo count is read after the points are set, so only the gesture itself is measured.
        const int32_t x = X(10000), y = Y(0), undos = Undos();
        // The press lands slightly off the centre, still within the hit radius.
        ASSERT_TRUE(handler->OnButtonDown(p, x + 2, y + 1, r.keys));
        EXPECT_TRUE(handler->IsTracking());
        EXPECT_TRUE(point->rp_Flags & RPF_SELECTED);
        if (r.dx || r.dy) {
            EXPECT_TRUE(handler->OnMouseMove(p, r.keys, x + r.dx, y + r.dy));
        }
        EXPECT_TRUE(handler->OnButtonUp(p, r.keys));
        EXPECT_FALSE(handler->IsTracking());
        EXPECT_EQ(Undos(), undos + 1);
        EXPECT_EQ(curve->rb_PointCount, r.remains ? 3 : 2);
        // A deleted point must not be read any more, so its position and value are checked only
        // when it remains.
        if (r.remains) {
            EXPECT_EQ(point->rp_Position != 10000 - object->ple_StartZeit, r.moves);
            EXPECT_EQ(point->rp_Value != 0, r.changesValue);
        }
        EXPECT_FALSE(handler->OnMouseMove(p, 0, x, y)) << "released";
        handler->Release();
    }
}

TEST_F(CurveEditing, APressBetweenPointsGrabsNothingAndClearsTheSelection)
{
    RubberPoint* a = Point(6000, 0);
    RubberPoint* b = Point(20000, 0);
    a->rp_Flags |= RPF_SELECTED;
    IMouseHandler* handler = CreateObjectRubberMouseHandler();
    // The press is 70 pixels from either point. It is refused, yet it still clears the selection,
    // and the release that follows has nothing to end.
    EXPECT_FALSE(handler->OnButtonDown(p, X(13000), Y(0), 0));
    EXPECT_FALSE(handler->IsTracking());
    EXPECT_FALSE(a->rp_Flags & RPF_SELECTED);
    EXPECT_FALSE(handler->OnButtonUp(p, 0));

    // A drag stops at the neighbour.
    ASSERT_TRUE(handler->OnButtonDown(p, X(20000), Y(0), 0));
    // The mouse goes beyond the left neighbour and even before the object's start, but the point
    // stops at the neighbour's position; points may share a position but not change their order.
    handler->OnMouseMove(p, 0, X(2000), Y(0));
    handler->OnButtonUp(p, 0);
    EXPECT_EQ(b->rp_Position, a->rp_Position);
    void* asked = nullptr;
    EXPECT_EQ(handler->QueryInterface(IID_IMouseHandler, &asked), S_OK);
    EXPECT_EQ(asked, handler);
    // QueryInterface added a reference, so it is given back here, and the handler's own one is
    // released at the end.
    static_cast<IMouseHandler*>(asked)->Release();
    EXPECT_EQ(handler->QueryInterface(IID_IMouseHandler, nullptr), E_POINTER);
    handler->Release();
}

TEST_F(CurveEditing, ADoubleClickResetsThePointToTheDefault)
{
    RubberPoint* point = Point(10000, -20000);
    const int32_t undos = Undos();
    EXPECT_TRUE(ResetPointAtMouse(p, built->Track(0), strip, object, X(10000), Y(-20000)));
    EXPECT_EQ(point->rp_Value, GetEffectDefaultValue(RFX_VOLUME, 0));
    EXPECT_EQ(Undos(), undos + 1);
    // The body's bottom row is away from both the point and the line, so the call reports false
    // and makes no undo step.
    EXPECT_FALSE(ResetPointAtMouse(p, built->Track(0), strip, object, X(10000), body.tv_Top + body.tv_Height - 1));
    EXPECT_EQ(Undos(), undos + 1);
}

TEST_F(CurveEditing, ADoubleClickOnTheLineSetsAPointThatKeepsItsCourse)
{
    // The object plays its source from 5000 on, so the local position of
    // the click differs from its offset in the object.
    object->ple_StartSample = 5000;
    // The end moves along with the start, so the source range keeps the object's length of 20000.
    object->ple_EndSample = 25000;
    const int32_t neutral = GetEffectDefaultValue(RFX_VOLUME, 0);
    SampleInfo* track = built->Track(0);
    const int32_t undos = Undos();
    EXPECT_FALSE(ResetPointAtMouse(p, track, strip, object, X(9000), Y(neutral) + 6)) << "off the line";
    EXPECT_EQ(curve->rb_PointCount, 0);
    // Two rows off is within the line's reach of three. The new point takes the line's value, not
    // that of the clicked row.
    ASSERT_TRUE(ResetPointAtMouse(p, track, strip, object, X(9000), Y(neutral) + 2)) << "on the empty curve's line";
    ASSERT_EQ(curve->rb_PointCount, 1);
    EXPECT_EQ(GetPointArrangementPos(object, FirstPoint(curve), 1.0), 9000);
    EXPECT_EQ(FirstPoint(curve)->rp_Value, neutral);
    EXPECT_EQ(Undos(), undos + 1);

    // Between two points the new one lies on their line, so the line and
    // the sound stay as they were.
    FreeRubberPoints(curve);
    // These positions count in the source: 7000 - 5000 + 4000 puts the point at 6000 in the
    // arrangement, and 17000 lands at 16000. The click at 11000 is therefore halfway, where the
    // value is 0, and 13000 is seven tenths along: -20000 + 0.7 * 40000 = 8000.
    AddCurvePoint(object, curve, 7000, -20000, 0, -1.0, true);
    AddCurvePoint(object, curve, 17000, 20000, 0, -1.0, true);
    const int32_t before = EvaluateCurve(object, curve, 11000, 1.0);
    ASSERT_EQ(before, 0);
    EXPECT_TRUE(ResetPointAtMouse(p, track, strip, object, X(11000), Y(0) - 3));
    ASSERT_EQ(curve->rb_PointCount, 3);
    RubberPoint* added = NextPoint(FirstPoint(curve));
    EXPECT_EQ(GetPointArrangementPos(object, added, 1.0), 11000);
    EXPECT_EQ(added->rp_Value, before);
    EXPECT_EQ(EvaluateCurve(object, curve, 13000, 1.0), 8000) << "the course beside the point";

    // A second double click there finds the point and resets it.
    added->rp_Value = -5000;
    EXPECT_TRUE(ResetPointAtMouse(p, track, strip, object, X(11000), Y(-5000)));
    EXPECT_EQ(curve->rb_PointCount, 3);
    EXPECT_EQ(added->rp_Value, neutral);
    // One step for each of the three successful double clicks; the one off the line made none.
    EXPECT_EQ(Undos(), undos + 3);
}

TEST_F(CurveEditing, TheCurveShownForEditingIsTheOnlyEditedOne)
{
    RubberSetActive(object, RFX_PANORAMA);
    ShowCurveForEditing(object, RFX_PANORAMA);
    RubberCurve* panorama = GetRubberCurve(object, RFX_PANORAMA, false);
    ASSERT_NE(panorama, nullptr);
    EXPECT_EQ(GetEditedCurve(object), panorama);
    // Showing another curve for editing takes only the edited flag from this one.
    EXPECT_EQ(curve->rb_Flags & (RBF_SHOWN | RBF_EDITED), RBF_SHOWN) << "the volume stays shown, not edited";
    EXPECT_TRUE(panorama->rb_Flags & RBF_SHOWN);
}

TEST_F(CurveEditing, TheDrawnCurveHasHandlesOnItsPointsAndFadesWhenNotEdited)
{
    Point(8000, 20000);
    Point(14000, -10000);
    Point(20000, 5000);
    tev::test::TempDir temp;
    CDC screen, dc;
    ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    // The bitmap is made for the screen's DC, because a fresh memory DC holds a monochrome bitmap
    // and one compatible with it would have no colours.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, kWidth, strip->tv_Height));
    CBitmap* old = dc.SelectObject(&bitmap);
    auto draw = [&](const std::string& name) {
        dc.FillSolidRect(0, 0, kWidth, strip->tv_Height, RGB(255, 255, 255));
        DrawObjectCurves(object, &dc, strip, p);
        tev::test::WriteBmp(temp / name, kWidth, strip->tv_Height, [&](int x, int y) { return dc.GetPixel(x, y); });
    };
    draw("edited.bmp");
    curve->rb_Flags &= ~RBF_EDITED;
    draw("shown.bmp");
    // GDI does not delete a bitmap that is still selected, and the bitmap object is destroyed
    // before the DC.
    dc.SelectObject(old);

    std::ofstream points(temp / "points.txt");
    for (int32_t at : {8000, 14000, 20000})
        points << X(at) << ' ' << Y(FindPointAtArrangementPos(object, curve, at, false)->rp_Value) << '\n';
    // Closing flushes the file, which the script opens next.
    points.close();
    const COLORREF c = GetCurveColour(RFX_VOLUME);
    const tev::test::CommandResult check = tev::test::RunPythonScript(
        "views/check_curve.py",
        {temp / "edited.bmp", temp / "shown.bmp", temp / "points.txt", std::to_string(GetRValue(c)),
         std::to_string(GetGValue(c)), std::to_string(GetBValue(c))});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

} // namespace
