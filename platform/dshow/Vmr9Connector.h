// The connector between a capture graph's preview stream and a video
// mode's mixer: its input takes the subtype the mode asks for (any video
// when it asks for none), its output passes the samples on unchanged in
// the type its input got, marked interlaced or not and with the aspect as
// the mode asks. The layout is the mode's pitch followed by its
// window and source rectangles; the connector only keeps it.
#pragma once

#include "platform/dshow/TransformFilter.h"

// clang-format off
inline constexpr CLSID CLSID_Vmr9Connector = {0xCA96B3CB, 0xBADB, 0x4FA2, {0xB6, 0x90, 0xE2, 0x4B, 0xE5, 0x86, 0x5C, 0x3F}};
inline constexpr IID IID_IVMR9Connector = {0x2E400DF8, 0xE320, 0x4BFD, {0xBE, 0xE5, 0xD5, 0x90, 0x6C, 0xDE, 0xDA, 0xDD}};
// clang-format on

class IVMR9Connector : public IUnknown {
public:
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type) = 0;          // 3
    virtual HRESULT SetLayout(const void* layout, uint32_t reserved) = 0; // 4

protected:
    ~IVMR9Connector() = default;
};

class CVmr9Connector final : public CTransformFilter, public IVMR9Connector {
public:
    CVmr9Connector() : CTransformFilter("VMR9 Connector", CLSID_Vmr9Connector) {}
    ~CVmr9Connector() override { FreeMediaType(m_wanted); }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CTransformFilter::AddRef(); }
    ULONG Release() override { return CTransformFilter::Release(); }

    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT SetLayout(const void* layout, uint32_t) override;
    const void* Layout() const { return m_layout; }

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) override;
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override;

private:
    AM_MEDIA_TYPE m_wanted; // majortype null: any video
    const void* m_layout = nullptr;
};
