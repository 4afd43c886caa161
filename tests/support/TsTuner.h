// The broadcast of the transport-stream tuner for tests: three DVB-T
// transponders made by ffmpeg's mpegts muxer into a temporary folder, each
// with its signal sidecar, and the tuner device registered on them while
// the object lives. A suite makes it once (SetUpTestSuite) and drops it at
// its end. Programs, names, providers and streams:
//   474000 kHz: 1 "Rete Uno" (Alfa, MPEG-2 video + MP2), 2 "Rete Due"
//               (Alfa, video + MP2), 3 "Radio Tre" (Beta, MP2 only)
//   522000 kHz: 10 "Canale Dieci" (Beta, video + AC-3 only),
//               11 "Canale Èmme" (Gamma, video + MP2 + AC-3)
//   634000 kHz: 20 "Notizie 24" (Gamma, 16:9 video + MP2), 21 "Solo Immagine"
//               (Gamma, video without sound), signal 40/35
// 706000 kHz has no file: no signal.
#pragma once

#include "TestSupport.h"

#include "platform/dshow/TsTuner.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tev::test {

class TsTunerBroadcast {
public:
    static constexpr const char* kTunerName = "ORVEX DVB-T Stick";
    static constexpr int kSeconds = 4;

    struct Program {
        int number;
        const char* name;
        const char* provider;
        bool video;
        const char* audio;            // "mp2", "ac3", "mp2+ac3", "" for none
        const char* aspect = nullptr; // the picture shape the video states; null: its square pixels'
    };
    struct Transponder {
        int frequency;
        int transportStreamId;
        std::vector<Program> programs;
        int strength, quality;
    };

    static const std::vector<Transponder>& Transponders()
    {
        static const std::vector<Transponder> table = {
            {474000,
             101,
             {{1, "Rete Uno", "Alfa", true, "mp2"},
              {2, "Rete Due", "Alfa", true, "mp2"},
              {3, "Radio Tre", "Beta", false, "mp2"}},
             80,
             90},
            {522000,
             102,
             {{10, "Canale Dieci", "Beta", true, "ac3"}, {11, "Canale Èmme", "Gamma", true, "mp2+ac3"}},
             75,
             85},
            {634000,
             103,
             {{20, "Notizie 24", "Gamma", true, "mp2", "16:9"}, {21, "Solo Immagine", "Gamma", true, ""}},
             40,
             35},
        };
        return table;
    }
    static constexpr int kEmptyFrequency = 706000;

    TsTunerBroadcast() { Make(); }
    const std::string& Folder() const { return m_folder; }
    std::string FileOf(int frequency) const { return m_dir / (std::to_string(frequency) + ".ts"); }
    // Empty when every file was made; else ffmpeg's words.
    const std::string& Failure() const { return m_failure; }

private:
    void Make()
    {
        m_folder = m_dir.Path().string();
        for (const Transponder& t : Transponders()) {
            std::vector<std::string> argv = {"ffmpeg",
                                             "-loglevel",
                                             "error",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "testsrc=size=160x120:rate=25",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "sine=frequency=440:sample_rate=48000"};
            std::vector<std::string> maps, codecs, programs, metadata;
            int stream = 0, audioIndex = 0, videoIndex = 0;
            for (size_t p = 0; p < t.programs.size(); ++p) {
                const Program& program = t.programs[p];
                std::string programOption = "title=" + std::string(program.name) +
                                            ":program_num=" + std::to_string(program.number);
                auto add = [&](const char* input, const std::string& codecOption, const char* codec) {
                    maps.insert(maps.end(), {"-map", input});
                    codecs.insert(codecs.end(), {codecOption, codec});
                    programOption += ":st=" + std::to_string(stream++);
                };
                if (program.video) {
                    if (program.aspect)
                        codecs.insert(codecs.end(), {"-aspect:v:" + std::to_string(videoIndex), program.aspect});
                    add("0:v", "-c:v:" + std::to_string(videoIndex++), "mpeg2video");
                }
                const std::string audio = program.audio;
                if (audio.find("mp2") != std::string::npos)
                    add("1:a", "-c:a:" + std::to_string(audioIndex++), "mp2");
                if (audio.find("ac3") != std::string::npos)
                    add("1:a", "-c:a:" + std::to_string(audioIndex++), "ac3");
                programs.insert(programs.end(), {"-program", programOption});
                metadata.insert(metadata.end(), {"-metadata:p:" + std::to_string(p),
                                                 "service_provider=" + std::string(program.provider)});
            }
            for (auto* part : {&maps, &codecs, &programs, &metadata})
                argv.insert(argv.end(), part->begin(), part->end());
            const std::string file = FileOf(t.frequency);
            argv.insert(argv.end(),
                        {"-t", std::to_string(kSeconds), "-b:v", "300k", "-g", "12", "-mpegts_flags", "system_b",
                         "-mpegts_transport_stream_id", std::to_string(t.transportStreamId), "-f", "mpegts", file});
            const CommandResult made = RunCommand(argv);
            if (made.exitCode != 0) {
                m_failure += made.output;
                continue;
            }
            std::ofstream sidecar(m_dir / (std::to_string(t.frequency) + ".ini"));
            // Keys of another section are not the signal's.
            sidecar << "[Signal]\nlock=1\nstrength=" << t.strength << "\nquality=" << t.quality
                    << "\n[Tuner]\nstrength=1\nquality=1\n";
        }
    }

    TempDir m_dir;
    std::string m_folder, m_failure;
};

// A suite over the broadcast, made once for the suite: `Base` is the
// suite's own fixture.
template <class Base>
class OnTsBroadcast : public Base {
protected:
    static void SetUpTestSuite() { s_broadcast = new TsTunerBroadcast; }
    static void TearDownTestSuite()
    {
        delete s_broadcast;
        s_broadcast = nullptr;
    }

    static inline TsTunerBroadcast* s_broadcast = nullptr;
};

} // namespace tev::test
