/*
 * Writes the disc menu templates as a shared window picture plus, for each look, a background
 * JPEG, a movie project and an ini file. The public writer saves the window picture first, because
 * each project then adds it by path, once per window. Within a project, track 0 holds the
 * background and the tracks from 1 on hold one window each; the object's name is also its ini
 * section, which ties the two files together. Pictures and window rectangles share one frame size,
 * so that size must change in one place.
 */
#include "content/MenuTemplateSet.h"

#include "content/ContentSession.h"
#include "core/TextFormat.h"
#include "editing/AddFile.h"
#include "editing/VirtClip.h"
#include "editing/WaveProjektObjects.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "pictures/PictureFiles.h"
#include "projectfiles/MovieProject.h"
#include "video/ObjectGeometry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kMenuTemplateWidth = 720, kMenuTemplateHeight = 576;
constexpr double kMenuTemplateSeconds = 8.0;
constexpr const char* kWindowPicture = "finestra.jpg";
constexpr int kMenuPictureQuality = 90;

struct MenuPicture {
    BITMAPINFOHEADER header{};
    std::vector<BYTE> bits;
};

// A black 24-bit picture. Rows are stored without padding, which fits a DIB only because 720 * 3 =
// 2160 bytes is a multiple of four; a width that breaks this needs a padded stride here and in
// both painters.
MenuPicture BlankMenuPicture()
{
    MenuPicture picture;
    picture.header.biSize = sizeof picture.header;
    picture.header.biWidth = kMenuTemplateWidth;
    picture.header.biHeight = kMenuTemplateHeight;
    picture.header.biPlanes = 1;
    picture.header.biBitCount = 24;
    picture.bits.assign(size_t(kMenuTemplateWidth) * 3 * kMenuTemplateHeight, 0);
    return picture;
}

// The background: a vertical gradient between the look's two colours
// (rows bottom up, as a DIB keeps them; bytes blue, green, red).
MenuPicture BackgroundPicture(const MenuTemplateLook& look)
{
    MenuPicture picture = BlankMenuPicture();
    for (int y = 0; y < kMenuTemplateHeight; ++y) {
        // t runs from 0 in the bottom row to 1 in the top row. In "Classico" blue goes from 24 to
        // 88, so row 115 has t = 0.2 and 36.8, cut to 36.
        const double t = double(y) / (kMenuTemplateHeight - 1);
        BYTE* row = picture.bits.data() + size_t(y) * kMenuTemplateWidth * 3;
        for (int x = 0; x < kMenuTemplateWidth; ++x)
            for (int c = 0; c < 3; ++c)
                row[x * 3 + 2 - c] = static_cast<BYTE>(look.bottom[c] + t * (look.top[c] - look.bottom[c]));
    }
    return picture;
}

// What a window shows before the disc's movies fill it: a grey frame.
MenuPicture WindowPicture()
{
    MenuPicture picture = BlankMenuPicture();
    for (int y = 0; y < kMenuTemplateHeight; ++y)
        for (int x = 0; x < kMenuTemplateWidth; ++x) {
            const bool border = x < 12 || y < 12 || x >= kMenuTemplateWidth - 12 || y >= kMenuTemplateHeight - 12;
            std::fill_n(picture.bits.data() + (size_t(y) * kMenuTemplateWidth + x) * 3, 3, BYTE(border ? 220 : 96));
        }
    return picture;
}

// Puts a picture on a track and stretches it to `length` samples, keeping both end fields equal.
// Returns null when the file could not be added, so callers must check before using the object.
PlayListEntry* AddMenuPicture(ProjektInfo* project, int32_t track, const std::string& path, int32_t length)
{
    PlayListEntry* o = AddFileToArrangement(path.c_str(), nullptr, track, 0, project, 2, 1, 0, kInsertFlags, -1);
    if (o) {
        o->ple_EndZeit = o->ple_StartZeit + length;
        o->ple_TempEndZeit = o->ple_EndZeit;
    }
    return o;
}

bool WriteMenuTemplate(const std::string& folder, const MenuTemplateLook& look)
{
    const std::string background = (fs::path(folder) / (std::string(look.file) + ".jpg")).string();
    const MenuPicture picture = BackgroundPicture(look);
    // The JPEG has to be on disk before the project can add it as an object.
    if (!SaveDibAsJpeg(background, &picture.header, picture.bits.data(), kMenuPictureQuality))
        return false;
    const std::string dir = folder + "/";
    const std::string name = std::string(look.file) + ".mvm";
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_Name = name.c_str();
    params.npp_Folder = dir.c_str();
    params.npp_TrackCount = 1 + static_cast<int32_t>(look.windows.size());
    ProjektInfo* project = CreateProjekt(&params, 0);
    if (!project)
        return false;
    project->pi_Res[0] = kMenuTemplateWidth;
    project->pi_Res[1] = kMenuTemplateHeight;
    const auto length = static_cast<int32_t>(ProjektMillisecondsToSamples(project, kMenuTemplateSeconds * 1000.0));
    // From here failures are gathered in `made` instead of returning, so that the project is
    // deleted on every path.
    bool made = AddMenuPicture(project, 0, background, length) != nullptr;
    std::ofstream ini(dir + look.file + ".ini", std::ios::binary);
    int32_t track = 1;
    for (const MenuWindowLook& window : look.windows) {
        PlayListEntry* o = AddMenuPicture(project, track, dir + kWindowPicture, length);
        made &= o != nullptr;
        if (!o)
            break;
        std::snprintf(o->ple_Name, sizeof o->ple_Name, "Finestra%d", track);
        // Fractions of the frame become pixels: the "Classico" window lands at 180, 46.08 and is
        // 360 by 288.
        SetObjectSizePosFromProjectScale(o, project, project, 0, window.left * kMenuTemplateWidth,
                                         window.top * kMenuTemplateHeight, window.width * kMenuTemplateWidth,
                                         window.height * kMenuTemplateHeight);
        ini << "[" << o->ple_Name << "]\nDescription=Film\nFit=MATERIAL_TO_PLACE_HOLDER\nAspectRatio=4:3\n\n";
        ++track;
    }
    const auto loop = static_cast<int32_t>(ProjektMillisecondsToSamples(project, look.loopSeconds * 1000.0));
    made &= SetCursorEntry(project, "Menuloop", MARKER_POSITION, loop, 0) != nullptr;
    // Flushing before the result is taken makes a failed open or write of the ini count as a
    // failure.
    made &= bool(ini.flush());
    SetProjectNamed(project, 1);
    {
        // The pictures are found beside the template wherever it lies.
        std::vector<std::unique_ptr<FolderlessSource>> pictures;
        // The guards must outlive SaveProjekt, so the list holds them until the block ends, and
        // the block ends before the project they refer to is deleted.
        for (SampleInfo* t : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(t)) {
                SetObjectSourceFileName(o, fs::path(GetObjectSourcePath(o)).filename().c_str());
                pictures.push_back(std::make_unique<FolderlessSource>(o->ple_PI));
            }
        made &= SaveProjekt(project, int(SAVE_NO_FOLDERS));
    }
    DeleteProjekt(project);
    CloseUnusedWaveProjekte();
    return made;
}

} // namespace

const std::vector<MenuTemplateLook>& ShippedMenuTemplates()
{
    static const std::vector<MenuTemplateLook> looks = {
        {"Classico", {24, 40, 88}, {4, 8, 24}, {{0.25, 0.08, 0.5, 0.5}}, 0.0},
        {"Galleria", {96, 52, 24}, {28, 12, 8}, {{0.06, 0.12, 0.42, 0.42}, {0.52, 0.12, 0.42, 0.42}}, 2.0},
    };
    return looks;
}

// An error from creating the folder is not checked here; it surfaces when the window picture
// cannot be saved. The first failure ends the run and leaves the files already written.
bool WriteMenuTemplates(ContentSession& session, const std::string& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    const MenuPicture window = WindowPicture();
    if (!session.Ready() || !SaveDibAsJpeg((fs::path(folder) / kWindowPicture).string(), &window.header,
                                           window.bits.data(), kMenuPictureQuality))
        return false;
    for (const MenuTemplateLook& look : ShippedMenuTemplates())
        if (!WriteMenuTemplate(folder, look))
            return false;
    return true;
}
