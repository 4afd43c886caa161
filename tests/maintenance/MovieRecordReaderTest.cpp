/*
 * Checks that a reader given a list of movies and a stop flag returns, for each path asked,
 * exactly what reading that movie directly returns. Both ways run through Take, which turns the
 * outcome into a Reading that can be compared. The list mixes valid movies with a missing, a
 * damaged and a repeated one, and the paths are asked in order, out of order and with the flag
 * already set.
 */
#include "MediaMovies.h"
#include "TestSupport.h"

#include "maintenance/MovieRecordReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

struct Reading {
    bool opened = false;
    std::vector<std::vector<std::string>> records; // each record's five paths

    bool operator==(const Reading&) const = default;
};

// Takes either way of reading as a callable and copies the path strings out of the records,
// because Reading compares by value.
template <class Read>
Reading Take(Read read)
{
    Reading r;
    std::vector<ProjectFindInfo> records;
    r.opened = read(&records);
    for (const ProjectFindInfo& info : records)
        r.records.emplace_back(std::begin(info.path), std::end(info.path));
    return r;
}

class MovieRecordReaderTest : public ::testing::Test {
protected:
    MovieRecordReaderTest()
    {
        for (int i = 0; i < 40; ++i) {
            movies.push_back(dir.Path().string() + "/Movie" + std::to_string(i) + ".MVM");
            WriteFileText(movies.back(), MovieWithMedia({dir.Path().string() + "/clip" + std::to_string(i) + ".mpg",
                                                         "/elsewhere/shared.mpg"}));
        }
        // A missing movie fails to open, while the damaged one below opens; the reader has to keep
        // that difference.
        movies.push_back(dir.Path().string() + "/Missing.MVM"); // never written
        WriteFileText(dir.Path() / "Damaged.MVM", "RIFF but no more");
        movies.push_back(dir.Path().string() + "/Damaged.MVM");
        movies.push_back(movies[3]); // listed twice
    }

    Reading Direct(const std::string& path)
    {
        return Take([&](auto* records) { return ReadMovieRecords(path, records); });
    }

    TempDir dir;
    std::vector<std::string> movies;
};

} // namespace

TEST_F(MovieRecordReaderTest, GivesWhatReadingTheMovieItselfGives)
{
    // One record per medium: each movie was written with its own clip and the shared one.
    ASSERT_EQ(Direct(movies[0]).records.size(), 2u);
    EXPECT_EQ(Direct(movies[0]).records[0][1], movies[0]) << "each record names its project";
    EXPECT_FALSE(Direct(dir.Path().string() + "/Missing.MVM").opened);
    EXPECT_TRUE(Direct(dir.Path().string() + "/Damaged.MVM").opened);

    // Declared before the reader, so the flag outlives it.
    const std::atomic<bool> stop{false};
    CMovieRecordReader reader(movies, stop);
    // In order, then back, ahead, twice, and names the list does not hold.
    std::vector<std::string> asked = movies;
    for (const std::string& again :
         {movies[0], movies[39], movies[3], dir.Path().string() + "/Movie3.MVM", dir.Path().string() + "/Other.MVM"})
        asked.push_back(again);
    // Asks for movie 30 between movies 4 and 5, a jump ahead after which the order resumes.
    asked.insert(asked.begin() + 5, movies[30]);
    for (const std::string& path : asked)
        EXPECT_EQ(Take([&](auto* records) { return reader.Read(path, records); }), Direct(path)) << path;
}

TEST_F(MovieRecordReaderTest, AStoppedReaderLeavesTheReadingToTheAsker)
{
    // Set before the reader is built, so it is stopped from its first request on.
    const std::atomic<bool> stop{true};
    CMovieRecordReader reader(movies, stop);
    for (const std::string& path : movies)
        EXPECT_EQ(Take([&](auto* records) { return reader.Read(path, records); }), Direct(path)) << path;
}
