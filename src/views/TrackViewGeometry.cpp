/*
 * Maps sample positions to x and back, and derives from a strip the rectangles of its content
 * area, objects and bodies. GetObjectViewRect narrows step by step: ContentArea removes the
 * header, GetView places the object, and the body then loses its caption line and receives a
 * source range. GetView and GetVolumeLineY call each other, and VIEW_RECT_FLAT ends that recursion
 * after one round. The effective end and fades (the ple_Temp fields) are read here, so
 * UpdateTrackOverlaps has to run after an edit and before these functions. The axes kept per
 * thread are the only state shared between calls.
 */
#include "views/TrackViewGeometry.h"

#include "views/DisplaySettings.h"
#include "views/SkinPieces.h"
#include "views/SlideLayout.h"
#include "views/StripRanges.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "core/Rounding.h"
#include "editing/ObjectVolume.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bit of a track's flags: the height of an object body follows its volume.
constexpr uint32_t kTrackVolumeHeights = 0x2000;
// The media of sound sources.
constexpr uint32_t kAudioSourceMedia = MF_AUDIO_MASK | MF_MIDI;
constexpr int32_t kPixelsOfAWidthlessRecord = 600;

int32_t Rounded(double value) { return RoundToLong(value, ROUND_NEAREST); }

// Only a content record uses the slide axis. Strips reach this test through ContentArea, while
// object and body records keep the linear mapping even in the slide layout, which
// GetLoopRepetition needs for its source positions.
bool OnSlideAxis(const TrackViewRect& r, const ProjektInfo* project)
{
    return r.tv_Level == TV_LEVEL_CONTENT && IsProjectInSlideLayout(project);
}

bool IsAudioSource(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & kAudioSourceMedia); }

// A slide stands in the middle of the content area's height.
int32_t SlideTop(const TrackViewRect& content)
{
    return content.tv_Top + (content.tv_Height - GetStoryboardSlideHeight()) / 2;
}

// A slide's range is in the units of the slide axis, the other one in samples. The latter ends at
// the effective end, so an object cut by its successor is shown cut.
SlideRange DisplayRange(const PlayListEntry* o, bool asSlide)
{
    return asSlide ? GetSlideDisplayRange(o) : SlideRange{o->ple_StartZeit, o->ple_TempEndZeit};
}

// Sounds shown in decibels have unity on the middle line and +10 dB at the
// top of the body.
bool ShowsVolumeInDecibels(const PlayListEntry* o)
{
    return (ViewAudioDisplayFlags() & AUDIO_DISPLAY_DECIBEL) && IsAudioSource(o);
}

constexpr double kDecibelsAtTheTop = 10;

// The body's edges and the y of its middle value, where a sound in decibels
// has unity.
struct VolumeScale {
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t zero = 0;
};

VolumeScale VolumeScaleOf(const TrackViewRect& body)
{
    // The difference is taken in double because the two limits of a wide value range can lie
    // further apart than an int32_t can hold.
    const int32_t middle = body.tv_ValueBottom +
                           Rounded((static_cast<double>(body.tv_ValueTop) - body.tv_ValueBottom) / 2);
    return {body.tv_Top, body.tv_Top + body.tv_Height, ValueToY(body, middle)};
}

// Inverse of VolumeFromLineY; both must use the same scale, or a dragged line would jump away from
// the mouse.
int32_t VolumeLineY(const VolumeScale& s, const PlayListEntry* o)
{
    const double gain = o->ple_Volume / kUnityVolume;
    if (!ShowsVolumeInDecibels(o))
        return s.bottom + Rounded(gain * (s.top - s.bottom));
    // Decibels apply only above unity. With top 0, zero 50 and bottom 100, a gain of 2 is 6.02 dB
    // and gives 50 - 30 = 20; a gain of 0.5 is linear in the lower half and gives 75. Silence thus
    // stays on the bottom, where a logarithm would have no value.
    if (gain > 1)
        return s.zero + Rounded(20 * std::log10(gain) / kDecibelsAtTheTop * (s.top - s.zero));
    return s.bottom + Rounded(gain * (s.zero - s.bottom));
}

void MoveToOrigin(TrackViewRect* r, const TrackViewRect& reference)
{
    r->tv_X -= reference.tv_X;
    r->tv_Top -= reference.tv_Top;
}

// The source range the body shows, clipped like the object.
void SetBodySourceRange(TrackViewRect* body, const TrackViewRect& content, const PlayListEntry* o, bool asSlide,
                        const ProjektInfo* project)
{
    body->tv_FirstPos = o->ple_StartSample;
    // The distance between source and project time is the same at the cut end as at the full one:
    // with an end at 5000, an end sample of 4200 and an effective end of 4500, the body ends at
    // source position 3700.
    body->tv_LastPos = o->ple_TempEndZeit + o->ple_EndSample - o->ple_EndZeit;
    // A slide shows its whole source range. On the timeline the hidden part is taken off: an
    // object starting at 1000 with start sample 200, in a view from 1500, begins at 700.
    if (!asSlide) {
        if (o->ple_StartZeit < content.tv_FirstPos)
            body->tv_FirstPos = content.tv_FirstPos + o->ple_StartSample - o->ple_StartZeit;
        if (o->ple_TempEndZeit > content.tv_LastPos)
            body->tv_LastPos = content.tv_LastPos + o->ple_EndSample - o->ple_EndZeit;
    }
    // A range that begins before the loop is moved as a whole, so its length and the scale of the
    // body stay the same. With a first position of 200 and a loop from 300 to 800, a sound begins
    // at 700 and a video at 0.
    if ((o->ple_Flags & PLE_LOOP_INIT) && body->tv_FirstPos < o->ple_LoopStart) {
        const int32_t shift = IsVideoObject(o) ? -body->tv_FirstPos : o->ple_LoopEnd - o->ple_LoopStart;
        body->tv_FirstPos += shift;
        body->tv_LastPos += shift;
    }
    const SampleInfo* source = o->ple_SI;
    body->tv_ValueTop = source ? source->si_MaxValue : 0;
    body->tv_ValueBottom = source && !(GetViewModeFlags(project) & VM_ZERO_LOWER_BOUND) ? source->si_MinValue : 0;
}

// An axis together with the values it was looked up by. A record that differs only in other
// fields, such as its width or last position, gets the same axis.
struct KeptSlideAxis {
    const ProjektInfo* project;
    int32_t x;
    int32_t firstPos;
    int32_t slotWidth;
    SlideAxis axis;
};

// A depth rather than a flag, so that nested SlideAxisReuse objects work: only the end of the
// outermost one drops the axes. Being thread_local, the state needs no lock.
thread_local int g_axisReuseDepth = 0;
thread_local std::vector<KeptSlideAxis> g_keptAxes;

// The axis of the content record: kept while a SlideAxisReuse lives, else made anew.
template <class Use>
int32_t OnAxis(const ProjektInfo* project, const TrackViewRect& r, Use use)
{
    if (g_axisReuseDepth == 0)
        return use(SlideAxis(project, r));
    const int32_t slotWidth = GetStoryboardSlideWidth(true);
    for (const KeptSlideAxis& kept : g_keptAxes)
        if (kept.project == project && kept.x == r.tv_X && kept.firstPos == r.tv_FirstPos &&
            kept.slotWidth == slotWidth)
            return use(kept.axis);
    // The callback receives a reference into the vector and must not call OnAxis itself, since
    // adding another axis can move the elements.
    g_keptAxes.push_back({project, r.tv_X, r.tv_FirstPos, slotWidth, SlideAxis(project, r)});
    return use(g_keptAxes.back().axis);
}

} // namespace

// Applying this twice changes nothing, because the first pass sets the level to content; callers
// may pass either kind of record. A strip at x 0, 800 wide with a header of 100, becomes x 100 and
// width 700.
TrackViewRect ContentArea(const TrackViewRect& r)
{
    TrackViewRect content = r;
    if (r.tv_Level == TV_LEVEL_STRIP) {
        content.tv_X += r.tv_HeaderWidth;
        content.tv_Width -= r.tv_HeaderWidth;
        content.tv_HeaderWidth = 0;
        content.tv_Level = TV_LEVEL_CONTENT;
    }
    return content;
}

SlideAxisReuse::SlideAxisReuse() { ++g_axisReuseDepth; }

// Clearing here matters because a kept axis does not notice changed objects; the next pass has to
// start with a new one.
SlideAxisReuse::~SlideAxisReuse()
{
    if (--g_axisReuseDepth == 0)
        g_keptAxes.clear();
}

int32_t SampleToViewX(int32_t position, const TrackViewRect& record, const ProjektInfo* project)
{
    const TrackViewRect r = ContentArea(record);
    if (OnSlideAxis(r, project))
        return OnAxis(project, r, [position](const SlideAxis& axis) { return axis.PositionToX(position); });
    if (r.tv_Width <= 0 || r.tv_FirstPos >= r.tv_LastPos)
        return -1;
    // In double, as the product of samples and pixels would overflow 32 bits. Positions outside
    // the range are not clamped and give an x outside the record. For a range of 0 to 48000 on 480
    // pixels from x 100, position 24000 gives 340.
    const double share = (static_cast<double>(position) - r.tv_FirstPos) /
                         (static_cast<double>(r.tv_LastPos) - r.tv_FirstPos);
    return r.tv_X + Rounded(share * r.tv_Width);
}

int32_t ViewXToSample(int32_t x, const TrackViewRect& record, const ProjektInfo* project)
{
    const TrackViewRect r = ContentArea(record);
    if (OnSlideAxis(r, project))
        return OnAxis(project, r, [x](const SlideAxis& axis) { return axis.XToPosition(x); });
    const int32_t pixels = r.tv_Width > 0 ? r.tv_Width : kPixelsOfAWidthlessRecord;
    return r.tv_FirstPos + Rounded((static_cast<double>(r.tv_LastPos) - r.tv_FirstPos) * (x - r.tv_X) / pixels);
}

int32_t ViewXToSampleClamped(int32_t x, const TrackViewRect& record, const ProjektInfo* project)
{
    const TrackViewRect r = ContentArea(record);
    // std::clamp requires its lower limit not to exceed the upper one; the max keeps that true for
    // a record whose range is reversed.
    return std::clamp(ViewXToSample(x, r, project), r.tv_FirstPos, std::max(r.tv_FirstPos, r.tv_LastPos));
}

namespace {

// The content level lets the record use the slide axis. In the timeline layout its zero width and
// range make SampleToViewX return -1 and ViewXToSample return 0.
TrackViewRect ZeroContentRecord()
{
    TrackViewRect r{};
    r.tv_Level = TV_LEVEL_CONTENT;
    return r;
}

} // namespace

int32_t SampleToViewX(int32_t position, const ProjektInfo* project)
{
    return SampleToViewX(position, ZeroContentRecord(), project);
}

int32_t ViewXToSample(int32_t x, const ProjektInfo* project) { return ViewXToSample(x, ZeroContentRecord(), project); }

bool FindPlainSlideSlot(int32_t x, const TrackViewRect& record, const ProjektInfo* project, PlainSlideSlot* found)
{
    const TrackViewRect r = ContentArea(record);
    if (!found || !OnSlideAxis(r, project))
        return false;
    // OnAxis returns int32_t, so the lambda's bool passes through as 0 or 1 and is compared with 0
    // at the end.
    return OnAxis(project, r, [&](const SlideAxis& axis) {
               size_t index = 0;
               // Filled locally and copied at the end, so the caller's slot stays untouched when
               // the result is false.
               PlainSlideSlot slot;
               if (!axis.PlainSlotAt(x, &index) ||
                   !axis.ShownSlot(index, r.tv_FirstPos, r.tv_LastPos, &slot.left, &slot.right))
                   return false;
               slot.index = static_cast<int32_t>(index);
               slot.object = axis.SlotObject(index);
               slot.wholeLeft = axis.PositionToX(axis.SlotRange(index).start);
               slot.wholeRight = axis.PositionToX(axis.SlotRange(index).end);
               slot.top = SlideTop(r);
               slot.bottom = slot.top + GetStoryboardSlideHeight();
               if (index > 0) {
                   slot.previous = axis.SlotObject(index - 1);
                   slot.previousEnd = axis.SlotRange(index - 1).end;
                   int32_t left = 0;
                   // previousRight is meaningful only when previousShown is true.
                   slot.previousShown = axis.ShownSlot(index - 1, r.tv_FirstPos, r.tv_LastPos, &left,
                                                       &slot.previousRight);
               }
               *found = slot;
               return true;
           }) != 0;
}

// Clips the object's time range, maps both ends to x and then finds the top edge. The destination
// is written only on success. Fields not set here, such as the lower value, come from the content
// record.
bool GetView(TrackViewRect* destination, const TrackViewRect& content, const PlayListEntry* o, const SampleInfo* track,
             const ProjektInfo* project, uint32_t flags)
{
    if (!destination || !o)
        return false;
    TrackViewRect r = content;
    const bool asSlide = IsObjectInStoryboardMode(track, project);
    SlideRange range = DisplayRange(o, asSlide);
    if (!(flags & VIEW_RECT_UNCLIPPED)) {
        // An object that starts exactly at the last position passes this test, but is then clipped
        // to an empty range and rejected for its zero width.
        if (content.tv_LastPos < range.start || content.tv_FirstPos >= range.end)
            return false;
        range.start = std::max(range.start, content.tv_FirstPos);
        range.end = std::min(range.end, content.tv_LastPos);
        if (range.start > range.end)
            TracePrintf("GetView: lStartZeit>lEndZeit\n");
    }
    r.tv_X = SampleToViewX(range.start, content, project);
    r.tv_Width = SampleToViewX(range.end, content, project) - r.tv_X;
    // This also covers a timeline record without width or time range: both ends map to -1 there,
    // so the difference is 0.
    if (r.tv_Width == 0)
        return false;
    if (r.tv_Width < 0) {
        TracePrintf("GetView: lPixelDifX<0\n");
        return false;
    }
    int32_t top = content.tv_Top;
    int32_t bottom = ValueToY(content, content.tv_ValueBottom);
    if (asSlide) {
        top = SlideTop(content);
        bottom = top + GetStoryboardSlideHeight();
    } else if (!IsProjectInSlideLayout(project) && track && (track->si_Flags & kTrackVolumeHeights) &&
               !(flags & VIEW_RECT_FLAT)) {
        // The flat body inside a content rectangle starts at its top: its
        // volume line needs no second pass through the geometry.
        const int32_t lineY = (flags & VIEW_RECT_UNCLIPPED) || content.tv_Level == TV_LEVEL_STRIP ||
                                      ShowsVolumeInDecibels(o)
                                  ? GetVolumeLineY(content, o, track, project)
                                  : VolumeLineY({0, bottom - content.tv_Top - kObjectCaptionHeight, 0}, o);
        // For other objects the top edge is the volume line itself. A sound below unity is lowered
        // by only part of the line's offset: at a quarter of unity and a line at 80, its top moves
        // down by about 60. At unity or above it keeps the full height.
        if (!IsAudioSource(o))
            top = content.tv_Top + lineY;
        else if (o->ple_Volume < OBJECT_VOLUME_UNITY)
            top = content.tv_Top + static_cast<int32_t>((1.0 - o->ple_Volume / kUnityVolume) * lineY);
    }
    r.tv_Top = top;
    r.tv_Height = bottom - top;
    r.tv_FirstPos = range.start;
    r.tv_LastPos = range.end;
    // Shifts the volume into the signed 16-bit range: 0 becomes -32768 and 65535 becomes 32767,
    // where louder volumes stay as well.
    r.tv_ValueTop = o->ple_Volume < 0x10000 ? o->ple_Volume - 0x8000 : 0x7FFF;
    *destination = r;
    return true;
}

// The object may be null for the strip and content levels, which do not read it; for the deeper
// levels GetView rejects null before any access.
bool GetObjectViewRect(TrackViewRect* destination, const TrackViewRect& strip, const PlayListEntry* o,
                       const SampleInfo* track, const ProjektInfo* project, int32_t level, int32_t origin,
                       uint32_t flags)
{
    if (!destination || level < TV_LEVEL_STRIP || level > TV_LEVEL_BODY)
        return false;
    const TrackViewRect content = level >= TV_LEVEL_CONTENT ? ContentArea(strip) : strip;
    TrackViewRect r = content;
    TrackViewRect object{};
    if (level >= TV_LEVEL_OBJECT) {
        if (!GetView(&object, content, o, track, project, flags))
            return false;
        r = object;
    }
    if (level == TV_LEVEL_BODY) {
        const bool asSlide = IsObjectInStoryboardMode(track, project);
        if (!(flags & VIEW_RECT_WITH_CAPTION))
            r.tv_Height -= kObjectCaptionHeight;
        // The skin's frame replaces all four edges, so the caption height taken off above has no
        // effect on a slide.
        if (asSlide) {
            RECT frame{};
            GetStoryboardSlideFrameRect(&frame);
            r.tv_X = object.tv_X + GetStoryboardSlideSpacing() / 2 + frame.left;
            r.tv_Top = object.tv_Top + frame.top;
            r.tv_Width = frame.right - frame.left;
            r.tv_Height = frame.bottom - frame.top;
        }
        SetBodySourceRange(&r, content, o, asSlide, project);
    }
    // The reference is the strip and not its content area, so a content area relative to the strip
    // starts at x equal to the header width.
    if (origin == TV_ORIGIN_STRIP)
        MoveToOrigin(&r, strip);
    else if (origin == TV_ORIGIN_OBJECT && level >= TV_LEVEL_OBJECT)
        MoveToOrigin(&r, object);
    r.tv_Level = level;
    r.tv_Origin = origin;
    r.tv_LevelFlags = static_cast<int32_t>(flags);
    *destination = r;
    return true;
}

// Repetition 0 is the one at the body's left edge, not the first of the loop. With a loop from 100
// to 300 and a body from 550, two whole passes lie before it: index 0 runs from 500 to 700 and is
// cut at the body's edge, index 1 starts at 700. The outputs are written only on success.
bool GetLoopRepetition(const TrackViewRect& body, const PlayListEntry* o, int32_t index, const ProjektInfo* project,
                       int32_t* fromX, int32_t* toX)
{
    // In 64 bits, since length times index can exceed an int32_t before the comparison with the
    // body's end stops it.
    const int64_t length = int64_t{o->ple_LoopEnd} - o->ple_LoopStart;
    // With an empty loop every index would start at the same position, and a caller counting up
    // until false would not finish.
    if (index >= 1 && length == 0)
        return false;
    const int64_t before = length > 0 && body.tv_FirstPos > o->ple_LoopStart
                               ? (body.tv_FirstPos - o->ple_LoopStart) / length
                               : 0;
    const int64_t start = o->ple_LoopStart + length * (index + before);
    if (start >= body.tv_LastPos)
        return false;
    const int64_t end = start + length;
    *fromX = start <= body.tv_FirstPos ? body.tv_X : SampleToViewX(static_cast<int32_t>(start), body, project);
    *toX = end >= body.tv_LastPos ? body.tv_X + body.tv_Width : SampleToViewX(static_cast<int32_t>(end), body, project);
    return true;
}

int32_t GetVolumeLineY(const TrackViewRect& strip, const PlayListEntry* o, const SampleInfo* track,
                       const ProjektInfo* project)
{
    // Without VIEW_RECT_FLAT, GetView would ask for this line again to find the height. The result
    // is also 0 when the object has no rectangle in the strip.
    TrackViewRect body{};
    if (!GetObjectViewRect(&body, strip, o, track, project, TV_LEVEL_BODY, TV_ORIGIN_STRIP, VIEW_RECT_FLAT))
        return 0;
    return VolumeLineY(VolumeScaleOf(body), o);
}

int32_t VolumeFromLineY(const TrackViewRect& body, const PlayListEntry* o, int32_t y)
{
    const VolumeScale s = VolumeScaleOf(body);
    // A body without height has no scale to read a volume from, so the object keeps its own.
    if (s.bottom <= s.top)
        return o->ple_Volume;
    y = std::clamp(y, s.top, s.bottom);
    // With top 0, zero 50 and bottom 100, y 20 stands for 6 dB, a gain of about 2, and y 75 for
    // 0.5. After the clamp, y above the zero line implies that zero lies below the top, so the
    // division has a nonzero divisor. At the top in decibels the volume is about 207240, well
    // above unity.
    double gain = 0;
    if (!ShowsVolumeInDecibels(o))
        gain = static_cast<double>(y - s.bottom) / (s.top - s.bottom);
    else if (y < s.zero)
        gain = std::pow(10.0, (y - s.zero) * kDecibelsAtTheTop / (s.top - s.zero) * 0.05);
    else if (s.zero < s.bottom)
        gain = static_cast<double>(y - s.bottom) / (s.zero - s.bottom);
    const int32_t volume = Rounded(gain * kUnityVolume);
    TracePrintf("lMin = %ld, lMax = %ld, lZero = %ld, lVolumePixels = %ld, lVolume = %ld\n",
                static_cast<long>(s.bottom), static_cast<long>(s.top), static_cast<long>(s.zero), static_cast<long>(y),
                static_cast<long>(volume));
    return volume;
}

// Takes the transition's ple_EndZeit, because UpdateTrackOverlaps sets its effective end to its
// start. A transition ending at 1200 over an object starting at 1000 makes a fade of 200.
int32_t GetFadeInLength(const PlayListEntry* o)
{
    auto* previous = static_cast<const PlayListEntry*>(GetPrevNode(o));
    if (previous && IsTransitionObject(previous) && previous->ple_EndZeit > o->ple_StartZeit &&
        o->ple_TempStartOffset >= 0)
        return previous->ple_EndZeit - o->ple_StartZeit;
    return o->ple_TempStartOffset;
}

int32_t GetFadeOutLength(const PlayListEntry* o)
{
    auto* next = static_cast<const PlayListEntry*>(GetNextNode(o));
    if (next && IsTransitionObject(next)) {
        // Negative when the object was cut before the transition begins; its own fade-out then
        // counts.
        const int32_t overlap = o->ple_TempEndZeit - next->ple_StartZeit;
        if (overlap >= 0 && o->ple_TempEndOffset >= 0)
            return overlap;
    }
    return o->ple_TempEndOffset;
}

int32_t GetObjectIndexInTrack(PlayListEntry* object, SampleInfo* track)
{
    if (!track)
        track = FindTrackOfObject(object);
    if (!track)
        return -1;
    int32_t index = 0;
    for (PlayListEntry* o : ObjectsOf(track)) {
        if (o == object)
            return index;
        ++index;
    }
    return index;
}
