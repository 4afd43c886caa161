// Where the program says its time line lies on the screen: the movie view
// logs its tracks' ends, its ruler and its rows whenever they move. Tests
// that click or look at the tracks take their points from here.
#pragma once

#include "TestSupport.h"

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tev::test {

struct TimeLineOnScreen {
    int left = 0, right = 0;
    int rulerTop = 0;
    // The top of every visible row, then the bottom of the last.
    std::vector<int> rowEdges;

    bool Known() const { return rowEdges.size() >= 2; }
    int RowCount() const { return int(rowEdges.size()) - 1; }
    int RowTop(int row) const { return rowEdges.at(size_t(row)); }
    int RowBottom(int row) const { return rowEdges.at(size_t(row) + 1); }
    int RowMiddle(int row) const { return (RowTop(row) + RowBottom(row)) / 2; }
    // The ruler is the band between its top and the first row.
    int RulerBottom() const { return RowTop(0); }
    int RulerMiddle() const { return (rulerTop + RulerBottom()) / 2; }
};

// The last place the log gives for the time line of the movie `movie`
// (any movie when empty); not Known() when it gives none.
inline TimeLineOnScreen LastTimeLineOnScreen(const std::string& log, const std::string& movie = {})
{
    static const std::regex line(
        "time line of \"([^\"]*)\": x (-?\\d+) to (-?\\d+), ruler at y (-?\\d+), rows at y((?: -?\\d+)+)");
    TimeLineOnScreen found;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        if (!movie.empty() && (*it)[1].str() != movie)
            continue;
        TimeLineOnScreen place;
        place.left = std::stoi((*it)[2].str());
        place.right = std::stoi((*it)[3].str());
        place.rulerTop = std::stoi((*it)[4].str());
        std::istringstream edges((*it)[5].str());
        for (int y = 0; edges >> y;)
            place.rowEdges.push_back(y);
        found = place;
    }
    return found;
}

// The time line's place once the log gives one (and, with `ready`, one
// that `ready` accepts), waited for up to `limit`.
template <typename Ready>
TimeLineOnScreen WaitForTimeLineOnScreen(const std::filesystem::path& log, Ready ready,
                                         std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const TimeLineOnScreen place = LastTimeLineOnScreen(ReadFileText(log));
        if ((place.Known() && ready(place)) || std::chrono::steady_clock::now() >= end)
            return place;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

inline TimeLineOnScreen WaitForTimeLineOnScreen(const std::filesystem::path& log,
                                                std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    return WaitForTimeLineOnScreen(
        log, [](const TimeLineOnScreen&) { return true; }, limit);
}

// The time line of the movie the log last made, once its view has laid it
// out; not Known() when it did not within `limit`.
inline TimeLineOnScreen WaitForNewMovieTimeLine(const std::filesystem::path& log,
                                                std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    static const std::regex made("new movie \"([^\"]*)\"");
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string text = ReadFileText(log);
        std::string movie;
        for (std::sregex_iterator it(text.begin(), text.end(), made), last; it != last; ++it)
            movie = (*it)[1].str();
        const TimeLineOnScreen place = movie.empty() ? TimeLineOnScreen{} : LastTimeLineOnScreen(text, movie);
        if (place.Known() || std::chrono::steady_clock::now() >= end)
            return place;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace tev::test
