// A program-like setting for the loader tests: the audio engine, the import
// controller, the services of the model, media import and project files, a
// hard-disk work folder in the test's own folder, and media files made by sox
// and ffmpeg.
#pragma once

#include "tests/support/TestSupport.h"

#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/ProjectLoader.h"

#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace loader {

// Brings up the audio engine, model, import and project-file services for each test, and supplies
// the media and project files to load. Run executes an outside tool and turns a bad exit code into
// a non-fatal test failure, so Tone and Encode still return their path when the tool failed.
// OverviewValues reads the peaks the engine stored, and ReferencePeaks gets its own from a Python
// script, so that a test can compare the two lists. Whatever a test loads is deleted in TearDown
// while the services are still installed.
inline bool Run(const std::vector<std::string>& argv)
{
    tev::test::CommandResult r = tev::test::RunCommand(argv);
    if (r.exitCode != 0)
        ADD_FAILURE() << argv[0] << " failed: " << r.output;
    return r.exitCode == 0;
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(dir.Path());
        InstallModelServices();
        InstallAudioEngineLinks();
        ASSERT_EQ(InitAudioEngine(), 1);
        ASSERT_NE(CreateImportController(), nullptr);
        InstallImportServices();
        InstallProjectFileServices();
        // Both caches are emptied here and again in TearDown, so that entries made for one test's
        // files do not serve the next.
        ClearImportFileInfoCache();
        ClearFileInfoCache();
        work = dir / "work";
        std::filesystem::create_directories(work);
        std::snprintf(SampleBase->ssb_HDDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
        // The export folder is only named here, not created, unlike the work and media folders.
        std::snprintf(SampleBase->ssb_ExportDirectory, MODEL_NAME_LEN, "%s/", (dir / "export").c_str());
        std::filesystem::create_directories(dir / "media");
    }
    void TearDown() override
    {
        // Each pass takes the head of the list again, so the loop ends only because DeleteProjekt
        // unlinks what it deletes. This has to come before the engine and the services go.
        for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
            while (ProjektInfo* p = FirstEntry<ProjektInfo>(list))
                DeleteProjekt(p);
        DestroyImportController();
        ClearImportFileInfoCache();
        ClearFileInfoCache();
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveProjectFileServices();
        RemoveImportServices();
        RemoveModelServices();
    }

    // A tone of two sines (one per channel), 16-bit PCM, the same on every
    // run (-R: sox's dither seeded with a fixed number).
    std::string Tone(const std::string& name, int rate, int channels, double seconds)
    {
        std::string path = dir / ("media/" + name);
        // clang-format off
        std::vector<std::string> argv = {"sox", "-R", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels),
                                         "-b", "16", path, "synth", std::to_string(seconds), "sine", "440"};
        // clang-format on
        if (channels > 1)
            argv.insert(argv.end(), {"sine", "1250"});
        // Scales the tone to 0.6 of full level, a 16-bit peak of about 19660, which leaves
        // headroom below clipping.
        argv.insert(argv.end(), {"vol", "0.6"});
        loader::Run(argv);
        return path;
    }
    std::string Encode(const std::string& wav, const std::string& name, const std::string& codec)
    {
        std::string path = dir / ("media/" + name);
        // ffmpeg picks the container from the extension of the name, so name and codec must fit
        // together; -y replaces an existing file.
        loader::Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", codec, path});
        return path;
    }

    // The first level of a sample's overview, channel values interleaved.
    static std::vector<int> OverviewValues(SampleInfo* s)
    {
        std::vector<int> out;
        SampleInfo* ov = s ? s->si_Overview : nullptr;
        if (!ov)
            return out;
        VPointer* r = CreateVPointer(ov, 0, VP_READ, ov->si_BytesPerSample, __FILE__, __LINE__);
        // The read call takes no index: the pointer moves on by one value each time. The cast
        // drops the fraction, so -3.7 becomes -3.
        for (int64_t i = 0; i < ov->si_Size; ++i)
            out.push_back(int(ReadSampleAsFloat(r)));
        FreeVPointer(r, __FILE__, __LINE__);
        return out;
    }
    // The independent computation of the same peaks.
    static std::vector<int> ReferencePeaks(const std::string& path, int channels)
    {
        tev::test::CommandResult r = tev::test::RunPythonScript("projectfiles/loader/check_overview.py",
                                                                {path, std::to_string(channels)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<int> out;
        std::istringstream in(r.output);
        // Reads whitespace-separated integers and stops at the first word that is not one; a
        // failed script may therefore give a short or empty list besides the recorded failure.
        for (int v; in >> v;)
            out.push_back(v);
        return out;
    }

    // A sample project file (QOWA with SHDP) describing a media file, with
    // the checksum chunk mcso when asked.
    static void WriteSampleProject(const std::string& path, const std::string& media, int32_t frames, int32_t channels,
                                   int32_t rate, const BYTE* mcso)
    {
        std::vector<BYTE> h(824, 0);
        // Stores a 32-bit value at a byte offset of the header, in the machine's own byte order;
        // fields not put stay zero.
        auto put = [&](int at, int32_t v) { std::memcpy(&h[size_t(at)], &v, 4); };
        put(0, frames);
        put(8, 1);
        put(12, 16);
        put(24, rate);
        // Gives 0xA6 for two channels and 0x66 for any other count.
        put(28, int32_t(0x26 | (channels == 2 ? 0x80 : 0x40)));
        put(32, 16);
        // The path goes into three slots, at 40, 300 and 560. No terminator is copied: the
        // zero-filled header supplies it, so the path must be shorter than 260 bytes or it runs
        // into the next slot.
        std::memcpy(&h[40], media.c_str(), media.size());
        std::memcpy(&h[300], media.c_str(), media.size());
        std::memcpy(&h[560], media.c_str(), media.size());
        std::string body = "QOWA";
        // Appends the id, the 4-byte length and the data. No pad byte is added, which RIFF needs
        // only after odd lengths; 824 and 16 are even.
        auto chunk = [&](const char* id, const void* data, uint32_t n) {
            body.append(id, 4);
            body.append(reinterpret_cast<const char*>(&n), 4);
            body.append(static_cast<const char*>(data), n);
        };
        chunk("SHDP", h.data(), 824);
        if (mcso)
            chunk("mcso", mcso, 16);
        // The RIFF size leaves out its own 8-byte header: 4 + 8 + 824 = 836, or 860 with the 24
        // bytes of mcso.
        uint32_t n = uint32_t(body.size());
        std::ofstream(path, std::ios::binary) << "RIFF" << std::string(reinterpret_cast<const char*>(&n), 4) << body;
    }

    tev::test::TempDir dir;
    std::string work;
    HeadlessUiSink sink;
    // Must be declared after the sink it refers to: members are destroyed in reverse order, so the
    // scope ends while the sink still exists, and both outlast TearDown.
    UiSinkScope scope{sink};
};

} // namespace loader
