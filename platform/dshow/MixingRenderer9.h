// The video mixing renderer: the standard renderer's window and positions,
// and a deinterlacing stage in front of the drawing. Its deinterlace modes
// are the media library's filters (yadif, bwdif, w3fdif) under GUIDs of
// their own; they are offered for interleaved YUY2, UYVY and YV12, and the
// chosen one runs on samples whose type says they are interlaced.
#pragma once

#include "platform/dshow/Deinterlacer.h"
#include "platform/dshow/VideoRenderer.h"

// clang-format off
inline constexpr IID IID_IVMRDeinterlaceControl9 = {0xA215FB8D, 0x13C2, 0x4F7F, {0x99, 0x3C, 0x00, 0x3D, 0x62, 0x71, 0xA4, 0x59}};
inline constexpr GUID DEINTERLACE_MODE_YADIF = {0x3C1B6A52, 0x7E0D, 0x4B8F, {0x9A, 0x61, 0x2F, 0x4E, 0x8C, 0x90, 0x15, 0xA1}};
inline constexpr GUID DEINTERLACE_MODE_BWDIF = {0x3C1B6A52, 0x7E0D, 0x4B8F, {0x9A, 0x61, 0x2F, 0x4E, 0x8C, 0x90, 0x15, 0xA2}};
inline constexpr GUID DEINTERLACE_MODE_W3FDIF = {0x3C1B6A52, 0x7E0D, 0x4B8F, {0x9A, 0x61, 0x2F, 0x4E, 0x8C, 0x90, 0x15, 0xA3}};
// clang-format on

enum VMR9_SampleFormat {
    VMR9_SampleReserved = 1,
    VMR9_SampleProgressiveFrame = 2,
    VMR9_SampleFieldInterleavedEvenFirst = 3,
    VMR9_SampleFieldInterleavedOddFirst = 4,
    VMR9_SampleFieldSingleEven = 5,
    VMR9_SampleFieldSingleOdd = 6,
};

// Deinterlace technologies a mode reports.
constexpr DWORD DeinterlaceTech9_Unknown = 0, DeinterlaceTech9_BOBLineReplicate = 0x1,
                DeinterlaceTech9_BOBVerticalStretch = 0x2, DeinterlaceTech9_MedianFiltering = 0x4,
                DeinterlaceTech9_EdgeFiltering = 0x10, DeinterlaceTech9_FieldAdaptive = 0x20,
                DeinterlaceTech9_PixelAdaptive = 0x40, DeinterlaceTech9_MotionVectorSteered = 0x80;
// Interlace flags of a VIDEOINFOHEADER2: interlaced, field 1 first.
constexpr DWORD AMINTERLACE_IsInterlaced = 0x1, AMINTERLACE_Field1First = 0x4;

struct VMR9Frequency {
    DWORD dwNumerator;
    DWORD dwDenominator;
};

struct VMR9VideoDesc {
    DWORD dwSize;
    DWORD dwSampleWidth;
    DWORD dwSampleHeight;
    VMR9_SampleFormat SampleFormat;
    DWORD dwFourCC;
    VMR9Frequency InputSampleFreq;
    VMR9Frequency OutputFrameFreq;
};
static_assert(sizeof(VMR9VideoDesc) == 36);

struct VMR9DeinterlaceCaps {
    DWORD dwSize;
    DWORD dwNumPreviousOutputFrames;
    DWORD dwNumForwardRefSamples;
    DWORD dwNumBackwardRefSamples;
    DWORD DeinterlaceTechnology;
};
static_assert(sizeof(VMR9DeinterlaceCaps) == 20);

class IVMRDeinterlaceControl9 : public IUnknown {
public:
    // Without an array the count; else at most *count modes.
    virtual HRESULT GetNumberOfDeinterlaceModes(const VMR9VideoDesc* desc, DWORD* count, GUID* modes) = 0;
    virtual HRESULT GetDeinterlaceModeCaps(const GUID* mode, const VMR9VideoDesc* desc, VMR9DeinterlaceCaps* caps) = 0;
    virtual HRESULT GetDeinterlaceMode(DWORD stream, GUID* mode) = 0;
    // Stream 0xFFFFFFFF: every stream.
    virtual HRESULT SetDeinterlaceMode(DWORD stream, const GUID* mode) = 0;
    virtual HRESULT GetDeinterlacePrefs(DWORD* prefs) = 0;
    virtual HRESULT SetDeinterlacePrefs(DWORD prefs) = 0;
    // The mode that runs on the current stream (null GUID when none does).
    virtual HRESULT GetActualDeinterlaceMode(DWORD stream, GUID* mode) = 0;

protected:
    ~IVMRDeinterlaceControl9() = default;
};

class CVideoMixingRenderer9 final : public CVideoRenderer, public IVMRDeinterlaceControl9 {
public:
    CVideoMixingRenderer9() : CVideoRenderer("Video Mixing Renderer9", CLSID_VideoMixingRenderer9) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CVideoRenderer::AddRef(); }
    ULONG Release() override { return CVideoRenderer::Release(); }

    HRESULT GetNumberOfDeinterlaceModes(const VMR9VideoDesc* desc, DWORD* count, GUID* modes) override;
    HRESULT GetDeinterlaceModeCaps(const GUID* mode, const VMR9VideoDesc* desc, VMR9DeinterlaceCaps* caps) override;
    HRESULT GetDeinterlaceMode(DWORD stream, GUID* mode) override;
    HRESULT SetDeinterlaceMode(DWORD stream, const GUID* mode) override;
    HRESULT GetDeinterlacePrefs(DWORD* prefs) override;
    HRESULT SetDeinterlacePrefs(DWORD prefs) override;
    HRESULT GetActualDeinterlaceMode(DWORD stream, GUID* mode) override;

    // How many samples went through the deinterlacer, and the last picture it gave.
    int SamplesDeinterlaced() const { return m_deinterlaced; }
    const std::vector<BYTE>& LastDeinterlaced() const { return m_picture; }

protected:
    HRESULT TransformSample(const AM_MEDIA_TYPE& type, const BYTE*& data, LONG& size) override;
    void OnConnectionTypeChanged() override { m_deinterlacer.Close(); }

private:
    GUID m_mode{};
    DWORD m_prefs = 0;
    CDeinterlacer m_deinterlacer;
    std::vector<BYTE> m_picture;
    std::atomic<int> m_deinterlaced{0};
};
