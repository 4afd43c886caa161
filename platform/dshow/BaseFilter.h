// The common part of the layer's filters and pins: reference counts (pins
// count on their filter), the filter state, the graph a filter joined, and
// the connection of two pins with the first media type both accept.
#pragma once

#include "platform/dshow/DShow.h"

#include <atomic>
#include <mutex>
#include <string>

class CBasePin;

class CBaseFilter : public IBaseFilter {
public:
    explicit CBaseFilter(const char* name, const CLSID& clsid = GUID_NULL);
    virtual ~CBaseFilter();
    CBaseFilter(const CBaseFilter&) = delete;
    CBaseFilter& operator=(const CBaseFilter&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    HRESULT Stop() override { return SetState(State_Stopped); }
    HRESULT Pause() override { return SetState(State_Paused); }
    HRESULT Run() override { return SetState(State_Running); }
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT GetPin(int index, IPin** pin) override;
    HRESULT JoinFilterGraph(IGraphBuilder* graph, const char* name) override;
    const char* GetFilterName() override { return m_name.c_str(); }
    HRESULT GetClassID(CLSID* clsid) override;

    virtual int PinCount() = 0;
    virtual CBasePin* PinAt(int index) = 0;

    FILTER_STATE State() const { return m_state; }
    IGraphBuilder* Graph() const { return m_graph; }
    // Queues an event in the graph the filter joined (nothing outside a graph).
    void NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);
    std::recursive_mutex& FilterLock() { return m_lock; }

protected:
    virtual void OnStateChanged(FILTER_STATE) {}

private:
    HRESULT SetState(FILTER_STATE state);

    std::atomic<ULONG> m_references{1};
    std::atomic<FILTER_STATE> m_state{State_Stopped};
    IGraphBuilder* m_graph = nullptr;
    std::string m_name;
    CLSID m_clsid;
    std::recursive_mutex m_lock;
};

class CBasePin : public IPin {
public:
    CBasePin(CBaseFilter& owner, PIN_DIRECTION direction, const char* name);
    virtual ~CBasePin();
    CBasePin(const CBasePin&) = delete;
    CBasePin& operator=(const CBasePin&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return m_owner.AddRef(); }
    ULONG Release() override { return m_owner.Release(); }

    HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT GetMediaType(int, AM_MEDIA_TYPE*) override { return S_FALSE; }

    // S_OK for a type the pin takes.
    virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) = 0;

    bool IsConnected() const { return m_peer != nullptr; }
    const AM_MEDIA_TYPE& ConnectionType() const { return m_type; }
    // An output pin's sample to the input pin it is connected to.
    HRESULT Deliver(const BYTE* data, LONG size);
    HRESULT Deliver(IMediaSample* sample);

protected:
    virtual void OnConnectionChanged() {}
    CBaseFilter& Owner() const { return m_owner; }

private:
    HRESULT TryConnect(IPin* receiver, const AM_MEDIA_TYPE& type);
    HRESULT PeerInput(IMemInputPin** input);
    void Attach(IPin* peer, const AM_MEDIA_TYPE& type);

    CBaseFilter& m_owner;
    PIN_DIRECTION m_direction;
    std::string m_name;
    IPin* m_peer = nullptr;
    AM_MEDIA_TYPE m_type;
};

// An input pin that takes samples (IMemInputPin); the derived pin receives
// them as bytes, or as samples when it overrides that form too.
class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(CBaseFilter& owner, const char* name) : CBasePin(owner, PINDIR_INPUT, name) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }

    using IMemInputPin::Receive;
    HRESULT Receive(IMediaSample* sample) override;
    // A new memory allocator.
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL) override { return allocator ? S_OK : E_POINTER; }
};
