// Output pins that hand out samples of their own allocator (four samples of
// the connection's sample size while connected, unless the pin says
// otherwise), and the output pin of a capture filter: that, with its pin
// category through IKsPropertySet and its formats through IAMStreamConfig.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureInterfaces.h"

class CSampleOutputPin : public CBasePin {
public:
    CSampleOutputPin(CBaseFilter& owner, const char* name) : CBasePin(owner, PINDIR_OUTPUT, name) {}
    ~CSampleOutputPin() override;

protected:
    // A free sample with a reference, or null when none is free or the pin is unconnected.
    IMediaSample* FreeSample();
    virtual LONG SampleBytes();
    virtual bool LendsSamples() { return true; }
    // Derived pins that override it call it first.
    void OnConnectionChanged() override;

private:
    IMemAllocator* m_allocator = nullptr;
};

class CCaptureOutputPin : public CSampleOutputPin, public IKsPropertySet, public IAMStreamConfig {
public:
    CCaptureOutputPin(CBaseFilter& owner, const char* name, const GUID& category)
        : CSampleOutputPin(owner, name), m_category(category)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }

    // IKsPropertySet: the pin category, read only.
    HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes) override;
    HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes,
                DWORD* returned) override;
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

    // IAMStreamConfig: a new record of the pin's first type, and the number
    // of capability records with the size of one.
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;

protected:
    virtual int CapabilityCount() = 0;
    virtual int CapabilityBytes() { return sizeof(VIDEO_STREAM_CONFIG_CAPS); }
    // GetStreamCaps of a pin with one sound format: the pin's current type
    // and the record of what it can take.
    HRESULT SingleAudioStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps, const AUDIO_STREAM_CONFIG_CAPS& record);

private:
    GUID m_category;
};

// The format page a capture pin names (ISpecifyPropertyPages), a part of
// the pin: it counts and answers as the pin.
class CCapturePinFormatPages final : public ISpecifyPropertyPages {
public:
    explicit CCapturePinFormatPages(IPin& pin) : m_pin(pin) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return m_pin.QueryInterface(iid, object); }
    ULONG AddRef() override { return m_pin.AddRef(); }
    ULONG Release() override { return m_pin.Release(); }
    HRESULT GetPages(CAUUID* pages) override;

private:
    IPin& m_pin;
};
