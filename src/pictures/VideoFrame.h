// Video frames: reference-counted pictures in a colour subtype with an
// optional 8-bit alpha plane of the same size, each carrying its 64-byte
// description. `IZQVideoAllocator` is the pool frames come from; the video
// engine implements it.
#pragma once

#include "pictures/VideoFrameInfo.h"
#include "platform/com/RefCounted.h"

#include <memory>

inline constexpr IID IID_IZQVideoFrame = {0xD11A897B, 0x9D82, 0x4F92, {0xA4, 0x15, 0x75, 0x5A, 0x96, 0x49, 0x07, 0xD7}};
inline constexpr IID IID_IZQVideoAllocator = {
    0xEAF9B9D2, 0x58AE, 0x42E9, {0xA6, 0x3C, 0x15, 0xA0, 0xD2, 0x50, 0xBF, 0xC3}};

// QueryInterface of an object that answers its own interface and IUnknown.
template <class Interface>
HRESULT QueryOwnInterface(Interface* self, REFIID own, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == own || iid == IID_IUnknown) {
        self->AddRef();
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

class IZQVideoFrame : public IUnknown {
public:
    // Header of the picture plane; null when none.
    virtual BITMAPINFOHEADER* GetFormat() = 0;
    virtual BYTE* GetBits() = 0;
    // Header and pixels of the alpha plane; null when none or hidden.
    virtual BITMAPINFOHEADER* GetAlphaFormat() = 0;
    virtual BYTE* GetAlphaBits() = 0;
    // Bytes of headers, colour tables and pixels of both planes.
    virtual LONG GetImageSize() = 0;
    virtual HRESULT GetVideoFrameInfo(VideoFrameInfo* info) = 0;
    virtual SIZE GetFrameSize() = 0;
    virtual double GetAspectRatio() = 0;
    virtual LONG GetBufferWidth() = 0;
    virtual RECT GetRect() = 0;
    virtual DWORD GetFlags() = 0;
    virtual HRESULT SetRect(const RECT* rect) = 0;
    // E_INVALIDARG when the word clears a set read-only bit or hides an
    // alpha plane the frame does not have.
    virtual HRESULT SetFlags(DWORD flags) = 0;

protected:
    ~IZQVideoFrame() = default;
};

// Allocation flags of frames.
constexpr DWORD VFA_BLACK = 0x1;        // picture cleared to black
constexpr DWORD VFA_ALPHA = 0x2;        // with an 8-bit alpha plane
constexpr DWORD VFA_ALPHA_OPAQUE = 0x4; // with an alpha plane filled with 255
constexpr DWORD VFA_REUSABLE = 0x8;     // goes back to its allocator's pool
constexpr DWORD VFA_CATEGORY_17 = 0x10;
constexpr DWORD VFA_ANY_ALPHA = VFA_ALPHA | VFA_ALPHA_OPAQUE;

// Memory accounting categories of frames.
constexpr int FRAME_CATEGORY_POOLED = 18;
constexpr int FRAME_CATEGORY_MARKED = 17;

class IZQVideoAllocator : public IUnknown {
public:
    // S_OK with a frame holding one reference; E_INVALIDARG for a null out
    // pointer or an invalid request; E_FAIL when no frame could be made.
    virtual HRESULT AllocVideoFrame(IZQVideoFrame** frame, const VideoFrameInfo* request, DWORD flags, const char* file,
                                    int line) = 0;

protected:
    ~IZQVideoAllocator() = default;
};

// The frame implementation: picture plane, optional alpha plane, its
// description, its memory category and reference count.
class CZQVideoFrame final : public RefCounted<IZQVideoFrame> {
public:
    // Takes the planes (packed DIBs). Without a keeper the frame frees them;
    // with one, the keeper owns them and the frame only holds it.
    CZQVideoFrame(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* alpha, const VideoFrameInfo& info,
                  std::shared_ptr<void> keeper = {});

    HRESULT QueryInterface(REFIID iid, void** object) override;
    BITMAPINFOHEADER* GetFormat() override { return m_picture; }
    BYTE* GetBits() override;
    BITMAPINFOHEADER* GetAlphaFormat() override;
    BYTE* GetAlphaBits() override;
    LONG GetImageSize() override;
    HRESULT GetVideoFrameInfo(VideoFrameInfo* info) override;
    SIZE GetFrameSize() override { return SIZE{m_info.width, m_info.height}; }
    double GetAspectRatio() override { return m_info.GetAspectRatio(); }
    LONG GetBufferWidth() override { return m_info.BufferWidthOrWidth(); }
    RECT GetRect() override { return m_info.rect; }
    DWORD GetFlags() override { return m_info.flags; }
    HRESULT SetRect(const RECT* rect) override;
    HRESULT SetFlags(DWORD flags) override;

    bool HasAlphaPlane() const { return m_alpha != nullptr; }
    // Moves the frame's bytes to another accounting category (0..55).
    void SetMemoryCategory(int category);
    // Takes a description of the same format (ReplaceVideoFrameInfo).
    HRESULT ReplaceInfo(const VideoFrameInfo& info);

private:
    ~CZQVideoFrame() override;

    BITMAPINFOHEADER* m_picture;
    BITMAPINFOHEADER* m_alpha;
    VideoFrameInfo m_info;
    std::shared_ptr<void> m_keeper;
};

// A new frame of the description: picture plane of buffer width x height in
// its subtype, alpha plane with VFA_ALPHA or VFA_ALPHA_OPAQUE, black with
// VFA_BLACK, opaque alpha with VFA_ALPHA_OPAQUE. Null for an unsupported
// subtype or without memory.
CZQVideoFrame* CreateVideoFrame(const VideoFrameInfo& info, DWORD allocationFlags, int category, const char* file,
                                int line);
// Wraps packed DIBs into a frame without copying the pixels (see the keeper
// of CZQVideoFrame). Null without a picture.
CZQVideoFrame* CreateVideoFrameFromDib(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* alpha, double aspectRatio,
                                       DWORD frameFlags, std::shared_ptr<void> keeper = {});
// The implementation behind an interface pointer, or null for frames of
// other makers.
CZQVideoFrame* AsVideoFrameImpl(IZQVideoFrame* frame);
HRESULT ReplaceVideoFrameInfo(IZQVideoFrame* frame, const VideoFrameInfo& info);

// Clears the picture to its format's black (RGB zero, packed YUV 16/128/128;
// other layouts are traced and zeroed) and zeroes a visible alpha plane.
void SetBlack(IZQVideoFrame* frame);
// Fills the picture with a colour 0x00BBGGRR (24- and 32-bit pictures).
void FillVideoFrame(IZQVideoFrame* frame, COLORREF color);
// Copies picture, rectangle and alpha plane of one frame into another of
// the same format; false when the formats differ or a plane is missing.
bool CopyVideoFrame(IZQVideoFrame* target, IZQVideoFrame* source);
// A new frame from the allocator holding the frame's rectangle scaled to
// the size (with alpha plane for VFA_ALPHA); null on failure.
IZQVideoFrame* CopyVideoFrameRect(IZQVideoFrame* frame, SIZE size, IZQVideoAllocator* allocator, DWORD allocationFlags,
                                  const char* file, int line);
// A writable copy of the frame from the allocator: same picture, rectangle
// and alpha plane (a hidden plane is copied and hidden again), the aspect
// ratio replaced unless -1.0; null on failure.
IZQVideoFrame* CopyVideoFrameWritable(IZQVideoFrame* frame, IZQVideoAllocator* allocator, const char* file = __FILE__,
                                      int line = __LINE__, double aspectRatio = -1.0);
