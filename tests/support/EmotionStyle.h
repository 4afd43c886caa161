// A tiny emotion style made the way a style's author makes one: loops of
// known pitch made by sox, placed on named tracks of a 44100 Hz movie at
// 120 BPM with emotion markers in the section grammar, and saved as the
// style's VIP file by the project writer.
#pragma once

#include "tests/support/LoaderFixture.h"

#include "editing/AddFile.h"
#include "editing/EditingInstall.h"
#include "editing/WaveProjektObjects.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "shell/WorkFolders.h"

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

class EmotionStyleTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        SetPathSetting(kWorkFolderHardDisk, nullptr, work.c_str(), 0);
        std::filesystem::create_directories(dir / "style");
    }
    void TearDown() override
    {
        RemoveEditingServices();
        ForgetWorkFolders();
        LoaderTest::TearDown();
    }

    // A stereo sine loop of the pitch lasting the beats, in the style folder
    // or another.
    std::string Loop(const std::string& name, double pitch, int32_t beats, std::string folder = {})
    {
        const std::string path = (folder.empty() ? dir / "style" : folder) + "/" + name + ".wav";
        // clang-format off
        loader::Run({"sox", "-R", "-r", std::to_string(kRate), "-n", "-r", std::to_string(kRate), "-c", "2", "-b", "16", path, "synth",
                     std::to_string(beats * kBeat) + "s", "sine", std::to_string(pitch), "vol", "0.5"});
        // clang-format on
        return path;
    }

    // The user's arrangement: six tracks at 48000 Hz.
    ProjektInfo* UserArrangement()
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Name = "User.VIP";
        params.npp_Folder = work.c_str();
        params.npp_SampleRate = 48000;
        params.npp_TrackCount = 6;
        return CreateProjekt(&params, 0);
    }
    // The first object of a loop in a project (null when there is none).
    static PlayListEntry* FirstObjectOf(ProjektInfo* project, const char* loop)
    {
        for (SampleInfo* t : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_PI && std::strncmp(o->ple_PI->pi_FileName, loop, std::strlen(loop)) == 0)
                    return o;
        return nullptr;
    }

    // The style's VIP file with the tracks (by name), objects and markers;
    // the movie is closed again, as the program has it before a generation.
    std::string StyleVip(const std::vector<std::string>& tracks, const std::vector<StyleObject>& objects,
                         const std::vector<StyleMarker>& markers)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Name = "Style.VIP";
        const std::string folder = dir / "style/";
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = kRate;
        params.npp_Tempo = 120.0;
        params.npp_TrackCount = static_cast<int32_t>(tracks.size());
        ProjektInfo* style = CreateProjekt(&params, 0);
        EXPECT_NE(style, nullptr);
        for (size_t i = 0; i < tracks.size(); ++i)
            std::snprintf(GetProjektTrackAt(style, int32_t(i))->si_Name, SAMPLE_NAME_LEN, "%s", tracks[i].c_str());
        for (const StyleObject& o : objects)
            EXPECT_NE(AddFileToArrangement(o.loop.c_str(), o.loop.c_str(), o.track, o.startBeat * kBeat, style,
                                           INSERT_OPTION_UPDATE_END, 1, 0, 0, -1),
                      nullptr);
        for (const StyleMarker& m : markers) {
            MarkerPlacement placement;
            placement.mp_Position = placement.mp_Position2 = m.beat * kBeat;
            placement.mp_Name = m.name.c_str();
            EXPECT_NE(NewCursorEntry(style, MARKER_EMOTION, &placement, nullptr), nullptr);
        }
        SetProjectNamed(style, 1);
        EXPECT_TRUE(SaveProjekt(style, 0));
        const std::string path = folder + "Style.VIP";
        DeleteProjekt(style);
        CloseUnusedWaveProjekte();
        return path;
    }
};

} // namespace emotionstyle
