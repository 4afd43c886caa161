// The graph helpers against real graphs of the layer and the simulated
// devices: connecting with and without a type, the kind of a device from
// its identity records, the Device Parameters key of short and long
// display names, timecodes, module registration, graph dumps, and the
// length of a graph's streams through the pins that seek.
#include "tvcapture/DShowHelpers.h"

#include "core/DebugFlags.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/FixedTypeOutputPin.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/Tees.h"
#include "platform/media/WaveFormat.h"
#include "tvcapture/DvFilters.h"
#include "tvcapture/MediaFileSource.h"
#include "tests/support/CaptureDevices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The result is null when the object lacks the interface, and otherwise carries a reference for
// the caller to release. T has to be the interface that iid names, because the cast checks
// nothing.
template <class T>
T* QueryHelperTest(IUnknown* object, REFIID iid)
{
    T* result = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&result));
    return result;
}

// A connection joins one output to one input, so adding up the connected outputs counts it once.
// One source joined to one renderer gives 1.
int ConnectionCount(IGraphBuilder* graph)
{
    int connected = 0;
    for (int i = 0;; ++i) {
        IBaseFilter* filter = nullptr;
        if (graph->GetFilter(i, &filter) != S_OK)
            return connected;
        // Set to zero for every filter, because CountConnectedPins adds to what it finds in them.
        int inputs = 0, outputs = 0;
        CountConnectedPins(filter, &inputs, &outputs);
        connected += outputs;
        filter->Release();
    }
}

// Starts with an empty graph. The tests add what they need and release it themselves, since
// TearDown lets go of the graph alone.
class DShowHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
    }
    void TearDown() override { SafeRelease(graph); }
    IBaseFilter* Add(const CLSID& clsid, LPCOLESTR name)
    {
        IBaseFilter* filter = nullptr;
        // Recorded without stopping, as ASSERT does not work in a function with a result. The
        // filter comes back with a reference that the caller owes.
        EXPECT_EQ(AddFilterByCLSID(graph, clsid, &filter, name, nullptr, IID_IUnknown), S_OK);
        return filter;
    }

    CaptureDevices devices;
    IGraphBuilder* graph = nullptr;
};

TEST_F(DShowHelpersTest, ADirectConnectionWithoutAMajorTypeHandsBackTheTypeItMade)
{
    IBaseFilter* source = Add(CLSID_SimulatedCaptureSource, u"source");
    IBaseFilter* tee = Add(CLSID_SmartTee, u"tee");
    // Without a major type the structure makes no demand. The RGB24 set below is ignored, and the
    // structure is filled with the type that the connection ended up with.
    AM_MEDIA_TYPE type; // major type GUID_NULL
    type.subtype = MEDIASUBTYPE_RGB24;
    ASSERT_EQ(ConnectFilters(graph, source, tee, &type, TRUE), S_OK);
    EXPECT_EQ(type.majortype, MEDIATYPE_Video);
    EXPECT_EQ(type.subtype, MEDIASUBTYPE_YUY2); // the source's first type, not the one asked for
    ASSERT_NE(VideoInfo2Of(type), nullptr);
    EXPECT_EQ(VideoInfo2Of(type)->bmiHeader.biWidth, 320);
    EXPECT_TRUE(AreFiltersConnected(source, tee));
    // The connection left an allocated format block in the structure, which would leak without
    // this call.
    FreeMediaType(type);

    // With a type of a known major type, that type is the connection's.
    IBaseFilter* sink = Add(CLSID_NullRenderer, u"sink");
    AM_MEDIA_TYPE asked;
    IPin* teeOutput = nullptr;
    // Pin 1 is the tee's first output. Its first offered type is the YUY2 that comes in from the
    // source, and it serves as a complete type for the next connection.
    tee->GetPin(1, &teeOutput);
    teeOutput->GetMediaType(0, &asked);
    teeOutput->Release();
    ASSERT_EQ(ConnectFilters(graph, tee, sink, &asked, TRUE), S_OK);
    EXPECT_EQ(asked.subtype, MEDIASUBTYPE_YUY2);
    FreeMediaType(asked);
    source->Release();
    tee->Release();
    sink->Release();
}

TEST_F(DShowHelpersTest, NoFreePinLeavesTheGraphAsItWas)
{
    IBaseFilter* sink = Add(CLSID_NullRenderer, u"sink");
    IBaseFilter* other = Add(CLSID_NullRenderer, u"other");
    IBaseFilter* source = Add(CLSID_SimulatedCaptureSource, u"source");
    // A renderer has no output; a connected renderer has no free input.
    EXPECT_EQ(ConnectFilters(graph, sink, other, nullptr, TRUE), S_FALSE);
    // This takes the renderer's one input and so sets up the refusal below.
    ASSERT_EQ(ConnectFilters(graph, source, sink, nullptr, TRUE), S_OK);
    EXPECT_EQ(ConnectionCount(graph), 1);
    // The last flag makes no difference here: with the renderer's input taken the answer is
    // S_FALSE again, and the count after it shows that the existing connection was not touched.
    EXPECT_EQ(ConnectFilters(graph, source, sink, nullptr, FALSE), S_FALSE);
    EXPECT_EQ(ConnectionCount(graph), 1);
    // A null graph gets the same S_FALSE as a missing pin. That is a success code, so callers must
    // compare with S_OK.
    EXPECT_EQ(ConnectFilters(nullptr, source, sink, nullptr, TRUE), S_FALSE);
    EXPECT_FALSE(AreFiltersConnected(other, sink));
    // The unconnected one goes, the connected ones stay.
    int removed = -1;
    EXPECT_EQ(RemoveUnconnectedFilters(graph, &removed), S_OK);
    EXPECT_EQ(removed, 1);
    IBaseFilter* left = nullptr;
    // Three filters stood at 0 to 2. With one gone, index 2 is past the end.
    EXPECT_EQ(graph->GetFilter(2, &left), S_FALSE);
    sink->Release();
    other->Release();
    source->Release();
}

TEST_F(DShowHelpersTest, TheKindOfADeviceComesFromItsNameAndIdentity)
{
    SimulatedAnalogSetup withoutTuner;
    // Without channels the second converter counts as having no tuner, and this is the difference
    // that the flags below have to show.
    withoutTuner.channels.clear();
    CSimulatedAnalogDevice& tuned = devices.AddConverter();
    CSimulatedAnalogDevice& plain = devices.AddConverter(withoutTuner, {}, "ORVEX USB convertitore video 3",
                                                         "VID_1B80&PID_E34B");
    // The two video devices differ in the 0x100 bit, which is expected just for the one with
    // channels. The low four bits are the kind by itself: 0x191 & 0xF = 1 for video, and 3 for
    // audio.
    const struct {
        GUID category;
        std::string displayName;
        DWORD flags;
    } cases[] = {
        {CLSID_VideoInputDeviceCategory, tuned.VideoDisplayName(), 1 | 0x90 | 0x100},
        {CLSID_VideoInputDeviceCategory, plain.VideoDisplayName(), 1 | 0x90},
        {CLSID_AudioInputDeviceCategory, tuned.AudioDisplayName(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayName);
        IMoniker* moniker = CaptureDevices::Moniker(c.category, c.displayName);
        ASSERT_NE(moniker, nullptr);
        EXPECT_EQ(GetDeviceKindFlags(moniker), c.flags);
        EXPECT_EQ(GetDeviceMonikerKind(moniker), c.flags & 0xF);
        moniker->Release();
    }
    EXPECT_EQ(GetDeviceKindFlags(nullptr), 0u);

    IMoniker* video = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, tuned.VideoDisplayName());
    EXPECT_EQ(GetMonikerFriendlyName(video), CaptureDevices::kConverterName);
    EXPECT_EQ(GetCaptureDeviceInstance(video), tuned.DeviceInstance());
    EXPECT_TRUE(HasTvTuner(video));
    EXPECT_EQ(IsDeviceConnected(video, CLSID_VideoInputDeviceCategory, ""), 1);
    EXPECT_EQ(FindSameDeviceInCategory(&CLSID_VideoInputDeviceCategory, video), S_OK);
    EXPECT_FALSE(IsBdaTunerDevice(video));
    // The moniker is kept across the unplugging. It still exists, but the connection test and the
    // instance lookup turn to the device's records, so they now answer 0 and an empty string.
    tuned.Unplug();
    EXPECT_EQ(IsDeviceConnected(video, CLSID_VideoInputDeviceCategory, ""), 0);
    EXPECT_EQ(GetCaptureDeviceInstance(video), "");
    video->Release();

    // This belongs to the second converter, which is still plugged in.
    IMoniker* audio = CaptureDevices::Moniker(CLSID_AudioInputDeviceCategory, plain.AudioDisplayName());
    EXPECT_TRUE(IsAudioCaptureDevice(audio));
    EXPECT_EQ(IsDeviceConnected(audio, CLSID_AudioInputDeviceCategory, nullptr), 1); // class manager: no records read
    audio->Release();
}

TEST_F(DShowHelpersTest, AShortDisplayNameStillFindsItsDeviceParametersKey)
{
    // One path is too short to hold the usual interface prefix and the other has it. Code that cut
    // off a fixed number of characters without looking at the length would fail on the first.
    for (const std::string& devicePath :
         {std::string("cam"), std::string("\\\\?\\usb#vid_1b80&pid_e349#1#{x}\\global")}) {
        SCOPED_TRACE(devicePath);
        const std::string displayName = "@device:pnp:" + devicePath;
        const int id = RegisterCaptureDevice({CLSID_VideoInputDeviceCategory, displayName, "Cam", GUID_NULL, {}, {}});
        // Enters the records that the lookup reads and returns their key, which is needed to
        // remove them at the end of the round.
        const std::string interfaceKey = EnterDeviceInterfaceRecords(AM_KSCATEGORY_CAPTURE, devicePath, "Cam",
                                                                     "USB\\CAM\\1");
        IMoniker* moniker = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, displayName);
        std::string keyName, key;
        ASSERT_EQ(OpenDeviceParametersKey(moniker, kCaptureClassKey, &keyName, &key), S_OK);
        EXPECT_EQ(keyName, DeviceInterfaceKeyName(devicePath));
        EXPECT_EQ(ReadDeviceClassValue(key, "FriendlyName"), "Cam");
        EXPECT_EQ(GetCaptureDeviceInstance(moniker), "USB\\CAM\\1");
        // The same device under a class key that does not exist is a failure, so the key passed in
        // really takes part in the lookup.
        EXPECT_EQ(OpenDeviceParametersKey(moniker, "SYSTEM\\Nothing", &keyName, &key), E_FAIL);
        moniker->Release();
        // The device and its records both go before the next path is tried, so the second round
        // cannot be answered from what the first one left.
        UnregisterCaptureDevice(id);
        RemoveDeviceClassKey(interfaceKey);
    }
    EXPECT_EQ(OpenDeviceParametersKey(nullptr, kCaptureClassKey, nullptr, nullptr), E_POINTER);
}

TEST(TimecodeTest, TicksAndTimecodesMeetAtBothRates)
{
    // A second has 300 ticks. At 25 pictures a frame is 12 ticks: 1:02:03:04 is 3,723 x 300 + 4 x
    // 12 = 1,116,948. At 29.97 a frame counts 10, and two frame numbers are dropped in each minute
    // that is not a multiple of ten. So 0:09:59:29 is 599 x 300 + 290 - 9 x 20 = 179,810, and
    // 0:05:00:10 is 90,000 + 100 - 100 = 90,000.
    const struct {
        int h, m, s, f;
        double rate;
        int64_t ticks;
    } cases[] = {
        {0, 0, 1, 0, 25, 300},          {0, 0, 0, 24, 25, 288},
        {1, 2, 3, 4, 25, 1'116'948},    {23, 59, 59, 24, 25, 25'919'988},
        {0, 0, 1, 0, 29.97, 300},       {0, 0, 0, 29, 29.97, 290},
        {0, 9, 59, 29, 29.97, 179'810}, {0, 5, 0, 10, 29.97, 90'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(TimecodeToTicks(c.h, c.m, c.s, c.f, c.rate), c.ticks);
        // The start values lie outside the range of a timecode, so a part that was not written
        // makes the comparison fail.
        int h = -1, m = -1, s = -1, f = -1;
        TicksToTimecode(uint32_t(c.ticks), c.rate, &h, &m, &s, &f);
        EXPECT_EQ(std::vector<int>({h, m, s, f}), std::vector<int>({c.h, c.m, c.s, c.f}));
    }
    // Hours end at 23, and minutes and seconds at 59. Anything past that gives -1 and is not
    // carried over.
    EXPECT_EQ(TimecodeToTicks(24, 0, 0, 0, 25), -1);
    EXPECT_EQ(TimecodeToTicks(0, 60, 0, 0, 25), -1);
    EXPECT_EQ(TimecodeToTicks(0, 0, 60, 0, 29.97), -1);
    // Frame 30 is still accepted at 29.97 and gives 300, the same tick as the start of the next
    // second. Frame 31 is the first one refused.
    EXPECT_EQ(TimecodeToTicks(0, 0, 0, 30, 29.97), 300);
    EXPECT_EQ(TimecodeToTicks(0, 0, 0, 31, 29.97), -1);
}

TEST(ModuleRegistrationTest, OnlyModulesTheProgramHoldsAnswerOne)
{
    RegisterFilterGraphClasses();
    // Ties a module name to the class it provides. The calls below look up this table, so the
    // entry has to be made before them.
    RegisterFilterModule("jymultee.ax", CLSID_InfTee);
    EXPECT_EQ(RegisterModule("jymultee", "ax"), 1);
    // The name and the extension match without regard to case.
    EXPECT_EQ(RegisterModuleFromRegFolder("JYMULTEE", "AX"), 1);
    // The extension is part of the name: the same module with another ending is unknown. Unknown
    // names and null are answered with 0.
    EXPECT_EQ(RegisterModule("jymultee", "dll"), 0);
    EXPECT_EQ(RegisterModule("../../tmp/evil", "so"), 0);
    EXPECT_EQ(RegisterModule(nullptr, "ax"), 0);
    // Unregistering does not take the module out of the table, as the count of 1 just below still
    // includes it.
    EXPECT_EQ(UnregisterModule("jymultee", "ax"), 1);
    // The table goes on past the modules the program lacks.
    EXPECT_EQ(RegisterProgramFilters(), 1);
    // A second module that the program's own list names raises the count from 1 to 2. The result
    // is thus the number of modules found, and the first count has to be taken before this line.
    RegisterFilterModule("FrameGrab.ax", CLSID_NullRenderer);
    EXPECT_EQ(RegisterProgramFilters(), 2);
    EXPECT_EQ(UnregisterProgramFilters(), 2);
    // A module's class comes from its module only.
    IBaseFilter* filter = nullptr;
    // The smart tee is a class that can be created elsewhere by its CLSID, but this module does
    // not provide it. The null graph is accepted: the filter is then made without being added
    // anywhere.
    EXPECT_EQ(AddFilterFromModule(nullptr, "jymultee.ax", CLSID_SmartTee, &filter, u"x", nullptr, IID_IUnknown),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(AddFilterFromModule(nullptr, "jymultee.ax", CLSID_InfTee, &filter, u"x", nullptr, IID_IUnknown), S_OK);
    CLSID clsid{};
    filter->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_InfTee);
    filter->Release();
}

TEST_F(DShowHelpersTest, AGraphIsDescribedOnlyWhenTheDeveloperAsksAndForTheUserAlone)
{
    const std::filesystem::path state = std::filesystem::path(::testing::TempDir()) / "graph-dump-state";
    // A dump left by an earlier run would make the checks for the file meaningless.
    std::filesystem::remove_all(state);
    // Sends the program's state folder to a temporary place. The variable holds for the whole
    // process, so it is unset again at the end.
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    IBaseFilter* source = Add(CLSID_SimulatedCaptureSource, u"Camera");
    IBaseFilter* sink = Add(CLSID_NullRenderer, u"Sink");
    ConnectFilters(graph, source, sink, nullptr, TRUE);
    const std::filesystem::path dump = state / "tev4" / "DShow_Preview_Graph.grf";

    // Without the debug flag the call reports success and writes nothing, so callers need not know
    // whether dumps are on.
    EXPECT_EQ(SaveGraphFile(graph, u"C:\\DShow_Preview_Graph.grf"), S_OK);
    EXPECT_FALSE(std::filesystem::exists(dump));
    ProgramDebugFlags() |= DEBUG_GRAPH_DUMPS;
    // Of the Windows path just the file name is used. The dump lands in the tev4 folder under the
    // state folder, whatever folder the caller named.
    EXPECT_EQ(SaveGraphFile(graph, u"C:\\DShow_Preview_Graph.grf"), S_OK);
    EXPECT_EQ(SaveGraphFile(graph, u"..\\..\\.."), S_OK); // no file name: nothing
    // The flags are shared by the whole program. Left set, they would make later tests write dumps
    // too.
    ProgramDebugFlags() &= ~DEBUG_GRAPH_DUMPS;
    ASSERT_TRUE(std::filesystem::exists(dump));
    struct stat info {};
    ASSERT_EQ(stat(dump.c_str(), &info), 0);
    // The mask removes the file type bits. What remains is read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("out Capture -> Sink.In"), std::string::npos) << text.str();
    // A single entry in the folder shows that the path without a file name created nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(state / "tev4"), {}), 1);
    EXPECT_EQ(SaveGraphFile(nullptr, u"x.grf"), E_POINTER);
    unsetenv("XDG_STATE_HOME");
    source->Release();
    sink->Release();
}

TEST_F(DShowHelpersTest, TheTunerRecordsGoThroughThePropertySet)
{
    IBaseFilter* source = Add(CLSID_SimulatedCaptureSource, u"source");
    KSPROPERTY_TUNER_MODE_CAPS_S caps{};
    ASSERT_EQ(GetTunerModeCaps(source, &caps), S_OK);
    EXPECT_EQ(caps.TuningGranularity, 62'500u);
    KSPROPERTY_TUNER_FREQUENCY_S frequency{};
    // One step of 62,500 Hz below 203.25 MHz, which is 203,187,500 Hz.
    frequency.Frequency = 203'250'000 - 62'500;
    ASSERT_EQ(SetTunerFrequency(source, &frequency), S_OK);
    KSPROPERTY_TUNER_STATUS_S status{};
    ASSERT_EQ(GetTunerStatus(source, &status), S_OK);
    EXPECT_EQ(status.CurrentFrequency, frequency.Frequency);
    // The field is unsigned, so it is cast to read the sign. The offset comes out as -1 for a
    // tuning one step too low: it counts steps, not hertz.
    EXPECT_EQ(int32_t(status.PLLOffset), -1);
    EXPECT_EQ(status.SignalStrength, 1u);
    EXPECT_EQ(GetTunerModeCaps(nullptr, &caps), E_FAIL);
    // A filter without a property set says so.
    IBaseFilter* sink = Add(CLSID_NullRenderer, u"sink");
    EXPECT_EQ(GetTunerStatus(sink, &status), E_NOINTERFACE);
    // The pin category of the capture pin.
    IPin* pin = nullptr;
    source->GetPin(1, &pin);
    GUID category{};
    EXPECT_EQ(GetPinCategory(pin, &category), S_OK);
    EXPECT_EQ(category, PIN_CATEGORY_PREVIEW);
    pin->Release();
    sink->GetPin(0, &pin);
    // The renderer's pin has no category to give. S_FALSE passes a SUCCEEDED test, so a caller has
    // to compare with S_OK before it uses the GUID.
    EXPECT_EQ(GetPinCategory(pin, &category), S_FALSE);
    pin->Release();
    source->Release();
    sink->Release();
}

} // namespace

TEST_F(DShowHelpersTest, AFileNameReachesOnlyAFilterThatTakesOne)
{
    // The file writer and the reader are made by CLSID in Add, so their classes must be registered
    // first.
    RegisterDvFilterClasses();
    RegisterMediaFileSourceClass();
    IBaseFilter* writer = Add(CLSID_FileWriter, u"writer");
    IBaseFilter* reader = Add(CLSID_AsyncReader, u"reader");
    IBaseFilter* device = Add(CLSID_SimulatedCaptureSource, u"device");
    ASSERT_TRUE(writer && reader && device);

    // The accented letter checks that the narrow name is converted properly on its way to the
    // filter's wide one.
    EXPECT_EQ(SetFileSinkName(writer, "/tmp/città.wav"), S_OK);
    auto* sink = QueryHelperTest<IFileSinkFilter>(writer, IID_IFileSinkFilter);
    LPOLESTR name = nullptr;
    ASSERT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"/tmp/città.wav");
    // GetCurFile allocates the name in task memory and leaves it to the caller to free.
    CoTaskMemFree(name);
    sink->Release();

    struct Case {
        const char* what;
        // Both helpers have this signature, so one table can hold the cases for the sink and for
        // the source.
        HRESULT (*call)(IBaseFilter*, const char*);
        IBaseFilter* filter;
        const char* fileName;
        HRESULT expected;
    };
    // The error tells where a call ended. A null filter gives E_POINTER; a null name or a filter
    // without the file interface gives E_FAIL. An empty name is passed on, and the writer's own
    // E_INVALIDARG comes back unchanged.
    const Case cases[] = {
        {"writer, its own refusal of an empty name", SetFileSinkName, writer, "", E_INVALIDARG},
        {"writer, no name", SetFileSinkName, writer, nullptr, E_FAIL},
        {"no file sink", SetFileSinkName, device, "/tmp/a.wav", E_FAIL},
        {"no writer", SetFileSinkName, nullptr, "/tmp/a.wav", E_POINTER},
        {"reader, a file that is not there", LoadFileSource, reader, "/nonexistent/a.wav", E_FAIL},
        {"reader, no name", LoadFileSource, reader, nullptr, E_FAIL},
        {"no file source", LoadFileSource, writer, "/tmp/a.wav", E_FAIL},
        {"no reader", LoadFileSource, nullptr, "/tmp/a.wav", E_POINTER},
    };
    // Release returns the count that is left, so adding a reference and dropping it again reads
    // the count without changing it.
    auto references = [](IBaseFilter* filter) {
        filter->AddRef();
        return filter->Release();
    };
    // Taken before the failing calls. Equal counts afterwards show that the interface each helper
    // asked for is released on the error paths too.
    const ULONG held[] = {references(writer), references(reader), references(device)};
    for (const Case& c : cases)
        EXPECT_EQ(c.call(c.filter, c.fileName), c.expected) << c.what;
    EXPECT_EQ(references(writer), held[0]) << "the file interface let go";
    EXPECT_EQ(references(reader), held[1]);
    EXPECT_EQ(references(device), held[2]);
    SafeRelease(writer);
    SafeRelease(reader);
    SafeRelease(device);
}

TEST(MediaSubtypeNameTest, ASubtypeIsNamedWithOrWithoutItsPrefix)
{
    // This value and the next differ in one digit of the first field, so a lookup has to compare
    // the whole GUID to tell them apart.
    constexpr GUID kMpeg1Video = {0xE436EB86, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
    constexpr GUID kMpeg1VideoCd = {0xE436EB85, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
    // The first field holds the four characters with the lowest byte first: 59 34 31 31 in hex
    // reads as Y411.
    constexpr GUID kY411 = {0x31313459, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    constexpr GUID kYvyu = {0x55595659, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    constexpr GUID kMjpg = {0x47504A4D, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    // Has the same tail as the four-character types above but is not a known one. It must come out
    // as "unknown" and not as a name made up from its bytes.
    constexpr GUID kUnknown = {0x12345678, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    struct Case {
        GUID subtype;
        // True leaves out the MEDIASUBTYPE_ prefix. "unknown" is the same with both settings,
        // since it has no prefix to lose.
        bool strip;
        const char* name;
    };
    const Case cases[] = {
        {MEDIASUBTYPE_YUY2, true, "YUY2"},
        {MEDIASUBTYPE_YUY2, false, "MEDIASUBTYPE_YUY2"},
        {MEDIASUBTYPE_PCM, false, "MEDIASUBTYPE_PCM"},
        {kMpeg1Video, true, "MPEG1Video"},
        {kMpeg1VideoCd, false, "MEDIASUBTYPE_MPEG1VideoCD"},
        {kY411, true, "Y411"},
        {kYvyu, true, "YVYU"},
        {MEDIASUBTYPE_Overlay, true, "Overlay"},
        {MEDIASUBTYPE_I420, true, "I420"},
        {MEDIASUBTYPE_dvsd, false, "MEDIASUBTYPE_dvsd"},
        {MEDIASUBTYPE_MPEG2_AUDIO, true, "MPEG2_AUDIO"},
        {kMjpg, true, "MJPG"},
        {kUnknown, true, "unknown"},
        {kUnknown, false, "unknown"},
        {MEDIATYPE_Video, false, "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMediaSubtypeName(c.subtype, c.strip), c.name) << c.name << (c.strip ? " stripped" : "");
}

namespace {

// Four seconds in units of 100 nanoseconds are 4 x 10,000,000. A hundred pictures in that time
// make 25 a second.
constexpr LONGLONG kFourSeconds = 40'000'000, kHundredPictures = 100;

// A source of four seconds, a hundred pictures, whose one pin carries the
// type it is given; it seeks when asked to and counts in pictures too when
// asked to.
class CLengthSource final : public CBaseFilter {
public:
    CLengthSource(bool seeks, bool countsPictures, const AM_MEDIA_TYPE& type)
        : CBaseFilter("length source"), m_pin(*this, seeks, countsPictures)
    {
        m_pin.SetType(&type);
    }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    // Lets a test see which time format a helper left set on the pin.
    GUID Format() const { return m_pin.format; }

private:
    // The pin inherits IUnknown twice, once through each base. The three IUnknown methods are
    // therefore overridden here, so that both interfaces share one reference count and one
    // identity.
    class Pin final : public CFixedTypeOutputPin, public IMediaSeeking {
    public:
        Pin(CBaseFilter& owner, bool seeks, bool countsPictures)
            : CFixedTypeOutputPin(owner, "Out"), m_seeks(seeks), m_countsPictures(countsPictures)
        {
        }
        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            // A pin that does not seek must not admit to the interface. The question then goes to
            // the base class, which answers for the other interfaces as well.
            if (m_seeks && object && iid == IID_IMediaSeeking) {
                *object = static_cast<IMediaSeeking*>(this);
                AddRef();
                return S_OK;
            }
            return CFixedTypeOutputPin::QueryInterface(iid, object);
        }
        ULONG AddRef() override { return CFixedTypeOutputPin::AddRef(); }
        ULONG Release() override { return CFixedTypeOutputPin::Release(); }
        HRESULT IsFormatSupported(const GUID* wanted) override
        {
            // The || binds tighter than the ?:, so the whole condition picks S_OK or S_FALSE.
            // Media time is supported in both cases, pictures just when asked for.
            return *wanted == TIME_FORMAT_MEDIA_TIME || (m_countsPictures && *wanted == TIME_FORMAT_FRAME) ? S_OK
                                                                                                           : S_FALSE;
        }
        HRESULT QueryPreferredFormat(GUID* preferred) override { return *preferred = TIME_FORMAT_MEDIA_TIME, S_OK; }
        HRESULT GetTimeFormat(GUID* current) override { return *current = format, S_OK; }
        HRESULT SetTimeFormat(const GUID* wanted) override
        {
            // A refused format leaves the current one as it was, so the duration keeps its unit.
            if (IsFormatSupported(wanted) != S_OK)
                return E_INVALIDARG;
            format = *wanted;
            return S_OK;
        }
        // The unit follows the format set last: 40,000,000 in media time and 100 in pictures.
        // Whoever wants both lengths has to switch the format between two calls.
        HRESULT GetDuration(LONGLONG* duration) override
        {
            *duration = format == TIME_FORMAT_FRAME ? kHundredPictures : kFourSeconds;
            return S_OK;
        }
        HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override
        {
            *current = 0;
            // The stop position is the whole length, in the same unit as the duration.
            return GetDuration(stop);
        }

        GUID format = TIME_FORMAT_MEDIA_TIME;

    private:
        bool m_seeks, m_countsPictures;
    };

    Pin m_pin;
};

// Makes a complete PCM type and then changes the format tag alone, so a type with another tag is
// like PCM in all its other fields. The caller must free the format block.
AM_MEDIA_TYPE WaveType(WORD tag)
{
    AM_MEDIA_TYPE type{};
    // The sizes fit together: 2 channels x 16 bits are 4 bytes a sample, and 48,000 x 4 = 192,000
    // bytes a second.
    MakePcmMediaType(WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0}, &type);
    // The tag is the first field of WAVEFORMATEX, so copying to the start of the block replaces
    // just that.
    std::memcpy(type.pbFormat, &tag, sizeof tag);
    return type;
}

class GraphLengthTest : public DShowHelpersTest {
protected:
    // A source of the kind, in the graph and (with a type) connected to a null renderer.
    CLengthSource* AddSource(bool seeks, bool countsPictures, const AM_MEDIA_TYPE& type, bool connect)
    {
        auto* source = new CLengthSource(seeks, countsPictures, type);
        EXPECT_EQ(graph->AddFilter(source, "length source"), S_OK);
        // From here on the graph alone keeps the source alive. The pointer returned below is
        // borrowed: callers must not release it or use it after the graph is gone.
        source->Release();
        if (connect) {
            IBaseFilter* renderer = Add(CLSID_NullRenderer, u"Null Renderer");
            EXPECT_EQ(ConnectFilters(graph, source, renderer, nullptr, TRUE), S_OK);
            SafeRelease(renderer);
        }
        return source;
    }
};

TEST_F(GraphLengthTest, TheLengthIsReadInTimeAndPicturesAndTheFinalFormatStays)
{
    IMediaControl* control = nullptr;
    IMediaSeeking* seeking = nullptr;
    EXPECT_EQ(GetGraphControlAndDuration(graph, &control, &seeking, nullptr, nullptr, TIME_FORMAT_FRAME), S_OK)
        << "nothing seeks: the control alone";
    EXPECT_NE(control, nullptr);
    EXPECT_EQ(seeking, nullptr);
    SafeRelease(control);
    // Without a place for the control and with no seeking stream there is nothing to hand out, and
    // that is a failure.
    EXPECT_EQ(GetGraphControlAndDuration(graph, nullptr, &seeking, nullptr, nullptr, TIME_FORMAT_FRAME), E_FAIL);

    const AM_MEDIA_TYPE video{MEDIATYPE_Video, MEDIASUBTYPE_YUY2};
    // The source is not connected to anything, and its pin is found all the same.
    CLengthSource* source = AddSource(true, true, video, false);
    const auto references = [source] {
        source->AddRef();
        return source->Release();
    };
    // Read while no interface from the helper is held, so the count at the end can be compared
    // with it.
    const ULONG held = references();
    LONGLONG time = 0, pictures = 0;
    ASSERT_EQ(GetGraphControlAndDuration(graph, &control, &seeking, &time, &pictures, TIME_FORMAT_FRAME), S_OK);
    EXPECT_EQ(time, kFourSeconds);
    EXPECT_EQ(pictures, kHundredPictures);
    // Reading both lengths needs both formats. What stays set afterwards is the format given as
    // the last argument.
    EXPECT_EQ(source->Format(), TIME_FORMAT_FRAME);
    SafeRelease(seeking);
    // The control and both lengths are left out, yet the format is still switched, here back from
    // pictures to media time.
    EXPECT_EQ(GetGraphControlAndDuration(graph, nullptr, &seeking, nullptr, nullptr, TIME_FORMAT_MEDIA_TIME), S_OK)
        << "the lengths need not be wanted";
    EXPECT_EQ(source->Format(), TIME_FORMAT_MEDIA_TIME);
    SafeRelease(seeking);
    SafeRelease(control);
    EXPECT_EQ(references(), held) << "the pins looked through are let go";
}

TEST_F(GraphLengthTest, AStreamThatCannotCountPicturesAnswersItsRefusal)
{
    AddSource(true, false, AM_MEDIA_TYPE{MEDIATYPE_Video, MEDIASUBTYPE_YUY2}, false);
    IMediaSeeking* seeking = nullptr;
    // The two start values show how far the call gets. The time is read first and is filled in;
    // then the pin refuses the picture format and the -1 stays.
    LONGLONG time = 0, pictures = -1;
    EXPECT_EQ(GetGraphControlAndDuration(graph, nullptr, &seeking, &time, &pictures, TIME_FORMAT_MEDIA_TIME),
              E_INVALIDARG);
    EXPECT_EQ(time, kFourSeconds);
    EXPECT_EQ(pictures, -1);
    // The interface is handed out although the call failed, so the caller has to release it in
    // that case too.
    EXPECT_NE(seeking, nullptr) << "handed out as obtained";
    SafeRelease(seeking);
}

TEST_F(GraphLengthTest, OnlyAConnectedPcmPinThatSeeksIsFound)
{
    AM_MEDIA_TYPE pcm = WaveType(WAVE_FORMAT_PCM), other = WaveType(0x55);
    IMediaSeeking* seeking = nullptr;
    AM_MEDIA_TYPE found{};
    // Each of these three sources misses one condition, so a finder that skipped one of the checks
    // would succeed by mistake.
    AddSource(true, false, pcm, false);  // not connected
    AddSource(false, false, pcm, true);  // cannot seek (nor can the renderer's input)
    AddSource(true, false, other, true); // not PCM
    EXPECT_EQ(FindPcmSeekingPin(graph, &seeking, &found), E_FAIL);
    // After a failure the results are empty, and there is nothing to release or free.
    EXPECT_EQ(seeking, nullptr);
    EXPECT_EQ(found.cbFormat, 0u);
    EXPECT_EQ(found.pbFormat, nullptr);

    // Meets all three conditions, and is found although the unsuitable sources come before it.
    CLengthSource* source = AddSource(true, false, pcm, true);
    ASSERT_EQ(FindPcmSeekingPin(graph, &seeking, &found), S_OK);
    IPin* pin = nullptr;
    ASSERT_EQ(source->GetPin(0, &pin), S_OK);
    // The two pointers lead to different bases of the same pin and can have different addresses,
    // so the objects are compared and not the pointers.
    EXPECT_TRUE(IsSameComObject(seeking, pin)) << "the last source's pin";
    EXPECT_EQ(found.formattype, FORMAT_WaveFormatEx);
    EXPECT_EQ(found.cbFormat, pcm.cbFormat);
    SafeRelease(pin);
    SafeRelease(seeking);
    // The found type has its own format block, separate from the one in pcm, so each of the three
    // types is freed once.
    FreeMediaType(found);
    FreeMediaType(pcm);
    FreeMediaType(other);
}

} // namespace
