// Every header kind of the form makes its project; sample-project headers
// find their audio; the settings chunk of older, shorter files keeps its
// defaults; a file that cannot be read whole leaves nothing behind.
#include "ReadingFixture.h"

#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "projectfiles/MovieProject.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"

#include <filesystem>

namespace {

using reading::QowaWriter;
using reading::Record;

class HeaderChunks : public reading::ReadingTest {};

TEST_F(HeaderChunks, EachHeaderKindMakesItsProject)
{
    struct Case {
        const char* id;
        int32_t kind, tracks, rate, newKind;
        bool mediaOpened;
    };
    // Effect files try their effects on a two-track movie at the default
    // rate whatever their header says; object files keep their header's
    // movie; neither opens the movie's media for effect files.
    const Case cases[] = {
        {"SVIP", PROJEKT_KIND_VIP, 5, 44100, 3, true},  {"SIFX", PROJEKT_KIND_VIP, 2, 48000, 9, false},
        {"SAFX", PROJEKT_KIND_VIP, 2, 48000, 9, false}, {"S3FX", PROJEKT_KIND_VIP, 2, 48000, 9, false},
        {"STFX", PROJEKT_KIND_VIP, 5, 44100, 3, true},  {"SCFX", PROJEKT_KIND_VIP, 5, 44100, 3, true},
        {"SOBJ", PROJEKT_KIND_VIP, 5, 44100, 3, true},
    };
    static int mediaCalls;
    GetProjectFileServices().LoadPhysicalFiles = [](ProjektInfo*, std::vector<PhysicalFileRecord>&, const char*, void*,
                                                    uint32_t) {
        ++mediaCalls;
        return MediaLoad::Loaded;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        mediaCalls = 0;
        const std::string path = dir / (std::string(c.id) + ".qowa");
        QowaWriter(path).Chunk(c.id, reading::MovieHeader(5, 44100, 3)).List("phys").End();
        ProjektInfo* p = Read(path);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pi_Kind, c.kind);
        EXPECT_EQ(p->pi_SampleInfoCount, c.tracks);
        EXPECT_EQ(p->pi_Periods, c.rate);
        EXPECT_EQ(p->pi_NewProjectKind, c.newKind);
        EXPECT_EQ(mediaCalls, c.mediaOpened ? 1 : 0);
        EXPECT_EQ(p->pi_ViewCount, 1);
        EXPECT_EQ(p->pi_ExtraFlags & PI_EXTRA_LOADING, 0); // cleared at the end of the load
        EXPECT_FALSE(IsProjectNamed(p));                   // only PROI marks the name as the user's
        DeleteProjekt(p);
    }

    // A range project: a wave project whose samples live in the file.
    const std::string rap = dir / "Range.RAP";
    QowaWriter(rap).Chunk("SRAP", reading::SampleHeader(1000, 22050, 0x80, "", "", ""));
    ProjektInfo* p = Read(rap);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Kind, PROJEKT_KIND_WAVE);
    EXPECT_EQ(p->pi_Periods, 22050);
    EXPECT_STREQ(p->pi_FileName, "Range.RAP");
    EXPECT_TRUE(IsProjectNamed(p));
    DeleteProjekt(p);
}

std::string g_defaultFiles;

TEST_F(HeaderChunks, EffectFilesShowTheirEffectsOnAPreview)
{
    const std::string folder = dir / "defaults";
    std::filesystem::create_directories(folder);
    g_defaultFiles = folder;
    GetSettingsServices().GetDefaultFilesFolder = [](char* out, int size) {
        std::snprintf(out, size_t(size), "%s", g_defaultFiles.c_str());
    };
    // Only the wave form of the audio preview is there.
    std::filesystem::copy_file(Tone("preview.wav", 22050, 1, 0.2), folder + "/PreviewAFX.WAV");
    struct Case {
        const char* id;
        bool preview;
    };
    const Case cases[] = {{"SAFX", true}, {"S3FX", false}, {"SIFX", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = dir / (std::string(c.id) + ".fx");
        QowaWriter(path).Chunk(c.id, reading::MovieHeader(2, 48000)).List("phys").End();
        const int32_t before = SampleBase->sb_ProjektCount;
        ProjektInfo* p = Read(path);
        ASSERT_NE(p, nullptr); // with or without its preview
        ProjektInfo* preview = nullptr;
        for (auto* w = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); w; w = NextEntry(w))
            if (w->pi_Flags & 0x1000)
                preview = w;
        EXPECT_EQ(SampleBase->sb_ProjektCount, before + (c.preview ? 1 : 0));
        EXPECT_EQ(preview != nullptr, c.preview);
        if (preview) {
            EXPECT_EQ(preview->pi_MediaFileIndex, 0);
            DeleteProjekt(preview);
        }
        DeleteProjekt(p);
    }
}

TEST_F(HeaderChunks, SampleProjectHeadersFindTheirAudio)
{
    const std::string wave = Tone("Take.wav", 44100, 2, 0.5);
    const uint32_t stereoFile = 0x26 | 0x80;
    std::filesystem::create_directories(dir / "project");
    std::filesystem::create_directories(dir / "moved");

    // The recorded file where it was.
    const std::string here = dir / "project/Here.HDP";
    QowaWriter(here).Chunk("SHDP", reading::SampleHeader(22050, 44100, stereoFile, wave, wave, wave));
    ProjektInfo* p = Read(here);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Kind, PROJEKT_KIND_WAVE);
    EXPECT_EQ(p->pi_Periods, 44100);
    EXPECT_STREQ(p->pi_OriginalFileNameForHDP, wave.c_str());
    EXPECT_STREQ(p->pi_SourceFileName, wave.c_str());
    EXPECT_TRUE(IsProjectNamed(p));
    DeleteProjekt(p);

    // A header that claims more samples than its file holds makes a project
    // of what the file holds; a device named as the file makes none.
    const std::string claims = dir / "project/Claims.HDP";
    QowaWriter(claims).Chunk("SHDP", reading::SampleHeader(50000000, 44100, stereoFile, wave, wave, wave));
    p = Read(claims);
    ASSERT_NE(p, nullptr);
    EXPECT_LE(p->pi_Size, int32_t(std::filesystem::file_size(wave) / 4));
    EXPECT_GE(p->pi_Size, 22050);
    DeleteProjekt(p);
    const std::string device = dir / "project/Device.HDP";
    QowaWriter(device).Chunk("SHDP", reading::SampleHeader(50000000, 44100, stereoFile, "/dev/zero", "", ""));
    EXPECT_EQ(Read(device), nullptr);
    // A stereo track of more samples than 32-bit positions reach is refused.
    const std::string huge = dir / "project/Huge.HDP";
    QowaWriter(huge).Chunk(
        "SHDP",
        reading::SampleHeader(0x7f000000, 44100, stereoFile | MF_NO_OWN_FILE | SHDP_COMPRESSED_READER, "", "", ""));
    EXPECT_EQ(Read(huge), nullptr);
    // Sound through a compressed reader of a file that is gone keeps its
    // claimed length but builds no overview of it.
    const std::string gonePath = dir / "gone/Long.mp3";
    const std::string referenced = dir / "project/Referenced.HDP";
    QowaWriter(referenced)
        .Chunk("SHDP", reading::SampleHeader(50000000, 44100, stereoFile | MF_NO_OWN_FILE | SHDP_COMPRESSED_READER,
                                             gonePath, gonePath, gonePath));
    p = Read(referenced);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Size, 50000000);
    ASSERT_NE(FirstEntry<SampleInfo>(&p->pi_SampleInfoList), nullptr);
    EXPECT_EQ(FirstEntry<SampleInfo>(&p->pi_SampleInfoList)->si_Overview, nullptr);
    DeleteProjekt(p);

    // Recorded in a folder that is gone: the file of that name beside the
    // project file is taken.
    const std::string beside = dir / "project/Take.wav";
    std::filesystem::copy_file(wave, beside);
    const std::string gone = dir / "gone/Take.wav";
    const std::string moved = dir / "project/Moved.HDP";
    QowaWriter(moved).Chunk("SHDP", reading::SampleHeader(22050, 44100, stereoFile, gone, gone, gone));
    p = Read(moved);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->pi_OriginalFileNameForHDP, beside.c_str());
    EXPECT_STREQ(p->pi_SourceFileName, beside.c_str()); // the recorded source is gone too
    DeleteProjekt(p);

    // No recorded file: the wave made from the project's source (Clip.mpg
    // gives Clip_mpg.WAV beside it).
    const std::string source = dir / "moved/Clip.mpg";
    tev::test::WriteFileText(source, "not really a video");
    std::filesystem::copy_file(wave, dir / "moved/Clip_mpg.WAV");
    const std::string derived = dir / "project/Derived.HDP";
    QowaWriter(derived).Chunk("SHDP", reading::SampleHeader(22050, 44100, stereoFile, "", "", source));
    p = Read(derived);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->pi_OriginalFileNameForHDP, (dir / "moved/Clip_mpg.WAV").c_str());
    EXPECT_STREQ(p->pi_SourceFileName, source.c_str()); // the source exists and is no sample project
    DeleteProjekt(p);

    // A loaded wave project of that file name whose own source is gone too:
    // no project, and the settings after the header have nothing to go into.
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_MEMORY | MF_WAVEFILE | MF_STEREO;
    params.nsp_Length = 100;
    params.npp_Name = "Nowhere.wav";
    params.npp_Folder = "";
    ProjektInfo* stale = CreateProjekt(&params, 0);
    ASSERT_NE(stale, nullptr);
    std::snprintf(stale->pi_SourceFileName, sizeof stale->pi_SourceFileName, "%s", (dir / "gone/Nowhere.wav").c_str());
    const std::string lost = dir / "project/Lost.HDP";
    const std::string nowhere = dir / "gone/Nowhere.wav";
    QowaWriter(lost)
        .Chunk("SHDP", reading::SampleHeader(22050, 44100, stereoFile, nowhere, nowhere, nowhere))
        .Chunk("PROI", reading::Settings(848, 44100, 120.0f));
    const int32_t before = SampleBase->sb_ProjektCount;
    EXPECT_EQ(Read(lost), nullptr);
    EXPECT_EQ(SampleBase->sb_ProjektCount, before);
    DeleteProjekt(stale);

    // Without such a project there is still no audio to make the project
    // from; the file itself is sound.
    EXPECT_EQ(Read(lost), nullptr);
    EXPECT_EQ(SampleBase->sb_ProjektCount, before - 1);
    EXPECT_FALSE(ShowedBoxContaining(lost));

    // A loaded wave project of that name whose source went away: the file
    // of its name beside the project file is taken.
    params.npp_Name = "Beside.wav";
    stale = CreateProjekt(&params, 0);
    ASSERT_NE(stale, nullptr);
    std::snprintf(stale->pi_SourceFileName, sizeof stale->pi_SourceFileName, "%s", (dir / "gone/Beside.wav").c_str());
    const std::string besideToo = dir / "project/Beside.wav";
    std::filesystem::copy_file(wave, besideToo);
    const std::string found = dir / "project/Found.HDP";
    const std::string elsewhere = dir / "elsewhere/Beside.wav";
    QowaWriter(found).Chunk("SHDP", reading::SampleHeader(22050, 44100, stereoFile, elsewhere, elsewhere, elsewhere));
    p = Read(found);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->pi_OriginalFileNameForHDP, besideToo.c_str());
    DeleteProjekt(p);
    DeleteProjekt(stale);
}

TEST_F(HeaderChunks, RangeProjectsCarryTheirSamples)
{
    std::string ramp;
    for (int i = 0; i < 1000; ++i) {
        const int16_t v = static_cast<int16_t>(i * 3 - 1500);
        ramp.append(reinterpret_cast<const char*>(&v), 2);
    }
    const std::string path = dir / "Ramp.RAP";
    QowaWriter(path).Chunk("SRAP", reading::SampleHeader(1000, 22050, MF_MONO, "", "", "")).Chunk("data", ramp);
    ProjektInfo* p = Read(path);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->si_Size, 1000);
    VPointer* r = CreateVPointer(s, 0, VP_READ, s->si_BytesPerSample, __FILE__, __LINE__);
    std::vector<int> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(int(ReadSampleAsFloat(r)));
    FreeVPointer(r, __FILE__, __LINE__);
    for (int i : {0, 1, 500, 999})
        EXPECT_EQ(values[size_t(i)], i * 3 - 1500) << i;
    DeleteProjekt(p);

    // Sample data that ends before its samples do is not read from what
    // follows it: the file is damaged.
    const std::string cut = dir / "Cut.RAP";
    QowaWriter(cut)
        .Chunk("SRAP", reading::SampleHeader(1000, 22050, MF_MONO, "", "", ""))
        .Chunk("data", ramp.substr(0, 1200))
        .Chunk("zzzz", std::string(1000, 'z'));
    const int32_t before = SampleBase->sb_ProjektCount;
    EXPECT_EQ(Read(cut), nullptr);
    EXPECT_EQ(SampleBase->sb_ProjektCount, before);
    EXPECT_TRUE(ShowedBoxContaining(cut));
}

TEST_F(HeaderChunks, SettingsOfShorterOlderFiles)
{
    struct Case {
        const char* what;
        size_t size;
        float tempo;
        int32_t numerator, denominator; // written at 836 and 840 when the record reaches them
        double initialTempo;
        int32_t wantNumerator, wantDenominator;
    };
    const Case cases[] = {
        {"ends before the frame rate", 720, 100.0f, 0, 0, 100.0, 4, 4},
        {"ends before the frame rate, no usable tempo", 720, 1.0f, 0, 0, 0.0, 4, 4},
        {"ends before the time signature", 836, 90.0f, 0, 0, 90.0, 4, 4},
        {"whole record", 848, 90.0f, 3, 8, 90.0, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record settings = reading::Settings(c.size, 22050, c.tempo);
        if (c.size >= 848)
            settings.I32(836, c.numerator).I32(840, c.denominator);
        // A wave project: the movie list's own 4/4 fallback does not apply.
        const std::string path = dir / "Settings.RAP";
        QowaWriter(path).Chunk("SRAP", reading::SampleHeader(1000, 22050, 0x80, "", "", "")).Chunk("PROI", settings);
        ProjektInfo* p = Read(path);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pi_BPMInitial, c.initialTempo);
        EXPECT_EQ(p->pi_BarMeasures[0], c.wantNumerator);
        EXPECT_EQ(p->pi_BarMeasures[1], c.wantDenominator);
        DeleteProjekt(p);
    }

    // A movie keeps the frame rate its header gave when PROI is too short
    // to carry one.
    Record header = reading::MovieHeader(2, 48000);
    Record longHeader(40);
    longHeader.Text(0, header.Bytes()).F64(24, 30.0);
    const std::string movie = dir / "Short.mvm";
    QowaWriter(movie).Chunk("SVIP", longHeader).Chunk("PROI", reading::Settings(720, 48000, 100.0f));
    ProjektInfo* p = Read(movie);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_FrameRate, 30.0);
    EXPECT_TRUE(IsProjectNamed(p));
    DeleteProjekt(p);
}

// Each of these small files once had the reader make half a billion tracks
// or a billion frames before anything was checked against the file.
TEST_F(HeaderChunks, WhatAHeaderAsksForIsCheckedBeforeAnythingIsMade)
{
    const int32_t movies = SampleBase->sb_PLProjektCount, waves = SampleBase->sb_ProjektCount;
    for (const char* name :
         {"project/movie-asks-half-a-billion-tracks.MVM", "project/object-file-asks-half-a-billion-tracks.MVM",
          "project/range-asks-a-billion-frames.MVM", "project/sample-asks-half-a-billion-samples.MVM",
          "project/sample-through-another-file-asks-124-tracks.MVM"}) {
        const std::string path = tev::test::FuzzRegressionInput(name);
        EXPECT_EQ(Read(path), nullptr) << name;
        EXPECT_TRUE(ShowedBoxContaining(path)) << "reported as damaged: " << name;
    }
    EXPECT_EQ(SampleBase->sb_PLProjektCount, movies);
    EXPECT_EQ(SampleBase->sb_ProjektCount, waves);

    // A range header that ends before its bit depth keeps the 16 bits of
    // the defaults (it once left 0, a negative shift).
    ProjektInfo* p = Read(tev::test::FuzzRegressionInput("project/range-short-header-no-bit-depth.MVM"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Size, 100);
    EXPECT_EQ(FirstEntry<SampleInfo>(&p->pi_SampleInfoList)->si_Bits, 16);
    DeleteProjekt(p);
}

// A rate no project runs at once made the movie at that rate, and its
// master effects sized their lines by it (gigabytes).
TEST_F(HeaderChunks, ARateNoProjectRunsAtIsTakenAsDamage)
{
    ProjektInfo* p = Read(tev::test::FuzzRegressionInput("project/movie-at-two-billion-hertz.MVM"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Periods, 44100) << "the header's default";
    DeleteProjekt(p);

    struct Case {
        int32_t headerRate, settingsRate, want;
    };
    const Case cases[] = {
        {0, 48000, 48000},
        {-44100, 32000, 32000},
        {999, 0, 44100},
        {384001, 22050, 22050},
        {384000, -1, 384000},
        {48000, INT32_MAX, 48000},
        {INT32_MAX, INT32_MIN, 44100},
        {1000, 384001, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.headerRate) + " then " + std::to_string(c.settingsRate));
        const std::string path = dir / "Rate.mvm";
        QowaWriter(path)
            .Chunk("SVIP", reading::MovieHeader(2, c.headerRate))
            .Chunk("PROI", reading::Settings(720, c.settingsRate, 100.0f));
        p = Read(path);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pi_Periods, c.want);
        DeleteProjekt(p);
    }

    // A sample's rate is its audio's: a damaged one refuses the file.
    const int32_t waves = SampleBase->sb_ProjektCount;
    const std::string rap = dir / "Rate.RAP";
    QowaWriter(rap).Chunk("SRAP", reading::SampleHeader(1000, INT32_MAX, 0x80, "", "", ""));
    EXPECT_EQ(Read(rap), nullptr);
    EXPECT_TRUE(ShowedBoxContaining(rap));
    EXPECT_EQ(SampleBase->sb_ProjektCount, waves);
}

TEST_F(HeaderChunks, AFileThatCannotBeReadWholeLeavesNothingBehind)
{
    // A marker chunk that claims more bytes than its list holds.
    std::string body = "QOWA";
    auto chunk = [](const std::string& id, const std::string& data, uint32_t claimed) {
        std::string c = id;
        c.append(reinterpret_cast<const char*>(&claimed), 4);
        return c + data;
    };
    const std::string svip = reading::MovieHeader(2, 48000).Bytes();
    body += chunk("SVIP", svip, uint32_t(svip.size()));
    const std::string crsr = chunk("crsr", std::string(128, '\0'), 400);
    body += chunk("LIST", "crss" + crsr, uint32_t(4 + crsr.size()));
    const std::string path = dir / "Damaged.mvm";
    const uint32_t size = uint32_t(body.size());
    tev::test::WriteFileText(path, "RIFF" + std::string(reinterpret_cast<const char*>(&size), 4) + body);

    const int32_t movies = SampleBase->sb_PLProjektCount;
    EXPECT_EQ(Read(path, LOAD_DIRECT_CREATION | LOAD_UNATTENDED), nullptr);
    EXPECT_FALSE(ShowedBoxContaining(path)) << "an unattended load asks and tells nothing";
    EXPECT_EQ(Read(path), nullptr);
    EXPECT_EQ(SampleBase->sb_PLProjektCount, movies);
    EXPECT_TRUE(ShowedBoxContaining(path));

    // Media the user gives up on end the load too, but the file is sound:
    // nothing stays open and the file is not called damaged.
    GetProjectFileServices().LoadPhysicalFiles = [](ProjektInfo*, std::vector<PhysicalFileRecord>&, const char*, void*,
                                                    uint32_t) { return MediaLoad::Cancelled; };
    const std::string cancelled = dir / "Cancelled.mvm";
    QowaWriter(cancelled).Chunk("SVIP", reading::MovieHeader(2, 48000)).List("phys").End();
    EXPECT_EQ(Read(cancelled), nullptr);
    EXPECT_EQ(SampleBase->sb_PLProjektCount, movies);
    EXPECT_FALSE(ShowedBoxContaining(cancelled));
}

} // namespace
