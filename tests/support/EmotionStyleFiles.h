// The files of a tiny emotion style, made the way a style's author makes
// them: loops of known pitch made by sox, placed on named tracks of a
// 44100 Hz movie at 120 BPM with emotion markers in the section grammar, and
// saved as the style's VIP file by the project writer. Free of any test
// framework: tests and benches share it.
#pragma once

#include "TestSupport.h"

#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "import/WaveProjects.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"

#include <cstdio>
#include <string>
#include <vector>

namespace emotionstyle {

constexpr int32_t kRate = 44100;
constexpr int32_t kBeat = kRate / 2; // at 120 BPM

// One object of the style: its track, its start in beats and its loop.
struct StyleObject {
    int32_t track;
    int32_t startBeat;
    std::string loop;
};

// One section marker: its beat and its name.
struct StyleMarker {
    int32_t beat;
    std::string name;
};

// A stereo sine loop of the pitch lasting the beats, in the folder; empty
// when sox failed.
inline std::string MakeLoop(const std::string& folder, const std::string& name, double pitch, int32_t beats)
{
    const std::string path = folder + "/" + name + ".wav";
    // clang-format off
    const tev::test::CommandResult r = tev::test::RunCommand(
        {"sox", "-R", "-r", std::to_string(kRate), "-n", "-r", std::to_string(kRate), "-c", "2", "-b", "16", path,
         "synth", std::to_string(beats * kBeat) + "s", "sine", std::to_string(pitch), "vol", "0.5"});
    // clang-format on
    return r.exitCode == 0 ? path : std::string();
}

// The style's VIP file in the folder (ending in '/') with the tracks (by
// name), objects and markers; the movie is closed again, as the program has
// it before a generation. Empty when a step failed.
inline std::string MakeStyleVip(const std::string& folder, const std::vector<std::string>& tracks,
                                const std::vector<StyleObject>& objects, const std::vector<StyleMarker>& markers)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_Name = "Style.VIP";
    params.npp_Folder = folder.c_str();
    params.npp_SampleRate = kRate;
    params.npp_Tempo = 120.0;
    params.npp_TrackCount = static_cast<int32_t>(tracks.size());
    ProjektInfo* style = CreateProjekt(&params, 0);
    if (!style)
        return {};
    bool made = true;
    for (size_t i = 0; i < tracks.size(); ++i)
        std::snprintf(GetProjektTrackAt(style, int32_t(i))->si_Name, SAMPLE_NAME_LEN, "%s", tracks[i].c_str());
    for (const StyleObject& o : objects)
        made &= AddFileToArrangement(o.loop.c_str(), o.loop.c_str(), o.track, o.startBeat * kBeat, style,
                                     INSERT_OPTION_UPDATE_END, 1, 0, 0, -1) != nullptr;
    for (const StyleMarker& m : markers) {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = m.beat * kBeat;
        placement.mp_Name = m.name.c_str();
        made &= NewCursorEntry(style, MARKER_EMOTION, &placement, nullptr) != nullptr;
    }
    SetProjectNamed(style, 1);
    made &= SaveProjekt(style, 0);
    DeleteProjekt(style);
    CloseUnusedWaveProjekte();
    return made ? folder + "Style.VIP" : std::string();
}

} // namespace emotionstyle
