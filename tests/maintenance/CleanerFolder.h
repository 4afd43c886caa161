// A folder of real project files for the hard-disk cleaner's tests: movies
// that use media (two share one, one lost one), derived files beside them, a
// disc project with its image folder, orphans, foreign files, a template, a
// link that points outside, and folders named like the capture folder.
#pragma once

#include "ConfigTestFixture.h"
#include "MediaMovies.h"
#include "MovieTestSupport.h"
#include "TestSupport.h"

#include "maintenance/HardDiskCleaner.h"
#include "projectfiles/ProjectFileRecords.h"
#include "shell/WorkFolders.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace tev::test {

namespace fs = std::filesystem;

// Another process that holds a file open and locked until the test ends;
// as another user its open files are not the user's, and only its lock
// tells that the file is in use.
class FileHolder {
public:
    enum class Lock { Classic, OpenFile, None };

    explicit FileHolder(const std::string& path, bool asAnotherUser = false, Lock lock = Lock::Classic)
    {
        int toChild[2], fromChild[2];
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(fromChild), 0);
        const std::string python = PythonInterpreter();
        const std::string code =
            std::string("import fcntl,sys,os,ctypes,struct\nf=open(sys.argv[1],'rb+')\n") +
            (lock == Lock::Classic ? "fcntl.lockf(f,fcntl.LOCK_EX)\n"
             : lock == Lock::OpenFile
                 ? "fcntl.fcntl(f,fcntl.F_OFD_SETLK,struct.pack('hhqqi4x',fcntl.F_WRLCK,0,0,0,0))\n"
                 : "") +
            (asAnotherUser ? "os.setuid(65534)\nctypes.CDLL(None).prctl(4,1,0,0,0)\n" : "") +
            "print('ready',flush=True)\nsys.stdin.read()\n";
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(python.c_str(), python.c_str(), "-c", code.c_str(), path.c_str(), nullptr);
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_input = toChild[1];
        // The answer's line end may come in a write of its own: the pipe
        // stays open until the holder ends, so no write of it fails.
        m_output = fromChild[0];
        std::string answer;
        char c = 0;
        while (answer.size() < 6 && read(m_output, &c, 1) == 1)
            answer += c;
        EXPECT_EQ(answer, "ready\n");
    }
    ~FileHolder()
    {
        close(m_input);
        close(m_output);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
};

struct CleanerFixture : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        work = m_dir / "work";
        for (const char* folder :
             {"media", "projects", "export", "capture", "capture2", "temp/DVD Image My_Trip", "outside", "empty"})
            fs::create_directories(work + "/" + folder);
        SetPathSetting(kWorkFolderExport, nullptr, (work + "/export/").c_str(), 0);
        SetPathSetting(kWorkFolderCapture, nullptr, (work + "/capture").c_str(), 0);
        SetPathSetting(kWorkFolderTemp, nullptr, (work + "/temp/").c_str(), 0);
        for (const char* media :
             {"media/a.mpg", "media/b.mpg", "media/a_mpg.AVD", "media/a_mpg.H0", "media/a.PRV", "media/orphan_mpg.H0",
              "media/notes.doc", "capture/rec.avi", "capture2/kept.avi", "export/out.mp4", "export/Title.TFX",
              "export/held.mp4", "outside/target.mpg", "temp/DVD Image My_Trip/VTS_01_1.VOB"})
            WriteFileText(work + "/" + media, std::string("bytes of ") + media);
        Movie("projects/Trip.MVM", {"media/a.mpg", "media/b.mpg"});
        WriteFileText(work + "/projects/Trip_BAK.MV_", ReadFileText(work + "/projects/Trip.MVM"));
        WriteFileText(work + "/projects/Trip_BAK3.MV_", ReadFileText(work + "/projects/Trip.MVM"));
        Movie("projects/Other.MVM", {"media/b.mpg", "media/gone.mpg"});
        Movie("capture/rec.MVM", {"capture/rec.avi"});
        Movie("capture2/kept.MVM", {"capture2/kept.avi"});
        WriteFileText(work + "/projects/Trip.DIP", "[COMMON]\nMovies=1\n[Movie0]\nMoviefile=" + work +
                                                       "/projects/Trip.MVM\n[MAINMENU]\nTitle=My Trip\n");
        fs::create_symlink(work + "/outside/target.mpg", work + "/export/link.mpg");
    }
    void TearDown() override
    {
        ForgetWorkFolders();
        InstalledProgramTest::TearDown();
    }
    void Movie(const std::string& name, const std::vector<std::string>& media)
    {
        std::vector<std::string> full;
        for (const std::string& m : media)
            full.push_back(work + "/" + m);
        WriteFileText(work + "/" + name, MovieWithMedia(full));
    }
    std::string Rel(const std::string& path) const
    {
        return fs::path(path).lexically_relative(fs::canonical(work)).string();
    }
    // The offered files (relative to the work folder) and whether each is
    // checked by default.
    std::map<std::string, bool> Search(int mode, const std::vector<std::string>& chosen = {})
    {
        cleaner.SetSearchInput(&chosen, &folders, true);
        EXPECT_EQ(cleaner.StartSearch(mode), 0);
        cleaner.WaitUntilFinished();
        std::map<std::string, bool> offered;
        for (const auto& [path, entry] : cleaner.Entries())
            if (!(entry->GetFlags() & DELFILE_KEPT))
                offered[Rel(path)] = cleaner.IsCheckedByDefault(entry.get());
        return offered;
    }
    std::set<std::string> KeptProjectMedia()
    {
        std::set<std::string> media;
        for (const auto& [path, entry] : cleaner.Entries()) {
            if (!(entry->GetFlags() & DELFILE_KEPT) || !entry->GetFileName()->IsMovieFile(0))
                continue;
            for (const auto& [key, value] : FieldsOfAll(RunChecker("maintenance/project_media.py", path)))
                media.insert(Rel(fs::weakly_canonical(value).string()));
        }
        return media;
    }
    static std::vector<std::pair<std::string, std::string>> FieldsOfAll(const std::string& output)
    {
        std::vector<std::pair<std::string, std::string>> all;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("media=", 0) == 0)
                all.emplace_back("media", line.substr(6));
        return all;
    }

    std::string work;
    std::vector<std::string> folders{m_dir / "work/", m_dir / "work/export/"};
    CHardDiskCleaner cleaner;
};

} // namespace tev::test
