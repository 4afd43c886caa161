// The standard video renderer: one input pin that takes video in RGB24,
// YUY2, UYVY or YV12 (VIDEOINFOHEADER2), and a window of its own into which
// each received sample is drawn, turned into RGB and stretched from the
// source rectangle onto the destination rectangle (nearest pixels); the
// rest of the window is black. The window is a hidden popup until its
// owner is set; mouse messages go to the message drain.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/gdi/NearestRows.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class CVideoRenderer : public CBaseFilter, public IVideoWindow, public IBasicVideo {
public:
    CVideoRenderer() : CVideoRenderer("Video Renderer", CLSID_VideoRenderer) {}
    ~CVideoRenderer() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }

    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override;

    // IVideoWindow
    HRESULT put_Owner(HWND owner) override;
    HRESULT get_Owner(HWND* owner) override;
    HRESULT put_MessageDrain(HWND drain) override;
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT get_WindowStyle(LONG* style) override;
    HRESULT put_Visible(LONG visible) override;
    HRESULT get_Visible(LONG* visible) override;
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT HideCursor(LONG hide) override;

    // IBasicVideo
    HRESULT SetDefaultSourcePosition() override;
    HRESULT GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT SetSourcePosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetVideoSize(LONG* width, LONG* height) override;

    HWND VideoWindow() const { return m_window; }
    bool IsCursorHidden() const { return m_cursorHidden; }
    int SamplesDrawn() const { return m_samplesDrawn; }
    // The procedure of the renderer's window class.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    CVideoRenderer(const char* name, const CLSID& clsid);
    // A renderer that works on the samples first (deinterlacing) may hand
    // back another sample of the same type, or S_FALSE while it has none
    // to show yet. Runs under the filter lock.
    virtual HRESULT TransformSample(const AM_MEDIA_TYPE&, const BYTE*&, LONG&) { return S_OK; }
    virtual void OnConnectionTypeChanged() {}

private:
    class InputPin;
    friend class InputPin;

    HRESULT ReceiveSample(const BYTE* data, LONG size);
    void OnConnected();
    void Paint(HDC dc);
    RECT TargetRect() const;
    bool Shrinks(const RECT& target) const;
    void PaintNow();
    // The nearest pixels of the source rectangle of an RGB24 picture, kept
    // as 32-bit words of the target's size.
    void PrepareRows(bool bottomUp, SIZE size);
    void ShrinkInto(const BYTE* picture, bool bottomUp, int width, int height);
    // The same written into the window as they are picked; false when the
    // window did not take all of them (the kept picture is whole then too).
    bool DrawShrunk(const BYTE* picture, bool bottomUp, const RECT& target);

    std::unique_ptr<InputPin> m_pin;
    HWND m_window = nullptr;
    HWND m_drain = nullptr;
    bool m_cursorHidden = false;
    bool m_destinationSet = false;
    RECT m_source{0, 0, 0, 0};
    RECT m_destination{0, 0, 0, 0};
    SIZE m_videoSize{0, 0};
    // The last sample as top-down RGB24 rows.
    std::vector<BYTE> m_picture;
    // The picture shrunk to the window as 32-bit words, when the window is
    // the smaller; an RGB24 sample for a smaller window comes only into it
    // (the full picture is stale then).
    std::vector<uint32_t> m_shown;
    SIZE m_shownSize{0, 0};
    bool m_pictureStale = false;
    // The nearest pixels of m_rowsPart of a picture shaped as m_shrinkSource.
    std::optional<NearestRows24To32> m_rows;
    BITMAPINFOHEADER m_shrinkSource{};
    RECT m_rowsPart{0, 0, 0, 0};
    std::atomic<int> m_samplesDrawn{0}; // counted by the streaming thread, read by any
};

// Bytes in one RGB24 row of a picture `width` pixels wide, padded to a whole
// DWORD as DIB rows are.
inline int RgbRowBytes(LONG width) { return int((3 * width + 3) & ~3); }

// The colour formats the renderer takes, and planar I420 that the colour
// converter takes for it, into top-down RGB24 rows of `targetRowBytes`
// (BT.601 studio range). False for any other subtype or a sample too small
// for the picture.
bool ConvertVideoSampleToRgb24(const GUID& subtype, const BYTE* data, LONG size, int width, int height, bool bottomUp,
                               BYTE* target, int targetRowBytes);
