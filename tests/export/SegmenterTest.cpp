// The export segmenter on small arrangements: where it cuts, the modes it
// gives (rendered, DV copies, stills) and the reasons it logs.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"
#include "FakeExporter.h"

#include "core/InfoException.h"
#include "export/ExportSegmenter.h"
#include "export/ExportHelpers.h"
#include "export/FrameConversion.h"
#include "export/ModuleHost.h"
#include "import/AudioReaderBase.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "audio/TvCaptureServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A source whose reader says what the test wants.
struct SourceReader {
    ProjektInfo project{};
    double frameRate = 25.0;
    // Kind, height and rate are reported as the stream's format. The hook reads them at the moment
    // of the call, so a test can change them between two analyses.
    uint32_t kind = EXPORT_KIND_DV;
    int32_t height = 576;
    // The service hooks are lambdas without captures and reach the running test's source through
    // this pointer. It is null outside a test.
    static SourceReader* current;
};
SourceReader* SourceReader::current = nullptr;

// A source's reader: the audio kind and rate the DP4 decision compares,
// and the decoder's frame offset and the stream's length in milliseconds
// (neither unless set).
class SourceAudio final : public CAudioReaderBase,
                          public IZQVideoStreamMainConceptOffset,
                          public IZQVideoStream,
                          public IZQColorFormatSupport {
public:
    HRESULT CheckFile(const char*) override { return S_OK; }
    // Opening and reading answer E_NOTIMPL: the segmenter tests need the reader's description
    // only, and the tests that run an engine on rendered frames install their own frame hook.
    HRESULT InitAudioStream(const char*, const AudioOpenData*, DWORD, IUnknown*) override { return E_NOTIMPL; }
    HRESULT ExitAudioStream() override { return S_OK; }
    // Fills in the two values the DP4 decision looks at and leaves the rest of the record as the
    // caller passed it.
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD) override
    {
        info->asi_Kind = kind;
        info->asi_Format.nSamplesPerSec = rate;
        return S_OK;
    }
    HRESULT BeginAudioRead(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT EndAudioRead() override { return S_OK; }
    HRESULT GetAudioBuffer(LONGLONG, void*, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }

    // Which interfaces exist depends on the fields, so a test takes one away by setting a value.
    // An offset of -2 hides the offset interface, while -1 offers it and lets the call fail; a
    // negative length hides the stream interface. Colour support is offered at all times, and its
    // refusal comes from SetColorFormat.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (mcOffset >= -1 && IsEqualIID(iid, IID_IZQVideoStreamMainConceptOffset)) {
            *object = static_cast<IZQVideoStreamMainConceptOffset*>(this);
        } else if (streamLength >= 0 && IsEqualIID(iid, IID_IZQVideoStream)) {
            *object = static_cast<IZQVideoStream*>(this);
        } else if (IsEqualIID(iid, IID_IZQColorFormatSupport)) {
            *object = static_cast<IZQColorFormatSupport*>(this);
        } else {
            return CAudioReaderBase::QueryInterface(iid, object);
        }
        // A successful query owes its caller a reference. The branch that hands over to the base
        // class returns earlier and must not be counted here as well.
        AddRef();
        return S_OK;
    }
    // Several bases declare AddRef and Release. Sending them to the one count in CAudioReaderBase
    // lets a pointer to any of the interfaces keep the same object alive.
    ULONG AddRef() override { return CAudioReaderBase::AddRef(); }
    ULONG Release() override { return CAudioReaderBase::Release(); }
    // IUnknown is reachable through more than one base, so the cast names the path to take. No
    // reference is added; the caller gets a borrowed pointer.
    IUnknown* Unknown() { return static_cast<IZQBasicAudioReader*>(this); }
    HRESULT GetMcOffset(long* offset, DWORD) override
    {
        *offset = mcOffset;
        // The offset is written even when the call fails, so a caller has to go by the result and
        // not by the value.
        return mcOffset == -1 ? E_FAIL : S_OK;
    }
    HRESULT CheckFile(const char*, DWORD*, DWORD*) override { return S_OK; }
    HRESULT InitVideoStream(const char*, GUID, DWORD) override { return E_NOTIMPL; }
    HRESULT ExitVideoStream() override { return S_OK; }
    HRESULT GetStreamInfo(VideoStreamInfo*) override { return E_NOTIMPL; }
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT EndFrameRead() override { return S_OK; }
    HRESULT GetVideoFrame(DWORD, LONGLONG*, LONGLONG*, BITMAPINFOHEADER**, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return E_NOTIMPL; }
    // One pair of arguments is answered, 2 and 2; others get E_INVALIDARG, though the time has
    // been written by then.
    HRESULT GetStreamTime(DWORD which, DWORD format, LONGLONG* time) override
    {
        *time = streamLength;
        return which == 2 && format == 2 ? S_OK : E_INVALIDARG;
    }

    HRESULT SetColorFormat(GUID subtype, LONG, DWORD) override
    {
        // A reader with yuy2 off refuses every format, and one with it on accepts YUY2 alone.
        return yuy2 && IsEqualGUID(subtype, MEDIASUBTYPE_YUY2) ? S_OK : E_FAIL;
    }

    // Kind 7 and 48000 are what the DP4 table starts from as its accepted MPEG sound; its rows
    // change one of them at a time.
    DWORD kind = 7, rate = 48000;
    bool yuy2 = false;          // the reader gives YUY2 frames
    long mcOffset = -2;         // -2: no offset interface, -1: it fails
    LONGLONG streamLength = -1; // -1: no stream interface
    static SourceAudio* current;
};
SourceAudio* SourceAudio::current = nullptr;

class SegmenterTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        SourceReader::current = &source;
        // The hooks must find a source and a reader from the first analysis on, so both pointers
        // are set before the hooks are installed.
        SourceAudio::current = reader;
        // This is 1.25, the plain ratio of a 720 x 576 frame. A source whose ratio differs from
        // the export's is rendered, and the copying cases would then fail for a reason they do not
        // test.
        source.project.pi_AspectRatio = 720.0 / 576.0;
        // The test's own project has a reader; any other project, or an object without one, gets
        // null.
        GetImportServices().GetVideoReader = [](ProjektInfo* p) -> IUnknown* {
            return p == &SourceReader::current->project ? SourceAudio::current->Unknown() : nullptr;
        };
        // The project is ignored and the width is fixed at 720, so a test varies the frame size
        // through the height alone.
        GetImportServices().GetStreamInfo = [](ProjektInfo*, FormatInfo* info) -> HRESULT {
            *info = VideoFormat(SourceReader::current->kind, 720, SourceReader::current->height,
                                SourceReader::current->frameRate);
            return S_OK;
        };
    }
    // The hooks and both static pointers are cleared before the reader is released, so nothing can
    // reach it afterwards. The frame hook is cleared here too, because some of the tests install
    // one.
    void TearDown() override
    {
        GetImportServices().GetVideoReader = nullptr;
        GetImportServices().GetStreamInfo = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        SourceReader::current = nullptr;
        SourceAudio::current = nullptr;
        reader->Release();
        ExportFixture::TearDown();
    }
    SourceReader source;
    // The fixture holds the reader's first reference, which TearDown gives back. It is never
    // deleted directly, since its lifetime goes by the reference count.
    SourceAudio* reader = new SourceAudio;
};

struct Expected {
    // Both positions belong to the segment: where one ends at 4799, the next starts at 4800.
    int64_t start, end;
    uint32_t mode;
};

struct Case {
    const char* name;
    // Receives the builder and the fixture's project. Objects not tied to that project have no
    // reader.
    std::function<void(ArrangementBuilder&, ProjektInfo*)> build;
    uint32_t flags;
    // The module's rate. The source stays at 25, so another value here makes the two disagree.
    double exportRate;
    std::vector<Expected> segments;
    const char* logged; // a text the decisions contain, or null
};

// The rows start from one clean DV object, which can be copied, and then change something about
// it. The logged text is checked as well as the mode, because a segment can be rendered for many
// reasons and the mode alone would not show that the intended one applied.
TEST_F(SegmenterTest, SegmentsModesAndReasons)
{
    // Gives the object the source and full volume. 0xFFFF matters: the row with 0xFFFE shows that
    // one step less already counts as a volume effect. The entry is returned so that a row can
    // change one more field.
    auto video = [](ArrangementBuilder& b, ProjektInfo* src, int track, int32_t start, int32_t end) {
        PlayListEntry* o = b.Add(track, start, end, MF_VIDEO);
        o->ple_PI = src;
        o->ple_Volume = 0xFFFF;
        return o;
    };
    const Case cases[] = {
        {"an empty arrangement", [](ArrangementBuilder&, ProjektInfo*) {}, 0x20, 25.0, {{0, 48000, 0}}, nullptr},
        {"one clean DV object copies",
         [&](ArrangementBuilder& b, ProjektInfo* s) { video(b, s, 0, 0, 48000); },
         0x20,
         25.0,
         {{0, 48000, SEGMENT_DV_COMPRESSED}},
         "-> result: DvCompressed"},
        {"DV references asked for",
         [&](ArrangementBuilder& b, ProjektInfo* s) { video(b, s, 0, 0, 48000); },
         0x40,
         25.0,
         {{0, 48000, SEGMENT_DV_SMART_COPY}},
         nullptr},
        {"a fade-in is rendered up to its end",
         [&](ArrangementBuilder& b, ProjektInfo* s) { video(b, s, 0, 0, 48000)->ple_StartOffset = 4800; },
         0x20,
         25.0,
         {{0, 4799, SEGMENT_RENDER}, {4800, 48000, SEGMENT_DV_COMPRESSED}},
         "VideoEffectsActive = 1, FADE"},
        {"a volume below full",
         [&](ArrangementBuilder& b, ProjektInfo* s) { video(b, s, 0, 0, 48000)->ple_Volume = 0xFFFE; },
         0x20,
         25.0,
         {{0, 48000, SEGMENT_RENDER}},
         "VideoEffectsActive = 2, VOLUME"},
        {"a graphic effect",
         [&](ArrangementBuilder& b, ProjektInfo* s) {
             video(b, s, 0, 0, 48000)->ple_DynamicFX = CEffFlags::FromFlagNumber(3);
         },
         0x20,
         25.0,
         {{0, 48000, SEGMENT_RENDER}},
         "VideoEffectsActive = 3, GRAPHICS_FLAGS"},
        {"an object effect",
         [&](ArrangementBuilder& b, ProjektInfo* s) {
             // The same flag number as in the row before, but in another field. The numbers 3 and
             // 4 in the logged texts are therefore those of the reason, not of the flag.
             video(b, s, 0, 0, 48000)->ple_FXActive = CEffFlags::FromFlagNumber(3);
         },
         0x20,
         25.0,
         {{0, 48000, SEGMENT_RENDER}},
         "VideoEffectsActive = 4, RFX_PLE"},
        {"a mismatched frame rate",
         [&](ArrangementBuilder& b, ProjektInfo* s) { video(b, s, 0, 0, 48000); },
         0x20,
         29.97,
         {{0, 48000, SEGMENT_RENDER}},
         "different framerate"},
        {"a gap between two objects",
         [&](ArrangementBuilder& b, ProjektInfo* s) {
             // Object ends are inclusive, so the gap runs from 10001 to 19999. The length in the
             // log is the plain difference, 19999 - 10001 = 9998, not the number of positions.
             video(b, s, 0, 0, 10000);
             video(b, s, 0, 20000, 48000);
         },
         0x20,
         25.0,
         {{0, 10000, SEGMENT_DV_COMPRESSED}, {10001, 19999, SEGMENT_RENDER}, {20000, 48000, SEGMENT_DV_COMPRESSED}},
         "Segment 10001-19999=9998: \r\n\t-> result: Render"},
        {"two objects overlapping are a transition",
         [&](ArrangementBuilder& b, ProjektInfo* s) {
             // Both objects cover 20000 to 30000, end included, so that stretch alone is rendered
             // and the second copy starts at 30001.
             video(b, s, 0, 0, 30000);
             video(b, s, 1, 20000, 48000);
         },
         0x20,
         25.0,
         {{0, 19999, SEGMENT_DV_COMPRESSED}, {20000, 30000, SEGMENT_RENDER}, {30001, 48000, SEGMENT_DV_COMPRESSED}},
         "ImageTracks=0, VideoTracks=2"},
        {"a title renders",
         [&](ArrangementBuilder& b, ProjektInfo* s) {
             // The clip below could be copied by itself; the title over its whole length changes
             // the picture, so the frames have to be made anew.
             video(b, s, 0, 0, 48000);
             b.Add(1, 0, 48000, MF_TITLE);
         },
         0x20,
         25.0,
         {{0, 48000, SEGMENT_RENDER}},
         "VIS | VFX | TTL"},
        {"two sounds at once render the sound",
         [](ArrangementBuilder& b, ProjektInfo*) {
             // There is no picture object here, so the rendering follows from the sound: two
             // full-volume objects have to be mixed.
             for (int track : {0, 1})
                 b.Add(track, 0, 48000, MF_MEMORY)->ple_Volume = 0xFFFF;
         },
         0x20,
         25.0,
         {{0, 48000, SEGMENT_RENDER}},
         "render audio (AudioCount == 2)"},
        {"a picture alone is a still",
         [](ArrangementBuilder& b, ProjektInfo*) { b.Add(0, 0, 48000, MF_PICTURE)->ple_Volume = 0xFFFF; },
         0x30,
         25.0,
         {{0, 48000, SEGMENT_STILL_FRAMES}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangementBuilder b(2);
        c.build(b, &source.project);
        // A new module for each row, because its frame rate comes from the row. The same object is
        // passed for both module arguments of Analyze.
        auto* exporter = new FakeExporter(VideoFormat(EXPORT_KIND_DV, 720, 576, c.exportRate));
        CExportSegmenter segmenter;
        segmenter.Analyze(0, 48000, b.vip, exporter, exporter, c.flags);
        // Has to stop the test on a mismatch, since the loop below indexes the expected list with
        // the segmenter's count.
        ASSERT_EQ(segmenter.GetSegmentCount(), static_cast<int32_t>(c.segments.size())) << segmenter.GetLogText();
        for (int32_t i = 0; i < segmenter.GetSegmentCount(); ++i) {
            CExportSegment s;
            ASSERT_TRUE(segmenter.GetSegment(i, &s));
            EXPECT_EQ(s.es_Start, c.segments[static_cast<size_t>(i)].start) << i;
            EXPECT_EQ(s.es_End, c.segments[static_cast<size_t>(i)].end) << i;
            EXPECT_EQ(s.es_Mode, c.segments[static_cast<size_t>(i)].mode) << i << "\n" << segmenter.GetLogText();
            EXPECT_TRUE(s.es_Objects.empty()); // a copy carries no object list
        }
        if (c.segments.size() > 1) { // two positions in different segments
            int32_t index = -1;
            // A value that is no expected mode, so the check below shows that GetRangeMode writes
            // the mode even when it returns false.
            uint32_t mode = 99;
            // A range that touches two segments has no common mode: the answer is false, and
            // rendering is given as the mode that suits both.
            EXPECT_FALSE(segmenter.GetRangeMode(c.segments[0].start, c.segments[1].start, &index, &mode));
            EXPECT_EQ(mode, SEGMENT_RENDER);
        }
        if (c.logged) {
            EXPECT_NE(segmenter.GetLogText().find(c.logged), std::string::npos) << segmenter.GetLogText();
        }
        exporter->Release();
    }
}

// A source stored with the old 4:3 ratio (1.334741) matches a 4:3 export;
// a ratio beyond the tolerance does not.
TEST_F(SegmenterTest, TheOldFourToThreeRatioOfASourceIsFourToThree)
{
    // 1.3347 is nearer to 4/3 than 1.334741 is, about 0.00137 against 0.00141 away, and still has
    // to be rendered. The old ratio is thus accepted as a value of its own; a wider tolerance
    // would let both through.
    for (const double aspect : {1.334741, 1.3347}) {
        SCOPED_TRACE(aspect);
        source.project.pi_AspectRatio = aspect;
        ArrangementBuilder b(1);
        PlayListEntry* o = b.Add(0, 0, 48000, MF_VIDEO);
        o->ple_PI = &source.project;
        o->ple_Volume = 0xFFFF;
        FormatInfo format = VideoFormat(EXPORT_KIND_DV, 720, 576, 25.0);
        // Set by hand, because 720 x 576 taken as square pixels would be 1.25 and neither source
        // would match.
        format.vsi_AspectRatio = 4.0 / 3.0;
        auto* exporter = new FakeExporter(format);
        CExportSegmenter segmenter;
        segmenter.Analyze(0, 48000, b.vip, exporter, exporter, 0x20);
        CExportSegment s;
        ASSERT_TRUE(segmenter.GetSegment(0, &s));
        // Comparing doubles exactly works here because both sides come from the same literal.
        EXPECT_EQ(s.es_Mode, aspect == 1.334741 ? SEGMENT_DV_COMPRESSED : SEGMENT_RENDER) << segmenter.GetLogText();
        exporter->Release();
    }
}

// A segment that is not copied is handed over in YUY2 only when the module
// and the reader take it, and the source has the export's fields and size.
TEST_F(SegmenterTest, ARenderedSegmentTakesYuy2WhereModuleReaderFieldsAndSizeAgree)
{
    // The first row agrees in everything, and the others each break one condition. That way the
    // logged text can be tied to that condition.
    const struct {
        const char* name;
        bool moduleYuy2, readerYuy2;
        int32_t fieldOrder, height;
        uint32_t mode;
        const char* logged;
    } cases[] = {
        {"all agree", true, true, 0, 576, SEGMENT_TRY_YUY2, nullptr},
        {"a module of RGB only", false, true, 0, 576, SEGMENT_RENDER, "(The Exporter don't support YUY2 and YV12)"},
        {"bottom field first", true, true, 2, 576, SEGMENT_RENDER, "(different interlace mode)"},
        {"top field first", true, true, 1, 576, SEGMENT_RENDER, "(different interlace mode)"},
        {"another size", true, true, 0, 480, SEGMENT_RENDER, "(different resolution)"},
        {"a reader of RGB only", true, false, 0, 576, SEGMENT_RENDER, "(no appropriate mode found)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reader and source belong to the fixture and are shared by the rows, so both are set anew
        // for each.
        reader->yuy2 = c.readerYuy2;
        source.height = c.height;
        ArrangementBuilder b(1);
        PlayListEntry* o = b.Add(0, 0, 48000, MF_VIDEO);
        o->ple_PI = &source.project;
        o->ple_Volume = 0xFFFF;
        // The field order is kept in the object, not in the source; 0 is the value that agrees
        // with this export.
        o->ple_Words[0] = c.fieldOrder;
        auto* exporter = new FakeExporter(VideoFormat(EXPORT_KIND_DV, 720, 576, 25.0));
        if (c.moduleYuy2)
            exporter->colorFormats = {MEDIASUBTYPE_YUY2};
        CExportSegmenter segmenter;
        // With flags of 0 no copying is asked for. The same clip with 0x20 would be copied as DV,
        // and the YUY2 choice would not be reached.
        segmenter.Analyze(0, 48000, b.vip, exporter, exporter, 0);
        CExportSegment s;
        ASSERT_TRUE(segmenter.GetSegment(0, &s));
        EXPECT_EQ(s.es_Mode, c.mode) << segmenter.GetLogText();
        if (c.logged) {
            EXPECT_NE(segmenter.GetLogText().find(c.logged), std::string::npos) << segmenter.GetLogText();
        }
        exporter->Release();
    }
    source.height = 576;
}

TEST_F(SegmenterTest, LookupsAndStillFrameMode)
{
    ArrangementBuilder b(2);
    b.Add(0, 0, 10000, MF_PICTURE);
    // It is 299 long, so it gets no segment of its own; the first segment grows to 10300 and two
    // remain instead of three.
    b.Add(0, 10001, 10300, MF_PICTURE); // shorter than 500: joins the one before
    b.Add(0, 10301, 30000, MF_VIDEO);
    auto* exporter = new FakeExporter(VideoFormat(0x1000, 320, 240, 25.0));
    CExportSegmenter segmenter;
    segmenter.Analyze(0, 30000, b.vip, exporter, nullptr, SEGMENTER_STILLS);
    ASSERT_EQ(segmenter.GetSegmentCount(), 2);
    CExportSegment first, second;
    ASSERT_TRUE(segmenter.GetSegment(0, &first));
    ASSERT_TRUE(segmenter.GetSegment(1, &second));
    EXPECT_EQ(first.es_End, 10300);
    EXPECT_EQ(first.es_RefKind, SEGREF_PICTURE);
    EXPECT_EQ(first.es_StillPos, 0); // no fade-in: the picture's start
    EXPECT_EQ(second.es_Mode, SEGMENT_STILL_FRAMES);
    // A whole-number division: 40301 / 2 gives 20150, and the half is dropped.
    EXPECT_EQ(second.es_StillPos, (10301 + 30000) / 2); // video: the middle, computed
    EXPECT_TRUE(second.es_Flags & SEGFLAG_STILL_COMPUTED);

    int32_t index = -1;
    uint32_t mode = 99;
    int64_t start = 0, end = 0;
    EXPECT_TRUE(segmenter.FindSegment(20000, &index, &start, &end, &mode));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(start, 10301);
    // One position past the end and one before the start are both outside. The start and end
    // pointers may be null when the caller does not need them.
    EXPECT_FALSE(segmenter.FindSegment(30001, &index, nullptr, nullptr, &mode));
    EXPECT_FALSE(segmenter.FindSegment(-1, &index, nullptr, nullptr, &mode));
    // Still-frame mode: the first position's segment decides.
    EXPECT_TRUE(segmenter.GetRangeMode(10000, 20000, &index, &mode));
    EXPECT_EQ(mode, SEGMENT_STILL_FRAMES);

    // The same segmenter is used again: a new analysis replaces the earlier segments, so the count
    // drops from two to one instead of growing.
    segmenter.Analyze(0, 30000, b.vip, exporter, nullptr, 0);
    EXPECT_EQ(segmenter.GetSegmentCount(), 1); // rendered neighbours merge

    // A range that ends before it starts, and a missing project, are refused with an exception
    // rather than an empty list.
    EXPECT_THROW(segmenter.Analyze(10, 5, b.vip, exporter, nullptr, 0), CInfoException);
    EXPECT_THROW(segmenter.Analyze(0, 5, nullptr, exporter, nullptr, 0), CInfoException);
    exporter->Release();
    // Before any analysis there are no segments, and a lookup answers false even for position 0.
    CExportSegmenter empty;
    EXPECT_FALSE(empty.FindSegment(0, &index, nullptr, nullptr, &mode));
    EXPECT_STREQ(GetSegmentModeName(SEGMENT_SMART_RENDER_DP4), "Unknown");
}

// A module's end of the segment list: what it was handed.
class RecordingList final : public IZQExportSegmentList {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Fixed counts: the list lives on the test's stack, so releasing it must not destroy it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT BeginSegmentList(const SegmentListRecord*, uint32_t) override { return S_OK; }
    HRESULT AddSegment(const SegmentListRecord* record, uint32_t) override
    {
        // The record is copied, but the path in it is only a pointer, so its text is saved
        // separately while the call is still running.
        records.push_back(*record);
        // A record without a path adds an empty string, which keeps both lists at the same index.
        paths.emplace_back(record->slr_SourcePath ? record->slr_SourcePath : "");
        return S_OK;
    }
    HRESULT EndSegmentList(uint32_t value) override
    {
        end = value;
        return S_OK;
    }
    std::vector<SegmentListRecord> records;
    std::vector<std::string> paths;
    uint32_t end = 0;
};

TEST_F(SegmenterTest, MpegMaterialIsPassedThroughAndListedForTheModule)
{
    ArrangementBuilder b(1);
    // 48000 samples make a second, so the clip from 48000 to 144000 covers seconds 1 to 3.
    b.vip->pi_Periods = 48000;
    b.vip->pi_AspectRatio = 16.0 / 9.0;
    std::snprintf(source.project.pi_DirName, sizeof source.project.pi_DirName, "/media");
    std::snprintf(source.project.pi_FileName, sizeof source.project.pi_FileName, "clip.mpg");
    PlayListEntry* clip = b.Add(0, 48000, 144000, MF_VIDEO);
    clip->ple_PI = &source.project;
    clip->ple_Volume = 0xFFFF;
    // 10000 samples hold no whole second, hence the "0 < 1" in the log. This object is rendered
    // and joins the rendered gap before it, which is why three segments remain and not five.
    b.Add(0, 150000, 160000, MF_VIDEO)->ple_PI = &source.project; // shorter than a second
    auto* exporter = new FakeExporter(VideoFormat(EXPORT_KIND_MPEG, 720, 576, 25.0));
    CExportSegmenter segmenter;
    segmenter.Analyze(0, 160000, b.vip, exporter, exporter, SEGMENTER_SMART);
    ASSERT_EQ(segmenter.GetSegmentCount(), 3) << segmenter.GetLogText();
    CExportSegment smart;
    ASSERT_TRUE(segmenter.GetSegment(1, &smart));
    EXPECT_EQ(smart.es_Mode, SEGMENT_SMART_RENDER_MC);
    ASSERT_NE(smart.GetMcSrInfo(), nullptr);
    EXPECT_EQ(smart.GetRefObject(), clip);
    EXPECT_STREQ(smart.GetMcSrInfo()->mcsr_SourcePath, "/media/clip.mpg");
    // 96000 samples are two seconds, or 50 frames at 25 a second, counted from the source's start.
    EXPECT_EQ(smart.GetMcSrInfo()->mcsr_EndFrame, 50); // the source frame at the segment's end
    EXPECT_NE(segmenter.GetLogText().find("segment to short - 0 < 1"), std::string::npos) << segmenter.GetLogText();

    RecordingList list;
    segmenter.PassSegmentsToExporter(&list, b.vip, 0x30000);
    ASSERT_EQ(list.records.size(), 3u);
    EXPECT_EQ(list.end, 0x1B000u);
    EXPECT_EQ(list.records[0].slr_Flags, 0x1u);
    // The first segment ends at sample 47999, which is 999.98 milliseconds and is cut to 999. The
    // next one starts at exactly 1000, so the two do not overlap.
    EXPECT_EQ(list.records[0].slr_End, 999); // milliseconds
    const SegmentListRecord& r = list.records[1];
    EXPECT_EQ(r.slr_Flags, 0x1Fu);
    EXPECT_EQ(r.slr_Smart, 0x1000000u);
    EXPECT_EQ(r.slr_Start, 1000);
    EXPECT_EQ(r.slr_Width, 720);
    EXPECT_EQ(r.slr_FrameRate, 25.0);
    EXPECT_EQ(list.paths[1], "/media/clip.mpg");
    // The 15 characters of the path and its closing zero.
    EXPECT_EQ(r.slr_SourcePathBytes, 16u);
    exporter->Release();
}

// An MPEG clip is passed through from one whole second on.
TEST_F(SegmenterTest, AnMpegSegmentIsPassedThroughFromOneSecondOn)
{
    auto* exporter = new FakeExporter(VideoFormat(EXPORT_KIND_MPEG, 720, 576, 25.0));
    // The two lengths lie on either side of the limit: 48000 is one whole second, while 47999
    // falls one sample short and counts as 0 seconds.
    for (const int32_t length : {48000, 47999}) {
        SCOPED_TRACE(length);
        ArrangementBuilder b(1);
        b.vip->pi_Periods = 48000;
        PlayListEntry* clip = b.Add(0, 0, length, MF_VIDEO);
        clip->ple_PI = &source.project;
        clip->ple_Volume = 0xFFFF;
        // A new segmenter per length, while the module is shared and released once after the loop.
        CExportSegmenter segmenter;
        segmenter.Analyze(0, length, b.vip, exporter, exporter, SEGMENTER_SMART);
        ASSERT_EQ(segmenter.GetSegmentCount(), 1) << segmenter.GetLogText();
        CExportSegment segment;
        ASSERT_TRUE(segmenter.GetSegment(0, &segment));
        const bool shortened = segmenter.GetLogText().find("segment to short - 0 < 1") != std::string::npos;
        EXPECT_EQ(segment.es_Mode, length < 48000 ? SEGMENT_RENDER : SEGMENT_SMART_RENDER_MC);
        EXPECT_EQ(shortened, length < 48000) << segmenter.GetLogText();
    }
    exporter->Release();
}

// An aspect ratio other than the export's renders the segment, except in
// the analysing pass of a source of kind 4 or 0x2000 going to an MPEG-like export.
TEST_F(SegmenterTest, TheAnalysingPassLetsMpegLikeSourcesKeepTheirAspectRatio)
{
    // The exception needs three things together: the analysing flag, a source of one of the two
    // kinds and an MPEG-like export. The last three rows each take one of them away, and the ratio
    // then counts again.
    const struct {
        uint32_t sourceKind, exportKind, flags;
        bool rendered;
    } cases[] = {
        {4, EXPORT_KIND_MPEG, SEGMENTER_ANALYZING, false},
        {0x2000, 0x10000, SEGMENTER_ANALYZING, false},
        {4, EXPORT_KIND_MPEG, 0, true},
        {EXPORT_KIND_DV, EXPORT_KIND_MPEG, SEGMENTER_ANALYZING, true},
        {4, EXPORT_KIND_DV, SEGMENTER_ANALYZING, true},
    };
    // About 1.78 against the 1.25 of the other tests, so the ratios differ in each row and the
    // exception alone decides.
    source.project.pi_AspectRatio = 16.0 / 9.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceKind) + " to " + std::to_string(c.exportKind));
        source.kind = c.sourceKind;
        ArrangementBuilder b(1);
        PlayListEntry* clip = b.Add(0, 0, 48000, MF_VIDEO);
        clip->ple_PI = &source.project;
        clip->ple_Volume = 0xFFFF;
        auto* exporter = new FakeExporter(VideoFormat(c.exportKind, 720, 576, 25.0));
        CExportSegmenter segmenter;
        segmenter.Analyze(0, 48000, b.vip, exporter, exporter, c.flags);
        // The log is asked instead of the mode, because a segment could be rendered for another
        // reason and hide what this test is about.
        EXPECT_EQ(segmenter.GetLogText().find("different aspect ratio") != std::string::npos, c.rendered)
            << segmenter.GetLogText();
        exporter->Release();
    }
}

// The decoder of an MPEG source may start it a few frames late: with the
// installation's correction on, the frames it cannot give at the head and
// the tail of the clip are rendered; an offset it cannot tell, or one past
// 50 frames, is not used.
TEST_F(SegmenterTest, TheDecodersFrameOffsetRendersTheHeadAndTailItCannotGive)
{
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 48000;
    std::snprintf(source.project.pi_FileName, sizeof source.project.pi_FileName, "clip.mpg");
    PlayListEntry* clip = b.Add(0, 48000, 144000, MF_VIDEO);
    clip->ple_PI = &source.project;
    clip->ple_Volume = 0xFFFF;
    auto* exporter = new FakeExporter(VideoFormat(EXPORT_KIND_MPEG, 720, 576, 25.0));
    struct Case {
        long offset;        // -2: no offset interface, -1: the query fails
        LONGLONG length;    // of the stream in milliseconds; -1: unknown
        int32_t kept;       // the offset the segment keeps
        // A frame is 48000 / 25 = 1920 samples, so the four missing frames make 7680 at either
        // end.
        int32_t head, tail; // in samples
    };
    // Two seconds at 25 frames: an offset of 3 leaves 50 - 2 x 3 = 44 frames,
    // so 3 + 1 frames are missing at either end.
    for (const Case& c : {Case{3, 2000, 3, 7680, 7680}, Case{51, 2000, 0, 0, 0}, Case{-1, 2000, 0, 0, 0},
                          Case{3, -1, 0, 0, 0}, Case{-2, 2000, 0, 0, 0}}) {
        SCOPED_TRACE(c.offset);
        // Both values have to be there for the correction. An offset of 3 without a stream length
        // is dropped just like an offset that cannot be read, and the clip is then passed through
        // whole.
        reader->mcOffset = c.offset;
        reader->streamLength = c.length;
        CExportSegmenter segmenter;
        segmenter.Analyze(48000, 144000, b.vip, exporter, exporter, SEGMENTER_SMART);
        int32_t smartIndex = -1;
        CExportSegment smart;
        // The smart segment is searched for because its index varies: it is 1 behind a rendered
        // head and 0 when nothing is cut off.
        for (int32_t i = 0; i < segmenter.GetSegmentCount(); ++i)
            if (segmenter.GetSegment(i, &smart) && smart.es_Mode == SEGMENT_SMART_RENDER_MC) {
                smartIndex = i;
                break;
            }
        // Also makes sure that the record holds the segment found, not merely the last one the
        // loop read.
        ASSERT_GE(smartIndex, 0) << segmenter.GetLogText();
        ASSERT_NE(smart.GetMcSrInfo(), nullptr);
        EXPECT_EQ(smart.GetMcSrInfo()->mcsr_Offset, c.kept);
        EXPECT_EQ(smart.GetMcSrInfo()->mcsr_HeadSamples, c.head);
        EXPECT_EQ(smart.GetMcSrInfo()->mcsr_TailSamples, c.tail);
        // Rendered head, copied middle and rendered tail make three; without a correction the clip
        // stays one segment.
        EXPECT_EQ(segmenter.GetSegmentCount(), c.head ? 3 : 1);
        if (c.head) { // the tail part takes the head's length too
            // The head ends at 55680, so the copy starts at 55681.
            EXPECT_EQ(smart.es_Start, 48000 + c.head + 1);
            // 144000 - 15360 - 1 = 128639: the rendered tail is twice as long as the head.
            EXPECT_EQ(smart.es_End, 144000 - (c.head + c.tail) - 1);
        }
    }
    exporter->Release();
}

// While a DV export runs, a DV source of its frame size is in the export's
// own format; one of another size is not, and nothing is outside an export.
TEST_F(SegmenterTest, ASourceIsLikeTheExportWhenBothAreDvOfOneSize)
{
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 48000;
    // 9600 samples are a fifth of a second, five frames, which keeps the two exports short.
    b.vip->pi_Size = 9600;
    PlayListEntry* clip = b.Add(0, 0, 9600, MF_VIDEO);
    clip->ple_PI = &source.project;
    GetVideoServices().GetVideoFrameFromPhysicalPI = [](ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted,
                                                        uint32_t, PlayListEntry*, IZQVideoAllocator* allocator) {
        return FilledFrame(wanted, allocator, 0);
    };
    // The same project and clip as in the loop, but no export is running, so there is no format to
    // compare with.
    EXPECT_FALSE(IsSourceFormatLikeExport(b.vip, clip));
    // The fixture reports the source as 720 wide, so the second export differs in width alone.
    for (int32_t width : {720, 640}) {
        auto* module = new FakeExporter(VideoFormat(EXPORT_KIND_DV, width, 576, 25.0));
        // Stays -1 if no frame reaches the module. That matches neither 1 nor 0, so the check
        // cannot pass without the question having been asked.
        int like = -1;
        // Asked from inside the module's frame call, because the answer depends on an export being
        // under way; after Export has returned it would be too late.
        module->onFrame = [&] { like = IsSourceFormatLikeExport(b.vip, clip) ? 1 : 0; };
        ExportParams p = Job(b.vip, module, temp / "dv.fake");
        CExport front;
        ASSERT_EQ(front.Export(&p), S_OK);
        EXPECT_EQ(like, width == 720 ? 1 : 0);
        module->Release();
    }
    EXPECT_FALSE(ProjectHasInterlacedVideo(b.vip)); // its source is no media project of the program
    // A missing project has no interlaced video; the question may be asked without one.
    EXPECT_FALSE(ProjectHasInterlacedVideo(nullptr));
}

// The export of that arrangement: the clip's frames go to the module
// compressed, the rest is rendered; a copy the module refuses renders the
// rest of its segment.
TEST_F(SegmenterTest, SmartSegmentsAreCopiedFrameByFrameUntilACopyFails)
{
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 48000;
    b.vip->pi_Size = 160000;
    std::snprintf(source.project.pi_FileName, sizeof source.project.pi_FileName, "clip.mpg");
    PlayListEntry* clip = b.Add(0, 48000, 144000, MF_VIDEO);
    clip->ple_PI = &source.project;
    clip->ple_Volume = 0xFFFF;
    clip->ple_StartSample = 9600; // the clip starts 5 frames into its source
    GetVideoServices().GetVideoFrameFromPhysicalPI = [](ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted,
                                                        uint32_t, PlayListEntry*, IZQVideoAllocator* allocator) {
        return FilledFrame(wanted, allocator, 0x808080);
    };
    // A source of another ratio would be rendered, and no frame would be copied.
    source.project.pi_AspectRatio = 4.0 / 3.0; // the module's 64 x 48
    for (int refuse : {-1, 11}) {
        SCOPED_TRACE(refuse);
        auto* module = new FakeExporter(VideoFormat(EXPORT_KIND_MPEG, 64, 48, 25.0));
        // With -1 the module refuses nothing. With 11 it takes eleven frames, numbers 0 to 10 of
        // the clip, and refuses the next.
        module->refuseCopyAt = refuse;
        ExportParams p = Job(b.vip, module, temp / "smart.fake");
        // Added to the flags Job has set, so the rest of the job stays as in the other exports.
        p.ep_ullFlags |= JOB_SMART_RENDER;
        CExport front;
        ASSERT_EQ(front.Export(&p), S_OK);
        // The clip's two seconds are 50 frames at 25 a second; a refusal leaves the eleven taken
        // before it.
        const size_t copied = refuse < 0 ? 50 : 11;
        ASSERT_EQ(module->copiedFrames.size(), copied);
        EXPECT_EQ(module->copiedFrames.front(), 5);  // the source's own frame numbers
        EXPECT_EQ(module->copiedSources.size(), 1u); // the source goes with a segment's first frame
        // The three seconds up to the clip's end are 75 frames. A full copy leaves 75 - 50 = 25 to
        // render; after the refusal it is 75 - 11 + 1 = 65. The export still succeeds.
        EXPECT_EQ(module->videoFrames, 75 - static_cast<int>(copied) + (refuse < 0 ? 0 : 1));
        module->Release();
    }
}

// Two seconds of one MPEG clip for a module that copies whole sources.
struct Dp4Scene {
    // Puts its own reader in place of the fixture's and remembers the old one, so each round of a
    // loop starts with fresh sound settings. The source itself is the fixture's and is shared.
    explicit Dp4Scene(SourceReader& reader) : source(reader), before(SourceAudio::current)
    {
        SourceAudio::current = audio;
        b.vip->pi_Periods = 48000;
        // Equal to the clip's end, so the clip fills the movie. A longer movie leaves a gap, which
        // the table uses to prevent the copy.
        b.vip->pi_Size = 96000;
        // Movie, source and the 64 x 48 module agree on 4:3, so the ratio is no reason for
        // rendering.
        b.vip->pi_AspectRatio = 4.0 / 3.0;
        source.project.pi_AspectRatio = 4.0 / 3.0;
        std::snprintf(source.project.pi_DirName, sizeof source.project.pi_DirName, "/media");
        std::snprintf(source.project.pi_FileName, sizeof source.project.pi_FileName, "clip.mpg");
        PlayListEntry* clip = b.Add(0, 0, 96000, MF_VIDEO);
        clip->ple_PI = &source.project;
        clip->ple_Volume = 0xFFFF;
        FormatInfo format = VideoFormat(EXPORT_KIND_MPEG, 64, 48, 25.0);
        format.vsi_Caps |= VSI_CAP_DV_COPY;
        // Has to equal the reader's rate; a row with 44100 shows that the copy is otherwise turned
        // down.
        format.vsi_nSamplesPerSec = 48000;
        module = new FakeExporter(format);
        // Makes the fake offer the copying interface, which a row of the table takes away again.
        module->dp4 = true;
    }
    ~Dp4Scene()
    {
        module->Release();
        audio->Release();
        // The fixture's TearDown and later scenes expect the earlier reader to be current again.
        SourceAudio::current = before;
    }
    // A copy would release the same module and reader a second time.
    Dp4Scene(const Dp4Scene&) = delete;
    Dp4Scene& operator=(const Dp4Scene&) = delete;

    SourceReader& source;
    SourceAudio* before;
    ArrangementBuilder b{1};
    SourceAudio* audio = new SourceAudio;
    FakeExporter* module = nullptr;
};

using Dp4Test = SegmenterTest;

TEST_F(Dp4Test, TheWholeExportIsCopiedOnlyWhenEverySegmentAndTheModuleAllowIt)
{
    struct Dp4Case {
        const char* name;
        // Runs on the finished scene before the analysis, so a row changes one thing in a movie
        // that could otherwise be copied.
        std::function<void(Dp4Scene&)> change;
        uint32_t flags;
        int32_t audioType; // 0: no DP4 copy
        const char* reason;
    };
    const std::vector<Dp4Case> cases = {
        {"MPEG audio", [](Dp4Scene&) {}, 0, 1, nullptr},
        {"audio kind 12", [](Dp4Scene& t) { t.audio->kind = 12; }, 0, 2, nullptr},
        {"audio kind 13", [](Dp4Scene& t) { t.audio->kind = 13; }, 0, 3, nullptr},
        {"GOP copy off", [](Dp4Scene& t) { t.module->gopCopy = 0; }, 0, 0, "no PAI_ENC_ACTIVE_MPEG_GOP_COPY(_TEMP)"},
        {"GOP copy off but allowed", [](Dp4Scene& t) { t.module->gopCopy = 0; }, SEGMENTER_DP4_ALWAYS, 1, nullptr},
        {"no DVD", [](Dp4Scene& t) { t.module->diskType = 3; }, 0, 0, "no DVD type"},
        {"audio kind 11", [](Dp4Scene& t) { t.audio->kind = 11; }, 0, 0, "not supported DP4AudioType!"},
        {"other rate", [](Dp4Scene& t) { t.audio->rate = 44100; }, 0, 0, "different samperate"},
        {"no copier", [](Dp4Scene& t) { t.module->dp4 = false; }, 0, 0, "no IZQDp4SmartCopyVideoExport"},
        {"a gap", [](Dp4Scene& t) { t.b.vip->pi_Size = 120000; }, 0, 0,
         "ONE segment -> eSmartRenderDefault != Segment.es_Mode"},
        {"DV kind", [](Dp4Scene& t) { t.module->info.vsi_ExportKind = EXPORT_KIND_DV; }, 0, 0, nullptr},
    };
    for (const Dp4Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dp4Scene t(source);
        c.change(t);
        CExportSegmenter segmenter;
        // The range goes by the movie's size and not the clip's, so the gap row really has a
        // second, rendered segment. One such segment is enough to turn down the copy of the whole.
        segmenter.Analyze(0, t.b.vip->pi_Size, t.b.vip, t.module, t.module, SEGMENTER_SMART | c.flags);
        const std::string& log = segmenter.GetLogText();
        EXPECT_EQ(segmenter.IsDp4SmartCopyMode(), c.audioType ? 1u : 0u) << log;
        // No reason means that the log must not mention a refusal. That holds for the accepted
        // rows and also for the DV export, which gets no DP4 copy but no refusal text either.
        if (c.reason)
            EXPECT_NE(log.find(std::string("no DP4 smart (") + c.reason + ")"), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("no DP4 smart"), std::string::npos) << log;
        CExportSegment first;
        ASSERT_TRUE(segmenter.GetSegment(0, &first));
        // An accepted copy leaves a single segment that carries the audio type: sound kind 7 gives
        // 1, kind 12 gives 2 and kind 13 gives 3.
        if (c.audioType) {
            EXPECT_EQ(segmenter.GetSegmentCount(), 1);
            EXPECT_EQ(first.es_Mode, SEGMENT_SMART_RENDER_DP4);
            ASSERT_NE(first.GetMcSrInfo(), nullptr);
            EXPECT_EQ(first.GetMcSrInfo()->mcsr_AudioType, c.audioType);
        } else {
            // A refusal rules out this one mode; the segment may still be copied or rendered in
            // another way.
            EXPECT_NE(first.es_Mode, SEGMENT_SMART_RENDER_DP4);
        }
    }
}

// The engine hands the module its source stretches and renders nothing; a
// stretch the module cannot copy fails the export as a failed smart render.
TEST_F(Dp4Test, TheEngineHandsTheSourceStretchesToTheModule)
{
    for (int refuse : {-1, 1}) {
        SCOPED_TRACE(refuse);
        Dp4Scene t(source);
        FakeExporter* module = t.module;
        module->refuseCopyAt = refuse;
        ExportParams p = Job(t.b.vip, module, temp / "dp4.fake");
        p.ep_ullFlags |= JOB_SMART_RENDER;
        CExport front;
        // Here a refusal ends the export with an error. That differs from the frame-by-frame copy
        // above, where the rest of the segment is rendered and the export succeeds.
        EXPECT_EQ(front.Export(&p), refuse < 0 ? S_OK : VID_E_EXP_SMARTRENDER);
        EXPECT_EQ(module->videoFrames, 0);
        EXPECT_EQ(module->audioFrames, 0);
        EXPECT_EQ(module->dp4AudioType, 1);
        // Expected in both rounds: the copy is closed once even when it fails.
        EXPECT_EQ(module->dp4Closed, 1);
        ASSERT_EQ(module->dp4Segments.size(), 1u);
        // Two seconds at 25 frames a second are source frames 0 to 50, handed over in one stretch.
        EXPECT_EQ(module->dp4Segments[0], std::make_tuple(std::string("/media/clip.mpg"), int64_t{0}, int64_t{50}));
    }
}

// Globals, because the requester hook is a lambda without captures and can reach no local of the
// test.
int g_copyQuestions = 0, g_copyAnswer = 0;

// Before a disc export: a movie that could keep its Dolby Digital sound by
// copying offers the copy mode while the module's mode is off.
TEST_F(Dp4Test, AMovieOfDolbyDigitalSourcesOffersTheCopyMode)
{
    GetRequesterServices().ShowFlexRequester = [](FlexRequest* request) {
        EXPECT_STREQ(request->key, "TEXT_DONT_SHOW_AGAIN_ADAPT_DP4SR_FOR_AC3_SOURCE");
        EXPECT_EQ(request->helpIds[0], 1200020u) << "the help button";
        ++g_copyQuestions;
        return g_copyAnswer;
    };
    struct Case {
        const char* name;
        DWORD audioKind;
        uint32_t smart, gopCopy;
        // What the requester gives back: 2 takes the copy mode and 3 goes on without it. Rows that
        // must not ask have 0.
        int answer;
        int questions;
        int32_t chosen;
    };
    for (const Case& c : {Case{"copy chosen", 12, 1, 0, 2, 1, 1}, Case{"going on", 12, 1, 0, 3, 1, 0},
                          Case{"copying already", 12, 1, 1, 0, 0, 0}, Case{"MPEG sound", 7, 1, 0, 0, 0, 0},
                          Case{"smart rendering off", 12, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        Dp4Scene t(source);
        t.audio->kind = c.audioKind;
        t.module->smart = c.smart;
        t.module->gopCopy = c.gopCopy;
        // Set back for every row, as the counter would otherwise carry over the questions of the
        // rows before.
        g_copyQuestions = 0;
        g_copyAnswer = c.answer;
        bool hasSmart = false, copyAsWhole = false;
        ASSERT_EQ(CheckProjectSmartRenderModeForOne(t.b.vip, t.module, &hasSmart, &copyAsWhole, false), S_OK);
        // True in every row, even with smart rendering off in the module: this check describes
        // what the movie's sources would allow, not what is switched on.
        EXPECT_TRUE(hasSmart);
        // Follows the sound alone: kind 12 could be kept by copying the whole, while kind 7 gives
        // false here.
        EXPECT_EQ(copyAsWhole, c.audioKind == 12);
        // Both start at -1, so the checks for 0 show that the values are written even when no
        // question comes up.
        int32_t switchToCopy = -1, chosen = -1;
        ASSERT_EQ(CheckProjectSmartRenderMode(t.b.vip, t.module, &switchToCopy, &chosen, false), S_OK);
        // The question needs all three: sound of kind 12, smart rendering on and the copy mode
        // still off.
        EXPECT_EQ(g_copyQuestions, c.questions);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(switchToCopy, c.chosen);
    }
    // Service pointers outlive the test, so the requester hook with its expectations is taken out
    // before another test can run into it.
    GetRequesterServices().ShowFlexRequester = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
    GetShellServices().ShowHelpTopic = nullptr;
    GetShellServices().MixdownProject = nullptr;
    GetShellServices().HasMixdownPresetName = nullptr;
    GetMainFrameServices().SetDvExportRunning = nullptr;
    GetShellServices().FocusMainFrame = nullptr;
    GetSettingsServices().SetExportDirectory = nullptr;
    GetShellServices().RunAutoShutdown = nullptr;
    GetViewServices().IsVideoModeActive = nullptr;
    GetTvCaptureServices().DisableScreenSaver = nullptr;
    GetTvCaptureServices().EnableScreenSaver = nullptr;
    GetDiscServices().IsArrangementOnDisc = nullptr;
    GetExplorerServices().ShowFileInExplorer = nullptr;
}

} // namespace
