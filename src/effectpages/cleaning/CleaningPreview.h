// The preview side of the video cleaning dialog: its monitor with a
// rectangle tool for red-eye areas and a pipette for the white point, the
// frame of the object it lends to analyses, and how a rectangle or point of
// the monitor lands on the object's source pixels.
#pragma once

#include "effectpages/VideoFramePtr.h"
#include "monitor/PreviewMonitor.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <array>
#include <optional>

// The monitor tells its parent: a rectangle was drawn; the pipette clicked;
// the picture was painted over and wants its frame again.
constexpr UINT WM_CLEANING_RECTANGLE_DONE = 0x720, WM_CLEANING_PIPETTE_CLICK = 0x721, WM_CLEANING_REPAINT = 0x722;

// The tracker's look as the dialog configures it.
struct CleaningTrackerStyle {
    int values[5] = {1, 5, 5, 1, 7};
    COLORREF colour = 0x3386FF;
};

class CPreviewMonitorVideoCleaning : public CPreviewMonitor {
public:
    void SetTrackerStyle(const CleaningTrackerStyle& style) { m_style = style; }
    const CleaningTrackerStyle& TrackerStyle() const { return m_style; }
    void EnableTracker(bool on);
    void EnablePipette(bool on);
    bool TrackerOn() const { return m_trackerOn; }
    bool PipetteOn() const { return m_pipetteOn; }
    // The last rectangle drawn and the last point clicked, in client
    // coordinates.
    RECT TrackerRect() const { return m_rect; }
    POINT PipettePoint() const { return m_point; }
    // The player paints the frames; a repaint asks the parent for the shown one.
    bool DrawPicture(HDC dc) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Tell(UINT message);

    CleaningTrackerStyle m_style;
    bool m_trackerOn = false, m_pipetteOn = false, m_dragging = false;
    POINT m_anchor{0, 0};
    RECT m_rect{0, 0, 0, 0};
    POINT m_point{0, 0};
};

// Where the object's picture lies in a monitor of that size at a position,
// and how it is turned.
struct CleaningPlacement {
    RECT picture{0, 0, 0, 0};
    SIZE monitor{0, 0};
    SIZE source{0, 0};
    double pictureTurn = 0; // the quarter turns, radians
    double freeTurn = 0;    // the object's own rotation at the position
};
std::optional<CleaningPlacement> PlaceObjectInMonitor(PlayListEntry* object, ProjektInfo* arrangement, int32_t position,
                                                      SIZE monitor);

// A rectangle drawn on the monitor as a red-eye region (fractions of the
// source size); none when it misses the picture.
std::optional<std::array<double, 4>> RedEyeRegionOf(const CleaningPlacement& placement, RECT drawn);

// The colour of a 24-bit frame under a monitor point, 0x00BBGGRR; white for
// a point beyond the frame, none for one beside the picture. The frame's
// own size decides the pixel, whatever size the source has.
std::optional<COLORREF> WhitePointOf(const CleaningPlacement& placement, POINT point, const BITMAPINFOHEADER* header,
                                     const uint8_t* bits);

// A frame of an object's source at a position: of its video reader for a
// video, its cached picture for a picture object.
class CCleaningFrame {
public:
    bool Load(PlayListEntry* object, int32_t position);
    const BITMAPINFOHEADER* Header() const { return m_header; }
    const uint8_t* Bits() const { return m_bits; }

private:
    VideoFramePtr m_frame;
    const BITMAPINFOHEADER* m_header = nullptr;
    const uint8_t* m_bits = nullptr;
};
