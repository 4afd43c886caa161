// The picture animations of skinned buttons: a picture fades into an effect
// version of itself (a fisheye lens, shifted colours, a dilated contour, a
// sparkle, a rotating star or a second picture), pulses while the mouse
// stays and fades back out. Pictures are 24-bit bottom-up DIB pixels whose
// rows are padded to 4 bytes; the caller owns every buffer.
#pragma once

#include "gui/core/SternPrimitive.h"
#include "platform/win32/Types.h"

#include <memory>
#include <vector>

// One picture buffer as the effects see it.
struct AnimationImage {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    int Stride() const { return ((bitsPerPixel * width + 31) / 32) * 4; }
    size_t Bytes() const { return static_cast<size_t>(Stride()) * static_cast<size_t>(height); }
    explicit operator bool() const { return bits != nullptr; }
};

class CGuiVidMixEff {
public:
    virtual ~CGuiVidMixEff() = default;
    virtual void Apply(BYTE* destination, const BYTE* source, int width, int height, int bitsPerPixel) = 0;
};

// destination := destination at weight A over source at weight B.
class CGuiFadeMix : public CGuiVidMixEff {
public:
    explicit CGuiFadeMix(int value) : weightA(value & 255), weightB(255 - (value & 255)) {}
    void Apply(BYTE* destination, const BYTE* source, int width, int height, int bitsPerPixel) override;
    int weightA;
    int weightB;
    bool keepB = false;
};

class CGUIAnimation {
public:
    CGUIAnimation() = default;
    virtual ~CGUIAnimation() = default;
    CGUIAnimation(const CGUIAnimation&) = delete;
    CGUIAnimation& operator=(const CGUIAnimation&) = delete;

    void Start(BYTE* destination, BYTE* effectBuffer, BYTE* copyBuffer, int width, int height, unsigned duration,
               int p1, int p2, int bitsPerPixel);
    // One frame; true when the animation has finished.
    bool OnTimer();
    virtual void Stop();
    void Reset();
    virtual bool IsAtFullStrength() const { return m_mixer.weightA >= 255; }
    virtual bool Step(int value, unsigned elapsed);
    virtual void Prepare() = 0;
    virtual int GetValue() const;
    virtual void SetParams(int, int) {}

    bool IsFadingOut() const { return m_fadingOut; }
    int GetFrameCount() const { return m_frames; }

protected:
    CGuiFadeMix m_mixer{255};
    AnimationImage m_destination, m_effect, m_source;
    unsigned m_startTime = 0;
    unsigned m_duration = 500;
    int m_pulseFloor = 180;
    int m_frames = 0;
    bool m_fadingOut = false;
    int m_valueAtStop = 0;
    bool m_restart = false;
};

// The kinds a button's skin names (animationType), 0 = none.
std::unique_ptr<CGUIAnimation> MakeGuiAnimation(int kind);

class CFCAnimation : public CGUIAnimation {
public:
    void Prepare() override;
};

// Remap tables: for every target pixel the source point it shows, exact on
// a grid and interpolated in between.
class CZQ_IplEffectMaps {
public:
    virtual ~CZQ_IplEffectMaps() = default;
    virtual bool NeedsRebuild() const { return false; }
    virtual void PrepareMap() = 0;
    virtual void MapPoint(int x, int y, float* sourceX, float* sourceY) const = 0;
    void EnsureMaps(int width, int height, int strength);
    void Remap(const AnimationImage& source, const AnimationImage& target) const;

protected:
    void BuildMaps();
    void MapPointClamped(int x, int y, float* sx, float* sy) const;
    int m_strength = 0;
    int m_width = 0;
    int m_height = 0;
    int m_stepX = 10;
    int m_stepY = 10;
    bool m_clamp = true;
    std::vector<float> m_mapX, m_mapY;
};

class CZQ_IplFisheyeMaps : public CZQ_IplEffectMaps {
public:
    void PrepareMap() override;
    void MapPoint(int x, int y, float* sourceX, float* sourceY) const override;

private:
    float m_k = 0;
    float m_centerX = 0;
    float m_centerY = 0;
    float m_scale = 1;
};

class CFisheyeAnimation : public CGUIAnimation {
public:
    void Prepare() override;
    bool Step(int value, unsigned elapsed) override;

private:
    CZQ_IplFisheyeMaps m_maps;
};

class CContourAnimation : public CGUIAnimation {
public:
    CContourAnimation() { m_pulseFloor = 0; }
    void Prepare() override;
};

// Hue, lightness and saturation shifts through an HLS round trip.
class CHlsAnimation : public CGUIAnimation {
public:
    void Prepare() override;

protected:
    int m_hueShift = 0;
    int m_lightnessShift = 0;
    int m_saturationShift = 0;
};

class CHueSatAnimation : public CHlsAnimation {
public:
    void SetParams(int hue, int saturation) override;
};
class CLightSatAnimation : public CHlsAnimation {
public:
    void SetParams(int lightness, int saturation) override;
};
class CLightHueAnimation : public CHlsAnimation {
public:
    void SetParams(int lightness, int hue) override;
};

class CBlitAnimation : public CGUIAnimation {
public:
    void Prepare() override {}
    void SetParams(int mode, int floor) override;
    bool Step(int value, unsigned elapsed) override;

private:
    int m_mode = 0;
};

class CSparkleAnimation : public CGUIAnimation {
public:
    explicit CSparkleAnimation(int picture);
    ~CSparkleAnimation() override;
    void Prepare() override;
    bool Step(int value, unsigned elapsed) override;

private:
    void PlaceSparkle();
    int m_picture;
    int m_x = 0, m_y = 0;
    unsigned m_lastPlacement = 0;
    bool m_active = false;
};

class CStarAnimation : public CGUIAnimation {
public:
    void Prepare() override;
    bool Step(int value, unsigned elapsed) override;

private:
    void Place();
    CGuiSternPrimitive m_star;
    int m_size = 15;
    int m_x = 0, m_y = 0;
    float m_angle = 0;
    unsigned m_lastPlacement = 0;
};

// Pixel helpers the effects share (24-bit, bottom-up, padded rows).
// HLS bytes per pixel: hue 0..179, lightness, saturation.
void ConvertRgbToHls(const AnimationImage& source, const AnimationImage& target);
void ConvertHlsToRgb(const AnimationImage& source, const AnimationImage& target);
// Each pixel becomes the channel-wise maximum of its 3x3 neighbourhood.
void Dilate(const AnimationImage& image);
// Blends a 24-bit picture into the buffer at (x, y): s x A + d x B.
void BlendPictureIntoBuffer(const AnimationImage& buffer, const AnimationImage& picture, int x, int y, int weightA,
                            int weightB);
// The folder the sparkle pictures ("Palette/blend1.jpg"...) are read from;
// the program's folder unless set.
void SetSparklePictureFolder(const char* folder);
