// The loader's hand-over to the project-file reader, the finishing of an
// editing load, and audio that plays through a reader.
#include "ReadingFixture.h"
#include "KeptServiceTables.h"

#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "model/ProjectFileServices.h"
#include "core/UsageCounterServices.h"

namespace {

using reading::QowaWriter;

class LoaderSteps : public reading::ReadingTest {
protected:
    void SetUp() override
    {
        reading::ReadingTest::SetUp();
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Name = "Arrangement.MVM";
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = 44100;
        vip = CreateProjekt(&params, 0);
        ASSERT_NE(vip, nullptr);
    }
    void TearDown() override
    {
        // The projects go first, while the services that free them are in place.
        reading::ReadingTest::TearDown();
        GetViewServices() = savedViews;
        SetCompressedAudioMode(0);
    }
    HRESULT Load(const std::string& path, int mode, ProjektInfo** out, DWORD flags = 0, DWORD options = 0)
    {
        ClearImportFileInfoCache();
        return LoadProjectEx(out, path.c_str(), mode, mode == LOAD_MODE_STANDALONE ? nullptr : vip, flags, options, -1,
                             120.0f, nullptr);
    }

    std::string folder = dir / "";
    ProjektInfo* vip = nullptr;
    KeptServiceTables keptTables;
    ViewServices savedViews = GetViewServices();
};

struct MovieCall {
    DWORD openFlags = 0;
    int addToDisc = -1;
};
MovieCall g_movieCall;

TEST_F(LoaderSteps, MovieFilesGetTheReadersFlagWord)
{
    const std::string path = dir / "Film.MVM";
    QowaWriter(path).Chunk("SVIP", reading::MovieHeader(2, 48000));
    GetProjectFileServices().LoadProjectFileByType = [](const char*, int, int addToDisc, char*, DWORD openFlags) {
        g_movieCall = {openFlags, addToDisc};
        return static_cast<ProjektInfo*>(nullptr);
    };
    struct Case {
        DWORD flags, options;
        DWORD openFlags;
        int addToDisc;
    };
    const Case cases[] = {
        // preview 0x1 stays, "not the working movie" 0x10 creates directly,
        // no error messages adds 0x20; reuse bits are not the reader's.
        {LF_PREVIEW | LF_NOT_WORKING_MOVIE | LF_NO_REUSE, 0, 0x31, 0},
        // errors shown: no 0x20; unattended and the open option move to
        // their places in the reader's word.
        {LF_SHOW_ERRORS, LO_UNATTENDED | 0x2000 | LO_NO_SURROUND, 0x20200, 1},
    };
    for (const Case& c : cases) {
        g_movieCall = {};
        ProjektInfo* p = nullptr;
        EXPECT_EQ(Load(path, LOAD_MODE_STANDALONE, &p, c.flags, c.options), E_FAIL);
        EXPECT_EQ(g_movieCall.openFlags, c.openFlags);
        EXPECT_EQ(g_movieCall.addToDisc, c.addToDisc);
    }
}

struct VideoReader {
    bool present;
    uint32_t flags;
    uint64_t frameTable;
};
VideoReader g_reader;
std::vector<std::string> g_uses;

TEST_F(LoaderSteps, EditingLoadKeepsTheFileKeyAndCountsMpegImports)
{
    const std::string wav = Tone("Key.wav", 8000, 1, 0.2);
    GetImportServices().GetVideoReaderFlags = [](ProjektInfo*, uint32_t* flags) {
        *flags = g_reader.flags;
        return g_reader.present;
    };
    GetImportServices().GetVideoFrameTableSize = [](ProjektInfo*) { return g_reader.frameTable; };
    GetUsageCounterServices().CountUse = [](const char* key, const char* section, uint32_t, int32_t, int32_t) {
        g_uses.push_back(std::string(section) + "/" + key);
    };
    struct Case {
        VideoReader reader;
        const char* counted; // null: nothing counted
    };
    const Case cases[] = {
        {{true, 4, 129}, "MODULES/ImportMPEG_newFT"},
        {{true, 0x2000, 128}, "MODULES/ImportMPEG_noFT"},
        {{true, 0x1, 500}, nullptr},
        {{false, 4, 500}, nullptr},
    };
    for (const Case& c : cases) {
        g_reader = c.reader;
        g_uses.clear();
        ProjektInfo* p = nullptr;
        // A loaded file is reused, but the editing finish runs every time.
        ASSERT_EQ(Load(wav, LOAD_MODE_EDIT, &p), S_OK);
        ASSERT_NE(p, nullptr);
        // Every load counts its file kind; MPEG readers count their frame table.
        std::vector<std::string> expected{"IMPORT_TYPES/.wav"};
        if (c.counted)
            expected.push_back(c.counted);
        EXPECT_EQ(g_uses, expected);
    }
    // The key is the base name's, whatever the folder or the case.
    EXPECT_EQ(GetLastLoadedFileNameKey(), ComputeFileNameKey("/elsewhere/KEY.WAV"));
    EXPECT_NE(GetLastLoadedFileNameKey(), ComputeFileNameKey(wav.substr(0, wav.size() - 7).append("Kez.wav").c_str()));
}

TEST_F(LoaderSteps, AGrowingVideoFileIsMarked)
{
    GetImportServices().GetVideoReaderFlags = [](ProjektInfo*, uint32_t* flags) {
        *flags = g_reader.flags;
        return g_reader.present;
    };
    int stream = 0;
    vip->pi_VideoReader = &stream; // a project with a video reader
    const VideoReader steps[] = {{true, 0x2000 | 0x4, 0}, {false, 0, 0}, {true, 0x4, 0}};
    const bool growing[] = {true, true, false}; // an unanswered question keeps the mark
    for (int i = 0; i < 3; ++i) {
        g_reader = steps[i];
        EXPECT_EQ(RefreshProjektGrowingFlag(vip), steps[i].present && growing[i]);
        EXPECT_EQ((vip->pi_Flags2 & 0x10) != 0, growing[i]);
    }
    vip->pi_VideoReader = nullptr;
    EXPECT_FALSE(RefreshProjektGrowingFlag(vip)); // no reader at all
    EXPECT_FALSE(RefreshProjektGrowingFlag(nullptr));
}

int g_viewSetups;
int g_infoTexts;

TEST_F(LoaderSteps, AudioPlayedThroughAReaderIsSetUpLikeAnyProject)
{
    const std::string wav = Tone("Song.wav", 44100, 2, 0.3);
    const std::string ogg = Encode(wav, "Song.ogg", "libvorbis");
    g_viewSetups = g_infoTexts = 0;
    GetViewServices().SetupProjectViews = [](ProjektInfo* p) { g_viewSetups += p->pi_Kind == PROJEKT_KIND_WAVE; };
    GetViewServices().RefreshProjectInfoTexts = [](ProjektInfo* p) { g_infoTexts += p->pi_Kind == PROJEKT_KIND_WAVE; };
    SetCompressedAudioMode(1); // Ogg through a reader
    ProjektInfo* p = nullptr;
    ASSERT_EQ(Load(ogg, LOAD_MODE_EDIT, &p), S_OK);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Flags & 0x1030u, 0x1030u); // a reader project, not a decoded copy
    EXPECT_EQ(g_viewSetups, 1);
    EXPECT_GE(g_infoTexts, 1);
    EXPECT_TRUE(IsProjectNamed(p));
}

} // namespace
