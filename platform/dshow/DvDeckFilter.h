// The common part of the DV tape decks' filters (the simulated deck, the
// FireWire one): the stream pin, interleaved DV (dvsd) in whole frames of
// the signal's size with the frames it lost, and the answers of a VCR to
// the graph's questions, each from what the deck reads of its tape.
#pragma once

#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/DeviceFilter.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/DvInterfaces.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

// The 32-byte DVINFO block of the stream's format.
constexpr ULONG kDvInfoBytes = 32;

// The DV stream pin: interleaved DV in whole frames.
class CDvStreamPin final : public CCaptureOutputPin, public IAMDroppedFrames {
public:
    // frameBytes: 144000 for 625/50, 120000 for 525/60.
    CDvStreamPin(CBaseFilter& owner, LONG frameBytes)
        : CCaptureOutputPin(owner, "DV A/V Out", PIN_CATEGORY_CAPTURE), m_frameBytes(frameBytes)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IAMDroppedFrames) {
            *object = static_cast<IAMDroppedFrames*>(this);
            AddRef();
            return S_OK;
        }
        return CCaptureOutputPin::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CCaptureOutputPin::AddRef(); }
    ULONG Release() override { return CCaptureOutputPin::Release(); }

    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        if (index != 0)
            return S_FALSE;
        AM_MEDIA_TYPE made;
        made.majortype = MEDIATYPE_Interleaved;
        made.subtype = MEDIASUBTYPE_dvsd;
        made.lSampleSize = ULONG(m_frameBytes);
        made.formattype = FORMAT_DvInfo;
        made.cbFormat = kDvInfoBytes;
        made.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(kDvInfoBytes));
        if (!made.pbFormat)
            return E_OUTOFMEMORY;
        std::memset(made.pbFormat, 0, kDvInfoBytes);
        *type = made;
        return S_OK;
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        return type.majortype == MEDIATYPE_Interleaved && type.subtype == MEDIASUBTYPE_dvsd ? S_OK : S_FALSE;
    }
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        return CheckMediaType(*type) == S_OK ? S_OK : VFW_E_INVALIDMEDIATYPE;
    }
    HRESULT GetStreamCaps(int, AM_MEDIA_TYPE** type, BYTE*) override
    {
        if (type)
            *type = nullptr;
        return S_FALSE;
    }
    HRESULT GetNumDropped(long* dropped) override
    {
        if (!dropped)
            return E_POINTER;
        *dropped = m_dropped;
        return S_OK;
    }

    // A frame lost before it reached the pin.
    void CountDropped() { ++m_dropped; }
    void Send(const BYTE* frame, LONG size, REFERENCE_TIME start, REFERENCE_TIME length)
    {
        if (!IsConnected())
            return;
        IMediaSample* sample = FreeSample();
        if (!sample) {
            ++m_dropped;
            return;
        }
        BYTE* target = nullptr;
        sample->GetPointer(&target);
        const LONG bytes = std::min<LONG>(size, sample->GetSize());
        std::memcpy(target, frame, size_t(bytes));
        sample->SetActualDataLength(bytes);
        REFERENCE_TIME stop = start + length;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        Deliver(sample);
        sample->Release();
    }

protected:
    int CapabilityCount() override { return 0; }
    LONG SampleBytes() override { return m_frameBytes; }

private:
    LONG m_frameBytes;
    std::atomic<long> m_dropped{0};
};

class CDvDeckFilterBase : public CDeviceFilter, public IAMExtTransport, public IAMExtDevice, public IAMTimecodeReader {
public:
    CDvDeckFilterBase(const char* name, const CLSID& clsid, LONG frameBytes);

    HRESULT QueryInterface(REFIID iid, void** object) override { return CDeviceFilter::QueryInterface(iid, object); }
    ULONG AddRef() override { return CDeviceFilter::AddRef(); }
    ULONG Release() override { return CDeviceFilter::Release(); }

    // A VCR.
    HRESULT GetCapability(long capability, long* value, double* number) override;
    // ED_MEDIA_TYPE: whether a tape is in.
    HRESULT GetStatus(long item, long* value) override;
    // The input signal, or a raw AV/C command whose reply is written over it.
    HRESULT GetTransportBasicParameters(long parameter, long* value, BYTE* data) override;
    // The time code or the absolute track number under the head.
    HRESULT GetTimecode(TIMECODE_SAMPLE* sample) override;

protected:
    // None when the deck does not say.
    virtual std::optional<bool> TapePresent() = 0;
    virtual long InputSignal() = 0;
    virtual HRESULT RawCommand(long length, BYTE* frame) = 0;
    virtual std::optional<uint32_t> TrackNumber() = 0;
    // The BCD word, hours in the high byte.
    virtual std::optional<DWORD> Timecode() = 0;

    CDvStreamPin m_pin;
};
