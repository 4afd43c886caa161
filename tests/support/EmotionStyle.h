// A tiny emotion style made the way a style's author makes one: loops of
// known pitch made by sox, placed on named tracks of a 44100 Hz movie at
// 120 BPM with emotion markers in the section grammar, and saved as the
// style's VIP file by the project writer.
#pragma once

#include "tests/support/EmotionStyleFiles.h"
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
        const std::string path = MakeLoop(folder.empty() ? dir / "style" : folder, name, pitch, beats);
        EXPECT_FALSE(path.empty()) << "sox made no " << name;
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

    // The style's VIP file with the tracks (by name), objects and markers.
    std::string StyleVip(const std::vector<std::string>& tracks, const std::vector<StyleObject>& objects,
                         const std::vector<StyleMarker>& markers)
    {
        const std::string path = MakeStyleVip(dir / "style/", tracks, objects, markers);
        EXPECT_FALSE(path.empty()) << "the style's VIP file was not made";
        return path;
    }
};

} // namespace emotionstyle
