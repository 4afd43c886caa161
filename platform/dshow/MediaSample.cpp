/*
 * Manages a pool of equally sized buffers that are lent out as media samples. SetProperties builds
 * the pool, Commit opens it for lending, and GetBuffer takes a sample from the free list, waiting
 * if need be. The last Release on a sample puts it back through ReleaseBuffer instead of deleting
 * it. Each lent sample counts as a reference on the allocator, so the pool outlives its borrowers.
 * One lock guards the free list, the commit state and the allocator's reference count.
 */
#include "platform/dshow/MediaSample.h"

#include <algorithm>
#include <memory>

class CMemAllocator::Sample final : public IMediaSample {
public:
    Sample(CMemAllocator& allocator, LONG size) : m_allocator(allocator), m_buffer(size_t(std::max<LONG>(0, size))) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IMediaSample)
            return E_NOINTERFACE;
        *object = static_cast<IMediaSample*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    // The last reference hands the sample back (and lets go of the allocator it kept alive).
    ULONG Release() override
    {
        // Kept in a local because after ReleaseBuffer the sample may already be lent again, or be
        // deleted along with its allocator.
        const ULONG left = --m_references;
        if (left == 0)
            m_allocator.ReleaseBuffer(this);
        return left;
    }

    HRESULT GetPointer(BYTE** buffer) override
    {
        if (!buffer)
            return E_POINTER;
        *buffer = m_buffer.data();
        return S_OK;
    }
    LONG GetSize() override { return LONG(m_buffer.size()); }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override
    {
        if (!start || !stop)
            return E_POINTER;
        if (!m_timeValid)
            return VFW_E_SAMPLE_TIME_NOT_SET;
        *start = m_start, *stop = m_stop;
        return S_OK;
    }
    HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) override
    {
        // A null start clears the times; a start without a stop gives an empty span, so 400000
        // alone yields 400000 for both.
        m_timeValid = start != nullptr;
        m_start = start ? *start : 0;
        m_stop = stop ? *stop : m_start;
        return S_OK;
    }
    HRESULT IsSyncPoint() override { return m_sync ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(BOOL sync) override { return m_sync = sync, S_OK; }
    HRESULT IsPreroll() override { return m_preroll ? S_OK : S_FALSE; }
    HRESULT SetPreroll(BOOL preroll) override { return m_preroll = preroll, S_OK; }
    LONG GetActualDataLength() override { return m_length; }
    HRESULT SetActualDataLength(LONG length) override
    {
        // The sign is tested first, as a negative length would turn into a huge size_t.
        if (length < 0 || size_t(length) > m_buffer.size())
            return VFW_E_BUFFER_OVERFLOW;
        m_length = length;
        return S_OK;
    }
    HRESULT IsDiscontinuity() override { return m_discontinuity ? S_OK : S_FALSE; }
    HRESULT SetDiscontinuity(BOOL discontinuity) override { return m_discontinuity = discontinuity, S_OK; }
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override
    {
        if (!start || !stop)
            return E_POINTER;
        if (!m_mediaTimeValid)
            return VFW_E_MEDIA_TIME_NOT_SET;
        *start = m_mediaStart, *stop = m_mediaStop;
        return S_OK;
    }
    HRESULT SetMediaTime(const LONGLONG* start, const LONGLONG* stop) override
    {
        m_mediaTimeValid = start != nullptr;
        m_mediaStart = start ? *start : 0;
        m_mediaStop = stop ? *stop : m_mediaStart;
        return S_OK;
    }

    // Lent out: one reference, times and flags cleared, the whole buffer as data.
    void Lend()
    {
        // Runs under the allocator's lock before anyone else has the pointer. A writer that fills
        // only part of the buffer must set the actual length itself.
        m_references = 1;
        m_timeValid = m_mediaTimeValid = m_sync = m_preroll = m_discontinuity = false;
        m_length = LONG(m_buffer.size());
    }

private:
    CMemAllocator& m_allocator;
    std::vector<BYTE> m_buffer;
    // Zero while the sample lies in the free list; atomic because filters on different threads may
    // share a sample.
    std::atomic<ULONG> m_references{0};
    LONG m_length = 0;
    REFERENCE_TIME m_start = 0, m_stop = 0;
    LONGLONG m_mediaStart = 0, m_mediaStop = 0;
    bool m_timeValid = false, m_mediaTimeValid = false, m_sync = false, m_preroll = false, m_discontinuity = false;
};

CMemAllocator::CMemAllocator() = default;

CMemAllocator::~CMemAllocator()
{
    // Reached through the last Release, when no sample is lent, so m_samples holds nothing still
    // in use.
    for (Sample* sample : m_samples)
        delete sample;
}

HRESULT CMemAllocator::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IMemAllocator)
        return E_NOINTERFACE;
    *object = static_cast<IMemAllocator*>(this);
    AddRef();
    return S_OK;
}

ULONG CMemAllocator::AddRef()
{
    std::lock_guard lock(m_lock);
    return ++m_references;
}

ULONG CMemAllocator::Release()
{
    ULONG left;
    {
        std::lock_guard lock(m_lock);
        // The lock is a member, so it must be let go before the object is deleted.
        left = --m_references;
    }
    if (left == 0)
        delete this;
    return left;
}

HRESULT CMemAllocator::SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (!request || !actual)
        return E_POINTER;
    if (request->cBuffers <= 0 || request->cbBuffer <= 0)
        return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    if (m_committed)
        return VFW_E_ALREADY_COMMITTED;
    // A lent sample is missing from the free list; rebuilding the pool now would delete a buffer
    // somebody still holds.
    if (m_free.size() != m_samples.size())
        return VFW_E_BUFFERS_OUTSTANDING;
    for (Sample* sample : m_samples)
        delete sample;
    m_samples.clear();
    // An alignment below 1 becomes 1 and the prefix is 0: a request for 4 buffers of 1000 bytes
    // with alignment 0 is answered with 4, 1000, 1, 0.
    m_properties = {request->cBuffers, request->cbBuffer, std::max<LONG>(1, request->cbAlign), 0};
    for (LONG i = 0; i < m_properties.cBuffers; ++i)
        m_samples.push_back(new Sample(*this, m_properties.cbBuffer));
    m_free = m_samples;
    *actual = m_properties;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* properties)
{
    if (!properties)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *properties = m_properties;
    return S_OK;
}

HRESULT CMemAllocator::Commit()
{
    std::lock_guard lock(m_lock);
    // SetProperties has to come first, since there is nothing to lend without it.
    if (m_samples.empty())
        return VFW_E_SIZENOTSET;
    m_committed = true;
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    {
        std::lock_guard lock(m_lock);
        m_committed = false;
    }
    // Wakes every waiting GetBuffer, which then answers VFW_E_NOT_COMMITTED. Samples already lent
    // stay valid and come back later.
    m_freed.notify_all();
    return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD flags)
{
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    std::unique_lock lock(m_lock);
    // Waiting ends with a returned sample or with Decommit, so both have to be told apart below.
    if (!(flags & AM_GBF_NOWAIT))
        m_freed.wait(lock, [this] { return !m_committed || !m_free.empty(); });
    if (!m_committed)
        return VFW_E_NOT_COMMITTED;
    // Only a caller that passed AM_GBF_NOWAIT gets here with an empty list.
    if (m_free.empty())
        return VFW_E_TIMEOUT;
    Sample* lent = m_free.back();
    m_free.pop_back();
    // Counted directly, because AddRef would take m_lock again and deadlock.
    ++m_references; // a lent sample keeps its allocator
    lent->Lend();
    *sample = lent;
    return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    {
        std::lock_guard lock(m_lock);
        // The cast holds only for samples of this allocator's own making.
        m_free.push_back(static_cast<Sample*>(sample));
    }
    m_freed.notify_one();
    // Gives back the reference taken in GetBuffer. It may delete the allocator and the sample with
    // it, so it comes after the unlock and the notification, and no member is touched afterwards.
    Release();
    return S_OK;
}
