/*
 * Feeds the converters for old project data with hand-made version blocks, marker records and
 * objects, then compares the results with numbers worked out from the old value scales. Two
 * versions steer the conversion: the file version of the writing program and a separate effect
 * version. Size and position values are first read on the old scale, then rewritten in the current
 * form, by the video engine's callbacks if they are installed and by the model itself otherwise.
 * Those callbacks sit in global service tables, so the tests that install them clear them at the
 * end.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/OldDataConversion.h"
#include "model/OldGeometry.h"
#include "platform/win32/VersionInfo.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"

#include <cstring>
#include <vector>

namespace {

using OldDataConversionTest = ModelFixture;

FileVersionInfo Version(int32_t type, int32_t major, int32_t minor, int32_t build = 0, int32_t revision = 0)
{
    // The words follow the layout of VS_FIXEDFILEINFO: signature at 0, file version at 2 and 3,
    // product version at 4 and 5. Each word holds two numbers, the first in the high half: 7.5
    // with build 1 and revision 3 gives 0x00070005 and 0x00010003.
    FileVersionInfo v;
    v.productType = type;
    v.fixed[0] = 0xFEEF04BD;
    v.fixed[2] = v.fixed[4] = uint32_t(major) << 16 | uint32_t(minor);
    v.fixed[3] = v.fixed[5] = uint32_t(build) << 16 | uint32_t(revision);
    return v;
}

TEST_F(OldDataConversionTest, VersionsCompareWithinALineAndThroughEquivalentReleases)
{
    // A file's version, the product type and release it is compared with, and the expected order:
    // -1 for older, +1 for newer, 0 for equal or undecidable.
    struct Case {
        FileVersionInfo file;
        int32_t type, major, minor;
        int sign; // of the result
    };
    const Case cases[] = {
        {Version(13, 9, 0), 14, 2, 0, -1}, // product types up to 13: the type difference
        {Version(16, 3, 0), 14, 2, 0, +1}, // the equivalent release itself counts as newer
        {Version(16, 2, 9), 14, 2, 0, -1}, // older than 16's equivalent of 14/2.0
        {Version(15, 3, 0), 15, 4, 0, -1}, // same line: the version words
        {Version(15, 4, 0, 0, 1), 15, 4, 0, +1}, {Version(16, 4, 0), 16, 4, 0, 0},
        {Version(18, 1, 0), 14, 2, 0, -1}, // 18 is behind 14/2.0 only from its 2.0
        {Version(22, 1, 0), 14, 2, 0, -1}, // no release of line 22 follows: older
        {Version(16, 9, 0), 14, 7, 0, 0},  // a version the table does not know
        {Version(0, 9, 0), 14, 2, 0, 0},   // writer unknown
        {Version(15, 0, 0), 14, 2, 0, +1}, // no version words: the type difference
    };
    for (const Case& c : cases) {
        const int32_t r = CompareFileVersion(&c.file, c.type, c.major, c.minor, 0, 0);
        // Only the sign is compared, because the result may be a difference of any size, such as
        // that of the product types.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.file.productType << " " << (c.file.fixed[2] >> 16) << "."
                                             << (c.file.fixed[2] & 0xFFFF) << " against " << c.type;
    }
    // Without a version block the answer is 0, the same as for an unknown writer, so a caller
    // cannot tell it from equal versions.
    EXPECT_EQ(CompareFileVersion(nullptr, 14, 2, 0, 0, 0), 0);
    int32_t parts[5];
    const FileVersionInfo v = Version(16, 7, 5, 1, 3);
    GetVersionParts(parts, &v);
    // The order is product type, major, minor, build, revision.
    EXPECT_EQ(std::vector<int32_t>(parts, parts + 5), (std::vector<int32_t>{16, 7, 5, 1, 3}));
}

TEST_F(OldDataConversionTest, MarkersOfTheReleasesThatCountedDifferentlyAreRenumbered)
{
    // The writer's version, the marker type stored in the record and the type expected after
    // renumbering.
    struct Case {
        FileVersionInfo version;
        int32_t stored, expected;
    };
    const Case cases[] = {
        {Version(15, 4, 0), 3, 16},   {Version(15, 4, 0), 2, 2},    {Version(15, 4, 0), 20, 19},
        {Version(14, 4, 0, 1), 5, 4}, {Version(14, 4, 0, 2), 5, 5}, {Version(15, 4, 1), 5, 5},
        {Version(16, 4, 0), 5, 5},
    };
    for (const Case& c : cases) {
        uint8_t record[128] = {};
        // The type sits as four bytes inside a raw record, so it is copied in and out instead of
        // being reached through a cast pointer.
        std::memcpy(record + MARKER_RECORD_TYPE_OFFSET, &c.stored, 4);
        RenumberOldMarker(record, sizeof record, c.version);
        int32_t type = 0;
        std::memcpy(&type, record + MARKER_RECORD_TYPE_OFFSET, 4);
        EXPECT_EQ(type, c.expected) << c.version.productType << " type " << c.stored;
    }
    // This program's own files carry a 4.0.0 release number too.
    FileVersionInfo own = Version(15, 4, 0);
    own.fixed[2] = own.fixed[4] = GetProgramVersionBlock().fileVersionMS;
    own.fixed[3] = own.fixed[5] = GetProgramVersionBlock().fileVersionLS;
    uint8_t record[128] = {};
    // Writing the lowest byte is enough: the rest of the record is zero, and the type is stored
    // with its low byte first.
    record[MARKER_RECORD_TYPE_OFFSET] = 3;
    RenumberOldMarker(record, sizeof record, own);
    EXPECT_EQ(record[MARKER_RECORD_TYPE_OFFSET], 3);
}

TEST_F(OldDataConversionTest, CataloguesAnswerOldDefaultsCurveEffectsAndPluginNumbers)
{
    EXPECT_EQ(GetSfxInfoCount(), 85);
    // On the old size scale, (v + 32768) / 6553.5, this default is 6553 / 6553.5, a factor of
    // practically 1.
    EXPECT_EQ(SFXGetDefaultValue(9), -26215);
    EXPECT_EQ(SFXGetDefaultValue(36), -32768); // the first of its two rows
    EXPECT_EQ(SFXGetDefaultValue(108), 65535);
    EXPECT_EQ(SFXGetDefaultValue(0), 0); // not listed
    EXPECT_EQ(GetRfxInfoCount(), 49);
    // GetRfxInfo and GetRfxInfoId take a row, not an effect id, so an id has to go through
    // FindRfxInfoIndex first.
    EXPECT_EQ(GetRfxInfoId(FindRfxInfoIndex(78)), 78);
    EXPECT_EQ(GetRfxInfo(FindRfxInfoIndex(78))->color, 0x00FF80u);
    EXPECT_EQ(GetRfxInfo(FindRfxInfoIndex(47))->neutral, 32767);
    EXPECT_EQ(FindRfxInfoIndex(99), 0);
    GUID g;
    ASSERT_TRUE(GuidFromString("{2A4997B7-6D4F-4911-BF89-0FCCA494DC5C}", &g));
    EXPECT_EQ(GetPluginEffectNumber(g), 112);
    ASSERT_TRUE(GuidFromString("{A7ECBEF6-DA85-4D4C-9B84-E43D761B6DAB}", &g));
    EXPECT_EQ(GetPluginEffectNumber(g), 118);
    EXPECT_EQ(GetPluginEffectNumber(GUID{}), -1);
}

// An old-style video object: the old neutral size values, a retired effect,
// the digitize effect under the panorama's id, a colour plug-in curve, a
// zoom of 2 and loop points without their "set" flag.
PlayListEntry* OldVideoObject(ArrangementBuilder& b)
{
    PlayListEntry* o = b.Add(0, 0, 48000, MF_VIDEO);
    for (int32_t id : {8, 9, 10})
        o->ple_FXValues[id] = -26215;
    o->ple_FXValues[29] = -32768; // the old neutral of an inactive effect
    SFXSetActive(o, 37);
    o->ple_FXValues[37] = 500;
    // The value 1234 serves as a tracer: the conversion has to carry it from the panorama's id to
    // effect 36.
    SFXSetActive(o, RFX_PANORAMA);
    o->ple_FXValues[RFX_PANORAMA] = 1234;
    // 112 is the number that GetPluginEffectNumber returns for the first GUID tested above.
    AddCurvePointById(o, 112, 0, 100, 0, -1.0, true);
    SFXSetActive(o, RFX_Z_POSITION);
    o->ple_FXValues[RFX_Z_POSITION] = SizeFactorToValue(2.0);
    GetRubberCurve(o, RFX_WIDTH, true)->rb_Flags |= RUBBER_OLD_REPRESENTATION; // an old curve, still neutral
    o->ple_LoopStart = 10;
    o->ple_LoopEnd = 20;
    return o;
}

TEST_F(OldDataConversionTest, EachEffectVersionGetsTheStepsBelowIt)
{
    // The effect version of the file and which of the four conversion steps must have left their
    // trace in the object.
    struct Case {
        int32_t effectVersion;
        bool oldMark, retiredCleared, pluginRelabelled, zoomFolded;
    };
    // A step runs for files below its own version: the old mark below 5, the retired effects below
    // 6, the plug-in curve below 7 and the zoom below 8. Version 8 therefore runs none of them,
    // and version 4 runs all four.
    const Case cases[] = {
        {4, true, true, true, true},    {5, false, true, true, true},    {6, false, false, true, true},
        {7, false, false, false, true}, {8, false, false, false, false},
    };
    // Revision 1 puts the writer just past 15/4.0.0, so what differs between the passes comes from
    // the effect version alone.
    const FileVersionInfo current = Version(15, 4, 0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effectVersion);
        ArrangementBuilder b(1);
        PlayListEntry* o = OldVideoObject(b);
        ConvertLoadedObject(o, b.vip, b.Track(0), nullptr, c.effectVersion, &current);
        EXPECT_EQ((o->ple_VideoFXFlags[1] & 0x8000000) != 0, c.oldMark);
        EXPECT_EQ(!SFXIsActive(o, 37), c.retiredCleared);
        if (c.retiredCleared) {
            // The old neutral -32768 of this inactive effect is replaced by today's default;
            // otherwise it would become a real setting once the effect is switched on.
            EXPECT_EQ(o->ple_FXValues[29], GetEffectDefaultValue(29, 0));
            EXPECT_TRUE(SFXIsActive(o, 36));
            EXPECT_EQ(o->ple_FXValues[36], 1234);
            EXPECT_FALSE(SFXIsActive(o, RFX_PANORAMA));
        }
        // The relabelled curve is no longer found under 112.
        EXPECT_EQ(GetRubberCurve(o, 112, false) == nullptr, c.pluginRelabelled);
        EXPECT_EQ(!SFXIsActive(o, RFX_Z_POSITION), c.zoomFolded);
        // Holds for versions 6 and 7. The width's old neutral of -26215 is a factor of about
        // 0.9999, and folding in the zoom of 2 gives about 1.9998, within the tolerance.
        if (c.zoomFolded && !c.retiredCleared) { // still the old size values: doubled old factors
            EXPECT_NEAR(SizeValueToFactor(o->ple_FXValues[RFX_WIDTH]), 2.0, 1e-3);
        }
        EXPECT_EQ(o->ple_LoopEnd, 20) << "a file of this version keeps its loop points";
    }

    ArrangementBuilder b(1);
    PlayListEntry* o = OldVideoObject(b);
    // The counterpart to the loop above: the effect version is current, so no effect step is due,
    // but the writer is old. Loop points without their flag are cleared by the file version alone.
    const FileVersionInfo old = Version(14, 1, 5);
    ConvertLoadedObject(o, b.vip, b.Track(0), nullptr, CURRENT_EFFECT_VERSION, &old);
    EXPECT_EQ(o->ple_LoopStart, 0);
    EXPECT_EQ(o->ple_LoopEnd, 0);
}

TEST_F(OldDataConversionTest, OldRectanglesAreFittedAndPlacedThroughTheStaticValues)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 48000, MF_PICTURE);
    const SIZE frame{720, 576};
    // Without any active size or position effect the object fills the frame.
    const DoubleRect whole = GetOldDestRect(o, b.vip, 0, frame, 4.0 / 3, false);
    EXPECT_EQ(std::vector<double>({whole.left, whole.top, whole.right, whole.bottom}),
              std::vector<double>({0, 0, 720, 576}));
    EXPECT_DOUBLE_EQ(FitOldWidth(o, b.vip, 0, frame, 4.0 / 3, 720.0004), 720.0); // within 0.001: unchanged
    // A width that counts as unchanged must not switch the effect on either.
    EXPECT_FALSE(SFXIsActive(o, RFX_WIDTH));

    // Takes left, top, width and height, while the rectangle read back holds edges: 100 + 360 =
    // 460 and 50 + 288 = 338.
    SetOldDestRectInProject(o, b.vip, 0, 100, 50, 360, 288);
    const DoubleRect r = GetOldDestRect(o, b.vip, 0, frame, 4.0 / 3, false);
    EXPECT_EQ(std::vector<double>({r.left, r.top, r.right, r.bottom}), std::vector<double>({100, 50, 460, 338}));

    // With its placement and fitted source from the video engine.
    GetVideoServices().ComputeObjectPlacement = [](PlayListEntry*, const ProjektInfo*, SIZE) {
        return RECT{20, 10, 700, 566};
    };
    GetVideoServices().GetObjectBaseRect = [](PlayListEntry*, const ProjektInfo*, int32_t, SIZE, double,
                                              DoubleRect* out) {
        *out = {80, 10, 640, 566}; // a 4:3 picture fitted into the placement
        return true;
    };
    SetOldDestRectInProject(o, b.vip, 0, 30, 40, 280, 278);
    const DoubleRect p = GetOldDestRect(o, b.vip, 0, frame, 4.0 / 3, false);
    EXPECT_EQ(std::vector<double>({p.left, p.top, p.right, p.bottom}), std::vector<double>({30, 40, 310, 318}));
    // The service tables are global and outlive the test. The two callbacks set above are cleared
    // along with the other entries, so that later tests run without a video engine.
    GetPictureServices().InvalidateObjectFrameCache = nullptr;
    GetVideoServices().SetRelativeSourceRecord = nullptr;
    GetMonitorServices().ResetVideoMonitor = nullptr;
    GetTitleServices().GetPrecedingTransitionLength = nullptr;
    GetTitleServices().RefreshTransitionCompanion = nullptr;
    GetVideoServices().GetObjectTransition = nullptr;
    GetVideoServices().ShowVideoFrameAt = nullptr;
    GetVideoServices().ReleaseTrackVideoPlugin = nullptr;
    GetVideoServices().ReleaseObjectVfxPlugin = nullptr;
    GetVideoServices().CopyObjectVfxPlugin = nullptr;
    GetVideoServices().ReleaseProjectVfxPlugin = nullptr;
    GetVideoServices().ReleaseJpxSession = nullptr;
    GetPictureServices().FlushVideoFrameCache = nullptr;
    GetVideoServices().ComputeObjectPlacement = nullptr;
    GetVideoServices().GetObjectBaseRect = nullptr;
    GetVideoServices().GetObjectDestQuad = nullptr;
    GetVideoServices().SetObjectSizePosFromScale = nullptr;
    GetVideoServices().SetObjectSizePosFromRect = nullptr;
    GetVideoServices().GetSourceVideoSize = nullptr;
}

TEST_F(OldDataConversionTest, PicturesOfTheOldestFilesKeepWhereTheyLay)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 48000, MF_PICTURE);
    // Old values: width and height factor 0.5 ((v + 32768) / 6553.5), X at a
    // quarter of the travel, Y centred.
    for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
        // 3277 / 6553.5 is just over 0.5, which makes the picture about 360 by 288 in the frame of
        // 720 by 576.
        SFXSetActive(o, id);
        o->ple_FXValues[id] = -32768 + 3277;
    }
    SFXSetActive(o, RFX_X_POSITION);
    // (-16384 + 32768) / 65536 = 0.25, the quarter of the travel.
    o->ple_FXValues[RFX_X_POSITION] = -16384;
    SFXSetActive(o, RFX_Y_POSITION);
    o->ple_FXValues[RFX_Y_POSITION] = 0;
    const FileVersionInfo v = Version(14, 1, 0);
    ConvertObjectData(o, b.vip, b.Track(0), CURRENT_EFFECT_VERSION, &v, 0);
    const DoubleRect r = GetOldDestRect(o, b.vip, 0, SIZE{720, 576}, 4.0 / 3, true);
    const double w = 720 * (3277 / 6553.5), h = 576 * (3277 / 6553.5);
    EXPECT_NEAR(r.right - r.left, w, 0.6);
    EXPECT_NEAR(r.bottom - r.top, h, 0.6);
    // The travel runs from fully outside on the left to fully outside on the right, 720 + 360 =
    // 1080 pixels. A quarter of it, less the picture's own width, puts the left edge at 270 - 360
    // = -90.
    EXPECT_NEAR(r.left, 0.25 * (720 + w) - w, 0.6);
    // Y counts upwards from the bottom edge: 576 - 0.5 * (576 + 288) = 144, which centres the
    // picture.
    EXPECT_NEAR(r.top, 576 - 0.5 * (576 + h), 0.6);

    // Product lines 12 and 13 without both positions: the effects are dropped.
    PlayListEntry* q = b.Add(0, 50000, 60000, MF_PICTURE);
    SFXSetActive(q, RFX_WIDTH);
    // X is active but Y is not, so the position is incomplete, and the width is dropped together
    // with it.
    SFXSetActive(q, RFX_X_POSITION);
    const FileVersionInfo early = Version(12, 1, 0);
    ConvertObjectData(q, b.vip, b.Track(0), CURRENT_EFFECT_VERSION, &early, 0);
    EXPECT_FALSE(SFXIsActive(q, RFX_WIDTH));
    EXPECT_FALSE(SFXIsActive(q, RFX_X_POSITION));
}

TEST_F(OldDataConversionTest, WithoutTheVideoEngineTheModelWritesTheCurrentValues)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 48000, MF_VIDEO);
    SFXSetActive(o, RFX_WIDTH);
    // Still on the old scale: 0.5 makes the object 360 of 720 pixels wide.
    o->ple_FXValues[RFX_WIDTH] = SizeFactorToValue(0.5);
    SFXSetActive(o, RFX_X_POSITION);
    o->ple_FXValues[RFX_X_POSITION] = -16384; // a quarter of the travel: left -90, centre 90
    ConvertResizePosV1ToResizePosV2(o, b.vip);
    EXPECT_EQ(o->ple_FXValues[RFX_WIDTH], -16384);      // factor 0.5 in the current form
    // The current form measures from centre to centre: -270 / 720 = -0.375, times 32767 is
    // -12287.6, rounded to -12288.
    EXPECT_EQ(o->ple_FXValues[RFX_X_POSITION], -12288); // (90 - 360) / 720 of 32767
    // An axis the old object did not use stays inactive after the conversion.
    EXPECT_FALSE(SFXIsActive(o, RFX_Y_POSITION));
}

TEST_F(OldDataConversionTest, SizeAndPositionValuesMoveToTheCurrentFormThroughTheVideoEngine)
{
    // One recorded call to the engine: the position it was made for, the rectangle it asked for,
    // and whether it came through the curve callback or the static one.
    struct Call {
        int32_t position;
        DoubleRect rect;
        bool curve;
    };
    // Static, so that the callbacks can reach it without a capture. It keeps its content between
    // runs of the test and is therefore cleared first.
    static std::vector<Call> calls;
    calls.clear();
    GetVideoServices().SetObjectSizePosFromScale = [](PlayListEntry*, const ProjektInfo*, int32_t at, SIZE, double,
                                                      double l, double t, double w, double h) {
        calls.push_back({at, {l, t, l + w, t + h}, false});
    };
    GetVideoServices().SetObjectSizePosFromRect = [](PlayListEntry* o, const ProjektInfo*, int32_t at, SIZE, double,
                                                     const DoubleRect& r) {
        calls.push_back({at, r, true});
        RubberSetPointValue(o, RFX_WIDTH, at, 100);
        RubberSetPointValue(o, RFX_X_POSITION, at, 7);
    };
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 1000, 49000, MF_VIDEO);
    SFXSetActive(o, RFX_WIDTH);
    o->ple_FXValues[RFX_WIDTH] = SizeFactorToValue(0.5);            // half width, centred
    AddCurvePointById(o, RFX_X_POSITION, 0, -16384, 0, -1.0, true); // source positions: 1000 and 25000
    AddCurvePointById(o, RFX_X_POSITION, 24000, 0, 0, -1.0, true);
    RubberSetActive(o, RFX_X_POSITION);
    GetRubberCurve(o, RFX_X_POSITION, false)->rb_Flags |= RBF_SPLINE;

    ConvertResizePosV1ToResizePosV2(o, b.vip);
    // One call sets the static values at the object's start, then one follows for each of the two
    // keys of the X curve. Key times count from the start of the object, so 24000 arrives as
    // 25000.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].curve);
    EXPECT_EQ(calls[0].position, 1000);
    EXPECT_NEAR(calls[0].rect.right - calls[0].rect.left, 360, 0.5);
    // The left edge is again 270 - 360 = -90; at the second key the curve is 0, and (720 - 360) /
    // 2 = 180 centres the object.
    EXPECT_NEAR(calls[0].rect.left, 0.25 * (720 + 360) - 360, 0.5); // static 0 plus the curve's -16384
    EXPECT_EQ(calls[1].position, 1000);
    EXPECT_EQ(calls[2].position, 25000);
    EXPECT_NEAR(calls[2].rect.left, 180, 0.5); // centred
    // The X curve the engine wrote keeps the old one's spline flag; the
    // width curve goes again, as the old object had none.
    EXPECT_TRUE(RubberIsActive(o, RFX_X_POSITION, 0));
    EXPECT_TRUE(GetRubberCurve(o, RFX_X_POSITION, false)->rb_Flags & RBF_SPLINE);
    EXPECT_FALSE(RubberIsActive(o, RFX_WIDTH, 0));
    EXPECT_EQ(GetRubberCurve(o, RFX_WIDTH, false), nullptr);
    GetPictureServices().InvalidateObjectFrameCache = nullptr;
    GetVideoServices().SetRelativeSourceRecord = nullptr;
    GetMonitorServices().ResetVideoMonitor = nullptr;
    GetTitleServices().GetPrecedingTransitionLength = nullptr;
    GetTitleServices().RefreshTransitionCompanion = nullptr;
    GetVideoServices().GetObjectTransition = nullptr;
    GetVideoServices().ShowVideoFrameAt = nullptr;
    GetVideoServices().ReleaseTrackVideoPlugin = nullptr;
    GetVideoServices().ReleaseObjectVfxPlugin = nullptr;
    GetVideoServices().CopyObjectVfxPlugin = nullptr;
    GetVideoServices().ReleaseProjectVfxPlugin = nullptr;
    GetVideoServices().ReleaseJpxSession = nullptr;
    GetPictureServices().FlushVideoFrameCache = nullptr;
    GetVideoServices().ComputeObjectPlacement = nullptr;
    GetVideoServices().GetObjectBaseRect = nullptr;
    GetVideoServices().GetObjectDestQuad = nullptr;
    GetVideoServices().SetObjectSizePosFromScale = nullptr;
    GetVideoServices().SetObjectSizePosFromRect = nullptr;
    GetVideoServices().GetSourceVideoSize = nullptr;
}

TEST_F(OldDataConversionTest, APartialSetOfSizeAndPositionCurvesIsCompletedWithNeutralKeys)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 48000, MF_VIDEO);
    // Width is the only one of the four size and position effects with a curve; its two keys and
    // its spline flag are the pattern for the others.
    AddCurvePointById(o, RFX_WIDTH, 0, 1000, 0, -1.0, true);
    AddCurvePointById(o, RFX_WIDTH, 24000, 2000, 0, -1.0, true);
    RubberSetActive(o, RFX_WIDTH);
    GetRubberCurve(o, RFX_WIDTH, false)->rb_Flags |= RBF_SPLINE;
    AddNeutralResizePosCurves(o);
    for (int32_t id : {RFX_X_POSITION, RFX_Y_POSITION, RFX_HEIGHT}) {
        SCOPED_TRACE(id);
        RubberCurve* c = GetRubberCurve(o, id, false);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(RubberIsActive(o, id, 0));
        // Each added curve has as many keys as the width curve, is active and takes over the
        // spline flag.
        EXPECT_EQ(c->rb_PointCount, 2);
        EXPECT_TRUE(c->rb_Flags & RBF_SPLINE);
        // Read at the second key, the added curve yields the effect's default, so completing the
        // set does not move or scale the object.
        EXPECT_EQ(GetObjectCurveValueAt(o, 24000, id), GetEffectDefaultValue(id, 0));
    }
}

} // namespace
