// The program's record sink "DSCapture": the end of a record graph. Its
// "Video" input hands each frame as a packed DIB, its "Audio" input each
// buffer of PCM, to the writer of the recording: frames numbered from 0 by
// when they come (a lost frame leaves its number out), audio frames counted
// from 0. The record position is the bytes the writer reports written for
// them since it was set; the numbers left out are the frames lost on the way.
#pragma once

#include "export/ExportInterfaces.h"
#include "platform/dshow/BaseFilter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_DSCapture = {0xD3B06B05, 0x3667, 0x4175, {0xB2, 0xD2, 0xD5, 0x4D, 0xCE, 0xD5, 0xE9, 0xF1}};
inline constexpr IID IID_IDSCaptureControl = {0xA007FC32, 0x48E3, 0x4534, {0xAC, 0x9A, 0x3B, 0xE3, 0x3C, 0x96, 0x34, 0xE3}};
// clang-format on

struct IDSCaptureControl : public IUnknown {
    // The writer to hand the samples to; null detaches it.
    virtual HRESULT SetWriter(IZQVideoExport* writer) = 0;  // 3
    virtual HRESULT Reserved(DWORD_PTR a, DWORD_PTR b) = 0; // 4
    // The bytes the writer has reported written since it was set (the
    // multiplex writer counts the video packets it hands on, and the
    // controller asks the multiplexer itself for its bytes).
    virtual HRESULT GetRecordPosition(int64_t* bytes, uint32_t reserved) = 0; // 5
    // A video subtype the writer takes besides RGB24.
    virtual HRESULT AddAcceptedSubtype(GUID subtype) = 0; // 6
    // The frame numbers left out since the first frame: pictures the device
    // lost on the clock, which a writer that keeps the clock repeats.
    virtual HRESULT GetSkippedFrameCount(int64_t* frames) = 0; // 7

protected:
    ~IDSCaptureControl() = default;
};

class CDSCaptureFilter final : public CBaseFilter, public IDSCaptureControl, public IZQStatus {
public:
    CDSCaptureFilter();
    ~CDSCaptureFilter() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 2; }
    CBasePin* PinAt(int index) override;

    HRESULT SetWriter(IZQVideoExport* writer) override;
    HRESULT Reserved(DWORD_PTR, DWORD_PTR) override { return E_NOTIMPL; }
    HRESULT GetRecordPosition(int64_t* bytes, uint32_t reserved) override;
    HRESULT AddAcceptedSubtype(GUID subtype) override;
    HRESULT GetSkippedFrameCount(int64_t* frames) override;

    HRESULT GetStatus(void*, uint64_t*, int32_t) override { return E_NOTIMPL; }
    HRESULT SetStatus(const void*, uint64_t, uint32_t) override { return E_NOTIMPL; }
    // The status record's callback is kept; nothing reports through it yet.
    HRESULT SetStatusContext(const StatusContext*) override { return S_OK; }

private:
    class VideoInput;
    class AudioInput;
    // The writer with a reference for one write, null without one.
    IZQVideoExport* TakeWriter();

    std::unique_ptr<VideoInput> m_video;
    std::unique_ptr<AudioInput> m_audio;
    std::mutex m_lock;
    IZQVideoExport* m_writer = nullptr;
    std::atomic<uint64_t> m_written{0};
    std::vector<GUID> m_subtypes;
};

// Enters the filter as the program's module "DSCapture".
void RegisterRecordSinkModule();
