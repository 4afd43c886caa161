// Titles in a program-like setting: media import, the editing and title
// services, a title folder with the standard "title.tfx", and an arrangement
// of three tracks at 48000 samples a second. Title files are written by the
// program's own writers from title objects of a title media of their own.
#pragma once

#include "ArrangementBuilder.h"
#include "LoaderFixture.h"

#include "audio/RequesterServices.h"
#include "core/SpecialFolders.h"
#include "editing/EditingInstall.h"
#include "editing/EffectFileCommands.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "model/ObjectExtras.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "titles/TitleText.h"
#include "titles/TitlesInstall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

class TitleFilesFixture : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        InstallEffectPageHub();
        LoaderTest::SetUp();
        InstallEditingServices();
        InstallTitleServices();
        titles = dir / "titles";
        std::filesystem::create_directories(titles);
        ASSERT_TRUE(SetPathSettingOfKey("Paths", "TitleDirectory", (titles + "/").c_str()));
        GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char* path, int size, bool*) {
            std::snprintf(path, size_t(size), "%s", Answer().c_str());
            return !Answer().empty();
        };
        builder = std::make_unique<ArrangementBuilder>(3, false);
        builder->vip->pi_Periods = 48000;
        WriteTitleFile("title.tfx", "Modello");
    }
    void TearDown() override
    {
        builder.reset();
        GetRequesterServices().AskFileName = nullptr;
        (void)SetPathSettingOfKey("Paths", "TitleDirectory", "");
        RemoveTitleServices();
        RemoveEditingServices();
        LoaderTest::TearDown();
        RemoveEffectPageHub();
    }

    // The name the save requester answers with.
    static std::string& Answer()
    {
        static std::string answer;
        return answer;
    }

    // A title object with the text on the track, of a title media of its own.
    PlayListEntry* AddTitleObject(int32_t track, int32_t start, int32_t end, const std::string& text)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_TITLE;
        params.nsp_Bits = 16;
        params.nsp_Length = end - start;
        params.npp_Name = "look.tfx";
        params.npp_Folder = titles.c_str();
        params.npp_SampleRate = builder->vip->pi_Periods;
        ProjektInfo* media = CreateProjekt(&params, 0);
        EXPECT_NE(media, nullptr);
        if (!media)
            return nullptr;
        PlayListEntry* title = CreatePlayListEntry(__FILE__, __LINE__);
        title->ple_PI = media;
        title->ple_SI = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
        LockSample(title->ple_SI);
        title->ple_StartZeit = start;
        title->ple_EndZeit = title->ple_TempEndZeit = end;
        title->ple_EndSample = title->ple_OrigEndSample = end - start;
        InsertObjectSorted(title, builder->Track(track), true);
        EXPECT_TRUE(CreateTitleData(title));
        EXPECT_TRUE(SetTitleText(title, text.data(), static_cast<int32_t>(text.size())));
        return title;
    }

    // A title preset with the text, saved from a title object that leaves
    // the arrangement again.
    void WriteTitleFile(const char* name, const std::string& text)
    {
        PlayListEntry* model = AddTitleObject(0, 0, 48000, text);
        ASSERT_NE(model, nullptr);
        Answer() = titles + "/" + name;
        ASSERT_EQ(SaveTitleEffectFile(builder->vip, model, nullptr, nullptr), 1);
        Answer().clear();
        RemovePlayListEntry(builder->Track(0), model);
    }

    std::string titles;
    std::unique_ptr<ArrangementBuilder> builder;
};
