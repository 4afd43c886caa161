#include "import/DemuxerList.h"

#include "import/MediaDecoders.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kStampKey = "library";
constexpr const char* kCompleteKey = "complete";

// The loaded file of the container library, found among the process's
// libraries after a call into it.
std::string LoadedContainerLibrary()
{
    std::string path;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/libavformat.so"))
                *static_cast<std::string*>(found) = info->dlpi_name;
            return 0;
        },
        &path);
    return path;
}

// Path, size, change time, file number and the loader's search path: the
// same stamp means the loader finds the same library again.
std::string StampOf(const std::string& library)
{
    struct stat s {};
    if (library.empty() || stat(library.c_str(), &s) != 0)
        return {};
    const char* searched = std::getenv("LD_LIBRARY_PATH");
    std::ostringstream stamp;
    stamp << library << ' ' << s.st_size << ' ' << s.st_mtim.tv_sec << '.' << s.st_mtim.tv_nsec << ' ' << s.st_ino
          << ' ' << (searched ? searched : "");
    return stamp.str();
}

struct DemuxerAnswers {
    std::string library; // the file the answers came from
    std::map<std::string, bool> present;
    bool complete = false; // every demuxer of the library is listed: a name not listed is absent
};

// Lines of "name=0|1" after the library's path and stamp; answers of
// another stamp (or of none) are not kept.
DemuxerAnswers ReadAnswers(const std::string& path)
{
    DemuxerAnswers answers;
    std::ifstream in(path);
    std::string line, stamp;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == kStampKey) {
            stamp = value;
            answers.library = value.substr(0, value.find(' '));
        } else if (key == kCompleteKey) {
            answers.complete = value == "1";
        } else if (value == "0" || value == "1") {
            answers.present[key] = value == "1";
        }
    }
    if (stamp.empty() || StampOf(answers.library) != stamp)
        answers = {};
    return answers;
}

// Written beside and renamed over the old list: a reader sees one list whole.
bool WriteAnswers(const DemuxerAnswers& answers, const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // A file of this process's own: two programs writing at once each rename a whole list.
    const std::filesystem::path written = path.string() + "." + std::to_string(getpid()) + ".new";
    bool whole = false;
    {
        std::ofstream out(written, std::ios::trunc);
        out << kStampKey << '=' << StampOf(answers.library) << '\n';
        if (answers.complete)
            out << kCompleteKey << "=1\n";
        for (const auto& [name, present] : answers.present)
            out << name << '=' << (present ? 1 : 0) << '\n';
        whole = static_cast<bool>(out.flush());
    }
    if (whole)
        std::filesystem::rename(written, path, error);
    if (!whole || error)
        std::filesystem::remove(written, error); // a list not written whole is asked again later
    return whole && !error;
}

std::vector<std::string> NamesOf(const char* demuxers)
{
    std::vector<std::string> names;
    std::istringstream list(demuxers ? demuxers : "");
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

} // namespace

std::string DemuxerListPath()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = cache && *cache == '/' ? cache : std::string(home ? home : "/tmp") + "/.cache";
    return base + "/tev4/demuxers";
}

std::string ProgramDemuxerListPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (program.parent_path() / "demuxers").string();
}

bool WriteLibraryDemuxerList(const std::string& path)
{
    QuietLibraries();
    DemuxerAnswers answers;
    answers.complete = true;
    void* position = nullptr;
    while (const AVInputFormat* format = av_demuxer_iterate(&position))
        for (const std::string& name : NamesOf(format->name))
            answers.present[name] = true;
    answers.library = LoadedContainerLibrary();
    return !answers.library.empty() && WriteAnswers(answers, path);
}

bool DemuxersPresent(const char* demuxers)
{
    return DemuxersPresentIn(demuxers, DemuxerListPath(), ProgramDemuxerListPath());
}

bool DemuxersPresentIn(const char* demuxers, const std::string& userList, const std::string& programList)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    DemuxerAnswers answers = ReadAnswers(userList);
    // A fresh user folder starts from the list the build left beside the program.
    if (answers.present.empty())
        answers = ReadAnswers(programList);
    std::map<std::string, bool> asked;
    bool present = true;
    for (const std::string& name : NamesOf(demuxers)) {
        auto known = answers.present.find(name);
        if (known == answers.present.end() && answers.complete) {
            present = false;
            continue;
        }
        if (known == answers.present.end()) {
            QuietLibraries();
            known = answers.present.emplace(name, av_find_input_format(name.c_str()) != nullptr).first;
            asked.insert(*known);
        }
        present = present && known->second;
    }
    if (!asked.empty()) {
        // Answers the file kept for another library than the one asked now
        // are left to be asked again.
        const std::string library = LoadedContainerLibrary();
        if (library != answers.library)
            answers = DemuxerAnswers{library, asked};
        WriteAnswers(answers, userList);
    }
    return present;
}
