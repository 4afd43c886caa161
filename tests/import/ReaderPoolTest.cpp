/*
 * Exercises the pool that lends a few video readers to many wrappers, along with the hardware
 * reader limits and the ring buffer queue. A test opens files through OpenWrapper and asks for
 * frames; the wrapper obtains a FakeReader from the pool, re-opening its file if another wrapper
 * had the reader in between. The bytes stamped into the frame and the totals in g_counts then show
 * which reader answered and how often it was called. g_counts and the reader usage map outlive a
 * test, so the fixture resets the first before each test and clears the second afterwards.
 */
#include "MediaClips.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "import/ImportController.h"
#include "import/ReaderPool.h"
#include "import/ReaderWrapper.h"
#include "import/RingBufferQueue.h"

#include "platform/com/RefCounted.h"
#include "platform/gdi/GdiTypes.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A reader of made-up video: its frame's first byte tells the file opened
// (its first letter) and the second the time asked, so a frame shows which
// reader state made it. Counts what it is asked. Its audio has selectable
// streams; closing the audio selects stream 0 again.
struct FakeCounts {
    // These add up over all FakeReader objects, so a test that opens wrappers first compares
    // against a value noted earlier.
    int created = 0, opened = 0, begun = 0, infoCalls = 0, colorCalls = 0;
    // Makes GetStreamInfo report a width of 0, an answer the wrapper must not cache.
    bool emptyRect = false;
    LONG rectWidth = 4; // of the stream information's frame rectangle
    int frameCalls = 0;
    // Also decides which header GetVideoFrame produces, for whichever FakeReader is asked.
    GUID color = MEDIASUBTYPE_RGB24; // the last colour format selected
    LONG pitch = 0;
    DWORD colorMode = 0;
    std::string audioCalls; // "S<stream>" a stream selected, "A" the audio opened
};
FakeCounts g_counts;

class FakeReader final : public RefCounted<IZQVideoImportPlugIn, IZQVideoStream, IZQColorFormatSupport,
                                           IZQBasicAudioReader, IZQPropertySet> {
public:
    FakeReader() { ++g_counts.created; }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Several bases derive from IUnknown, so one of them has to stand for it. The same pointer
        // must come back each time, because COM compares objects by their IUnknown.
        if (iid == IID_IUnknown || iid == IID_IZQVideoImportPlugIn)
            *object = static_cast<IZQVideoImportPlugIn*>(this);
        else if (iid == IID_IZQVideoStream)
            *object = static_cast<IZQVideoStream*>(this);
        else if (iid == IID_IZQColorFormatSupport)
            *object = static_cast<IZQColorFormatSupport*>(this);
        else if (iid == IID_IZQBasicAudioReader)
            *object = static_cast<IZQBasicAudioReader*>(this);
        else if (iid == IID_IZQPropertySet)
            *object = static_cast<IZQPropertySet*>(this);
        else
            return E_NOINTERFACE;
        // The caller owns this reference and has to release it.
        AddRef();
        return S_OK;
    }
    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override
    {
        FillImportPlugInInfo(info, "FAK", nullptr, "Fake");
        return S_OK;
    }
    HRESULT CheckFile(const char*, DWORD*, DWORD*) override { return S_OK; }
    HRESULT CheckFile(const char*) override { return S_OK; }
    HRESULT InitAudioStream(const char*, const AudioOpenData*, DWORD, IUnknown*) override
    {
        g_counts.audioCalls += "A";
        return S_OK;
    }
    HRESULT ExitAudioStream() override
    {
        // A wrapper whose reader was taken away therefore has to select its stream again, or
        // stream 0 would play.
        m_audioStream = 0;
        return S_OK;
    }
    HRESULT GetAudioInfo(AudioStreamInfo*, DWORD) override { return E_NOTIMPL; }
    HRESULT BeginAudioRead(DWORD, DWORD) override { return S_OK; }
    HRESULT EndAudioRead() override { return S_OK; }
    HRESULT GetAudioBuffer(LONGLONG, void*, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }
    HRESULT Set(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD length) override
    {
        // Four bytes are copied below, so a shorter buffer is refused.
        if (set != AUDIO_STREAM_PROPERTY_SET || id != AUDIO_PROPERTY_STREAM || length < 4)
            return E_INVALIDARG;
        std::memcpy(&m_audioStream, data, 4);
        g_counts.audioCalls += "S" + std::to_string(m_audioStream);
        return S_OK;
    }
    HRESULT Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD length, DWORD* returned) override
    {
        if (set != AUDIO_STREAM_PROPERTY_SET || id != AUDIO_PROPERTY_STREAM || length < 4)
            return E_INVALIDARG;
        std::memcpy(data, &m_audioStream, 4);
        *returned = 4;
        return S_OK;
    }
    HRESULT QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT InitVideoStream(const char* name, GUID, DWORD) override
    {
        ++g_counts.opened;
        // A null name leaves 0, which GetStreamInfo and GetVideoFrame treat as no file open.
        m_file = name ? name[0] : 0;
        return S_OK;
    }
    HRESULT ExitVideoStream() override
    {
        m_file = 0;
        // After closing, both InitVideoStream and BeginFrameRead are needed before a frame is
        // delivered again.
        m_begun = false;
        return S_OK;
    }
    HRESULT GetStreamInfo(VideoStreamInfo* info) override
    {
        ++g_counts.infoCalls;
        if (!m_file)
            return OLE_E_ADVF;
        // The mask tells the caller which fields hold an answer: here the kind and the frame
        // rectangle.
        info->vsi_Mask = VSI_MASK_KIND | VSI_MASK_FRAME_RECT;
        info->vsi_Kind = 0;
        info->vsi_Frame[2] = g_counts.emptyRect ? 0 : g_counts.rectWidth;
        info->vsi_Frame[3] = 2;
        return S_OK;
    }
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override
    {
        ++g_counts.begun;
        m_begun = true;
        return S_OK;
    }
    HRESULT EndFrameRead() override
    {
        m_begun = false;
        return S_OK;
    }
    HRESULT GetVideoFrame(DWORD, LONGLONG* time, LONGLONG*, BITMAPINFOHEADER** frame, DWORD, DWORD) override
    {
        // Refused requests return before the counter, so frameCalls holds delivered frames only.
        if (!m_begun || !m_file)
            return OLE_E_ADVF;
        ++g_counts.frameCalls;
        // The header and pixels stay in this reader's own buffer, so the next frame overwrites
        // them. A caller that keeps a picture longer needs its own copy.
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(m_dib);
        // Always 4 pixels wide, whatever pitch was asked; YUY2 without an image size.
        if (g_counts.color == MEDIASUBTYPE_YUY2)
            *h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 2, 1, 16, mmioFOURCC('Y', 'U', 'Y', '2'), 0, 0, 0, 0, 0};
        else
            *h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 2, 1, 24, BI_RGB, 24, 0, 0, 0, 0};
        m_dib[sizeof(BITMAPINFOHEADER)] = BYTE(m_file);
        // Milliseconds become whole seconds: 3000 gives 3 and 11040 gives 11. One byte holds times
        // up to 255 seconds.
        m_dib[sizeof(BITMAPINFOHEADER) + 1] = BYTE(*time / 1000);
        *frame = h;
        return S_OK;
    }
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetStreamTime(DWORD, DWORD, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetColorFormat(GUID subtype, LONG pitch, DWORD mode) override
    {
        ++g_counts.colorCalls;
        // A query is counted but changes nothing, so the selected format stays in force.
        if (mode != COLOR_FORMAT_QUERY) {
            g_counts.color = subtype;
            g_counts.pitch = pitch;
            g_counts.colorMode = mode;
        }
        return S_OK;
    }

private:
    // Private, so outside code cannot delete a reader and has to give back its reference with
    // Release.
    ~FakeReader() override = default;
    char m_file = 0;
    bool m_begun = false;
    int32_t m_audioStream = 0;
    // 24 bytes hold two RGB24 rows of 4 x 3 = 12 bytes; YUY2 needs only 2 x 8 = 16. The alignment
    // makes the cast to a header in GetVideoFrame valid.
    alignas(BITMAPINFOHEADER) BYTE m_dib[sizeof(BITMAPINFOHEADER) + 24] = {};
};

IZQVideoImportPlugIn* MakeFake() { return new FakeReader; }

class ReaderPool : public ::testing::Test {
protected:
    void SetUp() override { g_counts = {}; }
    void TearDown() override
    {
        // The wrappers were given the address of pool, so they go first, while it still exists and
        // before it is emptied.
        for (IZQVideoImportPlugIn* w : wrappers)
            w->Release();
        pool.ClearReaderPool();
        ReaderUsageMap().clear();
    }
    // Returns a borrowed pointer: the reference that keeps the wrapper alive is in wrappers and is
    // released in TearDown. Opening already makes the wrapper take a reader, possibly from another
    // wrapper.
    IZQVideoStream* OpenWrapper(const char* file)
    {
        IZQVideoImportPlugIn* w = CreatePooledReader(MakeFake, &pool, 0, CLSID_Mpeg2ReaderModule);
        wrappers.push_back(w);
        IZQVideoStream* stream = nullptr;
        w->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
        stream->Release(); // the wrapper stays alive in `wrappers`
        EXPECT_EQ(stream->InitVideoStream(file, MEDIASUBTYPE_RGB24, 0), S_OK);
        EXPECT_EQ(stream->BeginFrameRead(0, 0, 0), S_OK);
        return stream;
    }
    // The file letter and second of the frame delivered at the time.
    std::pair<char, int> Frame(IZQVideoStream* stream, LONGLONG ms)
    {
        IZQVideoStreamWrapperSafeBuffer* safe = nullptr;
        stream->QueryInterface(IID_IZQVideoStreamWrapperSafeBuffer, reinterpret_cast<void**>(&safe));
        IZQVideoFrame* frame = nullptr;
        const HRESULT hr = safe->GetSafeVideoFrame(2, &ms, nullptr, &frame, 0, nullptr, 0, 0);
        safe->Release();
        // No real frame gives this pair, so a failure shows up as a plain mismatch in the caller's
        // comparison.
        if (hr != S_OK)
            return {'?', -1};
        // The bytes are copied out before Release, since they belong to the frame.
        const std::pair<char, int> seen{char(frame->GetBits()[0]), frame->GetBits()[1]};
        frame->Release();
        return seen;
    }

    CVideoReaderPoolManager pool;
    std::vector<IZQVideoImportPlugIn*> wrappers;
};

TEST_F(ReaderPool, OutsideARunWrappersOfOneClassTakeTheOneReaderFromEachOther)
{
    IZQVideoStream* a = OpenWrapper("a.mpg");
    IZQVideoStream* b = OpenWrapper("b.mpg");
    const struct {
        IZQVideoStream* stream;
        char file;
        LONGLONG ms;
    } steps[] = {{a, 'a', 1000}, {b, 'b', 2000}, {a, 'a', 3000}, {a, 'a', 4000}, {b, 'b', 5000}};
    for (const auto& s : steps)
        EXPECT_EQ(Frame(s.stream, s.ms), std::make_pair(s.file, int(s.ms / 1000)));
    EXPECT_EQ(g_counts.created, 1) << "the class's limit is one reader";
    // OpenWrapper opens two files. The steps at 1000, 2000, 3000 and 5000 each find the other
    // wrapper's file open and switch, while 4000 does not: 2 + 4 = 6.
    EXPECT_EQ(g_counts.opened, 6) << "each switch re-opens the file of the wrapper that takes the reader";
    EXPECT_EQ(g_counts.begun, 6) << "and begins frame reading again";
    EXPECT_EQ(pool.GetPoolReaderCount(), 1);
}

TEST_F(ReaderPool, ARunAskingOneFileTwicePerFrameGivesItASecondReaderNearEachTime)
{
    IZQVideoStream* a = OpenWrapper("a.mpg");
    Frame(a, 0);
    // Noted after the first frame, so the difference below covers only what the three runs open.
    const int openedBefore = g_counts.opened;
    // Two objects of one file, 10 s apart, in each of three frames.
    for (int frame = 0; frame < 3; ++frame) {
        // The calls with true and false enclose one run. Requests inside it are counted together,
        // which is how the pool learns that one file is needed at two times.
        NotifyReaderWrappers(true);
        EXPECT_EQ(Frame(a, 1000 + frame * 40).first, 'a');
        EXPECT_EQ(Frame(a, 11000 + frame * 40).first, 'a');
        NotifyReaderWrappers(false);
    }
    // The requests come at 1000 and 11000, then 1040 and 11040, then 1080 and 11080. With one
    // reader each would jump 10 s; with two, each reader moves on by 40 ms.
    EXPECT_EQ(pool.LearnedLimits(CLSID_Mpeg2ReaderModule).first, 2);
    EXPECT_EQ(g_counts.created, 2);
    EXPECT_EQ(pool.CountClassReaders(CLSID_Mpeg2ReaderModule, 2), 2);
    EXPECT_EQ(g_counts.opened - openedBefore, 1) << "only the new reader opens the file; then each stays near its time";
}

TEST_F(ReaderPool, ColourAnswersAndValidStreamInformationAreCached)
{
    IZQVideoStream* a = OpenWrapper("a.mpg");
    IZQColorFormatSupport* color = nullptr;
    a->QueryInterface(IID_IZQColorFormatSupport, reinterpret_cast<void**>(&color));
    ASSERT_NE(color, nullptr);
    color->SetColorFormat(MEDIASUBTYPE_RGB32, 0, COLOR_FORMAT_QUERY);
    color->SetColorFormat(MEDIASUBTYPE_RGB32, 0, COLOR_FORMAT_QUERY);
    // The second identical query is answered by the wrapper without reaching the reader.
    EXPECT_EQ(g_counts.colorCalls, 1);
    color->Release();
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    const int before = g_counts.infoCalls;
    a->GetStreamInfo(&info);
    a->GetStreamInfo(&info);
    EXPECT_EQ(g_counts.infoCalls - before, 1);
    // Set before b is opened, so that b never sees a usable rectangle. A new wrapper is needed
    // because a already holds a cached answer.
    g_counts.emptyRect = true;
    IZQVideoStream* b = OpenWrapper("b.mpg");
    // Noted after opening, so that calls made while opening do not count.
    const int again = g_counts.infoCalls;
    b->GetStreamInfo(&info);
    b->GetStreamInfo(&info);
    EXPECT_EQ(g_counts.infoCalls - again, 2) << "an empty frame rectangle is never cached";
    void* getter = nullptr;
    EXPECT_EQ(a->QueryInterface(IID_IZQVideoStreamFrameGetter, &getter), E_NOINTERFACE) << "a software reader";
}

TEST_F(ReaderPool, SafeFramesAskAgainInRgb24WhenThePitchIsIgnoredAndMeasureTheirPictures)
{
    IZQVideoStream* a = OpenWrapper("a.mpg");
    IZQVideoStreamWrapperSafeBuffer* safe = nullptr;
    a->QueryInterface(IID_IZQVideoStreamWrapperSafeBuffer, reinterpret_cast<void**>(&safe));
    ASSERT_NE(safe, nullptr);
    LONGLONG ms = 1000;
    IZQVideoFrame* frame = nullptr;

    // Asked 8 wide, the reader gives 4: once more in RGB24 without pitch.
    g_counts.frameCalls = 0;
    ASSERT_EQ(safe->GetSafeVideoFrame(2, &ms, nullptr, &frame, 0, &MEDIASUBTYPE_YUY2, 8, 0), S_OK);
    // The first frame's header says 4 wide instead of 8, so it is dropped and a second one is
    // fetched.
    EXPECT_EQ(g_counts.frameCalls, 2);
    EXPECT_EQ(g_counts.color, MEDIASUBTYPE_RGB24);
    EXPECT_EQ(g_counts.pitch, 0);
    EXPECT_EQ(g_counts.colorMode, COLOR_FORMAT_SELECT);
    EXPECT_EQ(frame->GetFormat()->biCompression, DWORD(BI_RGB));
    frame->Release();

    // Asked 4 wide in YUY2: kept, the buffer width is the stream's frame
    // rectangle and the image size is computed into the header.
    g_counts.rectWidth = 6;
    // The width of 4 may already be cached in the wrapper; without this the new width of 6 would
    // not be seen.
    AsReaderWrapper(a)->InvalidateStreamInfoCache();
    g_counts.frameCalls = 0;
    ASSERT_EQ(safe->GetSafeVideoFrame(2, &ms, nullptr, &frame, 0, &MEDIASUBTYPE_YUY2, 4, 0), S_OK);
    EXPECT_EQ(g_counts.frameCalls, 1);
    EXPECT_EQ(g_counts.colorMode, COLOR_FORMAT_SELECT_PITCH);
    EXPECT_EQ(frame->GetFrameSize().cx, 6);
    EXPECT_EQ(frame->GetFrameSize().cy, 2);
    // 4 x 16 + 31 = 95 bits, 95 / 8 = 11 bytes, rounded down to 8 per row. Two rows make 16, plus
    // 40 for the header: 56.
    EXPECT_EQ(frame->GetImageSize(), 40 + 8 * 2) << "rows of (4 x 16 + 31) / 8 bytes rounded down to 4";
    EXPECT_EQ(frame->GetFormat()->biSizeImage, 16u);

    // A second frame before the first is released is the same object.
    IZQVideoFrame* again = nullptr;
    // Both pointers name one object but hold a reference each, so both are released below.
    ASSERT_EQ(safe->GetSafeVideoFrame(2, &ms, nullptr, &again, 0, nullptr, 0, 0), S_OK);
    EXPECT_EQ(again, frame);
    // 1 lacks bit 0x2 and 7 contains bit 0x4, so both are refused. 0x13 keeps 0x2, leaves 0x4
    // clear and may add 0x10.
    EXPECT_EQ(again->SetFlags(1), E_INVALIDARG) << "bit 0x2 may not be cleared";
    EXPECT_EQ(again->SetFlags(7), E_INVALIDARG) << "bit 0x4 may not be set";
    EXPECT_EQ(again->SetFlags(0x13), S_OK);
    again->Release();
    frame->Release();
    safe->Release();
}

// Gives a borrowed interface pointer, or null if the object does not offer it. T has to be the
// type that belongs to iid, since the cast cannot check it.
template <class T>
T* Ask(IUnknown* object, REFIID iid)
{
    T* found = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&found));
    if (found)
        found->Release(); // the wrapper stays alive in `wrappers`
    return static_cast<T*>(found);
}

int32_t AudioStreamOf(IZQPropertySet* set)
{
    // Stays -1 when Get fails, which no test here selects as a stream.
    int32_t stream = -1;
    DWORD returned = 0;
    set->Get(AUDIO_STREAM_PROPERTY_SET, AUDIO_PROPERTY_STREAM, nullptr, 0, &stream, 4, &returned);
    return stream;
}

TEST_F(ReaderPool, AReaderTakenBackPlaysTheAudioStreamItsWrapperChoseAndTheSwitchIsTraced)
{
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "reader_switch_trace.log";
    // A file left by an earlier run could already contain the texts searched for below.
    std::filesystem::remove(log);
    char before[300];
    // The logger is shared by the whole process, so its file and level are noted here and put back
    // at the end.
    GetGlobalLogFile(before, sizeof before);
    GetGlobalLogger().SetLogFile(log.c_str());
    const int threshold = GetGlobalLogLevel();
    // Lowers or raises the global threshold to the trace channel's own level, so that the switch
    // message gets through.
    SetGlobalLogLevel(GetTraceLoggingChannel().GetLevel());
    pool.SetSwitchTrace(true);

    IZQVideoStream* a = OpenWrapper("a.mpg");
    ASSERT_EQ(Ask<IZQBasicAudioReader>(a, IID_IZQBasicAudioReader)->InitAudioStream("a.mpg", nullptr, 0, nullptr),
              S_OK);
    IZQPropertySet* chooser = Ask<IZQPropertySet>(a, IID_IZQPropertySet);
    ASSERT_NE(chooser, nullptr) << "the wrapper answers what its reader offers";
    int32_t stream = 3;
    ASSERT_EQ(chooser->Set(AUDIO_STREAM_PROPERTY_SET, AUDIO_PROPERTY_STREAM, nullptr, 0, &stream, 4), S_OK);
    EXPECT_EQ(AudioStreamOf(chooser), 3);

    IZQVideoStream* b = OpenWrapper("b.mpg"); // takes the class's one reader; closing a's audio selects stream 0
    EXPECT_EQ(Frame(b, 1000).first, 'b');
    // Leaves only the calls caused by a taking its reader back.
    g_counts.audioCalls.clear();
    EXPECT_EQ(Frame(a, 2000).first, 'a');
    EXPECT_EQ(g_counts.audioCalls, "S3A") << "the stream is chosen before the audio opens again";
    EXPECT_EQ(AudioStreamOf(chooser), 3);

    // An end mark: once it can be read in the file, the messages logged before it are expected
    // there too, so the test waits for it instead of for a fixed time.
    LogPrintfAlways("end of the reader switches");
    SetGlobalLogLevel(threshold);
    const bool traced = tev::test::WaitUntil(
        [&] { return tev::test::FileContains(log, "end of the reader switches"); });
    // Put back before ASSERT_TRUE, which leaves the test at once on failure and would otherwise
    // keep the logger on the temporary file.
    GetGlobalLogger().SetLogFile(before);
    ASSERT_TRUE(traced);
    EXPECT_TRUE(tev::test::FileContains(
        log, "CZQVideoReaderWrapper::CheckReaderInstance () Called on a stolen reader while switching"));
    std::filesystem::remove(log);
}

TEST(ReaderPoolRules, PooledClassesAndHardwareLimits)
{
    DWORD mask = 0;
    EXPECT_TRUE(IsPooledModule(CLSID_Mpeg2ReaderModule, &mask));
    // The mask is an output of the call; starting from 0 shows that it was filled in.
    EXPECT_EQ(mask, 0xFFu);
    EXPECT_FALSE(IsPooledModule(CLSID_InternalOggImport, &mask));
    EXPECT_FALSE(IsGpuReaderEnabled()) << "no video hardware";
    EXPECT_TRUE(HWReaderCounter::Get().IsReaderPossible(1280, 720)) << "true while hardware readers are off";
}

TEST_F(ReaderPool, WrapperHelpersReadAndChangeTheWrappersStateAndAnswerNothingForOtherReaders)
{
    IZQVideoStream* a = OpenWrapper("a.mpg");
    // Asking through the wrapper's interfaces takes a reader again, so the
    // state is read on the wrapper itself after a drop.
    CZQVideoReaderWrapper* w = AsReaderWrapper(a);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWrapperReaderHeld(a)) << "opening the file took a reader";
    EXPECT_TRUE(HasPoolReaders(a));
    // The call returns the previous wish, not success: false the first time, then true because the
    // first call set it.
    EXPECT_FALSE(SetWantsGpuReader(a));
    EXPECT_TRUE(SetWantsGpuReader(a)) << "the wish before";
    EXPECT_TRUE(WrapperWantsGpu(a));
    // The helper has to hand out the wrapper's own lock, not another one, or two callers would not
    // exclude each other.
    EXPECT_EQ(GetWrapperStreamLock(a), &w->StreamLock());
    DropWrapperReader(a);
    EXPECT_TRUE(w->State() & WRAPPER_NEEDS_READER);
    EXPECT_EQ(w->HeldReader(), nullptr);
    // The wrapper remembers its file: the letter is still a although its reader was dropped.
    EXPECT_EQ(Frame(a, 2000), std::make_pair('a', 2)) << "the next frame takes a reader again";
    RemoveWrapperReaders(a);
    EXPECT_EQ(pool.CountOwnReaders(w), 0);

    // A reader that is not a wrapper has no such state, so the helpers answer false, null or 0
    // instead of failing.
    IZQVideoImportPlugIn* plain = MakeFake();
    EXPECT_FALSE(SetWantsGpuReader(plain));
    EXPECT_FALSE(IsWrapperReaderHeld(plain));
    EXPECT_EQ(GetWrapperStreamLock(plain), nullptr);
    EXPECT_EQ(GetWrapperOpenFlags(plain), 0u);
    plain->Release();
}

// A renderer as the tests describe it.
struct FakeRenderer {
    // The two functions are installed without an object, so what they report has to be static.
    static inline std::string description;
    static inline uint64_t total = 0, used = 0;
    static bool Describe(std::string* text, uint64_t* bytes)
    {
        *text = description;
        *bytes = total;
        return true;
    }
    static bool Used(uint64_t* bytes)
    {
        *bytes = used;
        return true;
    }
};

TEST(ReaderPoolRules, HardwareReadersFitByTheRenderersMemoryAndTheFilesSize)
{
    tev::test::TempDir folder;
    const std::string hd = MakeClip(folder.Path().string(),
                                    {"hd.mpg", {"-c:v", "mpeg2video", "-f", "vob"}, "1280:720"});
    const std::string sd = MakeClip(folder.Path().string(), {"sd.mpg", {"-c:v", "mpeg2video", "-f", "vob"}, "720:576"});
    const std::string avc = MakeClip(folder.Path().string(),
                                     {"hd.mts", {"-c:v", "libx264", "-f", "mpegts"}, "1920:1080"});
    ASSERT_FALSE(hd.empty() || sd.empty() || avc.empty());
    int width = 0, height = 0;
    // Starts as the opposite of the expected answer, so an output left unwritten is noticed.
    bool isAvc = true;
    ASSERT_TRUE(GetMpegProps(hd.c_str(), &width, &height, &isAvc));
    // Compares both sizes at once: 1280 x 720 becomes 12800720.
    EXPECT_EQ(width * 10000 + height, 1280 * 10000 + 720);
    EXPECT_FALSE(isAvc);
    ASSERT_TRUE(GetMpegProps(avc.c_str(), &width, &height, &isAvc));
    EXPECT_TRUE(isAvc);
    EXPECT_FALSE(GetMpegProps((folder.Path() / "missing.mpg").c_str(), &width, &height, &isAvc));

    GetVideoServices().DescribeRenderer = FakeRenderer::Describe;
    GetVideoServices().UsedVideoMemory = FakeRenderer::Used;
    constexpr uint64_t MB = 1 << 20;
    // With 100 MB used, 156 MB or 163,577,856 bytes are free, enough for 114,048,000. With 150 MB
    // used, 111,149,056 are free: too few at x 55, but enough at x 30, which needs 62,208,000. The
    // software renderer is refused despite 1024 MB free.
    const struct {
        const char* renderer;
        uint64_t total, used;
        const std::string& file;
        // highDefinition is the expected return value of IsReaderPossible and fits its output; the
        // two are independent, as the last row shows.
        bool highDefinition, fits;
    } table[] = {
        // 1920 x 1080 x 55 = 114,048,000 bytes on NVIDIA cards.
        {"NVIDIA GeForce", 256 * MB, 100 * MB, avc, true, true},
        {"NVIDIA GeForce", 256 * MB, 150 * MB, avc, true, false},
        {"ATI Radeon", 256 * MB, 150 * MB, avc, true, true}, // x 30
        {"Software Rasterizer", 1024 * MB, 0, hd, true, false},
        {"NVIDIA GeForce", 256 * MB, 256 * MB, hd, true, false},
        {"NVIDIA GeForce", 256 * MB, 0, sd, false, true}, // 720 lines count as high definition, 576 not
    };
    for (const auto& row : table) {
        FakeRenderer::description = row.renderer;
        FakeRenderer::total = row.total;
        FakeRenderer::used = row.used;
        HWReaderCounter counter;
        // Starts wrong on purpose, so a row passes only if the call writes its answer.
        bool fits = !row.fits;
        EXPECT_EQ(counter.IsReaderPossible(row.file.c_str(), &fits), row.highDefinition) << row.renderer << row.used;
        EXPECT_EQ(fits, row.fits) << row.renderer << " used " << row.used / MB << " MB";
    }
    HWReaderCounter counter;
    bool fits = true;
    EXPECT_FALSE(counter.IsReaderPossible((folder.Path() / "missing.mpg").c_str(), &fits));
    EXPECT_FALSE(fits) << "an unprobed file never fits";
    // These services are shared by the process, and the fake ones must not stay installed for
    // later tests.
    GetVideoServices().DescribeRenderer = nullptr;
    GetVideoServices().UsedVideoMemory = nullptr;
}

TEST(RingBufferQueue, GrowsWrapsAndReadsWhatItHolds)
{
    CRingBufferQueue q;
    ASSERT_EQ(q.Reserve(8), 1);
    const char ten[] = "0123456789";
    ASSERT_EQ(q.WriteQueue(ten, 10), 1);
    EXPECT_EQ(q.Capacity(), 16u) << "doubled until ten fit";
    char out[32] = {};
    ASSERT_EQ(q.ReadQueue(out, 6), 1);
    EXPECT_EQ(std::string(out, 6), "012345");
    // Four bytes are left at 6 to 9, so the new ten fill 10 to 15 and continue at 0 to 3: 14
    // stored.
    ASSERT_EQ(q.WriteQueue("abcdefghij", 10), 1); // wraps at 16
    // 14 + 10 = 24 exceeds 16. Growing has to put the two wrapped parts back in order, or the text
    // read below would be scrambled.
    ASSERT_EQ(q.WriteQueue("KLMNOPQRST", 10), 1); // grows while wrapped
    // Zeros end the text after the 24 bytes read, as it is compared as a C string.
    std::memset(out, 0, sizeof out);
    ASSERT_EQ(q.ReadQueue(out, 100), 1) << "asking for more delivers what is there";
    EXPECT_EQ(std::string(out), "6789abcdefghijKLMNOPQRST");
    EXPECT_EQ(q.Stored(), 0u);
    // Null data, a zero length and a zero capacity are refused with 0.
    EXPECT_EQ(q.WriteQueue(nullptr, 3), 0);
    EXPECT_EQ(q.ReadQueue(out, 0), 0);
    EXPECT_EQ(q.Reserve(0), 0);

    // Three pixels take 9 bytes, padded to 12 per row; two rows make 24. The 18 tried next is 2 x
    // 9, the size without padding.
    BITMAPINFOHEADER h{sizeof h, 3, 2, 1, 24, BI_RGB, 24, 0, 0, 0, 0};
    EXPECT_TRUE(IsPacked24BitImageSizeValid(&h));
    h.biSizeImage = 18;
    EXPECT_FALSE(IsPacked24BitImageSizeValid(&h));
    EXPECT_FALSE(IsPacked24BitImageSizeValid(nullptr));
}

} // namespace
