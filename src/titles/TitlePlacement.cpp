/*
 * Turns an object's place into a 0..1 handle per axis and back, by comparing its rectangle with
 * the usable area. An Axis record names the effect, scroll bit and rectangle edges, so the same
 * code serves both directions. The constructor stores the area and the rectangle, and setting a
 * handle moves the object and reads the rectangle again. The free functions build a short-lived
 * placement per call, except the last, which aligns a title in time instead.
 */
#include "titles/TitlePlacement.h"

#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "video/ObjectGeometry.h"

#include <algorithm>

namespace {

constexpr uint32_t kScrollsHorizontally = 0x10;
constexpr uint32_t kScrollsVertically = 0x20;
constexpr int32_t kPlacementCurves[] = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT, RFX_Z_POSITION};

// NaN fails the comparison and so counts as unusable.
bool IsAspectUsable(double aspect) { return aspect >= 0.1 && aspect <= 10.0; }

} // namespace

// The member pointers pick the edge: m_area.*axis.low reads left through kX and top through kY.
const TitlePlacement::Axis TitlePlacement::kX{RFX_X_POSITION, kScrollsHorizontally, &RECT::left, &RECT::right};
const TitlePlacement::Axis TitlePlacement::kY{RFX_Y_POSITION, kScrollsVertically, &RECT::top, &RECT::bottom};

// Switches the curves off for a scope and, on leaving it, turns on again just those that were
// active before.
class TitlePlacement::SuspendedCurves {
public:
    explicit SuspendedCurves(PlayListEntry* object) : m_object(object)
    {
        for (size_t i = 0; i < std::size(kPlacementCurves); ++i) {
            // The state must be read before the next call changes it.
            m_wasActive[i] = RubberIsActive(object, kPlacementCurves[i], 0);
            RubberSetPassive(object, kPlacementCurves[i]);
        }
    }
    ~SuspendedCurves()
    {
        for (size_t i = 0; i < std::size(kPlacementCurves); ++i)
            if (m_wasActive[i])
                RubberSetActive(m_object, kPlacementCurves[i]);
    }
    // A copy would switch the curves back on a second time, perhaps while the first guard still
    // needs them off.
    SuspendedCurves(const SuspendedCurves&) = delete;
    SuspendedCurves& operator=(const SuspendedCurves&) = delete;

private:
    PlayListEntry* m_object;
    bool m_wasActive[std::size(kPlacementCurves)] = {};
};

TitlePlacement::TitlePlacement(PlayListEntry* object, SIZE size, double aspect) : m_object(object)
{
    // Without an object the area stays empty: the getters then answer 0.5 and the setters do
    // nothing.
    if (!object)
        return;
    m_project = FindVIPOfObjectEx(object, &m_track);
    m_position = object->ple_StartZeit;
    m_size = size.cx > 0 && size.cy > 0 ? size : GetProjectVideoSize(m_project);
    m_aspect = IsAspectUsable(aspect) ? aspect : m_project ? m_project->pi_AspectRatio : 0.0;
    m_area = RECT{0, 0, m_size.cx, m_size.cy};
    if (SFXIsActive(object, RFX_ANTI_CROPPING))
        m_area = GetAntiCroppingArea(m_area, m_project);
    // Comes last, because the geometry call needs the project, position, size and aspect set
    // above.
    m_objectRect = GetFrameRect();
}

RECT TitlePlacement::GetFrameRect() const
{
    SuspendedCurves suspended(m_object);
    return GetObjectSourceRectInt(m_object, m_project, m_position, m_size, m_aspect, 0, 0);
}

void TitlePlacement::SetEdge(const Axis& axis, int32_t edge)
{
    SuspendedCurves suspended(m_object);
    if (axis.effect == RFX_X_POSITION)
        SetObjectXForLeft(m_object, m_project, m_position, m_size, m_aspect, edge);
    else
        SetObjectYForTop(m_object, m_project, m_position, m_size, m_aspect, edge);
}

// The furthest low edge that keeps the object inside: an area of 0..720 and a width of 200 give
// 520. A result not above MinEdge means there is no room to move.
int32_t TitlePlacement::MaxEdge(const Axis& axis) const
{
    return m_area.*axis.high - (m_objectRect.*axis.high - m_objectRect.*axis.low);
}

// With edges from 0 to 520, a left edge at 130 gives 1 - 130 / 520 = 0.75. The result is not
// limited, so 572 gives -0.1, which is how Clamp notices an object outside. With no room or the
// position effect off it is 0.5.
double TitlePlacement::GetRel(const Axis& axis) const
{
    const int32_t low = MinEdge(axis), high = MaxEdge(axis);
    if (!m_object || !SFXIsActive(m_object, axis.effect) || high <= low)
        return 0.5;
    return 1.0 - double(m_objectRect.*axis.low - low) / (high - low);
}

void TitlePlacement::SetRel(const Axis& axis, double value)
{
    const int32_t low = MinEdge(axis), high = MaxEdge(axis);
    if (!m_object || high <= low)
        return;
    value = std::clamp(value, 0.0, 1.0);
    // The inverse of GetRel: 0.75 with a range of 0 to 520 gives 520 * 0.25 = 130. The cast drops
    // any fraction.
    SetEdge(axis, static_cast<int32_t>((high - low) * (1.0 - value) + low));
    m_objectRect = GetFrameRect();
}

void TitlePlacement::Clamp(const Axis& axis)
{
    // Scrolling carries a title across the edges on purpose, so that axis is left alone.
    if (!m_object || (m_object->ple_TitleMotion & axis.scrollBit))
        return;
    const double rel = GetRel(axis);
    // Writes only when the object sticks out, so one already inside keeps its exact position.
    // SetRel does the limiting: -0.1 becomes 0.
    if (rel < 0.0 || rel > 1.0)
        SetRel(axis, rel);
}

double TitlePlacement::GetRelX() const { return GetRel(kX); }
double TitlePlacement::GetRelY() const { return GetRel(kY); }
double TitlePlacement::GetClampedRelX() const { return std::clamp(GetRel(kX), 0.0, 1.0); }
double TitlePlacement::GetClampedRelY() const { return std::clamp(GetRel(kY), 0.0, 1.0); }
void TitlePlacement::SetRelX(double x) { SetRel(kX, x); }
void TitlePlacement::SetRelY(double y) { SetRel(kY, y); }

void TitlePlacement::ClampIntoFrame()
{
    if (!m_object || !SFXIsActive(m_object, RFX_ANTI_CROPPING))
        return;
    Clamp(kX);
    Clamp(kY);
}

namespace {

// The arrangement's own output size and aspect.
TitlePlacement OwnPlacement(PlayListEntry* object) { return TitlePlacement(object, SIZE{-1, -1}, -1.0); }

} // namespace

// Nothing is kept between these calls; the -1 values of OwnPlacement select the project's own size
// and aspect.
double GetTitlePosX(PlayListEntry* object) { return OwnPlacement(object).GetClampedRelX(); }
double GetTitlePosY(PlayListEntry* object) { return OwnPlacement(object).GetClampedRelY(); }
void SetTitlePosX(PlayListEntry* object, double x) { OwnPlacement(object).SetRelX(x); }
void SetTitlePosY(PlayListEntry* object, double y) { OwnPlacement(object).SetRelY(y); }
void KeepTitleInFrame(PlayListEntry* object, SIZE size, double aspect)
{
    TitlePlacement(object, size, aspect).ClampIntoFrame();
}

// Takes a title overlapping the object from the project's first track. Example: the object runs
// from 1000 to 5000, the next starts at 4000 and the title runs from 2000 to 6000. The room is
// 3000, so the title loses 1000 and then moves by -1000.
void AlignTitleToObject(ProjektInfo* project, PlayListEntry* object)
{
    constexpr uint32_t kMoveFlags = 20;
    if (!project || !object || !object->ple_SI || !(object->ple_SI->si_MediaFlags & MF_VIDEO_PICTURE_TITLE_MASK))
        return;
    PlayListEntry* title = FindOverlappingVisualObject(object, GetProjektTrackAt(project, 0), MF_TITLE, 0);
    if (!title)
        return;
    int32_t end = object->ple_EndZeit;
    // The next object may start before this one ends; its start then limits the room.
    if (const PlayListEntry* next = NextEntry(object))
        end = std::min(end, next->ple_StartZeit);
    // A title shorter than the room has a negative excess and keeps its length.
    const int32_t excess = (title->ple_EndZeit - title->ple_StartZeit) - (end - object->ple_StartZeit);
    if (excess > 0)
        (void)MoveObjectInTime(project, -excess, title, kMoveFlags);
    if (title->ple_StartZeit != object->ple_StartZeit)
        (void)MoveObject(project, object->ple_StartZeit - title->ple_StartZeit, 0, title, kMoveFlags);
}
