/*
 * Turns mouse input on the preview monitor into tool results and maps these from monitor pixels to
 * the object's source. The monitor stores the rectangle or point first and then sends its parent a
 * message without arguments, so the parent reads the result back through the getters.
 * RedEyeRegionOf and WhitePointOf both work from the placement that PlaceObjectInMonitor computes
 * for one position and monitor size. CCleaningFrame holds the frame whose header and bits such an
 * analysis reads.
 */
#include "effectpages/cleaning/CleaningPreview.h"

#include "core/DoubleRects.h"
#include "effectpages/PipetteGeometry.h"
#include "model/TimeFormats.h"
#include "video/ObjectCachedFrames.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"
#include "video/ReaderFrames.h"
#include "video/SourceFrames.h"
#include "video/SourcePreparation.h"

#include <numbers>

void CPreviewMonitorVideoCleaning::EnableTracker(bool on)
{
    m_trackerOn = on;
    // Switching either way drops a drag under way, so the next button release reports no
    // rectangle. The last rectangle stays readable.
    m_dragging = false;
}

void CPreviewMonitorVideoCleaning::EnablePipette(bool on)
{
    m_pipetteOn = on;
    // The arrow comes back at once instead of with the next mouse move.
    if (!on && GetSafeHwnd())
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

bool CPreviewMonitorVideoCleaning::DrawPicture(HDC dc)
{
    const bool drawn = CPreviewMonitor::DrawPicture(dc);
    // Posted, not sent: the parent handles it from the message queue, after this call has
    // returned, so its frame lands on top of what was drawn here.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CLEANING_REPAINT);
    return drawn;
}

void CPreviewMonitorVideoCleaning::Tell(UINT message)
{
    // Sent, not posted: the parent has finished with m_rect or m_point before another mouse
    // message can change them.
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, 0, 0);
}

LRESULT CPreviewMonitorVideoCleaning::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN:
        // The pipette wins when both tools are on, and its click never starts a drag.
        if (m_pipetteOn) {
            m_point = at;
            Tell(WM_CLEANING_PIPETTE_CLICK);
            return 0;
        }
        if (m_trackerOn) {
            m_dragging = true;
            m_anchor = at;
            m_rect = {at.x, at.y, at.x, at.y};
            // With the capture, moves and the release still arrive when the mouse leaves the
            // monitor; coordinates may then be negative or beyond its size.
            SetCapture();
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_dragging) {
            // Keeps left <= right and top <= bottom whatever the direction: anchor (100, 80) and
            // mouse (40, 120) give 40, 80, 100, 120.
            m_rect = {std::min(m_anchor.x, at.x), std::min(m_anchor.y, at.y), std::max(m_anchor.x, at.x),
                      std::max(m_anchor.y, at.y)};
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (m_dragging) {
            m_dragging = false;
            ReleaseCapture();
            // Taken from the release point, so a click without a move reports an empty rectangle.
            m_rect = {std::min(m_anchor.x, at.x), std::min(m_anchor.y, at.y), std::max(m_anchor.x, at.x),
                      std::max(m_anchor.y, at.y)};
            Tell(WM_CLEANING_RECTANGLE_DONE);
            return 0;
        }
        break;
    default: break;
    }
    return CPreviewMonitor::WindowProc(message, wParam, lParam);
}

std::optional<CleaningPlacement> PlaceObjectInMonitor(PlayListEntry* object, ProjektInfo* arrangement, int32_t position,
                                                      SIZE monitor)
{
    if (!object || !arrangement)
        return std::nullopt;
    CleaningPlacement p;
    p.monitor = monitor;
    p.source = GetSourceVideoSize(object);
    // A monitor without width or height gets -1 instead of a division by zero.
    const double aspect = monitor.cx < 1 || monitor.cy < 1
                              ? -1.0
                              : static_cast<double>(monitor.cx) / static_cast<double>(monitor.cy);
    double x = 0, y = 0, w = 0, h = 0;
    uint32_t changes = 0;
    if (!GetObjectSourceRect(object, arrangement, position, monitor, aspect, &x, &y, &w, &h, &changes, 0, 0))
        return std::nullopt;
    SetupTransformRect(x, y, w, h, &p.picture, TRANSFORM_NEAREST);
    // The rotation code counts quarter turns: code 1 gives pi/2, code 3 gives 3 pi/2.
    p.pictureTurn = RotationCode(object->ple_PictureFlags) * std::numbers::pi / 2;
    p.freeTurn = GetZRotationRadians(object, position);
    return p;
}

std::optional<std::array<double, 4>> RedEyeRegionOf(const CleaningPlacement& p, RECT drawn)
{
    if (p.picture.right <= p.picture.left || p.picture.bottom <= p.picture.top)
        return std::nullopt;
    const std::optional<RECT> pixels = RedEyeSourceRect(drawn, p.picture, p.monitor, p.source, p.pictureTurn,
                                                        p.freeTurn);
    if (!pixels)
        return std::nullopt;
    // Stays at four zeros when the source has no size.
    std::array<double, 4> region{};
    if (p.source.cx > 0 && p.source.cy > 0)
        RedEyeRectToRelative(p.source.cx, p.source.cy, *pixels, region.data());
    return region;
}

std::optional<COLORREF> WhitePointOf(const CleaningPlacement& p, POINT point, const BITMAPINFOHEADER* header,
                                     const uint8_t* bits)
{
    if (!header || !bits)
        return std::nullopt;
    // A top-down bitmap has a negative biHeight; the pixel lookup needs the plain number of rows.
    const SIZE frame{header->biWidth, std::abs(header->biHeight)};
    const std::optional<POINT> pixel = PipetteSourcePixel(point, p.picture, p.monitor, frame, p.pictureTurn,
                                                          p.freeTurn);
    if (!pixel)
        return std::nullopt;
    return ReadPipettePixel(header, bits, pixel->x, pixel->y);
}

bool CCleaningFrame::Load(PlayListEntry* object, int32_t position)
{
    // The old frame goes first, so a failed load leaves Header and Bits null. Both point into
    // m_frame and are valid only until the next Load or the end of this object.
    m_frame.reset();
    m_header = nullptr;
    m_bits = nullptr;
    if (!object || !object->ple_SI)
        return false;
    const uint32_t media = object->ple_SI->si_MediaFlags;
    ProjektInfo* source = object->ple_PI;
    if ((media & MF_VIDEO) && source && source->pi_VideoReader) {
        // The arrangement position becomes a sample position in the source, with looping honoured,
        // and then the milliseconds the reader expects.
        const int32_t local = CalcLocalPosition(object, position, LOCAL_HONOUR_LOOPING);
        LONGLONG time = static_cast<LONGLONG>(ProjektSamplesToMilliseconds(source, local));
        IZQVideoFrame* frame = nullptr;
        if (FAILED(ProjektReader_GetFrameRGB24(source, &time, &frame, 0, __FILE__, __LINE__)))
            return false;
        m_frame.reset(frame);
    } else if (media & MF_PICTURE) {
        m_frame.reset(GetObjectCachedFrame(object));
    }
    m_header = m_frame ? m_frame->GetFormat() : nullptr;
    m_bits = m_header ? m_frame->GetBits() : nullptr;
    // A frame without a format or without bits counts as no frame: header and bits are either both
    // set or both null.
    if (!m_bits) {
        m_frame.reset();
        m_header = nullptr;
    }
    return m_bits != nullptr;
}
