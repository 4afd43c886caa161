// What a test needs to save an object's effects as a preset file: a preset
// folder that goes again afterwards, and media the saved object can name.
#pragma once

#include "TestSupport.h"

#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"

#include <filesystem>
#include <string>
#include <utility>

// A preset folder below the program; the folders the scope made go again
// after the test, and nothing beside them (other tests read the program's
// content folder at the same time).
class PresetFolderScope {
public:
    explicit PresetFolderScope(std::string path) : m_path(std::move(path))
    {
        for (std::filesystem::path p = m_path; !p.empty() && !std::filesystem::exists(p); p = p.parent_path())
            m_made = p;
        std::filesystem::create_directories(m_path);
    }
    ~PresetFolderScope()
    {
        if (!m_made.empty())
            std::filesystem::remove_all(m_made);
    }
    std::string operator/(const char* name) const { return (std::filesystem::path(m_path) / name).string(); }

private:
    std::string m_path;
    std::filesystem::path m_made; // the topmost folder the scope made
};

// The object's media as a media project holding its sample, as a saved
// object needs it; the fixture's own given back at the end.
class SavableMedia {
public:
    explicit SavableMedia(PlayListEntry* object) : m_object(object), m_media(object->ple_PI), m_sample(object->ple_SI)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_VIDEO;
        params.nsp_Bits = 16;
        params.nsp_Length = 96000;
        params.npp_Name = "clip";
        params.npp_Folder = m_dir.Path().c_str();
        params.npp_SampleRate = 48000;
        m_own = CreateProjekt(&params, 0);
        m_own->pi_Res[0] = 320;
        m_own->pi_Res[1] = 240;
        object->ple_PI = m_own;
        object->ple_SI = FirstEntry<SampleInfo>(&m_own->pi_SampleInfoList);
    }
    ~SavableMedia()
    {
        // The undo copies taken meanwhile play this media: they go first.
        FreeUndoProjekte(FindVIPOfObject(m_object));
        m_object->ple_PI = m_media;
        m_object->ple_SI = m_sample;
        DeleteProjekt(m_own);
    }
    SavableMedia(const SavableMedia&) = delete;
    SavableMedia& operator=(const SavableMedia&) = delete;

private:
    tev::test::TempDir m_dir;
    PlayListEntry* m_object;
    ProjektInfo* m_media;
    SampleInfo* m_sample;
    ProjektInfo* m_own = nullptr;
};
