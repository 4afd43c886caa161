// The DV module: arrangements exported to DV type-2 AVI read back by ffprobe,
// DV frames of a source copied unchanged (framemd5 of both), and the
// module's flags, format information, status and settings.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"

#include "FakeExporter.h"

#include "core/PathNames.h"
#include "export/DvExport.h"
#include "export/ExportSegmenter.h"
#include "export/ModuleHost.h"
#include "export/MovieFileWriter.h"
#include "export/PlayoutEngine.h"
#include "export/SmartCopier.h"
#include "import/MediaFileReader.h"
#include "audio/ImportServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/MonitorServices.h"
#include "audio/CaptureServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "TestSupport.h"

namespace {

// Exports small arrangements and hand-fed frames through the DV module and judges the files with
// outside tools: ffprobe for the streams, framemd5 for the stored frames, python for the wave file
// and the field levels. DvExportTest supplies grey pictures and a module with chosen flags;
// DvSourceTest adds a real DV source whose frames can be copied. For transmissions, a callback put
// into the capture services records in globals what it is handed, and the test checks those after
// the export. Service hooks are global, so each one a fixture sets is cleared again before the
// next test.
std::string Probe(const std::string& path)
{
    // The compact writer without section names or keys gives one line per section with values
    // joined by '|', such as "dvvideo|720|576|25/1". The container's name stands on a line of its
    // own, which is why a caller searches for "\navi\n".
    const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-show_entries",
                                          "format=format_name:stream=codec_name,width,height,r_frame_rate,sample_rate,"
                                          "channels",
                                          "-of", "compact=p=0:nk=1", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// The hashes of framemd5 of a file's video stream, one per frame.
std::vector<std::string> FrameHashes(const std::string& path)
{
    // With "-c copy" the hash covers the stored packets, not decoded pictures. Equal hashes
    // therefore mean the same DV bytes, while a frame that was decoded and encoded again shows up
    // as different.
    const auto r = tev::test::RunCommand(
        {"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> hashes;
    std::istringstream in(r.output);
    // Header lines start with '#'. In a frame line the hash is the last comma-separated column, so
    // everything after the last comma is kept; the blank before it stays too, which does no harm
    // because hashes are compared only with each other.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            hashes.push_back(line.substr(line.rfind(',') + 1));
    return hashes;
}

// Channels, rate and frames of a wave file, read by python's wave module.
std::string ReadWaveFacts(const std::string& path)
{
    const auto r = tev::test::RunCommand(
        {"python3", "-c",
         "import sys, wave\nw = wave.open(sys.argv[1])\nprint(w.getnchannels(), w.getframerate(), w.getnframes())",
         path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Cut at the newline so that callers can compare the whole string, for example "2 48000
    // 15360".
    return r.output.substr(0, r.output.find('\n'));
}

// Sets its picture hook after the base fixture is up and clears it before the base goes down.
// Pictures the export asks for through that hook come from GreyFrame.
class DvExportTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        GetVideoServices().GetVideoFrameFromPhysicalPI = &GreyFrame;
    }
    void TearDown() override
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        ExportFixture::TearDown();
    }
    // Returns a module that the caller owns and must Release. The flags go in through a status
    // record, the same way stored settings would; a record whose first value is 7 instead of 8 is
    // refused, as FormatInformationFollowsTheFlags shows.
    static C1394Export* Module(uint32_t flags)
    {
        auto* module = static_cast<C1394Export*>(CreateDvExportModule());
        const DvStatusRecord record{8, 12, flags};
        EXPECT_EQ(module->SetStatus(&record, sizeof record, 0), S_OK);
        return module;
    }
};

TEST_F(DvExportTest, AnArrangementBecomesDvVideoWithPcmAudioInAvi)
{
    struct Case {
        uint32_t flags;
        double rate;
        const char* expected;
    };
    // The flags decide the picture height, 576 lines or 480 with DV_NTSC, and the project's rate
    // is set to match. Each round builds its own arrangement and module, so nothing carries over
    // from one standard to the other.
    for (const Case& c :
         {Case{DV_SMART_RENDER, 25.0, "dvvideo|720|576|25/1"}, Case{DV_NTSC, 29.97, "dvvideo|720|480|30000/1001"}}) {
        SCOPED_TRACE(c.expected);
        ArrangementBuilder b(1);
        b.Add(0, 0, 9600, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        b.vip->pi_Size = 9600; // five or six frames at 48 kHz
        b.vip->pi_FrameRate = c.rate;
        C1394Export* module = Module(c.flags);
        const std::string path = temp / "movie.avi";
        ExportParams p = Job(b.vip, module, path);
        CExport front;
        // Stops the test here on failure, since the probes below need a finished file.
        ASSERT_EQ(front.Export(&p), S_OK);
        const std::string seen = Probe(path);
        EXPECT_NE(seen.find(c.expected), std::string::npos) << seen;
        EXPECT_NE(seen.find("pcm_s16le|48000|2"), std::string::npos) << seen;
        EXPECT_NE(seen.find("\navi\n"), std::string::npos) << seen;
        const auto fields = tev::test::RunPythonScript("export/avifields.py", {path});
        EXPECT_EQ(fields.output, "2 1 0\n") << "the container says bottom field first";
        uint32_t count = 0;
        EXPECT_EQ(module->GetCount(0, &count), S_OK);
        EXPECT_EQ(count, 1u) << "the written file is listed";
        SourceVideoStream entry{};
        EXPECT_EQ(module->GetEntry(0, 0, &entry), S_OK);
        EXPECT_EQ(path, entry.svs_Path);
        // The end is in milliseconds. Five frames last 200 ms at 25 fps and about 167 ms at 29.97
        // fps, so the bound of 150 holds for both rates even if the sixth NTSC frame is not
        // written.
        EXPECT_GT(entry.svs_End, 150.0);
        module->Release();
    }
}

TEST_F(DvExportTest, CopiedDvFramesAreByteIdenticalToTheSource)
{
    const std::string source = temp / "source.dv";
    const auto made = tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                             "testsrc=size=720x576:rate=25:duration=0.2", "-c:v", "dvvideo", "-pix_fmt",
                                             "yuv420p", "-f", "dv", source});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kPalFrame = 144000;
    // Raw DV has no file header and a fixed frame size, so 0.2 s at 25 fps must give 5 * 144000 =
    // 720000 bytes. The copy loop relies on this when it takes frame i at offset i * kPalFrame.
    ASSERT_EQ(bytes.size(), 5 * kPalFrame);

    C1394Export* module = Module(DV_SMART_RENDER);
    int reference = 0;
    ASSERT_EQ(module->SetCopyReference(COMPRESSED_KIND_DV, &reference, 16), S_OK);
    BITMAPINFOHEADER format{sizeof(BITMAPINFOHEADER), 720, 576, 1, 24, 0, 720 * 576 * 3, 0, 0, 0, 0};
    const std::string target = temp / "copy.avi";
    // Six frames are announced: five compressed ones to be copied and one picture for the module
    // to encode.
    ASSERT_EQ(module->InitWriter(target.c_str(), &format, 6, nullptr, 0), S_OK);
    // A packed bitmap: the header first and the pixels directly behind it, in one buffer. The fill
    // value gives a flat grey picture, and the header then overwrites the first bytes.
    std::vector<uint8_t> rendered(sizeof format + format.biSizeImage, 0x40);
    std::memcpy(rendered.data(), &format, sizeof format);
    for (int64_t i = 0; i < 5; ++i) {
        CompressedFrameSample sample{bytes.data() + i * kPalFrame, kPalFrame};
        // First and last frame are both i, one frame per call. The sample structure lives for a
        // single pass of the loop, while the DV bytes it points to stay valid until after the
        // writer is closed.
        CompressedDataInfo info{48, COMPRESSED_KIND_DV | COMPRESSED_FLAG_SET, 0, TIME_FORMAT_FRAMES, i, i, 0, &sample};
        ASSERT_EQ(module->WriteCompressedData(&info, nullptr), S_OK);
    }
    ASSERT_EQ(module->WriteVideoFrame(TIME_FORMAT_FRAMES, 5, reinterpret_cast<BITMAPINFOHEADER*>(rendered.data()),
                                      nullptr, 0),
              S_OK);
    // Two calls that must be refused: one giving its time in seconds, then one whose range runs
    // from 0 to 1 instead of naming a single frame. Neither may count as delivered, so the total
    // below stays at 5 + 1 = 6.
    CompressedDataInfo wrong{48, COMPRESSED_KIND_DV | COMPRESSED_FLAG_SET, 0, TIME_FORMAT_SECONDS, 0, 0, 0, nullptr};
    EXPECT_EQ(module->WriteCompressedData(&wrong, nullptr), E_INVALIDARG);
    wrong.cdi_TimeFormat = TIME_FORMAT_FRAMES;
    wrong.cdi_Last = 1;
    EXPECT_EQ(module->WriteCompressedData(&wrong, nullptr), E_INVALIDARG);
    // Closing must come before the hashes are read, because the file gets its index and trailer at
    // this point.
    ASSERT_EQ(module->CloseWriter(), S_OK);
    EXPECT_EQ(module->DeliveredFrames(), 6);

    const auto sourceHashes = FrameHashes(source), copyHashes = FrameHashes(target);
    // Both counts are asserted first because the loop and the last comparison index straight into
    // the vectors.
    ASSERT_EQ(sourceHashes.size(), 5u);
    ASSERT_EQ(copyHashes.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(copyHashes[i], sourceHashes[i]) << "frame " << i;
    EXPECT_NE(copyHashes[5], copyHashes[4]) << "the rendered frame was encoded";
    module->Release();
}

TEST_F(DvExportTest, FormatInformationFollowsTheFlags)
{
    C1394Export* module = Module(DV_NTSC | DV_WIDE | DV_SMART_RENDER);
    // Filled in before the call because the mask tells the module which fields are wanted;
    // GetFormatInfo may also take bits away, as the audio check further down shows.
    FormatInfo info = MakeFormatInfo(0xFFFF);
    ASSERT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
    EXPECT_EQ(info.vsi_Rect.bottom, 480);
    EXPECT_NEAR(info.vsi_FrameRate, 29.97, 1e-5);
    EXPECT_DOUBLE_EQ(info.vsi_AspectRatio, 16.0 / 9.0);
    EXPECT_EQ(info.vsi_FieldOrder, 2u) << "DV is bottom field first";
    EXPECT_EQ(info.vsi_nSamplesPerSec, 48000u);
    EXPECT_STREQ(info.vsi_Description, "DV Export:\r\nVideo: 720x480, NTSC, 29.97 Frames/s, 16:9\r\nAudio: 48000 Hz");

    // The record starts zeroed, so the check after the failed call also proves that nothing was
    // written into it.
    DvSettingsRecord record{};
    FormatHeaderRef header{&record, sizeof record};
    EXPECT_EQ(module->GetFormatInfo(nullptr, &header), E_FAIL) << "no encoder before InitWriter";
    EXPECT_EQ(record.format, 0);

    // The new status replaces the old flags as a whole: NTSC, wide and smart render are gone
    // afterwards. DV_REFERENCES is dropped because smart render is not set with it, which leaves
    // DV_NO_AUDIO alone.
    const DvStatusRecord refs{8, 12, DV_REFERENCES | DV_NO_AUDIO};
    EXPECT_EQ(module->SetStatus(&refs, sizeof refs, 0), S_OK);
    EXPECT_EQ(module->DvFlags(), DV_NO_AUDIO) << "references need smart render";
    info = MakeFormatInfo(VSI_ALL);
    ASSERT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
    EXPECT_EQ(info.vsi_Mask & VSI_AUDIO, 0u);
    // With audio switched off the call succeeds although there is no buffer and no open writer, so
    // a caller need not treat a silent export differently.
    EXPECT_EQ(module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, nullptr, 100, nullptr, 0), S_OK);

    // The parameter travels as four raw bytes, here a little-endian 1.
    const uint8_t on[4] = {1, 0, 0, 0};
    EXPECT_EQ(module->SetParameter(DV_PARAM_TRANSMIT, 13, on, 4, 0), S_OK);
    EXPECT_EQ(module->DvFlags(), DV_TRANSMIT) << "transmission turns the audio on";
    SettingValue value{};
    value.sv_Size = sizeof value;
    value.sv_StreamKind = 1;
    // A setting the module does not take answers S_FALSE, not an error. The aspect ratio shows
    // both sides: 16:9 is set with S_OK, and 2.0 gets S_FALSE when merely tested.
    EXPECT_EQ(module->DoWithSettings(&value, SETTING_STREAM_KIND | SETTING_OP_SET), S_FALSE);
    value.sv_AspectRatio = 16.0 / 9.0;
    EXPECT_EQ(module->DoWithSettings(&value, SETTING_ASPECT | SETTING_OP_SET), S_OK);
    EXPECT_EQ(value.sv_Code, SETTING_ASPECT);
    value.sv_AspectRatio = 2.0;
    EXPECT_EQ(module->DoWithSettings(&value, SETTING_ASPECT | SETTING_OP_TEST), S_FALSE);
    const DvStatusRecord damaged{7, 12, 0};
    EXPECT_EQ(module->SetStatus(&damaged, sizeof damaged, 0), E_FAIL);
    module->Release();
}

TEST_F(DvExportTest, FieldModeDeliversOneFrameForTwoHalfFrames)
{
    C1394Export* module = Module(DV_SMART_RENDER | DV_NO_AUDIO);
    // DVENCODERRESOLUTION_720x480 is DirectShow's name for full resolution and goes with PAL too;
    // DV_ENCODER_PAL is what makes the picture 576 lines high.
    DvSettingsRecord settings{DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480, DV_ENCODER_PAL, DV_EXPORT_FIELD_MODE,
                              DV_SMART_RENDER | DV_NO_AUDIO};
    FormatHeaderRef header{&settings, sizeof settings};
    ASSERT_EQ(module->PrepareSettings(nullptr, 0, 1, 0, &header), S_OK);
    FormatInfo info = MakeFormatInfo(VSI_FRAMERATE);
    ASSERT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
    // In field mode the module asks for half frames, two for each of the 25 frames per second,
    // hence 50.
    EXPECT_DOUBLE_EQ(info.vsi_FrameRate, 50.0);
    BITMAPINFOHEADER format{sizeof(BITMAPINFOHEADER), 720, 576, 1, 24, 0, 720 * 576 * 3, 0, 0, 0, 0};
    const std::string target = temp / "fields.avi";
    // The length counts the pictures handed in, four half frames, not the two frames that end up
    // in the file.
    ASSERT_EQ(module->InitWriter(target.c_str(), &format, 4, nullptr, 0), S_OK);
    // Dark first half frames, bright second ones.
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> frame(sizeof format + format.biSizeImage, i % 2 ? 0xC0 : 0x40);
        std::memcpy(frame.data(), &format, sizeof format);
        ASSERT_EQ(module->WriteVideoFrame(TIME_FORMAT_FRAMES, i, reinterpret_cast<BITMAPINFOHEADER*>(frame.data()),
                                          nullptr, 0),
                  S_OK);
    }
    // Checked before the close: each pair is delivered as soon as its second half arrives, so 4
    // calls have already given 2 frames.
    EXPECT_EQ(module->DeliveredFrames(), 2);
    ASSERT_EQ(module->CloseWriter(), S_OK);
    EXPECT_EQ(FrameHashes(target).size(), 2u);
    // DV is bottom field first, so the first half frame gives the bottom
    // field: the odd lines from the top (the bitmap's even lines, counted
    // from the bottom).
    const auto levels = tev::test::RunCommand(
        {"python3", "-c",
         "import subprocess, sys\n"
         "y = subprocess.run(['ffmpeg', '-v', 'error', '-i', sys.argv[1], '-frames:v', '1', '-f', 'rawvideo',"
         " '-pix_fmt', 'gray', '-'], capture_output=True, check=True).stdout\n"
         "rows = [y[r * 720:(r + 1) * 720] for r in range(576)]\n"
         "print(*(sum(map(sum, rows[p::2])) // (288 * 720) for p in (0, 1)))",
         target});
    ASSERT_EQ(levels.exitCode, 0) << levels.output;
    int top = 0, bottom = 0;
    // The script prints the mean of the even rows, then of the odd rows, each over 288 * 720
    // pixels of the first decoded frame. Rows count from the top here, so the first number belongs
    // to the top field.
    ASSERT_EQ(std::sscanf(levels.output.c_str(), "%d %d", &top, &bottom), 2) << levels.output;
    // The bright second half frame, 0xC0 = 192, must fill the top field. The tolerance of 12
    // leaves room for lossy coding and colour conversion, yet swapped fields would read about 64
    // here and fail clearly.
    EXPECT_NEAR(top, 0xC0, 12) << levels.output;
    EXPECT_NEAR(bottom, 0x40, 12);
    module->Release();
}

// A DV source made by ffmpeg, read through the AVI reader, as the arrangement
// sees it: the segmenter finds its stretch copyable.
class DvSourceTest : public DvExportTest {
protected:
    // The hooks are plain function pointers, so their lambdas cannot capture the fixture. They
    // reach the source and its reader through the static members, which must be set before an
    // export runs.
    void SetUp() override
    {
        DvExportTest::SetUp();
        s_source = &source;
        s_reader = CreateAviReaderModule();
        source.pi_Periods = 48000;
        source.pi_AspectRatio = 4.0 / 3.0;
        std::snprintf(source.pi_DirName, sizeof source.pi_DirName, "%s", temp.Path().c_str());
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "source.dv");
        // Any other project gets no reader. This is what separates the copyable object from the
        // plain one placed behind it in these tests.
        GetImportServices().GetVideoReader = [](ProjektInfo* p) -> IUnknown* {
            return p == s_source ? s_reader : nullptr;
        };
        GetImportServices().GetStreamInfo = [](ProjektInfo*, FormatInfo* info) -> HRESULT {
            *info = VideoFormat(EXPORT_KIND_DV, 720, 576, 25.0);
            return S_OK;
        };
    }
    // Clears the hooks before releasing the reader, so that no lookup can return it afterwards.
    // The module of ExportForTransmission is released here because the test still compares its
    // pointer after the export.
    void TearDown() override
    {
        GetImportServices().GetVideoReader = nullptr;
        GetImportServices().GetStreamInfo = nullptr;
        if (exported)
            exported->Release();
        s_reader->Release();
        s_source = nullptr;
        DvExportTest::TearDown();
    }
    // Writes to the name SetUp put into `source`, so the file must exist before an export opens
    // it. One frame lasts 0.04 s: 8 frames ask ffmpeg for 0.32 s.
    std::string MakeSource(int frames)
    {
        const std::string path = temp / "source.dv";
        const auto made = tev::test::RunCommand(
            {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "testsrc=size=720x576:rate=25:duration=" + std::to_string(frames * 0.04), "-c:v", "dvvideo", "-pix_fmt",
             "yuv420p", "-f", "dv", path});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }
    // The object's place in the track is given in samples at 48 kHz, not in frames. Pointing it at
    // `source` is what lets the reader hook find the DV file for it.
    PlayListEntry* CopyableObject(ArrangementBuilder& b, int32_t start, int32_t end)
    {
        PlayListEntry* o = b.Add(0, start, end, MF_VIDEO);
        o->ple_PI = &source;
        o->ple_Volume = 0xFFFF;
        return o;
    }

    void ExportForTransmission(uint32_t dvFlags, const std::string& path,
                               HRESULT (*transmit)(const ExportJob*, CSmartCopier*));

    ProjektInfo source{};
    C1394Export* exported = nullptr; // the module of ExportForTransmission
    static inline ProjektInfo* s_source = nullptr;
    static inline IUnknown* s_reader = nullptr;
};

constexpr int32_t kPalFrameSamples = 1920; // one 25 fps frame at 48 kHz

TEST_F(DvSourceTest, UnchangedDvFramesAreCopiedAndTheRestIsRendered)
{
    const std::string sourcePath = MakeSource(8);
    ArrangementBuilder b(1);
    CopyableObject(b, 0, 6 * kPalFrameSamples);
    b.Add(0, 6 * kPalFrameSamples, 8 * kPalFrameSamples, MF_VIDEO); // no reader: rendered grey
    b.vip->pi_Size = 8 * kPalFrameSamples;
    b.vip->pi_FrameRate = 25.0;
    C1394Export* module = Module(DV_SMART_RENDER);
    const std::string path = temp / "smart.avi";
    // A wave file of the same name that this export does not write stays.
    const std::string ownWave = temp / "smart.WAV";
    tev::test::WriteFileText(ownWave, "the user's own");
    ExportParams p = Job(b.vip, module, path);
    CExport front;
    ASSERT_EQ(front.Export(&p), S_OK);
    EXPECT_EQ(tev::test::ReadFileText(ownWave), "the user's own");

    // The local `exported` hides the fixture's member of that name. This test never sets the
    // member, so it releases its module itself at the end.
    const auto sourceHashes = FrameHashes(sourcePath), exported = FrameHashes(path);
    ASSERT_EQ(sourceHashes.size(), 8u);
    ASSERT_EQ(exported.size(), 8u) << Probe(path);
    // A frame is copied when its samples lie in the copied stretch; the
    // sixth reaches the first sample of the next object and is rendered.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(exported[i], sourceHashes[i]) << "frame " << i << " is the source's, byte for byte";
    // Frame 5 covers samples 9600 to 11520, and 11520 is where the second object starts. It is
    // therefore encoded anew although it belongs to the DV object, and counts with frames 6 and 7.
    for (size_t i = 5; i < 8; ++i)
        EXPECT_NE(exported[i], sourceHashes[i]) << "frame " << i << " was rendered";
    EXPECT_NE(Probe(path).find("dvvideo|720|576|25/1"), std::string::npos);
    module->Release();
}

// What the DV transmission was handed: the pieces in order and the facts
// of the audio file (read while it still exists), or the exporter whose
// own files go out.
std::vector<SourceVideoStream> g_pieces;
std::string g_audioFacts;
C1394Export* g_exporter = nullptr;

// Stands in for the device transmission when references are on. List 1 of the copier holds the
// pieces in playing order and list 0 the audio file. The wave is read right here, because the
// export removes it and the test later checks that it is gone.
HRESULT TakeReferences(const ExportJob*, CSmartCopier* copier)
{
    if (!copier)
        return E_FAIL;
    uint32_t count = 0;
    EXPECT_EQ(copier->GetCount(1, &count), S_OK);
    for (uint32_t i = 0; i < count; ++i) {
        SourceVideoStream piece{};
        EXPECT_EQ(copier->GetEntry(1, i, &piece), S_OK);
        g_pieces.push_back(piece);
    }
    SourceVideoStream audio{};
    EXPECT_EQ(copier->GetEntry(0, 0, &audio), S_OK);
    g_audioFacts = ReadWaveFacts(audio.svs_Path);
    return S_OK;
}

// Takes the other road, where the written files come from the job's exporter instead of a copier.
// The exporter lists its files under 0 and refuses list 1. Its pointer is kept just for
// comparison, without a reference of its own.
HRESULT TakeExporterFiles(const ExportJob* job, CSmartCopier* copier)
{
    EXPECT_EQ(copier, nullptr) << "a DV export without separate audio hands over no copier";
    g_exporter = GetExportJobExporter(job);
    if (!g_exporter)
        return E_FAIL;
    uint32_t count = 0;
    EXPECT_EQ(g_exporter->GetCount(1, &count), E_FAIL) << "the exporter keeps no reference pieces";
    EXPECT_EQ(g_exporter->GetCount(0, &count), S_OK);
    for (uint32_t i = 0; i < count; ++i) {
        SourceVideoStream piece{};
        EXPECT_EQ(g_exporter->GetEntry(0, i, &piece), S_OK);
        g_pieces.push_back(piece);
    }
    return S_OK;
}

// Eight frames, the first six copied from the DV source, exported with the
// DV device as the transfer target; `transmit` takes the transmission.
void DvSourceTest::ExportForTransmission(uint32_t dvFlags, const std::string& path,
                                         HRESULT (*transmit)(const ExportJob*, CSmartCopier*))
{
    SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    GetCaptureServices().TransmitToDVDevice = transmit;
    // The globals outlive a test, so pieces left by an earlier transmission would otherwise be
    // counted again.
    g_pieces.clear();
    g_exporter = nullptr;
    MakeSource(8);
    ArrangementBuilder b(1);
    CopyableObject(b, 0, 6 * kPalFrameSamples);
    b.Add(0, 6 * kPalFrameSamples, 8 * kPalFrameSamples, MF_VIDEO);
    b.vip->pi_Size = 8 * kPalFrameSamples;
    b.vip->pi_FrameRate = 25.0;
    C1394Export* module = Module(dvFlags);
    ExportParams p = Job(b.vip, module, path);
    p.ep_lTransferTarget = TRANSFER_DV_DEVICE;
    CExport front;
    EXPECT_EQ(front.Export(&p), S_OK);
    EXPECT_FALSE(IsExportRunning()) << "the export and its audio pass are both over";
    // Hands the module over to the fixture, whose TearDown releases it; the calling test must not.
    exported = module;
    GetMonitorServices().HasVideoMonitor = nullptr;
    GetMonitorServices().IsMonitorFullScreen = nullptr;
    GetMonitorServices().SetMonitorFullScreen = nullptr;
    GetMonitorServices().IsVideoMonitorLayoutFlagSet = nullptr;
    GetRequesterServices().AskStartPlayout = nullptr;
    GetExportServices().WaitForPlayoutKey = nullptr;
    GetTransportServices().StartPreviewPlayback = nullptr;
    GetAudioEngineServices().GetPlayingProject = nullptr;
    // The hook points at the function of one test and must not stay behind for later exports.
    GetCaptureServices().TransmitToDVDevice = nullptr;
    SetModuleLibraryFolder(nullptr);
}

TEST_F(DvSourceTest, ReferencesNameTheSourceForCopiedStretchesAndWriteOnlyTheRest)
{
    const std::string path = temp / "refs.avi";
    ExportForTransmission(DV_SMART_RENDER | DV_REFERENCES, path, &TakeReferences);

    // Asserted before the pieces are indexed; fewer than two would read past the end of the
    // vector.
    ASSERT_GE(g_pieces.size(), 2u);
    EXPECT_EQ(std::string(g_pieces[0].svs_Path), temp / "source.dv");
    EXPECT_DOUBLE_EQ(g_pieces[0].svs_Start, 0.0);
    // Times are in milliseconds at 40 ms a frame: five copied frames end at 200, and the three
    // rendered ones span 120. Copied frames are named in the source file, rendered ones in the
    // export's own file.
    EXPECT_DOUBLE_EQ(g_pieces[0].svs_End, 200.0) << "five copied frames";
    EXPECT_EQ(std::string(g_pieces[1].svs_Path), path);
    EXPECT_DOUBLE_EQ(g_pieces[1].svs_End - g_pieces[1].svs_Start, 120.0) << "three rendered frames";
    // The audio is not divided like the video: 8 * 1920 = 15360 sample frames cover copied and
    // rendered stretches alike.
    EXPECT_EQ(g_audioFacts, "2 48000 " + std::to_string(8 * kPalFrameSamples)) << "the whole range's audio";
    EXPECT_EQ(FrameHashes(path).size(), 3u) << "only the rendered frames are written";
    EXPECT_FALSE(std::filesystem::exists(SetFileExtensionString(path.c_str(), ".WAV")))
        << "the audio file goes with the references";
}

// Without separate audio the DV module writes the whole movie, and the
// transmission plays the files it wrote.
TEST_F(DvSourceTest, WithoutReferencesTheTransmissionPlaysTheFileTheExporterWrote)
{
    const std::string path = temp / "whole.avi";
    ExportForTransmission(DV_SMART_RENDER, path, &TakeExporterFiles);

    // The exporter the job names must be the very module the caller passed in, not another
    // instance.
    EXPECT_EQ(g_exporter, exported);
    ASSERT_EQ(g_pieces.size(), 1u);
    EXPECT_EQ(std::string(g_pieces[0].svs_Path), path);
    EXPECT_DOUBLE_EQ(g_pieces[0].svs_Start, 0.0);
    // One piece covers copied and rendered frames together, 8 * 40 ms = 320.
    EXPECT_DOUBLE_EQ(g_pieces[0].svs_End, 320.0) << "all eight frames";
    EXPECT_EQ(FrameHashes(path).size(), 8u);
}

} // namespace

// The writer finishes the file (index and trailer) only when it closes: a
// disk that fills up then makes the close, and so the export, fail.
TEST_F(DvExportTest, AFileThatCannotBeFinishedFailsTheClose)
{
    C1394Export* module = Module(DV_NO_AUDIO);
    DvSettingsRecord settings{DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480, DV_ENCODER_PAL, 0, DV_NO_AUDIO};
    FormatHeaderRef header{&settings, sizeof settings};
    ASSERT_EQ(module->PrepareSettings(nullptr, 0, 1, 0, &header), S_OK);
    BITMAPINFOHEADER format{sizeof(BITMAPINFOHEADER), 720, 576, 1, 24, 0, 720 * 576 * 3, 0, 0, 0, 0};
    const std::string target = temp / "full.avi";
    ASSERT_EQ(module->InitWriter(target.c_str(), &format, 3, nullptr, 0), S_OK);
    std::vector<uint8_t> frame(sizeof format + format.biSizeImage, 0x80);
    std::memcpy(frame.data(), &format, sizeof format);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(module->WriteVideoFrame(TIME_FORMAT_FRAMES, i, reinterpret_cast<BITMAPINFOHEADER*>(frame.data()),
                                          nullptr, 0),
                  S_OK);
    // Declared outside the block so that the result outlives the size limit, which ends with the
    // block.
    HRESULT closed;
    {
        // The limit is the file's present size, set after all three frames were accepted. Any
        // growth now fails, so the error can come from nothing but the finishing writes of the
        // close.
        const tev::test::FileSizeLimit disk(std::filesystem::file_size(target));
        closed = module->CloseWriter();
    }
    // Any failure code will do; what matters is that the error is passed on instead of being lost
    // in the close.
    EXPECT_TRUE(FAILED(closed));
    module->Release();
}
