/*
 * Checks which kind code and which import module a file gets, by its name, its content or both.
 * Sample files are made in a temporary folder, with sox and ffmpeg or byte by byte, and handed to
 * the import controller and to the functions around it. The controller and the file information
 * cache are reached through global functions and outlive a test, so the fixture sets up both anew;
 * a cached answer would otherwise hide a change. Message boxes go to a headless sink, where the
 * tests read which ones were raised.
 */
#include "MediaFiles.h"

#include "import/FileKinds.h"
#include "import/ImportController.h"

#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"

#include <gtest/gtest.h>

#include <fstream>

using tev::test::TempDir;

namespace {

// Puts together a RIFF file in memory: the tag, the size of all that follows, the form, then each
// chunk as id, length and data. The form and the ids must be four characters, since nothing pads
// them. The lengths are copied as they lie in memory, which suits the little-endian format on a
// little-endian machine. A form with one chunk of "abcd" has the size 4 + 8 + 4 = 16 and makes 24
// bytes.
std::string Riff(const std::string& form, const std::vector<std::pair<std::string, std::string>>& chunks)
{
    std::string body = form;
    for (const auto& [id, data] : chunks) {
        DWORD n = DWORD(data.size());
        body += id;
        body.append(reinterpret_cast<const char*>(&n), 4);
        body += data;
        // Chunks start at even offsets. Data of odd length, like the "x" under SVIP, gets a zero
        // byte that the chunk's own length leaves out but the RIFF size counts.
        if (n & 1)
            body.push_back('\0');
    }
    DWORD n = DWORD(body.size());
    return std::string("RIFF") + std::string(reinterpret_cast<const char*>(&n), 4) + body;
}

class FileKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new controller, so modules disabled or cleared by one test are back for
        // the next.
        ASSERT_NE(CreateImportController(), nullptr);
        ClearImportFileInfoCache();
    }
    void TearDown() override
    {
        DestroyImportController();
        ClearImportFileInfoCache();
    }
    // Writes the bytes unchanged, and replaces a file of the same name. Content with zero bytes
    // has to arrive as a std::string of stated length, because a plain literal would end at its
    // first zero.
    std::string Write(const std::string& name, const std::string& content)
    {
        std::string p = dir / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    TempDir dir;
    HeadlessUiSink sink;
    // Declared after the sink so that it is destroyed before it; the sink must outlive the scope
    // that refers to it.
    UiSinkScope scope{sink};
};

TEST_F(FileKinds, WhatEachFileIsAndWhichModuleClaimsIt)
{
    std::string wav = media::MakeTone(dir, "tone.wav", 8000, 1, 0.3);
    std::string ima = dir / "ima.wav";
    ASSERT_TRUE(media::Run({"sox", wav, "-e", "ima-adpcm", ima}));
    std::string ogg = dir / "song.ogg";
    ASSERT_TRUE(media::Run({"sox", wav, ogg}));
    std::string mp3 = dir / "song.mp3";
    ASSERT_TRUE(media::Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", mp3}));
    // The same MP3 bytes under an extension that no module lists: the table expects no module to
    // claim them, so content alone is not enough here.
    std::string mp3Renamed = Write("song.bin", tev::test::ReadFileText(mp3));
    std::string wma = dir / "song.wma";
    ASSERT_TRUE(media::Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "wmav2", wma}));
    std::string ac3 = dir / "song.ac3";
    // Standard AC-3 runs at 32, 44.1 or 48 kHz, so the 8000 Hz tone is resampled on the way.
    ASSERT_TRUE(media::Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-ar", "48000", "-c:a", "ac3", ac3}));
    // The opposite of the renamed MP3: the name fits and the content does not, and this file is
    // not claimed either.
    std::string fakeWma = Write("fake.WMA", "no sound in here");
    // A program stream brings its streams with its packets: one of sound
    // alone is no video for the MPEG readers, the media decoder takes it.
    std::string soundMpg = dir / "sound.mpg";
    ASSERT_TRUE(
        media::Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-ar", "48000", "-c:a", "mp2", "-f", "vob", soundMpg}));
    // Projects and transitions share the form QOWA, so the chunks inside have to tell them apart.
    std::string project = Write("movie.mvm", Riff("QOWA", {{"PROI", "abcd"}, {"SVIP", "x"}}));
    std::string transition = Write("fade.trp", Riff("QOWA", {{"trns", "abcd"}}));
    std::string audioEffect = Write("echo.afx", Riff("AUFX", {{"data", "ab"}}));
    std::string dip = Write("old.DIP", "not a project");
    std::string empty = Write("empty.wav", "");
    std::string text = Write("notes.xyz", "nothing to import here");
    std::string noExtension = Write("README", "nothing to import here");

    struct Row {
        std::string path;
        int code;
        GUID module;
    };
    // The code alone does not name the module: WMA, AC-3 and the program stream with sound alone
    // all come back as IFK_AIFF from the media decoder module. Missing and empty files have codes
    // of their own but no module, while a file that nobody recognises is IFK_NONE.
    const Row table[] = {
        {wav, IFK_WAVE, CLSID_InternalRiffImport},
        {ima, IFK_MULTI_AUDIO, CLSID_InternalMultiAudioImport},
        {ogg, IFK_OGG, CLSID_InternalOggImport},
        {mp3, IFK_MULTI_AUDIO, CLSID_InternalMultiAudioImport},
        {project, IFK_MOVIE_PROJECT, CLSID_InternalProjectImport},
        {transition, IFK_TRANSITION, CLSID_InternalProjectImport},
        {audioEffect, IFK_AUDIO_EFFECT, CLSID_InternalProjectImport},
        {dip, IFK_DIP_UNKNOWN, CLSID_InternalProjectImport},
        {empty, IFK_EMPTY, GUID_NULL},
        {dir / "missing.wav", IFK_MISSING, GUID_NULL},
        {text, IFK_NONE, GUID_NULL},
        {noExtension, IFK_NONE, GUID_NULL},
        {mp3Renamed, IFK_NONE, GUID_NULL},
        {wma, IFK_AIFF, CLSID_InternalMediaDecoderImport},
        {ac3, IFK_AIFF, CLSID_InternalMediaDecoderImport},
        {fakeWma, IFK_NONE, GUID_NULL},
        {soundMpg, IFK_AIFF, CLSID_InternalMediaDecoderImport},
    };
    for (const Row& row : table) {
        GUID module = GUID_NULL;
        EXPECT_EQ(GetImportFileInfo(row.path.c_str(), __FILE__, __LINE__, &module, 0), row.code) << row.path;
        EXPECT_EQ(GuidToString(module), GuidToString(row.module)) << row.path;
        // Emptied so that the controller's search that follows cannot be answered from what the
        // call above has kept. That search also shows that the module may be left out with a null
        // pointer.
        ClearImportFileInfoCache();
        EXPECT_EQ(GetImportController()->FindModuleForFile(row.path.c_str(), nullptr, 0), row.code) << row.path;
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "probing shows no messages for these files";

    MediaFileInfo ifi{};
    ASSERT_EQ(GetWaveFileInfo(wav.c_str(), &ifi), WaveHeaderRead::Read);
    EXPECT_EQ(ifi.ifi_FormatCode, IFK_WAVE);
    EXPECT_EQ(ifi.ifi_Bits, 16);
    EXPECT_EQ(ifi.ifi_Bytes, 2);
    EXPECT_EQ(ifi.ifi_Mode, 1);
    // 0.3 seconds at 8000 Hz are 2400 frames of one 16-bit channel, 4800 bytes; ifi_Length holds
    // bytes and not frames.
    EXPECT_EQ(ifi.ifi_Length, 4800);
    EXPECT_EQ(ifi.ifi_Rate, 8000);
    EXPECT_EQ(ifi.ifi_MediaFlags, 0x60u);
    // A header that can be read but describes another codec has its own result, so a caller can
    // tell it from a file whose header is unusable.
    EXPECT_EQ(GetWaveFileInfo(ima.c_str(), &ifi), WaveHeaderRead::OtherCodec) << "not PCM";
    EXPECT_EQ(GetWaveFileInfo(wav.c_str(), nullptr), WaveHeaderRead::Unreadable);
    // The kind is taken from the SVIP chunk even though PROI stands before it in the file.
    EXPECT_EQ(GetProjectFileChunkKind(project.c_str()), mmioFOURCC('S', 'V', 'I', 'P'));
}

TEST_F(FileKinds, NextModuleQuickModeDisabledModulesAndTheCache)
{
    std::string wav = media::MakeTone(dir, "tone.wav", 8000, 2, 0.3);
    std::string ogg = dir / "song.ogg";
    ASSERT_TRUE(media::Run({"sox", wav, ogg}));
    iFileImportController* c = GetImportController();

    // The module goes in as the place to continue from and comes out as the one found, so
    // repeating the call walks through the modules that read the file: RIFF, multi-audio, media
    // decoders, then 0 at the end.
    GUID module = CLSID_InternalRiffImport;
    EXPECT_EQ(c->FindModuleForFile(wav.c_str(), &module, FIND_MODULE_NEXT), IFK_MULTI_AUDIO)
        << "after the RIFF module the multi-audio module reads the file too";
    EXPECT_TRUE(module == CLSID_InternalMultiAudioImport);
    EXPECT_EQ(c->FindModuleForFile(wav.c_str(), &module, FIND_MODULE_NEXT), IFK_AIFF)
        << "and last the module of the system's media decoders";
    EXPECT_TRUE(module == CLSID_InternalMediaDecoderImport);
    EXPECT_EQ(c->FindModuleForFile(wav.c_str(), &module, FIND_MODULE_NEXT), 0);
    // A module that is not in the list gives no place to continue from; the answer is 0, and the
    // search does not start over.
    GUID unknown = {1, 2, 3, {4}};
    EXPECT_EQ(c->FindModuleForFile(wav.c_str(), &unknown, FIND_MODULE_NEXT), 0);

    // The quick search goes by the lists of extensions. For a WAVE file it therefore gives
    // IFK_AIFF where the full search gives IFK_WAVE, so its answer is not a dependable kind.
    EXPECT_EQ(c->FindModuleForFile(ogg.c_str(), nullptr, FIND_MODULE_QUICK), IFK_OGG);
    EXPECT_EQ(c->FindModuleForFile(wav.c_str(), nullptr, FIND_MODULE_QUICK), IFK_AIFF)
        << "only the media decoders' module names WAV in a searched list";
    EXPECT_EQ(QueryImportFileType(ogg.c_str()), IFK_OGG);

    // The cache answers the same path until another one is asked.
    EXPECT_EQ(GetImportFileType(ogg.c_str(), __FILE__, __LINE__), IFK_OGG);
    ASSERT_EQ(c->SetModuleFlags(CLSID_InternalOggImport, IMPORT_MODULE_DISABLED), S_OK);
    // Disabling the module does not touch the cached answer; whoever changes module flags has to
    // clear the cache before the change shows for the same path.
    EXPECT_EQ(GetImportFileType(ogg.c_str(), __FILE__, __LINE__), IFK_OGG);
    ClearImportFileInfoCache();
    module = GUID_NULL;
    EXPECT_EQ(GetImportFileInfoAt(ogg.c_str(), __FILE__, __LINE__, &module), 0) << "a disabled module is never chosen";
    // This query also prepares the next line, which continues from the module found here. That
    // module is remembered by the earlier call and does not come from the variable passed in,
    // which this call never sees.
    EXPECT_EQ(GetImportFileType(wav.c_str(), __FILE__, __LINE__), IFK_WAVE);
    EXPECT_EQ(GetImportFileInfoEx(wav.c_str(), __FILE__, __LINE__, &module, IFI_NEXT_MODULE), IFK_MULTI_AUDIO)
        << "flag 4 goes on after the module the last query found";
    DWORD flags = 0, caps = 0;
    EXPECT_EQ(c->GetModuleFlags(CLSID_InternalOggImport, &flags, &caps), S_OK);
    EXPECT_EQ(flags, IMPORT_MODULE_DISABLED);
    EXPECT_EQ(caps, 13u);
    EXPECT_TRUE(ImportModuleIsInAudioGroup(CLSID_InternalOggImport));
    EXPECT_FALSE(ImportModuleIsInAudioGroup(CLSID_InternalProjectImport));
    EXPECT_EQ(c->GetModuleFlags(unknown, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(c->SetModuleFlags(unknown, 0), E_FAIL);
}

// The internal modules that only recognise a kind of file: by name, by the
// MIDI header (plain or RIFF-wrapped), by the CD track form and by a
// picture's signature; a file of their extension that is not one is left.
TEST_F(FileKinds, InternalModulesRecogniseTheirFiles)
{
    // The length is given because the signature is followed by zero bytes; without it the string
    // would end after the first 8 of the 16.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct Row {
        std::string name, content;
        int code;
        GUID module;
    };
    // The title, effect and 3D kinds are accepted by extension in either case, whatever the
    // content. MIDI needs MThd or the RMID form, and a CD track needs a fmt chunk in the CDDA
    // form, which Track02 lacks. Pictures go by signature under a foreign extension too, as
    // renamed.dat shows, but not under .mpg, which is excluded.
    const Row table[] = {
        {"scene.m3d", "anything", IFK_3D_OBJECT, CLSID_InternalM3dImport},
        {"scene.S3D", "anything", IFK_3D_OBJECT, CLSID_InternalM3dImport},
        {"title.ttl", "anything", IFK_TITLE, CLSID_InternalTtlImport},
        {"title.rtf", "{\\rtf1}", IFK_TITLE, CLSID_InternalTtlImport},
        {"intro.tpt", "preset", IFK_TITLE_EFFECT, CLSID_InternalTptImport},
        {"glow.CFX", "effect", IFK_TITLE_EFFECT, CLSID_InternalTptImport},
        {"song.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14), IFK_MIDI, CLSID_InternalMidiImport},
        {"song.midi", Riff("RMID", {{"data", "MThd"}}), IFK_MIDI, CLSID_InternalMidiImport},
        {"fake.mid", "not a midi file", IFK_NONE, GUID_NULL},
        {"Track01.cda", Riff("CDDA", {{"fmt ", std::string(24, '\1')}}), IFK_CD_TRACK, CLSID_InternalCddaImport},
        {"Track02.cda", Riff("CDDA", {{"data", "x"}}), IFK_NONE, GUID_NULL},
        {"photo.png", png, IFK_PICTURE, CLSID_InternalBitmapImport},
        {"photo.jpg", "\xFF\xD8\xFF\xE0", IFK_PICTURE, CLSID_InternalBitmapImport},
        {"renamed.dat", "BM not really", IFK_PICTURE, CLSID_InternalBitmapImport},
        {"clip.mpg", "BM but excluded", IFK_NONE, GUID_NULL},
        {"sound.aiff", "FORM", IFK_AIFF, CLSID_InternalAiffImport},
        {"sound.AIF", "FORM", IFK_AIFF, CLSID_InternalAiffImport},
    };
    for (const Row& row : table) {
        const std::string path = Write(row.name, row.content);
        GUID module = GUID_NULL;
        ClearImportFileInfoCache();
        EXPECT_EQ(GetImportController()->FindModuleForFile(path.c_str(), &module, 0), row.code) << row.name;
        EXPECT_EQ(GuidToString(module), GuidToString(row.module)) << row.name;
    }
}

TEST_F(FileKinds, ControllerOperationsAndModules)
{
    iFileImportController* c = GetImportController();
    int count = 0;
    ASSERT_EQ(c->GetModuleCount(&count), S_OK);
    // Adding or removing a built-in module changes this number, and can also move the Ogg module
    // away from index 3, which is used below.
    EXPECT_EQ(count, 24);
    EXPECT_EQ(c->GetModuleCount(nullptr), E_POINTER);
    IZQVideoImportPlugIn* module = nullptr;
    // Valid indexes run from 0 to count - 1, so the count itself is already out of range.
    EXPECT_EQ(c->GetModule(count, &module, 0), E_FAIL);
    EXPECT_EQ(c->GetModule(-1, &module, 0), E_FAIL);
    EXPECT_EQ(c->GetModule(0, nullptr, 0), E_POINTER);
    ASSERT_EQ(c->GetModule(3, &module, 0), S_OK);
    ImportPlugInInfo info{};
    ASSERT_EQ(module->GetPlugInInfo(&info), S_OK);
    EXPECT_STREQ(info.ipi_ModuleName, "Internal OGG Import");
    EXPECT_STREQ(info.ipi_HandledExtensions, "OGG");
    EXPECT_EQ(info.ipi_ExcludedExtensions, nullptr);
    EXPECT_EQ(GuidToString(info.ipi_ClassId), "{86E51B68-2078-45B2-B943-AC4E973596E0}");
    // The strings in the filled record are the caller's to free, and this is the call for it, made
    // once they have been compared.
    FreeImportPlugInInfoStrings(&info);
    EXPECT_EQ(module->GetPlugInInfo(nullptr), E_POINTER);

    // The module also answers as a video stream, which is where CheckFile lives. Opening a stream
    // and fetching a frame are not implemented, because this module only recognises files. The
    // reference obtained is released once the checks are done.
    IZQVideoStream* stream = nullptr;
    ASSERT_EQ(module->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream)), S_OK);
    EXPECT_EQ(stream->InitVideoStream("x.ogg", MEDIASUBTYPE_RGB24, 0), E_NOTIMPL);
    EXPECT_EQ(stream->GetVideoFrame(2, nullptr, nullptr, nullptr, 0, 0), E_NOTIMPL);
    DWORD code = 0;
    EXPECT_EQ(stream->CheckFile("any.ogg", nullptr, &code), S_OK) << "the Ogg test goes by the name";
    EXPECT_EQ(code, 124u);
    stream->Release();
    void* none = nullptr;
    EXPECT_EQ(module->QueryInterface(IID_IZQBasicAudioReader, &none), E_NOINTERFACE);
    EXPECT_EQ(module->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    IZQVideoImportPlugIn* reader = nullptr;
    EXPECT_EQ(c->CreateReader(CLSID_InternalOggImport, nullptr, 0), E_POINTER);
    EXPECT_EQ(c->CreateReader(GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, &reader, 0), E_FAIL) << "an unknown class";
    ASSERT_EQ(c->CreateReader(CLSID_InternalOggImport, &reader, 0), S_OK);
    EXPECT_EQ(reader, module) << "without flag 2 the module instance itself";

    // Starts at a value other than the expected one, so the 0 below must have been written by the
    // call.
    DWORD flags = 99;
    ASSERT_EQ(c->GetControllerFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0u);
    // The second argument sets or clears just the bits named in the first: both are set, one is
    // cleared, and the other must remain.
    c->SetControllerFlags(IMPORT_CONTROLLER_GPU_OFF | IMPORT_CONTROLLER_GPU_FORCED, TRUE);
    c->SetControllerFlags(IMPORT_CONTROLLER_GPU_OFF, FALSE);
    c->GetControllerFlags(&flags);
    EXPECT_EQ(flags, IMPORT_CONTROLLER_GPU_FORCED);
    EXPECT_EQ(c->GetControllerFlags(nullptr), E_POINTER);
    EXPECT_EQ(c->Reserved2(0, 0, 0, 0), E_NOTIMPL);

    // With no options, a module that would have to look into the file does not count, and song.ogg
    // does not even exist here. The Ex variant settles for the extension in either case, and
    // matches by its beginning, so "wave" passes through WAV.
    EXPECT_FALSE(IsImportableFile("song.ogg")) << "every module built so far tests the content";
    EXPECT_TRUE(IsImportableFileEx("song.ogg", 0, 0));
    EXPECT_TRUE(IsImportableFileEx("Song.Mp3", 0x8, 0));
    EXPECT_TRUE(IsImportableFileEx("song.wave", 0, 0)) << "an extension that begins with an item";
    EXPECT_FALSE(IsImportableFileEx("song.txt", 0, 0));
    EXPECT_FALSE(IsImportableFileEx("song", 0, 0));
    EXPECT_FALSE(IsImportableFileEx("song.ogg", 0x10, 0));

    // Comes last because it empties the controller that all the checks above depend on.
    EXPECT_EQ(c->ClearModules(), S_OK);
    c->GetModuleCount(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(FileKinds, DamagedWaveFilesAreReportedAndNotClaimedAsWave)
{
    // Three ways to be broken: no fmt chunk, no data chunk, and a data chunk of length 0. The fmt
    // chunks are 16 bytes, PCM with one channel and the rest zero. Their rate of 0 is not what
    // gets reported, as the boxes for the last two speak of the data.
    std::string noFmt = Write("nofmt.wav", Riff("WAVE", {{"data", "abcd"}}));
    std::string noData = Write("nodata.wav",
                               Riff("WAVE", {{"fmt ", std::string("\x01\x00\x01\x00", 4) + std::string(12, '\0')}}));
    std::string emptyData = Write(
        "emptydata.wav",
        Riff("WAVE", {{"fmt ", std::string("\x01\x00\x01\x00", 4) + std::string(12, '\0')}, {"data", ""}}));
    for (const std::string& p : {noFmt, noData, emptyData}) {
        HMMIO f = mmioOpen(p.c_str(), nullptr, MMIO_READ);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(IdentifyWaveFile(f, p.c_str()), 0) << p;
        mmioClose(f, 0);
    }
    std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    // One box for each file, in the order they were checked: the wave file is damaged, it has no
    // data, it contains no sample data.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Il file wave è danneggiato");
    EXPECT_EQ(boxes[1].text, "Il file WAVE non ha dati!");
    EXPECT_EQ(boxes[2].text, "Questo file non contiene dati di campionamento!");
    HMMIO f = mmioOpen(noData.c_str(), nullptr, MMIO_READ);
    EXPECT_FALSE(HasWaveDataChunk(f));
    mmioClose(f, 0);
    f = mmioOpen(emptyData.c_str(), nullptr, MMIO_READ);
    // This function asks only whether the chunk is there, so an empty one counts although
    // IdentifyWaveFile refuses the file.
    EXPECT_TRUE(HasWaveDataChunk(f));
    mmioClose(f, 0);
}

TEST_F(FileKinds, AWaveFileAtARateNoProjectRunsAtIsDamaged)
{
    struct Case {
        uint32_t rate;
        bool wave;
        bool floats = false; // 32-bit float samples instead of 16-bit integers
    };
    // Accepted rates run from 1000 to 384000, both included, and each limit is tested with its
    // neighbour outside. 0xFFFFFFFF would be -1 if read as a signed number, and must be refused as
    // well. The last case shows that float samples at an ordinary rate pass.
    const Case cases[] = {{1, false},      {999, false},         {1000, true},       {384000, true},
                          {384001, false}, {0xFFFFFFFFu, false}, {44100, true, true}};
    for (const auto& [rate, wave, floats] : cases) {
        // Builds the 16 bytes of a fmt chunk in order: format tag (1 for integers, 3 for floats)
        // and one channel, the rate, the bytes per second, then the bytes per frame and the bits
        // per sample. At 44100 Hz in floats the bytes per second are 44100 * 4 = 176400.
        std::string fmt(floats ? "\x03\x00\x01\x00" : "\x01\x00\x01\x00", 4);
        for (uint32_t field : {rate, rate * (floats ? 4 : 2)})
            fmt.append(reinterpret_cast<const char*>(&field), 4);
        fmt += floats ? std::string("\x04\x00\x20\x00", 4) : std::string("\x02\x00\x10\x00", 4);
        const std::string path = Write("rate.wav", Riff("WAVE", {{"fmt ", fmt}, {"data", "abcd"}}));
        // Boxes from the round before would be counted below, where a refused rate must raise
        // exactly one and an accepted rate none.
        sink.Clear();
        HMMIO f = mmioOpen(path.c_str(), nullptr, MMIO_READ);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(IdentifyWaveFile(f, path.c_str()) != 0, wave) << rate;
        mmioClose(f, 0);
        const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
        ASSERT_EQ(boxes.size(), wave ? 0u : 1u) << rate;
        if (!wave) {
            EXPECT_EQ(boxes[0].text, "Il file wave è danneggiato");
        }
    }
}

} // namespace
