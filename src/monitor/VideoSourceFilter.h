// The video source filter of the playback graphs: one output pin that
// offers the media type the mode sets, and SendFrame, which hands one frame
// the program computed to the filter behind it. It stands in for the
// system's source filter module "jyvideosource.ax" and is made by its
// class id. A registered listener is asked for the next frame (event 0)
// each time the filter starts running.
#pragma once

#include "monitor/VideoModeCreation.h"
#include "platform/dshow/BaseFilter.h"

#include <memory>

class IZQVideoFrame;
class IZQUserInterfaceCallback;

// clang-format off
inline constexpr CLSID CLSID_JYVideoSourceFilter = {0xB0F14E3B, 0x048E, 0x4C29, {0xB2, 0xE2, 0x49, 0xBF, 0x07, 0xBD, 0xBC, 0xA5}};
inline constexpr IID IID_IJYVideoSource2 = {0xD72140FD, 0xBE79, 0x4586, {0x98, 0x34, 0x96, 0x39, 0x65, 0xE8, 0xFE, 0x4D}};
// clang-format on

class IJYVideoSource2 : public IUnknown {
public:
    // The address of a description's pitch, followed by its window and source rectangles.
    virtual HRESULT SetLayout(const void* layout) = 0;                   // 3
    virtual HRESULT SendFrame(IZQVideoFrame* frame, uint32_t flags) = 0; // 4
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type) = 0;         // 5

protected:
    ~IJYVideoSource2() = default;
};

class CJYVideoSourceFilter final : public CBaseFilter, public IJYVideoSource2, public IZqListenerRegistration {
public:
    CJYVideoSourceFilter();
    ~CJYVideoSourceFilter() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override;

    HRESULT SetLayout(const void* layout) override;
    // VFW_E_NOT_CONNECTED without a connection; E_INVALIDARG for a frame
    // smaller than the connection's samples.
    HRESULT SendFrame(IZQVideoFrame* frame, uint32_t flags) override;
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override;

    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Register(const void* record) override;

    int FramesSent() const { return m_framesSent; }

protected:
    void OnStateChanged(FILTER_STATE state) override;

private:
    class OutputPin;
    std::unique_ptr<OutputPin> m_pin;
    const void* m_layout = nullptr;
    int m_framesSent = 0;
    IZQUserInterfaceCallback* m_listener = nullptr;
};

// Enters the source filter into the class registry and its module.
void RegisterVideoSourceFilterClass();
