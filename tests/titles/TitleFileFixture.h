// The program's title services over a three-track 720 x 576 arrangement at
// 1000 samples a second, with a title directory of the test's own where the
// title-file command saves without asking.
#pragma once

#include "LoaderFixture.h"
#include "TitleObject.h"
#include "tests/support/ArrangementBuilder.h"

#include "audio/RequesterServices.h"
#include "core/SpecialFolders.h"
#include "editing/EditingInstall.h"
#include "editing/EffectFileCommands.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "titles/TitleFiles.h"
#include "titles/TitlesInstall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class TitleFileTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        InstallTitleServices();
        titles = dir / "titles";
        std::filesystem::create_directories(titles);
        ASSERT_TRUE(SetPathSettingOfKey("Paths", "TitleDirectory", (titles.string() + "/").c_str()));
        GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char* path, int size, bool*) {
            std::snprintf(path, size_t(size), "%s", SavePath().c_str());
            return true;
        };
        arrangement = std::make_unique<ArrangementBuilder>(3);
        p = arrangement->vip;
        p->pi_Periods = 1000;
        p->pi_AspectRatio = 4.0 / 3;
        p->pi_Res[0] = 720;
        p->pi_Res[1] = 576;
    }
    void TearDown() override
    {
        GetRequesterServices().AskFileName = nullptr;
        arrangement.reset();
        (void)SetPathSettingOfKey("Paths", "TitleDirectory", "");
        RemoveTitleServices();
        RemoveEditingServices();
        LoaderTest::TearDown();
    }

    // A one-second title on the first track, given its look by `dress`,
    // saved as `name` in the title directory by the title-file command and
    // taken off its track again.
    void SaveTitleFile(const char* name, const std::function<void(PlayListEntry*)>& dress)
    {
        const std::string path = (titles / name).string();
        ProjektInfo* source = CreateTitleProjekt(path.c_str(), p);
        ASSERT_NE(source, nullptr);
        PlayListEntry* model = CreatePlayListEntry(__FILE__, __LINE__);
        model->ple_PI = source;
        model->ple_SI = GetProjektTrackAt(source, 0);
        LockSample(model->ple_SI);
        model->ple_EndZeit = model->ple_TempEndZeit = model->ple_EndSample = 1000;
        InsertObjectSorted(model, arrangement->Track(0), true);
        ASSERT_TRUE(CreateTitleData(model));
        dress(model);
        SavePath() = path;
        ASSERT_EQ(SaveTitleEffectFile(p, model, nullptr, nullptr), 1);
        RemovePlayListEntry(arrangement->Track(0), model);
    }

    static std::string& SavePath()
    {
        static std::string path;
        return path;
    }

    std::filesystem::path titles;
    std::unique_ptr<ArrangementBuilder> arrangement;
    ProjektInfo* p = nullptr;
};
