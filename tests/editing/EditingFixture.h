// The loader's program-like setting with the editing services installed,
// arrangements built by hand, wave projects with paged file samples written
// through pointers, and helpers that read objects back as rows of a table.
#pragma once

#include "tests/support/ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/SampleValues.h"

#include "editing/EditingInstall.h"

#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include "audio/SamplePages.h"
#include "core/PathNames.h"
#include "audio/VPointer.h"
#include "model/Queries.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "listeners/DiscServices.h"

#include <string>
#include <tuple>
#include <vector>

namespace editing {

// The generator of the values check_wave.py expects.
inline int32_t Value16(int64_t i) { return static_cast<int32_t>((i * 7919 + (i >> 3) * 31) % 65536) - 32768; }

// One object as a row: track index, start, end, source start, source end.
using ObjectRow = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;

inline std::vector<ObjectRow> Rows(ProjektInfo* vip)
{
    std::vector<ObjectRow> rows;
    int32_t track = 0;
    for (SampleInfo* t : TracksOf(vip)) {
        for (PlayListEntry* o : ObjectsOf(t))
            rows.emplace_back(track, o->ple_StartZeit, o->ple_EndZeit, o->ple_StartSample, o->ple_EndSample);
        ++track;
    }
    return rows;
}

// A media project as the picture and video readers make it: one sample of
// the media kind at the rate of the arrangement, named after the file (sound
// goes into a sample project beside it, as extracted).
inline ProjektInfo* MediaStandInProjekt(const char* path, uint32_t media, int32_t length, ProjektInfo* vip)
{
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    const std::string projectName = (media & MF_AUDIO_MASK) ? SetFileExtensionString(name, ".HDP") : name;
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = media;
    params.nsp_Bits = 16;
    params.nsp_Length = length;
    params.npp_Name = projectName.c_str();
    params.npp_Folder = folder;
    params.npp_SampleRate = vip ? vip->pi_Periods : 44100;
    ProjektInfo* p = CreateProjekt(&params, 0);
    if (p)
        std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", path);
    return p;
}

// An object of the media project's first sample placed on the track over
// [start, end).
inline PlayListEntry* PlaceMediaObject(ArrangementBuilder& b, ProjektInfo* media, int32_t track, int32_t start,
                                       int32_t end)
{
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    o->ple_PI = media;
    o->ple_SI = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
    LockSample(o->ple_SI);
    o->ple_StartZeit = start;
    o->ple_EndZeit = o->ple_TempEndZeit = end;
    o->ple_EndSample = o->ple_OrigEndSample = end - start;
    InsertObjectSorted(o, b.Track(track), true);
    return o;
}

// A disc project of the disc authoring module, named and placed in a
// folder. The module's layout chunk is an opaque block that it writes and
// reads back; the writer's and reader's entries are put back afterwards.
struct DiscProjectStandIn {
    DiscProjectStandIn(const char* name, const std::string& folder)
    {
        GetDiscServices().SaveVideoDiscToChunk = [](HMMIO file, ProjektInfo*, int) {
            return mmioWrite(file, "abc", 3) == 3 ? 0 : 1;
        };
        GetDiscServices().ReadDiscMakerDataChunk = [](const char*, HMMIO, const MMCKINFO& chunk) {
            return chunk.cksize == 3 ? 1 : 0;
        };
        vip->pi_Kind = PROJEKT_KIND_DISC;
        RenameProjekt(vip, name);
        std::snprintf(vip->pi_DirName, MODEL_NAME_LEN, "%s", WithTrailingSlash(folder).c_str());
    }
    ~DiscProjectStandIn() {}
    KeptServiceTables keptTables;
    ArrangementBuilder builder{0, false};
    ProjektInfo* vip = builder.vip;
};

class EditingTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
    }
    void TearDown() override
    {
        RemoveEditingServices();
        LoaderTest::TearDown();
    }

    // A wave project with a paged wave file of its own, filled with the
    // values of Value16.
    ProjektInfo* FilledWaveProjekt(const char* name, int32_t frames, int channels = 2, int32_t bits = 16)
    {
        ProjektInfo* p = WaveProjekt(name, frames, MF_FILE | MF_WAVEFILE | (channels == 2 ? MF_STEREO : MF_MONO), bits,
                                     0);
        if (!p)
            return nullptr;
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        VPointer* w = CreateVPointerForSample(s, 0, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
        for (int64_t i = 0; i < s->si_Size; ++i)
            WriteSampleFromFloat(w, static_cast<float>(bits == 8 ? Value16(i) / 256 : Value16(i)));
        FreeVPointer(w, __FILE__, __LINE__);
        return p;
    }
    // A wave project of the file NAME in the work folder, made or opened as
    // the flags of CreateProjekt say.
    ProjektInfo* WaveProjekt(const char* name, int32_t frames, uint32_t media, int32_t bits, uint32_t createFlags)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = media;
        params.nsp_Bits = bits;
        params.nsp_Length = frames;
        params.npp_Name = name;
        params.npp_Folder = work.c_str();
        if (waveRate > 0)
            params.npp_SampleRate = waveRate;
        return CreateProjekt(&params, createFlags);
    }
    // The rate of the wave projects made here (0: the program's default);
    // sound of the arrangement's rate plays sample for sample.
    int32_t waveRate = 0;
    static std::vector<int32_t> Values(SampleInfo* s) { return tev::test::SampleValues(s); }
    // The wave file of a wave project written out (pages and header).
    std::string WrittenWave(ProjektInfo* p)
    {
        WriteAllPagesForProject(p);
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        EXPECT_EQ(FinishWaveFile(p, s, -1), MMSYSERR_NOERROR);
        return work + "/" + NameWithoutExtension(p->pi_FileName) + ".WAV";
    }
};

} // namespace editing
