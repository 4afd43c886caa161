#include "import/MediaLibraryList.h"

#include "import/MediaDecoders.h"

#include "core/PathNames.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

// The stamp keys of the container and the codec library, and the mark of
// a list that holds every name the libraries have.
constexpr std::string_view kContainerStampKey = "library";
constexpr std::string_view kCodecStampKey = "codecs";
constexpr std::string_view kCompleteKey = "complete";
// Encoders are kept as "encoder:<name>", beside the demultiplexers' names.
constexpr std::string_view kEncoderPrefix = "encoder:";

// The loaded file of a library (by "/libNAME.so"), found among the
// process's libraries after a call into it.
std::string LoadedLibrary(const char* file)
{
    struct Search {
        const char* file;
        std::string path;
    } search{file, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            auto* s = static_cast<Search*>(found);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->file))
                s->path = info->dlpi_name;
            return 0;
        },
        &search);
    return search.path;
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

struct LibraryAnswers {
    std::string containers, codecs; // the library files the answers came from
    std::map<std::string, bool> present;
    bool complete = false; // every name of the libraries is listed: a name not listed is absent
};

LibraryAnswers LoadedLibraries()
{
    return {LoadedLibrary("/libavformat.so"), LoadedLibrary("/libavcodec.so"), {}, false};
}

bool IsEncoderKey(const std::string& key) { return key.rfind(kEncoderPrefix, 0) == 0; }

// Lines of "name=0|1" after the libraries' paths and stamps. Answers of
// another stamp (or without the container library's) are not kept;
// without the codec library's stamp no encoder answer is.
LibraryAnswers ReadAnswers(const std::string& path)
{
    LibraryAnswers answers;
    std::ifstream in(path);
    std::string line, containerStamp, codecStamp;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == kContainerStampKey) {
            containerStamp = value;
            answers.containers = value.substr(0, value.find(' '));
        } else if (key == kCodecStampKey) {
            codecStamp = value;
            answers.codecs = value.substr(0, value.find(' '));
        } else if (key == kCompleteKey) {
            answers.complete = value == "1";
        } else if (value == "0" || value == "1") {
            answers.present[key] = value == "1";
        }
    }
    if (containerStamp.empty() || StampOf(answers.containers) != containerStamp ||
        (!codecStamp.empty() && StampOf(answers.codecs) != codecStamp))
        return {};
    if (codecStamp.empty()) {
        std::erase_if(answers.present, [](const auto& answer) { return IsEncoderKey(answer.first); });
        answers.complete = false;
    }
    return answers;
}

// Written beside and renamed over the old list: a reader sees one list whole.
bool WriteAnswers(const LibraryAnswers& answers, const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // A file of this process's own: two programs writing at once each rename a whole list.
    const std::filesystem::path written = path.string() + "." + std::to_string(getpid()) + ".new";
    bool whole = false;
    {
        std::ofstream out(written, std::ios::trunc);
        out << kContainerStampKey << '=' << StampOf(answers.containers) << '\n';
        if (!answers.codecs.empty())
            out << kCodecStampKey << '=' << StampOf(answers.codecs) << '\n';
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

std::vector<std::string> NamesOf(const char* list)
{
    std::vector<std::string> names;
    std::istringstream in(list ? list : "");
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

// True when every key is present, by the kept answers or, for a key they
// lack, by asking the library (`ask`), whose answers are kept afterwards.
bool KeysPresent(const std::vector<std::string>& keys, const std::function<bool(const std::string&)>& ask,
                 const std::string& userList, const std::string& programList)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    LibraryAnswers answers = ReadAnswers(userList);
    // A fresh user folder starts from the list the build left beside the program.
    if (answers.present.empty())
        answers = ReadAnswers(programList);
    std::map<std::string, bool> asked;
    bool present = true;
    for (const std::string& key : keys) {
        auto known = answers.present.find(key);
        if (known == answers.present.end() && answers.complete) {
            present = false;
            continue;
        }
        if (known == answers.present.end()) {
            QuietLibraries();
            known = answers.present.emplace(key, ask(key)).first;
            asked.insert(*known);
        }
        present = present && known->second;
    }
    if (!asked.empty()) {
        // Answers the file kept for other libraries than the ones asked now
        // are left to be asked again.
        LibraryAnswers loaded = LoadedLibraries();
        if (loaded.containers != answers.containers || loaded.codecs != answers.codecs) {
            loaded.present = asked;
            answers = loaded;
        }
        WriteAnswers(answers, userList);
    }
    return present;
}

} // namespace

std::string MediaLibraryListPath() { return ProgramCacheFolder() + "/medialibraries"; }

std::string ProgramMediaLibraryListPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (program.parent_path() / "medialibraries").string();
}

bool WriteMediaLibraryList(const std::string& path)
{
    QuietLibraries();
    LibraryAnswers answers;
    answers.complete = true;
    void* position = nullptr;
    while (const AVInputFormat* format = av_demuxer_iterate(&position))
        for (const std::string& name : NamesOf(format->name))
            answers.present[name] = true;
    position = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&position))
        if (av_codec_is_encoder(codec))
            answers.present[std::string(kEncoderPrefix) + codec->name] = true;
    const LibraryAnswers loaded = LoadedLibraries();
    answers.containers = loaded.containers;
    answers.codecs = loaded.codecs;
    return !answers.containers.empty() && !answers.codecs.empty() && WriteAnswers(answers, path);
}

bool DemuxersPresent(const char* demuxers)
{
    return DemuxersPresentIn(demuxers, MediaLibraryListPath(), ProgramMediaLibraryListPath());
}

bool DemuxersPresentIn(const char* demuxers, const std::string& userList, const std::string& programList)
{
    return KeysPresent(
        NamesOf(demuxers), [](const std::string& name) { return av_find_input_format(name.c_str()) != nullptr; },
        userList, programList);
}

bool EncoderPresent(const char* encoder)
{
    return EncoderPresentIn(encoder, MediaLibraryListPath(), ProgramMediaLibraryListPath());
}

bool EncoderPresentIn(const char* encoder, const std::string& userList, const std::string& programList)
{
    if (!encoder || !*encoder)
        return false;
    return KeysPresent(
        {std::string(kEncoderPrefix) + encoder},
        [](const std::string& key) {
            return avcodec_find_encoder_by_name(key.c_str() + kEncoderPrefix.size()) != nullptr;
        },
        userList, programList);
}
