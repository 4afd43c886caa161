/*
 * Reads the media records of saved movies, either directly or ahead of need on a worker thread.
 * Run walks the list and fills one slot per movie; Read hands over a finished slot or reads the
 * file itself. The atomic state of a slot decides which thread may use its data, while m_lock
 * guards only m_wanted and m_quit, so no file is read under the lock.
 */
#include "maintenance/MovieRecordReader.h"

#include "platform/mmio/FileSystem.h"
#include "platform/mmio/RiffChunks.h"
#include "projectfiles/CurveChunks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace {

// Without a folder the name stands alone; with a folder but no name the result is empty, not the
// bare folder. "a/b" and "c.jpg" give "a/b/c.jpg".
std::string JoinPath(const char* folder, const char* name)
{
    if (!*folder)
        return name;
    if (!*name)
        return {};
    std::string path = folder;
    if (path.back() != '/' && path.back() != '\\')
        path += '/';
    return path += name;
}

} // namespace

bool ReadPhysFileRecords(const std::string& project, HMMIO file, const MMCKINFO& form,
                         std::vector<ProjectFindInfo>* records)
{
    struct Context {
        const std::string* project;
        std::vector<ProjectFindInfo>* records;
    } context{&project, records};
    return ReadPhysicalFileRecords(
        file, form,
        [](const PhysicalFileRecord& r, void* data) {
            auto* c = static_cast<Context*>(data);
            ProjectFindInfo& info = c->records->emplace_back();
            info.path[0] = JoinPath(r.dirName, r.fileName);
            info.path[1] = *c->project;
            info.path[2] = JoinPath(r.sourceFolder, r.sourceName);
            info.path[3] = r.parentVideoPath;
            return true;
        },
        &context);
}

bool ReadMovieRecords(const std::string& path, std::vector<ProjectFindInfo>* records)
{
    HMMIO file = mmioOpen(ToNativePath(path.c_str()).data(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!file)
        return false;
    MMCKINFO form{};
    if (FindRiffForm(file, FORM_QOWA, &form))
        (void)ReadPhysFileRecords(path, file, form, records);
    mmioClose(file, 0);
    return true;
}

CMovieRecordReader::CMovieRecordReader(std::vector<std::string> movies, const std::atomic<bool>& stop)
    : m_paths(std::move(movies)), m_movies(std::make_unique<Movie[]>(m_paths.size())), m_stop(stop)
{
    // For a movie listed twice the first index stays, so Read looks up the same slot for both.
    for (size_t i = 0; i < m_paths.size(); ++i)
        m_firstIndex.try_emplace(m_paths[i], i);
    try {
        // Started last, since Run uses the members set up above.
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Every movie is read when it is asked for.
    }
}

CMovieRecordReader::~CMovieRecordReader()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock, so Run cannot miss it between testing the condition and going to
        // sleep.
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CMovieRecordReader::Run()
{
    for (size_t i = 0; i < m_paths.size(); ++i) {
        {
            std::unique_lock lock(m_lock);
            // With nothing asked for yet, indexes 0 to 255 may be read; once index 10 is asked
            // for, m_wanted is 11 and the last index allowed is 266.
            m_changed.wait(lock, [&] { return m_quit || i < m_wanted + kAhead; });
            if (m_quit || m_stop)
                return;
            // The movies the asker has gone past it read itself.
            i = std::max(i, m_wanted);
            if (i >= m_paths.size())
                return;
        }
        Movie& movie = m_movies[i];
        int waiting = kWaiting;
        // Claims the slot; failure means Read took it first, and the movie is skipped.
        if (!movie.state.compare_exchange_strong(waiting, kReading))
            continue;
        movie.opened = ReadMovieRecords(m_paths[i], &movie.records);
        struct stat st {};
        if (movie.opened && lstat(ToNativePath(m_paths[i].c_str()).c_str(), &st) == 0)
            movie.status = st;
        // The release store publishes opened, records and status to Read, which must not touch
        // them before it sees kRead.
        movie.state.store(kRead, std::memory_order_release);
    }
}

bool CMovieRecordReader::Read(const std::string& path, std::vector<ProjectFindInfo>* records,
                              std::optional<struct stat>* status)
{
    const auto it = m_firstIndex.find(path);
    if (it == m_firstIndex.end())
        return ReadMovieRecords(path, records);
    const size_t index = it->second;
    {
        std::lock_guard lock(m_lock);
        m_wanted = std::max(m_wanted, index + 1);
    }
    m_changed.notify_one();
    Movie& movie = m_movies[index];
    int state = kWaiting;
    // The exchange turns a waiting slot into kTaken, so Run will skip it; on failure state holds
    // what was found, and only kRead lets the records be moved out.
    if (movie.state.compare_exchange_strong(state, kTaken) || state != kRead)
        return ReadMovieRecords(path, records); // not read yet, being read, or asked for before
    movie.state.store(kTaken, std::memory_order_relaxed);
    *records = std::move(movie.records);
    if (status)
        *status = movie.status;
    return movie.opened;
}
