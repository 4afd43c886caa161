// A movie on the disc converted through the program's own module: the
// module asks the program for the conversion, the export engine writes the
// disc's format, and ffprobe, dvdauthor and lsdvd judge the files.
#include "DiscExporterStatus.h"
#include "ExportFixture.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/MediaClips.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscAuthoringInstall.h"
#include "disc/DiscBurnerUI.h"
#include "disc/DiscConversion.h"
#include "disc/DiscEstimates.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerEditTab.h"
#include "disc/DiscFunctionRequests.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMenuEncoding.h"
#include "disc/DiscMenuMediaInfo.h"
#include "disc/DiscMenus.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "disc/OnDiscEditing.h"
#include "disc/module/DiscAuthoring.h"
#include "export/ExportEngine.h"
#include "export/ExportHelpers.h"
#include "export/ModuleHost.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "projectfiles/ProjectFileServices.h"
#include "core/File.h"
#include "core/InstallationFiles.h"
#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "model/TrackOperations.h"
#include "projectfiles/ProjectLoader.h"
#include "core/MainFrameServices.h"
#include "core/InfoException.h"
#include "core/SettingsServices.h"
#include "model/ObjectNumbers.h"
#include "platform/mmio/FileSystem.h"
#include "listeners/VideoServices.h"
#include "model/Markers.h"
#include "shell/WorkFolders.h"
#include "video/ObjectGeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ConvertDiscMovieFn = int (*)(uint32_t disc, int index, const char* destination, int64_t splitPoint,
                                   ModuleProgressFn progress, void* user, TConvertInfo* info, TContentFormat* format);

int GoOn(int, void*) { return 0; }

// Frames of noise, which no encoder makes smaller than its rate allows.
IZQVideoFrame* NoiseFrame(ProjektInfo*, int64_t position, int32_t, const VideoFrameInfo* wanted, uint32_t,
                          PlayListEntry*, IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = FilledFrame(wanted, allocator, 0);
    if (!frame)
        return nullptr;
    uint32_t state = static_cast<uint32_t>(position) * 2654435761u + 1;
    auto* bits = static_cast<uint8_t*>(frame->GetBits());
    const BITMAPINFOHEADER* format = frame->GetFormat();
    const size_t bytes = static_cast<size_t>(((format->biWidth * 3 + 3) & ~3) * std::abs(format->biHeight));
    for (size_t i = 0; i < bytes; ++i) {
        state = state * 1664525u + 1013904223u;
        bits[i] = static_cast<uint8_t>(state >> 24);
    }
    return frame;
}

// Moving stripes over a fine texture: material an encoder fills its rate
// with, as filmed scenes do.
IZQVideoFrame* DetailFrame(ProjektInfo*, int64_t position, int32_t, const VideoFrameInfo* wanted, uint32_t,
                           PlayListEntry*, IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = FilledFrame(wanted, allocator, 0);
    if (!frame)
        return nullptr;
    const BITMAPINFOHEADER* format = frame->GetFormat();
    const int width = format->biWidth, height = std::abs(format->biHeight), stride = (width * 3 + 3) & ~3;
    const int shift = static_cast<int>(position / 1920) * 3;
    auto* bits = static_cast<uint8_t*>(frame->GetBits());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                bits[y * stride + x * 3 + c] = static_cast<uint8_t>(((x + shift) ^ (y * (c + 1))) * 7 + (x * y) % 29);
    return frame;
}

// The picture stretch threshold the engine had at the last detail frame.
int32_t g_thresholdSeen = -1;

IZQVideoFrame* DetailFrameNotingThreshold(ProjektInfo* source, int64_t position, int32_t at,
                                          const VideoFrameInfo* wanted, uint32_t flags, PlayListEntry* object,
                                          IZQVideoAllocator* allocator)
{
    g_thresholdSeen = GetVideoGeometrySettings().stretchThreshold;
    return DetailFrame(source, position, at, wanted, flags, object, allocator);
}

uint32_t VideoRate()
{
    HeldInterface<IZQBitrateInfoAndControl> rates(CurrentDisc().exporter, IID_IZQBitrateInfoAndControl);
    uint32_t value = 0, nominal = 0, minimum = 0, maximum = 0;
    EXPECT_EQ(rates->GetBitrate(&value, &nominal, &minimum, &maximum, 2), S_OK);
    return value;
}

// Stops once the percentage reaches 30.
int StopAtThirtyPercent(int percent, void* seen)
{
    *static_cast<int*>(seen) = percent;
    return percent >= 30 ? 1 : 0;
}

std::map<std::string, std::string> Probe(const std::string& file)
{
    std::map<std::string, std::string> values;
    for (const char* stream : {"v:0", "a:0"}) {
        const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                              "stream=codec_name,width,height,r_frame_rate,sample_rate,"
                                              "display_aspect_ratio:format=format_name",
                                              "-of", "default=nw=1", file});
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                values[std::string(stream, 1) + "." + line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

double AspectValue(const std::string& ratio)
{
    const size_t colon = ratio.find(':');
    return colon == std::string::npos ? 0 : std::stod(ratio.substr(0, colon)) / std::stod(ratio.substr(colon + 1));
}

std::vector<std::string> ListedFiles(const TConvertInfo& info)
{
    std::vector<std::string> files;
    for (const char* at = info.fileList; *at; at += std::strlen(at) + 1)
        files.emplace_back(at);
    return files;
}

class DiscConversionTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        GetVideoServices().GetVideoFrameFromPhysicalPI = &GreyFrame;
        movie = std::make_unique<ArrangementBuilder>(1);
        const int32_t rate = movie->vip->pi_Periods;
        movie->Add(0, 0, 10 * rate, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        movie->vip->pi_Size = 10 * rate;
        movie->vip->pi_FrameRate = 25.0;
        movie->vip->pi_AspectRatio = 4.0 / 3.0;
        ASSERT_TRUE(InitDiscMakerFrom(tev::test::BinaryDir() + "/app/rarazuvi.so", movie->vip));
        convert = DiscMakerEntry<ConvertDiscMovieFn>("ConvertDiscMovie");
        ASSERT_NE(convert, nullptr);
    }
    void TearDown() override
    {
        ExitDiscMaker();
        UnloadDiscMakerModule();
        ReleaseDiscExporter();
        ReleaseDiscProjectRecord();
        movie.reset();
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        ReopenDllPool();
        SetModuleLibraryFolder(nullptr);
        ExportFixture::TearDown();
    }

    void SetNorm(int standard)
    {
        HeldInterface<IZQExportSettings> settings(CurrentDisc().exporter, IID_IZQExportSettings);
        ASSERT_TRUE(settings);
        SettingValue value{};
        value.sv_Size = sizeof value;
        value.sv_VideoStandard = standard;
        ASSERT_EQ(settings->DoWithSettings(&value, SETTING_VIDEO_STANDARD | SETTING_OP_SET), S_OK);
    }

    int Convert(const std::string& destination, TConvertInfo* info, TContentFormat* format,
                ModuleProgressFn progress = &GoOn, void* user = nullptr)
    {
        *info = TConvertInfo{};
        info->cbSize = sizeof *info;
        *format = TContentFormat{};
        format->cbSize = sizeof *format;
        return convert(GetDiscProjectVideoDisc(GetCurrentDiscProject()), 0, destination.c_str(), -1, progress, user,
                       info, format);
    }

    // Chapter markers on the movie at 0, 3 and 7 seconds.
    void MarkThreeChapters()
    {
        const int32_t rate = movie->vip->pi_Periods;
        for (int32_t at : {0, 3 * rate, 7 * rate}) {
            MarkerPlacement placement;
            placement.mp_Position = at;
            ASSERT_NE(NewCursorEntry(movie->vip, MARKER_CHAPTER, &placement, nullptr), nullptr);
        }
    }

    // The movie lasts `seconds` now.
    void SetLength(int64_t seconds)
    {
        const int32_t end = static_cast<int32_t>(seconds * movie->vip->pi_Periods);
        PlayListEntry* object = FirstEntry<PlayListEntry>(&movie->Track(0)->si_PlayListEntryList);
        object->ple_EndZeit = object->ple_TempEndZeit = end;
        object->ple_EndSample = object->ple_OrigEndSample = end;
        movie->vip->pi_Size = end;
    }

    std::unique_ptr<ArrangementBuilder> movie;
    ConvertDiscMovieFn convert = nullptr;
};

TEST_F(DiscConversionTest, EachDiscTypeWritesTheStreamItsPlayersExpect)
{
    struct Case {
        UINT command;
        int norm; // 1 PAL, 2 NTSC
        const char* container;
        const char* video;
        const char* size[2];
        const char* rate;
        const char* audio;
        const char* audioRate;
        uint8_t generic;
        uint32_t frameSizeCode;
    };
    const Case cases[] = {
        {2884, 1, "mpeg", "mpeg2video", {"720", "576"}, "25/1", "ac3", "48000", 0, 0},
        {2884, 2, "mpeg", "mpeg2video", {"720", "480"}, "30000/1001", "ac3", "48000", 0, 0},
        {2886, 1, "mpeg", "mpeg1video", {"352", "288"}, "25/1", "mp2", "44100", 1, 0},
        {2885, 1, "mpeg", "mpeg2video", {"480", "576"}, "25/1", "mp2", "44100", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " norm " + std::to_string(c.norm));
        ASSERT_TRUE(SetDiscTypeFromCommand(c.command));
        SetNorm(c.norm);
        const std::string file = temp.Path().string() + "/movie_" + std::to_string(c.command) + "_" +
                                 std::to_string(c.norm) + ".mpg";
        TConvertInfo info;
        TContentFormat format;
        ASSERT_EQ(Convert(file, &info, &format), 0);
        EXPECT_EQ(info.resultFlags & 1, 1u);
        EXPECT_EQ(ListedFiles(info), std::vector<std::string>{file});
        const auto probed = Probe(file);
        EXPECT_EQ(probed.at("v.codec_name"), c.video);
        EXPECT_EQ(probed.at("v.width"), c.size[0]);
        EXPECT_EQ(probed.at("v.height"), c.size[1]);
        EXPECT_EQ(probed.at("v.r_frame_rate"), c.rate);
        // MPEG-1 keeps the pixel shape as one of its table's values.
        EXPECT_NEAR(AspectValue(probed.at("v.display_aspect_ratio")), 4.0 / 3.0, 0.01);
        EXPECT_EQ(probed.at("a.codec_name"), c.audio);
        EXPECT_EQ(probed.at("a.sample_rate"), c.audioRate);
        // The record describes what ffprobe found.
        EXPECT_EQ(format.cbSize, sizeof format);
        EXPECT_EQ(format.generic, c.generic);
        if (c.generic) {
            EXPECT_EQ(format.genEncoderType, 1u);
            EXPECT_EQ(std::to_string(format.genWidth), c.size[0]);
            EXPECT_EQ(std::to_string(format.genHeight), c.size[1]);
            EXPECT_EQ(std::to_string(format.genSampleRate), c.audioRate);
            EXPECT_EQ(format.genAudioFormat, 2u);                          // MPEG audio
            EXPECT_EQ(format.genBitrateType, c.command == 2885 ? 1u : 0u); // SVCD varies its rate, VCD does not
        } else {
            EXPECT_EQ(format.frameSizeCode, c.frameSizeCode);
            EXPECT_EQ(format.aspectCode, 1u);  // 4:3
            EXPECT_EQ(format.audioFormat, 0u); // AC-3
            EXPECT_EQ(format.audioChannels, 2u);
        }
    }
}

// The disc's exporter takes a chapter record whole and from the range's
// start on; a record too short, or one before the start, is refused.
TEST_F(DiscConversionTest, TheExporterRefusesAChapterRecordItCannotPlace)
{
    HeldInterface<IZQChapterInfo> chapters(CurrentDisc().exporter, IID_IZQChapterInfo);
    ASSERT_TRUE(chapters);
    const struct {
        uint32_t size;
        int64_t time;
        HRESULT result;
    } cases[] = {{24, 0, S_OK}, {32, 30000000, S_OK}, {23, 0, E_INVALIDARG}, {24, -1, E_INVALIDARG}};
    for (const auto& c : cases) {
        const ChapterRecord record{c.size, 3, c.time, 0, 0};
        EXPECT_EQ(chapters->AddChapter(&record), c.result) << c.size << " " << c.time;
    }
    EXPECT_EQ(chapters->AddChapter(nullptr), E_POINTER);
    EXPECT_EQ(chapters->ClearChapters(), S_OK);
}

// dvdauthor takes the DVD file into a title set, and lsdvd finds one title
// as long as the movie.
TEST_F(DiscConversionTest, DvdauthorBuildsATitleSetThatLsdvdReadsAsOneTitle)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    const std::string file = temp.Path().string() + "/movie.mpg", disc = temp.Path().string() + "/dvd";
    TConvertInfo info;
    TContentFormat format;
    ASSERT_EQ(Convert(file, &info, &format), 0);
    const auto titles = tev::test::RunCommand({"dvdauthor", "-o", disc, "-t", "-v", "pal+4:3", "-a", "ac3+en", file});
    ASSERT_EQ(titles.exitCode, 0) << titles.output;
    const auto toc = tev::test::RunCommand({"env", "VIDEO_FORMAT=PAL", "dvdauthor", "-o", disc, "-T"});
    ASSERT_EQ(toc.exitCode, 0) << toc.output;
    const auto listed = tev::test::RunCommand({"lsdvd", disc});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("Title: 01, Length: 00:00:10"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("Title: 02"), std::string::npos) << listed.output;
}

// The module's burn: a title per movie with a chapter on the frame of each
// chapter marker (lsdvd), VIDEO_TS in the image (pycdlib), VOBs
// ffprobe takes.
TEST_F(DiscConversionTest, TheBurnAuthorsTheChaptersAndWritesAnImageOfTheVideoFolder)
{
    for (const char* tool : {"xorriso", "dvdauthor", "lsdvd"})
        if (!tev::test::OnPath(tool))
            GTEST_SKIP() << tool << " authors and reads the disc";
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    MarkThreeChapters();
    using AuthorDiscFn = int (*)(uint32_t, const char*, const char*, ModuleProgressFn, void*);
    const auto author = DiscMakerEntry<AuthorDiscFn>("AuthorDisc");
    ASSERT_NE(author, nullptr);
    const std::string folder = temp / "burn", image = temp / "burn/Holidays.iso";
    ASSERT_EQ(author(GetDiscProjectVideoDisc(GetCurrentDiscProject()), folder.c_str(), image.c_str(), &GoOn, nullptr),
              0);
    const auto listed = tev::test::RunCommand({"lsdvd", "-c", folder + "/DVD"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("Title: 01"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("Title: 02"), std::string::npos) << listed.output;
    // One chapter per marker.
    std::vector<double> starts;
    double at = 0;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
        int h = 0, m = 0;
        double sec = 0;
        if (const size_t length = line.find("Chapter: ");
            length != std::string::npos &&
            std::sscanf(line.c_str() + line.find("Length: ") + 8, "%d:%d:%lf", &h, &m, &sec) == 3) {
            starts.push_back(at);
            at += h * 3600 + m * 60 + sec;
        }
    }
    ASSERT_EQ(starts.size(), 3u) << listed.output;
    // At their markers within a frame, though 7 s (frame 175) is no start
    // of a regular picture group.
    EXPECT_NEAR(starts[1], 3.0, 0.02);
    EXPECT_NEAR(starts[2], 7.0, 0.02);
    const auto iso = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c",
         "import pycdlib,sys; i=pycdlib.PyCdlib(); i.open(sys.argv[1]); "
         "print(sorted(c.file_identifier().decode() for c in i.list_children(iso_path='/VIDEO_TS')))",
         image});
    ASSERT_EQ(iso.exitCode, 0) << iso.output;
    EXPECT_NE(iso.output.find("VTS_01_1.VOB"), std::string::npos) << iso.output;
    EXPECT_NE(iso.output.find("VIDEO_TS.IFO"), std::string::npos) << iso.output;
    const auto probed = tev::test::RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                                               "csv=p=0", folder + "/DVD/VIDEO_TS/VTS_01_1.VOB"});
    EXPECT_EQ(probed.exitCode, 0) << probed.output;
    EXPECT_NE(probed.output.find("mpeg2video"), std::string::npos) << probed.output;
}

// A reader's answer of green for every frame: the movie as the menu's
// window shows it.
IZQVideoFrame* GreenFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                          IZQVideoAllocator* allocator)
{
    return FilledFrame(wanted, allocator, RGB(0, 200, 0));
}

// The program's readers of media and project files while it lives; the
// menus' background project goes with them.
struct ProgramReaders {
    ProgramReaders() : created(CreateImportController() != nullptr)
    {
        InstallImportServices();
        InstallProjectFileServices();
    }
    ~ProgramReaders()
    {
        ReleaseBackgroundMedia();
        DestroyImportController();
    }
    ProgramReaders(const ProgramReaders&) = delete;
    ProgramReaders& operator=(const ProgramReaders&) = delete;
    bool created;
};

// The menu's VOB of a burnt disc and a frame of it with its subpicture
// laid over, two seconds in.
struct BurntMenu {
    std::string vob, shot;
};

// The colours of a picture at the points (x, y pairs), as PIL reads them.
std::vector<std::array<int, 3>> PixelsAt(const std::string& picture, const std::vector<std::pair<int, int>>& points)
{
    std::vector<std::string> args{tev::test::PythonInterpreter(), "-c",
                                  "import sys; from PIL import Image; i=Image.open(sys.argv[1]).convert('RGB'); "
                                  "print(*(' '.join(map(str, i.getpixel((int(x), int(y))))) "
                                  "for x, y in zip(sys.argv[2::2], sys.argv[3::2])))",
                                  picture};
    for (const auto& [x, y] : points) {
        args.push_back(std::to_string(x));
        args.push_back(std::to_string(y));
    }
    const auto read = tev::test::RunCommand(args);
    EXPECT_EQ(read.exitCode, 0) << read.output;
    std::istringstream values(read.output);
    std::vector<std::array<int, 3>> colours(points.size());
    for (auto& colour : colours)
        values >> colour[0] >> colour[1] >> colour[2];
    return colours;
}

// A burn that carries the backup: the program's archive of the disc project
// in Backup and Content.plv naming the title's movie and title set, read
// back from the image with pycdlib. That disc, extracted into an optical
// drive, is edited on the disc from the edit tab's button: its projects come
// back into a BackupNN folder marked as lying on the disc, and the second
// press throws them away with that folder.
TEST_F(DiscConversionTest, ADiscBurntWithItsBackupIsEditedOnTheDisc)
{
    for (const char* tool : {"xorriso", "dvdauthor"})
        if (!tev::test::OnPath(tool))
            GTEST_SKIP() << tool << " authors and reads the disc";
    const ProgramReaders readers;
    ASSERT_TRUE(readers.created);
    // The disc project, its backup and the session as the program has them.
    struct DiscAuthoringInstalled {
        DiscAuthoringInstalled() { InstallDiscAuthoring(); }
        ~DiscAuthoringInstalled() { RemoveDiscAuthoring(); }
    } installed;
    const fs::path projects = temp / "projects";
    fs::create_directories(projects);
    RenameProjekt(movie->vip, "Holidays.MVM");
    std::snprintf(movie->vip->pi_DirName, MODEL_NAME_LEN, "%s/", projects.c_str());
    SetProjectNamed(movie->vip, 1);
    ProjektInfo* discProject = GetCurrentDiscProject();
    ASSERT_NE(discProject, nullptr);
    std::snprintf(discProject->pi_DirName, MODEL_NAME_LEN, "%s/", projects.c_str());
    std::snprintf(discProject->pi_FileName, MODEL_NAME_LEN, "Holidays.MFI");
    static std::string movies;
    movies = temp / "movies";
    fs::create_directories(movies);
    GetSettingsServices().GetWorkFolder = [](int, char* out, int size) {
        std::snprintf(out, size, "%s", movies.c_str());
    };
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    using SetDiscBackupFn = int (*)(uint32_t, int);
    using GetDiscBackupFn = int (*)(uint32_t);
    EXPECT_EQ(DiscMakerEntry<SetDiscBackupFn>("SetDiscBackup")(0, 1), -1) << "no such disc";
    EXPECT_EQ(DiscMakerEntry<GetDiscBackupFn>("GetDiscBackup")(0), -1);
    EXPECT_FALSE(DiscCarriesBackup());
    ASSERT_TRUE(SetDiscCarriesBackup(true));
    EXPECT_TRUE(DiscCarriesBackup());
    using AuthorDiscFn = int (*)(uint32_t, const char*, const char*, ModuleProgressFn, void*);
    const auto author = DiscMakerEntry<AuthorDiscFn>("AuthorDisc");
    const std::string folder = temp / "burn", image = temp / "burn/Holidays.iso";
    ASSERT_EQ(author(GetDiscProjectVideoDisc(GetCurrentDiscProject()), folder.c_str(), image.c_str(), &GoOn, nullptr),
              0);
    const auto read = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c",
         "import io, configparser, pycdlib, sys\n"
         "i = pycdlib.PyCdlib(); i.open(sys.argv[1])\n"
         "print(*sorted(c.rock_ridge.name().decode()[-4:] for c in i.list_children(rr_path='/Backup') "
         "if c.rock_ridge and not c.is_dot() and not c.is_dotdot()))\n"
         "b = io.BytesIO(); i.get_file_from_iso_fp(b, rr_path='/Content.plv')\n"
         "c = configparser.ConfigParser(); c.read_string(b.getvalue().decode())\n"
         "print(c['Track_1']['Origin'], c['Track_1']['File'], c['Track_1']['Path'], 'Track_2' in c)\n"
         "print(len(list(i.list_children(rr_path='/VIDEO_TS'))) > 2)\n",
         image});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, ".ZIP\nHolidays.mpg Holidays D:\\VIDEO_TS\\VTS_01_1.VOB False\nTrue\n");

    const std::string drive = temp / "drive";
    const std::string failure = tev::test::InPrivateMounts([&]() -> std::string {
        // An optical drive as the mount table shows one: its device a CD-ROM's.
        if (std::string mounted = tev::test::MountTmpfs(drive, "/dev/sr0", "256m"); !mounted.empty())
            return mounted;
        if (tev::test::RunCommand({"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", drive}).exitCode != 0)
            return "the image was not extracted";
        SetDriveRoot('E', drive.c_str(), DRIVE_UNKNOWN);
        if (DriveWithDiscBackup() != 'E')
            return "the drive is not taken for a disc with a backup";
        if (EditOnDiscFromEditTab() != 0 || !GetOnDiscEditingSession())
            return "editing on the disc did not begin";
        const std::string restored = GetOnDiscEditingSession()->restoredFolder;
        if (fs::path(restored).parent_path().parent_path() != movies ||
            fs::path(restored).parent_path().filename().string().rfind("Backup", 0) != 0 || !fs::is_directory(restored))
            return "restored into " + restored;
        // The movie plays its title where it lies, on the disc.
        std::vector<std::string> sources;
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            if (IsOnDiscEditingProject(p))
                for (SampleInfo* track : TracksOf(p))
                    for (PlayListEntry* o : ObjectsOf(track))
                        if (o->ple_PI)
                            sources.push_back(
                                (fs::path(o->ple_PI->pi_DirName) / o->ple_PI->pi_FileName).lexically_normal());
        if (sources != std::vector<std::string>{drive + "/VIDEO_TS/VTS_01_1.VOB"})
            return "the movie on the disc plays " + (sources.empty() ? std::string("nothing") : sources[0]);
        if (EditOnDiscFromEditTab() != 0 || GetOnDiscEditingSession() || AnyOnDiscEditingProject())
            return "the session did not end";
        if (fs::exists(restored))
            return "the session's folder stayed";
        return "";
    });
    SetDriveRoot('E', nullptr);
    GetSettingsServices().GetWorkFolder = nullptr;
    EXPECT_EQ(failure, "");
}

class DiscMenuBurn : public DiscConversionTest {
protected:
    // The movie with chapters at 0, 3 and 7 s burnt onto a disc whose menu
    // `choose` sets up in the module (the disc's handle given).
    void Burn(const std::function<void(uint32_t)>& choose, BurntMenu* burnt)
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = &GreenFrame;
        // The menu picture's files go to the temporary folder, the test's
        // for the burn.
        struct TemporaryFolderBack {
            PathSettingSnapshot before = TakePathSetting(kWorkFolderTemp);
            ~TemporaryFolderBack() { RestorePathSetting(before); }
        } back;
        ASSERT_EQ(SetPathSetting(kWorkFolderTemp, nullptr, temp.Path().c_str(), 0), S_OK);
        // Templates and pictures are read as the program reads them.
        const ProgramReaders readers;
        ASSERT_TRUE(readers.created);
        ASSERT_TRUE(SetDiscTypeFromCommand(2884));
        MarkThreeChapters();
        using AuthorDiscFn = int (*)(uint32_t, const char*, const char*, ModuleProgressFn, void*);
        const auto author = DiscMakerEntry<AuthorDiscFn>("AuthorDisc");
        ASSERT_TRUE(author);
        const uint32_t disc = GetDiscProjectVideoDisc(GetCurrentDiscProject());
        choose(disc);
        const std::string folder = temp / "burn", image = temp / "burn/Holidays.iso";
        ASSERT_EQ(author(disc, folder.c_str(), image.c_str(), &GoOn, nullptr), 0);
        burnt->vob = folder + "/DVD/VIDEO_TS/VIDEO_TS.VOB";
        burnt->shot = temp / "menu.png";
        const auto rendered = tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-i", burnt->vob, "-filter_complex",
                                                     "[0:v][0:s]overlay", "-ss", "2", "-frames:v", "1", burnt->shot});
        ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    }
    static std::string Streams(const std::string& vob)
    {
        return tev::test::RunCommand(
                   {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0", vob})
            .output;
    }
    bool ToolsFound()
    {
        for (const char* tool : {"xorriso", "dvdauthor", "spumux", "dvdunauthor", "ffmpeg", "sox"})
            if (!tev::test::OnPath(tool))
                return false;
        return true;
    }
};

// The burn with a shipped menu template: the disc starts in a menu of the
// video manager that the program encoded from the template, the movie
// playing in the template's window, the module's buttons over it as a
// subpicture, one per chapter, each playing its chapter (dvdunauthor reads
// the commands back from the disc).
TEST_F(DiscMenuBurn, TheBurnGivesTheDiscTheTemplatesMenuWithAButtonPerChapter)
{
    if (!ToolsFound())
        GTEST_SKIP() << "the disc tools author and read the disc";
    using SetMenuTemplateFn = int (*)(uint32_t, const char*);
    const auto choose = DiscMakerEntry<SetMenuTemplateFn>("SetDiscMenuTemplate");
    ASSERT_TRUE(choose);
    const std::string templ = tev::test::BinaryDir() + "/content/_Content/DiscMenus/Classico.mvm";
    ASSERT_TRUE(fs::exists(templ)) << templ;
    BurntMenu burnt;
    Burn([&](uint32_t disc) { ASSERT_EQ(choose(disc, templ.c_str()), 0); }, &burnt);
    if (HasFatalFailure())
        return;
    const std::string streams = Streams(burnt.vob);
    EXPECT_NE(streams.find("mpeg2video,720,576"), std::string::npos) << streams;
    EXPECT_NE(streams.find("dvd_subtitle"), std::string::npos) << streams;

    const fs::path unauthored = temp.Path() / "unauthored";
    fs::create_directories(unauthored);
    const auto back = tev::test::RunCommand(
        {"sh", "-c", "cd \"$1\" && dvdunauthor \"$2\"", "sh", unauthored.string(), (temp / "burn/DVD")});
    ASSERT_EQ(back.exitCode, 0) << back.output;
    std::ifstream in(unauthored / "dvdauthor.xml");
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<vmgm>"), std::string::npos) << xml;
    for (int chapter : {1, 2, 3})
        EXPECT_NE(xml.find("jump title 1 chapter " + std::to_string(chapter)), std::string::npos) << xml;
    EXPECT_EQ(xml.find("jump title 1 chapter 4"), std::string::npos) << xml;

    // The movie in the window, the template's blue around it, the first
    // button's white frame in the band below.
    const std::vector<discauthoring::MenuButton> buttons = discauthoring::MenuButtons({{"", {0, 1, 2}, ""}}, 720, 576);
    ASSERT_EQ(buttons.size(), 3u);
    const auto pixels = PixelsAt(burnt.shot,
                                 {{360, 190}, {40, 40}, {buttons[0].x0, (buttons[0].y0 + buttons[0].y1) / 2}});
    const auto& window = pixels[0];
    const auto& outside = pixels[1];
    const auto& edge = pixels[2];
    EXPECT_GT(window[1], 150);
    EXPECT_LT(window[0], 60);
    EXPECT_GT(outside[2], outside[1] + 10);
    EXPECT_GT(std::min({edge[0], edge[1], edge[2]}), 180);
}

// A menu the user designs: a picture of theirs over the frame with the
// movie in its window, and music of theirs looped under it; the burnt
// menu shows both and plays the music as its sound.
TEST_F(DiscMenuBurn, TheUsersPictureAndMusicMakeTheMenu)
{
    if (!ToolsFound())
        GTEST_SKIP() << "the disc tools author and read the disc";
    const std::string picture = temp / "Spiaggia.png", music = temp / "Musica.wav";
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "color=c=0xd02020:size=640x480", "-frames:v", "1", picture})
                  .exitCode,
              0);
    ASSERT_EQ(tev::test::RunCommand(
                  {"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", music, "synth", "3", "sine", "440", "vol", "0.5"})
                  .exitCode,
              0);
    using SetMenuMediaFn = int (*)(uint32_t, int, const char*);
    const auto media = DiscMakerEntry<SetMenuMediaFn>("SetDiscMenuMedia");
    ASSERT_TRUE(media);
    BurntMenu burnt;
    Burn(
        [&](uint32_t disc) {
            ASSERT_EQ(media(disc, 0, picture.c_str()), 0);
            ASSERT_EQ(media(disc, 1, music.c_str()), 0);
        },
        &burnt);
    if (HasFatalFailure())
        return;
    const std::string streams = Streams(burnt.vob);
    EXPECT_NE(streams.find("mpeg2video,720,576"), std::string::npos) << streams;
    EXPECT_NE(streams.find("dvd_subtitle"), std::string::npos) << streams;
    // The music is the menu's sound, looped: loud after its three seconds too.
    const auto loud = tev::test::RunCommand({"sh", "-c",
                                             "ffmpeg -i \"$1\" -map 0:a:0 -ss 5 -t 2 -af volumedetect "
                                             "-f null - 2>&1 | grep mean_volume",
                                             "sh", burnt.vob});
    ASSERT_NE(loud.output.find("mean_volume: -"), std::string::npos) << loud.output << streams;
    EXPECT_LT(std::stod(loud.output.substr(loud.output.find("mean_volume: -") + 14)), 20.0) << loud.output;
    // The user's red outside the window, its white frame, the movie's green inside.
    const discauthoring::MenuWindow window = discauthoring::PictureMenuWindow(720, 576);
    const auto pixels = PixelsAt(burnt.shot, {{40, 40},
                                              {(window.x0 + window.x1) / 2, (window.y0 + window.y1) / 2},
                                              {window.x0 - 2, (window.y0 + window.y1) / 2}});
    EXPECT_GT(pixels[0][0], 150);
    EXPECT_LT(pixels[0][1], 80);
    EXPECT_GT(pixels[1][1], 150);
    EXPECT_LT(pixels[1][0], 80);
    EXPECT_GT(std::min({pixels[2][0], pixels[2][1], pixels[2][2]}), 180);
}

// With the installation's menu project path set, the menu the module built
// from the movie's own file is saved there as a project (beside the files
// of that name, under the next free number) that loads back with the
// movie's clip in it.
TEST_F(DiscMenuBurn, TheMenuOfARealMovieIsKeptAsAProjectWhereTheInstallationSays)
{
    if (!ToolsFound())
        GTEST_SKIP() << "the disc tools author and read the disc";
    const std::string clip = temp / "Vacanze.avi";
    ASSERT_TRUE(MakeCounterClip(clip, 10));
    using SetMenuTemplateFn = int (*)(uint32_t, const char*);
    const auto choose = DiscMakerEntry<SetMenuTemplateFn>("SetDiscMenuTemplate");
    ASSERT_TRUE(choose);
    const std::string templ = tev::test::BinaryDir() + "/content/_Content/DiscMenus/Classico.mvm";
    CProfileProgramIni ini((temp.Path() / "tev4.ini").string());
    SetProgramIniAccess(&ini);
    struct IniBack {
        ~IniBack() { SetProgramIniAccess(nullptr); }
    } iniBack;
    const fs::path kept = temp.Path() / "menus/Menu.mvm";
    fs::create_directories(kept.parent_path());
    // The first numbered name is taken too: the next free one is used.
    for (const fs::path& taken : {kept, kept.parent_path() / "Menu_001.mvm"})
        std::ofstream(taken) << "earlier";
    ASSERT_TRUE(WriteInstallationString(0xC0006, "DiscMaker", "DebugMenuVipPath", kept.c_str()));
    BurntMenu burnt;
    Burn(
        [&](uint32_t disc) {
            // The movie plays the clip in place of the built object.
            SampleInfo* track = movie->Track(0);
            RemovePlayListEntry(track, FirstEntry<PlayListEntry>(&track->si_PlayListEntryList));
            ASSERT_NE(AddFileToArrangement(clip.c_str(), clip.c_str(), 0, 0, movie->vip, INSERT_OPTION_UPDATE_END, 1, 0,
                                           0, -1),
                      nullptr);
            ASSERT_EQ(choose(disc, templ.c_str()), 0);
        },
        &burnt);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(tev::test::ReadFileText(kept), "earlier");
    EXPECT_EQ(tev::test::ReadFileText(kept.parent_path() / "Menu_001.mvm"), "earlier");
    const fs::path saved = kept.parent_path() / "Menu_002.mvm";
    ASSERT_TRUE(fs::exists(saved));
    const ProgramReaders readers;
    ProjektInfo* loaded = LoadProject(saved.c_str(), 1, nullptr, 0, 0, 0, 120.0f, nullptr);
    ASSERT_NE(loaded, nullptr);
    bool holdsClip = false;
    for (SampleInfo* track : TracksOf(loaded))
        for (PlayListEntry* o : ObjectsOf(track))
            holdsClip = holdsClip || (o->ple_PI && std::string(o->ple_PI->pi_FileName) == "Vacanze.avi");
    EXPECT_TRUE(holdsClip) << "the movie's excerpt in the menu's window";
    DeleteProjekt(loaded);
}

// The menu the user edits in the editor is the one the disc gets: the
// module builds it once and keeps it, a movie the user opens in its place
// takes it over, and another menu choice closes it. Burnt, the user's edit
// shows: with the movie's excerpt taken out of the template's window the
// window no longer shows the movie.
TEST_F(DiscMenuBurn, TheMenuTheUserEditsInTheEditorIsTheOneBurnt)
{
    if (!ToolsFound())
        GTEST_SKIP() << "the disc tools author and read the disc";
    using SetMenuTemplateFn = int (*)(uint32_t, const char*);
    using EditDiscMenuFn = void* (*)(uint32_t);
    const auto choose = DiscMakerEntry<SetMenuTemplateFn>("SetDiscMenuTemplate");
    const auto edit = DiscMakerEntry<EditDiscMenuFn>("EditDiscMenu");
    ASSERT_TRUE(choose && edit);
    const std::string templ = tev::test::BinaryDir() + "/content/_Content/DiscMenus/Classico.mvm";
    const ProgramReaders readers;
    const uint32_t disc = GetDiscProjectVideoDisc(GetCurrentDiscProject());
    EXPECT_EQ(edit(disc), nullptr) << "a disc without a menu has none to edit";
    ASSERT_EQ(choose(disc, templ.c_str()), 0);
    auto* menu = static_cast<ProjektInfo*>(edit(disc));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(MakeWorkingMenu(menu));
    EXPECT_EQ(FindWorkingMenu(), menu);
    EXPECT_EQ(edit(disc), menu) << "built once, then kept";

    ArrangementBuilder opened(4);
    ASSERT_EQ(ReplaceDiscWorkingMovie(opened.vip), 1);
    EXPECT_FALSE(IsVIPInList(menu)) << "the old menu closed";
    EXPECT_EQ(edit(disc), opened.vip) << "the movie took the menu over";
    ASSERT_EQ(choose(disc, ""), 0);
    EXPECT_FALSE(IsVIPInList(opened.vip)) << "another choice closes the edited menu";
    opened.vip = nullptr;

    BurntMenu burnt;
    Burn(
        [&](uint32_t chosen) {
            ASSERT_EQ(choose(chosen, templ.c_str()), 0);
            auto* edited = static_cast<ProjektInfo*>(edit(chosen));
            ASSERT_NE(edited, nullptr);
            ASSERT_TRUE(MakeWorkingMenu(edited));
            // The user takes the movie's excerpt out of the window.
            const ProjektInfo* source = FirstEntry<PlayListEntry>(&movie->Track(0)->si_PlayListEntryList)->ple_PI;
            std::vector<std::pair<SampleInfo*, PlayListEntry*>> excerpts;
            for (SampleInfo* track : TracksOf(edited))
                for (PlayListEntry* o : ObjectsOf(track))
                    if (o->ple_PI == source)
                        excerpts.emplace_back(track, o);
            ASSERT_FALSE(excerpts.empty());
            for (const auto& [track, o] : excerpts)
                RemovePlayListEntry(track, o);
        },
        &burnt);
    if (HasFatalFailure())
        return;
    ASSERT_NE(FindWorkingMenu(), nullptr) << "the burn leaves the user's menu open";
    const auto window = PixelsAt(burnt.shot, {{360, 190}})[0];
    EXPECT_LT(window[1], 120) << "no movie green in the window: " << window[0] << " " << window[1] << " " << window[2];
    ASSERT_EQ(choose(disc, ""), 0);
    EXPECT_EQ(FindWorkingMenu(), nullptr);
}

// A menu encoded on its own: MPEG-2 of the disc's frame as long as the
// menu within a frame, the estimate within a tenth of the file; the
// exporter's settings as before afterwards.
TEST_F(DiscConversionTest, AMenuEncodesAtTheDiscsFrameForItsLength)
{
    GetVideoServices().GetVideoFrameFromPhysicalPI = &DetailFrameNotingThreshold;
    GetVideoGeometrySettings().stretchThreshold = 3;
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    ArrangementBuilder built(1);
    ProjektInfo* menu = built.vip;
    built.Add(0, 0, 8 * menu->pi_Periods)->ple_VideoFXFlags[0] = 0;
    TMenuCommon common{};
    common.cbSize = sizeof common;
    common.aspect = 4.0f / 3.0f;
    common.loopStart.value = -1;
    ASSERT_EQ(CBSetMenuCommon(menu, &common), 0);
    const std::vector<uint8_t> before = DiscExporterStatus();
    TEncodeOptions options{};
    options.cbSize = sizeof options;
    TContentFormat estimate{};
    estimate.cbSize = sizeof estimate;
    ASSERT_EQ(CBEncodeMenu(menu, nullptr, &options, &estimate), 0);
    int64_t estimated = 0;
    std::memcpy(&estimated, reinterpret_cast<const uint8_t*>(&estimate) + 32, sizeof estimated);
    const std::string file = temp / "menu.mpg";
    TContentFormat format{};
    format.cbSize = sizeof format;
    const std::string name = menu->pi_FileName;
    ASSERT_EQ(CBEncodeMenu(menu, file.c_str(), &options, &format), 0);
    EXPECT_EQ(menu->pi_FileName, name) << "no menu project path: the menu keeps its name";
    EXPECT_EQ(DiscExporterStatus(), before);
    EXPECT_EQ(g_thresholdSeen, 11) << "pictures stretched over narrow bars while the menu encodes";
    EXPECT_EQ(GetVideoGeometrySettings().stretchThreshold, 3) << "and the setting back afterwards";
    GetVideoGeometrySettings().stretchThreshold = 0;
    const auto probed = Probe(file);
    EXPECT_EQ(probed.at("v.codec_name"), "mpeg2video");
    EXPECT_EQ(probed.at("v.width"), "720");
    EXPECT_EQ(probed.at("v.height"), "576");
    const auto duration = tev::test::RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    EXPECT_NEAR(std::stod(duration.output), 8.0, 0.04 + 0.5) << "the muxer's start offset aside";
    const auto bytes = static_cast<double>(fs::file_size(file));
    EXPECT_NEAR(static_cast<double>(estimated), bytes, bytes * 0.1);
    // An output that cannot be written fails, as does one too long for the
    // export job.
    EXPECT_EQ(CBEncodeMenu(menu, (file + "/inside.mpg").c_str(), &options, &format), 1) << "a file is no folder";
    EXPECT_EQ(
        CBEncodeMenu(menu, (temp.Path().string() + "/" + std::string(300, 'm') + ".mpg").c_str(), &options, &format),
        1);
    // A record too short for the options is refused.
    options.cbSize = sizeof options - 1;
    EXPECT_EQ(CBEncodeMenu(menu, file.c_str(), &options, &format), 1);
    EXPECT_EQ(CBEncodeMenu(nullptr, file.c_str(), &options, &format), 1);
}

// Menu audio for the disc: its size estimated from the exporter's audio
// rate, and the file written as Windows Media audio, which ffprobe reads;
// an output of another kind is refused.
TEST_F(DiscConversionTest, MenuAudioIsConvertedToWindowsMediaOnly)
{
    const ProgramReaders readers;
    ASSERT_TRUE(readers.created);
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    const std::string tone = temp / "tone.wav";
    ASSERT_EQ(tev::test::RunCommand(
                  {"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", tone, "synth", "2", "sine", "440", "vol", "0.5"})
                  .exitCode,
              0);
    TAudioConversion request{};
    request.cbSize = sizeof request;
    request.source = tone.c_str();
    request.estimateOnly = 1;
    ASSERT_EQ(CBConvertAudiofile(nullptr, 0, &request, nullptr, nullptr, nullptr), 0);
    HeldInterface<IZQBitrateInfoAndControl> rates(CurrentDisc().exporter, IID_IZQBitrateInfoAndControl);
    uint32_t audio = 0, nominal = 0, minimum = 0, maximum = 0;
    ASSERT_EQ(rates->GetBitrate(&audio, &nominal, &minimum, &maximum, 1), S_OK);
    EXPECT_NEAR(static_cast<double>(request.estimatedSize), audio / 8.0 * 2.0, audio / 8.0 * 0.05);

    request.estimateOnly = 0;
    const std::string refused = temp / "menu.mp2", written = temp / "menu.WMA";
    EXPECT_EQ(CBConvertAudiofile(refused.c_str(), 0, &request, &GoOn, nullptr, nullptr), 1);
    EXPECT_FALSE(fs::exists(refused));
    ASSERT_EQ(CBConvertAudiofile(written.c_str(), 0, &request, &GoOn, nullptr, nullptr), 0);
    const auto codec = tev::test::RunCommand({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                              "stream=codec_name:format=duration", "-of", "default=nw=1", written});
    EXPECT_NE(codec.output.find("codec_name=wmav2"), std::string::npos) << codec.output;
    const size_t at = codec.output.find("duration=");
    ASSERT_NE(at, std::string::npos) << codec.output;
    EXPECT_NEAR(std::stod(codec.output.substr(at + 9)), 2.0, 0.1) << "the whole file";
    EXPECT_EQ(CBConvertAudiofile(written.c_str(), 0, nullptr, &GoOn, nullptr, nullptr), 1);
}

// The menu's frame from the content format and the settings' norm, its
// aspect the nearer of 4:3 and 16:9.
TEST_F(DiscConversionTest, TheMenuFrameFollowsTheFormatAndTheNorm)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    struct Case {
        uint32_t code;
        int standard; // 1 PAL, 2 NTSC
        int width, height;
        double rate;
    };
    const Case cases[] = {
        {0, 1, 720, 576, 25.0}, {1, 2, 704, 480, 29.97}, {3, 2, 352, 240, 29.97}, {3, 1, 352, 288, 25.0}};
    for (const Case& c : cases) {
        SetNorm(c.standard);
        TContentFormat format{};
        format.cbSize = sizeof format;
        format.frameSizeCode = c.code;
        ASSERT_EQ(ConfigureExportForDvdMenu(CurrentDisc().exporter, format, 1.55), S_OK) << c.code;
        HeldInterface<IZQExportSettings> settings(CurrentDisc().exporter, IID_IZQExportSettings);
        SettingValue value{};
        value.sv_Size = sizeof value;
        ASSERT_EQ(settings->DoWithSettings(&value, SETTING_FRAME_SIZE | SETTING_OP_GET), S_OK);
        ASSERT_EQ(settings->DoWithSettings(&value, SETTING_FRAME_RATE | SETTING_OP_GET), S_OK);
        EXPECT_EQ(value.sv_Width, c.width) << c.code;
        EXPECT_EQ(value.sv_Height, c.height) << c.code;
        EXPECT_NEAR(value.sv_FrameRate, c.rate, 0.01) << c.code;
    }
    TContentFormat unknown{};
    unknown.cbSize = sizeof unknown;
    unknown.frameSizeCode = 4;
    EXPECT_NE(ConfigureExportForDvdMenu(CurrentDisc().exporter, unknown, 1.0), S_OK);
    EXPECT_DOUBLE_EQ(MenuAspectOf(1.55), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(MenuAspectOf(1.56), 16.0 / 9.0);
}

// The module's "stop" at 30 % ends the conversion as cancelled, and the
// exporter keeps the settings it had before.
TEST_F(DiscConversionTest, AStopFromTheModuleCancelsAndLeavesTheExporterAsItWas)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    const std::vector<uint8_t> before = DiscExporterStatus();
    ASSERT_FALSE(before.empty());

    int seen = -1;
    TConvertInfo info;
    TContentFormat format;
    EXPECT_EQ(Convert(temp.Path().string() + "/stopped.mpg", &info, &format, &StopAtThirtyPercent, &seen), 4);
    EXPECT_GE(seen, 30);
    EXPECT_LT(seen, 100);
    EXPECT_EQ(info.resultFlags & 1, 0u);
    EXPECT_EQ(DiscExporterStatus(), before);
}

// The module's encoding run on the burn screen: the exporter's settings
// are kept at its start and put back at its end; off the burn screen the
// start keeps nothing.
TEST_F(DiscConversionTest, AnEncodingRunPutsTheExportersSettingsBackOnlyOnTheBurnScreen)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    const std::vector<uint8_t> before = DiscExporterStatus();
    ASSERT_FALSE(before.empty());

    EXPECT_EQ(CBCallFuncNr(discrequest::kPrepareEncoding, nullptr), 0);
    EXPECT_TRUE(IsEncodingPrepared());
    EXPECT_FALSE(ExporterSettingsBackup().HasBlob());
    EXPECT_EQ(CBCallFuncNr(discrequest::kFinishEncoding, nullptr), 0);
    EXPECT_FALSE(IsEncodingPrepared());

    GetMainFrameServices().GetMainScreenMode = [] { return 2; };
    EXPECT_EQ(CBCallFuncNr(discrequest::kPrepareEncoding, nullptr), 0);
    EXPECT_TRUE(ExporterSettingsBackup().HasBlob());
    SetNorm(1); // the run changes the exporter
    EXPECT_EQ(CBCallFuncNr(discrequest::kFinishEncoding, nullptr), 0);
    GetMainFrameServices().GetMainScreenMode = nullptr;
    EXPECT_FALSE(ExporterSettingsBackup().HasBlob());
    EXPECT_EQ(DiscExporterStatus(), before);
}

// A name the export job cannot hold whole is refused rather than cut.
TEST_F(DiscConversionTest, ADestinationLongerThanTheJobsFieldIsRefused)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    const std::string name = temp.Path().string() + "/" + std::string(300, 'm') + ".mpg";
    TConvertInfo info;
    TContentFormat format;
    EXPECT_EQ(Convert(name, &info, &format), 1);
    EXPECT_EQ(info.resultFlags & 1, 0u);
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("mmmm", 0), 0u) << entry.path();
}

// A file the module puts on the disc by itself (no movie of the user's)
// converts through a project of its own: the file's length, the standard
// aspect nearest its picture, the written file listed back, the exporter
// as it was; requests it cannot take answer 1.
TEST_F(DiscConversionTest, AFileOnItsOwnConvertsAtTheStandardAspectNearestItsPicture)
{
    const ProgramReaders readers;
    ASSERT_TRUE(readers.created);
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    const std::string clip = temp / "Intro.avi";
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=640x352:rate=25:duration=3", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "mpeg4", "-q:v", "3",
                                     "-c:a", "pcm_s16le", clip})
                  .exitCode,
              0);
    const std::vector<uint8_t> before = DiscExporterStatus();
    const size_t moviesBefore = SampleBase->sb_PLProjektCount;
    const std::string file = temp / "intro.mpg";
    TConvertInfo info{};
    info.cbSize = sizeof info;
    info.destination = clip.c_str();
    info.splitPoint = -1;
    TContentFormat format{};
    format.cbSize = sizeof format;
    ASSERT_EQ(CBConvertVideofile(file.c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0, &info, &format, &GoOn, nullptr, nullptr), 0);
    EXPECT_EQ(ListedFiles(info), std::vector<std::string>{file});
    EXPECT_EQ(info.destination, clip.c_str()) << "the module's record keeps its own fields";
    const auto probed = Probe(file);
    EXPECT_EQ(probed.at("v.codec_name"), "mpeg2video");
    EXPECT_NEAR(AspectValue(probed.at("v.display_aspect_ratio")), 16.0 / 9.0, 0.01);
    const auto duration = tev::test::RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    EXPECT_NEAR(std::stod(duration.output), 3.0, 0.5);
    EXPECT_EQ(DiscExporterStatus(), before);
    EXPECT_EQ(SampleBase->sb_PLProjektCount, moviesBefore) << "the file's project goes with the request";

    TConvertInfo old = info;
    old.cbSize = sizeof old - 8;
    TConvertInfo missing = info;
    const std::string gone = temp / "missing.avi";
    missing.destination = gone.c_str();
    TConvertInfo unnamed = info;
    unnamed.destination = nullptr;
    for (TConvertInfo* refused : {&old, &missing, &unnamed, static_cast<TConvertInfo*>(nullptr)})
        EXPECT_EQ(CBConvertVideofile((temp / "refused.mpg").c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0, refused, &format, &GoOn,
                                     nullptr, nullptr),
                  1);
    EXPECT_FALSE(fs::exists(temp / "refused.mpg"));
    EXPECT_EQ(DiscExporterStatus(), before);
}

// The module asks an estimate of every movie while it sizes the disc; the
// estimate of a movie whose encoder cannot make it smaller than its rate is
// within a tenth of what the encoding writes.
TEST_F(DiscConversionTest, TheDiscSizeHoldsEveryMoviesEstimateAndTheEstimateMeetsTheFile)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    int64_t used = 0, capacity = 0, fixed = 0;
    ComputeDiscSpace(&used, &capacity, &fixed);
    const int64_t estimate = ApplyOverheadFactor((6'000'000 + 192'000) / 8, 10, -1);
    EXPECT_EQ(estimate, 8'359'200);
    EXPECT_EQ(used, estimate + 2 * 1'048'576);
    EXPECT_EQ(fixed, 2 * 1'048'576);
    EXPECT_EQ(capacity, 4'700'000'000);
    EXPECT_DOUBLE_EQ(CurrentDisc().movieSeconds, 10.3);
    EXPECT_FALSE(CurrentDisc().metricsQueryRunning);

    GetVideoServices().GetVideoFrameFromPhysicalPI = &DetailFrame;
    const std::string file = temp.Path().string() + "/detail.mpg";
    TConvertInfo info;
    TContentFormat format;
    ASSERT_EQ(Convert(file, &info, &format), 0);
    const auto written = static_cast<double>(fs::file_size(file));
    EXPECT_NEAR(written / static_cast<double>(estimate), 1.0, 0.1) << written;
}

TEST_F(DiscConversionTest, AnOverheadFactorOutsideItsRangeBecomesTheDefault)
{
    struct Case {
        double factor;
        int64_t bytes;
    };
    for (const Case& c : {Case{2.16, 2160}, Case{2.17, 1080}, Case{1.0, 1080}, Case{-1, 1080}, Case{1.5, 1500}})
        EXPECT_EQ(ApplyOverheadFactor(100, 10, c.factor), c.bytes) << c.factor;
    // 40 minutes of HD 1080 pass the 32-bit range without wrapping.
    EXPECT_EQ(ApplyOverheadFactor(1'500'000, 2400, 1.5), 5'400'000'000);
}

// Three hours do not fit a DVD at the default rate: the re-encoding rate
// that fills the disc is chosen and set, smart rendering switched off.
TEST_F(DiscConversionTest, ShrinkingChoosesTheRateThatFillsTheDisc)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    bool low = true;
    EXPECT_EQ(AdaptBitrateForShrinking(true, false, true, &low), S_FALSE); // ten seconds fit
    EXPECT_EQ(VideoRate(), 6'000'000u);

    SetLength(3 * 3600);
    const double available = 4'700'000'000.0 - 2 * 1'048'576;
    const double render = available / 1.08 / (3 * 3600) * 8 - 192'000;
    const auto expected = static_cast<uint32_t>(std::floor(render / 1000 + 0.5) * 1000);
    EXPECT_EQ(AdaptBitrateForShrinking(false, false, true, &low), S_OK);
    EXPECT_EQ(VideoRate(), 6'000'000u); // asked only
    EXPECT_EQ(AdaptBitrateForShrinking(true, false, true, &low), S_OK);
    EXPECT_EQ(VideoRate(), expected);
    EXPECT_FALSE(low); // above the lower third of the range
    HeldInterface<IZQParameter> parameters(CurrentDisc().exporter, IID_IZQParameter);
    uint32_t smart = 7, size = sizeof smart, type = 0;
    ASSERT_EQ(parameters->GetParameter(22, &type, &smart, &size, 0), S_OK);
    EXPECT_EQ(smart, 0u);

    // Twelve hours on a CD need less than any rate the encoder offers:
    // nothing changes.
    ASSERT_TRUE(SetDiscTypeFromCommand(2886));
    SetLength(12 * 3600);
    EXPECT_EQ(AdaptBitrateForShrinking(true, false, true, &low), S_FALSE);
    EXPECT_EQ(VideoRate(), 1'150'000u);
    // The multi-disc type is left alone.
    CurrentDisc().moduleType = disctype::kMultiDisc;
    EXPECT_EQ(AdaptBitrateForShrinking(true, false, true, &low), S_FALSE);
}

TEST_F(DiscConversionTest, FittingTheTotalRateLeavesTheAudioAndCapsTheVideo)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    uint32_t total = 6'192'000;
    EXPECT_EQ(FitBitrateToDisc(&total), S_FALSE); // ten seconds fit
    EXPECT_EQ(total, 6'192'000u);
    SetLength(3 * 3600);
    ASSERT_EQ(FitBitrateToDisc(&total), S_OK);
    const double seconds = std::floor(3 * 3600 + 0.3 + 0.5);
    const auto video = static_cast<int64_t>((4'700'000'000.0 - 2 * 1'048'576) / seconds / 1.08 - 192'000 / 8.0) * 8;
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(video + 192'000), 8.0);
    ASSERT_TRUE(SetDiscTypeFromCommand(2886));
    SetLength(12 * 3600);
    total = 1'374'000;
    EXPECT_EQ(FitBitrateToDisc(&total), E_FAIL);
    EXPECT_EQ(total, 1'374'000u);
}

// The module's file list: the first file of each folder with its path, the
// others by name; a list that would fill the buffer fails whole.
class ListedEngine : public CExportEngine {
public:
    explicit ListedEngine(std::vector<std::string> files) : m_files(std::move(files)) {}
    HRESULT GetOutputFileCount(int32_t* count) override
    {
        *count = static_cast<int32_t>(m_files.size());
        return S_OK;
    }
    HRESULT GetOutputFileName(int32_t index, char* buffer, int32_t size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", m_files[static_cast<size_t>(index)].c_str());
        return S_OK;
    }

private:
    std::vector<std::string> m_files;
};

TEST_F(DiscConversionTest, TheFileListNamesEachFolderOnce)
{
    ListedEngine engine({"/discs/a/movie.mpg", "/discs/a/movie_1.mpg", "/discs/b/movie_2.mpg", "/discs/b/movie_3.mpg",
                         "/discs/a/movie_4.mpg"});
    TConvertInfo info{};
    info.cbSize = sizeof info;
    FillDestinationFileList(engine, &info);
    EXPECT_EQ(ListedFiles(info), (std::vector<std::string>{"/discs/a/movie.mpg", "movie_1.mpg", "/discs/b/movie_2.mpg",
                                                           "movie_3.mpg", "/discs/a/movie_4.mpg"}));

    // Eight entries of 256 bytes would leave no room for the list's end;
    // one byte less fits.
    std::vector<std::string> names;
    for (char folder = 'a'; folder < 'i'; ++folder)
        names.push_back("/" + std::string(252, folder) + "/1");
    ListedEngine full(names);
    try {
        FillDestinationFileList(full, &info);
        ADD_FAILURE() << "the list cannot fit";
    } catch (const CInfoException& e) {
        EXPECT_STREQ(e.GetText(), "Filling destination file buffer (for RARAzuvi) failed!");
    }
    names.back() = "/" + std::string(251, 'h') + "/1";
    ListedEngine fits(names);
    FillDestinationFileList(fits, &info);
    EXPECT_EQ(ListedFiles(info), names);
}

// A forced maximum size makes the engine cut the movie into parts; the
// list names them, and each part is a stream of its own.
TEST_F(DiscConversionTest, AForcedMaximumSizeSplitsTheMovieIntoListedParts)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    GetVideoServices().GetVideoFrameFromPhysicalPI = &NoiseFrame;
    // The engine keeps 10 MiB in reserve: parts of about 2 MiB.
    SetMaxFileSizeInMegaByte(12);
    const std::string file = temp.Path().string() + "/parts.mpg";
    TConvertInfo info;
    TContentFormat format;
    const int result = Convert(file, &info, &format);
    SetMaxFileSizeInMegaByte(0);
    ASSERT_EQ(result, 0);
    const std::vector<std::string> listed = ListedFiles(info);
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[0], file);
    for (size_t i = 1; i < listed.size(); ++i) {
        SCOPED_TRACE(listed[i]);
        EXPECT_EQ(listed[i].find('/'), std::string::npos);
        const std::string part = temp.Path().string() + "/" + listed[i];
        EXPECT_LE(fs::file_size(part), 12u * 1'048'576);
        EXPECT_EQ(Probe(part).at("v.codec_name"), "mpeg2video");
    }
}

// The MPEG half of the record names the frame size and the picture's shape
// as the exporter has them; an estimate describes the stream too.
TEST_F(DiscConversionTest, TheStreamRecordCodesTheFrameSizeAndAspect)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    HeldInterface<IZQExportSettings> settings(CurrentDisc().exporter, IID_IZQExportSettings);
    ASSERT_TRUE(settings);
    struct Case {
        int width, height;
        uint32_t code;
    };
    for (const Case& c : {Case{720, 576, 0}, Case{704, 480, 1}, Case{352, 576, 2}, Case{352, 288, 3}, Case{352, 240, 3},
                          Case{640, 480, 0}}) {
        SettingValue value{};
        value.sv_Size = sizeof value;
        value.sv_Width = c.width;
        value.sv_Height = c.height;
        ASSERT_EQ(settings->DoWithSettings(&value, SETTING_FRAME_SIZE | SETTING_OP_SET), S_OK);
        TContentFormat format{};
        format.cbSize = sizeof format;
        ASSERT_TRUE(FillContentFormatFromMPEGEncoderSettings(&format, false, nullptr));
        EXPECT_EQ(format.frameSizeCode, c.code) << c.width << "x" << c.height;
    }
    SettingValue wide{};
    wide.sv_Size = sizeof wide;
    wide.sv_AspectRatio = 16.0 / 9.0;
    ASSERT_EQ(settings->DoWithSettings(&wide, SETTING_ASPECT | SETTING_OP_SET), S_OK);
    TConvertInfo info{};
    info.cbSize = sizeof info;
    info.estimateOnly = 1;
    TContentFormat format{};
    format.cbSize = sizeof format;
    ASSERT_EQ(CBConvertMovie(movie->vip, 0, 0, 0, 0, 0, 0, 0, 0, 0, &info, &format, &GoOn, nullptr, nullptr), 0);
    EXPECT_EQ(format.aspectCode, 0u); // 16:9
    // A menu takes the shape the module described, here none: 4:3.
    format = TContentFormat{};
    format.cbSize = sizeof format;
    ASSERT_TRUE(FillContentFormatFromMPEGEncoderSettings(&format, true, nullptr));
    EXPECT_EQ(format.aspectCode, 1u);
}

TEST_F(DiscConversionTest, RecordsOfTheWrongSizeAreRefused)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    TConvertInfo info;
    TContentFormat format;
    info = TConvertInfo{};
    info.cbSize = sizeof info - 1;
    EXPECT_EQ(CBConvertMovie(movie->vip, 0, 0, 0, 0, 0, 0, 0, 0, 0, &info, &format, &GoOn, nullptr, nullptr), 1);
    format = TContentFormat{};
    format.cbSize = sizeof format - 4;
    EXPECT_FALSE(FillContentFormatFromMPEGEncoderSettings(&format, false, nullptr));
    format.cbSize = sizeof format;
    EXPECT_TRUE(FillContentFormatFromMPEGEncoderSettings(&format, false, nullptr));
    EXPECT_EQ(format.generic, 0);
    // An estimate without a format record leaves none filled.
    info = TConvertInfo{};
    info.cbSize = sizeof info;
    info.estimateOnly = 1;
    EXPECT_EQ(CBConvertMovie(movie->vip, 0, 0, 0, 0, 0, 0, 0, 0, 0, &info, nullptr, &GoOn, nullptr, nullptr), 0);
    EXPECT_EQ(info.sizeValid, 1u);
    EXPECT_EQ(info.estimatedSize, 8'359'200);
    TConvertInfoBuf buffer{};
    buffer.cbSize = sizeof buffer - 1;
    EXPECT_EQ(CBConvertMovieBuf(movie->vip, 0, &buffer, nullptr, nullptr, nullptr, nullptr), 1);
    // Without an exporter nothing is converted, not even estimated.
    ReleaseDiscExporter();
    EXPECT_EQ(CBConvertMovie(movie->vip, 0, 0, 0, 0, 0, 0, 0, 0, 0, &info, nullptr, &GoOn, nullptr, nullptr), 1);
    ASSERT_TRUE(SetDiscTypeFromCommand(2886));
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    // The buffer conversion needs an exporter that takes a data sink.
    buffer.cbSize = sizeof buffer;
    const TProgressParms progress{sizeof(TProgressParms), &GoOn, nullptr, nullptr};
    auto sink = [](const void*, uint32_t, void*) { return 0; };
    EXPECT_EQ(CBConvertMovieBuf(movie->vip, 0, &buffer, &format, &progress, sink, nullptr), 1);
}

} // namespace
