// The interfaces of a video output mode as the drawing of video calls them:
// the mode itself (its description and capabilities), the painting of pushed
// frames, the filter graph's connect, the shared output's regions and the
// hardware mixer's present call. The output modes implement them; records
// keep their field order, with pointer-sized handles. A frame's sub-frames
// come through its region interface (pictures/VideoFrameRegion.h).
#pragma once

#include "platform/com/Com.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Geometry.h"

#include <cstddef>
#include <cstdint>

class IZQVideoFrame;
struct VideoFrameInfo;

// clang-format off
inline constexpr IID IID_IZqVideoMode = {0xB2E7C064, 0xDC67, 0x4CD8, {0xBB, 0x59, 0x49, 0xCD, 0xF8, 0xB7, 0x15, 0xD3}};
inline constexpr IID IID_IZqDShowVideoMode = {0x2277246E, 0xFB3D, 0x452F, {0x8A, 0x7D, 0x5A, 0x13, 0x15, 0x25, 0x84, 0x11}};
inline constexpr IID IID_IZqPlaybackVideoMode = {0xA75E072E, 0x4AB0, 0x4837, {0xA4, 0xC6, 0x25, 0x9A, 0x30, 0x14, 0x04, 0xD9}};
inline constexpr IID IID_IZqPlaybackVideoModeCallback = {0xABFCC7B6, 0x0210, 0x4BEA, {0xA6, 0xE7, 0xB3, 0xBB, 0xAF, 0x15, 0x42, 0x7D}};
inline constexpr IID IID_IZqVideoModeOutputDevice = {0xCE89FC25, 0xE0C7, 0x43E0, {0x9A, 0xDD, 0x60, 0xEF, 0x72, 0x41, 0x28, 0x04}};
inline constexpr IID IID_IZqHardwareMixer = {0xF88D55CF, 0x9BEE, 0x4D70, {0x90, 0xFD, 0x36, 0xDD, 0xEA, 0xBC, 0x6B, 0x8B}};
inline constexpr IID IID_IZqPlaybackVideoModeNotify = {0xE9F42C46, 0xDEED, 0x4C59, {0xA5, 0xF3, 0xB1, 0xB6, 0x12, 0x54, 0x9F, 0x34}};
inline constexpr IID IID_IZqVideoModeLock = {0x9FE69927, 0x1EF7, 0x4700, {0xBF, 0xF2, 0x16, 0xEB, 0x23, 0x88, 0x6A, 0xF4}};
// The query a device of an output answers when it takes frames as they are.
inline constexpr GUID VIDEO_MODE_DEVICE_QUERY = {0x4A24BCC7, 0x203B, 0x439D, {0xA0, 0xE9, 0xE0, 0x00, 0xC2, 0xFA, 0x19, 0x97}};
// clang-format on

// Field mask bits of a description.
constexpr uint32_t VMD_DEINTERLACE_MODE = 0x1, VMD_PITCH = 0x2, VMD_WINDOW_RECT = 0x4, VMD_SOURCE_RECT = 0x8,
                   VMD_FRAME_RECT = 0x10, VMD_SUBTYPE = 0x20, VMD_ASPECT = 0x40, VMD_WINDOW = 0x80, VMD_MODE_ID = 0x200,
                   VMD_GRAPH_KIND = 0x400, VMD_INTERLACE_FLAGS = 0x800, VMD_FRAME_RATE = 0x1000, VMD_FLAGS = 0x2000,
                   VMD_VALUE_A = 0x8000, VMD_VALUE_B = 0x10000, VMD_USAGE = 0x20000;
// Every field: what a mode keeps of itself.
constexpr uint32_t VMD_FULL = 0x3BEFF;
// Description flags above the mode's own 20 property bits.
constexpr uint32_t VMD_PROPERTY_FLAGS = 0xFFFFF, VMD_FIXED_ASPECT = 0x100000;
// Interlace flags: no deinterlacing chosen (forced with a null deinterlace mode).
constexpr int32_t VMD_NO_DEINTERLACING = 128;
// Usages of a description and of the stored settings.
constexpr int32_t VIDEO_USAGE_CAPTURE = 1, VIDEO_USAGE_PLAYBACK = 2;
// The mode id of the output-device mode: it offers the device interface.
constexpr int32_t VIDEO_MODE_OUTPUT_DEVICE = 6;
// Capability bit: the mode scales frames to its output itself.
constexpr uint32_t VIDEO_MODE_CAP_SCALES = 0x8;

// 144 bytes. The window handle is pointer-sized here, so it takes the
// reserved word before the aspect ratio: the aspect and the window sit four
// bytes early, every later field keeps its place.
#pragma pack(push, 4)
struct VideoModeDescription {
    uint32_t cbSize = sizeof(VideoModeDescription);
    uint32_t mask = 0;
    GUID deinterlaceMode{};
    int32_t pitch = 0;
    RECT windowRect{};
    RECT sourceRect{};
    RECT frameRect{};
    GUID subtype{};
    double aspectRatio = -1.0;
    HWND window = nullptr;
    uint32_t flags = 0;
    double frameRate = 0;
    int32_t interlaceFlags = 0;
    int32_t modeId = -1;
    int32_t graphKind = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t usage = 0;
};

static_assert(sizeof(VideoModeDescription) == 144);
static_assert(offsetof(VideoModeDescription, valueA) == 132 && offsetof(VideoModeDescription, valueB) == 136);
static_assert(offsetof(VideoModeDescription, interlaceFlags) == 120 && offsetof(VideoModeDescription, usage) == 140);

// Request bits of GetInfo: 1 the connection subtypes, 2 the capabilities,
// 4 the deinterlace modes.
constexpr uint32_t VMI_SUBTYPES = 0x1, VMI_CAPABILITIES = 0x2, VMI_DEINTERLACE_MODES = 0x4;
// Capability bits: deinterlacing, capture preview, playback, the mode
// scales itself (VIDEO_MODE_CAP_SCALES), sizes of multiples of 4.
constexpr uint32_t VIDEO_MODE_CAP_DEINTERLACE = 0x1, VIDEO_MODE_CAP_CAPTURE = 0x2, VIDEO_MODE_CAP_PLAYBACK = 0x4,
                   VIDEO_MODE_CAP_MULTIPLE_OF_4 = 0x40;
struct VideoModeInfo {
    uint32_t cbSize = sizeof(VideoModeInfo);
    uint32_t request = 0;
    uint32_t capabilities = 0;
    GUID* buffer = nullptr;
    uint32_t count = 0;
};

// Actions on a region of a shared output: 3 reads its state, 4 makes it the
// active region.
constexpr uint32_t DEVICE_ACTION_READ = 3, DEVICE_ACTION_ACTIVATE = 4;
struct DeviceActionRecord {
    uint32_t cbSize = sizeof(DeviceActionRecord);
    uint32_t reserved = 0;
    RECT frameRect{};
    double shownLeft = 0, shownTop = 0, shownRight = 1, shownBottom = 1;
    double aspectRatio = -1.0;
    RECT windowRect{};
    HWND window = nullptr;
    GUID regionId{};
    uint32_t kind = 0;
};
#pragma pack(pop)

class IZqVideoMode : public IUnknown {
public:
    virtual HRESULT Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock) = 0; // 3
    virtual HRESULT Destroy(uint32_t flags) = 0;                                                          // 4
    virtual HRESULT Invalidate(uint32_t flags) = 0;                                                       // 5
    virtual HRESULT GetInfo(VideoModeInfo* info) = 0;                                                     // 6
    virtual HRESULT GetDescription(VideoModeDescription* description) = 0;                                // 7
    virtual HRESULT SetDescription(const VideoModeDescription* description) = 0;                          // 8
    virtual HRESULT GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size) = 0;              // 9

protected:
    ~IZqVideoMode() = default;
};

// The format interface: modes that show frames the program pushes.
class IZqPlaybackVideoMode : public IUnknown {
public:
    virtual HRESULT PaintVideo(IZQVideoFrame* frame, uint32_t flags) = 0;           // 3
    virtual HRESULT GetFrameFormat(VideoFrameInfo* info) = 0;                       // 4
    virtual HRESULT SetFrameFormat(const VideoFrameInfo* info, uint32_t flags) = 0; // 5
    virtual HRESULT SetPlaybackStopped(BOOL stopped) = 0;                           // 6

protected:
    ~IZqPlaybackVideoMode() = default;
};

// The filter-graph modes; the drawing only connects (3: build, connect and
// run) after a new frame format. The graph operations take the graph
// library's objects, which this program does not have.
class IZqDShowVideoMode : public IUnknown {
public:
    virtual HRESULT GetGraph(void* graphInfo) = 0;            // 3
    virtual HRESULT SetGraph(const void* graphInfo) = 0;      // 4
    virtual HRESULT GetInputFilter(IUnknown** filter) = 0;    // 5
    virtual HRESULT GetRendererFilter(IUnknown** filter) = 0; // 6
    virtual HRESULT Connect(uint32_t flags) = 0;              // 7
    virtual HRESULT GetMediaType(void* mediaType) = 0;        // 8
    virtual HRESULT Unused9() = 0;                            // 9

protected:
    ~IZqDShowVideoMode() = default;
};

// The mode asks its owner for the current frame again; Detach makes the
// callback forget its target.
class IZqPlaybackVideoModeCallback : public IUnknown {
public:
    virtual HRESULT RequestRepaint(IZqVideoMode* mode) = 0; // 3
    virtual HRESULT Detach() = 0;                           // 4

protected:
    ~IZqPlaybackVideoModeCallback() = default;
};

class IZqPlaybackVideoModeNotify : public IUnknown {
public:
    // The region id as four 32-bit values; the mode keeps a reference.
    virtual HRESULT SetCallback(uint32_t id0, uint32_t id1, uint32_t id2, uint32_t id3,
                                IZqPlaybackVideoModeCallback* callback) = 0; // 3

protected:
    ~IZqPlaybackVideoModeNotify() = default;
};

// The lock of one owner's mode: a mutex whose wait keeps handling the
// messages sent to the waiting thread.
class IZqVideoModeLock : public IUnknown {
public:
    virtual HRESULT Lock() = 0;   // 3
    virtual HRESULT Unlock() = 0; // 4

protected:
    ~IZqVideoModeLock() = default;
};

class IZqVideoModeOutputDevice : public IUnknown {
public:
    virtual HRESULT DoDeviceAction(DeviceActionRecord* record, uint32_t action) = 0; // 3
    virtual HRESULT Unused4() = 0;                                                   // 4

protected:
    ~IZqVideoModeOutputDevice() = default;
};

// The hardware mixer's interface: it presents what it mixed, and says
// whether its GPU path is ready.
class IZqHardwareMixer : public IUnknown {
public:
    virtual HRESULT Present(uint32_t flags, int32_t a, int32_t b, uint32_t reserved) = 0; // 3
    virtual HRESULT Reserved4() = 0;                                                      // 4
    virtual HRESULT Reserved5() = 0;                                                      // 5
    virtual HRESULT GetReady(uint32_t reserved, uint32_t* ready) = 0;                     // 6

protected:
    ~IZqHardwareMixer() = default;
};
