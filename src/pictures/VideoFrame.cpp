/*
 * Implements the video frame, a packed DIB with an optional 8-bit alpha plane and a
 * VideoFrameInfo, and the functions that create, fill and copy frames. The frame frees its DIBs
 * itself unless a keeper holds their memory. A hidden alpha plane stays in the frame but is
 * reported as absent, which the copying functions have to allow for.
 */
#include "pictures/VideoFrame.h"

#include "core/Logger.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameRegion.h"

#include <cstring>

namespace {

bool IsPackedYuvHeader(const BITMAPINFOHEADER* h) { return h->biCompression == FOURCC_YUY2; }

} // namespace

// Takes the DIBs over without copying them. With a keeper the frame only borrows them, and the
// shared pointer holds their memory for the frame's lifetime.
CZQVideoFrame::CZQVideoFrame(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* alpha, const VideoFrameInfo& info,
                             std::shared_ptr<void> keeper)
    : m_picture(picture), m_alpha(alpha), m_info(info), m_keeper(std::move(keeper))
{
    m_info.size = sizeof(VideoFrameInfo);
}

CZQVideoFrame::~CZQVideoFrame()
{
    // The DIBs are the keeper's; the frame's share in it ends when the member is destroyed after
    // this body.
    if (m_keeper)
        return;
    FreeDib(m_picture);
    FreeDib(m_alpha);
}

HRESULT CZQVideoFrame::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IVideoFrameRegion) {
        *object = CreateVideoFrameRegion(this);
        return S_OK;
    }
    return QueryOwnInterface<IZQVideoFrame>(this, IID_IZQVideoFrame, iid, object);
}

BYTE* CZQVideoFrame::GetBits() { return m_picture ? DibBits(m_picture) : nullptr; }

// Hiding affects only what callers see: m_alpha is kept and still freed. GetAlphaBits asks here,
// so format and bits agree.
BITMAPINFOHEADER* CZQVideoFrame::GetAlphaFormat() { return (m_info.flags & VFI_ALPHA_HIDDEN) ? nullptr : m_alpha; }

BYTE* CZQVideoFrame::GetAlphaBits()
{
    BITMAPINFOHEADER* alpha = GetAlphaFormat();
    return alpha ? DibBits(alpha) : nullptr;
}

// Uses m_alpha directly, so a hidden plane counts towards the size.
LONG CZQVideoFrame::GetImageSize() { return PackedDibSize(m_picture) + PackedDibSize(m_alpha); }

HRESULT CZQVideoFrame::GetVideoFrameInfo(VideoFrameInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    *info = m_info;
    return S_OK;
}

HRESULT CZQVideoFrame::SetRect(const RECT* rect)
{
    if (!rect)
        return E_INVALIDARG;
    m_info.rect = *rect;
    return S_OK;
}

HRESULT CZQVideoFrame::SetFlags(DWORD flags)
{
    // A bit of the read-only mask that is already set must be set in the new word too. The call
    // replaces the whole word, so callers pass the current flags with their change applied.
    if ((m_info.flags & VFI_READ_ONLY_MASK) & ~flags)
        return E_INVALIDARG;
    if ((flags & VFI_ALPHA_HIDDEN) && !m_alpha)
        return E_INVALIDARG;
    m_info.flags = flags;
    return S_OK;
}

void CZQVideoFrame::SetMemoryCategory(int category)
{
    // Borrowed memory is not this frame's to assign to a category.
    if (m_keeper)
        return;
    SetDibMemoryCategory(m_picture, category);
    SetDibMemoryCategory(m_alpha, category);
}

HRESULT CZQVideoFrame::ReplaceInfo(const VideoFrameInfo& info)
{
    // The buffers stay as they are, so the new info must describe the same format. Its other
    // fields, flags and rectangle included, are taken over.
    if (!IsSameFrameFormat(m_info, info))
        return E_INVALIDARG;
    m_info = info;
    m_info.size = sizeof(VideoFrameInfo);
    return S_OK;
}

CZQVideoFrame* CreateVideoFrame(const VideoFrameInfo& info, DWORD flags, int category, const char*, int)
{
    BITMAPINFOHEADER header;
    // The header is filled in only if info is valid, and is used only if that succeeds.
    if (!info.IsValid() || FAILED(InitBitmapHeaderForSubtype(&header, info.subtype, SIZE{info.width, info.height},
                                                             info.BufferWidthOrWidth())))
        return nullptr;
    BITMAPINFOHEADER* picture = AllocDibFromHeader(header, category);
    if (!picture)
        return nullptr;
    BITMAPINFOHEADER* alpha = nullptr;
    if (flags & VFA_ANY_ALPHA) {
        alpha = AllocDib(header.biWidth, header.biHeight, 8, category);
        if (!alpha) {
            // No frame owns the picture yet, so it has to be freed here.
            FreeDib(picture);
            return nullptr;
        }
    }
    VideoFrameInfo copy = info;
    // A new frame starts with its alpha plane visible, even when info was read from a frame that
    // hides its own.
    copy.flags &= ~VFI_ALPHA_HIDDEN;
    auto* frame = new CZQVideoFrame(picture, alpha, copy);
    if (flags & VFA_BLACK) {
        FillDibRectBlack(picture, DibBits(picture), nullptr);
        if (alpha)
            FillDibBytes(alpha, DibBits(alpha), 0, nullptr);
    }
    // Runs after the black fill on purpose: with both flags the plane goes to 0 and then 255,
    // giving an opaque black frame.
    if (flags & VFA_ALPHA_OPAQUE)
        FillDibBytes(alpha, DibBits(alpha), 255, nullptr);
    return frame;
}

CZQVideoFrame* CreateVideoFrameFromDib(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* alpha, double aspectRatio,
                                       DWORD frameFlags, std::shared_ptr<void> keeper)
{
    // On each null return below nothing has been freed, so the caller still owns both DIBs.
    if (!picture)
        return nullptr;
    if (alpha &&
        (alpha->biBitCount != 8 || alpha->biWidth != picture->biWidth || DibHeight(alpha) != DibHeight(picture)))
        return nullptr;
    VideoFrameInfo info;
    info.SetFromBitmap(picture, aspectRatio, 0);
    if (info.subtype == GUID_NULL)
        return nullptr;
    // Without an alpha plane the hidden flag is dropped, the same rule SetFlags enforces.
    info.flags = frameFlags & (alpha ? ~0u : ~VFI_ALPHA_HIDDEN);
    return new CZQVideoFrame(picture, alpha, info, std::move(keeper));
}

// Null for a null frame and for other implementations of the interface, which callers must expect.
CZQVideoFrame* AsVideoFrameImpl(IZQVideoFrame* frame) { return dynamic_cast<CZQVideoFrame*>(frame); }

HRESULT ReplaceVideoFrameInfo(IZQVideoFrame* frame, const VideoFrameInfo& info)
{
    CZQVideoFrame* impl = AsVideoFrameImpl(frame);
    return impl ? impl->ReplaceInfo(info) : E_INVALIDARG;
}

void SetBlack(IZQVideoFrame* frame)
{
    if (!frame || !frame->GetFormat())
        return;
    BITMAPINFOHEADER* h = frame->GetFormat();
    const bool known = h->biCompression == BI_RGB || IsPackedYuvHeader(h) || h->biCompression == FOURCC_YV12 ||
                       h->biCompression == FOURCC_RGBA;
    // Zero bytes are black in RGB but not in YUV, where black needs mid-range chroma. Known
    // formats therefore go through FillDibRectBlack, and only the rest are zeroed.
    if (known) {
        FillDibRectBlack(h, frame->GetBits(), nullptr);
    } else {
        TracePrintf("SetBlack ERROR - color format not supported\n");
        std::memset(frame->GetBits(), 0, static_cast<size_t>(DibImageBytes(h)));
    }
    // Makes the frame fully transparent; a hidden plane is reported as null and keeps its values.
    if (BITMAPINFOHEADER* alpha = frame->GetAlphaFormat())
        FillDibBytes(alpha, frame->GetAlphaBits(), 0, nullptr);
}

void FillVideoFrame(IZQVideoFrame* frame, COLORREF color)
{
    if (frame && frame->GetFormat())
        FillDibRectColor(frame->GetFormat(), frame->GetBits(), color, nullptr);
}

bool CopyVideoFrame(IZQVideoFrame* target, IZQVideoFrame* source)
{
    if (!target || !source)
        return false;
    BITMAPINFOHEADER* th = target->GetFormat();
    BITMAPINFOHEADER* sh = source->GetFormat();
    // Heights are compared with their sign: equal sizes stored in opposite row order do not match,
    // as a plain memcpy would turn the picture upside down.
    if (!th || !sh || th->biWidth != sh->biWidth || th->biHeight != sh->biHeight || th->biBitCount != sh->biBitCount ||
        th->biCompression != sh->biCompression)
        return false;
    std::memcpy(target->GetBits(), source->GetBits(), static_cast<size_t>(DibImageBytes(sh)));
    BITMAPINFOHEADER* sa = source->GetAlphaFormat();
    BITMAPINFOHEADER* ta = target->GetAlphaFormat();
    // A target plane without a visible source plane of its size is filled opaque rather than left
    // with old contents.
    if (sa && ta && sa->biWidth == ta->biWidth && sa->biHeight == ta->biHeight)
        std::memcpy(target->GetAlphaBits(), source->GetAlphaBits(), static_cast<size_t>(DibImageBytes(sa)));
    else if (ta)
        FillDibBytes(ta, target->GetAlphaBits(), 255, nullptr);
    const RECT rect = source->GetRect();
    target->SetRect(&rect);
    return true;
}

IZQVideoFrame* CopyVideoFrameRect(IZQVideoFrame* frame, SIZE size, IZQVideoAllocator* allocator, DWORD flags,
                                  const char* file, int line)
{
    if (!frame || !allocator || !frame->GetFormat())
        return nullptr;
    VideoFrameInfo info;
    if (FAILED(frame->GetVideoFrameInfo(&info)))
        return nullptr;
    info.Set(MEDIASUBTYPE_RGB24, size, frame->GetAspectRatio(), 0);
    IZQVideoFrame* copy = nullptr;
    // Only the alpha and reusable flags reach the allocator; a request such as VFA_BLACK is
    // dropped, since the stretch fills the copy.
    if (FAILED(allocator->AllocVideoFrame(&copy, &info, flags & (VFA_ALPHA | VFA_REUSABLE), file, line)))
        return nullptr;
    const RECT r = frame->GetRect();
    const DoubleRect target{0, 0, static_cast<double>(size.cx), static_cast<double>(size.cy)};
    BITMAPINFOHEADER* sh = frame->GetFormat();
    // Only 24-bit sources can be stretched; for others the copy is released and the result is
    // null. HQStretchBitmap reports success as 0.
    const bool copied = sh->biBitCount == 24 &&
                        HQStretchBitmap(copy->GetFormat(), copy->GetBits(), target, sh, frame->GetBits(), r) == 0;
    if (!copied) {
        copy->Release();
        return nullptr;
    }
    if (BITMAPINFOHEADER* ta = copy->GetAlphaFormat()) {
        if (BITMAPINFOHEADER* sa = frame->GetAlphaFormat())
            HQStretchAlpha(ta, copy->GetAlphaBits(), target, sa, frame->GetAlphaBits(), r);
        else
            FillDibBytes(ta, copy->GetAlphaBits(), 255, nullptr);
    }
    return copy;
}

IZQVideoFrame* CopyVideoFrameWritable(IZQVideoFrame* frame, IZQVideoAllocator* allocator, const char* file, int line,
                                      double aspectRatio)
{
    VideoFrameInfo info;
    if (!frame || !allocator || FAILED(frame->GetVideoFrameInfo(&info)))
        return nullptr;
    // -1.0 keeps the frame's own aspect ratio.
    if (aspectRatio != -1.0)
        info.SetAspectRatio(aspectRatio);
    CZQVideoFrame* impl = AsVideoFrameImpl(frame);
    // HasAlphaPlane also sees a hidden plane; for other implementations only a visible one can be
    // found.
    const bool alpha = impl ? impl->HasAlphaPlane() : frame->GetAlphaFormat() != nullptr;
    const bool hidden = info.flags & VFI_ALPHA_HIDDEN;
    info.flags = 0;
    IZQVideoFrame* copy = nullptr;
    if (FAILED(allocator->AllocVideoFrame(&copy, &info, VFA_REUSABLE | (alpha ? VFA_ALPHA : 0), file, line)))
        return nullptr;
    // The hidden plane is copied too: the copy hides it again.
    if (hidden && impl)
        impl->SetFlags(impl->GetFlags() & ~VFI_ALPHA_HIDDEN);
    // CopyVideoFrame sees only visible planes, so the source is shown for this call. Its flag is
    // restored before the result is tested, on failure as well.
    const bool copied = CopyVideoFrame(copy, frame);
    if (hidden && impl)
        impl->SetFlags(impl->GetFlags() | VFI_ALPHA_HIDDEN);
    if (!copied) {
        copy->Release();
        return nullptr;
    }
    // Hidden only after the copy: earlier, the target's plane would have looked absent and stayed
    // unfilled.
    if (hidden)
        copy->SetFlags(VFI_ALPHA_HIDDEN);
    return copy;
}
