// Helpers shared by the test suites: a private temporary folder per test and
// running an independent checker program (python, sox, ffprobe...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tev::test {

// A fresh folder below the system temp folder, removed with its contents
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

struct CommandResult {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// Runs argv[0] found on PATH with the given arguments, without a shell.
CommandResult RunCommand(const std::vector<std::string>& argv);
// True when a program of that name lies in a folder of PATH.
bool OnPath(const char* program);

// The source tree and the build folder. Only this file's object knows them,
// so every other test object is the same in every checkout and the
// compiler cache shares it between clones.
std::string SourceDir();
std::string BinaryDir();

// The python interpreter the tests run.
std::string PythonInterpreter();

// Runs a python script kept under tests/ (path relative to tests/).
CommandResult RunPythonScript(const std::string& script, const std::vector<std::string>& args);

// Runs argv on an X server of its own with a screen as Xvfb takes it
// ("800x600x24"); the server goes when the command ends.
CommandResult RunOnPrivateDisplay(const std::string& screen, const std::vector<std::string>& argv);

// A regression input of the fuzz targets (fuzz/regressions/<target>/<name>),
// as "target/name": a damaged file a reader once failed on.
std::string FuzzRegressionInput(const std::string& targetAndName);

// Points HOME and the XDG folders of this test process into `root`, so the
// per-user files a test writes never touch the real user's.
void IsolateUserFolders(const std::filesystem::path& root);

// A full disk for this process while the object lives: files cannot grow
// past `bytes` (a write beyond fails instead of raising SIGXFSZ).
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t m_before;
    void (*m_handler)(int);
};

std::string ReadFileText(const std::filesystem::path& path);
bool FileContains(const std::filesystem::path& path, const std::string& text);
// Waits for a writer thread to produce something. The limit (60 s) only
// keeps a broken writer from hanging the run; it is no speed requirement.
bool WaitUntil(const std::function<bool()>& done);
void WriteFileText(const std::filesystem::path& path, const std::string& text);
// A 24-bit BMP file whose pixel (x, y) (top-left origin) is color(x, y), a
// colour word with red in the low byte.
void WriteBmp(const std::filesystem::path& path, int w, int h, const std::function<uint32_t(int, int)>& color);

} // namespace tev::test
