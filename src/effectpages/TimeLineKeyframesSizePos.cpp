/*
 * Shows the key frames that a CSizePos gathers from an object's geometry as markers, and passes
 * selecting, moving and deleting on to it. CSizePos counts in arrangement time while markers count
 * in source positions, so Offset() is applied at every crossing between the two. SetRangeObject
 * binds the geometry to the object and has to succeed before the other operations do anything;
 * IsBound guards them. A negative time stands for no key frame throughout.
 */
#include "effectpages/TimeLineKeyframesSizePos.h"

#include "model/Curves.h"
#include "model/Queries.h"
#include "video/ObjectGeometry.h"

void CTimeLineKeyframesSizePos::SetRangeObject(IRangeObject* range)
{
    // The base class goes first, since m_object and m_project are tested and used right after it.
    PLEBasedTLMarkerData::SetRangeObject(range);
    if (!m_object || !m_project)
        return;
    CSizePos& g = m_geometry;
    g.Object = m_object;
    g.Project = FindVIPOfObject(m_object);
    g.Track = FindTrackOfObjectInProjekt(nullptr, m_object);
    g.Position = m_object->ple_StartZeit;
    Refresh();
}

bool CTimeLineKeyframesSizePos::IsBound() const
{
    // The row's own pointers are tested as well, because SetRangeObject returns early for a range
    // without an object and leaves the previous object in m_geometry.
    return m_object && m_project && m_geometry.Object && m_geometry.Project;
}

void CTimeLineKeyframesSizePos::Refresh()
{
    if (!IsBound())
        return;
    CSizePos& g = m_geometry;
    g.SrcRect = GetObjectDestRect(m_object, 0, GetSourceVideoSize(m_object), 0);
    g.DstRect = g.GetDstRect();
    g.AspectDirty = true;
    g.Aspect = GetScaledObjectAspect(m_object);
    // Runs last, after the rectangles and the aspect have been written.
    g.RebuildKeyframes();
}

int32_t CTimeLineKeyframesSizePos::Offset() const
{
    // An object with ple_StartZeit 1000 and ple_StartSample 200 has the offset -800, so a key
    // frame at time 1500 becomes the marker position 700.
    return m_object ? m_object->ple_StartSample - m_object->ple_StartZeit : 0;
}

bool CTimeLineKeyframesSizePos::FillMarker(TLMarker& marker, int32_t time, uint32_t flags) const
{
    // Lookup results are passed in unchecked, so this test turns a failed lookup into a false
    // answer for the getters.
    if (time < 0)
        return false;
    marker.position = time + Offset();
    marker.kind = TL_MARKER_KEYFRAME;
    marker.selected = (flags & RPF_SELECTED) != 0;
    marker.flags = static_cast<int32_t>(flags);
    return true;
}

bool CTimeLineKeyframesSizePos::SelectKey(TLMarker& marker, int32_t time)
{
    if (time < 0)
        return false;
    m_geometry.SelectKeyframe(time);
    // The key frame has just been selected, so the flag is given directly instead of being read
    // back.
    return FillMarker(marker, time, RPF_SELECTED);
}

// The key frame under the point's x within the arrangement's handle reach;
// only the key frames the row shows count. The row is the key bar: its
// pixels over the arrangement times its source positions stand for.
int32_t CTimeLineKeyframesSizePos::KeyUnder(POINT point, const TLView& row, uint32_t* flags) const
{
    if (point.y <= row.y || point.y >= row.y + row.height)
        return -1;
    TrackViewRect bar{};
    // HitTestKeyframe works in arrangement time, so the visible span is shifted back: with an
    // offset of -800, a row from 200 to 1200 becomes a bar from 1000 to 2000.
    bar.tv_FirstPos = row.start - Offset();
    bar.tv_LastPos = row.end - Offset();
    bar.tv_X = row.x;
    bar.tv_Width = row.width;
    bar.tv_Top = row.y;
    bar.tv_Height = row.height;
    return m_geometry.HitTestKeyframe(&bar, point.x, flags);
}

bool CTimeLineKeyframesSizePos::GetFirstMarker(TLMarker& marker)
{
    uint32_t flags = 0;
    return IsBound() && FillMarker(marker, m_geometry.GetFirstKeyframe(&flags), flags);
}

bool CTimeLineKeyframesSizePos::GetLastMarker(TLMarker& marker)
{
    uint32_t flags = 0;
    return IsBound() && FillMarker(marker, m_geometry.GetLastKeyframe(&flags), flags);
}

bool CTimeLineKeyframesSizePos::GetNextMarker(TLMarker& marker)
{
    uint32_t flags = 0;
    return IsBound() && FillMarker(marker, m_geometry.GetNextKeyframe(marker.position - Offset(), &flags), flags);
}

bool CTimeLineKeyframesSizePos::OnButtonDown(TLMarker& marker, POINT point, const TLView& row)
{
    // Stored before any test, so that a drag started by a hit in another row measures from the
    // press here too.
    m_lastPoint = point;
    if (!IsBound())
        return false;
    const int32_t time = KeyUnder(point, row, nullptr);
    if (time < 0)
        return false;
    m_geometry.SelectKeyframe(time);
    Refresh();
    return FillMarker(marker, time, RPF_SELECTED);
}

bool CTimeLineKeyframesSizePos::OnButtonUp(TLMarker&, POINT point, const TLView&)
{
    m_lastPoint = point;
    return false;
}

bool CTimeLineKeyframesSizePos::HitTest(TLMarker& marker, POINT point, const TLView& row)
{
    uint32_t flags = 0;
    return IsBound() && FillMarker(marker, KeyUnder(point, row, &flags), flags);
}

// Every selected key frame moves by the pointer's way; the walk looks up
// the next selected key frame before each move and stops at a failed one.
bool CTimeLineKeyframesSizePos::OnDrag(TLMarker&, POINT point, const TLView& row)
{
    if (!IsBound())
        return false;
    const int32_t from = TLPixelToPosition(row, m_lastPoint.x);
    const int32_t to = TLPixelToPosition(row, point.x);
    bool moved = false;
    if (to >= row.start && to <= row.end) {
        int32_t t = -1, next = -1;
        for (bool more = m_geometry.GetFirstSelectedKeyframe(&t); more; t = next) {
            // After the move t no longer names a key frame, so the lookup has to start from the
            // old time.
            more = m_geometry.GetNextSelectedKeyframe(t, &next);
            // The way is a difference of two source positions, so it needs no offset: from 1000 to
            // 1050 moves keys at 100 and 200 to 150 and 250.
            if (!m_geometry.MoveKeyframe(t, t + to - from))
                break;
            moved = true;
        }
    }
    // Taken over even when the pointer is outside the visible span, so that way is not made up
    // later.
    m_lastPoint = point;
    return moved;
}

bool CTimeLineKeyframesSizePos::DeleteMarker(TLMarker& marker)
{
    if (!IsBound())
        return false;
    m_geometry.DeleteKeyframe(marker.position - Offset());
    return true;
}

bool CTimeLineKeyframesSizePos::SelectNextMarker(TLMarker& marker, int32_t position)
{
    return IsBound() && SelectKey(marker, m_geometry.GetNextKeyframe(position - Offset()));
}

bool CTimeLineKeyframesSizePos::SelectPrevMarker(TLMarker& marker, int32_t position)
{
    return IsBound() && SelectKey(marker, m_geometry.GetPrevKeyframe(position - Offset()));
}

void CTimeLineKeyframesSizePos::DeselectAll()
{
    if (IsBound())
        m_geometry.DeselectKeyframes();
}

bool CTimeLineKeyframesSizePos::SelectFirstMarker(TLMarker& marker)
{
    return IsBound() && SelectKey(marker, m_geometry.GetFirstKeyframe());
}

bool CTimeLineKeyframesSizePos::SelectLastMarker(TLMarker& marker)
{
    return IsBound() && SelectKey(marker, m_geometry.GetLastKeyframe());
}

bool CTimeLineKeyframesSizePos::SelectMarker(TLMarker& marker)
{
    if (!IsBound())
        return false;
    const int32_t wanted = marker.position - Offset();
    // Looks for an exact match. The walk goes on only while the times rise, so it ends whether the
    // lookup past the last key frame answers -1 or repeats the last one; with no key frame, -1
    // fails the first test.
    for (int32_t t = m_geometry.GetFirstKeyframe(), last = -1; t > last; last = t, t = m_geometry.GetNextKeyframe(t))
        if (t == wanted)
            return SelectKey(marker, t);
    return false;
}
