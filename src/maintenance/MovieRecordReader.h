// Reading the media records of saved movies for the hard-disk cleaner, and
// a reader that reads the movies of a search ahead of the judgement on a
// thread of its own: opening and reading the files costs as much as all
// the judging, and the two need not wait for each other.
#pragma once

#include "platform/mmio/Mmio.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// One media record of a project, handed to the analysis: [0] the file to
// analyse, [1] the project that refers to it, [2] its recorded source, [3]
// a name recorded with it, [4] empty.
struct ProjectFindInfo {
    std::string path[5];
};

// The media records of the LIST phys chunks of a form, as they come.
bool ReadPhysFileRecords(const std::string& project, HMMIO file, const MMCKINFO& form,
                         std::vector<ProjectFindInfo>* records);
// The media records of a saved movie: false when it cannot be opened; a
// damaged movie gives what it has.
bool ReadMovieRecords(const std::string& path, std::vector<ProjectFindInfo>* records);

class CMovieRecordReader {
public:
    // Starts reading the movies in their order; it stops when stop is set.
    CMovieRecordReader(std::vector<std::string> movies, const std::atomic<bool>& stop);
    ~CMovieRecordReader();
    CMovieRecordReader(const CMovieRecordReader&) = delete;
    CMovieRecordReader& operator=(const CMovieRecordReader&) = delete;

    // What ReadMovieRecords gives for the movie: what was read ahead for a
    // listed movie not asked for before, else read now. The asker never
    // waits for the reader: a movie it is not done with is read again.
    // With the records read ahead comes what lstat saw of the movie then.
    bool Read(const std::string& path, std::vector<ProjectFindInfo>* records,
              std::optional<struct stat>* status = nullptr);

private:
    enum State { kWaiting, kReading, kRead, kTaken };
    struct Movie {
        std::atomic<int> state{kWaiting};
        bool opened = false;
        std::vector<ProjectFindInfo> records;
        std::optional<struct stat> status;
    };
    // How far the reader may run ahead of the movie asked for last.
    static constexpr size_t kAhead = 256;

    void Run();

    const std::vector<std::string> m_paths;
    std::unordered_map<std::string, size_t> m_firstIndex;
    std::unique_ptr<Movie[]> m_movies;
    const std::atomic<bool>& m_stop;
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_wanted = 0; // one past the furthest movie asked for
    bool m_quit = false;
    std::thread m_thread;
};
