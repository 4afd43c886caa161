// Decoration files as the program saves them, and what inserting them
// needs: the import controller that recognises effect files, and media
// found among the loaded projects when an object file is read.
#pragma once

#include "audio/SampleBase.h"
#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "model/PlayListEntry.h"
#include "model/ProjectFileServices.h"
#include "model/Projekt.h"
#include "model/TrackObjects.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"

#include "ArrangementBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

// The media stays loaded while the files are in use: an undo snapshot
// closes media it finds unused.
class DecorationFiles {
public:
    explicit DecorationFiles(const std::filesystem::path& folder)
    {
        EXPECT_NE(CreateImportController(), nullptr);
        InstallImportServices();
        ClearImportFileInfoCache();
        g_KeepWaveProjekte = true;
        MediaFolder() = folder.string() + "/";
        GetProjectFileServices().LoadPhysicalFiles = [](ProjektInfo*, std::vector<PhysicalFileRecord>& records,
                                                        const char*, void*, uint32_t) {
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i].loadedMark == 0 && std::strcmp(records[i].fileName, kMediaName) == 0)
                    Media()->pi_MediaFileIndex = static_cast<int32_t>(i);
            return MediaLoad::Loaded;
        };
    }
    ~DecorationFiles()
    {
        if (ProjektInfo* media = Loaded())
            DeleteProjekt(media);
        g_KeepWaveProjekte = false;
        GetProjectFileServices().LoadPhysicalFiles = nullptr;
        DestroyImportController();
        ClearImportFileInfoCache();
        RemoveImportServices();
    }
    DecorationFiles(const DecorationFiles&) = delete;
    DecorationFiles& operator=(const DecorationFiles&) = delete;

    // A ".CFX": two selected objects of another arrangement, one after the
    // other on its second track, 0.5 s each, written as an object file.
    std::string WriteCfx(const std::filesystem::path& path) { return Write(path, CK_SCFX); }

private:
    std::string Write(const std::filesystem::path& path, FOURCC kind)
    {
        ArrangementBuilder source(2, false);
        source.vip->pi_Periods = 48000;
        ProjektInfo* media = Media();
        for (int i = 0; i < 2; ++i) {
            PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
            o->ple_PI = media;
            o->ple_SI = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
            LockSample(o->ple_SI);
            o->ple_StartZeit = 24000 * i;
            o->ple_EndZeit = o->ple_TempEndZeit = 24000 * (i + 1);
            o->ple_EndSample = o->ple_OrigEndSample = 24000;
            o->ple_Flags |= PLE_SELECTED | PLE_SELECTED2;
            InsertObjectSorted(o, source.Track(1), true);
        }
        std::filesystem::create_directories(path.parent_path());
        HMMIO file = mmioOpen(const_cast<char*>(path.c_str()), nullptr, MMIO_CREATE | MMIO_READWRITE);
        EXPECT_TRUE(SaveSelectedObjectsAsFile(source.vip, path.c_str(), file, kind, 0, nullptr));
        mmioClose(file, 0);
        return path.string();
    }

    static constexpr const char* kMediaName = "logo.hdp";
    static std::string& MediaFolder()
    {
        static std::string folder;
        return folder;
    }
    static ProjektInfo* Loaded()
    {
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
            if (std::strcmp(p->pi_FileName, kMediaName) == 0)
                return p;
        return nullptr;
    }
    // The decorations' media, opened on first use.
    static ProjektInfo* Media()
    {
        if (ProjektInfo* media = Loaded())
            return media;
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
        params.nsp_Bits = 16;
        params.nsp_Length = 96000;
        params.npp_SampleRate = 48000;
        params.npp_Name = kMediaName;
        params.npp_Folder = MediaFolder().c_str();
        return CreateProjekt(&params, CP_NO_OVERVIEWS);
    }
};
