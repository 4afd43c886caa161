#include "LoaderFixture.h"
#include "OpenDescriptors.h"
#include "model/SmallRecords.h"

#include <filesystem>

#include "import/WaveProjects.h"
#include "audio/Playback.h"
#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "audio/VPointer.h"
#include "import/FileKinds.h"
#include "model/TrackObjects.h"
#include "projectfiles/FileTypes.h"
#include "listeners/AudioEngineServices.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstdlib>

using loader::LoaderTest;

namespace {

class WaveProjects : public LoaderTest {
protected:
    ProjektInfo* Full(const std::string& path)
    {
        HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
        ProjektInfo* p = LoadHDProjektBody(file, nullptr, HDP_LOAD_SAMPLE, path.c_str(), nullptr, 0);
        mmioClose(file, 0);
        return p;
    }
    // Overview peaks against the independent computation: exact for PCM,
    // within a decoder's rounding for compressed audio.
    void ExpectPeaksMatch(ProjektInfo* p, const std::string& media, int channels, int tolerance, int skipBlocks = 0)
    {
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        ASSERT_NE(s, nullptr);
        std::vector<int> mine = OverviewValues(s);
        std::vector<int> reference = ReferencePeaks(media, channels);
        ASSERT_FALSE(mine.empty()) << media;
        if (skipBlocks == 0) {
            ASSERT_EQ(mine.size() / size_t(channels), reference.size() / size_t(channels)) << media;
        }
        // A compressed file's overview may lie later by the decoder's delay
        // (whole blocks of 128 frames); the best alignment is compared,
        // without the blocks at the edges.
        const size_t from = size_t(skipBlocks * channels);
        int worst = 1 << 30;
        for (size_t shift = 0; shift <= size_t(skipBlocks > 0 ? 40 : 0); ++shift) {
            const size_t offset = shift * size_t(channels);
            if (mine.size() < offset + from * 2 + 100)
                break;
            const size_t to = std::min(mine.size() - offset, reference.size()) - from;
            int w = 0;
            for (size_t i = from; i < to; ++i)
                w = std::max(w, std::abs(mine[i + offset] - reference[i]));
            worst = std::min(worst, w);
        }
        EXPECT_LE(worst, tolerance) << media;
        EXPECT_GT(*std::max_element(mine.begin(), mine.end()), 15000) << "the tone is loud: " << media;
    }
};

TEST_F(WaveProjects, WavOggAndMp3OpenQuicklyAndInFullWithOverviews)
{
    const std::string wav = Tone("tone.wav", 44100, 2, 1.5);
    const std::string ogg = Encode(wav, "tone.ogg", "libvorbis");
    const std::string mp3 = Encode(wav, "tone.mp3", "libmp3lame");
    struct Row {
        std::string path;
        const char* fullName;
        int tolerance, skip, sizeSlack;
    };
    // The MP3 reader keeps the encoder's delay and padding (some 1100
    // frames at each end) where ffmpeg trims them.
    const Row rows[] = {
        {wav, "tone.HDP", 0, 0, 0}, {ogg, "tone_ogg.HDP", 400, 2, 0}, {mp3, "tone_mp3.HDP", 400, 12, 3000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        ProjektInfo* full = Full(row.path);
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->pi_Kind, PROJEKT_KIND_WAVE);
        EXPECT_STREQ(full->pi_FileName, row.fullName);
        EXPECT_EQ(full->pi_Periods, 44100);
        EXPECT_NEAR(full->pi_Size, 66150, 50 + row.sizeSlack) << "1.5 s";
        EXPECT_STREQ(full->pi_SourceFileName, row.path.c_str());
        EXPECT_STREQ(full->pi_OriginalFileNameForHDP, row.path.c_str());
        SampleInfo* s = FirstEntry<SampleInfo>(&full->pi_SampleInfoList);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(full->pi_SampleInfoCount, 1) << "one sample holds both channels";
        EXPECT_EQ(s->si_Channels, 2);
        ExpectPeaksMatch(full, row.path, 2, row.tolerance, row.skip);

        const int32_t fullSize = full->pi_Size;
        CloseProjekt(full); // a second project of the same name is refused
        ProjektInfo* quick = LoadWaveProjectQuick(row.path.c_str(), false, row.path != wav, nullptr);
        ASSERT_NE(quick, nullptr);
        EXPECT_TRUE(HasExtension(quick->pi_FileName, ".PRV")) << quick->pi_FileName;
        EXPECT_EQ(quick->pi_Size, fullSize);
        EXPECT_EQ(quick->pi_Flags & 0x1030u, 0x1030u);
        EXPECT_EQ(FirstEntry<SampleInfo>(&quick->pi_SampleInfoList)->si_Overview, nullptr) << "a preview has none";
        EXPECT_EQ(LoadWaveProjectQuick(row.path.c_str(), true, row.path != wav, nullptr), quick)
            << "a loaded one is found again";
    }
    EXPECT_EQ(LoadWaveProjectQuick(mp3.c_str(), false, false, nullptr), nullptr) << "not a wave file";
}

// ffmpeg writes 24-bit and float samples under the extensible header
// (0xFFFE) with the PCM or float sub-format: they load as the plain tags 1
// and 3 do, every sample as ffmpeg decodes it. A sub-format that is neither
// is left to the readers of other codecs.
TEST_F(WaveProjects, ExtensibleWavesOfPcmAndFloatSamplesLoadAsThePlainOnes)
{
    const std::string wav = Tone("tone.wav", 44100, 2, 1.0);
    const auto header = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes(60);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        return bytes;
    };
    for (const char* codec : {"pcm_s24le", "pcm_f32le"}) {
        SCOPED_TRACE(codec);
        const std::string extensible = Encode(wav, std::string(codec) + ".wav", codec);
        const std::vector<unsigned char> bytes = header(extensible);
        ASSERT_EQ(bytes[20] | bytes[21] << 8, 0xFFFE) << "ffmpeg's extensible header";
        EXPECT_EQ(GetImportFileTypeEx(extensible.c_str(), __FILE__, __LINE__), IFK_WAVE);
        ProjektInfo* p = Full(extensible);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pi_Size, 44100);
        const std::string reference = dir / "media/reference.raw";
        loader::Run({"ffmpeg", "-v", "error", "-y", "-i", extensible, "-f", "s16le", reference});
        std::ifstream raw(reference, std::ios::binary);
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        VPointer* r = CreateFloatPointer(s, 0, VP_READ, __FILE__, __LINE__);
        ASSERT_NE(r, nullptr);
        int64_t values = 0, worst = 0, loudest = 0;
        for (int16_t v; raw.read(reinterpret_cast<char*>(&v), 2); ++values) {
            const int64_t mine = std::lround(ReadSampleAsFloat(r) * 32768.0);
            worst = std::max<int64_t>(worst, std::llabs(mine - v));
            loudest = std::max<int64_t>(loudest, std::llabs(mine));
        }
        FreeVPointer(r, __FILE__, __LINE__);
        EXPECT_EQ(values, 2 * 44100);
        EXPECT_LE(worst, 1);
        EXPECT_GT(loudest, 15000) << "the tone is loud";
        DeleteProjekt(p);
    }
    // 32-bit integers, which the samples' floats do not hold, load nothing.
    EXPECT_EQ(Full(Encode(wav, "wide.wav", "pcm_s32le")), nullptr);
    // The sub-format's first word is the tag; its base marks it standard.
    const std::string other = dir / "media/other.wav";
    std::filesystem::copy_file(Encode(wav, "float.wav", "pcm_f32le"), other);
    const std::vector<unsigned char> bytes = header(other);
    std::fstream patch(other, std::ios::binary | std::ios::in | std::ios::out);
    patch.seekp(44 + 4);
    patch.put(char(bytes[48] ^ 0x5A));
    patch.close();
    EXPECT_NE(GetImportFileTypeEx(other.c_str(), __FILE__, __LINE__), IFK_WAVE);
}

// A 244-byte file whose data chunk claims 2 GB once had its overview built
// over the claimed length; an empty pako chunk was copied from no data; a
// format of no bit depth made a negative shift; more channels than the data
// has bytes left the sample open over the claimed size.
TEST_F(WaveProjects, DamagedWaveFilesLoadWhatTheyHoldOrNothing)
{
    const std::string cut = dir / "media/cut.wav";
    std::filesystem::copy_file(tev::test::FuzzRegressionInput("wave/data-claims-2gb.wav"), cut);
    ProjektInfo* p = Full(cut);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Size, 50) << "the 200 bytes of 16-bit stereo the file holds";
    DeleteProjekt(p);

    const std::string pako = dir / "media/pako.wav";
    std::filesystem::copy_file(tev::test::FuzzRegressionInput("wave/empty-pako-chunk.wav"), pako);
    p = Full(pako);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Size, 80);
    DeleteProjekt(p);

    // 24,578 channels of one byte: not one frame in 592 bytes of data that
    // claims 4 GB; the sample was once opened over the claimed size.
    const std::string channels = dir / "media/channels.wav";
    std::filesystem::copy_file(tev::test::FuzzRegressionInput("wave/more-channels-than-data-frames.wav"), channels);
    p = Full(channels);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->si_Size, 592) << "the bytes the file holds";
    DeleteProjekt(p);

    const std::string noDepth = dir / "media/nodepth.wav";
    std::filesystem::copy_file(tev::test::FuzzRegressionInput("wave/format-of-no-bit-depth.wav"), noDepth);
    EXPECT_EQ(Full(noDepth), nullptr);
}

TEST_F(WaveProjects, OldStyleImportCountsEveryChannelAgainstTheMemoryLimit)
{
    // 2.6 MB of stereo audio: under the 2 MB limit only when one channel is
    // counted. Every channel counts, so it becomes a disk sample.
    const std::string stereo = Tone("stereo.wav", 44100, 2, 15.0);
    const std::string mono = Tone("mono.wav", 44100, 1, 15.0);
    const int descriptors = OpenDescriptors();
    ProjektInfo* m = ImportFileNameOldStyle(mono.c_str(), 0, 0, 0, nullptr, 120.0f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the file is closed after its import";
    EXPECT_TRUE(m->pi_MediaFlags & MF_MEMORY) << "1.3 MB of mono stays in memory";
    ProjektInfo* s = ImportFileNameOldStyle(stereo.c_str(), 0, 0, 0, nullptr, 120.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->pi_MediaFlags & MF_FILE);
    EXPECT_STREQ(s->pi_FileName, "stereo.HDP");
    EXPECT_EQ(GetDirectoryString(JoinPathString(s->pi_DirName, s->pi_FileName).c_str()),
              GetDirectoryString((work + "/x").c_str()));
    EXPECT_EQ(s->pi_Size, 15 * 44100);
    ExpectPeaksMatch(s, stereo, 2, 0);
    ExpectPeaksMatch(m, mono, 1, 0);
}

TEST_F(WaveProjects, LoadedSampleLookupsClipboardAndNoiseNames)
{
    const std::string wav = Tone("take.wav", 22050, 1, 0.5);
    ProjektInfo* p = Full(wav);
    ASSERT_NE(p, nullptr);
    const std::string folder = GetDirectoryString(wav.c_str());
    EXPECT_EQ(FindSampleOrProjectByName("TAKE.hdp", FIND_WAVE_PROJECTS), p);
    EXPECT_EQ(FindSampleOrProjectByName("take.HDP", FIND_ARRANGEMENTS), nullptr);
    EXPECT_EQ(FindSampleInfoByFile("take.wav", folder.c_str()), p) << "a .WAV name finds the loaded .HDP";
    EXPECT_EQ(FindSampleInfoByFile(nullptr, wav.c_str()), p) << "a full path in place of the folder";
    EXPECT_EQ(FindSampleInfoByFile("take.wav", (dir / "elsewhere").c_str()), nullptr);

    ProjektInfo* clip = CreateClipboardProject(p, 1000);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(GetClipboardProject(1), clip);
    EXPECT_EQ(clip->pi_Size, 1000);
    ProjektInfo* again = CreateClipboardProject(p, 500);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetClipboardProject(1), again) << "the old clipboard project was closed";
    EXPECT_EQ(again->pi_Size, 500);
    EXPECT_EQ(GetClipboardProject(3), nullptr);

    EXPECT_STREQ(GetNoiseSampleName(0), "NoiseSample");
    EXPECT_STREQ(GetNoiseSampleName(NOISE_SAMPLE_EXTERN), "NoiseSampleExtern");
    ProjektInfo* noise = CreateNoiseSampleInfo(p, 2000, NOISE_SAMPLE_EXTERN);
    ASSERT_NE(noise, nullptr);
    EXPECT_STREQ(noise->pi_FileName, "NoiseSampleExtern.HDP");
    EXPECT_EQ(FindExternNoiseSample(), noise);
    EXPECT_EQ(FindNoiseSample(NOISE_SAMPLE_EXTERN), noise);
    EXPECT_EQ(FindNoiseSample(0), nullptr);
}

TEST_F(WaveProjects, FileKindsOfMediaAndOfOurOwnProjectFiles)
{
    const std::string wav = Tone("k.wav", 8000, 1, 0.2);
    const std::string ogg = Encode(wav, "k.ogg", "libvorbis");
    const std::string mp3 = Encode(wav, "k.mp3", "libmp3lame");
    const std::string hdp = dir / "media/k.HDP";
    WriteSampleProject(hdp, wav, 1600, 1, 8000, nullptr);
    struct Row {
        std::string path;
        int kind;
        bool media, project, sampleData;
    };
    const Row rows[] = {
        {wav, IFK_WAVE, true, false, false},
        {ogg, IFK_OGG, true, false, false},
        {mp3, IFK_MULTI_AUDIO, true, false, false},
        {hdp, IFK_SAMPLE_PROJECT, true, false, true},
        {dir / "media/none.MVM", IFK_MISSING, false, true, false},
    };
    for (const Row& row : rows) {
        CProjectFileName name(row.path.c_str());
        EXPECT_EQ(CFileType(row.path.c_str()).m_TypeCode, row.kind) << row.path;
        EXPECT_EQ(name.IsMediaFile(), row.media) << row.path;
        EXPECT_EQ(name.IsProjectFile(), row.project) << row.path;
        EXPECT_EQ(name.IsSampleDataFile(), row.sampleData) << row.path;
    }
}

TEST_F(WaveProjects, DeletingTheFilesOfASampleProject)
{
    const std::string wav = Tone("gone.wav", 8000, 1, 0.2);
    const std::string hdp = dir / "media/gone.HDP";
    const std::string header = dir / "media/gone.H0";
    WriteSampleProject(hdp, wav, 1600, 1, 8000, nullptr);
    std::ofstream(header) << "peaks";
    EXPECT_FALSE(DeleteSampleFiles((dir / "media/none.HDP").c_str(), false, nullptr));
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "a missing file is no error to show";
    EXPECT_FALSE(DeleteSampleFiles(wav.c_str(), false, nullptr));
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::Box)[0].text.find("Non è un HD Progetto"), std::string::npos);
    EXPECT_TRUE(DeleteSampleFiles(hdp.c_str(), false, nullptr));
    EXPECT_FALSE(std::filesystem::exists(hdp));
    EXPECT_FALSE(std::filesystem::exists(header));
    EXPECT_TRUE(std::filesystem::exists(wav)) << "the media file stays";

    // A project of two samples has a header file for each.
    WriteSampleProject(hdp, wav, 1600, 1, 8000, nullptr);
    {
        std::fstream file(hdp, std::ios::binary | std::ios::in | std::ios::out);
        const int32_t two = 2;
        file.seekp(20 + 8); // the sample count in the SHDP chunk
        file.write(reinterpret_cast<const char*>(&two), 4);
    }
    const std::string second = dir / "media/gone.H1";
    std::ofstream(header) << "peaks";
    std::ofstream(second) << "peaks";
    EXPECT_TRUE(DeleteSampleFiles(hdp.c_str(), false, nullptr));
    for (const std::string& gone : {hdp, header, second})
        EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
}

// Closing a disk project takes with it the files it made itself, and only
// those: one marked to keep its files (an arrangement uses its sound) and
// one over a file that was there before leave every file in place.
TEST_F(WaveProjects, ClosingAProjectDeletesOnlyTheFilesItMade)
{
    auto made = [&](const char* name) {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_FILE | MF_WAVEFILE | MF_STEREO;
        params.nsp_Length = 1000;
        params.npp_Name = name;
        params.npp_Folder = work.c_str();
        return CreateProjekt(&params, 0);
    };
    struct Case {
        const char* name;
        void (*prepare)(ProjektInfo*);
        bool kept;
    };
    const Case cases[] = {
        {"scratch", [](ProjektInfo*) {}, false},
        {"placed", [](ProjektInfo* p) { p->pi_Flags |= PI_FLAG_KEEP_FILES; }, true},
    };
    for (const Case& c : cases) {
        ProjektInfo* p = made((std::string(c.name) + ".HDP").c_str());
        ASSERT_NE(p, nullptr) << c.name;
        c.prepare(p);
        DeleteProjekt(p);
        for (const char* extension : {".HDP", ".WAV", ".H0"})
            EXPECT_EQ(std::filesystem::exists(work + "/" + c.name + extension), c.kept) << c.name << extension;
    }

    const std::string wav = Tone("mine.wav", 8000, 1, 0.2);
    const std::string sound = tev::test::ReadFileText(wav);
    ProjektInfo* loaded = Full(wav);
    ASSERT_NE(loaded, nullptr);
    DeleteProjekt(loaded);
    EXPECT_EQ(tev::test::ReadFileText(wav), sound) << "a loaded file is never the project's own";
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

double FixedTempo(ProjektInfo*) { return 100.0; }
ProjektInfo* g_rendered = nullptr;
double g_factor = 0;
int32_t g_mode = 0, g_shift = 0;
ProjektInfo* Render(ProjektInfo*, double factor, int32_t mode, int32_t shift)
{
    g_factor = factor;
    g_mode = mode;
    g_shift = shift;
    return g_rendered;
}

TEST_F(WaveProjects, TempoMatchingToTheArrangement)
{
    ProjektInfo* shortWave = Full(Tone("short.wav", 8000, 1, 10.0));
    ProjektInfo* longWave = Full(Tone("long.wav", 8000, 1, 20.0));
    ASSERT_NE(shortWave, nullptr);
    ASSERT_NE(longWave, nullptr);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    ProjektInfo* vip = CreateProjekt(&params, 0);
    vip->pi_Flags |= 0x20; // shows pictures
    GetAudioEngineServices().GetSampleTempo = FixedTempo;
    SetTempoMatchOptions(0, 0, 0);

    shortWave->pi_SyncOffset = 5;
    shortWave->pi_AdaptionWord = 3;
    EXPECT_EQ(MatchWaveProjectTempo(vip, shortWave, 120.0f), shortWave);
    EXPECT_DOUBLE_EQ(shortWave->pi_BPMAdaptRealtime, 120.0) << "adapted in real time";
    EXPECT_DOUBLE_EQ(shortWave->pi_StretchFactor, 1.2);
    EXPECT_NEAR(shortWave->pi_BPMMultipleToVIP, 1.0, 1e-9);
    EXPECT_EQ(shortWave->pi_SyncOffset, 0.0);
    EXPECT_EQ(shortWave->pi_AdaptionWord, 0);
    EXPECT_EQ(MatchWaveProjectTempo(vip, shortWave, 100.0f), shortWave);
    EXPECT_DOUBLE_EQ(shortWave->pi_BPMAdaptRealtime, 100.0) << "the same tempo";

    g_rendered = shortWave; // stands for the stretched copy
    SetStretchedCopyRenderer(Render);
    EXPECT_EQ(MatchWaveProjectTempo(vip, longWave, 120.0f), longWave) << "long material is not stretched";
    SetTempoMatchOptions(0x80, 0, 0);
    EXPECT_EQ(MatchWaveProjectTempo(vip, longWave, 120.0f), shortWave) << "unless the option allows it";
    EXPECT_NEAR(g_factor, 100.0 / 120.0, 1e-9);
    EXPECT_EQ(MatchWaveProjectTempo(nullptr, longWave, 120.0f), longWave) << "no arrangement";
    SetTempoMatchOptions(0x80, 0x8000, 0);
    EXPECT_EQ(MatchWaveProjectTempo(vip, longWave, 120.0f), longWave) << "tempo matching off";

    // Material shot together with an object at the arrangement's sync time
    // (+1000) is rendered to that object's sync position.
    ProjektInfo* source = Full(Tone("source.wav", 8000, 1, 1.0));
    ASSERT_NE(source, nullptr);
    source->pi_SyncRef = 7;
    source->pi_SyncRef2 = 1;
    source->pi_SyncPos = 500;
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    o->ple_PI = source;
    o->ple_SI = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
    LockSample(o->ple_SI);
    o->ple_EndZeit = o->ple_TempEndZeit = 5000;
    InsertObjectSorted(o, FirstEntry<SampleInfo>(&vip->pi_SampleInfoList), true);
    vip->pi_SyncTime = 2000;
    ASSERT_EQ(o->ple_StartZeit, 0);
    for (int32_t at : {0, 3000, 5000}) // both ends belong to the object
        EXPECT_EQ(FindObjectWithSyncReferenceAt(vip, at), o) << at;
    EXPECT_EQ(FindObjectWithSyncReferenceAt(vip, -1), nullptr);
    EXPECT_EQ(FindObjectWithSyncReferenceAt(vip, 5001), nullptr);
    EXPECT_EQ(FindObjectWithSyncReferenceAt(source, 3000), nullptr) << "only arrangements";
    SetTempoMatchOptions(0, 0, 0);
    longWave->pi_SyncRef = 8;
    longWave->pi_SyncPos = 200;
    g_rendered = shortWave;
    EXPECT_EQ(MatchWaveProjectTempo(vip, longWave, 100.0f), shortWave);
    EXPECT_EQ(g_mode, 0x8180);
    EXPECT_EQ(g_shift, 300);
    EXPECT_DOUBLE_EQ(g_factor, 1.0);
    EXPECT_EQ(shortWave->pi_SyncRef, 7) << "the copy takes the sync fields of the object's project";
    EXPECT_EQ(shortWave->pi_SyncPos, 500);
    longWave->pi_SyncPos = 500;
    EXPECT_EQ(MatchWaveProjectTempo(vip, longWave, 100.0f), longWave) << "already in sync";
    // A short wave adapted in real time keeps the offset instead.
    shortWave->pi_SyncRef = 8;
    shortWave->pi_SyncPos = 100;
    EXPECT_EQ(MatchWaveProjectTempo(vip, shortWave, 120.0f), shortWave);
    EXPECT_EQ(shortWave->pi_SyncOffset, 400.0);
    SetTempoMatchOptions(0, 0, 0x1000000);
    shortWave->pi_SyncPos = 100;
    EXPECT_EQ(MatchWaveProjectTempo(vip, shortWave, 120.0f), shortWave);
    EXPECT_EQ(shortWave->pi_SyncOffset, 0.0) << "sync matching off";

    // A wave project removed while it plays leaves the play state.
    SetPlayingProject(longWave);
    RemoveSampleInfo(longWave);
    EXPECT_NE(GetPlayingProject(), longWave);
    SetTempoMatchOptions(0, 0, 0);
    SetStretchedCopyRenderer(nullptr);
    GetAudioEngineServices().GetSampleTempo = nullptr;
}

// The model's save of a wave project writes its header file beside its
// sound and loads back from it; a name that is the sound file's own still
// writes the header under the ".HDP" name, and a header path that names
// one of the project's media files is refused.
TEST_F(WaveProjects, SavingAWaveProjectWritesItsHeaderBesideItsSound)
{
    const std::string wav = Tone("voice.wav", 44100, 1, 0.2);
    const std::string sound = tev::test::ReadFileText(wav);
    const std::string header = dir / "media/voice.HDP";
    ProjektInfo* p = Full(wav);
    ASSERT_NE(p, nullptr);
    p->pi_Flags &= ~PI_FLAG_UNCHANGED;
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "voice.wav");
    std::snprintf(p->pi_DirName, sizeof p->pi_DirName, "%s", (dir / "media/").c_str());
    // Beat markers travel with the header; a marker flagged with bit 31 stays out.
    for (const auto& [status, position] : {std::pair{0x4u, 1000u}, std::pair{0x80000001u, 2000u}}) {
        DspMarkerEntry* m = CreateDspMarkerEntry(__FILE__, __LINE__);
        ASSERT_NE(m, nullptr);
        m->dm_Status = status;
        m->dm_Position = position;
        InsertDspMarkerSorted(p, m);
    }
    ASSERT_TRUE(SaveProjekt(p));
    EXPECT_EQ(tev::test::ReadFileText(wav), sound);
    const std::string written = tev::test::ReadFileText(header);
    ASSERT_GT(written.size(), 20u);
    EXPECT_EQ(written.substr(8, 8), "QOWASHDP");
    const int64_t frames = p->pi_Size;
    DeleteProjekt(p);

    ProjektInfo* back = nullptr;
    ClearImportFileInfoCache();
    ASSERT_EQ(
        LoadProjectEx(&back, header.c_str(), LOAD_MODE_STANDALONE, nullptr, 0, LO_UNATTENDED, -1, 120.0f, nullptr),
        S_OK);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::filesystem::path(back->pi_SourceFileName), std::filesystem::path(wav));
    EXPECT_EQ(back->pi_Size, frames);
    ASSERT_EQ(back->pi_DspMarkerCount, 1);
    const auto* marker = FirstEntry<DspMarkerEntry>(&back->pi_DspMarkerList);
    EXPECT_EQ(marker->dm_Status, 0x4u);
    EXPECT_EQ(marker->dm_Position, 1000u);

    std::snprintf(back->pi_SourceFileName, sizeof back->pi_SourceFileName, "%s", header.c_str());
    back->pi_Flags &= ~PI_FLAG_UNCHANGED;
    EXPECT_FALSE(SaveProjekt(back));
    EXPECT_EQ(tev::test::ReadFileText(header), written);
}

// A wave file loaded in full brings its extra chunks along: its name text
// and its own tempo block, appended here by an independent writer.
TEST_F(WaveProjects, AWaveLoadedInFullKeepsItsTextAndTempoBlock)
{
    const std::string wav = Tone("tagged.wav", 44100, 1, 0.5);
    const char* append = R"(
import struct, sys
path = sys.argv[1]
riff = bytearray(open(path, "rb").read())
name = b"INAM" + struct.pack("<I", 7) + b"Chorus\0" + b"\0"
riff += b"LIST" + struct.pack("<I", 4 + len(name)) + b"INFO" + name
pako = struct.pack("<iIIIiiii", 1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 98, 50000000, 4, 4).ljust(176, b"\0")
riff += b"pako" + struct.pack("<I", len(pako)) + pako
riff[4:8] = struct.pack("<I", len(riff) - 8)
open(path, "wb").write(riff)
)";
    const tev::test::CommandResult r = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c", append, wav});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ProjektInfo* p = nullptr;
    ClearImportFileInfoCache();
    ASSERT_EQ(LoadProjectEx(&p, wav.c_str(), LOAD_MODE_STANDALONE, nullptr, 0, LO_UNATTENDED, -1, 120.0f, nullptr),
              S_OK);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->pi_InfoName, nullptr);
    EXPECT_STREQ(p->pi_InfoName, "Chorus");
    EXPECT_NEAR(GetAudioEngineServices().GetSampleTempo(p), 98.5, 1e-6);
    DeleteProjekt(p);
}

} // namespace
