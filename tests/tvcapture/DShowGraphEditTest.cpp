// The graph helpers that search pins, test types and take graphs apart, on
// a chain of the layer's filters: source -> smart tee -> infinite tee ->
// two renderers, and a device that is only bound when a question needs it.
#include "tvcapture/DShowHelpers.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/SimulatedAudioSource.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/Tees.h"
#include "platform/dshow/VideoRenderer.h"
#include "tests/support/CaptureDevices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null pin gives an empty name, so a search that found nothing shows up as a failed comparison
// and not as a crash.
std::string NameOfPin(IPin* pin)
{
    if (!pin)
        return "";
    PIN_INFO info{};
    pin->QueryPinInfo(&info);
    // QueryPinInfo hands back the owning filter with a reference of its own, which has to be
    // dropped here or the filter would outlive its test.
    SafeRelease(info.pFilter);
    return info.achName;
}

// Asks for index 0, 1, 2 and so on until the graph answers something other than S_OK. The names
// come in the graph's own order, so a caller that compares sets has to sort them.
std::vector<std::string> FilterNames(IGraphBuilder* graph)
{
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        IBaseFilter* filter = nullptr;
        if (graph->GetFilter(i, &filter) != S_OK)
            return names;
        names.push_back(filter->GetFilterName());
        filter->Release();
    }
}

template <class Filter>
DeviceFilterMaker MakerOf()
{
    // The new filter starts with one reference and a successful QueryInterface adds the caller's.
    // Releasing the first one leaves the caller as sole owner, or destroys the filter when the
    // interface was refused.
    return [](REFIID iid, void** object) -> HRESULT {
        auto* filter = new Filter;
        const HRESULT hr = filter->QueryInterface(iid, object);
        filter->Release();
        return hr;
    };
}

// The first device of a category, with a reference.
IMoniker* FirstMonikerOf(REFGUID category)
{
    ICreateDevEnum* enumerator = nullptr;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                     reinterpret_cast<void**>(&enumerator));
    IEnumMoniker* monikers = nullptr;
    IMoniker* moniker = nullptr;
    // An empty category answers S_FALSE, which is a success code, and gives no enumerator.
    // Comparing with S_OK keeps the null pointer from being used, and the result is then a null
    // moniker.
    if (enumerator->CreateClassEnumerator(category, &monikers, 0) == S_OK) {
        monikers->Next(1, &moniker, nullptr);
        monikers->Release();
    }
    enumerator->Release();
    return moniker;
}

// Every test starts with five filters in a new graph, none of them connected. The fixture holds
// its own reference to each beside the graph's, so a filter that a helper removes from the graph
// stays alive and can be added again.
class DShowGraphEditTest : public ::testing::Test {
public: // the removal cases edit the chain
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        source = Add(CLSID_SimulatedCaptureSource, u"Source");
        smart = Add(CLSID_SmartTee, u"Smart");
        inf = Add(CLSID_InfTee, u"Inf");
        first = Add(CLSID_NullRenderer, u"First");
        second = Add(CLSID_NullRenderer, u"Second");
    }
    void TearDown() override
    {
        for (IBaseFilter* f : {source, smart, inf, first, second})
            SafeRelease(f);
        SafeRelease(graph);
    }
    IBaseFilter* Add(const CLSID& clsid, LPCOLESTR name)
    {
        IBaseFilter* filter = nullptr;
        // A fatal ASSERT cannot stand in a function that returns a value, so a failure is recorded
        // and the pointer is returned as it is.
        EXPECT_EQ(AddFilterByCLSID(graph, clsid, &filter, name, nullptr, IID_IUnknown), S_OK);
        return filter;
    }
    // source -> smart (capture) -> inf -> first, second
    void Chain()
    {
        // The order of these calls fixes the pins. The smart tee's Capture pin goes to the
        // infinite tee and its Preview pin stays free; the first renderer gets the infinite tee's
        // first output and the second gets Output2. A failed ASSERT leaves this helper but not the
        // test that called it.
        ASSERT_EQ(ConnectFilters(graph, source, smart, nullptr, TRUE), S_OK);
        ASSERT_EQ(ConnectFilters(graph, smart, inf, nullptr, TRUE), S_OK);
        ASSERT_EQ(ConnectFilters(graph, inf, first, nullptr, TRUE), S_OK);
        ASSERT_EQ(ConnectFilters(graph, inf, second, nullptr, TRUE), S_OK);
    }

    CaptureDevices devices;
    IGraphBuilder* graph = nullptr;
    IBaseFilter *source = nullptr, *smart = nullptr, *inf = nullptr, *first = nullptr, *second = nullptr;
};

TEST_F(DShowGraphEditTest, PinSearchesFollowThePinOrderAndTheirFlags)
{
    Chain();
    IPin* pin = nullptr;
    EXPECT_EQ(GetOutputPin(smart, &pin), S_OK);
    EXPECT_EQ(NameOfPin(pin), "Capture"); // connected, still the first
    SafeRelease(pin);
    EXPECT_EQ(GetUnconnectedOutputPin(smart, &pin), S_OK);
    EXPECT_EQ(NameOfPin(pin), "Preview");
    SafeRelease(pin);
    // TRUE asks for a pin that is still free. The renderer's one input was taken by Chain, so the
    // answer is S_FALSE with a null pin, while FALSE accepts the connected pin.
    EXPECT_EQ(GetInputPin(first, &pin, TRUE), S_FALSE);
    EXPECT_EQ(pin, nullptr);
    EXPECT_EQ(GetInputPin(first, &pin, FALSE), S_OK);
    SafeRelease(pin);
    // A missing filter is an error, E_FAIL, and so differs from S_FALSE, which means that the
    // filter was searched without a match.
    EXPECT_EQ(GetInputPin(nullptr, &pin, FALSE), E_FAIL);
    // Output1 and Output2 are connected by now, so Output3 is the spare pin of the tee.
    EXPECT_EQ(FindPinByName(inf, &pin, u"Output3"), S_OK);
    EXPECT_EQ(NameOfPin(pin), "Output3");
    SafeRelease(pin);
    EXPECT_EQ(FindPinByName(inf, &pin, u"output3"), S_FALSE); // with case
    // The first offered type decides; the renderer's pin offers none.
    EXPECT_EQ(FindPinByMajorType(source, MEDIATYPE_Video, &pin), S_OK);
    EXPECT_EQ(NameOfPin(pin), "Capture");
    SafeRelease(pin);
    // With TRUE the connected Capture pin is passed over, although it offers video too, and the
    // search goes on to Preview.
    EXPECT_EQ(FindOutputPinByMajorType(source, MEDIATYPE_Video, &pin, TRUE), S_OK);
    EXPECT_EQ(NameOfPin(pin), "Preview");
    SafeRelease(pin);
    EXPECT_EQ(FindAudioPin(source, &pin), S_FALSE);
    EXPECT_EQ(FindAudioOutputPin(nullptr, &pin, FALSE), E_FAIL);
    // This source is in no graph: the pin searches need just the filter.
    auto* sound = new CSimulatedAudioSource;
    EXPECT_EQ(FindAudioOutputPin(sound, &pin, FALSE), S_OK);
    EXPECT_EQ(PinHasSubtype(pin, MEDIASUBTYPE_PCM), 1);
    EXPECT_EQ(PinHasMajorAndFormatType(pin, MEDIATYPE_Audio, FORMAT_WaveFormatEx), 1);
    // GUID_NULL is compared as a value here and does not stand for any format, so an audio pin
    // with a wave format does not match.
    EXPECT_EQ(PinHasMajorAndFormatType(pin, MEDIATYPE_Audio, GUID_NULL), 0);
    EXPECT_EQ(PinHasMajorType(pin, MEDIATYPE_Video), 0);
    // The answer for this audio pin is E_FAIL and not 0. A caller that took every nonzero value
    // for a yes would be wrong.
    EXPECT_EQ(PinOffersDv(pin), E_FAIL);
    SafeRelease(pin);
    sound->Release();
    // Both helpers add to the counters they are given. The tee has 1 input and 3 outputs, of which
    // 1 and 2 are connected, so the sums are 1 + 1 = 2 and 3 + 2 = 5. A caller must set the
    // counters to zero first.
    int inputs = 0, outputs = 0;
    CountFilterPins(inf, &inputs, &outputs);
    CountConnectedPins(inf, &inputs, &outputs);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 3 + 2);
}

TEST_F(DShowGraphEditTest, TheVideoInfoOfAPinComesFromItsConnection)
{
    RECT size{};
    double fps = 0, aspect = 0;
    BITMAPINFOHEADER header{};
    IPin* pin = nullptr;
    source->GetPin(0, &pin);
    // The call succeeds and leaves the rectangle at its zeros, so the result code alone does not
    // tell whether there was a connection to read.
    EXPECT_EQ(GetPinVideoInfo(pin, &size, &fps, &aspect, nullptr, &header), S_OK); // unconnected: nothing
    EXPECT_EQ(size.right, 0);
    Chain();
    // The same pin answers with figures once Chain has connected it. The aspect pointer is left
    // out this time, which is allowed.
    EXPECT_EQ(GetPinVideoInfo(pin, &size, &fps, nullptr, nullptr, &header), S_OK);
    EXPECT_EQ(size.right, 320);
    EXPECT_EQ(size.bottom, 240);
    EXPECT_DOUBLE_EQ(fps, 25.0);
    EXPECT_EQ(header.biBitCount, 16);
    // Here the size and the header are missing too, and that is refused.
    EXPECT_EQ(GetPinVideoInfo(pin, nullptr, &fps, nullptr, nullptr, nullptr), E_POINTER);
    pin->Release();
}

TEST_F(DShowGraphEditTest, RemovalsTakeWhatTheyNameAndLeaveTheRest)
{
    const struct {
        const char* name;
        // A lambda without captures converts to a plain function pointer, so the running test is
        // passed in as an argument, and the cases reach the fixture's members through it.
        void (*edit)(DShowGraphEditTest&);
        std::vector<std::string> left;
    } cases[] = {
        {"downstream of the smart tee",
         [](DShowGraphEditTest& t) { RemoveDownstreamFilters(t.graph, t.smart); },
         {"Source", "Smart"}},
        {"downstream of one tee pin",
         [](DShowGraphEditTest& t) {
             // Output2 leads to the second renderer, so that one goes while the tee and the branch
             // to the first renderer stay.
             IPin* pin = nullptr;
             FindPinByName(t.inf, &pin, u"Output2");
             RemoveDownstreamOfPin(t.graph, pin);
             pin->Release();
         },
         {"Source", "Smart", "Inf", "First"}},
        // The walk up stops at the tee: it has more than one output.
        {"the chain above a renderer",
         [](DShowGraphEditTest& t) { EXPECT_EQ(RemoveFilterChainUpstream(t.graph, t.first), S_OK); },
         {"Source", "Smart", "Inf", "Second"}},
        {"a tee has more than one output",
         [](DShowGraphEditTest& t) { EXPECT_EQ(RemoveFilterChainUpstream(t.graph, t.inf), E_INVALIDARG); },
         {"Source", "Smart", "Inf", "First", "Second"}},
        {"everything", [](DShowGraphEditTest& t) { EXPECT_EQ(RemoveAllFilters(t.graph), S_OK); }, {}},
    };
    // The cases share one graph, so each round first undoes what the one before it did. The
    // filters are put back, then all connections are cut, then the chain is built anew. Without
    // the cut, Source and Smart would still be joined after the first case and Chain would find no
    // free pin between them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (IBaseFilter* f : {source, smart, inf, first, second})
            graph->AddFilter(f, f->GetFilterName()); // back in (refused when still there)
        for (IBaseFilter* f : {source, smart, inf, first, second})
            DisconnectFilterPins(graph, f);
        Chain();
        c.edit(*this);
        std::vector<std::string> left = FilterNames(graph);
        // Filters that were removed and added again stand at another place in the graph, so both
        // lists are sorted before they are compared.
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected = c.left;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected);
    }
}

TEST_F(DShowGraphEditTest, TheOtherRendererIsFoundAndItsChainGoes)
{
    Chain();
    auto* renderer = new CVideoRenderer;
    graph->AddFilter(renderer, "Video Renderer");
    IPin* preview = nullptr;
    IPin* input = nullptr;
    // Pin 0 of the smart tee is its input, 1 is Capture and 2 is Preview. Chain uses Capture, so
    // Preview is free for the extra renderer.
    smart->GetPin(2, &preview);
    renderer->GetPin(0, &input);
    ASSERT_EQ(graph->Connect(preview, input), S_OK);
    preview->Release();
    input->Release();
    IBaseFilter* other = nullptr;
    // Terminal filters: two null renderers and the video renderer (the last one in the graph).
    EXPECT_EQ(FindOtherRendererFilter(graph, &other, CLSID_NullRenderer), S_OK);
    EXPECT_EQ(other, static_cast<IBaseFilter*>(renderer));
    SafeRelease(other);
    EXPECT_EQ(FindOtherRendererFilter(graph, &other, CLSID_SmartTee), E_INVALIDARG);
    SafeRelease(other);
    // The start value is neither 0 nor 1, which shows that the call really writes its answer.
    BYTE found = 7;
    // Unused class places are filled with GUID_NULL. The infinite tee's class is named before the
    // smart tee's, yet the smart tee is found: the graph's order decides, not the order of the
    // arguments.
    EXPECT_EQ(FindConnectedFilterByClass(graph, GUID_NULL, CLSID_InfTee, CLSID_SmartTee, GUID_NULL, &other, &found),
              S_OK);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(other, smart); // the first in the graph's order with a connected output
    SafeRelease(other);
    FindConnectedFilterByClass(graph, CLSID_NullRenderer, GUID_NULL, GUID_NULL, GUID_NULL, &other, &found);
    EXPECT_EQ(found, 0); // renderers have no outputs
    // Inserting a filter before the infinite tee.
    IBaseFilter* inserted = nullptr;
    ASSERT_EQ(InsertFilterBeforeClass(graph, nullptr, CLSID_SmartTee, CLSID_InfTee, nullptr, u"Inserted", &inserted),
              S_OK);
    // Chain had joined the two tees directly. After the insertion the path runs smart tee, new
    // filter, infinite tee, so the old connection must have been cut first.
    EXPECT_TRUE(AreFiltersConnected(smart, inserted));
    EXPECT_TRUE(AreFiltersConnected(inserted, inf));
    inserted->Release();
    renderer->Release();
}

TEST_F(DShowGraphEditTest, ASoftwareDeviceOffersVideoWithoutBeingBound)
{
    // Counts how often the device's filter is made. The maker refers to this local variable, so
    // the device must be unregistered before the variable goes.
    int binds = 0;
    const DeviceFilterMaker make = MakerOf<CSimulatedCaptureSource>();
    const int id = RegisterCaptureDevice({CLSID_VideoInputDeviceCategory,
                                          "@device:sw:{x}\\{y}",
                                          "Soft",
                                          GUID_NULL,
                                          [&binds, make](REFIID iid, void** object) {
                                              ++binds;
                                              return make(iid, object);
                                          },
                                          {}});
    IMoniker* moniker = FirstMonikerOf(CLSID_VideoInputDeviceCategory);
    ASSERT_NE(moniker, nullptr);
    AM_MEDIA_TYPE pattern;
    pattern.majortype = MEDIATYPE_Video;
    pattern.subtype = MEDIASUBTYPE_YUY2;
    // For YUY2 the answer comes without making the filter, which the count of 0 proves.
    EXPECT_EQ(DeviceOffersMediaType(moniker, pattern), 1);
    EXPECT_EQ(binds, 0);
    pattern.subtype = MEDIASUBTYPE_MPEG2_VIDEO;
    EXPECT_EQ(DeviceOffersMediaType(moniker, pattern), 0); // bound and asked: it has none
    EXPECT_EQ(binds, 1);
    // With no subtype the question is just for video, and the format type that is set does not
    // lead to a binding either.
    pattern.subtype = GUID_NULL;
    pattern.formattype = FORMAT_VideoInfo2;
    EXPECT_EQ(DeviceOffersMediaType(moniker, pattern), 1); // any video: not bound
    EXPECT_EQ(binds, 1);
    // One binding from the MPEG-2 question plus three from here make 4.
    EXPECT_EQ(IsDvDevice(moniker), 0);
    EXPECT_EQ(binds, 4); // each of the three DV questions binds it
    moniker->Release();
    UnregisterCaptureDevice(id);
}

TEST_F(DShowGraphEditTest, TheGraphTakesTheSystemClockThatFollowsTheSteppedCounter)
{
    IUnknown* clock = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&clock)),
              S_OK);
    IUnknown* none = nullptr;
    EXPECT_EQ(clock->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    ASSERT_EQ(SetGraphSyncSource(graph, clock), S_OK);
    // The refused call does not disturb the clock set before, since the graph still hands out a
    // clock below.
    EXPECT_EQ(SetGraphSyncSource(graph, source), E_POINTER); // a filter is no clock
    IMediaFilter* media = nullptr;
    graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&media));
    IReferenceClock* used = nullptr;
    ASSERT_EQ(media->GetSyncSource(&used), S_OK);
    REFERENCE_TIME before = 0, after = 0;
    used->GetTime(&before);
    devices.AdvanceMs(1500);
    used->GetTime(&after);
    // Reference time counts in units of 100 nanoseconds, so 1,500 ms x 10,000 = 15,000,000. The
    // difference is tested because the clock's starting value is not fixed here.
    EXPECT_EQ(after - before, 15'000'000);
    used->Release();
    media->Release();
    clock->Release();
}

TEST_F(DShowGraphEditTest, AnAudioInputCountsOnlyWithPcmAndWithoutAVideoOrMidiName)
{
    // The first four devices have the same PCM source behind them, so just the name can make their
    // answers differ. Two spellings of MIDI show that case does not matter. The last has a
    // harmless name but a video filter.
    const struct {
        const char* name;
        DeviceFilterMaker maker;
        bool audio;
    } cases[] = {
        {"Line In", MakerOf<CSimulatedAudioSource>(), true},
        {"USB Video Sound", MakerOf<CSimulatedAudioSource>(), false},
        {"MIDI Port", MakerOf<CSimulatedAudioSource>(), false},
        {"Midi In", MakerOf<CSimulatedAudioSource>(), false},
        {"Camera", MakerOf<CSimulatedCaptureSource>(), false}, // no PCM output
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One device is registered at a time and removed at the end of the round, so that the
        // first moniker of the category is the one for this case.
        const int id = RegisterCaptureDevice(
            {CLSID_AudioInputDeviceCategory, std::string("@device:cm:") + c.name, c.name, GUID_NULL, c.maker, {}});
        IMoniker* moniker = FirstMonikerOf(CLSID_AudioInputDeviceCategory);
        ASSERT_NE(moniker, nullptr);
        EXPECT_EQ(IsAudioCaptureDevice(moniker), c.audio);
        moniker->Release();
        UnregisterCaptureDevice(id);
    }
}

TEST_F(DShowGraphEditTest, ThePinCategoryIsReadOnlyAndNeedsRoomForItsGuid)
{
    IPin* pin = nullptr;
    source->GetPin(0, &pin);
    GUID category{};
    DWORD returned = 0;
    // A GUID takes 16 bytes and the buffer is said to hold 8, so the read is refused.
    EXPECT_EQ(GetKsProperty(pin, &AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, 8, &returned),
              E_UNEXPECTED);
    EXPECT_EQ(GetKsProperty(pin, &AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category,
                            &returned),
              S_OK);
    EXPECT_EQ(returned, sizeof(GUID));
    EXPECT_EQ(category, PIN_CATEGORY_CAPTURE);
    // An unknown property set and a known set whose property cannot be written are told apart by
    // their error codes.
    EXPECT_EQ(GetKsProperty(pin, &PROPSETID_TUNER, 1, nullptr, 0, &category, sizeof category, &returned),
              E_PROP_SET_UNSUPPORTED);
    EXPECT_EQ(SetKsProperty(pin, &AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category),
              E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(SetKsProperty(nullptr, &AMPROPSETID_Pin, 0, nullptr, 0, nullptr, 0), E_FAIL);
    pin->Release();
}

TEST(DShowConversionTest, StringsCrossWidthsAndTaskMemory)
{
    // The accented letter is one UTF-16 unit but two bytes in UTF-8. Widening byte by byte would
    // give six characters and not five, so the round trip proves a real conversion.
    OLECHAR* wide = AnsiToWide("Città");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"Città");
    char* back = WideToAnsi(wide);
    EXPECT_STREQ(back, "Città");
    // Both conversions return arrays that the caller frees with delete[], while the copy made
    // below lies in task memory and needs CoTaskMemFree. The two must not be mixed.
    delete[] wide;
    delete[] back;
    EXPECT_EQ(AnsiToWide(nullptr), nullptr);
    char* copy = nullptr;
    EXPECT_EQ(CoTaskMemStrDup(&copy, "abc"), 1);
    EXPECT_STREQ(copy, "abc");
    CoTaskMemFree(copy);
    // A null string is answered with 0, and the pointer is not read again after that.
    EXPECT_EQ(CoTaskMemStrDup(&copy, nullptr), 0);
    EXPECT_EQ(GetDirectXVersion(), 0x900u);
}

} // namespace
