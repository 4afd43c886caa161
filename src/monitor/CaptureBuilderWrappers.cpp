/*
 * Forwards capture graph builder calls to an inner builder and adds one call that renders a
 * capture stream into a video mode. The version-1 wrapper calls m_inner directly, while the
 * version-2 wrapper asks it for ICaptureGraphBuilder2 on each call through WithVersion2. Both keep
 * the same single m_inner pointer, which Init creates, so forwarded calls fail until Init has
 * succeeded. CreateCaptureGraphBuilder2 picks the wrapper, runs Init and hands out counted
 * references. Rendering into a mode shares one template, and each version supplies its own second
 * try against the renderer.
 */
#include "monitor/CaptureBuilderWrappers.h"

#include "video/VideoModeInterfaces.h"

#include "platform/com/ClassRegistry.h"

#include <new>

namespace {

// A filter the mode hands out, as the filter interface.
template <class Getter>
HRESULT ModeFilter(IZqDShowVideoMode* mode, Getter getter, IBaseFilter** filter)
{
    // The getter hands out an IUnknown with a reference of its own. It is released here whether or
    // not the query succeeds, so the caller owns just the IBaseFilter reference, and that only on
    // success.
    IUnknown* unknown = nullptr;
    HRESULT hr = (mode->*getter)(&unknown);
    if (FAILED(hr))
        return hr;
    hr = unknown->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(filter));
    unknown->Release();
    return hr;
}

// The stream into the mode's input filter, else (through the second try)
// into its renderer.
template <class SecondTry>
HRESULT RenderIntoMode(ICaptureGraphBuilder* inner, const GUID* category, IUnknown* source, IBaseFilter* compressor,
                       IUnknown* mode, SecondTry secondTry)
{
    // The arguments are checked before anything is acquired, so these exits have nothing to
    // release. A missing mode is reported ahead of a missing inner builder.
    if (!mode)
        return E_POINTER;
    if (!inner)
        return E_UNEXPECTED;
    IZqDShowVideoMode* dshow = nullptr;
    HRESULT hr = mode->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&dshow));
    if (FAILED(hr))
        return hr;
    IBaseFilter* input = nullptr;
    // If the mode gives no input filter, its error goes straight back to the caller. The renderer
    // is tried only after a RenderStream into an existing input filter has failed.
    hr = ModeFilter(dshow, &IZqDShowVideoMode::GetInputFilter, &input);
    if (SUCCEEDED(hr)) {
        hr = inner->RenderStream(category, source, compressor, input);
        input->Release();
        if (FAILED(hr)) {
            IBaseFilter* renderer = nullptr;
            // From here hr no longer holds the first failure: the caller sees the result of
            // getting the renderer or of the second try. For example, a failed first RenderStream
            // followed by a successful second one returns success.
            hr = ModeFilter(dshow, &IZqDShowVideoMode::GetRendererFilter, &renderer);
            if (SUCCEEDED(hr)) {
                hr = secondTry(renderer);
                renderer->Release();
            }
        }
    }
    dshow->Release();
    return hr;
}

} // namespace

// ---- version 1 -----------------------------------------------------------------------------

HRESULT CZqCaptureGraphBuilder::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // IUnknown, the wrapper's own interface and ICaptureGraphBuilder all get the same pointer,
    // which works because they lie on one inheritance line. An unknown IID nulls the out pointer,
    // as COM requires.
    if (iid != IID_IUnknown && iid != IID_IZqCaptureGraphBuilder && iid != IID_ICaptureGraphBuilder) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IZqCaptureGraphBuilder*>(this);
    AddRef();
    return S_OK;
}

// The count starts at 0, not 1, so whoever creates a wrapper must call AddRef before anything that
// could call Release.
ULONG CZqCaptureGraphBuilder::Release()
{
    // The count is copied to a local because the object, and m_references with it, may be deleted
    // before the return.
    const ULONG left = --m_references;
    if (left == 0) {
        SafeRelease(m_inner);
        // The destructor is virtual, so deleting through this base also destroys a version-2
        // wrapper correctly.
        delete this;
    }
    return left;
}

// Without an inner builder this answers E_FAIL, as FindInterface does, while the other forwarding
// methods of version 1 answer E_UNEXPECTED. A caller that compares exact codes must allow for
// both.
HRESULT CZqCaptureGraphBuilder::SetFiltergraph(IGraphBuilder* graph)
{
    return m_inner ? m_inner->SetFiltergraph(graph) : E_FAIL;
}

HRESULT CZqCaptureGraphBuilder::GetFiltergraph(IGraphBuilder** graph)
{
    return m_inner ? m_inner->GetFiltergraph(graph) : E_UNEXPECTED;
}

HRESULT CZqCaptureGraphBuilder::SetOutputFileName(const GUID* type, LPCOLESTR file, IBaseFilter** mux,
                                                  IFileSinkFilter** sink)
{
    return m_inner ? m_inner->SetOutputFileName(type, file, mux, sink) : E_UNEXPECTED;
}

HRESULT CZqCaptureGraphBuilder::FindInterface(const GUID* category, IBaseFilter* filter, REFIID iid, void** out)
{
    return m_inner ? m_inner->FindInterface(category, filter, iid, out) : E_FAIL;
}

HRESULT CZqCaptureGraphBuilder::RenderStream(const GUID* category, IUnknown* source, IBaseFilter* compressor,
                                             IBaseFilter* renderer)
{
    return m_inner ? m_inner->RenderStream(category, source, compressor, renderer) : E_UNEXPECTED;
}

HRESULT CZqCaptureGraphBuilder::ControlStream(const GUID* category, IBaseFilter* filter, REFERENCE_TIME* start,
                                              REFERENCE_TIME* stop, WORD startCookie, WORD stopCookie)
{
    return m_inner ? m_inner->ControlStream(category, filter, start, stop, startCookie, stopCookie) : E_UNEXPECTED;
}

HRESULT CZqCaptureGraphBuilder::AllocCapFile(LPCOLESTR file, uint64_t size)
{
    return m_inner ? m_inner->AllocCapFile(file, size) : E_UNEXPECTED;
}

HRESULT CZqCaptureGraphBuilder::CopyCaptureFile(LPCOLESTR oldFile, LPCOLESTR newFile, int allowEscAbort,
                                                IAMCopyCaptureFileProgress* callback)
{
    return m_inner ? m_inner->CopyCaptureFile(oldFile, newFile, allowEscAbort, callback) : E_UNEXPECTED;
}

HRESULT CZqCaptureGraphBuilder::MakeInner(REFCLSID clsid)
{
    // An earlier inner builder is let go first, so a repeated Init replaces it rather than leaking
    // it. The E_FAIL that ReleaseInner gives on a first Init is expected and ignored.
    ReleaseInner();
    // The classes must be registered before CoCreateInstance looks up the class ID.
    RegisterFilterGraphClasses();
    // m_inner is typed as the version-1 interface for both class IDs. The version-2 wrapper
    // therefore has to query for ICaptureGraphBuilder2 later.
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_ICaptureGraphBuilder,
                            reinterpret_cast<void**>(&m_inner));
}

HRESULT CZqCaptureGraphBuilder::Init() { return MakeInner(CLSID_CaptureGraphBuilder); }

HRESULT CZqCaptureGraphBuilder::ReleaseInner()
{
    // E_FAIL here means only that there was nothing to release.
    if (!m_inner)
        return E_FAIL;
    SafeRelease(m_inner);
    return S_OK;
}

HRESULT CZqCaptureGraphBuilder::RenderStreamToVideoMode(const GUID* category, IUnknown* source, IBaseFilter* compressor,
                                                        IUnknown* mode)
{
    // The lambda uses m_inner without a check because RenderIntoMode has already returned
    // E_UNEXPECTED for a null one by the time it runs.
    return RenderIntoMode(m_inner, category, source, compressor, mode, [&](IBaseFilter* renderer) {
        return m_inner->RenderStream(category, source, compressor, renderer);
    });
}

// ---- version 2 -----------------------------------------------------------------------------

HRESULT CZqCaptureGraphBuilder2::QueryInterface(REFIID iid, void** object)
{
    // Only the two version-2 IIDs get the pointer of the second base. IUnknown goes on to the
    // version-1 method, so the object keeps one COM identity whichever interface is asked, and a
    // null out pointer is rejected there too.
    if (object && (iid == IID_ICaptureGraphBuilder2 || iid == IID_IZqCaptureGraphBuilder2)) {
        *object = static_cast<IZqCaptureGraphBuilder2*>(this);
        AddRef();
        return S_OK;
    }
    return CZqCaptureGraphBuilder::QueryInterface(iid, object);
}

template <class Call>
HRESULT CZqCaptureGraphBuilder2::WithVersion2(Call call)
{
    // Takes a version-2 reference for the length of one call and drops it afterwards, so no second
    // pointer has to be kept in step with m_inner. The result is that of the call, or of the
    // failed query.
    if (!m_inner)
        return E_UNEXPECTED;
    ICaptureGraphBuilder2* inner = nullptr;
    HRESULT hr = m_inner->QueryInterface(IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(&inner));
    if (FAILED(hr))
        return hr;
    hr = call(inner);
    inner->Release();
    return hr;
}

// Overrides the version-1 Init, so the same made->Init() call in CreateCaptureGraphBuilder2
// creates the inner builder that fits the wrapper.
HRESULT CZqCaptureGraphBuilder2::Init() { return MakeInner(CLSID_CaptureGraphBuilder2); }

// This one override serves both base interfaces, so a caller holding the version-1 pointer of this
// wrapper is also routed through version 2 and gets E_UNEXPECTED, not E_FAIL, without an inner
// builder.
HRESULT CZqCaptureGraphBuilder2::SetFiltergraph(IGraphBuilder* graph)
{
    return WithVersion2([&](ICaptureGraphBuilder2* inner) { return inner->SetFiltergraph(graph); });
}

HRESULT CZqCaptureGraphBuilder2::GetFiltergraph(IGraphBuilder** graph)
{
    return WithVersion2([&](ICaptureGraphBuilder2* inner) { return inner->GetFiltergraph(graph); });
}

HRESULT CZqCaptureGraphBuilder2::SetOutputFileName(const GUID* type, LPCOLESTR file, IBaseFilter** mux,
                                                   IFileSinkFilter** sink)
{
    return WithVersion2([&](ICaptureGraphBuilder2* inner) { return inner->SetOutputFileName(type, file, mux, sink); });
}

HRESULT CZqCaptureGraphBuilder2::AllocCapFile(LPCOLESTR file, uint64_t size)
{
    return WithVersion2([&](ICaptureGraphBuilder2* inner) { return inner->AllocCapFile(file, size); });
}

HRESULT CZqCaptureGraphBuilder2::CopyCaptureFile(LPCOLESTR oldFile, LPCOLESTR newFile, int allowEscAbort,
                                                 IAMCopyCaptureFileProgress* callback)
{
    return WithVersion2([&](ICaptureGraphBuilder2* inner) {
        return inner->CopyCaptureFile(oldFile, newFile, allowEscAbort, callback);
    });
}

HRESULT CZqCaptureGraphBuilder2::FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID iid,
                                               void** out)
{
    return WithVersion2(
        [&](ICaptureGraphBuilder2* inner) { return inner->FindInterface(category, type, filter, iid, out); });
}

HRESULT CZqCaptureGraphBuilder2::RenderStream(const GUID* category, const GUID* type, IUnknown* source,
                                              IBaseFilter* compressor, IBaseFilter* renderer)
{
    return WithVersion2([&](ICaptureGraphBuilder2* inner) {
        return inner->RenderStream(category, type, source, compressor, renderer);
    });
}

HRESULT CZqCaptureGraphBuilder2::ControlStream(const GUID* category, const GUID* type, IBaseFilter* filter,
                                               REFERENCE_TIME* start, REFERENCE_TIME* stop, WORD startCookie,
                                               WORD stopCookie)
{
    return WithVersion2([&](ICaptureGraphBuilder2* inner) {
        return inner->ControlStream(category, type, filter, start, stop, startCookie, stopCookie);
    });
}

HRESULT CZqCaptureGraphBuilder2::FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category,
                                         const GUID* type, BOOL unconnected, int index, IPin** pin)
{
    return WithVersion2([&](ICaptureGraphBuilder2* inner) {
        return inner->FindPin(source, direction, category, type, unconnected, index, pin);
    });
}

// The media type only serves the second try.
HRESULT CZqCaptureGraphBuilder2::RenderStreamToVideoMode(const GUID* category, const GUID* type, IUnknown* source,
                                                         IBaseFilter* compressor, IUnknown* mode)
{
    // The first try runs through the version-1 RenderStream, which has no parameter for a type.
    return RenderIntoMode(m_inner, category, source, compressor, mode, [&](IBaseFilter* renderer) {
        return WithVersion2([&](ICaptureGraphBuilder2* inner) {
            return inner->RenderStream(category, type, source, compressor, renderer);
        });
    });
}

// ---- creation ------------------------------------------------------------------------------

HRESULT CreateCaptureGraphBuilder2(IZqCaptureGraphBuilder** builder, IZqCaptureGraphBuilder2** builder2)
{
    if (!builder)
        return E_POINTER;
    // The second out pointer alone decides the version, and the nothrow form turns a failed
    // allocation into a null that the next check reports as E_FAIL.
    CZqCaptureGraphBuilder* made = builder2 ? new (std::nothrow) CZqCaptureGraphBuilder2
                                            : new (std::nothrow) CZqCaptureGraphBuilder;
    if (!made)
        return E_FAIL;
    // Raises the count from 0 to 1 before Init, so the Release on the failure path brings it back
    // to 0 and deletes the wrapper.
    made->AddRef();
    HRESULT hr = made->Init();
    IZqCaptureGraphBuilder2* second = nullptr;
    if (SUCCEEDED(hr) && builder2)
        hr = made->QueryInterface(IID_IZqCaptureGraphBuilder2, reinterpret_cast<void**>(&second));
    // Neither out pointer has been written at this point, so on failure the caller's variables
    // keep their old values.
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *builder = made; // the reference of the creation
    // With both outs filled the wrapper's count is 2, one from the creation and one from
    // QueryInterface, so the caller must release each pointer separately.
    if (builder2)
        *builder2 = second;
    return S_OK;
}
