// The exclusive effect families, the reset of an object's video settings,
// quarter turns of picture objects and the lossless turned copies.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/EffectValues.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "video/ObjectGeometry.h"
#include "video/ObjectVideoCommands.h"
#include "video/VideoObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 24-bit picture whose every byte tells its pixel and channel apart.
BITMAPINFOHEADER* NumberedDib(int32_t w, int32_t h, int32_t bits = 24)
{
    BITMAPINFOHEADER* dib = AllocDib(w, h, bits);
    // The bytes stay distinct because c stays below 7 and x * 7 + c below 37: at 5 x 3 and 24 bits
    // a row spans 0 to 30 and the largest byte is 2 * 37 + 4 * 7 + 2 = 104, so the cast drops
    // nothing. From width 6 at 24 bits, pixel (5, 0) would repeat the 37 of pixel (0, 1).
    const int32_t n = bits / 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < n; ++c)
                DibRowAddress(dib, DibBits(dib), y)[x * n + c] = static_cast<BYTE>(y * 37 + x * 7 + c);
    return dib;
}

// The result points into the DIB's own bits and ends with FreeDib. The offset counts whole bytes,
// so the bit count has to be a multiple of 8.
const BYTE* Pixel(const BITMAPINFOHEADER* dib, int32_t x, int32_t y)
{
    return DibRowAddress(dib, DibBits(dib), y) + x * (dib->biBitCount / 8);
}

// Rows are compared one at a time and only over their pixel bytes, since DIB rows are padded to
// four bytes: a 5 pixel row at 24 bits has 15 bytes of picture and one of padding. Both pictures
// need the same bit count, as that of a sets the length.
bool SamePixels(const BITMAPINFOHEADER* a, const BITMAPINFOHEADER* b)
{
    if (a->biWidth != b->biWidth || DibHeight(a) != DibHeight(b))
        return false;
    for (int32_t y = 0; y < DibHeight(a); ++y)
        if (std::memcmp(DibRowAddress(a, DibBits(a), y), DibRowAddress(b, DibBits(b), y),
                        a->biWidth * (a->biBitCount / 8)) != 0)
            return false;
    return true;
}

TEST(TurnedCopies, QuarterTurnsFollowThePixelRulesAndUndoEachOther)
{
    for (int32_t bits : {24, 8}) {
        BITMAPINFOHEADER* src = NumberedDib(5, 3, bits);
        const int32_t n = bits / 8;
        // Rotation 1: destination (x, y) is source (y, bottom - 1 - x).
        BITMAPINFOHEADER* one = CreateRotatedDib(src, DibBits(src), 1);
        // A null here has to end the test, because the next lines read through the pointer.
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->biWidth, 3);
        EXPECT_EQ(DibHeight(one), 5);
        // With a source height of 3, destination (0, 4) reads source (4, 3 - 1 - 0) = (4, 2), and
        // (2, 1) below reads (1, 3 - 1 - 2) = (1, 0).
        EXPECT_EQ(std::memcmp(Pixel(one, 0, 4), Pixel(src, 4, 2), n), 0);
        EXPECT_EQ(std::memcmp(Pixel(one, 2, 1), Pixel(src, 1, 0), n), 0);
        // One and three quarter turns add up to a full one, so the 3 x 5 copy becomes 5 x 3 again
        // with the same bytes.
        BITMAPINFOHEADER* back = CreateRotatedDib(one, DibBits(one), 3);
        EXPECT_TRUE(SamePixels(back, src)) << bits;
        BITMAPINFOHEADER* half = CreateRotatedDib(src, DibBits(src), 2);
        // A half turn mirrors both axes and keeps the size: (0, 0) comes from (5 - 1, 3 - 1) = (4,
        // 2).
        EXPECT_EQ(std::memcmp(Pixel(half, 0, 0), Pixel(src, 4, 2), n), 0);
        BITMAPINFOHEADER* whole = CreateRotatedDib(half, DibBits(half), 2);
        EXPECT_TRUE(SamePixels(whole, src)) << bits;
        for (BITMAPINFOHEADER* d : {one, back, half, whole, src})
            FreeDib(d);
    }
}

TEST(TurnedCopies, RefusesWhatCannotBeTurned)
{
    BITMAPINFOHEADER* src = NumberedDib(4, 2);
    BITMAPINFOHEADER* small = AllocDib(2, 3, 24);
    // This one has exactly the 2 x 4 size a quarter turn of the source needs, which leaves the bit
    // count as the reason for the refusal.
    BITMAPINFOHEADER* grey = AllocDib(2, 4, 8);
    // The second rectangle has left equal to right, so it is one row high but has no width.
    const RECT whole{0, 0, 4, 2}, empty{1, 1, 1, 2};
    EXPECT_FALSE(RotateCopy(small, DibBits(small), src, DibBits(src), &whole, 1)); // too small for 2x4
    EXPECT_FALSE(RotateCopy(grey, DibBits(grey), src, DibBits(src), &whole, 1));   // bit counts differ
    EXPECT_FALSE(RotateCopy(small, DibBits(small), src, DibBits(src), &empty, 1));
    EXPECT_FALSE(RotateCopy(small, DibBits(small), src, DibBits(src), &whole, 0));
    EXPECT_FALSE(RotateCopy(small, nullptr, src, DibBits(src), &whole, 2));
    // No turn yields null and not a plain copy, so a caller has to go on with the source itself.
    EXPECT_EQ(CreateRotatedDib(src, DibBits(src), 0), nullptr);
    for (BITMAPINFOHEADER* d : {src, small, grey})
        FreeDib(d);
}

TEST(TurnedCopies, AFrameIsTurnedWithItsAlphaPlane)
{
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{6, 4}, 1.5, 0);
    CZQVideoFrame* frame = CreateVideoFrame(info, VFA_ALPHA, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
    ASSERT_NE(frame, nullptr);
    // Marking one corner in both planes shows that colour and alpha turn the same way; the
    // differing values 200 and 99 would expose a mix-up of the planes.
    DibRowAddress(frame->GetFormat(), frame->GetBits(), 0)[0] = 200; // top-left, blue
    DibRowAddress(frame->GetAlphaFormat(), frame->GetAlphaBits(), 0)[0] = 99;
    IZQVideoFrame* turned = CreateRotatedFrame(frame, 1, nullptr, 0, __FILE__, __LINE__);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->GetFrameSize().cx, 4);
    EXPECT_EQ(turned->GetFrameSize().cy, 6);
    // Width and height trade places, so the aspect ratio becomes its reciprocal, about 0.667.
    EXPECT_NEAR(turned->GetAspectRatio(), 1 / 1.5, 1e-9);
    // A clockwise quarter turn takes the top-left corner to the top-right.
    EXPECT_EQ(DibRowAddress(turned->GetFormat(), turned->GetBits(), 0)[3 * 3], 200);
    // The turned frame is 4 wide, so its right column is x = 3: byte 3 in the alpha plane with one
    // byte a pixel, byte 9 in the colour plane with three.
    EXPECT_EQ(DibRowAddress(turned->GetAlphaFormat(), turned->GetAlphaBits(), 0)[3], 99);
    turned->Release();
    EXPECT_EQ(CreateRotatedFrame(frame, 0, nullptr, 0, __FILE__, __LINE__), nullptr);
    frame->Release();
}

TEST(TurnedCopies, CoverZoomOfATurnedPicture)
{
    // The result is the zoom beyond full size, so 0 means none. Here 9 / 16 = 0.5625 and (1.7778 -
    // 1) * 1.08 = 0.84, the same figure the upright picture gives for the opposite turn.
    EXPECT_NEAR(GetRotationCoverZoom(90, 16, 9), (1 / 0.5625 - 1) * 1.08, 1e-6);
    EXPECT_NEAR(GetRotationCoverZoom(-90, 9, 16), 0.84, 1e-6);
    EXPECT_DOUBLE_EQ(GetRotationCoverZoom(0, 16, 9), 0.0);
    // A picture without width gets no zoom at any angle.
    EXPECT_DOUBLE_EQ(GetRotationCoverZoom(30, 0, 9), 0.0);
}

class ObjectVideoCommandsTest : public ModelFixture {};

TEST_F(ObjectVideoCommandsTest, FamiliesAreExclusiveAndTheActiveMemberSwitchesThemOff)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_VIDEO);
    SFXSetActive(o, FX_SYM_VERT);
    ToggleSymmetryMirrorCommand(o, b.vip, 33446); // FX_SYM_BOTH
    EXPECT_FALSE(SFXIsActive(o, FX_SYM_VERT));
    EXPECT_TRUE(SFXIsActive(o, FX_SYM_BOTH));
    // The command of the active member switches it off and puts no other in its place, hence the
    // check over the whole range of ids.
    ToggleSymmetryMirrorCommand(o, b.vip, 33446);
    for (int32_t id = FX_SYM_VERT; id <= FX_MIRROR_HORIZ; ++id)
        EXPECT_FALSE(SFXIsActive(o, id)) << id;
    ToggleFalseColorCommand(o, b.vip, 33451);
    EXPECT_TRUE(SFXIsActive(o, FX_FALSE_COL3));
    // Another member's command replaces the active one in a single step.
    ToggleFalseColorCommand(o, b.vip, 33449);
    EXPECT_TRUE(SFXIsActive(o, FX_FALSE_COL1));
    EXPECT_FALSE(SFXIsActive(o, FX_FALSE_COL3));
    // Audio objects and missing projects are left alone.
    PlayListEntry* audio = b.Add(0, 2000, 3000, MF_WAVEFILE);
    ToggleSymmetryMirrorCommand(audio, b.vip, 33444);
    // The family is all off on this object by now, so an active FX_SYM_VERT afterwards could come
    // only from this call.
    ToggleSymmetryMirrorCommand(o, nullptr, 33444);
    EXPECT_FALSE(SFXIsActive(audio, FX_SYM_VERT));
    EXPECT_FALSE(SFXIsActive(o, FX_SYM_VERT));
}

TEST_F(ObjectVideoCommandsTest, ResetClearsEffectsLevelAndMixButKeepsThePlugInEffect)
{
    ArrangementBuilder b(1);
    PlayListEntry* video = b.Add(0, 0, 1000, MF_VIDEO);
    PlayListEntry* still = b.Add(0, 2000, 3000, MF_TITLE);
    // Both objects get identical settings, so any difference after the reset stems from their
    // type.
    for (PlayListEntry* o : {video, still}) {
        SFXSetActive(o, RFX_BRIGHTNESS);
        o->ple_FXValues[RFX_BRIGHTNESS] = 5000;
        SFXSetActive(o, FX_GENERAL_VFX_PLUGIN_EFFECT);
        o->ple_FXValues[FX_GENERAL_VFX_PLUGIN_EFFECT] = 77;
        o->ple_Volume = 1234;
        o->ple_VideoFXFlags[0] = MIX_BLUE_KEY | 0x8000 | 0x1;
        o->ple_VideoFXFlags[2] = 0x3000;
        AllocObjectColorTable(o, true);
    }
    ResetObjectVideoSettingsCore(video, false);
    ResetObjectVideoSettingsCore(still, false);
    for (PlayListEntry* o : {video, still}) {
        EXPECT_FALSE(SFXIsActive(o, RFX_BRIGHTNESS));
        // The value returns to the effect's default, not merely to an inactive effect that still
        // holds 5000.
        EXPECT_EQ(o->ple_FXValues[RFX_BRIGHTNESS], GetEffectDefaultValue(RFX_BRIGHTNESS, 0));
        EXPECT_TRUE(SFXIsActive(o, FX_GENERAL_VFX_PLUGIN_EFFECT));
        EXPECT_EQ(o->ple_FXValues[FX_GENERAL_VFX_PLUGIN_EFFECT], 77);
        EXPECT_EQ(o->ple_Volume, 0xFFFF);
        EXPECT_EQ(o->ple_ColorTable, nullptr);
        EXPECT_EQ(o->ple_VideoFXFlags[2], 0u);
    }
    // The blue key gives way to plain alpha, while bit 0x1 outlives the reset.
    EXPECT_EQ(video->ple_VideoFXFlags[0], MIX_PLAIN_ALPHA | 0x1);
    EXPECT_EQ(still->ple_VideoFXFlags[0], 0x80000000u | MIX_BRIGHT_KEY | 0x1); // drawn on white, still bit
    // Keeping the mix mode keeps the key.
    video->ple_VideoFXFlags[0] = MIX_BLUE_KEY;
    ResetObjectVideoSettingsCore(video, true);
    EXPECT_EQ(video->ple_VideoFXFlags[0], MIX_BLUE_KEY);
}

TEST_F(ObjectVideoCommandsTest, ResetOfSelectedObjectsOnlyTouchesTheSelection)
{
    ArrangementBuilder b(2);
    PlayListEntry* picked = b.Add(0, 0, 1000, MF_VIDEO);
    PlayListEntry* other = b.Add(1, 0, 1000, MF_VIDEO);
    for (PlayListEntry* o : {picked, other})
        SFXSetActive(o, RFX_CONTRAST);
    // The reset takes the project and picks its objects by this flag; the second object, on
    // another track, lacks it.
    picked->ple_Flags |= PLE_SELECTED;
    ResetSelectedObjectsVideoSettings(b.vip, false);
    EXPECT_FALSE(SFXIsActive(picked, RFX_CONTRAST));
    EXPECT_TRUE(SFXIsActive(other, RFX_CONTRAST));
}

TEST_F(ObjectVideoCommandsTest, TurningAPictureTurnsItsSizedRectangleAboutTheMonitorCentre)
{
    ArrangementBuilder b(1);
    ProjektInfo source{};
    source.pi_Kind = PROJEKT_KIND_VIP;
    source.pi_Res[0] = 320;
    source.pi_Res[1] = 240;
    b.vip->pi_Res[0] = 640;
    b.vip->pi_Res[1] = 480;
    PlayListEntry* plain = b.Add(0, 0, 1000, MF_PICTURE);
    plain->ple_PI = &source;
    RotateObjectPicture(plain, b.vip, 3);
    // Quarter turns add up modulo 4 in the low two bits: 0 + 3 = 3, then 3 + 2 = 5, which leaves
    // 1.
    EXPECT_EQ(plain->ple_PictureFlags & 3, 3u);
    RotateObjectPicture(plain, b.vip, 2);
    EXPECT_EQ(plain->ple_PictureFlags & 3, 1u);
    // An object without a rectangle of its own gains no position effect from being turned.
    EXPECT_FALSE(SFXIsActive(plain, RFX_X_POSITION));

    PlayListEntry* sized = b.Add(0, 2000, 3000, MF_PICTURE);
    sized->ple_PI = &source;
    // The output matches the project's resolution, so rectangle and result are in the same pixels.
    const SIZE output{640, 480};
    const double aspect = GetProjektAspectRatio(b.vip);
    SetObjectSizePosFromScale(sized, b.vip, 2000, output, aspect, 40, 20, 200, 100);
    // Without an active size the turn would have no rectangle to move, and the checks below would
    // prove nothing.
    ASSERT_TRUE(SFXIsActive(sized, RFX_WIDTH));
    RotateObjectPicture(sized, b.vip, 1);
    EXPECT_EQ(sized->ple_PictureFlags & 3, 1u);
    // The 200 x 100 rectangle at (40, 20) turned clockwise about (320, 240).
    const DoubleRect r = GetObjectDestQuad(sized, b.vip, 2000, output, aspect, SOURCE_RECT_UNROUNDED, 0);
    // The centre (140, 70) lies (-180, -170) from the monitor centre. A clockwise turn makes that
    // (170, -180), so the new centre is (490, 60); with the sides swapped to 100 x 200, left is
    // 440 and top is -40. The rectangle may reach past the output's edge and is not pushed back
    // inside.
    EXPECT_NEAR(r.left, 440, 1);
    EXPECT_NEAR(r.top, -40, 1);
    EXPECT_NEAR(r.right - r.left, 100, 1);
    EXPECT_NEAR(r.bottom - r.top, 200, 1);
}

} // namespace
