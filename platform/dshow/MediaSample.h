// Samples with their times and flags, and the allocators that lend them:
// an output pin fills a sample from its allocator, sets its length, times
// and flags and hands it to the input pin it is connected to
// (IMemInputPin::Receive). The sample goes back to its allocator with its
// last Release.
#pragma once

#include "platform/dshow/MediaTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

using REFERENCE_TIME = int64_t;

// clang-format off
inline constexpr IID IID_IMediaSample = {0x56A8689A, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMemAllocator = {0x56A8689C, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr CLSID CLSID_MemoryAllocator = {0x1E651CC0, 0xB199, 0x11D0, {0x82, 0x12, 0x00, 0xC0, 0x4F, 0xC3, 0x2C, 0x45}};
// clang-format on

constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = HRESULT(0x80040249u);
constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = HRESULT(0x80040251u);
constexpr HRESULT VFW_E_NOT_COMMITTED = HRESULT(0x80040211u);
constexpr HRESULT VFW_E_SIZENOTSET = HRESULT(0x80040212u);
constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = HRESULT(0x80040215u);
constexpr HRESULT VFW_E_TIMEOUT = HRESULT(0x8004022Eu);
constexpr HRESULT VFW_E_BUFFER_OVERFLOW = HRESULT(0x8004020Du);
constexpr HRESULT VFW_E_NO_ALLOCATOR = HRESULT(0x8004020Au);
constexpr HRESULT VFW_E_ALREADY_COMMITTED = HRESULT(0x80040210u);
// GetBuffer: answer VFW_E_TIMEOUT at once instead of waiting for a free sample.
constexpr DWORD AM_GBF_NOWAIT = 4;

class IMediaSample : public IUnknown {
public:
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual LONG GetSize() = 0;
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    // Null start clears both times.
    virtual HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) = 0;
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL sync) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL preroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    // VFW_E_BUFFER_OVERFLOW past the buffer's size.
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
    virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;
    virtual HRESULT SetMediaTime(const LONGLONG* start, const LONGLONG* stop) = 0;

protected:
    ~IMediaSample() = default;
};

struct ALLOCATOR_PROPERTIES {
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    LONG cbPrefix;
};

class IMemAllocator : public IUnknown {
public:
    // What the allocator can give is written back into actual.
    virtual HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) = 0;
    virtual HRESULT Commit() = 0;
    // Waiting GetBuffer calls answer VFW_E_NOT_COMMITTED.
    virtual HRESULT Decommit() = 0;
    // A free sample with a reference, its times and flags cleared.
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) = 0;
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;

protected:
    ~IMemAllocator() = default;
};

// The memory allocator: cBuffers samples of cbBuffer bytes each, lent one at
// a time; GetBuffer waits while all are out.
class CMemAllocator final : public IMemAllocator {
public:
    CMemAllocator();
    CMemAllocator(const CMemAllocator&) = delete;
    CMemAllocator& operator=(const CMemAllocator&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

private:
    class Sample;
    ~CMemAllocator();

    std::mutex m_lock;
    std::condition_variable m_freed;
    ULONG m_references = 1;
    ALLOCATOR_PROPERTIES m_properties{};
    bool m_committed = false;
    std::vector<Sample*> m_samples, m_free;
};
