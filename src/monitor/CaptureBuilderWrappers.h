// The program's wrappers of the capture graph builders: every call goes
// to the layer's builder unchanged, and one more renders a capture stream
// into a video mode, into the filter the mode takes capture streams at,
// else into its renderer. One wrapper for each builder version, made by
// CreateCaptureGraphBuilder2.
#pragma once

#include "platform/dshow/CaptureGraphBuilder.h"

// clang-format off
inline constexpr IID IID_IZqCaptureGraphBuilder = {0x401793DD, 0x4D35, 0x48EF, {0x8D, 0x5B, 0xE9, 0x78, 0x42, 0x80, 0x49, 0x60}};
inline constexpr IID IID_IZqCaptureGraphBuilder2 = {0xF022C9E1, 0x2C90, 0x47E0, {0x8E, 0x02, 0x03, 0x74, 0x9F, 0xA1, 0x87, 0xC6}};
// clang-format on

class IZqCaptureGraphBuilder : public ICaptureGraphBuilder {
public:
    virtual HRESULT Init() = 0; // 11
    virtual HRESULT RenderStreamToVideoMode(const GUID* category, IUnknown* source, IBaseFilter* compressor,
                                            IUnknown* mode) = 0; // 12
    virtual HRESULT ReleaseInner() = 0;                          // 13

protected:
    ~IZqCaptureGraphBuilder() = default;
};

class IZqCaptureGraphBuilder2 : public ICaptureGraphBuilder2 {
public:
    virtual HRESULT RenderStreamToVideoMode(const GUID* category, const GUID* type, IUnknown* source,
                                            IBaseFilter* compressor, IUnknown* mode) = 0; // 12

protected:
    ~IZqCaptureGraphBuilder2() = default;
};

class CZqCaptureGraphBuilder : public IZqCaptureGraphBuilder {
public:
    CZqCaptureGraphBuilder() = default;
    virtual ~CZqCaptureGraphBuilder() = default;
    CZqCaptureGraphBuilder(const CZqCaptureGraphBuilder&) = delete;
    CZqCaptureGraphBuilder& operator=(const CZqCaptureGraphBuilder&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    // The last one lets go of the inner builder, then of the wrapper.
    ULONG Release() override;

    HRESULT SetFiltergraph(IGraphBuilder* graph) override;
    HRESULT GetFiltergraph(IGraphBuilder** graph) override;
    HRESULT SetOutputFileName(const GUID* type, LPCOLESTR file, IBaseFilter** mux, IFileSinkFilter** sink) override;
    HRESULT FindInterface(const GUID* category, IBaseFilter* filter, REFIID iid, void** out) override;
    HRESULT RenderStream(const GUID* category, IUnknown* source, IBaseFilter* compressor,
                         IBaseFilter* renderer) override;
    HRESULT ControlStream(const GUID* category, IBaseFilter* filter, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                          WORD startCookie, WORD stopCookie) override;
    HRESULT AllocCapFile(LPCOLESTR file, uint64_t size) override;
    HRESULT CopyCaptureFile(LPCOLESTR oldFile, LPCOLESTR newFile, int allowEscAbort,
                            IAMCopyCaptureFileProgress* callback) override;

    HRESULT Init() override;
    HRESULT RenderStreamToVideoMode(const GUID* category, IUnknown* source, IBaseFilter* compressor,
                                    IUnknown* mode) override;
    HRESULT ReleaseInner() override;

    ICaptureGraphBuilder* Inner() const { return m_inner; }

protected:
    HRESULT MakeInner(REFCLSID clsid);

    ICaptureGraphBuilder* m_inner = nullptr;

private:
    ULONG m_references = 0;
};

class CZqCaptureGraphBuilder2 final : public CZqCaptureGraphBuilder, public IZqCaptureGraphBuilder2 {
public:
    using CZqCaptureGraphBuilder::ControlStream;
    using CZqCaptureGraphBuilder::FindInterface;
    using CZqCaptureGraphBuilder::RenderStream;
    using CZqCaptureGraphBuilder::RenderStreamToVideoMode;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CZqCaptureGraphBuilder::AddRef(); }
    ULONG Release() override { return CZqCaptureGraphBuilder::Release(); }

    // Both interfaces: forwarded to the inner builder's version 2.
    HRESULT SetFiltergraph(IGraphBuilder* graph) override;
    HRESULT GetFiltergraph(IGraphBuilder** graph) override;
    HRESULT SetOutputFileName(const GUID* type, LPCOLESTR file, IBaseFilter** mux, IFileSinkFilter** sink) override;
    HRESULT AllocCapFile(LPCOLESTR file, uint64_t size) override;
    HRESULT CopyCaptureFile(LPCOLESTR oldFile, LPCOLESTR newFile, int allowEscAbort,
                            IAMCopyCaptureFileProgress* callback) override;
    // The version-2 interface.
    HRESULT FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID iid, void** out) override;
    HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* compressor,
                         IBaseFilter* renderer) override;
    HRESULT ControlStream(const GUID* category, const GUID* type, IBaseFilter* filter, REFERENCE_TIME* start,
                          REFERENCE_TIME* stop, WORD startCookie, WORD stopCookie) override;
    HRESULT FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category, const GUID* type, BOOL unconnected,
                    int index, IPin** pin) override;
    HRESULT RenderStreamToVideoMode(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* compressor,
                                    IUnknown* mode) override;

    HRESULT Init() override;

private:
    // The inner builder's version 2 through the call; E_UNEXPECTED without one.
    template <class Call>
    HRESULT WithVersion2(Call call);
};

// With a second out the version-2 wrapper (both outs get it), else the
// version-1 wrapper.
HRESULT CreateCaptureGraphBuilder2(IZqCaptureGraphBuilder** builder, IZqCaptureGraphBuilder2** builder2);
