/*
 * Converts between strip pixels, arrangement time and positions in an object's material, and moves
 * the arrangement's play cursor. PLERangeObject works out its answers from the object's current
 * fields on each call, whereas PLEBasedTLMarkerData copies the object and project pointers when
 * its range is set. Both only borrow these pointers, so object and project have to outlive them.
 */
#include "effectpages/RangeObjects.h"

#include "effectpages/RedrawAtCursor.h"
#include "listeners/ProgramNotify.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"

#include <cmath>

int32_t TLPositionToPixel(const TLView& view, int32_t position)
{
    if (position <= view.start)
        return view.x;
    if (position > view.end)
        return view.x + view.width;
    // Here start < position <= end holds, so the span is at least 1 and the division is defined.
    // With x 10, width 200, start 0 and end 1000, position 250 gives 10 + 250 * 200 / 1000 = 60.
    const double span = static_cast<double>(view.end) - view.start;
    return view.x + static_cast<int32_t>(std::lround((static_cast<double>(position) - view.start) * view.width / span));
}

int32_t TLPixelToPosition(const TLView& view, int32_t pixel)
{
    if (view.width <= 0)
        return 0;
    const double span = static_cast<double>(view.end) - view.start;
    const double position = view.start + span * (static_cast<double>(pixel) - view.x) / view.width;
    return position < 0 ? 0 : static_cast<int32_t>(position);
}

int32_t GetObjectEndPos(PlayListEntry* object)
{
    if (!object)
        return -1;
    // An object flagged for a cross-fade but without a successor falls through to its own end.
    if (object->ple_Flags & PLE_CROSSFADE_NEXT) {
        PlayListEntry* after = NextEntry(object);
        if (after)
            return after->ple_StartZeit;
    }
    return object->ple_EndZeit - object->ple_EndOffset;
}

PLERangeObject::PLERangeObject(PlayListEntry* object, ProjektInfo* project)
    : m_object(object), m_track(object && project ? FindTrackOfObject(object) : nullptr), m_project(project)
{
}

int32_t PLERangeObject::OneFrame() const { return static_cast<int32_t>(FramesToSamples(m_project, 1.0)); }

int32_t PLERangeObject::GetSourceStart() { return HasObject() ? m_object->ple_StartSample : 0; }

int32_t PLERangeObject::GetSourceEnd() { return HasObject() ? m_object->ple_EndSample - OneFrame() : 0; }

int32_t PLERangeObject::GetVisibleSourceStart() { return TimeToSource(GetObjectStartPos(m_object)); }

int32_t PLERangeObject::GetVisibleSourceEnd()
{
    const int32_t end = TimeToSource(GetObjectEndPos(m_object));
    // Only an end that meets the end of the material steps back one frame, which then equals
    // GetSourceEnd; an earlier end is returned as it is.
    if (HasObject() && end == m_object->ple_EndSample)
        return end - OneFrame();
    return end;
}

int32_t PLERangeObject::GetStart() { return HasObject() ? m_object->ple_StartZeit : 0; }

int32_t PLERangeObject::GetEnd() { return HasObject() ? m_object->ple_EndZeit - OneFrame() : 0; }

int32_t PLERangeObject::SourceToTime(int32_t position)
{
    // With ple_StartZeit 1000 and ple_StartSample 200, source 700 becomes time 1500, and
    // TimeToSource turns 1500 back into 700.
    return m_object ? position + m_object->ple_StartZeit - m_object->ple_StartSample : position;
}

int32_t PLERangeObject::TimeToSource(int32_t position)
{
    return m_object ? position + m_object->ple_StartSample - m_object->ple_StartZeit : position;
}

void PLERangeObject::SetCursor(int32_t position, bool redrawVideo, int32_t, int32_t)
{
    if (!m_project)
        return;
    SetPlayCursorPos(m_project, position, -1, redrawVideo ? 0 : MCE_NO_VIDEO_FRAME);
    // Views that follow the cursor repaint on the start marker's change.
    NotifyMarkerEvent(m_project, FindStartMarker(m_project), MarkerEvent::Changed);
}

int32_t PLERangeObject::GetCursor() { return GetPlayCursorPos(m_project); }

void PLERangeObject::ShowVideoAtCursor()
{
    if (m_project)
        RedrawVideoAtCursor(m_project);
}

void PLEBasedTLMarkerData::SetRangeObject(IRangeObject* range)
{
    ITimeLineMarkerData::SetRangeObject(range);
    // The cast gives null for a null range and for another kind of range, which clears both
    // pointers, so the row does not keep the former object.
    auto* objectRange = dynamic_cast<PLERangeObject*>(range);
    m_object = objectRange ? objectRange->GetObject() : nullptr;
    m_project = objectRange ? objectRange->GetProject() : nullptr;
}
