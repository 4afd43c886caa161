// Turning a wish (this mode id, in this window, for this project) into a
// running video mode: the description from the stored settings, the
// project's format and the window; the class by mode id; creation, opening
// and showing on the mode's output device. The same factories make a mode
// object only to ask it for its capabilities.
#pragma once

#include "monitor/VideoModeSettings.h"
#include "video/VideoModeInterfaces.h"

#include <cstddef>
#include <cstdint>

class IGraphBuilder;
struct ProjektInfo;

// Description flag of FillVideoModeDescription: mode id and graph kind only.
constexpr uint32_t VIDEO_MODE_MINIMAL_DESCRIPTION = 0x1;
// Graph kinds: rendering inside a caller's capture graph, or frames pushed
// by the program.
constexpr int32_t VIDEO_GRAPH_CAPTURE = 1, VIDEO_GRAPH_PLAYBACK = 2;

HRESULT FillVideoModeDescription(VideoModeDescription* description, HWND window, const RECT* rect, int32_t modeId,
                                 ProjektInfo* project, uint32_t flags, int32_t usage);
HRESULT CreateVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, int32_t modeId,
                                 ProjektInfo* project, IUnknown* lock, uint32_t flags);
HRESULT CreateVideoModeFromDescription(const VideoModeDescription* description, void* graphInfo, IZqVideoMode** holder,
                                       IUnknown* lock, uint32_t flags);
HRESULT CreateDShowVideoMode(const VideoModeDescription* description, void* graphInfo, IZqVideoMode** holder,
                             IUnknown* lock, uint32_t flags);
HRESULT CreateVfWOrHardwareVideoMode(const VideoModeDescription* description, void* graphInfo, IZqVideoMode** holder,
                                     IUnknown* lock, uint32_t flags);

// A mode in a capture graph (graph kind 1, usage 1): the frame rectangle
// (PAL or NTSC by country without one), a frame rate in 0.001..1000 (else
// the country's), an aspect in 0.1..10 (else 4:3) and the subtype (YUY2
// without one). Flags: create only; mark the description with 0x2000000.
constexpr uint32_t VIDEO_MODE_MARK_CAPTURE = 0x2;
constexpr uint32_t VMD_CAPTURE_MARK = 0x2000000;
HRESULT CreateCaptureVideoModeEx(IZqVideoMode** holder, IGraphBuilder* graph, const RECT* rect, double frameRate,
                                 double aspect, const GUID* subtype, int32_t modeId, IUnknown* lock, uint32_t flags);
HRESULT CreateCaptureVideoMode(IZqVideoMode** holder, IGraphBuilder* graph, int32_t modeId, uint32_t flags);
// The registration interface of the modes that report device events.
inline constexpr IID IID_IZqListenerRegistration = {
    0x8D69F388, 0x7DC9, 0x4DAA, {0x9A, 0x35, 0xA5, 0xCC, 0x3E, 0x30, 0x98, 0x87}};
class IZqListenerRegistration : public IUnknown {
public:
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    // Thirteen 32-bit words of zero, then the listener (56 bytes with
    // 32-bit pointers, 60 here).
    virtual HRESULT Register(const void* record) = 0;

protected:
    ~IZqListenerRegistration() = default;
};
// What Register takes: thirteen 32-bit words of zero, then the listener at
// offset 52.
#pragma pack(push, 4)
struct ListenerRecord {
    uint32_t zero[13];
    IUnknown* listener;
};
#pragma pack(pop)
static_assert(offsetof(ListenerRecord, listener) == 52);
// Hands the program's device-event listener to a mode that takes one.
HRESULT RegisterVideoModeListener(IZqVideoMode** holder);
// The previewed movie when there is one, else the current project.
ProjektInfo* GetVideoOutputProject();
// In recorder mode the picture loses its top and bottom by the setting
// "VidRecStretchFlags": 2 an eighth of the height each, 1 four pixels each.
RECT AdjustRectForRecorder(const RECT& rect);

// The factories of the mode-type table.
HRESULT CreateVfWVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                    uint32_t flags);
HRESULT CreateVmr9VideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                     uint32_t flags);
HRESULT CreateOverlayVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                        uint32_t flags);
HRESULT CreateRendererVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                         uint32_t flags);
HRESULT CreateHardwareVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                         uint32_t flags);

// Action 5 (or 3 for a region id) and then 10 on the mode's output device;
// a failure makes the mode repaint (Invalidate 1) and returns its answer.
HRESULT ShowOutputDeviceRegion(IZqVideoMode* mode, const GUID* regionId);

// Output-size flags of the video engine: 1 fit into the screen (the mode
// does not scale), 4 sizes rounded down to multiples of 4.
uint32_t CapsToOutputSizeFlags(uint32_t capabilities);
constexpr int32_t GetVideoSizeAlignment() { return 4; }
// True when both are multiples of n; with apply both are rounded down.
bool AlignSizeDown(SIZE* size, bool apply, int32_t n);
// Bits per pixel; 0 for an unknown subtype.
int32_t GetSubtypeBitCount(const GUID& subtype);
// 0 for RGB24, else the FourCC (the first 32 bits of the subtype).
uint32_t GetSubtypeCompression(const GUID& subtype);
