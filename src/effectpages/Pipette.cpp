/*
 * Finds the colour of an object's picture under a monitor point. A pick first places the object at
 * the play cursor, then maps the point back to a source pixel, and only then fetches the frame and
 * reads that pixel. The frame stays in m_frame, so the header and pixel pointers from GetFrameBits
 * are valid only until the next GetFrameBits or ReleaseFrame.
 */
#include "effectpages/Pipette.h"

#include "model/TimeFormats.h"
#include "video/ObjectCachedFrames.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"
#include "video/ReaderFrames.h"
#include "video/SourceFrames.h"
#include "views/RangeCursor.h"

#include <numbers>

CPipette::CPipette(PlayListEntry* object, ProjektInfo* project) : m_object(object), m_project(project) {}

CPipette::~CPipette() = default;

bool CPipette::GetFrameBits(const BITMAPINFOHEADER** header, const uint8_t** bits)
{
    ReleaseFrame();
    if (!m_object || !m_object->ple_SI || !m_project)
        return false;
    const uint32_t media = m_object->ple_SI->si_MediaFlags;
    ProjektInfo* source = m_object->ple_PI;
    if ((media & MF_VIDEO) && source && source->pi_VideoReader) {
        // The cursor becomes a position inside the object, with looping honoured, and then
        // milliseconds of the source project, which is what the reader is asked for.
        const int32_t local = CalcLocalPosition(m_object, GetPlayCursorPos(m_project), LOCAL_HONOUR_LOOPING);
        LONGLONG time = static_cast<LONGLONG>(ProjektSamplesToMilliseconds(source, local));
        IZQVideoFrame* frame = nullptr;
        const HRESULT hr = ProjektReader_GetFrameRGB24(source, &time, &frame, 0, __FILE__, __LINE__);
        // Owned before the result is checked, so a frame handed back along with a failure is still
        // released.
        m_frame.reset(frame);
        if (FAILED(hr))
            ReleaseFrame();
    } else if (media & MF_PICTURE) {
        m_frame.reset(GetObjectCachedFrame(m_object));
    }
    BITMAPINFOHEADER* format = m_frame ? m_frame->GetFormat() : nullptr;
    if (!format) {
        ReleaseFrame();
        return false;
    }
    *header = format;
    *bits = m_frame->GetBits();
    return *bits != nullptr;
}

bool PlaceObjectOnMonitor(PlayListEntry* object, ProjektInfo* project, SIZE monitor, RECT* placement)
{
    // A monitor without area passes -1 as its aspect, which avoids dividing by zero.
    const double aspect = monitor.cx > 0 && monitor.cy > 0 ? static_cast<double>(monitor.cx) / monitor.cy : -1.0;
    double x = 0, y = 0, w = 0, h = 0;
    uint32_t changes = 0;
    if (!GetObjectSourceRect(object, project, GetPlayCursorPos(project), monitor, aspect, &x, &y, &w, &h, &changes, 0,
                             0))
        return false;
    SetupTransformRect(x, y, w, h, placement, TRANSFORM_NEAREST);
    return true;
}

COLORREF CPipette::PickColour(POINT point, RECT monitor)
{
    if (!m_object || !m_project)
        return PIPETTE_NO_COLOUR;
    const SIZE size{monitor.right - monitor.left, monitor.bottom - monitor.top};
    const SIZE source = GetOriginalVideoSize(m_object);
    const int32_t position = GetPlayCursorPos(m_project);
    RECT placement{};
    if (!PlaceObjectOnMonitor(m_object, m_project, size, &placement))
        return PIPETTE_NO_COLOUR;
    // The rotation code counts quarter turns: code 1 gives pi/2, code 2 gives pi.
    const double pictureTurn = RotationCode(m_object->ple_PictureFlags) * std::numbers::pi / 2;
    // The placement is worked out in the picture's own coordinates.
    const POINT inPicture{point.x - monitor.left, point.y - monitor.top};
    const std::optional<POINT> pixel = PipetteSourcePixel(inPicture, placement, size, source, pictureTurn,
                                                          GetZRotationRadians(m_object, position));
    const BITMAPINFOHEADER* header = nullptr;
    const uint8_t* bits = nullptr;
    // The pixel is tested first, so a click beside the picture fetches no frame.
    if (!pixel || !GetFrameBits(&header, &bits))
        return PIPETTE_NO_COLOUR;
    const COLORREF colour = ReadPipettePixel(header, bits, pixel->x, pixel->y);
    // bits points into the frame, so the frame is dropped only after the colour has been read.
    ReleaseFrame();
    return colour;
}
