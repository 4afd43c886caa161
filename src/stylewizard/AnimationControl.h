// The style wizard's preview animation: a child window that plays the video
// of a file frame by frame on a timer, drawn over a copy of the parent's
// pixels under it with one key colour of the frames left transparent.
#pragma once

#include "platform/mfc/Wnd.h"
#include "platform/win32/Errors.h"

#include <cstdint>
#include <string>

class IZQVideoStream;

// CAVICtrl::Open options.
constexpr uint32_t AVI_HALF_SPEED = 0x01;
constexpr uint32_t AVI_DOUBLE_SPEED = 0x02;
constexpr uint32_t AVI_CENTRE = 0x04;
constexpr uint32_t AVI_STRETCH = 0x08;
constexpr uint32_t AVI_KEEP_CENTRE = 0x10;
constexpr uint32_t AVI_PLAY = 0x20;
constexpr uint32_t AVI_WINDOW_BACKGROUND = 0x40;
constexpr uint32_t AVI_KEY_FROM_FIRST_PIXEL = 0x80;

class CAVICtrl : public CWnd {
public:
    static constexpr UINT_PTR kTimerId = 111;

    CAVICtrl() = default;
    ~CAVICtrl() override;
    CAVICtrl(const CAVICtrl&) = delete;
    CAVICtrl& operator=(const CAVICtrl&) = delete;

    // E_FAIL before the window exists; the reader's error for a file whose
    // video cannot be read (no stream is kept then).
    HRESULT Open(const char* file, uint32_t options, COLORREF transparent);
    // The animation held in memory: written to a file of its own, made
    // unique in the temporary folder and removed again on Close.
    HRESULT OpenFromMemory(const void* bytes, size_t size, const char* extension, uint32_t options,
                           COLORREF transparent);
    // 1 when started; while playing, only back to the first frame (0).
    int Play(bool stopAtEnd);
    int Stop(bool rewind);
    void Close();

    bool IsPlaying() const { return m_playing; }
    uint32_t CurrentFrame() const { return m_currentFrame; }
    uint32_t FrameCount() const { return m_frameCount; }
    uint32_t FrameInterval() const { return m_frameInterval; }
    COLORREF TransparentColor() const { return m_transparent; }
    const std::string& TemporaryFile() const { return m_temporaryFile; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnTimer(UINT_PTR id);
    void OnWindowPosChanging(WINDOWPOS* position);
    LRESULT OnSysColorChange(WPARAM, LPARAM);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The frame shown at the frame's time, a packed DIB the reader owns.
    const BITMAPINFOHEADER* Frame(uint32_t index) const;
    void TakeParentBackground();
    void FillWindowBackground();
    // The copy of what lies under the window, a section of width x height.
    void HoldBackground(HDC like, int width, int height);
    void ReleaseBackground();
    // An unscaled 24-bit frame laid over the background in one pass; false
    // (nothing painted) for other frames and targets.
    bool PaintKeyedFrame(HDC target, const BITMAPINFOHEADER* frame, int width, int height);
    // The frame's picture at its painted size, in a memory DC kept between paints.
    bool HoldPicture(HDC like, int width, int height);
    void ReleasePicture();
    COLORREF FirstPixelColor() const;

    std::string m_temporaryFile;
    HDC m_background = nullptr;
    HBITMAP m_backgroundBitmap = nullptr;
    HGDIOBJ m_previousBitmap = nullptr;
    const uint32_t* m_backgroundBits = nullptr;
    int m_backgroundWidth = 0, m_backgroundHeight = 0;
    bool m_backgroundDirty = true;
    HDC m_picture = nullptr;
    HBITMAP m_pictureBitmap = nullptr;
    HGDIOBJ m_previousPictureBitmap = nullptr;
    int m_pictureBitmapWidth = 0, m_pictureBitmapHeight = 0;
    IZQVideoStream* m_stream = nullptr;
    double m_framesPerSecond = 25.0;
    uint32_t m_options = 0;
    COLORREF m_transparent = RGB(0, 255, 0);
    uint32_t m_frameInterval = 40;
    uint32_t m_frameCount = 0;
    uint32_t m_currentFrame = 0;
    bool m_stopAtEnd = false;
    bool m_playing = false;
    int m_offsetX = 0, m_offsetY = 0;
    int m_pictureWidth = 0, m_pictureHeight = 0;
};
