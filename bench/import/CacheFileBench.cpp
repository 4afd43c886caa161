// Reading cached thumbnails through the locked write-through cache file
// against pread of the same records from the disk file. A thumbnail request
// is one locked access, as the thumbnail function brackets it: the 32-byte
// freshness stamp, then the picture.
#include "../BenchRatios.h"

#include "import/LockedWriteThroughCacheFile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int64_t kStampBytes = 32;
constexpr int64_t kPictureBytes = 2016; // a JPEG thumbnail of 48 pixels
constexpr int64_t kRecordBytes = kStampBytes + kPictureBytes;

struct CacheOnDisk {
    CacheOnDisk()
    {
        folder = std::filesystem::temp_directory_path() / ("tev4-cache-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "thumbnails.ZQC2").string();
        std::vector<uint8_t> bytes(size_t(kRecords * kRecordBytes));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 131);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        (void)!::write(fd, bytes.data(), bytes.size());
        ::close(fd);
        // Older than a clock tick, so that an unchanged stamp proves an unchanged file.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(10));
    }
    ~CacheOnDisk() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string path;
};

void BM_ThumbnailReadsThroughTheLockedCacheFile(benchmark::State& state)
{
    CacheOnDisk disk;
    CLockedWriteThroughCacheFile file;
    bool created = false;
    file.Open(disk.path, &created);
    const int raw = ::open(disk.path.c_str(), O_RDONLY);
    std::vector<uint8_t> record(kRecordBytes);
    auto locked = [&] {
        for (int i = 0; i < kRecords; ++i) {
            file.BeginAccess();
            file.Read(int64_t(i) * kRecordBytes, record.data(), kStampBytes);
            file.Read(int64_t(i) * kRecordBytes + kStampBytes, record.data() + kStampBytes, kPictureBytes);
            file.EndAccessNested();
        }
        benchmark::DoNotOptimize(record.data());
    };
    auto direct = [&] {
        for (int i = 0; i < kRecords; ++i) {
            (void)!::pread(raw, record.data(), kStampBytes, off_t(i) * kRecordBytes);
            (void)!::pread(raw, record.data() + kStampBytes, kPictureBytes, off_t(i) * kRecordBytes + kStampBytes);
        }
        benchmark::DoNotOptimize(record.data());
    };
    ReportInTurns(state, "vs_pread", direct, 3.0, locked);
    ::close(raw);
}
BENCHMARK(BM_ThumbnailReadsThroughTheLockedCacheFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
