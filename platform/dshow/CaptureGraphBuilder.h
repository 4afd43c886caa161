// The capture graph builder: it renders a capture filter's stream of a
// pin category (capture or preview) through an optional compressor into a
// renderer (a new video renderer when none is given), and finds pins and
// interfaces along a graph. Writing capture files is not offered here:
// those calls answer E_NOTIMPL. Made by class id, version 1 and 2.
#pragma once

#include "platform/dshow/DShow.h"

// clang-format off
inline constexpr CLSID CLSID_CaptureGraphBuilder = {0xBF87B6E0, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr CLSID CLSID_CaptureGraphBuilder2 = {0xBF87B6E1, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr IID IID_ICaptureGraphBuilder = {0xBF87B6E0, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr IID IID_ICaptureGraphBuilder2 = {0x93E5A4E0, 0x2D50, 0x11D2, {0xAB, 0xFA, 0x00, 0xA0, 0xC9, 0xC6, 0xE3, 0x8D}};
inline constexpr GUID PIN_CATEGORY_CAPTURE = {0xFB6C4281, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr GUID PIN_CATEGORY_PREVIEW = {0xFB6C4282, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr GUID PIN_CATEGORY_VIDEOPORT = {0xFB6C4285, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
// FindInterface's category for the filters upstream of the filter's inputs
// only. A source without inputs stands for its device's analog front end
// (crossbar, tuner) and answers for itself.
inline constexpr GUID LOOK_UPSTREAM_ONLY = {0xAC798BE0, 0x98E3, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
// clang-format on

using LPCOLESTR = const char16_t*;
class IFileSinkFilter;
class IAMCopyCaptureFileProgress;

class ICaptureGraphBuilder : public IUnknown {
public:
    virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;  // 3
    virtual HRESULT GetFiltergraph(IGraphBuilder** graph) = 0; // 4
    virtual HRESULT SetOutputFileName(const GUID* type, LPCOLESTR file, IBaseFilter** mux,
                                      IFileSinkFilter** sink) = 0;                                        // 5
    virtual HRESULT FindInterface(const GUID* category, IBaseFilter* filter, REFIID iid, void** out) = 0; // 6
    virtual HRESULT RenderStream(const GUID* category, IUnknown* source, IBaseFilter* compressor,
                                 IBaseFilter* renderer) = 0; // 7
    virtual HRESULT ControlStream(const GUID* category, IBaseFilter* filter, REFERENCE_TIME* start,
                                  REFERENCE_TIME* stop, WORD startCookie, WORD stopCookie) = 0; // 8
    virtual HRESULT AllocCapFile(LPCOLESTR file, uint64_t size) = 0;                            // 9
    virtual HRESULT CopyCaptureFile(LPCOLESTR oldFile, LPCOLESTR newFile, int allowEscAbort,
                                    IAMCopyCaptureFileProgress* callback) = 0; // 10

protected:
    ~ICaptureGraphBuilder() = default;
};

class ICaptureGraphBuilder2 : public IUnknown {
public:
    virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;  // 3
    virtual HRESULT GetFiltergraph(IGraphBuilder** graph) = 0; // 4
    virtual HRESULT SetOutputFileName(const GUID* type, LPCOLESTR file, IBaseFilter** mux,
                                      IFileSinkFilter** sink) = 0; // 5
    virtual HRESULT FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID iid,
                                  void** out) = 0; // 6
    virtual HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* compressor,
                                 IBaseFilter* renderer) = 0; // 7
    virtual HRESULT ControlStream(const GUID* category, const GUID* type, IBaseFilter* filter, REFERENCE_TIME* start,
                                  REFERENCE_TIME* stop, WORD startCookie, WORD stopCookie) = 0; // 8
    virtual HRESULT AllocCapFile(LPCOLESTR file, uint64_t size) = 0;                            // 9
    virtual HRESULT CopyCaptureFile(LPCOLESTR oldFile, LPCOLESTR newFile, int allowEscAbort,
                                    IAMCopyCaptureFileProgress* callback) = 0; // 10
    virtual HRESULT FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category, const GUID* type,
                            BOOL unconnected, int index, IPin** pin) = 0; // 11

protected:
    ~ICaptureGraphBuilder2() = default;
};

// Enters both builders into the class registry.
void RegisterCaptureGraphBuilderClasses();
