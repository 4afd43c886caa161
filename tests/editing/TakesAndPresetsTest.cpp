// Takes, title presets, audio effect files and project thumbnails with the
// video engine behind them: a video take's preview is its start frame with
// its effects; a title becomes a title preset; an audio effect file moves
// settings between objects; a preset keeps a title's own text and its
// anti-cropping state; a disc project carries its entry picture, fitted to
// the shown movie's aspect ratio. Files are walked by the independent RIFF
// reader.
#include "EditingFixture.h"
#include "RiffDump.h"

#include "editing/EditingServices.h"
#include "editing/EffectFileCommands.h"
#include "editing/RecordingTakes.h"

#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectChunks.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/ImportInterfaces.h"
#include "import/MediaFileReader.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/Gdi.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/TakeFiles.h"
#include "projectfiles/Thumbnails.h"

#include "core/File.h"
#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"
#include "listeners/PictureServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>

namespace editing {
namespace {

namespace fs = std::filesystem;

// Answers for the coming file questions, used from front to back. An empty queue means that the
// user cancels, so a test queues one path for each question it expects to be answered.
std::deque<std::string> g_paths;
std::string g_subject;

// Stands in for the file requester. On cancel neither path nor changed is written; on success the
// answer is used up, so a second question gets the next one.
bool AnswerPath(UINT, UINT, const char*, char* path, int size, bool* changed)
{
    if (g_paths.empty())
        return false;
    std::snprintf(path, size_t(size), "%s", g_paths.front().c_str());
    g_paths.pop_front();
    *changed = true;
    return true;
}

// The title editor's side of presets, kept per object.
struct TitleState {
    bool userText = false;
    std::string text;
};
// The callbacks look objects up with operator[], so an unknown object gets a default entry: no
// text and the flag off. The keys are plain pointers, and SetUp empties the map so that no entry
// of an earlier test matches a new object at the same address.
std::map<PlayListEntry*, TitleState> g_titles;

// A QOWA file holding the chunks `write` puts in.
void WriteQowaFile(const std::string& path, const std::function<void(HMMIO)>& write)
{
    HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, false);
    ASSERT_NE(file, nullptr);
    MMCKINFO form{};
    // The form type has to be set before the RIFF chunk is created, because mmioCreateChunk writes
    // it right after the chunk header.
    form.fccType = FORM_QOWA;
    ASSERT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), 0u);
    write(file);
    // Ascending completes the form's size field, which is known only after the callback has
    // written its chunks.
    EXPECT_EQ(mmioAscend(file, &form, 0), 0u);
    CloseFile(file);
}

// The dump holds two hex digits per byte, so byte 2 is read from characters 4 and 5.
int Byte(const DumpedChunk& chunk, int i) { return std::stoi(chunk.hex.substr(2 * size_t(i), 2), nullptr, 16); }

// Replaces the file requesters and the title editor with callbacks working on g_paths, g_subject
// and g_titles. Hooks that a single test installs beyond those cleared in TearDown are that test's
// own to reset.
class TakesAndPresets : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        g_paths.clear();
        g_titles.clear();
        g_subject.clear();
        takes = dir / "takes";
        fs::create_directories(takes);
        GetRequesterServices().AskFileName = AnswerPath;
        // Takes its path from the same queue as AskFileName; the subject is handed over only when
        // a path was answered.
        GetRequesterServices().AskFileNameWithSubject = [](UINT titleId, UINT filterId, const char* proposal,
                                                           char* path, int size, std::string* subject) {
            bool changed = false;
            if (!AnswerPath(titleId, filterId, proposal, path, size, &changed))
                return false;
            *subject = g_subject;
            return true;
        };
        // The flag alone is not enough: an object marked as having its own text but holding an
        // empty string counts as having none.
        GetTitleServices().HasUserTitleText = [](PlayListEntry* o) {
            return g_titles[o].userText && !g_titles[o].text.empty();
        };
        GetTitleServices().SetUserTitleTextFlag = [](PlayListEntry* o, bool on) { g_titles[o].userText = on; };
        // A fixed text, whatever the file, so that a test can tell a title filled from the preset
        // from one that kept its own words.
        GetTitleServices().ReadTitleFileText = [](const char*, std::string* text) {
            *text = "from the preset";
            return true;
        };
        GetTitleServices().ApplyTitleText = [](PlayListEntry* o, const std::string& text, ProjektInfo*) {
            g_titles[o].text = text;
        };
    }
    void TearDown() override
    {
        GetRequesterServices().AskFileName = nullptr;
        // SetUp does not install this one; the audio effect test does.
        GetRequesterServices().ShowMessageId = nullptr;
        GetRequesterServices().AskFileNameWithSubject = nullptr;
        GetTitleServices().HasUserTitleText = nullptr;
        GetTitleServices().SetUserTitleTextFlag = nullptr;
        GetTitleServices().ReadTitleFileText = nullptr;
        GetTitleServices().ApplyTitleText = nullptr;
        EditingTest::TearDown();
    }
    static PlayListEntry* Object(ArrangementBuilder& b, ProjektInfo* media, int32_t track, int32_t start, int32_t end)
    {
        return PlaceMediaObject(b, media, track, start, end);
    }
    fs::path takes;
};

TEST_F(TakesAndPresets, AVideoTakeShowsTheFrameAtItsStartWithItsEffects)
{
    // One even colour makes every pixel of the preview a valid sample, so the test need not know
    // which pixel of the frame lands where.
    const std::string clip = dir / "media/blue.mpg";
    ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "color=c=blue:size=160x120:rate=25:duration=2", "-c:v", "mpeg2video", "-q:v", "2", clip}));
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    // 88200 samples at 44100 per second match the two seconds of the clip.
    ProjektInfo* video = MediaStandInProjekt(clip.c_str(), MF_VIDEO, 88200, b.vip);
    ASSERT_NE(video, nullptr);
    IZQVideoImportPlugIn* reader = CreateMpeg2ReaderModule();
    IZQVideoStream* stream = nullptr;
    // QueryInterface returns a reference of its own. It is released once the first frame read has
    // been started, while the reader's reference stays until the take is saved.
    reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->InitVideoStream(clip.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
    ASSERT_EQ(stream->BeginFrameRead(0, 0, 0), S_OK);
    stream->Release();
    video->pi_VideoReader = static_cast<IUnknown*>(reader);

    PlayListEntry* o = Object(b, video, 0, 0, 44100);
    o->ple_StartSample = 22050; // half a second into the clip
    // The source range is 44100 samples, the same length as the object on the track.
    o->ple_EndSample = 66150;
    SFXSetActive(o, FX_INVERSE);
    o->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(CountObjectsForTakes(b.vip), 1);
    ASSERT_EQ(SaveSelectedObjectsAsTakes(b.vip, takes.c_str(), false, false), 1);
    // The project is made to forget the reader before the last reference goes; otherwise it would
    // keep a pointer to a released object.
    video->pi_VideoReader = nullptr;
    reader->Release();

    const RiffDump dump = DumpRiff((takes / "blue.tak").string(), "QOWA");
    ASSERT_GE(dump.chunks.size(), 3u);
    EXPECT_EQ(dump.chunks[0].path, "tmbi");
    EXPECT_EQ(dump.chunks[1].path, "tmbd");
    EXPECT_EQ(dump.chunks[2].path, "SOBJ");
    // The header starts with its own size in 4 bytes, or 8 hex digits. The 16 digits after that
    // are width and height, 4 bytes each.
    EXPECT_EQ(dump.chunks[0].hex.substr(8, 16), Hex32(TAKE_PREVIEW_WIDTH) + Hex32(TAKE_PREVIEW_HEIGHT));
    // Three bytes per pixel and no row padding. DIB rows are padded to four bytes, so this size
    // fits only while the preview width times 3 is a multiple of four.
    EXPECT_EQ(dump.chunks[1].size, TAKE_PREVIEW_WIDTH * 3 * TAKE_PREVIEW_HEIGHT);
    // Blue inverted is yellow (rows of blue, green, red).
    EXPECT_LT(Byte(dump.chunks[1], 0), 50) << dump.chunks[1].hex;
    // The clip went through lossy MPEG-2 and a colour conversion, so the channels are tested
    // against limits and not for exactly 0 or 255.
    EXPECT_GT(Byte(dump.chunks[1], 1), 200) << dump.chunks[1].hex;
    EXPECT_GT(Byte(dump.chunks[1], 2), 200) << dump.chunks[1].hex;
}

// A recording of a video is kept as a take of the recorded range under a
// free numbered name; the video files load through a video module of the
// test that stands in for the readers.
TEST_F(TakesAndPresets, ARecordingIsKeptAsATakeOfItsRange)
{
    static constexpr GUID kTestVideo = {0x7E57F11E, 0x0003, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
    auto* module = new CImportModule({"Test Video Import", kTestVideo, IPI_CAP_HANDLED_LIST, nullptr, "MP4"},
                                     IFK_ACCEPTED);
    // The module claims files by extension alone, so the text file written below passes as a
    // video.
    module->m_testName = [](const char* path) { return HasExtension(path, ".mp4"); };
    ASSERT_TRUE(static_cast<CFileImportController*>(GetImportController())->AddModule(module, nullptr));
    // Loading the media again yields the same 44100 samples as the source made by hand, so the
    // recorded range lies inside it.
    GetPictureServices().CreateWaveProjektForFile = [](const char* path, ProjektInfo* parent, double, const GUID&, int,
                                                       char*) {
        return MediaStandInProjekt(path, MF_VIDEO, 44100, parent);
    };
    const std::string clip = dir / "media/capture.mp4";
    tev::test::WriteFileText(clip, "stands in for a video");
    ProjektInfo* recorded = MediaStandInProjekt(clip.c_str(), MF_VIDEO, 44100, nullptr);
    ASSERT_NE(recorded, nullptr);
    // Occupies the first name the take would get, which forces the numbered one, capture001.
    tev::test::WriteFileText((takes / "capture.tak").string(), "an earlier take");

    TakeRecording recording;
    recording.source = recorded;
    recording.start = 4410;
    recording.end = 22050;
    ASSERT_EQ(SaveTake(recorded, recording, takes.c_str()), 1);
    // TearDown does not clear this hook, so the test does it as soon as the take is saved.
    GetPictureServices().CreateWaveProjektForFile = nullptr;
    ObjectFileFirstObject first;
    const std::string take = (takes / "capture001.tak").string();
    ASSERT_TRUE(ReadObjectFileFirstObject(take.c_str(), &first)) << "a free name beside the earlier take";
    // The take holds the recorded range in source samples, 4410 to 22050, and not the whole file.
    EXPECT_EQ(first.startSample, 4410);
    EXPECT_EQ(first.endSample, 22050);
    EXPECT_EQ(fs::path(first.mediaPath).filename(), "capture.mp4");
    // The earlier take must still have its old content; a free name is of no use if the first file
    // was overwritten on the way.
    EXPECT_EQ(tev::test::ReadFileText((takes / "capture.tak").string()), "an earlier take");

    // Without a folder the user names it; cancelling writes nothing.
    EXPECT_EQ(SaveTake(recorded, recording, nullptr), 0);
}

TEST_F(TakesAndPresets, ATitleIsKeptAsATitlePresetWithTheSubjectTheUserGives)
{
    ArrangementBuilder b(2);
    ProjektInfo* source = MediaStandInProjekt((dir / "media/caption.tit").c_str(), MF_TITLE, 1000, b.vip);
    PlayListEntry* title = Object(b, source, 1, 0, 1000);
    title->ple_Flags |= PLE_SELECTED;
    // Any group other than 0 will do; it is set so that its removal on saving can be seen.
    title->ple_ObjectGroupId = 7;
    std::snprintf(title->ple_Name, sizeof title->ple_Name, "Caption");
    fs::create_directories(dir / "presets");
    // Given without an extension; the dump below finds the file as Opening.tfx.
    g_paths = {dir / "presets/Opening"};
    g_subject = "Sunset";
    EXPECT_EQ(CountObjectsForTakes(b.vip), 1);
    // The title counts as one saved object although the takes folder stays empty.
    ASSERT_EQ(SaveSelectedObjectsAsTakes(b.vip, takes.c_str(), false, false), 1);
    EXPECT_TRUE(fs::is_empty(takes)) << "a title makes no take";
    EXPECT_EQ(title->ple_ObjectGroupId, 0) << "a preset is one title";

    const RiffDump dump = DumpRiff(dir / "presets/Opening.tfx", "QOWA");
    ASSERT_FALSE(dump.chunks.empty());
    EXPECT_EQ(dump.chunks[0].path, "STFX");
    const DumpedChunk* subject = dump.Find("ISBJ");
    ASSERT_NE(subject, nullptr);
    // Twelve hex digits are the six letters; what follows them in the chunk is not compared.
    EXPECT_EQ(subject->hex.substr(0, 12), "53756e736574"); // "Sunset"
}

TEST_F(TakesAndPresets, APresetKeepsTheTitlesOwnTextAndAntiCropping)
{
    ArrangementBuilder b(3);
    ProjektInfo* source = MediaStandInProjekt((dir / "media/caption.tit").c_str(), MF_TITLE, 1000, b.vip);
    PlayListEntry* model = Object(b, source, 0, 0, 1000);
    // Two effects are switched on: one that has to travel with the preset and the anti-cropping
    // one, which must not. Without the first, a preset that carried nothing at all would pass.
    SFXSetActive(model, 12);
    SFXSetActive(model, RFX_ANTI_CROPPING);
    fs::create_directories(dir / "presets");
    g_paths = {dir / "presets/Look"};
    std::string saved;
    ASSERT_EQ(SaveTitleEffectFile(b.vip, model, &saved, nullptr), 1);
    EXPECT_EQ(saved, dir / "presets/Look.tfx") << "the extension is added";

    PlayListEntry* edited = Object(b, source, 1, 0, 1000);
    // This object has both the flag and a text, so HasUserTitleText is true for it; the object
    // made next has no entry and counts as untouched.
    g_titles[edited] = {true, "my own words"};
    PlayListEntry* plain = Object(b, source, 2, 0, 1000);
    for (PlayListEntry* target : {edited, plain}) {
        LoadTitleOrColorEffectFile(target, saved.c_str(), false, false, 0);
        EXPECT_TRUE(SFXIsActive(target, 12));
        EXPECT_FALSE(SFXIsActive(target, RFX_ANTI_CROPPING)) << "anti-cropping stays the object's";
        // The object remembers which preset it was given, under the full name with the extension.
        EXPECT_EQ(target->ple_SourceFileName, saved);
    }
    EXPECT_EQ(g_titles[edited].text, "my own words");
    EXPECT_TRUE(g_titles[edited].userText);
    // An object without words of its own takes the preset's text, yet its flag stays off, so the
    // text does not count as the user's from then on.
    EXPECT_EQ(g_titles[plain].text, "from the preset");
    EXPECT_FALSE(g_titles[plain].userText);

    // The command asks again for a missing file and makes an undo step.
    const int32_t undoBefore = b.vip->pi_UndoPICount;
    // The first path does not exist. The answer queued in the sink makes the command ask again,
    // and the second question gets the saved preset. With just one path the repeat would be
    // cancelled.
    g_paths = {dir / "presets/Missing", saved};
    sink.QueueAnswer(1); // "Ripeti"
    ASSERT_EQ(LoadTitleEffectCommand(plain), 1);
    EXPECT_GT(b.vip->pi_UndoPICount, undoBefore);
}

TEST_F(TakesAndPresets, AudioEffectsTravelThroughAnEffectFile)
{
    ShellServices& extras = GetShellServices();
    // The effect file commands reach the audio effect code through these two hooks, so the test
    // connects them to the real reading and writing functions.
    extras.SaveObjectAudioEffects = [](HMMIO file, PlayListEntry* o) { return SaveObjectAudioFx(file, o, 0); };
    extras.LoadObjectAudioEffects = [](HMMIO file, const MMCKINFO& list, PlayListEntry* o, ProjektInfo* project) {
        return LoadObjectAudioFx(file, list, o, false, project, 0.0);
    };
    // Static, so the callback can write to it without a capture.
    static UINT shown = 0;
    GetRequesterServices().ShowMessageId = [](UINT id) { shown = id; };
    ArrangementBuilder b(2);
    ProjektInfo* wave = FilledWaveProjekt("voice.wav", 1000, 2);
    PlayListEntry* source = Object(b, wave, 0, 0, 1000);
    PlayListEntry* target = Object(b, wave, 1, 0, 1000);

    // The object has no effect chain yet, so the command reports a message and creates no file.
    // Later tests of the path queue assign it afresh, which drops this answer if it was never
    // asked for.
    g_paths = {dir / "never.afx"};
    EXPECT_EQ(SaveAudioEffectsCommand(source), 0);
    EXPECT_EQ(shown, 417u) << "no audio effects to save";
    EXPECT_FALSE(fs::exists(dir / "never.afx"));

    InitObjectAudioFX(b.vip, source, nullptr, -1);
    InitObjectAudioFX(b.vip, target, nullptr, -1);
    // The search must not create a missing effect; otherwise the assertion below would hold for a
    // chain that never had one.
    auto volume = [](PlayListEntry* o) { return GetObjectChain(o, 1)->FindFirstEff(191, AFX_FIND_NO_CREATE); };
    ASSERT_TRUE(volume(source) && volume(target));
    // Only the source is changed. The target keeps its own value until the file is loaded, so 0.25
    // found there must have come through the file.
    volume(source)->SetParameterValueById(0, 0.25f);
    fs::create_directories(dir / "fx");
    g_paths = {dir / "fx/voice"};
    ASSERT_EQ(SaveAudioEffectsCommand(source), 1);
    ASSERT_TRUE(fs::exists(dir / "fx/voice.afx"));

    const int32_t undoBefore = b.vip->pi_UndoPICount;
    // Loading is given the name without an extension too and has to find voice.afx.
    g_paths = {dir / "fx/voice"};
    ASSERT_EQ(LoadAudioEffectsCommand(target), 1);
    EXPECT_FLOAT_EQ(volume(target)->GetParameterValueById(0), 0.25f);
    EXPECT_GT(b.vip->pi_UndoPICount, undoBefore);

    // Both chains were made by this test and are freed here, before the project they belong to
    // goes out of scope.
    for (PlayListEntry* o : {source, target})
        FreeObjectAudioChain(o);
    // TearDown leaves these two hooks alone, so they are reset here.
    extras.SaveObjectAudioEffects = nullptr;
    extras.LoadObjectAudioEffects = nullptr;
}

TEST_F(TakesAndPresets, AThumbnailIsStoredWithItsPositionAndDrawnFittedToItsShape)
{
    ArrangementBuilder b(1);
    // Twice as wide as high; the drawing check at the end relies on this shape.
    BITMAPINFOHEADER* red = AllocDib(32, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            BYTE* p = DibRowAddress(red, DibBits(red), y) + x * 3;
            // DIB pixels are stored as blue, green, red, so the third byte makes this red.
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    const auto* bytes = reinterpret_cast<const uint8_t*>(red);
    // Header and pixels are copied as one packed block, so the DIB can be freed before the picture
    // is used.
    const std::vector<uint8_t> picture(bytes, bytes + PackedDibSize(red));
    FreeDib(red);
    MoviePreviewSettings record{};
    record.pt_Position = 1234;
    record.pt_Mode = -5;
    std::snprintf(record.pt_FileName, sizeof record.pt_FileName, "clip.avi");

    const std::string path = dir / "thumb.obj";
    WriteQowaFile(path, [&](HMMIO file) {
        // Without a record nothing is written and the result is 0. The dump below confirms it, as
        // it finds one set of chunks and not two.
        EXPECT_EQ(SaveThumbnail(path.c_str(), file, b.vip, nullptr, picture), 0);
        EXPECT_EQ(SaveThumbnail(path.c_str(), file, b.vip, &record, picture), 1);
    });

    const RiffDump dump = DumpRiff(path, "QOWA");
    ASSERT_EQ(dump.Paths(), (std::vector<std::string>{"tmpd", "tmbi", "tmbd"}));
    const DumpedChunk& tmpd = dump.chunks[0];
    EXPECT_EQ(tmpd.size, 280);
    // The 48 digits are 24 bytes: the position in 4, four zero bytes, -5 as 8 bytes with the
    // lowest first, and the 8 letters of clip.avi.
    EXPECT_EQ(tmpd.hex.substr(0, 48), Hex32(1234) + "00000000" + "fbffffffffffffff" + "636c69702e617669");

    HMMIO file = OpenFile(path.c_str(), MMIO_READ, false);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> small;
    // The stored picture is 32 x 16; the reader is asked for 8 x 4 and must deliver that width.
    ASSERT_TRUE(ReadThumbnailFromFile(file, &small, 8, 4));
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(small.data())->biWidth, 8);

    // Drawn into 64 x 64: a 2:1 band across the middle, the rest untouched.
    GdiPixelBuffer pixels{};
    HBITMAP target = GdiCreateBitmap32(64, 64, &pixels);
    HDC dc = GdiCreateSurfaceDC(target, 0, 0, nullptr);
    RECT all{0, 0, 64, 64};
    // A white ground, so that rows the picture does not reach can be recognised.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(DrawFileThumbnail(path.c_str(), file, dc, 64, 64), 1);
    // Scaled by 2 the picture becomes 64 x 32 and covers rows 16 to 47. Row 32 is therefore red,
    // while rows 8 and 56 lie above and below the band.
    EXPECT_EQ(GetPixel(dc, 32, 32), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 32, 8), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 32, 56), RGB(255, 255, 255));
    // The path alone is not enough: without an open file nothing is drawn.
    EXPECT_EQ(DrawFileThumbnail(path.c_str(), nullptr, dc, 64, 64), 0);
    DeleteDC(dc);
    DeleteObject(target);
    CloseFile(file);
}

// A picture of 8 x 4 pixels of one colour in a layout, its image size left 0.
std::vector<uint8_t> OneColourPicture(DWORD compression, WORD bitCount, std::vector<uint8_t> pixel)
{
    // Rows are rounded up to whole 32-bit words. With 16 bits per pixel that is (128 + 31) / 32 =
    // 4 words, or 16 bytes.
    const int32_t row = ((8 * bitCount + 31) / 32) * 4;
    // No room is left for a colour table, so the values of an 8-bit picture have nothing to index
    // and are expected to come out as grey levels.
    std::vector<uint8_t> picture(sizeof(BITMAPINFOHEADER) + size_t(row) * 4);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(picture.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 8;
    header->biHeight = 4;
    header->biPlanes = 1;
    header->biBitCount = bitCount;
    header->biCompression = compression;
    // The pattern is repeated along the row in steps of its own length, which need not be one
    // pixel: the 4 bytes of a YUY2 pattern cover two pixels, so a 16-byte row takes four copies.
    for (int y = 0; y < 4; ++y)
        for (size_t x = 0; x + pixel.size() <= size_t(8 * bitCount / 8); x += pixel.size())
            std::copy(pixel.begin(), pixel.end(), picture.begin() + sizeof(BITMAPINFOHEADER) + y * row + x);
    return picture;
}

TEST_F(TakesAndPresets, AThumbnailOfAnyDepthIsWrittenWholeOrResizedTo24Bits)
{
    struct Case {
        const char* name;
        DWORD compression;
        WORD bitCount;
        // The bytes in file order, repeated over each row.
        std::vector<uint8_t> pixel;
        COLORREF colour; // of the resized 24-bit picture
    };
    // Two of the values traced: 1F 7C is the word 0x7C1F, with red 31, green 0 and blue 31 out of
    // 31, hence magenta. In the YUV layouts 128 is neutral colour, and luma 235 and 16 are white
    // and black, so the conversion must stretch that range to 0 to 255.
    const Case cases[] = {
        {"grey", BI_RGB, 8, {0x80}, RGB(0x80, 0x80, 0x80)},
        {"5-5-5", BI_RGB, 16, {0x1F, 0x7C}, RGB(255, 0, 255)},
        {"32-bit", BI_RGB, 32, {0x10, 0x20, 0x30, 0xFF}, RGB(0x30, 0x20, 0x10)},
        {"RGBA", mmioFOURCC('R', 'G', 'B', 'A'), 32, {0x00, 0xFF, 0x00, 0x80}, RGB(0, 255, 0)},
        {"YUY2", mmioFOURCC('Y', 'U', 'Y', '2'), 16, {235, 128, 235, 128}, RGB(255, 255, 255)},
        {"YUYV", mmioFOURCC('Y', 'U', 'Y', 'V'), 16, {16, 128, 16, 128}, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> picture = OneColourPicture(c.compression, c.bitCount, c.pixel);
        const std::string path = dir / "depth.obj";
        WriteQowaFile(path, [&](HMMIO file) {
            // The same size as the picture, so it is stored as it is; the 4 x 2 request after it
            // forces a resize and with it the conversion.
            EXPECT_EQ(WriteThumbnail(file, picture, 8, 4), 0u);
            EXPECT_EQ(WriteThumbnail(file, picture, 4, 2), 0u);
        });

        const RiffDump dump = DumpRiff(path, "QOWA");
        ASSERT_EQ(dump.Paths(), (std::vector<std::string>{"tmbi", "tmbd", "tmbi", "tmbd"}));
        EXPECT_EQ(dump.chunks[1].size, long(picture.size() - sizeof(BITMAPINFOHEADER))) << "written in its own format";
        // Digit 28 is byte 14 of the header, the bit count after size, width, height and planes.
        // 1800 is 24 with the low byte first.
        EXPECT_EQ(dump.chunks[2].hex.substr(28, 4), "1800") << "resized into 24 bits";
        // Four pixels of 3 bytes make 12 bytes, already a multiple of four, and there are two
        // rows.
        EXPECT_EQ(dump.chunks[3].size, 2 * 12L);
        // The bytes are blue, green, red, so they are taken in reverse order for RGB.
        const COLORREF colour = RGB(Byte(dump.chunks[3], 2), Byte(dump.chunks[3], 1), Byte(dump.chunks[3], 0));
        EXPECT_EQ(colour, c.colour);
        // Bytes 21 to 23 are the last pixel of the last row, which shows that the whole picture
        // was converted and not just its beginning.
        EXPECT_EQ(RGB(Byte(dump.chunks[3], 23), Byte(dump.chunks[3], 22), Byte(dump.chunks[3], 21)), c.colour);
    }
}

TEST_F(TakesAndPresets, ADiscProjectCarriesTheShownMoviesPictureAfterItsEntry)
{
    DiscProjectStandIn disc("Holiday.dvp", work);
    ArrangementBuilder movie(1);
    movie.vip->pi_AspectRatio = 16.0 / 9.0;
    // Being its own view makes this the shown movie for the duration of the save; the link is
    // taken back right afterwards.
    movie.vip->pi_View = movie.vip;
    // Static, because the callback captures nothing and may be called after this line's scope has
    // ended.
    static ProjektInfo* current = nullptr;
    current = disc.vip;
    GetDiscServices().GetCurrentDiscProject = [] { return current; };
    const std::string path = work + "/Holiday.dvp";
    ASSERT_TRUE(SaveDiscProjectFile(disc.vip, path.c_str(), 0, 0));
    movie.vip->pi_View = nullptr;

    const RiffDump dump = DumpRiff(path, "QOWA");
    const std::vector<std::string> paths = dump.Paths();
    const auto entry = std::find(paths.begin(), paths.end(), "DTIO");
    ASSERT_NE(entry, paths.end());
    // The entry and three chunks behind it must exist before the range up to entry + 4 may be
    // formed.
    ASSERT_GE(paths.end() - entry, 4);
    EXPECT_EQ(std::vector<std::string>(entry + 1, entry + 4), (std::vector<std::string>{"tmpd", "tmbi", "tmbd"}));
    const DumpedChunk* header = dump.Find("tmbi");
    ASSERT_NE(header, nullptr);
    // A width of 160 at 16:9 gives a height of 160 * 9 / 16 = 90.
    EXPECT_EQ(header->hex.substr(8, 16), Hex32(160) + Hex32(90)) << "the 16:9 movie fits the box";

    // The picture left over from saving is thrown away, so the one found after loading can only
    // come from the file. The pointer is cleared because it would otherwise refer to freed memory.
    std::free(disc.vip->pi_Thumbnail.pt_Picture);
    disc.vip->pi_Thumbnail.pt_Picture = nullptr;
    HMMIO file = OpenFile(path.c_str(), MMIO_READ, false);
    ASSERT_NE(file, nullptr);
    char answer[MAX_PATH] = {};
    EXPECT_TRUE(LoadDiscProjectFromOpenFile(path.c_str(), file, false, DISC_LOAD_MOVIES_ONLY, answer));
    CloseFile(file);
    ASSERT_NE(disc.vip->pi_Thumbnail.pt_Picture, nullptr);
    EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(disc.vip->pi_Thumbnail.pt_Picture)->biWidth, 160);
    // Loading has to finish the picture at once and must not leave it marked as still to come.
    EXPECT_FALSE(disc.vip->pi_Thumbnail.pt_Flags & THUMBNAIL_PICTURE_PENDING);
}

} // namespace
} // namespace editing
