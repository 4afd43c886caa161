// The wrapped capture graph builders: what passes through to the layer's
// builder, and rendering a capture stream into a video mode, into its
// input filter or, when that refuses the stream, into its renderer.
#include "monitor/CaptureBuilderWrappers.h"
#include "monitor/DShowVideoMode.h"
#include "tests/monitor/ModeWindowFixture.h"

#include "platform/com/RefCounted.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/dshow/Vmr9Connector.h"

namespace {

// A mode whose input filter and renderer the test chooses.
class FakeMode final : public RefCounted<IZqDShowVideoMode> {
public:
    // Both pointers are kept without a reference of their own, so the test has to release the mode
    // before it gives up the filters.
    FakeMode(IBaseFilter* input, IBaseFilter* renderer) : m_input(input), m_renderer(renderer) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // An unknown interface leaves the caller's pointer untouched and takes no reference; only
        // the two accepted ids reach the AddRef below.
        if (iid != IID_IZqDShowVideoMode && iid != IID_IUnknown)
            return E_NOINTERFACE;
        *object = static_cast<IZqDShowVideoMode*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT GetGraph(void*) override { return E_NOTIMPL; }
    HRESULT SetGraph(const void*) override { return E_NOTIMPL; }
    HRESULT GetInputFilter(IUnknown** filter) override { return Hand(m_input, filter); }
    HRESULT GetRendererFilter(IUnknown** filter) override { return Hand(m_renderer, filter); }
    HRESULT Connect(uint32_t) override { return S_OK; }
    HRESULT GetMediaType(void*) override { return E_NOTIMPL; }
    HRESULT Unused9() override { return E_NOTIMPL; }

private:
    // Answers for both filter getters. A filter goes out with a reference that the caller has to
    // release; a null filter gives an error and leaves the out pointer alone.
    static HRESULT Hand(IBaseFilter* filter, IUnknown** out)
    {
        if (!filter)
            return VFW_E_NOT_IN_GRAPH; // a failure of its own to see it passed on
        *out = filter;
        filter->AddRef();
        return S_OK;
    }
    IBaseFilter* m_input;
    IBaseFilter* m_renderer;
};

// A builder that only counts whether it is alive.
int g_buildersAlive = 0;
// The count goes up in the constructor and down in the destructor, so g_buildersAlive shows when a
// wrapper really lets its inner builder go, which reference counts alone would not show.
class CountedBuilder final : public RefCounted<ICaptureGraphBuilder> {
public:
    CountedBuilder() { ++g_buildersAlive; }
    ~CountedBuilder() override { --g_buildersAlive; }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_ICaptureGraphBuilder && iid != IID_IUnknown)
            return E_NOINTERFACE;
        *object = static_cast<ICaptureGraphBuilder*>(this);
        AddRef();
        return S_OK;
    }
    // S_FALSE still counts as success but differs from S_OK, so a test can tell that the answer
    // came from this builder and was passed on unchanged.
    HRESULT SetFiltergraph(IGraphBuilder*) override { return S_FALSE; }
    HRESULT GetFiltergraph(IGraphBuilder**) override { return E_NOTIMPL; }
    HRESULT SetOutputFileName(const GUID*, LPCOLESTR, IBaseFilter**, IFileSinkFilter**) override { return E_NOTIMPL; }
    HRESULT FindInterface(const GUID*, IBaseFilter*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT RenderStream(const GUID*, IUnknown*, IBaseFilter*, IBaseFilter*) override { return E_NOTIMPL; }
    HRESULT ControlStream(const GUID*, IBaseFilter*, REFERENCE_TIME*, REFERENCE_TIME*, WORD, WORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT AllocCapFile(LPCOLESTR, uint64_t) override { return E_NOTIMPL; }
    HRESULT CopyCaptureFile(LPCOLESTR, LPCOLESTR, int, IAMCopyCaptureFileProgress*) override { return E_NOTIMPL; }
};

// Gives each test its own filter graph with a simulated capture device already in it. The source
// is kept under its concrete type so that SetFormat can be called on it.
class CaptureBuilderWrappersTest : public ModeWindowFixture {
protected:
    void SetUp() override
    {
        ModeWindowFixture::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        // The fixture keeps the reference from new, apart from whatever the graph holds, so the
        // pointer stays valid until TearDown releases it.
        source = new CSimulatedCaptureSource;
        // 25 frames per second means one frame every 40 ms, which the waits in the rendering test
        // build on.
        source->SetFormat(160, 120, 25);
        graph->AddFilter(source, "Simulated Capture");
    }
    void TearDown() override
    {
        graph->Release();
        source->Release();
        ModeWindowFixture::TearDown();
    }
    // The caller owns the returned reference and releases it at the end of its test. EXPECT is
    // used because a fatal ASSERT cannot stand in a function that returns a value.
    IBaseFilter* AddFilter(REFCLSID clsid, const char* name)
    {
        IBaseFilter* filter = nullptr;
        EXPECT_EQ(AddFilterByCLSID(graph, clsid, &filter, name), S_OK);
        return filter;
    }
    IGraphBuilder* graph = nullptr;
    CSimulatedCaptureSource* source = nullptr;
};

TEST_F(CaptureBuilderWrappersTest, TheCreationMakesTheVersionTheCallerAsksFor)
{
    EXPECT_EQ(CreateCaptureGraphBuilder2(nullptr, nullptr), E_POINTER);
    IZqCaptureGraphBuilder* first = nullptr;
    ASSERT_EQ(CreateCaptureGraphBuilder2(&first, nullptr), S_OK);
    void* second = nullptr;
    // Without a second out pointer the caller gets version 1, which denies both version 2
    // interfaces, the layer's own one included.
    EXPECT_EQ(first->QueryInterface(IID_IZqCaptureGraphBuilder2, &second), E_NOINTERFACE);
    EXPECT_EQ(first->QueryInterface(IID_ICaptureGraphBuilder2, &second), E_NOINTERFACE);
    // The refused queries took no reference, so this first release is already the last one.
    EXPECT_EQ(first->Release(), 0u);

    IZqCaptureGraphBuilder* main = nullptr;
    IZqCaptureGraphBuilder2* version2 = nullptr;
    ASSERT_EQ(CreateCaptureGraphBuilder2(&main, &version2), S_OK);
    ASSERT_NE(version2, nullptr);
    // Both interfaces reach the same inner builder.
    EXPECT_EQ(version2->SetFiltergraph(graph), S_OK);
    // The graph was set through version 2 and is read back through the main interface, which works
    // only if both share their state.
    IGraphBuilder* got = nullptr;
    ASSERT_EQ(main->GetFiltergraph(&got), S_OK);
    EXPECT_EQ(got, graph);
    got->Release();
    IPin* preview = nullptr;
    // Asks for the first unconnected output pin of the preview category, with no condition on the
    // media type.
    ASSERT_EQ(version2->FindPin(source, PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW, nullptr, TRUE, 0, &preview), S_OK);
    PIN_INFO info{};
    preview->QueryPinInfo(&info);
    EXPECT_STREQ(info.achName, "Preview");
    // QueryPinInfo hands out the owning filter with a reference added; without this release the
    // source would outlive the test.
    info.pFilter->Release();
    preview->Release();
    version2->Release();
    // Version 2 was released just before, so a count of 0 here shows that no reference is left
    // over from either interface.
    EXPECT_EQ(main->Release(), 0u);
}

TEST_F(CaptureBuilderWrappersTest, WithoutTheInnerBuilderEveryCallFails)
{
    IZqCaptureGraphBuilder* v1 = nullptr;
    ASSERT_EQ(CreateCaptureGraphBuilder2(&v1, nullptr), S_OK);
    ASSERT_EQ(v1->ReleaseInner(), S_OK);
    // A second release finds nothing to let go and reports that instead of succeeding silently.
    EXPECT_EQ(v1->ReleaseInner(), E_FAIL);
    void* found = nullptr;
    // The calls run in order while this table is being initialised, after ReleaseInner; the loop
    // below only compares the stored results. The graph passed as the mode just keeps that
    // argument non-null, so the missing inner builder decides the answer. With a null mode
    // E_POINTER takes precedence.
    const struct {
        const char* call;
        HRESULT got, expected;
    } v1Cases[] = {
        {"SetFiltergraph", v1->SetFiltergraph(graph), E_FAIL},
        {"FindInterface", v1->FindInterface(nullptr, source, IID_IBaseFilter, &found), E_FAIL},
        {"GetFiltergraph", v1->GetFiltergraph(nullptr), E_UNEXPECTED},
        {"RenderStream", v1->RenderStream(nullptr, source, nullptr, nullptr), E_UNEXPECTED},
        {"ControlStream", v1->ControlStream(nullptr, source, nullptr, nullptr, 0, 0), E_UNEXPECTED},
        {"AllocCapFile", v1->AllocCapFile(u"x.avi", 1), E_UNEXPECTED},
        {"RenderStreamToVideoMode", v1->RenderStreamToVideoMode(nullptr, source, nullptr, graph), E_UNEXPECTED},
        {"RenderStreamToVideoMode without mode", v1->RenderStreamToVideoMode(nullptr, source, nullptr, nullptr),
         E_POINTER},
    };
    for (const auto& c : v1Cases)
        EXPECT_EQ(c.got, c.expected) << c.call;
    v1->Release();

    IZqCaptureGraphBuilder* main = nullptr;
    IZqCaptureGraphBuilder2* v2 = nullptr;
    ASSERT_EQ(CreateCaptureGraphBuilder2(&main, &v2), S_OK);
    ASSERT_EQ(main->ReleaseInner(), S_OK);
    // The answer depends on how the wrapper was made: the version 1 wrapper above gave E_FAIL for
    // this call, the one made with version 2 gives E_UNEXPECTED.
    EXPECT_EQ(v2->SetFiltergraph(graph), E_UNEXPECTED);
    EXPECT_EQ(main->SetFiltergraph(graph), E_UNEXPECTED); // the main slot goes the same way
    EXPECT_EQ(v2->FindInterface(nullptr, nullptr, source, IID_IBaseFilter, &found), E_UNEXPECTED);
    EXPECT_EQ(v2->RenderStream(nullptr, nullptr, source, nullptr, nullptr), E_UNEXPECTED);
    EXPECT_EQ(main->Init(), S_OK); // a new inner builder
    // Init was called on the main interface, yet version 2 works again too.
    EXPECT_EQ(v2->SetFiltergraph(graph), S_OK);
    v2->Release();
    main->Release();
}

TEST_F(CaptureBuilderWrappersTest, AStreamTheInputRefusesGoesToTheRendererAndAMissingRendererFails)
{
    // The connector asked for UYVY takes nothing the device offers.
    IBaseFilter* connector = AddFilter(CLSID_Vmr9Connector, "VMR9 Connector");
    // Only the major type and the subtype are filled in. No format block is attached, so there is
    // nothing to free afterwards.
    AM_MEDIA_TYPE uyvy{};
    uyvy.majortype = MEDIATYPE_Video;
    uyvy.subtype = MEDIASUBTYPE_UYVY;
    static_cast<CVmr9Connector*>(connector)->SetMediaType(&uyvy);
    IBaseFilter* renderer = AddFilter(CLSID_VideoRenderer, "Video Renderer");

    // The first round uses the version 1 wrapper, the second the version 2 interface, whose call
    // takes a media type as an extra argument. Both must behave alike.
    for (const bool version2 : {false, true}) {
        IZqCaptureGraphBuilder* main = nullptr;
        IZqCaptureGraphBuilder2* v2 = nullptr;
        ASSERT_EQ(CreateCaptureGraphBuilder2(&main, version2 ? &v2 : nullptr), S_OK);
        ASSERT_EQ(main->SetFiltergraph(graph), S_OK);
        // The connector refuses the stream, so the renderer is asked for next. It is missing, and
        // the mode's own error has to come back to the caller unchanged.
        auto* withoutRenderer = new FakeMode(connector, nullptr);
        const HRESULT refused = version2 ? v2->RenderStreamToVideoMode(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, source,
                                                                       nullptr, withoutRenderer)
                                         : main->RenderStreamToVideoMode(&PIN_CATEGORY_CAPTURE, source, nullptr,
                                                                         withoutRenderer);
        EXPECT_EQ(refused, VFW_E_NOT_IN_GRAPH) << version2;
        withoutRenderer->Release();

        auto* mode = new FakeMode(connector, renderer);
        const HRESULT rendered = version2 ? v2->RenderStreamToVideoMode(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, source,
                                                                        nullptr, mode)
                                          : main->RenderStreamToVideoMode(&PIN_CATEGORY_CAPTURE, source, nullptr, mode);
        EXPECT_EQ(rendered, S_OK) << version2;
        EXPECT_TRUE(AreFiltersConnected(source, renderer)) << version2;
        EXPECT_FALSE(AreFiltersConnected(source, connector));
        // Frees the source's pins for the next round and for the preview part below; a pin that is
        // still connected could not be rendered again.
        DisconnectFilterPins(graph, source);
        mode->Release();
        // In the first round v2 was never filled in and is still null.
        SafeRelease(v2);
        main->Release();
    }

    // The device delivers into the renderer while the graph runs.
    IZqCaptureGraphBuilder* builder = nullptr;
    ASSERT_EQ(CreateCaptureGraphBuilder2(&builder, nullptr), S_OK);
    builder->SetFiltergraph(graph);
    // The renderer is both input filter and renderer here, so the samples end up in it whichever
    // of the two is offered the stream.
    auto* mode = new FakeMode(renderer, renderer);
    ASSERT_EQ(builder->RenderStreamToVideoMode(&PIN_CATEGORY_PREVIEW, source, nullptr, mode), S_OK);
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    control->Run();
    // At 40 ms a frame three samples take about 120 ms, so the test waits on the count instead of
    // expecting it at once.
    EXPECT_TRUE(WaitFor([&] { return static_cast<CVideoRenderer*>(renderer)->SamplesDrawn() >= 3; }));
    control->Stop();
    const int drawn = static_cast<CVideoRenderer*>(renderer)->SamplesDrawn();
    // 100 ms spans two and a half frame intervals, enough for a source that was still delivering
    // to change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(static_cast<CVideoRenderer*>(renderer)->SamplesDrawn(), drawn); // stopped means stopped
    control->Release();
    mode->Release();
    builder->Release();
    connector->Release();
    renderer->Release();
}

TEST_F(CaptureBuilderWrappersTest, TheWrapperHoldsItsInnerBuilderUntilItsLastRelease)
{
    // Replaces the class registration for the whole process, so that the wrapper creates counted
    // builders in place of the layer's own.
    CoRegisterInProcessClass(CLSID_CaptureGraphBuilder, [](REFIID iid, void** object) -> HRESULT {
        auto* builder = new CountedBuilder;
        const HRESULT hr = builder->QueryInterface(iid, object);
        // Drops the reference from new. After a successful query the caller's reference remains;
        // after a failed one this destroys the builder.
        builder->Release();
        return hr;
    });
    IZqCaptureGraphBuilder* wrapper = nullptr;
    ASSERT_EQ(CreateCaptureGraphBuilder2(&wrapper, nullptr), S_OK);
    EXPECT_EQ(g_buildersAlive, 1);
    EXPECT_EQ(wrapper->SetFiltergraph(graph), S_FALSE); // the inner builder's own answer
    EXPECT_EQ(wrapper->Init(), S_OK);                   // a fresh one for the old
    // Still one and not two: Init let the old builder go when it took the new one.
    EXPECT_EQ(g_buildersAlive, 1);
    wrapper->AddRef();
    // A release that is not the last must leave the inner builder alive, which the next check
    // confirms.
    EXPECT_EQ(wrapper->Release(), 1u);
    EXPECT_EQ(g_buildersAlive, 1);
    EXPECT_EQ(wrapper->Release(), 0u);
    EXPECT_EQ(g_buildersAlive, 0);
    // Puts the real builder classes back, since the replacement would otherwise stay in force for
    // later tests in the same process.
    RegisterCaptureGraphBuilderClasses();
}

} // namespace
