// Titles in a program-like setting: media import, the editing and title
// services, a title folder with the standard "title.tfx", and an arrangement
// of three tracks at 48000 samples a second. Title files and title
// decorations are written by the program's own writers from title objects of
// a title media of their own.
#pragma once

#include "ArrangementBuilder.h"
#include "LoaderFixture.h"

#include "audio/RequesterServices.h"
#include "core/SpecialFolders.h"
#include "editing/AddFile.h"
#include "editing/EditingInstall.h"
#include "editing/EffectFileCommands.h"
#include "editing/WaveProjektObjects.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "model/ObjectExtras.h"
#include "model/Queries.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ProjectReader.h"
#include "titles/TitleText.h"
#include "titles/TitlesInstall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

// The objects of the arrangement and of its undo copies that play the media.
inline int32_t ObjectsUsing(ProjektInfo* arrangement, const SampleInfo* media)
{
    int32_t users = 0;
    auto count = [&](ProjektInfo* p) {
        for (SampleInfo* t : TracksOf(p))
            for (PlayListEntry* o : ObjectsOf(t))
                users += o->ple_SI == media;
    };
    count(arrangement);
    for (auto* copy = FirstEntry<ProjektInfo>(&arrangement->pi_UndoPIList); copy; copy = NextEntry(copy))
        count(copy);
    return users;
}

// Every loaded media is held by exactly the objects that play it.
inline void ExpectMediaHeldByItsObjects(ProjektInfo* arrangement)
{
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p)) {
        const SampleInfo* media = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        EXPECT_EQ(media ? media->si_Users : 0, ObjectsUsing(arrangement, media)) << p->pi_FileName;
    }
}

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

    // A title decoration: a title with the text over a picture named
    // "logo POS", one second each, saved as a group led by the title; both
    // leave the arrangement again.
    std::string WriteTitleDecoration(const std::string& path, const std::string& text)
    {
        const int32_t second = builder->vip->pi_Periods;
        const std::string png = dir / "media/logo.png";
        const auto made = tev::test::RunCommand({"/usr/bin/python3", "-c",
                                                 "from PIL import Image\nimport sys\n"
                                                 "Image.new('RGB', (64, 48), (20, 90, 200)).save(sys.argv[1])\n",
                                                 png});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        PlayListEntry* title = AddTitleObject(1, 0, second, text);
        PlayListEntry* logo = AddFileToArrangement(png.c_str(), png.c_str(), 2, 0, builder->vip,
                                                   INSERT_OPTION_UPDATE_END, IsInsertableFileType(40), 0, 0, -1);
        EXPECT_NE(title, nullptr);
        EXPECT_NE(logo, nullptr);
        if (!title || !logo)
            return {};
        std::strcpy(logo->ple_Name, "logo POS");
        logo->ple_EndZeit = logo->ple_TempEndZeit = second;
        for (PlayListEntry* o : {title, logo})
            o->ple_Flags |= PLE_SELECTED;
        title->ple_Flags3 |= PLE3_CURRENT;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        HMMIO file = mmioOpen(const_cast<char*>(path.c_str()), nullptr, MMIO_CREATE | MMIO_READWRITE);
        EXPECT_TRUE(SaveSelectedObjectsAsFile(builder->vip, path.c_str(), file, CK_STFX, 0, nullptr));
        mmioClose(file, 0);
        for (PlayListEntry* o : {title, logo})
            RemovePlayListEntry(FindTrackOfObjectInProjekt(builder->vip, o), o);
        return path;
    }

    std::string titles;
    std::unique_ptr<ArrangementBuilder> builder;
};
