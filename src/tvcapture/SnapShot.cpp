/*
 * Grabs one video frame from a filter in the capture graph and writes it as a JPEG file.
 * TakeSnapShot arms the grabber with this object and waits, while SetMediaType stores the frame
 * format and SampleCallback turns the sample into a DIB in m_dib. The callbacks and the waiting
 * caller share m_done and m_result under m_grabLock, and m_arrived wakes the caller.
 */
#include "tvcapture/SnapShot.h"

#include "import/MemJpeg.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/user/Timer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

CSnapShot::~CSnapShot()
{
    SafeRelease(m_nullRenderer);
    SafeRelease(m_grabFilter);
}

// A null or unsuitable type clears m_header, and the zero sizes then make both SampleCallback and
// TakeSnapShot refuse the frame.
HRESULT CSnapShot::SetMediaType(const AM_MEDIA_TYPE* type)
{
    const VIDEOINFOHEADER2* info = type ? VideoInfo2Of(*type) : nullptr;
    std::lock_guard lock(m_grabLock);
    m_header = info ? info->bmiHeader : BITMAPINFOHEADER{};
    m_subtype = type ? type->subtype : GUID_NULL;
    return info && info->bmiHeader.biWidth > 0 && info->bmiHeader.biHeight != 0 ? S_OK : E_FAIL;
}

HRESULT CSnapShot::SampleCallback(IMediaSample* sample)
{
    BYTE* data = nullptr;
    if (!sample || FAILED(sample->GetPointer(&data)))
        return E_POINTER;
    std::lock_guard lock(m_grabLock);
    // A negative biHeight marks a top-down picture, so only its magnitude counts as the number of
    // rows.
    const int width = m_header.biWidth, height = std::abs(m_header.biHeight);
    // The picture is taken from the sample only as far as the sample holds
    // it: a frame shorter than its format says is refused, never read past.
    HRESULT result = E_FAIL;
    if (width > 0 && height > 0) {
        const int rowBytes = RgbRowBytes(width);
        std::vector<BYTE> topDown(size_t(rowBytes) * height);
        if (ConvertVideoSampleToRgb24(m_subtype, data, sample->GetActualDataLength(), width, height,
                                      m_header.biHeight > 0 && m_subtype == MEDIASUBTYPE_RGB24, topDown.data(),
                                      rowBytes)) {
            BITMAPINFOHEADER header{};
            header.biSize = sizeof header;
            header.biWidth = width;
            header.biHeight = height;
            header.biPlanes = 1;
            header.biBitCount = 24;
            header.biSizeImage = DWORD(rowBytes * height);
            // The header and the pixel rows lie in one block: with 1920 bytes a row and 480 rows,
            // 921600 bytes follow the 40 of the header.
            m_dib.assign(sizeof header + topDown.size(), 0);
            std::memcpy(m_dib.data(), &header, sizeof header);
            BYTE* bits = m_dib.data() + sizeof header;
            for (int row = 0; row < height; ++row) {
                const BYTE* from = topDown.data() + size_t(row) * rowBytes;
                // A positive biHeight in the DIB means bottom-up rows, so of 480 rows the first
                // goes to position 479. The inner loop swaps the first and third byte, as a DIB
                // stores blue first.
                BYTE* to = bits + size_t(height - 1 - row) * rowBytes;
                for (int x = 0; x < width; ++x) {
                    to[3 * x] = from[3 * x + 2];
                    to[3 * x + 1] = from[3 * x + 1];
                    to[3 * x + 2] = from[3 * x];
                }
            }
            result = S_OK;
        }
    }
    m_result = result;
    // Set after a failed conversion too, so that the caller stops waiting at once.
    m_done = true;
    m_arrived.notify_all();
    return result;
}

namespace {

// The grab filter's still interface, with a reference; null without one.
IJYSnapShotGrabber* StillGrabberOf(IBaseFilter* filter)
{
    IJYSnapShotGrabber* grabber = nullptr;
    if (filter && FAILED(filter->QueryInterface(IID_IJYSnapShotGrabber, reinterpret_cast<void**>(&grabber))))
        grabber = nullptr;
    return grabber;
}

} // namespace

HRESULT CSnapShot::CancelSnapShot()
{
    IJYSnapShotGrabber* grabber = StillGrabberOf(m_grabFilter);
    if (!grabber)
        return E_FAIL;
    grabber->GrabNextSample(nullptr);
    grabber->Release();
    return S_OK;
}

HRESULT CSnapShot::TakeSnapShot(const char* fileName)
{
    if (!fileName)
        return E_POINTER;
    IJYSnapShotGrabber* grabber = StillGrabberOf(m_grabFilter);
    if (!grabber)
        return E_FAIL;
    {
        // The old outcome must be cleared before the grabber is armed; done later, it could wipe
        // out a frame that had already arrived.
        std::lock_guard lock(m_grabLock);
        m_done = false;
        m_result = E_FAIL;
    }
    grabber->GrabNextSample(this);
    grabber->Release();
    if (m_header.biWidth <= 0 || m_header.biHeight == 0) {
        CancelSnapShot();
        return E_FAIL;
    }
    // The wait is measured on the user clock, so it follows a stepped clock.
    const DWORD start = GetUserClockTime();
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 it gives 32
    // ms. The short waits let the loop read the user clock again even when no frame comes.
    std::unique_lock lock(m_grabLock);
    while (!m_done && GetUserClockTime() - start < kWaitMs)
        m_arrived.wait_for(lock, std::chrono::milliseconds(5));
    const bool done = m_done;
    const HRESULT result = m_result;
    lock.unlock();
    if (!done)
        CancelSnapShot();
    if (!done || FAILED(result))
        return E_FAIL;
    return WriteDibToJpegFile(reinterpret_cast<const BITMAPINFOHEADER*>(m_dib.data()), nullptr, fileName, 90) ? S_OK
                                                                                                              : E_FAIL;
}
