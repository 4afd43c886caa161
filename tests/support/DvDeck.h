// The tape of the simulated DV deck for tests: two pieces of five seconds
// (PAL 720x576 at 25 fps, 48 kHz stereo) made by ffmpeg with different
// creation times and a running time code, one after the other in a raw DV
// file, so the recording date jumps where the second piece starts. The
// sidecar "tape.scenes" lists the scene starts in milliseconds. A suite
// makes it once (SetUpTestSuite) and registers the deck on it.
#pragma once

#include "TestSupport.h"

#include "platform/dshow/DvDeck.h"

#include <fstream>
#include <string>
#include <vector>

namespace tev::test {

class DvTape {
public:
    static constexpr int kPieceSeconds = 5;
    static constexpr int kFramesPerSecond = 25;
    static constexpr int kFrames = 2 * kPieceSeconds * kFramesPerSecond;

    DvTape() { Make(); }
    const std::string& Path() const { return m_path; }
    const std::string& Failure() const { return m_failure; }
    // The scene starts of the sidecar, in milliseconds.
    std::vector<int64_t> SceneStarts() const
    {
        std::vector<int64_t> starts;
        std::ifstream in(m_dir / "tape.scenes");
        for (int64_t value = 0; in >> value;)
            starts.push_back(value);
        return starts;
    }

private:
    void Make()
    {
        const char* pieces[][3] = {{"2024-05-01T10:00:00Z", "00:00:00:00", "testsrc"},
                                   {"2024-05-02T18:30:00Z", "00:00:05:00", "smptebars"}};
        std::vector<std::string> parts;
        for (int i = 0; i < 2; ++i) {
            const std::string part = m_dir / ("piece" + std::to_string(i) + ".dv");
            const CommandResult made = RunCommand(
                {"ffmpeg",
                 "-loglevel",
                 "error",
                 "-f",
                 "lavfi",
                 "-i",
                 std::string(pieces[i][2]) + "=size=720x576:rate=25",
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=frequency=" + std::to_string(500 + 500 * i) + ":sample_rate=48000",
                 "-t",
                 std::to_string(kPieceSeconds),
                 "-ac",
                 "2",
                 "-target",
                 "pal-dv",
                 "-metadata",
                 std::string("creation_time=") + pieces[i][0],
                 "-timecode",
                 pieces[i][1],
                 "-f",
                 "dv",
                 part});
            if (made.exitCode != 0)
                m_failure += made.output;
            parts.push_back(part);
        }
        m_path = m_dir / "tape.dv";
        std::ofstream tape(m_path, std::ios::binary);
        for (const std::string& part : parts)
            tape << std::ifstream(part, std::ios::binary).rdbuf();
        std::ofstream(m_dir / "tape.scenes") << kPieceSeconds * 1000 << "\n";
    }

    TempDir m_dir;
    std::string m_path, m_failure;
};

} // namespace tev::test
