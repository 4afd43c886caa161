/*
 * Runs timed picture effects on buffers that the caller provides. Start keeps the buffer pointers,
 * saves the picture into the source buffer and calls SetParams and then Prepare, where an effect
 * builds its altered picture or places its sparkle or star. On each tick OnTimer takes the
 * strength from GetValue and hands it to Step, which composes the destination anew from the saved
 * picture, so changes don't pile up from tick to tick. Stop begins a fade-out from the strength
 * reached, and Step reports when it is over. The buffers must stay valid as long as the timer
 * runs.
 */
#include "gui/controls/GuiAnimation.h"

#include "gui/core/DIB.h"
#include "gui/core/Timers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The scale of rand() the placements were tuned for: 0 .. 32767.
int Rand15() { return std::rand() & 0x7FFF; }
// 1 / 32767, so a random number times this lies between 0 and 1, both ends included.
constexpr float kRandScale = 3.0518509e-5f;

// The size comes from the target, so the source must be at least as large. A missing image on
// either side makes the call do nothing.
void CopyPixels(const AnimationImage& to, const AnimationImage& from)
{
    if (to && from)
        std::memcpy(to.bits, from.bits, to.Bytes());
}

// Calls f(pixel) for each 24-bit pixel, skipping the row padding.
template <class F>
void ForEachPixel(const AnimationImage& image, F&& f)
{
    for (int y = 0; y < image.height; ++y) {
        BYTE* row = image.bits + static_cast<size_t>(y) * static_cast<size_t>(image.Stride());
        for (int x = 0; x < image.width; ++x)
            f(row + 3 * x);
    }
}

} // namespace

// ---- the mixer and the base ----

void CGuiFadeMix::Apply(BYTE* destination, const BYTE* source, int width, int height, int bitsPerPixel)
{
    if (!keepB)
        weightB = 255 - weightA;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16. The
    // padding is mixed along with the pixels.
    size_t bytes = static_cast<size_t>(height) * static_cast<size_t>((width * bitsPerPixel / 8 + 3) & ~3);
    const unsigned a = static_cast<unsigned>(weightA), b = static_cast<unsigned>(weightB);
    // Weights adding up to 256 or more can push the sum past 255, so that branch has to clamp.
    // Below that the sum always fits a byte: weights 128 and 127 on the values 200 and 100 give
    // 100 + 49 = 149.
    if (a + b >= 256) {
        for (size_t i = 0; i < bytes; ++i)
            destination[i] = static_cast<BYTE>(std::min(255u, (destination[i] * a + source[i] * b) >> 8));
    } else {
        for (size_t i = 0; i < bytes; ++i)
            destination[i] = static_cast<BYTE>(((destination[i] * a) >> 8) + ((source[i] * b) >> 8));
    }
}

// A call during a fade-out doesn't take over its arguments. It only sets m_restart, and OnTimer
// begins again with the buffers and settings already held once the fade has ended.
void CGUIAnimation::Start(BYTE* destination, BYTE* effectBuffer, BYTE* copyBuffer, int width, int height,
                          unsigned duration, int p1, int p2, int bitsPerPixel)
{
    if (m_fadingOut) {
        m_restart = true;
        return;
    }
    m_destination = {destination, width, height, bitsPerPixel};
    m_effect = {effectBuffer, width, height, bitsPerPixel};
    m_source = {copyBuffer, width, height, bitsPerPixel};
    m_frames = 0;
    m_startTime = timeGetTime();
    // Has to come before Prepare, which reads the saved picture from m_source and may use the
    // destination as scratch space.
    CopyPixels(m_source, m_destination);
    SetParams(p1, p2);
    Prepare();
    m_fadingOut = false;
    // Set after SetParams and Prepare, so neither of them can rely on the new duration.
    m_duration = duration;
}

bool CGUIAnimation::OnTimer()
{
    ++m_frames;
    // The unsigned difference stays right when the millisecond counter wraps around to 0.
    unsigned elapsed = timeGetTime() - m_startTime;
    bool finished = Step(GetValue(), elapsed);
    if (finished) {
        m_fadingOut = false;
        // With a restart pending the end of the fade isn't reported. The clock starts afresh, so
        // the strength climbs from 0 again and the caller keeps its timer.
        if (m_restart) {
            m_restart = false;
            m_startTime = timeGetTime();
            finished = false;
        }
    }
    return finished;
}

void CGUIAnimation::Stop()
{
    // The strength must be read before the two lines below change what GetValue works from. With a
    // duration of 1000, a stop after 400 ms stores 102; 200 ms later the value is 102 - 51 = 51,
    // and after 400 ms it is 0.
    m_valueAtStop = GetValue();
    m_startTime = timeGetTime();
    m_fadingOut = true;
}

void CGUIAnimation::Reset()
{
    m_fadingOut = false;
    m_restart = false;
}

// The strength rises from 0 to 255 in one duration and then swings down to the floor and back, a
// duration each way. With duration 1000 and floor 55, 500 ms give 127, 1500 ms give 255 - 100 =
// 155 and 2500 ms give 55 + 100 = 155. A duration of 0 counts as 1 to avoid dividing by zero.
int CGUIAnimation::GetValue() const
{
    const unsigned t = timeGetTime() - m_startTime, d = std::max(m_duration, 1u);
    const unsigned floor = static_cast<unsigned>(m_pulseFloor);
    if (m_fadingOut)
        return std::max(0, m_valueAtStop - static_cast<int>(t * 255 / d));
    if (t < d)
        return static_cast<int>(t * 255 / d);
    unsigned u = (t - d) % (2 * d);
    if (u < d)
        return static_cast<int>(255 - (255 - floor) * u / d);
    return static_cast<int>(floor + (u - d) * (255 - floor) / d);
}

// The mixer blends in place, so the effect picture is copied into the destination first and the
// saved one mixed over it. At value 64 the effect gets weight 64 and, unless keepB is set, the
// original 191. A weight of 0 ends the animation only in a fade-out, since it also occurs at the
// very start.
bool CGUIAnimation::Step(int value, unsigned)
{
    m_mixer.weightA = value;
    if (m_destination && m_effect) {
        CopyPixels(m_destination, m_effect);
        m_mixer.Apply(m_destination.bits, m_source.bits, m_destination.width, m_destination.height,
                      m_destination.bitsPerPixel);
    }
    return m_mixer.weightA < 1 && m_fadingOut;
}

// ---- effects ----

void CFCAnimation::Prepare()
{
    CopyPixels(m_effect, m_source);
    // Rotates the channels: the bytes 10, 20, 30 become 30, 10, 20. They are read before the first
    // write because the pixel is changed in place.
    ForEachPixel(m_effect, [](BYTE* p) {
        BYTE b = p[0], g = p[1], r = p[2];
        p[0] = r;
        p[1] = b;
        p[2] = g;
    });
}

// The maps depend on size and strength, not on the pixels, so they are kept until one of these
// changes or NeedsRebuild asks for new ones.
void CZQ_IplEffectMaps::EnsureMaps(int width, int height, int strength)
{
    if (NeedsRebuild() || width != m_width || height != m_height || strength != m_strength || m_mapX.empty()) {
        m_width = width;
        m_height = height;
        m_strength = strength;
        BuildMaps();
    }
}

void CZQ_IplEffectMaps::MapPointClamped(int x, int y, float* sx, float* sy) const
{
    MapPoint(x, y, sx, sy);
    if (m_clamp) {
        *sx = std::clamp(*sx, 0.0f, static_cast<float>(m_width - 1));
        *sy = std::clamp(*sy, 0.0f, static_cast<float>(m_height - 1));
    }
}

// Calculates the mapping exactly only at the nodes of a coarse grid and interpolates between them,
// which saves calls of MapPoint. PrepareMap must run first, since MapPoint may use what it sets
// up.
void CZQ_IplEffectMaps::BuildMaps()
{
    const size_t n = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    m_mapX.assign(n, -1.0f);
    m_mapY.assign(n, -1.0f);
    if (n == 0)
        return;
    PrepareMap();
    const auto nodes = [](int length, int step) {
        std::vector<int> v;
        for (int i = 0; i < length; i += std::max(step, 1))
            v.push_back(i);
        // The last index is made a node as well, so that the points after the last full step have
        // an end to interpolate towards: length 10 with step 4 gives 0, 4, 8, 9.
        if (v.back() != length - 1)
            v.push_back(length - 1);
        return v;
    };
    const std::vector<int> cols = nodes(m_width, m_stepX), rows = nodes(m_height, m_stepY);
    const auto at = [&](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(m_width) + x; };
    for (int y : rows)
        for (int x : cols)
            MapPointClamped(x, y, &m_mapX[at(x, y)], &m_mapY[at(x, y)]);
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    // Down the node columns between node rows, then along every row.
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (int y = rows[r] + 1; y < rows[r + 1]; ++y) {
            float t = static_cast<float>(y - rows[r]) / static_cast<float>(rows[r + 1] - rows[r]);
            for (int x : cols) {
                m_mapX[at(x, y)] = lerp(m_mapX[at(x, rows[r])], m_mapX[at(x, rows[r + 1])], t);
                m_mapY[at(x, y)] = lerp(m_mapY[at(x, rows[r])], m_mapY[at(x, rows[r + 1])], t);
            }
        }
    // Reads the node columns in each row, which the pass above has just completed. Run first, it
    // would blend in the -1 fill values.
    for (int y = 0; y < m_height; ++y)
        for (size_t c = 0; c + 1 < cols.size(); ++c)
            for (int x = cols[c] + 1; x < cols[c + 1]; ++x) {
                float t = static_cast<float>(x - cols[c]) / static_cast<float>(cols[c + 1] - cols[c]);
                m_mapX[at(x, y)] = lerp(m_mapX[at(cols[c], y)], m_mapX[at(cols[c + 1], y)], t);
                m_mapY[at(x, y)] = lerp(m_mapY[at(cols[c], y)], m_mapY[at(cols[c + 1], y)], t);
            }
}

// Goes over the target pixels and fetches each from its mapped source position, mixing the four
// neighbours by distance. Source and target must be separate buffers of equal size and stride; in
// place, later pixels would read ones already changed.
void CZQ_IplEffectMaps::Remap(const AnimationImage& source, const AnimationImage& target) const
{
    if (!source || !target || source.width != m_width || source.height != m_height)
        return;
    const int stride = source.Stride();
    const auto sample = [&](int x, int y, int c) {
        // The right and lower neighbours of an edge pixel lie outside the picture; clamping
        // repeats the edge pixel there.
        x = std::clamp(x, 0, m_width - 1);
        y = std::clamp(y, 0, m_height - 1);
        return static_cast<float>(source.bits[static_cast<size_t>(y) * static_cast<size_t>(stride) + 3 * x + c]);
    };
    for (int y = 0; y < m_height; ++y) {
        BYTE* row = target.bits + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < m_width; ++x) {
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_width) + x;
            float fx = m_mapX[i], fy = m_mapY[i];
            int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
            for (int c = 0; c < 3; ++c) {
                float top = sample(x0, y0, c) * (1 - tx) + sample(x0 + 1, y0, c) * tx;
                float bottom = sample(x0, y0 + 1, c) * (1 - tx) + sample(x0 + 1, y0 + 1, c) * tx;
                row[3 * x + c] = static_cast<BYTE>(std::lround(std::clamp(top * (1 - ty) + bottom * ty, 0.0f, 255.0f)));
            }
        }
    }
}

void CZQ_IplFisheyeMaps::PrepareMap()
{
    // The corner is first mapped with scale 1, then the scale is chosen so that it maps onto
    // itself. If a centre of 50 sends the corner to -20, the scale is 50 / 70 and the corner lands
    // on 0 again.
    m_scale = 1;
    m_centerX = static_cast<float>(m_width) * 0.5f;
    m_centerY = static_cast<float>(m_height) * 0.5f;
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const float s = static_cast<float>(m_strength);
    // The first factor exceeds the largest squared distance from the centre and the second is
    // above 1, so m_k - d2 in MapPoint stays positive. A strength of 0 would divide by zero; it
    // gives 0 instead, which MapPoint takes as no distortion.
    m_k = m_strength == 0 ? 0.0f : ((w * w + h * h) * 0.25f + 1) * (99 / (s * s) + 1);
    float sx = 0, sy = 0;
    MapPoint(0, 0, &sx, &sy);
    if (m_centerX - sx != 0)
        m_scale = m_centerX / (m_centerX - sx);
}

void CZQ_IplFisheyeMaps::MapPoint(int x, int y, float* sourceX, float* sourceY) const
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float dx = fx - m_centerX, dy = fy - m_centerY;
    const float d2 = dx * dx + dy * dy;
    // The stretch grows with the distance from the centre. At strength 2 it is about 1.4 in the
    // corners and 1 in the middle; since the scale undoes it in the corners, the middle appears
    // about 1.4 times larger.
    const float e = m_k >= 1 ? -2 * std::sqrt(d2 / (m_k - d2)) : 0.0f;
    *sourceX = m_centerX + (fx - e * dx - m_centerX) * m_scale;
    *sourceY = m_centerY + (fy - e * dy - m_centerY) * m_scale;
}

void CFisheyeAnimation::Prepare()
{
    m_maps.EnsureMaps(m_source.width, m_source.height, 2);
    m_maps.Remap(m_source, m_effect);
}

bool CFisheyeAnimation::Step(int value, unsigned elapsed)
{
    // Holds the full effect after the first rise instead of letting it pulse. A fade-out must keep
    // the real value, or it would never end.
    if (elapsed >= m_duration && !m_fadingOut)
        value = 255;
    return CGUIAnimation::Step(value, elapsed);
}

// Gives each channel the brightest value among the pixel and its neighbours, so light areas grow
// by one pixel. It reads from a copy, because values already raised would otherwise spread on
// across the picture.
void Dilate(const AnimationImage& image)
{
    if (!image)
        return;
    std::vector<BYTE> copy(image.bits, image.bits + image.Bytes());
    const int stride = image.Stride();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c) {
                BYTE m = 0;
                for (int yy = std::max(0, y - 1); yy <= std::min(image.height - 1, y + 1); ++yy)
                    for (int xx = std::max(0, x - 1); xx <= std::min(image.width - 1, x + 1); ++xx)
                        m = std::max(m, copy[static_cast<size_t>(yy) * static_cast<size_t>(stride) + 3 * xx + c]);
                image.bits[static_cast<size_t>(y) * static_cast<size_t>(stride) + 3 * x + c] = m;
            }
}

void CContourAnimation::Prepare()
{
    CopyPixels(m_effect, m_source);
    Dilate(m_effect);
}

// Stores hue, lightness and saturation in the bytes 0, 1 and 2, with the hue circle in 180 steps
// so that it fits a byte. Pure blue becomes 120, 128, 255. For greys hue and saturation stay 0,
// which also avoids dividing by a zero span.
void ConvertRgbToHls(const AnimationImage& source, const AnimationImage& target)
{
    CopyPixels(target, source);
    ForEachPixel(target, [](BYTE* p) {
        const double b = p[0] / 255.0, g = p[1] / 255.0, r = p[2] / 255.0;
        const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
        const double l = (hi + lo) / 2;
        double h = 0, s = 0;
        if (hi != lo) {
            const double d = hi - lo;
            s = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
            const double rc = (hi - r) / d, gc = (hi - g) / d, bc = (hi - b) / d;
            h = r == hi ? bc - gc : g == hi ? 2 + rc - bc : 4 + gc - rc;
            h = std::fmod(h / 6 + 1, 1.0);
        }
        // Hues just below a full turn round up to 180, which the remainder turns back into 0.
        p[0] = static_cast<BYTE>(std::lround(h * 180) % 180);
        p[1] = static_cast<BYTE>(std::lround(l * 255));
        p[2] = static_cast<BYTE>(std::lround(s * 255));
    });
}

// Undoes ConvertRgbToHls up to rounding: 120, 128, 255 comes back as blue 255 with green and red
// at 1. With saturation 0 the three channels equal the lightness.
void ConvertHlsToRgb(const AnimationImage& source, const AnimationImage& target)
{
    CopyPixels(target, source);
    ForEachPixel(target, [](BYTE* p) {
        const double h = p[0] / 180.0, l = p[1] / 255.0, s = p[2] / 255.0;
        double r = l, g = l, b = l;
        if (s != 0) {
            const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
            const auto v = [&](double hue) {
                hue = std::fmod(hue + 1, 1.0);
                if (hue < 1.0 / 6)
                    return m1 + (m2 - m1) * hue * 6;
                if (hue < 0.5)
                    return m2;
                if (hue < 2.0 / 3)
                    return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
                return m1;
            };
            r = v(h + 1.0 / 3);
            g = v(h);
            b = v(h - 1.0 / 3);
        }
        p[0] = static_cast<BYTE>(std::lround(b * 255));
        p[1] = static_cast<BYTE>(std::lround(g * 255));
        p[2] = static_cast<BYTE>(std::lround(r * 255));
    });
}

void CHlsAnimation::Prepare()
{
    // The destination serves as scratch space here; the original is already saved in m_source, and
    // Step overwrites the destination later.
    ConvertRgbToHls(m_source, m_destination);
    const int hue = m_hueShift / 2, light = m_lightnessShift, sat = m_saturationShift;
    ForEachPixel(m_destination, [&](BYTE* p) {
        // The shift is given in degrees and halved to match the 180 hue steps. Adding 180 before
        // the second remainder handles negative sums: hue 5 shifted by -15 gives -10 and ends as
        // 170.
        p[0] = static_cast<BYTE>(((p[0] + hue) % 180 + 180) % 180);
        p[1] = static_cast<BYTE>(std::clamp(p[1] + light, 0, 255));
        p[2] = static_cast<BYTE>(std::clamp(p[2] + sat, 0, 255));
    });
    ConvertHlsToRgb(m_destination, m_effect);
}

// Two zeros together ask for the defaults; a single zero is taken literally, so 0 and 40 change
// the saturation and leave the hue alone.
void CHueSatAnimation::SetParams(int hue, int saturation)
{
    const bool none = hue == 0 && saturation == 0;
    m_hueShift = none ? -30 : hue;
    m_saturationShift = none ? -20 : saturation;
}

void CLightSatAnimation::SetParams(int lightness, int saturation)
{
    const bool none = lightness == 0 && saturation == 0;
    m_lightnessShift = none ? -20 : lightness;
    m_saturationShift = none ? 30 : saturation;
}

void CLightHueAnimation::SetParams(int lightness, int hue)
{
    const bool none = lightness == 0 && hue == 0;
    m_lightnessShift = none ? 100 : lightness;
    m_hueShift = none ? -30 : hue;
}

void CBlitAnimation::SetParams(int mode, int floor)
{
    m_mode = mode;
    if (mode > 0)
        m_pulseFloor = floor;
}

// Mode 0 rises once and holds the full effect, mode 1 pulses between the floor and 255. Another
// mode ends on the first tick and leaves the destination as it was.
bool CBlitAnimation::Step(int value, unsigned elapsed)
{
    if (m_mode != 0 && m_mode != 1)
        return true;
    if (m_mode == 0 && elapsed >= m_duration && !m_fadingOut)
        value = 255;
    return CGUIAnimation::Step(value, elapsed);
}

// ---- sparkle pictures, shared by every living sparkle ----

namespace {

struct SparklePictures {
    std::mutex lock;
    int users = 0;
    std::unique_ptr<CZQ_DIB> pictures[3];
    std::string folder;
};

SparklePictures& Sparkles()
{
    static SparklePictures shared;
    return shared;
}

// The result points into the picture and is valid only as long as that lives. A missing, empty or
// non-24-bit picture gives an empty image, which callers test like a null pointer.
AnimationImage ImageOf(const CZQ_DIB* dib)
{
    if (!dib || dib->IsEmpty() || dib->GetBitCount() != 24)
        return {};
    return {dib->GetBits(), dib->GetWidth(), dib->GetHeight(), 24};
}

} // namespace

// Takes effect when the first sparkle is created, as pictures already loaded aren't read again.
// The folder needs its trailing separator, since the path is appended directly.
void SetSparklePictureFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(Sparkles().lock);
    Sparkles().folder = folder ? folder : "";
}

CSparkleAnimation::CSparkleAnimation(int picture) : m_picture(picture >= 1 && picture <= 3 ? picture : 1)
{
    m_pulseFloor = 0;
    SparklePictures& s = Sparkles();
    std::lock_guard<std::mutex> guard(s.lock);
    // Only the first living sparkle loads the pictures. A file that can't be loaded leaves its
    // slot empty, and a sparkle using it ends on its first Step.
    if (s.users++ > 0)
        return;
    for (int i = 0; i < 3; ++i) {
        auto dib = std::make_unique<CZQ_DIB>();
        std::string path = s.folder + "Palette/blend" + std::to_string(i + 1) + ".jpg";
        if (dib->LoadFile(path.c_str()) && dib->ConvertTo(24) && !dib->IsEmpty())
            s.pictures[i] = std::move(dib);
    }
}

CSparkleAnimation::~CSparkleAnimation()
{
    SparklePictures& s = Sparkles();
    std::lock_guard<std::mutex> guard(s.lock);
    if (--s.users == 0)
        for (auto& p : s.pictures)
            p.reset();
}

void CSparkleAnimation::PlaceSparkle()
{
    AnimationImage picture = ImageOf(Sparkles().pictures[m_picture - 1].get());
    // The picture must be smaller than the control both ways, so that the random position keeps it
    // wholly inside: 40 pixels in 100 give a left edge from 0 to 60.
    m_active = picture && picture.width < m_source.width && picture.height < m_source.height;
    if (!m_active)
        return;
    m_x = static_cast<int>(static_cast<float>(Rand15()) * static_cast<float>(m_source.width - picture.width) *
                           kRandScale);
    m_y = static_cast<int>(static_cast<float>(Rand15()) * static_cast<float>(m_source.height - picture.height) *
                           kRandScale);
    m_lastPlacement = timeGetTime();
}

void CSparkleAnimation::Prepare() { PlaceSparkle(); }

bool CSparkleAnimation::Step(int value, unsigned)
{
    if (!m_active)
        return true;
    // Two durations are one full pulse, and with the floor at 0 the strength is then close to 0,
    // so the sparkle moves while it can't be seen.
    if (timeGetTime() - m_lastPlacement > 2 * m_duration)
        PlaceSparkle();
    CopyPixels(m_destination, m_source);
    // Only the upper half of the strength shows the sparkle, stretched to nearly the full range:
    // 129 gives weight 2, 192 gives 128 and 255 gives 254. The background keeps weight 255, so the
    // picture is added to it like light.
    if (value > 128) {
        BlendPictureIntoBuffer(m_destination, ImageOf(Sparkles().pictures[m_picture - 1].get()), m_x, m_y,
                               (2 * value) % 256, 255);
        value = 2 * value - 256;
    }
    // The value may have been doubled above, so a fade-out coming from full strength already ends
    // at 130, which has become 4.
    return m_fadingOut && value <= 4;
}

void BlendPictureIntoBuffer(const AnimationImage& buffer, const AnimationImage& picture, int x, int y, int weightA,
                            int weightB)
{
    if (!buffer || !picture)
        return;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + picture.width, buffer.width), bottom = std::min(y + picture.height, buffer.height);
    if (left >= right || top >= bottom)
        return;
    const bool copy = weightA > 250 && weightB <= 9;
    for (int row = top; row < bottom; ++row) {
        // Clipping moves both starting points: at x -5 the buffer starts at column 0 and the
        // picture at its column 5.
        BYTE* d = buffer.bits + static_cast<size_t>(row) * static_cast<size_t>(buffer.Stride()) + 3 * left;
        const BYTE* s = picture.bits + static_cast<size_t>(row - y) * static_cast<size_t>(picture.Stride()) +
                        3 * (left - x);
        for (int i = 0; i < 3 * (right - left); ++i) {
            // Sums past 0xFFFF are cut to 255 instead of wrapping to dark. Picture 200 at weight
            // 128 over background 100 at weight 255 gives 51100 >> 8 = 199.
            unsigned sum = s[i] * static_cast<unsigned>(weightA) + d[i] * static_cast<unsigned>(weightB);
            d[i] = copy ? s[i] : static_cast<BYTE>(sum > 0xFFFF ? 255 : sum >> 8);
        }
    }
}

void CStarAnimation::Place()
{
    m_x = static_cast<int>(static_cast<float>(Rand15()) * static_cast<float>(m_source.width) * kRandScale);
    m_y = static_cast<int>(static_cast<float>(Rand15()) * static_cast<float>(m_source.height) * kRandScale);
    m_lastPlacement = timeGetTime();
}

void CStarAnimation::Prepare()
{
    m_pulseFloor = 64;
    m_size = 15;
    m_angle = 0;
    Place();
}

bool CStarAnimation::Step(int value, unsigned)
{
    if (timeGetTime() - m_lastPlacement > 2 * m_duration)
        Place();
    CopyPixels(m_destination, m_source);
    // The star shows only in the top quarter of the strength and grows with it: at size 15, value
    // 224 gives radius 7 and 255 gives 14. At 193 the radius is still 0 and nothing is drawn.
    if (value >= 193) {
        constexpr float kSixth = 1.0471976f;
        m_angle += 0.0942f;
        // A sixth of a full turn, after which a six-rayed figure looks the same, so wrapping here
        // keeps the angle small without a visible jump.
        if (m_angle >= kSixth)
            m_angle -= kSixth;
        int radius = (value - 192) * m_size / 64;
        if (radius > 0 && m_destination)
            m_star.Render(m_destination.bits, m_destination.width, m_destination.height, m_x, m_y, radius, 6, m_angle,
                          true);
    }
    return m_fadingOut && value < 5;
}

// Never returns null: a kind without a case of its own, such as 0 or 2, gets the fisheye. Kinds 3
// to 5 become sparkle pictures 1 to 3.
std::unique_ptr<CGUIAnimation> MakeGuiAnimation(int kind)
{
    switch (kind) {
    case 1: return std::make_unique<CFCAnimation>();
    case 3:
    case 4:
    case 5: return std::make_unique<CSparkleAnimation>(kind - 2);
    case 6: return std::make_unique<CContourAnimation>();
    case 7: return std::make_unique<CHueSatAnimation>();
    case 8: return std::make_unique<CStarAnimation>();
    case 9: return std::make_unique<CLightSatAnimation>();
    case 10: return std::make_unique<CLightHueAnimation>();
    case 11: return std::make_unique<CBlitAnimation>();
    default: return std::make_unique<CFisheyeAnimation>();
    }
}
