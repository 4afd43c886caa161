/*
 * Cuts a rectangle out of a frame into a new frame. The region object keeps a reference to its
 * source frame for as long as it lives and forwards the interface queries it does not answer
 * itself. A request is checked first, then the description of the part is derived from the
 * source's, and last the picture and visible alpha are copied.
 */
#include "pictures/VideoFrameRegion.h"

#include "pictures/DibToolkit.h"
#include "platform/com/RefCounted.h"

namespace {

class CVideoFrameRegion final : public RefCounted<IVideoFrameRegion> {
public:
    explicit CVideoFrameRegion(CZQVideoFrame* frame) : m_frame(frame) { m_frame->AddRef(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // Other ids, IUnknown included, go to the frame, as does a null out pointer.
        if (object && iid == IID_IVideoFrameRegion) {
            AddRef();
            *object = static_cast<IVideoFrameRegion*>(this);
            return S_OK;
        }
        return m_frame->QueryInterface(iid, object);
    }
    HRESULT GetRegion(const RECT* rect, IZQVideoFrame** region) override;

private:
    ~CVideoFrameRegion() override { m_frame->Release(); }

    CZQVideoFrame* m_frame;
};

HRESULT CVideoFrameRegion::GetRegion(const RECT* rect, IZQVideoFrame** region)
{
    if (!region)
        return E_POINTER;
    *region = nullptr;
    const BITMAPINFOHEADER* picture = m_frame->GetFormat();
    if (!rect || !picture)
        return E_INVALIDARG;
    const SIZE whole = m_frame->GetFrameSize();
    const LONG w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0 || rect->left < 0 || rect->top < 0 || rect->right > whole.cx || rect->bottom > whole.cy)
        return E_INVALIDARG;
    if (picture->biBitCount % 8 != 0)
        return E_NOTIMPL;
    // Two YUY2 pixels share one U and one V byte, so left edge and width must both be even: left 2
    // with width 5 is refused.
    if (picture->biCompression == FOURCC_YUY2 && ((rect->left | w) & 1))
        return E_INVALIDARG;
    VideoFrameInfo info;
    if (FAILED(m_frame->GetVideoFrameInfo(&info)))
        return E_FAIL;
    // The pixels keep their shape: the picture's ratio shrinks with the part taken.
    const double aspect = m_frame->GetAspectRatio() * (static_cast<double>(w) * whole.cy) /
                          (static_cast<double>(h) * whole.cx);
    const GUID subtype = info.subtype;
    // The left half of a 720x576 frame at 4:3 is 360x576 with ratio 0.667, stored as 2:3. Buffer
    // width 0 makes the rows as wide as the part.
    info.Set(subtype, SIZE{w, h}, aspect, 0);
    info.flags = 0;
    BITMAPINFOHEADER* alpha = m_frame->GetAlphaFormat();
    CZQVideoFrame* part = CreateVideoFrame(info, alpha ? VFA_ALPHA : 0, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
    if (!part)
        return E_OUTOFMEMORY;
    const RECT to{0, 0, w, h};
    RECT from = *rect, into = to;
    bool copied = CopyBitmap(part->GetFormat(), part->GetBits(), &into, picture, m_frame->GetBits(), &from);
    if (alpha) {
        // Both rectangles are set afresh because CopyBitmap received them by address; a change
        // made during the picture copy must not shift the alpha copy.
        from = *rect, into = to;
        copied = copied &&
                 CopyBitmap(part->GetAlphaFormat(), part->GetAlphaBits(), &into, alpha, m_frame->GetAlphaBits(), &from);
    }
    if (!copied) {
        part->Release();
        return E_FAIL;
    }
    *region = part;
    return S_OK;
}

} // namespace

IVideoFrameRegion* CreateVideoFrameRegion(CZQVideoFrame* frame) { return new CVideoFrameRegion(frame); }
