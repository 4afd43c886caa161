/*
 * Drives the project loader with real sound, sample project and movie files that the tests write
 * into their own folders, then checks the resulting projects, result codes and recorded messages.
 * Most loads go through LoadProjectEx, LoadProjectDefault or LoadMovieMediaFiles, with the
 * fixture's arrangement as parent where one is needed. Questions are answered from a queue in the
 * sink, which has to be filled before the load that asks; the events it records are counted
 * afterwards. Loaded media stay in the global list of SampleBase and are reused, so a test that
 * needs a fresh load deletes them first. Steps within a test build on the files, loaded projects
 * and remembered folders left by the steps before them.
 */
#include "LoaderFixture.h"

#include "projectfiles/FileChecksum.h"
#include "projectfiles/LoadFileMissing.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectFinder.h"
#include "projectfiles/ProjectReader.h"

#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/ProjectFileServices.h"
#include "ResourceIds.h"
#include "core/SpecialFolders.h"
#include "audio/RequesterServices.h"
#include "listeners/MusicServices.h"

#include <chrono>
#include <set>
#include <filesystem>

using loader::LoaderTest;
namespace fs = std::filesystem;

namespace {

class ProjectLoading : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // Remembered import folders are global. One left over from another test could let the
        // finder locate a file that this test expects to be missing.
        CImportPathMemory::Clear();
        NewProjektParams params;
        // Init comes first because the fields set below replace its defaults.
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Name = "Arrangement.MVM";
        // The parameters hold only a pointer into this string, so it has to live until
        // CreateProjekt has returned.
        std::string folder = dir / "";
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = 44100;
        vip = CreateProjekt(&params, 0);
        ASSERT_NE(vip, nullptr);
        // Differs on purpose from the 120 that Load passes, so a test can tell whether a project
        // took its tempo from the arrangement or from the argument.
        vip->pi_BPM = 100.0;
    }
    void TearDown() override
    {
        GetRequesterServices().AskFileName = nullptr;
        CImportPathMemory::Clear();
        LoaderTest::TearDown();
    }
    // Shortens LoadProjectEx for the tests, with a fixed tempo of 120 and no file type given, so
    // the loader has to work out the type. The parent is the last parameter here but the fourth
    // one there.
    HRESULT Load(const std::string& path, int mode, ProjektInfo** out, DWORD flags = 0, DWORD options = 0,
                 ProjektInfo* parent = nullptr)
    {
        // Tests replace files under the same name between loads, so file information cached by an
        // earlier load must not answer for the new content.
        ClearImportFileInfoCache();
        return LoadProjectEx(out, path.c_str(), mode, parent, flags, options, -1, 120.0f, nullptr);
    }

    // A movie project file whose LIST phys names the media files.
    void WriteMovie(const std::string& path, const std::vector<std::string>& media)
    {
        std::vector<PhysicalFileRecord> records;
        for (const std::string& m : media)
            records.push_back(MediaRecord(m));
        WriteMovieRecords(path, records);
    }
    // Builds a RIFF file of form QOWA with an SVIP header chunk followed by a LIST phys that holds
    // one file chunk per record. The order of the records gives the index that
    // GetLoadedMediaProject takes later. MMIO_CREATE empties an existing file, so a test can
    // rewrite its movie in place. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void WriteMovieRecords(const std::string& path, const std::vector<PhysicalFileRecord>& records)
    {
        HMMIO f = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
        ASSERT_NE(f, nullptr);
        MMCKINFO form{}, header{}, list{};
        form.fccType = FORM_QOWA;
        mmioCreateChunk(f, &form, MMIO_CREATERIFF);
        FileProjectInfo info;
        InitFileProjectInfoDefaults(&info, false);
        info.fileVersion = PROJECT_FILE_VERSION;
        info.sampleRate = 44100;
        // Eight tracks: opening a smaller movie adds tracks and takes an undo
        // snapshot, which closes media that no object uses (these have none).
        info.trackCount = 8;
        // The header is encoded into a buffer of the exact file size instead of being written as a
        // struct, so the struct's padding in memory does not matter.
        std::vector<uint8_t> bytes(FILE_PROJECT_INFO_SIZE);
        EncodeFileProjectInfo(info, bytes.data());
        header.ckid = CK_SVIP;
        mmioCreateChunk(f, &header, 0);
        mmioWrite(f, bytes.data(), LONG(bytes.size()));
        // Ascending from a created chunk writes its real length back into the chunk header. Each
        // chunk must therefore be closed before the next one starts at the same level.
        mmioAscend(f, &header, 0);
        list.fccType = LIST_PHYS;
        mmioCreateChunk(f, &list, MMIO_CREATELIST);
        for (const PhysicalFileRecord& r : records) {
            std::vector<uint8_t> rec(PHYSICAL_FILE_RECORD_SIZE);
            EncodePhysicalFileRecord(r, rec.data());
            // A fresh descriptor for each record, because mmio keeps the offset, size and state of
            // the open chunk in it.
            MMCKINFO ck{};
            ck.ckid = CK_FILE;
            mmioCreateChunk(f, &ck, 0);
            mmioWrite(f, rec.data(), LONG(rec.size()));
            mmioAscend(f, &ck, 0);
        }
        // The inner list is closed before the outer form, so that the form's length covers the
        // finished list.
        mmioAscend(f, &list, 0);
        mmioAscend(f, &form, 0);
        mmioClose(f, 0);
    }

    // The record of one audio file of a movie.
    static PhysicalFileRecord MediaRecord(const std::string& path)
    {
        // Zeroed first, so the fields not set here have a defined value in the file. The file and
        // source fields both name the same path, which describes a media file used directly and
        // not through a sample project.
        PhysicalFileRecord r{};
        char folder[MAX_PATH], name[MAX_PATH];
        SplitPath(path.c_str(), folder, name);
        CopyTextField(r.dirName, sizeof r.dirName, folder);
        CopyTextField(r.fileName, sizeof r.fileName, name);
        CopyTextField(r.sourceFolder, sizeof r.sourceFolder, folder);
        CopyTextField(r.sourceName, sizeof r.sourceName, name);
        r.mediaKind = 1;
        r.bpm = 120.0;
        return r;
    }

    // It is the only entry of sb_PLProjektList until a test loads a movie. The preview test relies
    // on that to show that no movie was read.
    ProjektInfo* vip = nullptr;
};

// Has to be set before the load that will open the requester, since ChooseScriptedFile only copies
// it.
std::string g_chosenPath;
// Plays a user who picks g_chosenPath. The id checks run at each call, so a load that opens the
// requester with another title or filter fails the running test.
bool ChooseScriptedFile(UINT titleId, UINT filterId, const char*, char* path, int size, bool* changed)
{
    EXPECT_EQ(titleId, 5154u);
    EXPECT_EQ(filterId, 1540u);
    std::snprintf(path, size_t(size), "%s", g_chosenPath.c_str());
    *changed = true;
    return true;
}

TEST_F(ProjectLoading, EachKindOpensAndALoadedFileIsReused)
{
    const std::string wav = Tone("clip.wav", 44100, 2, 0.5);
    const std::string ogg = Encode(wav, "clip.ogg", "libvorbis");
    const std::string mp3 = Encode(wav, "clip.mp3", "libmp3lame");
    const std::string wma = Encode(wav, "clip.wma", "wmav2");
    const std::string aiff = Encode(wav, "clip.aiff", "pcm_s16be");
    // All five sources share the stem "clip", so the expected names differ only by the source's
    // extension: clip.ogg gives clip_ogg.HDP, while the wave file gives plain clip.HDP.
    struct Row {
        std::string path;
        const char* name;
        const char* decodedWave; // the wave file the system's media decoders wrote
    };
    const Row rows[] = {{wav, "clip.HDP", nullptr},
                        {ogg, "clip_ogg.HDP", nullptr},
                        {mp3, "clip_mp3.HDP", nullptr},
                        {wma, "clip_wma.HDP", "clip_wma.WAV"},
                        {aiff, "clip_aiff.HDP", "clip_aiff.WAV"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        ProjektInfo* p = nullptr;
        // Edit mode needs a parent or a current project; without either the load returns
        // E_PROJECT_NO_PARENT, as the result code test shows.
        ASSERT_EQ(Load(row.path, LOAD_MODE_EDIT, &p, 0, 0, vip), S_OK);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pi_Kind, PROJEKT_KIND_WAVE);
        EXPECT_STREQ(p->pi_FileName, row.name);
        // Half a second at 44100 Hz is 22050 samples. The tolerance accepts 18550 to 25550.
        EXPECT_NEAR(p->pi_Size, 22050, 3500) << "MP3 keeps its encoder delay";
        EXPECT_EQ(p->RangeInfo.ri_Right, p->pi_Size) << "the editing finish marks the whole project";
        EXPECT_DOUBLE_EQ(p->pi_BPM, 100.0) << "takes the arrangement's tempo";
        if (row.decodedWave) {
            EXPECT_STREQ(p->pi_SourceFileName, row.path.c_str());
            const tev::test::CommandResult soxi = tev::test::RunCommand({"soxi", "-s", work + "/" + row.decodedWave});
            // Stops here if soxi failed, because stoll throws on text that is not a number.
            ASSERT_EQ(soxi.exitCode, 0) << soxi.output;
            EXPECT_EQ(std::stoll(soxi.output), p->pi_Size) << "the wave project plays the whole decoded sound";
        }
        ProjektInfo* again = nullptr;
        // This load uses another mode and no parent, yet it must return the same pointer: reuse
        // depends on the file, not on how it was first opened.
        EXPECT_EQ(Load(row.path, LOAD_MODE_STANDALONE, &again), S_OK);
        EXPECT_EQ(again, p) << "a loaded file is not loaded twice";
    }
    // The Ogg file was decoded into a wave file in the hard-disk work folder.
    EXPECT_TRUE(fs::exists(work + "/clip_ogg.WAV"));

    // A sample project file opens as the wave project it describes.
    const std::string hdp = dir / "media/described.HDP";
    // The length, channels and rate match the tone: 0.5 seconds at 44100 Hz in stereo. With no
    // checksum given, the names alone tie the project to its wave file.
    WriteSampleProject(hdp, wav, 22050, 2, 44100, nullptr);
    ProjektInfo* described = nullptr;
    ASSERT_EQ(Load(hdp, LOAD_MODE_STANDALONE, &described), S_OK);
    EXPECT_STREQ(described->pi_FileName, "described.HDP");
    EXPECT_EQ(described->pi_Size, 22050);
    EXPECT_STREQ(described->pi_OriginalFileNameForHDP, wav.c_str());
}

TEST_F(ProjectLoading, ResultCodesAndMessages)
{
    const std::string wav = Tone("tone.wav", 8000, 1, 0.2);
    const std::string empty = dir / "media/empty.wav";
    std::ofstream(empty).close();
    const std::string notMovie = dir / "media/fake.MVM";
    std::ofstream(notMovie) << "not a movie";
    const std::string range = dir / "media/range.xyz";
    {
        // A minimal RIFF range file written by hand: the form QOWA, then a SRAP chunk with four
        // bytes of data. The RIFF length counts all that follows it, here 4 + 4 + 4 + 4 = 16
        // bytes. The extension says nothing, so the type has to come from the content.
        std::string body = "QOWASRAP";
        uint32_t n = 4;
        body.append(reinterpret_cast<const char*>(&n), 4);
        body += "abcd";
        n = uint32_t(body.size());
        std::ofstream(range, std::ios::binary) << "RIFF" << std::string(reinterpret_cast<const char*>(&n), 4) << body;
    }
    ProjektInfo* p = nullptr;
    EXPECT_EQ(Load(dir / "media/missing.wav", LOAD_MODE_STANDALONE, &p, LF_SHOW_ERRORS), E_PROJECT_FILE_NOT_FOUND);
    EXPECT_EQ(Load(empty, LOAD_MODE_STANDALONE, &p, LF_SHOW_ERRORS), E_PROJECT_FILE_EMPTY);
    EXPECT_EQ(Load(wav, LOAD_MODE_EDIT, &p), E_PROJECT_NO_PARENT) << "no parent and no current project";
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Load(notMovie, LOAD_MODE_STANDALONE, &p, LF_SHOW_ERRORS), E_FAIL) << "the virtual road refuses it";
    // The test never creates this file, yet the answer is not "file not found": the extension
    // settles the matter first.
    EXPECT_EQ(Load(dir / "media/x.DIP", LOAD_MODE_STANDALONE, &p), E_PROJECT_NOT_LOADED) << "disc authoring";
    EXPECT_EQ(Load(range, LOAD_MODE_STANDALONE, &p), E_PROJECT_NOT_LOADED) << "a range file has no step";
    EXPECT_EQ(p, nullptr);
    std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    // Three of the failing loads above pass LF_SHOW_ERRORS: the missing, the empty and the fake
    // movie file. The boxes come in that order, and the loads without the flag add none.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].text.find("non è stato trovato"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("è vuoto"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[2].text.find("non può essere letto"), std::string::npos) << boxes[2].text;
    // The file opens: its content is what is wrong, not the drive or the user's rights.
    EXPECT_NE(boxes[2].text.find("incompleto o danneggiato"), std::string::npos) << boxes[2].text;
    EXPECT_EQ(boxes[2].text.find("protetta da scrittura"), std::string::npos) << boxes[2].text;

    // A preview load gives the audio project the preview extension.
    ASSERT_EQ(Load(wav, LOAD_MODE_STANDALONE, &p, LF_PREVIEW), S_OK);
    EXPECT_STREQ(p->pi_FileName, "tone.PRV");
    EXPECT_STREQ(GetFileNameString(p->pi_OriginalFileNameForHDP).c_str(), "tone.PRV");
    // Starts as "x", so an empty result proves that the call wrote to the buffer.
    char missing[260] = "x";
    GetLastMissingFileName(missing);
    EXPECT_STREQ(missing, "") << "each loader starts with no missing name";
}

TEST_F(ProjectLoading, TheSampleProjectOfAMediaFileIsLoadedInsteadOfIt)
{
    const std::string wav = Tone("voice.wav", 22050, 1, 0.4);
    CFileChecksum sum;
    ASSERT_EQ(sum.Compute(wav.c_str(), nullptr), S_OK);
    const std::string hdp = work + "/voice.HDP";
    // The sample project lies in the work folder, away from the media file, and stores both the
    // media's path and its checksum. Its 8820 samples are 0.4 seconds at 22050 Hz.
    WriteSampleProject(hdp, wav, 8820, 1, 22050, reinterpret_cast<const BYTE*>(sum.m_Words));
    EXPECT_EQ(CProjectFinder::IsSampleProjectOfMedia(hdp.c_str(), wav.c_str()), 1);
    char found[260] = {};
    EXPECT_EQ(CProjectFinder(wav.c_str()).FindSampleProjectOfMedia(found, 0, 0), S_OK);
    EXPECT_EQ(fs::path(found), fs::path(hdp));

    ProjektInfo* p = nullptr;
    ASSERT_EQ(Load(wav, LOAD_MODE_EDIT, &p, 0, 0, vip), S_OK);
    EXPECT_STREQ(p->pi_FileName, "voice.HDP");
    // The name alone would prove little, since a wave file loaded afresh also gets its stem plus
    // .HDP. The work folder shows that the stored sample project was taken.
    EXPECT_EQ(fs::path(p->pi_DirName), fs::path(work + "/"));

    // A changed media file no longer matches the stored checksum.
    std::ofstream(wav, std::ios::app) << "more bytes";
    WriteSampleProject(dir / "media/other.HDP", dir / "media/elsewhere.wav", 8820, 1, 22050,
                       reinterpret_cast<const BYTE*>(sum.m_Words));
    EXPECT_EQ(CProjectFinder::IsSampleProjectOfMedia((dir / "media/other.HDP").c_str(), wav.c_str()), 0)
        << "neither name matches";
}

TEST_F(ProjectLoading, AChangedMediaFileTakesItsSampleProjectOnlyWhenTheUserAgrees)
{
    const std::string wav = Tone("voice.wav", 22050, 1, 0.4);
    CFileChecksum sum;
    ASSERT_EQ(sum.Compute(wav.c_str(), nullptr), S_OK);
    // A decoy: same size, same first and last kilobyte, other samples in between.
    std::string decoyBytes = tev::test::ReadFileText(wav);
    // Leaves 2048 bytes untouched at both ends, so the wave header at the front stays valid.
    // Writing the test as i + 2048 < size, and not as size - 2048, avoids wrapping below zero for
    // a small file.
    for (size_t i = 2048; i + 2048 < decoyBytes.size(); ++i)
        decoyBytes[i] = static_cast<char>(~decoyBytes[i]);

    // One way the question can go: the queued answer (0 queues none), the load options, whether
    // the stored sample project is used in the end, and how many boxes that takes.
    struct Case {
        int answer;
        DWORD options;
        bool linked;
        size_t questions;
    };
    // Yes links the sample project after one question, No loads the media afresh after one
    // question, and an unattended load asks nothing and also loads afresh.
    for (const Case& c : {Case{IDYES, 0, true, 1}, Case{IDNO, 0, false, 1}, Case{0, LO_UNATTENDED, false, 0}}) {
        // The sample project of the original file, then the decoy in its
        // place (a load writes into both, so each case starts afresh). The
        // sample project says half the length, so a project read from it
        // tells itself apart from the media file loaded afresh.
        const std::string hdp = work + "/voice.HDP";
        WriteSampleProject(hdp, wav, 4410, 1, 22050, reinterpret_cast<const BYTE*>(sum.m_Words));
        tev::test::WriteFileText(wav, decoyBytes);
        // The checksum cannot show the change, so the file time must. Ten seconds ahead of the
        // sample project makes the order certain even where file times are coarse.
        fs::last_write_time(wav, fs::last_write_time(hdp) + std::chrono::seconds(10));
        CFileChecksum decoy;
        ASSERT_EQ(decoy.Compute(wav.c_str(), nullptr), S_OK);
        // Guards the premise: if the checksums differed, the load could turn the sample project
        // down for that reason and the case would test something else.
        ASSERT_EQ(decoy.IsEqual(sum), 1) << "the checksum cannot tell the decoy apart";

        sink.Clear();
        if (c.answer)
            sink.QueueAnswer(c.answer);
        ProjektInfo* p = nullptr;
        ASSERT_EQ(Load(wav, LOAD_MODE_EDIT, &p, 0, c.options, vip), S_OK);
        // The sample project claims 4410 samples and the media file has 8820, so the size tells
        // which of the two was read.
        EXPECT_EQ(p->pi_Size == 4410, c.linked) << "answer " << c.answer;
        EXPECT_EQ(sink.Events(UiEventKind::Box).size(), c.questions) << "answer " << c.answer;
        // Without this the next case would get the loaded project back instead of reading the
        // files. It also has to come before the sample project is rewritten, since closing a wave
        // project writes its header.
        DeleteProjekt(p);
    }
}

TEST_F(ProjectLoading, AMovieLoadsItsMediaAndAsksForAMissingOne)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.3);
    const std::string b = Tone("b.wav", 44100, 1, 0.3);
    const std::string movie = dir / "Film.MVM";
    WriteMovie(movie, {a, b});

    ProjektInfo* m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->pi_Kind, PROJEKT_KIND_VIP);
    ASSERT_NE(GetLoadedMediaProject(m, 0), nullptr);
    ASSERT_NE(GetLoadedMediaProject(m, 1), nullptr);
    EXPECT_STREQ(GetLoadedMediaProject(m, 1)->pi_FileName, "b.HDP");
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    DeleteProjekt(m);
    // Deleting the movie leaves its media projects in the global list, where the next load would
    // find and reuse them. The head of the list is fetched anew each time, because the entry just
    // handled is gone.
    for (ProjektInfo* p; (p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList));)
        DeleteProjekt(p);

    // b moved to a folder of its own: the user points to it.
    fs::create_directories(dir / "moved");
    // A folder that the finder does not search by itself, unlike the movie's own folder, so the
    // question has to come up.
    const std::string movedB = dir / "moved/b.wav";
    fs::rename(b, movedB);
    g_chosenPath = movedB;
    GetRequesterServices().AskFileName = ChooseScriptedFile;
    // The queued answer picks the directory button, which then opens the scripted requester.
    sink.QueueAnswer(IDC_FILEMISSING_DIRECTORY);
    m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(b), std::string::npos) << boxes[0].text;
    // The count names the files handled before the missing one: a.wav is done, so it reads 1 of 2.
    EXPECT_NE(boxes[0].text.find("(1 of 2 file caricati)"), std::string::npos) << boxes[0].text;
    ASSERT_NE(GetLoadedMediaProject(m, 1), nullptr);
    EXPECT_STREQ(GetLoadedMediaProject(m, 1)->pi_SourceFileName, movedB.c_str());
    char folder[260] = {};
    // The folder the user pointed to is remembered for other projects too; passing no project asks
    // for just that.
    EXPECT_EQ(CImportPathMemory::GetPathOfOtherProject(folder, nullptr), S_OK);
    EXPECT_EQ(fs::path(folder), fs::path(dir / "moved/"));
    DeleteProjekt(m);
    for (ProjektInfo* p; (p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList));)
        DeleteProjekt(p);

    // Skipping the missing file keeps the movie; the other media loads.
    sink.Clear();
    // The folder remembered in the previous step still holds b.wav. If it were kept, the finder
    // could locate the file and no question would appear.
    CImportPathMemory::Clear();
    SetAlternateImportDirectory("");
    sink.QueueAnswer(IDC_FILEMISSING_SKIP);
    m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(GetLoadedMediaProject(m, 0), nullptr);
    // A skipped file keeps its place as an empty entry, so the indexes of the other media do not
    // shift.
    EXPECT_EQ(GetLoadedMediaProject(m, 1), nullptr);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    DeleteProjekt(m);
    for (ProjektInfo* p; (p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList));)
        DeleteProjekt(p);

    // Cancel stops the movie load.
    sink.Clear();
    sink.QueueAnswer(IDC_FILEMISSING_CANCEL);
    EXPECT_EQ(LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED), nullptr);
}

// The files a load went on without are kept for the movie, whether skipped
// one by one or after "Salta tutti". Writing over the opened file asks
// first, naming them; any other target, or a movie whose files all came,
// goes on without a word, and "Avanti" is asked once.
TEST_F(ProjectLoading, SkippedFilesAreKeptUntilTheUserLetsTheOpenedFileLoseThem)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.1);
    const std::string movie = dir / "Film.MVM";
    const std::string b = dir / "gone/b.wav", c = dir / "gone/c.wav", d = dir / "gone/d.wav";
    WriteMovie(movie, {b, a, c, d});
    // The first answer skips b alone. a loads, then the question for c is answered with skip all,
    // which covers d as well: three files left out after two boxes.
    sink.QueueAnswer(IDC_FILEMISSING_SKIP);
    sink.QueueAnswer(IDC_FILEMISSING_SKIPALL);
    ProjektInfo* m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 2u);
    EXPECT_EQ(GetSkippedMediaFiles(m), (std::vector<std::string>{b, c, d}));
    // An object file inserted with all its media leaves them standing.
    std::vector<PhysicalFileRecord> present{MediaRecord(a)};
    // The path passed here is not the movie's own, so a complete load does not reset the movie's
    // list. The same call with the movie's path, further down, empties it.
    EXPECT_EQ(LoadMovieMediaFiles(m, present, (dir / "Clip.OBJ").c_str(), nullptr, 0), MediaLoad::Loaded);
    EXPECT_EQ(GetSkippedMediaFiles(m).size(), 3u);

    sink.Clear();
    EXPECT_TRUE(ConfirmSaveOverOpenedMovie(m, (dir / "Other.MVM").c_str()));
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    // Answer 0 is the refusal: the save is not confirmed and the list stays. Answer 1 below
    // confirms the save and empties the list.
    sink.QueueAnswer(0);
    EXPECT_FALSE(ConfirmSaveOverOpenedMovie(m, movie.c_str()));
    std::vector<UiEvent> asked = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find("mancavano 3 file:\n'" + b + "'"), std::string::npos) << asked[0].text;
    EXPECT_NE(asked[0].text.find(movie), std::string::npos) << asked[0].text;
    EXPECT_EQ(asked[0].type, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(GetSkippedMediaFiles(m).size(), 3u) << "kept after Annulla";
    sink.QueueAnswer(1);
    EXPECT_TRUE(ConfirmSaveOverOpenedMovie(m, movie.c_str()));
    // Nothing is queued for this second call because the list is already empty. The sink was last
    // cleared before the refusal, so the total of two is one refusal and one consent.
    EXPECT_TRUE(ConfirmSaveOverOpenedMovie(m, movie.c_str()));
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 2u);
    EXPECT_TRUE(GetSkippedMediaFiles(m).empty());

    // All files there: nothing to ask. A closed movie keeps nothing.
    WriteMovie(movie, {a});
    m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    sink.Clear();
    EXPECT_TRUE(GetSkippedMediaFiles(m).empty());
    EXPECT_TRUE(ConfirmSaveOverOpenedMovie(m, movie.c_str()));
    WriteMovie(movie, {a, b});
    sink.QueueAnswer(IDC_FILEMISSING_SKIP);
    m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetSkippedMediaFiles(m).size(), 1u);
    // The movie's file read again, all its files there: nothing is left out.
    EXPECT_EQ(LoadMovieMediaFiles(m, present, movie.c_str(), nullptr, 0), MediaLoad::Loaded);
    EXPECT_TRUE(GetSkippedMediaFiles(m).empty());
    // Fills the list again, so that closing the movie below has something to forget.
    sink.QueueAnswer(IDC_FILEMISSING_SKIP);
    std::vector<PhysicalFileRecord> missingB{MediaRecord(b)};
    EXPECT_EQ(LoadMovieMediaFiles(m, missingB, movie.c_str(), nullptr, 0), MediaLoad::Loaded);
    // The hook is a lambda without captures, so it can reach only static or global variables. The
    // value is reset at run time because a static initializer would run only once.
    static ProjektInfo* forgotten;
    forgotten = nullptr;
    GetProjectFileServices().ForgetMovieLoads = [](ProjektInfo* movie) {
        forgotten = movie;
        // The replaced service still does the real work, or else the checks after the deletion
        // would see the old list.
        ForgetMovieLoads(movie);
    };
    DeleteProjekt(m);
    EXPECT_EQ(forgotten, m) << "the closed movie's loads are forgotten";
    sink.Clear();
    EXPECT_TRUE(GetSkippedMediaFiles(m).empty());
    EXPECT_TRUE(ConfirmSaveOverOpenedMovie(m, movie.c_str()));
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());

    // A movie opened later, often at the address the closed one had, starts
    // with nothing left out.
    WriteMovie(movie, {a});
    ProjektInfo* later = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(GetSkippedMediaFiles(later).empty()) << (later == m ? "at the closed movie's address" : "");
}

// Opening a movie again while its media are loaded reuses them; the
// reader's own load flags never reach the loader unconverted.
TEST_F(ProjectLoading, AMovieOpenedTwiceSharesItsLoadedMedia)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.3);
    const std::string movie = dir / "Film.MVM";
    WriteMovie(movie, {a});
    ProjektInfo* first = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(first, nullptr);
    ProjektInfo* media = GetLoadedMediaProject(first, 0);
    ASSERT_NE(media, nullptr);
    ProjektInfo* second = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(second, nullptr);
    // Each opening gives a movie project of its own; only the media project behind the two is
    // shared.
    EXPECT_NE(second, first);
    EXPECT_EQ(GetLoadedMediaProject(second, 0), media);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

// The question's default answer is to try again; a retry that meets the same
// failure asks once more with skipping as the default, so unattended answers
// end the load with the file skipped.
TEST_F(ProjectLoading, ARetryThatFailsAgainDoesNotRepeatWithoutEnd)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.3);
    const std::string movie = dir / "Film.MVM";
    WriteMovie(movie, {a, dir / "gone/b.wav"});
    // No answer is queued, so the sink replies to each question with that question's default
    // button.
    ProjektInfo* m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(GetLoadedMediaProject(m, 0), nullptr);
    EXPECT_EQ(GetLoadedMediaProject(m, 1), nullptr);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    // The first box defaults to retry. The file is still missing, so the second box defaults to
    // ignore, which skips it and ends the loop.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].value, IDRETRY);
    EXPECT_EQ(boxes[1].value, IDIGNORE);
}

// A movie of many media files shows its loading progress over them; the
// files of synthesizers are not loaded and said so once.
TEST_F(ProjectLoading, ManyMediaFilesShowTheirProgressAndSynthesizersStayOut)
{
    std::vector<std::string> media;
    for (int i = 0; i < 6; ++i)
        media.push_back(Tone("t" + std::to_string(i) + ".wav", 44100, 1, 0.1));
    media.insert(media.begin() + 2, dir / "piano.SYN");
    // The first insertion has already moved the later entries, so the order becomes t0, t1, piano,
    // t2, organ, t3, t4, t5, with the synthesizers at 2 and 4. Neither of those files is created,
    // yet no missing-file question may appear.
    media.insert(media.begin() + 4, dir / "organ.SYN");
    const std::string movie = dir / "Film.MVM";
    WriteMovie(movie, media);
    ProjektInfo* m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    for (size_t i = 0; i < media.size(); ++i)
        EXPECT_EQ(GetLoadedMediaProject(m, i) != nullptr, i != 2 && i != 4) << i;
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Questo prodotto non supporta sintetizzatori.");

    std::vector<UiEvent> begun = sink.Events(UiEventKind::ProgressBegin);
    ASSERT_FALSE(begun.empty());
    EXPECT_EQ(begun[0].text, "Caricamento in corso...");
    // Collected as a set because only the presence of both ends matters, not how often or in what
    // order a value was reported.
    std::set<int> percents;
    for (const UiEvent& e : sink.Events(UiEventKind::ProgressPercent))
        percents.insert(e.value);
    EXPECT_TRUE(percents.count(0) && percents.count(90)) << "the files fill 0..90 percent";
    bool lastFileShown = false;
    for (const UiEvent& e : sink.Events(UiEventKind::ProgressText))
        lastFileShown = lastFileShown || e.text.find("t5.wav") != std::string::npos;
    EXPECT_TRUE(lastFileShown);

    // Five files load without the window.
    sink.Clear();
    // Keeps t0, t1, piano, t2 and organ. The entries of the file are what counts here,
    // synthesizers included: eight show the window and five do not. Other progress texts are still
    // allowed.
    media.resize(5);
    WriteMovie(movie, media);
    ASSERT_NE(LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED), nullptr);
    for (const UiEvent& e : sink.Events(UiEventKind::ProgressBegin))
        EXPECT_NE(e.text, "Caricamento in corso...");
}

// Without anybody at the screen, skipping all missing files is remembered
// by the program: later such loads skip theirs without asking, while a load
// with a user still asks.
TEST_F(ProjectLoading, AnUnattendedSkipAllHoldsForLaterUnattendedLoads)
{
    constexpr uint32_t kUnattendedMedia = 0x40000;
    // This state belongs to the whole program. It is reset here and at the end, so a remembered
    // skip all neither spoils this test nor silences a later one.
    SetUnattendedLoadState(0);
    const std::string movie = dir / "Arrangement.MVM";
    // The records go straight to the media loader, so the movie file itself need not exist. The
    // file that is present stands between two missing ones to show that skip all passes over
    // missing files only.
    std::vector<PhysicalFileRecord> records = {
        MediaRecord(dir / "gone/b.wav"), MediaRecord(Tone("a.wav", 44100, 1, 0.1)), MediaRecord(dir / "gone/c.wav")};
    sink.QueueAnswer(IDC_FILEMISSING_SKIPALL);
    EXPECT_EQ(LoadMovieMediaFiles(vip, records, movie.c_str(), nullptr, kUnattendedMedia), MediaLoad::Loaded)
        << "a file skipped by skip all does not fail the movie";
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(GetUnattendedLoadState(), UNATTENDED_SKIP_ALL_MISSING);
    EXPECT_NE(GetLoadedMediaProject(vip, 1), nullptr);

    EXPECT_EQ(LoadMovieMediaFiles(vip, records, movie.c_str(), nullptr, kUnattendedMedia), MediaLoad::Loaded);
    // The sink is not cleared in this test, so the counts add up. An unchanged 1 means that the
    // second load asked nothing.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "not asked again";
    EXPECT_EQ(GetLoadedMediaProject(vip, 0), nullptr);

    // Two answers, one for each missing file. The remembered skip all is still set at this point,
    // but a load without the unattended flag must not follow it.
    sink.QueueAnswer(IDC_FILEMISSING_SKIP);
    sink.QueueAnswer(IDC_FILEMISSING_SKIP);
    EXPECT_EQ(LoadMovieMediaFiles(vip, records, movie.c_str(), nullptr, 0), MediaLoad::Loaded);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 3u) << "a load with a user asks";
    SetUnattendedLoadState(0);
}

TEST_F(ProjectLoading, TheFinderFindsMovedMediaWithoutAsking)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.3);
    const std::string movie = dir / "Film.MVM";
    WriteMovie(movie, {a});
    // The media moved beside the movie project.
    const std::string beside = dir / "a.wav";
    fs::rename(a, beside);
    ProjektInfo* m = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(GetLoadedMediaProject(m, 0), nullptr);
    EXPECT_STREQ(GetLoadedMediaProject(m, 0)->pi_SourceFileName, beside.c_str());
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());

    // The old relative folders re-created below the reference folder.
    fs::create_directories(dir / "backup/media");
    const std::string copy = dir / "backup/media/a.wav";
    fs::copy_file(beside, copy);
    char found[260] = {};
    const std::string ref = dir / "backup/Film.MVM";
    // The finder tries the trailing folders of the old path below the reference file's folder.
    // From old/media/a.wav and backup/Film.MVM it arrives at backup/media/a.wav, keeping "media"
    // and dropping "old".
    EXPECT_EQ(CProjectFinder((dir / "old/media/a.wav").c_str(), ref.c_str()).FindByRelativeFolders(found), S_OK);
    EXPECT_EQ(fs::path(found), fs::path(copy));
    // A folder remembered for the project.
    CImportPathMemory::AddPath((dir / "backup/media").c_str(), m);
    DWORD flags = 0;
    // The recorded folder "gone" does not exist, so the file can be found only through the folder
    // remembered for this movie. The next check shows that such a folder is no help when the name
    // is not in it.
    EXPECT_EQ(CProjectFinder((dir / "gone/a.wav").c_str()).FindProjectFile(found, &flags, 0, m), S_OK);
    EXPECT_EQ(fs::path(found), fs::path(copy));
    EXPECT_EQ(CProjectFinder((dir / "gone/zzz.wav").c_str()).FindProjectFile(found, &flags, 0, m),
              E_PROJECT_NOT_LOADED);
}

TEST_F(ProjectLoading, SurroundSampleProjectsLoadInThreeParts)
{
    // Three stereo parts, Music_01 to Music_03, each of 1600 samples: 0.2 seconds at 8000 Hz.
    for (int i = 1; i <= 3; ++i) {
        const std::string part = "Music_0" + std::to_string(i);
        const std::string wav = Tone(part + ".wav", 8000, 2, 0.2);
        WriteSampleProject(dir / ("media/" + part + ".HDP"), wav, 1600, 2, 8000, nullptr);
    }
    // The caller states the type here, which makes the loader treat the name as a set of parts.
    // Music.HDP itself is never written; only its three parts exist.
    CFileType surround;
    surround.m_TypeCode = IFK_SAMPLE_PROJECT;
    surround.m_Surround = 1;
    ProjektInfo* p = nullptr;
    const std::string music = dir / "media/Music.HDP";
    ASSERT_EQ(LoadProjectEx(&p, music.c_str(), LOAD_MODE_STANDALONE, nullptr, 0, 0, -1, 120.0f, &surround), S_OK);
    EXPECT_STREQ(p->pi_FileName, "Music_03.HDP") << "the last part's project";
    EXPECT_EQ(SampleBase->sb_ProjektCount, 3);
    EXPECT_STREQ(p->pi_SourceFileName, music.c_str()) << "the parts point at the file that was loaded";

    // A part's name loads the whole set; load mode 3 refuses surround.
    for (ProjektInfo* q; (q = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList));)
        DeleteProjekt(q);
    const std::string second = dir / "media/Music_02.HDP";
    ASSERT_EQ(LoadProjectEx(&p, second.c_str(), LOAD_MODE_EDIT, vip, 0, 0, -1, 120.0f, &surround), S_OK);
    // Asking for part 2 still ends with part 3, so the set is worked out from the common name and
    // not counted on from the part given.
    EXPECT_STREQ(p->pi_FileName, "Music_03.HDP");
    // The parts are loaded at this point. LF_NO_REUSE keeps them from satisfying the request, so
    // the refusal comes from the load mode.
    EXPECT_EQ(LoadProjectEx(&p, second.c_str(), LOAD_MODE_AUXILIARY, vip, LF_NO_REUSE, 0, -1, 120.0f, &surround),
              E_PROJECT_NOT_LOADED);
    // Closing a wave project writes its header, so the part goes after.
    for (ProjektInfo* q; (q = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList));)
        DeleteProjekt(q);
    fs::remove(dir / "media/Music_03.HDP");
    EXPECT_EQ(LoadProjectEx(&p, music.c_str(), LOAD_MODE_STANDALONE, nullptr, 0, 0, -1, 120.0f, &surround),
              E_PROJECT_NOT_LOADED)
        << "a missing part fails the load";
}

TEST_F(ProjectLoading, DerivedMediaNamesAndConversions)
{
    char out[260];
    // The source's folder gives way to the work folder, and its extension moves into the name in
    // lower case: "/A/Song.OGG" becomes Song_ogg.HDP there.
    ComposeProjectFileName(out, "/A/Song.OGG", 1, 0);
    EXPECT_EQ(std::string(out), work + "/Song_ogg.HDP");
    std::ofstream(work + "/Song_ogg.HDP").close();
    ComposeProjectFileName(out, "/A/Song.OGG", 1, 0);
    EXPECT_EQ(std::string(out), work + "/Song_ogg_001.HDP") << "the plain name is taken";
    // Unlike the project name above, the wave name keeps the source's folder.
    MakeWaveNameForMedia(out, "/A/Song.OGG");
    EXPECT_STREQ(out, "/A/Song_ogg.WAV");

    const std::string target = dir / "media/out.WAV";
    // The source has to be opened before the target is created, or a failed conversion would leave
    // an empty wave file behind.
    EXPECT_EQ(ConvertSourceToWave(target.c_str(), (dir / "media/none.ogg").c_str()), MMIOERR_FILENOTFOUND);
    EXPECT_FALSE(fs::exists(target)) << "the target is not touched";
    const std::string ogg = Encode(Tone("src.wav", 22050, 1, 0.3), "src.ogg", "libvorbis");
    ASSERT_EQ(ConvertSourceToWave(target.c_str(), ogg.c_str()), MMSYSERR_NOERROR);
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-r", target}).output, "22050\n");
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-b", target}).output, "16\n");
    // 0.3 seconds at 22050 Hz is 6615 samples, so the conversion neither resamples nor cuts the
    // sound.
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-s", target}).output, "6615\n");
}

TEST_F(ProjectLoading, WhichSampleProjectBelongsToAMediaFile)
{
    const std::string media = Tone("m.wav", 8000, 1, 0.2);
    const std::string other = Tone("o.wav", 8000, 1, 0.3);
    CFileChecksum mediaSum, otherSum;
    ASSERT_EQ(mediaSum.Compute(media.c_str(), nullptr), S_OK);
    ASSERT_EQ(otherSum.Compute(other.c_str(), nullptr), S_OK);
    const BYTE* good = reinterpret_cast<const BYTE*>(mediaSum.m_Words);
    const BYTE* bad = reinterpret_cast<const BYTE*>(otherSum.m_Words);
    // Writes a sample project by hand and returns whether the finder ties it to the media file.
    // Each call replaces the file, and a null checksum leaves its chunk out, so a case differs
    // from the others only in its arguments.
    auto write = [&](const std::string& path, const std::string& source, const std::string& original, const BYTE* mcso,
                     const BYTE* mcao) {
        // The original name goes to offset 300 and the source name to 560, so the original has 260
        // bytes including its end. The zero fill terminates both strings.
        std::vector<BYTE> h(824, 0);
        std::memcpy(&h[300], original.c_str(), original.size());
        std::memcpy(&h[560], source.c_str(), source.size());
        std::string body = "QOWA";
        // Appends the id, the length and the data. RIFF pads chunks of odd length, but the lengths
        // used here, 824 and 16, are even.
        auto chunk = [&](const char* id, const void* data, uint32_t n) {
            body.append(id, 4);
            body.append(reinterpret_cast<const char*>(&n), 4);
            body.append(static_cast<const char*>(data), n);
        };
        chunk("SHDP", h.data(), 824);
        if (mcso)
            chunk("mcso", mcso, 16);
        if (mcao)
            chunk("mcao", mcao, 16);
        // The RIFF length covers the form type and all chunks: 4 + 8 + 824 = 836 bytes without
        // checksums, and 24 more for each checksum chunk.
        uint32_t n = uint32_t(body.size());
        std::ofstream(path, std::ios::binary) << "RIFF" << std::string(reinterpret_cast<const char*>(&n), 4) << body;
        return CProjectFinder::IsSampleProjectOfMedia(path.c_str(), media.c_str());
    };
    const std::string hdp = dir / "media/s.HDP";
    // The name that matches decides which checksum counts. A matching source name is checked
    // against mcso, and a matching original name against mcao with mcso ignored. With no checksum
    // chunk at all, the name is enough.
    EXPECT_EQ(write(hdp, media, "", nullptr, nullptr), 1) << "names match, no checksums";
    EXPECT_EQ(write(hdp, media, "", good, nullptr), 1);
    EXPECT_EQ(write(hdp, media, "", bad, nullptr), 0) << "the media changed";
    EXPECT_EQ(write(hdp, media, "", nullptr, good), 0) << "mcao without mcso";
    EXPECT_EQ(write(hdp, other, media, bad, good), 1) << "the original name skips mcso";
    EXPECT_EQ(write(hdp, other, media, bad, bad), 0) << "mcao must agree with the original file";
    EXPECT_EQ(write(hdp, other, other, good, nullptr), 0) << "checksums alone never match";
    EXPECT_EQ(CProjectFinder::IsSampleProjectOfMedia((dir / "media/none.HDP").c_str(), media.c_str()), 0);

    // Find: the media a sample project names, moved or only its source known.
    write(hdp, media, media, nullptr, nullptr);
    char found[260] = {}, wave[260] = {};
    EXPECT_EQ(CProjectFinder(hdp.c_str()).Find(found, false, wave), S_OK);
    fs::rename(media, work + "/m.wav");
    // The original path is now empty, so the finder reports the new place in its buffer with a
    // code of its own; a caller must not take everything but S_OK as "nothing found".
    EXPECT_EQ(CProjectFinder(hdp.c_str()).Find(found, false, wave), E_FINDER_MEDIA_MOVED);
    EXPECT_EQ(fs::path(found), fs::path(work + "/m.wav")) << "found in the hard-disk work folder";
    const std::string source = dir / "media/clip.ogg";
    write(hdp, source, "", nullptr, nullptr);
    // clip.ogg does not exist either. The finder then returns the name of the source, and in the
    // third buffer the name of the wave file that belongs to it.
    EXPECT_EQ(CProjectFinder(hdp.c_str()).Find(found, false, wave), E_FINDER_SOURCE_ONLY);
    EXPECT_EQ(std::string(found), source);
    EXPECT_EQ(std::string(wave), dir / "media/clip_ogg.WAV");
}

// A saved movie names the sample project of its sound. When the sound was
// moved away, the user is asked for the sound, not told the sample project
// is damaged; pointing to the moved sound loads it.
TEST_F(ProjectLoading, AMovedSoundBehindItsSampleProjectIsAskedFor)
{
    const std::string b = Tone("b.wav", 44100, 1, 0.3);
    const std::string movie = dir / "Film.MVM";
    WriteMovie(movie, {b});
    ProjektInfo* m = LoadProjectDefault(movie.c_str(), nullptr, 0, 0);
    ASSERT_NE(m, nullptr);
    ProjektInfo* media = GetLoadedMediaProject(m, 0);
    ASSERT_NE(media, nullptr);
    PhysicalFileRecord saved{};
    // The record is taken from the loaded project, so it names b.HDP where MediaRecord would have
    // named b.wav. The assertion below makes sure that this difference is really there.
    FillPhysicalFileRecord(media, 0, &saved);
    ASSERT_STREQ(saved.fileName, "b.HDP");
    DeleteProjekt(m);
    for (ProjektInfo* p; (p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList));)
        DeleteProjekt(p);
    // The sample project has to survive the deletion, since the case needs it in place while only
    // its sound is gone.
    ASSERT_TRUE(fs::exists(dir / "media/b.HDP"));
    WriteMovieRecords(movie, {saved});

    fs::create_directories(dir / "moved");
    const std::string movedB = dir / "moved/b.wav";
    fs::rename(b, movedB);
    sink.Clear();
    g_chosenPath = movedB;
    GetRequesterServices().AskFileName = ChooseScriptedFile;
    sink.QueueAnswer(IDC_FILEMISSING_DIRECTORY);
    m = LoadProjectDefault(movie.c_str(), nullptr, 0, 0);
    ASSERT_NE(m, nullptr);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    // The question must name the sound the user has to look for, not the sample project that led
    // to it.
    EXPECT_NE(boxes[0].text.find(b), std::string::npos) << boxes[0].text;
    ASSERT_NE(GetLoadedMediaProject(m, 0), nullptr);
    EXPECT_STREQ(GetLoadedMediaProject(m, 0)->pi_SourceFileName, movedB.c_str());
}

// One call of the preview service as the hook received it, kept so the path, parent and converted
// flags can be checked afterwards.
struct PreviewLoadCall {
    std::string path;
    ProjektInfo* parent;
    uint32_t readerFlags;
};
std::vector<PreviewLoadCall> g_previewLoads;
// What the hook returns. A null value plays a preview file that could not be read.
ProjektInfo* g_previewAnswer = nullptr;

// A preview project goes to the smart preview, whatever its content says,
// with the reader's flags; no preview project read is no project.
TEST_F(ProjectLoading, APreviewProjectFileIsReadByTheSmartPreview)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.3);
    const std::string movie = dir / "Film.MVM";
    WriteMovie(movie, {a});
    const std::string preview = dir / "Film.PRV";
    const std::string lower = dir / "other.prv";
    // Both copies hold a valid movie, so the content alone would send them to the movie reader.
    // The two spellings show that the extension counts whatever its case.
    fs::copy_file(movie, preview);
    fs::copy_file(movie, lower);
    // A local object is enough, since the test compares only its address. The loader has to hand
    // the hook's pointer through unchanged.
    ProjektInfo answer{};
    g_previewLoads.clear();
    g_previewAnswer = &answer;
    GetMusicServices().LoadPreviewProjectFile = [](const char* path, ProjektInfo* parent, uint32_t flags) {
        g_previewLoads.push_back({path, parent, flags});
        return g_previewAnswer;
    };
    ProjektInfo* p = nullptr;
    EXPECT_EQ(Load(preview, LOAD_MODE_STANDALONE, &p, 0, LO_MOVIE_BY_CONTENT | LO_UNATTENDED, vip), S_OK);
    EXPECT_EQ(p, &answer);
    EXPECT_EQ(Load(lower, LOAD_MODE_EDIT, &p, LF_SHOW_ERRORS | LF_NOT_WORKING_MOVIE | LF_NO_REUSE), S_OK);
    ASSERT_EQ(g_previewLoads.size(), 2u);
    EXPECT_EQ(g_previewLoads[0].path, preview);
    EXPECT_EQ(g_previewLoads[0].parent, vip);
    // The flags a movie gets: unattended, the reader asks nothing and
    // reports no damage.
    EXPECT_EQ(g_previewLoads[0].readerFlags, LOAD_UNATTENDED | LOAD_SKIP_VERSION_TEST | LOAD_CREATION_FLAG_08);
    EXPECT_EQ(g_previewLoads[1].path, lower);
    EXPECT_EQ(g_previewLoads[1].parent, nullptr);
    // None of the three loader flags given adds a reader flag here, and the load is not
    // unattended, so the direct creation flag stands alone.
    EXPECT_EQ(g_previewLoads[1].readerFlags, LOAD_DIRECT_CREATION);

    g_previewAnswer = nullptr;
    // Starts from a non-null value to show that a failed load clears the caller's pointer.
    p = &answer;
    EXPECT_EQ(Load(preview, LOAD_MODE_STANDALONE, &p, LF_SHOW_ERRORS), E_PROJECT_NOT_LOADED);
    EXPECT_EQ(p, nullptr);
    GetMusicServices().LoadPreviewProjectFile = nullptr;
    EXPECT_EQ(Load(preview, LOAD_MODE_STANDALONE, &p), E_PROJECT_NOT_LOADED) << "no smart preview";
    // Two successful reads and one that gave no project. The last load found no service installed
    // and so added no call.
    EXPECT_EQ(g_previewLoads.size(), 3u);
    EXPECT_EQ(FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList), vip) << "no movie was read besides";
    EXPECT_EQ(NextEntry(vip), nullptr);
}

} // namespace
