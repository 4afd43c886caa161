// The still-frame part of a capture controller: the frame grabber and its
// null renderer that the preview set-up adds, and the grabbing of the next
// frame into a JPEG picture.
#pragma once

#include "tvcapture/CaptureFilters.h"

#include <condition_variable>
#include <mutex>
#include <vector>

class CSnapShot : public IJYBufferCallback {
public:
    static constexpr DWORD kWaitMs = 5000;

    CSnapShot() = default;
    virtual ~CSnapShot();
    CSnapShot(const CSnapShot&) = delete;
    CSnapShot& operator=(const CSnapShot&) = delete;

    // The next frame of the grabber as a JPEG file; E_FAIL when none came
    // within kWaitMs of the user clock or the frame was not whole.
    HRESULT TakeSnapShot(const char* fileName);
    // The grabber forgets the frame asked for; E_FAIL without a grabber.
    HRESULT CancelSnapShot();
    bool HasGrabber() const { return m_grabFilter != nullptr; }

    // IJYBufferCallback: the grabber's connection type, then its sample.
    HRESULT SampleCallback(IMediaSample* sample) override;
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override;

    IBaseFilter* GrabFilter() const { return m_grabFilter; }
    IBaseFilter* NullRenderer() const { return m_nullRenderer; }

protected:
    IBaseFilter* m_grabFilter = nullptr;
    IBaseFilter* m_nullRenderer = nullptr;

private:
    std::mutex m_grabLock;
    std::condition_variable m_arrived;
    GUID m_subtype{};
    BITMAPINFOHEADER m_header{};
    // The grabbed frame as a bottom-up 24-bit DIB (header and rows).
    std::vector<BYTE> m_dib;
    bool m_done = false;
    HRESULT m_result = E_FAIL;
};
