/*
 * Checks how file names are classified, split and turned into new names, how file content decides
 * a type or checksum, and how the dialog for a missing file reaches its result. Some questions
 * need only the text of a name, others read files the tests write into the fixture's folder. The
 * path memory, the filter's use count and the requester hook are shared beyond one object, so the
 * tests give them back at their end. In the dialog test, queued answers press the buttons and the
 * requester function records the path it is offered.
 */
#include "LoaderFixture.h"

#include "projectfiles/FileChecksum.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/LoadFileMissing.h"

#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "ResourceIds.h"
#include "audio/RequesterServices.h"

#include <cstring>
#include <utility>
#include <vector>

using loader::LoaderTest;

namespace {

class FileNames : public LoaderTest {};

// Requester reports what it was offered and takes its answer through these globals, so a test has
// to set the count and the answer before it relies on them.
std::string g_proposal;
int g_requesterCalls = 0;
bool g_requesterAnswer = false;
bool Requester(UINT, UINT, const char* proposal, char* path, int size, bool*)
{
    ++g_requesterCalls;
    g_proposal = proposal;
    // The 300 characters are longer than a path buffer on purpose: with a size of 260, snprintf
    // keeps 259 and the closing zero. A refusal leaves the path untouched.
    if (g_requesterAnswer)
        std::snprintf(path, size_t(size), "%s", std::string(300, 'x').c_str());
    return g_requesterAnswer;
}

} // namespace

TEST_F(FileNames, ExtensionQuestions)
{
    struct Row {
        const char* path;
        bool movie, project, effect, videoFx, media, title, sampleData;
    };
    // The flags follow the order of the fields. The rows pin down the close cases: .MV_ counts as
    // a movie just like .MVM, .MVP is media only, .TFX is a title and media but no effect, and
    // .mid gets seven times no.
    const Row rows[] = {
        {"C:/P/A.MVM", true, true, false, false, false, false, false},
        {"C:/P/a.mvm", true, true, false, false, false, false, false},
        {"C:/P/A.MV_", true, true, false, false, false, false, false},
        {"C:/P/A.MVP", false, false, false, false, true, false, false},
        {"C:/P/x.M3D", false, false, true, true, false, false, false},
        {"C:/P/x.T3D", false, false, true, true, false, false, false},
        {"C:/P/x.vfx", false, false, true, true, false, false, false},
        {"C:/P/x.TFX", false, false, false, false, true, true, false},
        {"C:/P/x.afx", false, false, true, false, false, false, false},
        {"C:/P/x.HDP", false, false, false, false, true, false, true},
        {"C:/P/x.H0", false, false, false, false, true, false, true},
        {"C:/P/x.DIP", false, true, false, false, false, false, false},
        {"C:/P/x.alb", false, true, false, false, false, false, false},
        {"C:/P/x.mid", false, false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        CProjectFileName n(r.path);
        // With 0 the question is answered from the name; the content checks further down pass 1.
        EXPECT_EQ(n.IsMovieFile(0), r.movie) << r.path;
        EXPECT_EQ(n.IsProjectFile(), r.project) << r.path;
        EXPECT_EQ(n.IsEffectFile(), r.effect) << r.path;
        EXPECT_EQ(n.IsVideoFxFile(), r.videoFx) << r.path;
        EXPECT_EQ(n.IsMediaFile(), r.media) << r.path;
        EXPECT_EQ(n.IsTitleFile(), r.title) << r.path;
        EXPECT_EQ(n.IsSampleDataFile(), r.sampleData) << r.path;
    }
    // The question takes more than its name says: README, which has no extension, and a.P4 get a
    // yes as well.
    for (const char* yes : {"a.mp4", "a.Mpeg-4", "a.mts", "a.m4a", "README", "a.MPEG", "a.P4"})
        EXPECT_TRUE(CProjectFileName(yes).IsMp4M2tsOrAacFile()) << yes;
    EXPECT_FALSE(CProjectFileName("a.avi").IsMp4M2tsOrAacFile());

    // The single-extension questions: each answers yes for its own
    // extensions, in any case, and no for the others'.
    using Question = bool (CProjectFileName::*)() const;
    // Member pointers let each question run against the names of all the others. Ten names and
    // nine questions make 90 checks, and yes is expected only where the name stands in the
    // question's own list. A new question added here is checked against the rest without further
    // code.
    const struct {
        Question question;
        std::vector<const char*> yes;
    } questions[] = {
        {&CProjectFileName::IsOggFile, {"a.ogg"}}, {&CProjectFileName::IsAiffFile, {"a.AIF", "a.aiff"}},
        {&CProjectFileName::IsAviFile, {"a.Avi"}}, {&CProjectFileName::IsTakeFile, {"a.TAK"}},
        {&CProjectFileName::IsInfFile, {"a.inf"}}, {&CProjectFileName::IsTxtFile, {"a.TXT"}},
        {&CProjectFileName::IsSisFile, {"a.sis"}}, {&CProjectFileName::IsSynFile, {"a.SYN"}},
        {&CProjectFileName::IsVisFile, {"a.vis"}},
    };
    for (const auto& q : questions)
        for (const auto& other : questions)
            for (const char* path : other.yes)
                EXPECT_EQ((CProjectFileName(path).*q.question)(), &q == &other) << path;
    EXPECT_TRUE(CProjectFileName("a.MV_").HasTempExtension());
    EXPECT_FALSE(CProjectFileName("a.MVM").HasTempExtension());
    EXPECT_FALSE(CProjectFileName("a_").HasTempExtension()) << "no extension";

    // By content: a movie under another name, a disc project only by content.
    const std::string movie = dir / "movie.bin";
    const std::string mfi = dir / "x.MFI";
    // The explicit length 4 keeps the zero bytes of the chunk size, which a plain C string would
    // lose. The body is 4 + 4 + 4 + 4 = 16 bytes, and that is the size written after RIFF.
    const std::string body = std::string("QOWA") + "SVIP" + std::string("\x04\0\0\0", 4) + "abcd";
    for (const std::string& p : {movie, mfi}) {
        uint32_t n = uint32_t(body.size());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the questions below open it.
        std::ofstream(p, std::ios::binary) << "RIFF" << std::string(reinterpret_cast<const char*>(&n), 4) << body;
    }
    EXPECT_TRUE(CProjectFileName(movie.c_str()).IsMovieFile(1));
    EXPECT_FALSE(CProjectFileName(movie.c_str()).IsMovieFile(0));
    EXPECT_FALSE(CProjectFileName(mfi.c_str()).IsAnyDiscProjectFile()) << ".MFI only by content";
    EXPECT_TRUE(CProjectFileName(mfi.c_str()).IsDiscProjectFile(0));
}

TEST_F(FileNames, PartsAsTheSplitFunctionsGiveThem)
{
    struct Row {
        std::string path;
        const char *drive, *directory, *title, *extension;
    };
    const std::string longTitle(300, 't'), longFolder(270, 'f');
    // A null marks a part that is compared with the split functions only, because the row gives no
    // text for it. The last dot starts the extension, so clip.tar.gz has the title clip.tar; a dot
    // in a folder does not count, and .hidden is all extension.
    const Row rows[] = {
        {"C:/P/Movie.MVM", "C:", "/P/", "Movie", ".MVM"},
        {"/home/u/a.b/clip", "", "/home/u/a.b/", "clip", ""},
        {"D:clip.tar.gz", "D:", "", "clip.tar", ".gz"},
        {"C:\\P\\x/y\\Clip.mpg", "C:", "\\P\\x/y\\", "Clip", ".mpg"},
        {"/folder/", "", "/folder/", "", ""},
        {".hidden", "", "", "", ".hidden"},
        {"", "", "", "", ""},
        {"/a/" + longTitle + ".MVM", "", "/a/", nullptr, nullptr},
        {"/" + longFolder + "/x.MVM", "", nullptr, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        CProjectFileName name(row.path.c_str());
        char drive[MAX_PATH], directory[MAX_PATH], title[MAX_PATH], extension[MAX_PATH];
        // The functions get the path as the object holds it, perhaps already cut, so both sides
        // split the same text.
        SplitPathComponents(name.Path(), drive, directory, title, extension);
        char folder[MAX_PATH], file[MAX_PATH];
        SplitPath(name.Path(), folder, file);
        EXPECT_STREQ(name.Drive(), drive) << row.path;
        EXPECT_STREQ(name.Directory(), directory) << row.path;
        EXPECT_STREQ(name.Title(), title) << row.path;
        EXPECT_STREQ(name.Extension(), extension) << row.path;
        EXPECT_STREQ(name.Folder(), folder) << row.path;
        EXPECT_STREQ(name.FileName(), file) << row.path;
        for (auto [got, want] : {std::pair{name.Drive(), row.drive},
                                 {name.Directory(), row.directory},
                                 {name.Title(), row.title},
                                 {name.Extension(), row.extension}})
            if (want) {
                EXPECT_STREQ(got, want) << row.path;
            }
    }
    // Cut as the split functions cut: 255 characters a part, 259 a path.
    CProjectFileName longName(("/a/" + longTitle + ".MVM").c_str());
    // The full path would have 3 + 300 + 4 = 307 characters. Cut to 259 it keeps 256 letters of
    // the title and loses .MVM, and the title is then cut once more to 255.
    EXPECT_EQ(std::strlen(longName.Path()), 259u);
    EXPECT_EQ(std::strlen(longName.Title()), 255u);
    EXPECT_STREQ(longName.Extension(), "") << "the cut path has no dot left";
}

TEST_F(FileNames, DerivedNumberedAndIndexedNames)
{
    char out[260] = "untouched";
    CProjectFileName movie("C:/P/Movie.MVM");
    ASSERT_EQ(movie.MakeDerivedPath(out, nullptr, FOLDER_OWN, NAME_BACKUP, EXT_TEMP, nullptr), 1);
    EXPECT_STREQ(out, "C:/P/Movie_BAK.MV_");
    // Extension 0 keeps the name's own extension. The %ld stays in the result as a pattern for a
    // number, so this text is not yet a usable file name.
    movie.MakeDerivedPath(out, nullptr, FOLDER_OWN, NAME_NUMBERED_BACKUP, 0, nullptr);
    EXPECT_STREQ(out, "C:/P/Movie_BAK%ld.MVM");
    CProjectFileName clip("C:/A/Clip.MPG");
    // Of the given path only the folder D:/B/ is used. The old extension moves into the title in
    // lower case, so that Clip.MPG and a Clip with another extension get different names.
    clip.MakeDerivedPath(out, nullptr, FOLDER_GIVEN, NAME_WITH_EXTENSION, EXT_HDP, "D:/B/other.file");
    EXPECT_STREQ(out, "D:/B/Clip_mpg.HDP");
    clip.MakeDerivedPath(out, nullptr, FOLDER_HD_WORK, NAME_WITH_EXTENSION_PATTERN, EXT_HDP, nullptr);
    EXPECT_EQ(std::string(out), work + "/Clip_mpg_*.HDP");
    CProjectFileName wav("C:/A/Clip.wav");
    wav.MakeDerivedPath(out, nullptr, FOLDER_OWN, NAME_WITH_EXTENSION, EXT_WAV, nullptr);
    EXPECT_STREQ(out, "C:/A/Clip.WAV") << "a wave file keeps its title";
    std::strcpy(out, "untouched");
    // The path itself just fits: 3 + 250 + 6 = 259 characters. With _BAK it would need 263, so the
    // call returns 0 and must leave the caller's buffer alone.
    CProjectFileName longName((std::string("C:/") + std::string(250, 'd') + "/x.MVM").c_str());
    EXPECT_EQ(longName.MakeDerivedPath(out, nullptr, FOLDER_OWN, NAME_BACKUP, 0, nullptr), 0);
    EXPECT_STREQ(out, "untouched");

    // Joining with an empty name leaves a separator at the end, so file names can simply be
    // appended.
    const std::string folder = dir / "";
    std::ofstream(folder + "Clip.MVM").close();
    CProjectFileName taken((folder + "Clip.MVM").c_str());
    // The second argument is the number of parts, and it decides what counts as taken. For one
    // part the existing Clip.MVM blocks the plain name, so the first free number is 001.
    ASSERT_EQ(taken.MakeFreeNumberedPath(out, 1), 1);
    EXPECT_EQ(std::string(out), folder + "Clip_001.MVM");
    ASSERT_EQ(taken.MakeFreeNumberedPath(out, 3), 1);
    EXPECT_EQ(std::string(out), folder + "Clip.MVM") << "for three parts only Clip_01..03 count";
    std::ofstream(folder + "Clip_02.MVM").close();
    std::ofstream(folder + "Clip_001_03.MVM").close();
    ASSERT_EQ(taken.MakeFreeNumberedPath(out, 3), 1);
    EXPECT_EQ(std::string(out), folder + "Clip_002.MVM") << "a part of the plain name and of 001 exists";

    struct Index {
        const char* title;
        int suffix;
    };
    // The digits after the last underscore count even with text behind them: 1x gives 1, while xx
    // gives 0. Names with track are a case apart: track_03 and Disc1_track_03 give 0, but
    // Movie_track_03 gives 3.
    for (const Index& i : {Index{"Clip_03", 3}, Index{"track_03", 0}, Index{"Disc1_track_03", 0},
                           Index{"Movie_track_03", 3}, Index{"Clip_1x", 1}, Index{"Clip_xx", 0}, Index{"ab", 0}})
        EXPECT_EQ(CProjectFileName((std::string("C:/P/") + i.title + ".MVM").c_str()).GetIndexSuffix(), i.suffix)
            << i.title;
    // Stripping does not ask for digits: _ab goes as well as _03. An index of 0 therefore does not
    // mean that stripping leaves the name as it is.
    for (const char* name : {"C:/P/Clip_03.MVM", "C:/P/Clip_ab.MVM"}) {
        CProjectFileName n(name);
        n.StripIndexSuffix();
        EXPECT_STREQ(n.Path(), "C:/P/Clip.MVM") << name;
    }
    CProjectFileName plain("C:/P/Clip3.MVM");
    plain.StripIndexSuffix();
    EXPECT_STREQ(plain.Path(), "C:/P/Clip3.MVM");
    plain.MakeIndexedPath(out, 2, 3);
    EXPECT_STREQ(out, "C:/P/Clip3_02.MVM");
    // The name is in a single-byte Western code page, where the capital of byte E4 is C4; treating
    // it as UTF-8 or as plain ASCII would leave the letter small.
    CProjectFileName lower("C:/P/\xe4pfel.wav");
    lower.CapitalizeTitle();
    EXPECT_STREQ(lower.Title(), "\xc4pfel");
}

TEST_F(FileNames, FileTypeSurroundAndTheVideoFilter)
{
    const std::string six = dir / "six.wav";
    loader::Run({"sox", "-n", "-r", "8000", "-c", "6", "-b", "16", six, "synth", "0.1", "sine", "440"});
    CFileType t(six.c_str());
    EXPECT_EQ(t.m_TypeCode, IFK_WAVE);
    EXPECT_EQ(t.m_Surround, 1);
    EXPECT_TRUE(t.IsInTypeSet());
    // The second word carries the caller's wish about surround. 0x30000 holds both bits, and
    // 0x10000 turns surround off even for six channels; 0x20000 alone turns it on even for a mono
    // file.
    const DWORD both[2] = {0, 0x30000};
    t.GetFromFile(six.c_str(), both);
    EXPECT_EQ(t.m_Surround, 0) << "0x10000 wins";
    const DWORD on[2] = {0, 0x20000};
    CFileType mono;
    mono.GetFromFile(Tone("m.wav", 8000, 1, 0.1).c_str(), on);
    EXPECT_EQ(mono.m_Surround, 1) << "the caller decides";
    EXPECT_EQ(mono.Requery(six.c_str(), nullptr), IFK_MULTI_AUDIO) << "the next module that takes it";

    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_SampleRate = 48000;
    ProjektInfo* a = CreateProjekt(&params, 0);
    ProjektInfo* b = CreateProjekt(&params, 0);
    params.npp_SampleRate = 44100;
    ProjektInfo* c = CreateProjekt(&params, 0);
    // A refused init is not counted: null and the 44100 Hz project fail, the two projects of 48000
    // Hz succeed, so the count is 2 and exactly two releases free the filter for another rate.
    EXPECT_FALSE(CFindAviProjectFilter::init(nullptr));
    EXPECT_TRUE(CFindAviProjectFilter::init(a));
    EXPECT_TRUE(CFindAviProjectFilter::init(b)) << "another parent of the same rate";
    EXPECT_FALSE(CFindAviProjectFilter::init(c));
    EXPECT_EQ(CFindAviProjectFilter::UseCount(), 2);
    CFindAviProjectFilter::Release();
    CFindAviProjectFilter::Release();
    EXPECT_EQ(CFindAviProjectFilter::UseCount(), 0);
    EXPECT_TRUE(CFindAviProjectFilter::init(c)) << "free again";
    // The count is static, so a missing release would leave the filter bound to 44100 Hz for
    // whatever runs next.
    CFindAviProjectFilter::Release();
}

TEST_F(FileNames, ChecksumsAndThePathMemory)
{
    CFileChecksum a, b;
    EXPECT_EQ(a.IsEqual(b), 1) << "two checksums never computed";
    const std::string wav = Tone("c.wav", 8000, 1, 0.5);
    EXPECT_EQ(a.Compute((dir / "none.wav").c_str(), nullptr), E_FAIL);
    // A failed computation keeps the words a new checksum starts with, which is also why two
    // checksums that were never computed compare as equal.
    EXPECT_EQ(a.m_Words[0], 0x55AA55AAu) << "left as it was";
    ASSERT_EQ(a.Compute(wav.c_str(), nullptr), S_OK);
    HMMIO f = mmioOpen(wav.c_str(), nullptr, MMIO_READ);
    ProjektInfo* p = LoadProjectDefault(wav.c_str(), nullptr, 0, 0);
    ASSERT_NE(p, nullptr);
    mmioClose(f, 0);
    ASSERT_EQ(b.Compute(wav.c_str(), p), S_OK);
    EXPECT_EQ(a.IsEqual(b), 1) << "through the project's open file the same";
    const std::string cda = dir / "Track01.cda";
    std::ofstream(cda) << "cd";
    CFileChecksum cd;
    ASSERT_EQ(cd.Compute(cda.c_str(), nullptr), S_OK);
    EXPECT_EQ(cd.m_Words[0], 1u) << "no CD device to ask";

    CImportPathMemory::Clear();
    // These addresses serve only as keys. Nothing lies behind them, so the path memory and the
    // dialog may compare such a pointer but must not follow it.
    ProjektInfo* pa = reinterpret_cast<ProjektInfo*>(0x10);
    ProjektInfo* pb = reinterpret_cast<ProjektInfo*>(0x20);
    CImportPathMemory::AddPath("/a1", pa);
    CImportPathMemory::AddPath("/b1", pb);
    CImportPathMemory::AddPath("/a2", pa);
    char folder[260];
    int32_t index = 0;
    std::vector<std::string> seen;
    // The index is the position of the walk: it starts at 0, each call moves it on, and the
    // failing call that ends the loop sets it to -1. Entries of pb are passed over.
    while (CImportPathMemory::GetNextPathOfProject(folder, &index, pa) == S_OK)
        seen.push_back(folder);
    EXPECT_EQ(seen, (std::vector<std::string>{"/a2", "/a1"})) << "newest first";
    EXPECT_EQ(index, -1);
    ASSERT_EQ(CImportPathMemory::GetPathOfOtherProject(folder, pb), S_OK);
    EXPECT_STREQ(folder, "/a2");
    // A start beyond the three stored paths fails at once and resets the index in the same way.
    index = 7;
    EXPECT_EQ(CImportPathMemory::GetNextPathOfProject(folder, &index, pa), E_FAIL);
    EXPECT_EQ(index, -1);

    // The requester starts in the newest folder of another project, and a
    // cancelled requester asks again.
    GetRequesterServices().AskFileName = Requester;
    g_requesterCalls = 0;
    g_requesterAnswer = false;
    char chosen[260] = {};
    // Both answers must be queued before the dialog runs. The first opens the requester, which
    // refuses, so the dialog shows its box again and the second answer ends it.
    sink.QueueAnswer(IDC_FILEMISSING_DIRECTORY);
    sink.QueueAnswer(IDC_FILEMISSING_SKIPALL);
    CLoadFileMissingDlg dialog(chosen, "/old/place/song.wav", 0, 3, pb, FILEMISSING_MOVIE_FILE);
    HRESULT code = 0;
    dialog.DoModalResult(&code);
    EXPECT_EQ(code, E_FILEMISSING_SKIPALL);
    EXPECT_EQ(g_requesterCalls, 1);
    // The folder is the newest one that belongs to a project other than pb, and the file name
    // comes from the missing path.
    EXPECT_EQ(g_proposal, "/a2/song.wav");
    std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u) << "asked again after the requester was cancelled";
    // The numbers are the 0 and 3 given to the constructor. The expected texts are Italian, so
    // these checks depend on the language of the loaded resources.
    EXPECT_NE(boxes[0].text.find("(0 of 3 file caricati)"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Impossibile trovare il file");

    CImportPathMemory::Clear();
    g_requesterAnswer = true;
    sink.QueueAnswer(IDC_FILEMISSING_DIRECTORY);
    CLoadFileMissingDlg pick(chosen, "/old/place/song.wav", 0, 3, pb, 0);
    pick.DoModalResult(&code);
    EXPECT_EQ(code, E_FILEMISSING_NEWPATH);
    EXPECT_EQ(g_proposal, "/old/place/song.wav") << "an empty memory starts where the file was";
    EXPECT_EQ(std::strlen(chosen), 259u) << "a long choice is cut";

    // The small layout has no cancel: its abort answer skips all.
    sink.QueueAnswer(IDABORT);
    CLoadFileMissingDlg small(chosen, "x", 1, 2, pb, FILEMISSING_SMALL | FILEMISSING_UNATTENDED_TEXT);
    small.DoModalResult(&code);
    EXPECT_EQ(code, E_FILEMISSING_SKIPALL);
    // Closing the box without a button cancels; the small layout, which has
    // no cancel, skips the file instead.
    for (int closedAnswer : {IDCANCEL, 0}) {
        // Each dialog uses up one answer, so a new one is queued before every run.
        sink.QueueAnswer(closedAnswer);
        CLoadFileMissingDlg closed(chosen, "x", 1, 2, pb, 0);
        closed.DoModalResult(&code);
        EXPECT_EQ(code, E_FILEMISSING_CANCEL) << closedAnswer;
        sink.QueueAnswer(closedAnswer);
        CLoadFileMissingDlg closedSmall(chosen, "x", 1, 2, pb, FILEMISSING_SMALL);
        closedSmall.DoModalResult(&code);
        EXPECT_EQ(code, E_FILEMISSING_SKIP) << closedAnswer;
    }
    sink.QueueAnswer(IDC_FILEMISSING_SKIP);
    CLoadFileMissingDlg skipped(chosen, "x", 1, 2, pb, 0);
    skipped.DoModalResult(&code);
    EXPECT_EQ(code, E_FILEMISSING_SKIP);
    // The hook and the path memory outlive this test; left in place, they would change what a
    // later dialog proposes.
    GetRequesterServices().AskFileName = nullptr;
    CImportPathMemory::Clear();
}
