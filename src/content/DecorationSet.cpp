/*
 * Paints the decorations pixel by pixel from the tables of looks below and turns each into a PNG
 * picture with transparency, a JPEG icon and an object file, then writes the ini files that name
 * them. WriteDecorations drives it all on one scratch arrangement: each look puts its objects on
 * the tracks, saves them and takes them off again, so the next look starts from empty tracks. The
 * overlays need just the first track; a second is appended before the titles, which lie on it.
 * PaintDecoration keeps no state and serves the full pictures and the icons alike. The ini files
 * come last, into folders made while the object files were written.
 */
#include "content/DecorationSet.h"

#include "content/ContentSession.h"
#include "editing/AddFile.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "core/File.h"
#include "projectfiles/EffectFiles.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectReader.h"
#include "platform/user/RichEdit.h"
#include "editing/TrackInsertion.h"
#include "model/PlayListEntry.h"
#include "titles/TitleMotion.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The icon has the 4:3 shape of the full picture, so shrinking does not distort it: 640 / 96 and
// 480 / 72 are both 6.67.
constexpr int kIconWidth = 96;
constexpr int kIconHeight = 72;
constexpr int kIconQuality = 85;
// A decoration lasts at least two seconds on its object.
constexpr int kMinimumDecorationMs = 2000;

// Red lies in the lowest byte, as a COLORREF wants it: Rgb(212, 175, 55) gives 0x37AFD4.
constexpr COLORREF Rgb(BYTE r, BYTE g, BYTE b) { return COLORREF(r | (g << 8) | (b << 16)); }

// clang-format off
const std::vector<DecorationTab> kTabs = {
    {"Cornici", "Cornici"}, {"Vignette", "Vignette"}, {"Luci", "Luci"}, {"Titoli", "Titoli"},
};

// The size is measured against the height of 480 rows, so a border of 0.05 is 24 pixels wide. The
// last two numbers matter to glows and streaks and, for y alone, to banners; frames and vignettes
// ignore them. The rainbow frame leaves its colour at 0 because Hue supplies it. The first entry
// also serves as the standard icon in WriteEasyFxIni.
const std::vector<DecorationLook> kDecorations = {
    {"Cornici", "cornice_dorata", "Cornice dorata", DecorationKind::Frame, Rgb(212, 175, 55), 0.05, 0, 0},
    {"Cornici", "cornice_bianca", "Cornice bianca", DecorationKind::Frame, Rgb(250, 250, 245), 0.08, 0, 0},
    {"Cornici", "cornice_nera", "Cornice nera sottile", DecorationKind::Frame, Rgb(15, 15, 15), 0.025, 0, 0},
    {"Cornici", "passepartout", "Passe-partout", DecorationKind::Frame, Rgb(238, 230, 210), 0.12, 0, 0},
    {"Cornici", "cornice_arrotondata", "Cornice arrotondata", DecorationKind::RoundFrame, Rgb(245, 245, 245), 0.06, 0, 0},
    {"Cornici", "pellicola", "Pellicola", DecorationKind::FilmStrip, Rgb(10, 10, 10), 0.1, 0, 0},
    {"Cornici", "cornice_blu", "Cornice blu", DecorationKind::RoundFrame, Rgb(30, 70, 160), 0.04, 0, 0},
    {"Vignette", "vignetta_scura", "Vignetta scura", DecorationKind::Vignette, Rgb(0, 0, 0), 0.55, 0, 0},
    {"Vignette", "vignetta_morbida", "Vignetta morbida", DecorationKind::Vignette, Rgb(0, 0, 0), 0.3, 0, 0},
    {"Vignette", "vignetta_bianca", "Vignetta bianca", DecorationKind::Vignette, Rgb(255, 255, 255), 0.5, 0, 0},
    {"Vignette", "vignetta_seppia", "Vignetta seppia", DecorationKind::Vignette, Rgb(112, 66, 20), 0.45, 0, 0},
    {"Vignette", "vignetta_ovale", "Vignetta ovale", DecorationKind::OvalVignette, Rgb(0, 0, 0), 0.8, 0, 0},
    {"Vignette", "angoli_scuri", "Angoli scuri", DecorationKind::CornerVignette, Rgb(0, 0, 0), 0.35, 0, 0},
    {"Luci", "luce_calda", "Luce calda a sinistra", DecorationKind::LightLeak, Rgb(255, 160, 60), 0.45, 0.0, 0.4},
    {"Luci", "luce_rossa", "Luce rossa in alto", DecorationKind::LightLeak, Rgb(255, 70, 50), 0.4, 0.6, 0.0},
    {"Luci", "bagliore_dorato", "Bagliore dorato", DecorationKind::LightLeak, Rgb(255, 210, 110), 0.6, 1.0, 1.0},
    {"Luci", "luce_arancione", "Luce arancione a destra", DecorationKind::LightLeak, Rgb(255, 130, 30), 0.5, 1.0, 0.5},
    {"Luci", "raggio_di_sole", "Raggio di sole", DecorationKind::Streak, Rgb(255, 235, 170), 0.12, 0.3, 0.5},
    // Listed by the decoration.ini of their own folder into the tabs above.
    {kListedDecorationsFolder, "bordo_arcobaleno", "Bordo arcobaleno", DecorationKind::RainbowFrame, 0, 0.04, 0, 0},
    {kListedDecorationsFolder, "alone_seppia", "Alone seppia", DecorationKind::OvalVignette, Rgb(90, 55, 20), 0.6, 0, 0},
};

// The title lies on the track below its banner, so that it is drawn over it.
const std::vector<TitleDecorationLook> kTitleDecorations = {
    {{"Titoli", "compleanno", "Compleanno", DecorationKind::Banner, Rgb(190, 40, 90), 0.16, 0.5, 0.8},
     "Buon compleanno!",
     {"Titoli", "compleanno.TFX", "Compleanno", "Buon compleanno!", "DejaVu Sans", 30, true, Rgb(250, 250, 245),
      PFA_CENTER, TITLE_MOTION_NONE, 0.5f, 0.8f, 2, 0, Rgb(0, 0, 0)}},
    {{"Titoli", "benvenuti", "Benvenuti", DecorationKind::Banner, Rgb(20, 60, 120), 0.24, 0.5, 0.2},
     "Benvenuti\\na tutti",
     {"Titoli", "benvenuti.TFX", "Benvenuti", "Benvenuti\na tutti", "DejaVu Serif", 26, false, Rgb(255, 230, 0),
      PFA_CENTER, TITLE_MOTION_NONE, 0.5f, 0.2f, 0, 1, Rgb(0, 0, 0)}},
};
// clang-format on

bool IsListed(const DecorationLook& look) { return std::string(look.folder) == kListedDecorationsFolder; }
// The tab (1-based) a listed decoration joins.
int ListedTab(const DecorationLook& look) { return look.kind == DecorationKind::RainbowFrame ? 1 : 2; }
// The folder of the tab that shows it, where its name and icon are looked up.
const char* ShownFolder(const DecorationLook& look)
{
    // ListedTab counts from 1 as the ini files do, hence the step back to an index: the rainbow
    // frame gives 1 and so kTabs[0], "Cornici", and the sepia halo gives 2, "Vignette". Reordering
    // kTabs therefore means changing ListedTab too.
    return IsListed(look) ? kTabs[size_t(ListedTab(look) - 1)].folder : look.folder;
}

// Rises from 0 at `from` to 1 at `to`, level at both ends so that no visible line shows where a
// fade begins. `from` must lie below `to`, since equal values would divide by zero.
// Smoothstep(0.55, 1.0, 0.775) has t = 0.5 and gives 0.25 * 2 = 0.5.
double Smoothstep(double from, double to, double x)
{
    const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The opacity is clamped before it is scaled, as a value past 1 would wrap around in the BYTE.
// 0.75 becomes 191.
DecorationPixel Solid(COLORREF c, double alpha)
{
    return {GetRValue(c), GetGValue(c), GetBValue(c), BYTE(std::lround(std::clamp(alpha, 0.0, 1.0) * 255))};
}

// Distance of the pixel into the frame from its nearest edge, with the
// corners rounded by `radius`.
double EdgeDistance(int x, int y, double radius)
{
    // The outermost pixels have distance 0 on all four sides, because the last column is
    // kDecorationWidth - 1.
    const double dx = std::min(x, kDecorationWidth - 1 - x), dy = std::min(y, kDecorationHeight - 1 - y);
    // Near a corner the distance is taken from a circle around the point `radius` in from both
    // edges. With a radius of 86.4 the corner pixel gets 86.4 - 122.2 = -35.8; a negative distance
    // counts as deep in the border, so the picture's outer corners stay filled and just the inner
    // edge is rounded. A radius of 0 never enters this branch.
    if (dx < radius && dy < radius)
        return radius - std::hypot(radius - dx, radius - dy);
    return std::min(dx, dy);
}

// Takes the hue in whole turns and wraps it, so 1.25 is the same as 0.25. A turn of 0 gives h = 0
// and pure red; a third of a turn gives h = 2, where the green channel has k = 5 and is full while
// red and blue are 0.
COLORREF Hue(double turn)
{
    const double h = 6 * (turn - std::floor(turn));
    auto channel = [h](double offset) {
        const double k = std::fmod(offset + h, 6.0);
        return BYTE(std::lround(255 * (1 - std::clamp(std::min(k, 4 - k), 0.0, 1.0))));
    };
    return Rgb(channel(5), channel(3), channel(1));
}

std::string DecorationFolder(const std::string& content, const char* folder)
{
    return (fs::path(content) / kDecorationsFolder / folder).string();
}

// The picture as a 24-bit DIB and an 8-bit alpha plane, rows bottom-up.
struct PicturePlanes {
    // Both planes share width and height but have rows of different length, so each needs a header
    // of its own.
    std::vector<BYTE> colour, alpha;
    BITMAPINFOHEADER colourHeader{}, alphaHeader{};
};

// Renders the look at the wanted size. Without `onGrey` the colour is stored unmixed, its opacity
// kept apart in the alpha plane for the PNG; with it the colour is already blended over mid grey,
// because a JPEG icon has no transparency.
PicturePlanes Planes(const DecorationLook& look, int width, int height, bool onGrey)
{
    PicturePlanes p;
    InitDibHeader(&p.colourHeader, width, height, 24);
    InitDibHeader(&p.alphaHeader, width, height, 8);
    // DIB rows are padded to a multiple of four bytes, so rows are stepped by these lengths and
    // not by width * 3 or width.
    const int colourRow = DibRowBytes(width, 24), alphaRow = DibRowBytes(width, 8);
    p.colour.assign(size_t(colourRow) * size_t(height), 0);
    p.alpha.assign(size_t(alphaRow) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Picks the nearest pixel of the full frame by whole-number division. Icon column 95
            // reads column 95 * 640 / 96 = 633, inside the frame; at full size each pixel maps to
            // itself.
            const DecorationPixel px = PaintDecoration(look, x * kDecorationWidth / width,
                                                       y * kDecorationHeight / height);
            // Painting counts rows from the top, the DIB from the bottom: y = 0 goes to the last
            // row in memory.
            const int row = height - 1 - y;
            BYTE* c = &p.colour[size_t(row) * size_t(colourRow) + size_t(3 * x)];
            // Where the look is clear, a = 0 leaves plain grey 128; where it is opaque, the grey
            // drops out. Half-clear black, alpha 128, ends at 64.
            const double a = onGrey ? px.alpha / 255.0 : 1.0, grey = onGrey ? 128 * (1 - a) : 0;
            // DIB pixels are stored blue, green, red.
            c[0] = BYTE(std::lround(px.b * a + grey));
            c[1] = BYTE(std::lround(px.g * a + grey));
            c[2] = BYTE(std::lround(px.r * a + grey));
            p.alpha[size_t(row) * size_t(alphaRow) + size_t(x)] = px.alpha;
        }
    return p;
}

// The picture and its icon, and one overlay object on the track made from
// it (null when a file or the object could not be made).
PlayListEntry* AddOverlayPicture(ProjektInfo* arrangement, int32_t track, const DecorationLook& look,
                                 const std::string& folder, const std::string& iconFolder)
{
    // Not named "..._alpha": that name makes a picture a transition's mask.
    const std::string picture = (fs::path(folder) / (std::string(look.stem) + ".png")).string();
    // The picture file has to exist before AddFileToArrangement is given its path at the end.
    const PicturePlanes planes = Planes(look, kDecorationWidth, kDecorationHeight, false);
    if (!WritePngFile(picture, &planes.colourHeader, planes.colour.data(), &planes.alphaHeader, planes.alpha.data()))
        return nullptr;
    const PicturePlanes icon = Planes(look, kIconWidth, kIconHeight, true);
    std::error_code error;
    // The result is not tested, since create_directories also returns false when the folder is
    // already there. A folder that could not be made shows when the icon is written.
    fs::create_directories(fs::path(iconFolder) / "icons", error);
    const std::string iconPath = (fs::path(iconFolder) / "icons" / (std::string(look.stem) + ".jpg")).string();
    // Both files are written before anything is placed, so a failure here leaves no object on the
    // track to take off.
    if (!SaveDibAsJpeg(iconPath, &icon.colourHeader, icon.colour.data(), kIconQuality))
        return nullptr;
    // A picture takes the plain mix, which shows it by its transparency.
    return AddFileToArrangement(picture.c_str(), nullptr, track, 0, arrangement, 2, 1, 0, kInsertFlags, -1);
}

// The picture, its icon, and the object file of one overlay object made
// from it by the effect file writer.
bool WriteDecoration(ProjektInfo* arrangement, const DecorationLook& look, const std::string& folder,
                     const std::string& iconFolder)
{
    // Track 0 is empty at this point, because the decoration before it removed its own overlay.
    PlayListEntry* overlay = AddOverlayPicture(arrangement, 0, look, folder, iconFolder);
    if (!overlay)
        return false;
    // One object, saved alone: the overlay is the whole decoration.
    const std::string path = (fs::path(folder) / (std::string(look.stem) + ".CFX")).string();
    SampleInfo* track = GetProjektTrackAt(arrangement, 0);
    bool written = false;
    // A file that cannot be opened leaves `written` false but still runs on to the removal below.
    if (HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, true)) {
        // Lives until the end of this block, so the media folder is left out while the object is
        // saved and is back before the overlay is removed.
        FolderlessSource picture(overlay->ple_PI);
        written = SaveObjectEffectsToFile(arrangement, track, overlay, path.c_str(), file, FILE_KIND_SCFX, 0,
                                          look.name);
        // CloseFile stands first in the condition so that it also runs when saving failed; a
        // failed close makes the whole result false.
        written = CloseFile(file) == MMSYSERR_NOERROR && written;
    }
    // Taken off after failure as well as success, so that the next overlay is saved from a clean
    // track.
    RemovePlayListEntry(track, overlay);
    return written;
}

// The banner over the title as one group led by the title; the banner's
// name marks it as the member that places the decoration.
bool WriteTitleDecoration(ProjektInfo* arrangement, const TitleDecorationLook& look, const std::string& folder)
{
    // Places a banner on track 0 and its title on track 1, selects the two and saves the selection
    // as one file. Picture and icon go into the same folder, since a title decoration is not a
    // listed one. The second track must exist before this is called.
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string path = (fs::path(folder) / look.title.file).string();
    PlayListEntry* banner = AddOverlayPicture(arrangement, 0, look.banner, folder, folder);
    // Without a banner no title is made, so `title` being set means that both are there.
    PlayListEntry* title = banner ? AddTemplateTitle(arrangement, 1, look.title, path) : nullptr;
    bool written = false;
    if (title) {
        // "compleanno" gives the name "compleanno POS"; snprintf cuts a longer one to the field.
        std::snprintf(banner->ple_Name, sizeof banner->ple_Name, "%s POS", look.banner.stem);
        // The banner takes over the title's end, so the two disappear together. Both end fields
        // are set to keep them equal.
        banner->ple_EndZeit = banner->ple_TempEndZeit = title->ple_EndZeit;
        // Adding objects may leave a selection behind, and the file is written from the selection.
        // Clearing it on all tracks first makes sure that it holds just these two.
        for (SampleInfo* t : TracksOf(arrangement))
            for (PlayListEntry* o : ObjectsOf(t))
                o->ple_Flags &= ~PLE_SELECTED;
        for (PlayListEntry* o : {title, banner})
            o->ple_Flags |= PLE_SELECTED;
        // Makes the title the current object and thereby the leader of the group.
        title->ple_Flags3 |= PLE3_CURRENT;
        if (HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, true)) {
            // Banner and title come from different source projects, so each has its folder taken
            // out for the time of the save.
            FolderlessSource picture(banner->ple_PI), text(title->ple_PI);
            written = SaveSelectedObjectsAsFile(arrangement, path.c_str(), file, CK_STFX, 0, look.banner.name);
            written = CloseFile(file) == MMSYSERR_NOERROR && written;
        }
    }
    // The title is null when it could not be made, and both are null when the banner failed; what
    // was made is removed in each case. The objects lie on different tracks, so each one's track
    // is looked up.
    for (PlayListEntry* o : {title, banner})
        if (o)
            RemovePlayListEntry(FindTrackOfObjectInProjekt(arrangement, o), o);
    return written;
}

// Binary mode keeps "\n" as a single byte on each platform, so the files come out the same
// everywhere. No folder is made here: if it does not exist, the stream fails to open and the
// result is false.
bool WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// Each folder's names and lengths; the tabs' names in the folder above
// them; the listed decorations in their tab folder's file too, where the
// catalogue looks for their names.
bool WriteCatalogueFiles(const std::string& content)
{
    // Collects the text in memory, one stream for each folder, and writes it at the end. The key
    // "" stands for the decorations folder itself, whose file holds the tab names.
    const fs::path root = fs::path(content) / kDecorationsFolder;
    std::map<std::string, std::ostringstream> translations;
    std::ostringstream list;
    for (const DecorationTab& tab : kTabs)
        translations[""] << "[" << tab.folder << "]\nname=" << tab.name << "\n\n";
    for (const DecorationLook& look : kDecorations) {
        // Keyed by the folder that shows the decoration, not the one that holds its files.
        // "bordo_arcobaleno" lies in "Speciali" but gets its section in the file of "Cornici",
        // while decoration.ini lists it with path=bordo_arcobaleno.CFX and decorate_section=1.
        translations[ShownFolder(look)] << "[" << look.stem << "]\nname=" << look.name
                                        << "\nmin_length_dec=" << kMinimumDecorationMs << "\n\n";
        if (IsListed(look))
            list << "[" << look.stem << "]\npath=" << look.stem << ".CFX\ndecorate_section=" << ListedTab(look)
                 << "\n\n";
    }
    // The text goes out as it stands in the table, with a backslash and an n between its lines, so
    // that it fits on one line of the ini file.
    for (const TitleDecorationLook& look : kTitleDecorations)
        translations[look.banner.folder] << "[" << look.banner.stem << "]\nname=" << look.banner.name
                                         << "\ntext=" << look.text << "\nmin_length_dec=" << kMinimumDecorationMs
                                         << "\n\n";
    // The folder exists because WriteDecorations made it for the listed looks. With no listed look
    // in the table this write would fail.
    bool written = WriteText(root / kListedDecorationsFolder / "decoration.ini", list.str());
    // After the first failure the && skips the remaining writes.
    for (const auto& [folder, text] : translations)
        written = written && WriteText(root / folder / "translation.ini", text.str());
    return written;
}

// The page settings: the tabs' folders below the content folder, the
// listed folder, the icons and the quick titles' template.
bool WriteEasyFxIni(const std::string& programFolder)
{
    // kEasyFxIni holds folders as well as a file name, so the whole chain of parents is made below
    // "Bitmaps".
    const fs::path ini = fs::path(programFolder) / "Bitmaps" / kEasyFxIni;
    std::error_code error;
    fs::create_directories(ini.parent_path(), error);
    // The paths written into the file start below "Bitmaps" and do not name the program folder, so
    // the settings hold wherever the program lies.
    const std::string iconFolder = fs::path(kEasyFxIni).parent_path().string();
    std::ostringstream text;
    text << "[easyfx]\n";
    // The keys count from 1: fun_content_dir_1=Decorations/Cornici. The decorate_section numbers
    // of decoration.ini count the same tabs in the same order.
    for (size_t n = 0; n < kTabs.size(); ++n)
        text << "fun_content_dir_" << n + 1 << "=" << kDecorationsFolder << "/" << kTabs[n].folder << "\n";
    text << "fun_content_add=" << kDecorationsFolder << "/" << kListedDecorationsFolder << "\n"
         << "fun_content.standardfile=" << iconFolder << "/decoration_icon.jpg\n"
         << "fun_content.jvq_icon=" << iconFolder << "/decoration_icon.jpg\n"
         << "fun_content.icon_offset=4,4,100,76\n"
         << "fun_content.icon_size=0,0,0,0\n"
         << "stdtitlefile=title.tfx\n";
    // The standard icon: a plain frame on grey.
    const PicturePlanes icon = Planes(kDecorations.front(), kIconWidth, kIconHeight, true);
    // The icon is saved under the name that the text above gives for both the standard file and
    // the button icon; change them together.
    return WriteText(ini, text.str()) && SaveDibAsJpeg((ini.parent_path() / "decoration_icon.jpg").string(),
                                                       &icon.colourHeader, icon.colour.data(), kIconQuality);
}

} // namespace

// The tables live as long as the program, so callers may keep the references.
const std::vector<DecorationLook>& ShippedDecorations() { return kDecorations; }
const std::vector<TitleDecorationLook>& ShippedTitleDecorations() { return kTitleDecorations; }
const std::vector<DecorationTab>& ShippedDecorationTabs() { return kTabs; }

// Gives the colour and the opacity of one pixel, worked out from the look and the position alone.
// Lengths are measured in picture heights, which is why horizontal distances are multiplied by w /
// h: without it circles would turn into ovals.
DecorationPixel PaintDecoration(const DecorationLook& look, int x, int y)
{
    const double h = kDecorationHeight, w = kDecorationWidth;
    // Taken at the pixel's centre, so the two sides are treated alike: u runs from 0.0008 to
    // 0.9992 and never reaches 0 or 1.
    const double u = (x + 0.5) / w, v = (y + 0.5) / h;
    switch (look.kind) {
    case DecorationKind::Frame:
    case DecorationKind::RoundFrame:
    case DecorationKind::RainbowFrame: {
        const double width = look.size * h;
        // The outer radius of three widths leaves the inner opening rounded by two: for a size of
        // 0.04 the border is 19.2 pixels wide and the opening's corners have a radius of 38.4.
        const double d = EdgeDistance(x, y, look.kind == DecorationKind::RoundFrame ? 3 * width : 0);
        // u + v runs from 0 to 2, so the rainbow goes through its colours twice from the top left
        // to the bottom right.
        const COLORREF c = look.kind == DecorationKind::RainbowFrame ? Hue(u + v) : look.colour;
        // A soft inner edge, a shade darker.
        const double alpha = 1 - Smoothstep(width - 1.5, width + 0.5, d);
        // With a border of 24 pixels, distances up to 22 are opaque, 23 has alpha 215, 24 has 40,
        // and 25 is clear. The shade starts past 21, so it covers the last opaque pixel and the
        // two fading ones: 212 becomes 159.
        const double shade = d > width - 3 ? 0.75 : 1.0;
        return {BYTE(GetRValue(c) * shade), BYTE(GetGValue(c) * shade), BYTE(GetBValue(c) * shade),
                BYTE(std::lround(alpha * 255))};
    }
    case DecorationKind::FilmStrip: {
        // Strips run along the top and bottom alone. A size of 0.1 makes them 48 pixels high with
        // holes of 21.6.
        const double band = look.size * h, hole = band * 0.45;
        const double fromEdge = std::min<double>(y, h - 1 - y);
        if (fromEdge >= band)
            return Solid(look.colour, 0);
        // The holes repeat every 57.6 pixels here and fill the middle 40 percent of each step,
        // from 17.28 to 40.32. Upright they are centred in the strip, from 13.2 to 34.8.
        const double pitch = band * 1.2, inPitch = std::fmod(double(x), pitch);
        const bool inHole = inPitch > pitch * 0.3 && inPitch < pitch * 0.7 && fromEdge > (band - hole) / 2 &&
                            fromEdge < (band + hole) / 2;
        // The holes are not cut out but painted nearly white at 0.9 opacity.
        return inHole ? Solid(Rgb(250, 250, 240), 0.9) : Solid(look.colour, 1);
    }
    case DecorationKind::Vignette: {
        // Divided by the distance of the corner, so d is 1 there, 0.8 at the middle of the left
        // and right edges and 0.6 at the top and bottom. The size is where the tint begins and
        // must stay below 1.
        const double d = std::hypot((u - 0.5) * w / h, v - 0.5) / std::hypot(0.5 * w / h, 0.5);
        return Solid(look.colour, Smoothstep(look.size, 1.0, d));
    }
    case DecorationKind::OvalVignette: {
        // Each axis is scaled by its own half, so d = 1 is the ellipse that touches all four edges
        // and the corners lie at 1.41. The tint is full from 1.15 on, which leaves the edge
        // middles partly clear: a size of 0.8 gives 0.61 there.
        const double d = std::hypot((u - 0.5) / 0.5, (v - 0.5) / 0.5);
        return Solid(look.colour, Smoothstep(look.size, 1.15, d));
    }
    case DecorationKind::CornerVignette: {
        // Distance to the nearest corner, by folding the frame onto one quarter. A size of 0.35
        // fades out 168 pixels from each corner.
        const double corner = std::hypot(std::min(u, 1 - u) * w / h, std::min(v, 1 - v));
        return Solid(look.colour, 1 - Smoothstep(0, look.size, corner));
    }
    case DecorationKind::LightLeak: {
        // A bell-shaped glow with its size as radius: 0.75 opacity at the centre, 0.28 one radius
        // away. The centre may lie on the edge, so that just part of the glow shows.
        const double d = std::hypot((u - look.x) * w / h, v - look.y) / look.size;
        return Solid(look.colour, 0.75 * std::exp(-d * d));
    }
    case DecorationKind::Banner: {
        // A band across the frame centred on y, its edges soft.
        const double d = std::fabs(v - look.y) / (look.size / 2);
        // d is 1 at the band's upper and lower ends. A size of 0.16 makes it 76.8 pixels high:
        // evenly 0.8 opaque up to 32.6 pixels from its middle, gone at 38.4.
        return Solid(look.colour, 0.8 * (1 - Smoothstep(0.85, 1.0, d)));
    }
    case DecorationKind::Streak: {
        // A band across the frame at 60 degrees through (x, y).
        const double d = std::fabs((u - look.x) * w / h * 0.866 - (v - look.y) * 0.5) / look.size;
        // The factors 0.866 and 0.5 project onto the line square to the band, so d is the distance
        // from its middle. As v counts downwards, the band leans from the top left to the bottom
        // right. A size of 0.12 lets the opacity fall from 0.6 to 0.22 within 57.6 pixels.
        return Solid(look.colour, 0.6 * std::exp(-d * d));
    }
    }
    // All kinds return above, so this is reached just for a value outside the enumeration and
    // paints nothing.
    return Solid(0, 0);
}

bool WriteDecorations(ContentSession& session, const std::string& contentFolder, const std::string& programFolder)
{
    // Checked first, because the session gives no arrangement until it is ready.
    if (!session.Ready())
        return false;
    ProjektInfo* arrangement = session.ScratchArrangement("decorations.mvm");
    if (!arrangement)
        return false;
    // From here on failures are kept in `written` instead of returned, so that the arrangement is
    // deleted below in each case.
    bool written = true;
    for (const DecorationLook& look : kDecorations) {
        const std::string folder = DecorationFolder(contentFolder, look.folder);
        std::error_code error;
        fs::create_directories(folder, error);
        // The assignment inside the condition is meant: it keeps the result for the steps after
        // the loop.
        if (!(written = WriteDecoration(arrangement, look, folder, DecorationFolder(contentFolder, ShownFolder(look)))))
            break;
    }
    // Appended after the plain overlays, which use track 0 alone; the titles need it as track 1.
    if (written && !InsertTracks(arrangement, INSERT_TRACKS_APPEND, 1))
        written = false;
    for (const TitleDecorationLook& look : kTitleDecorations)
        if (written)
            written = WriteTitleDecoration(arrangement, look, DecorationFolder(contentFolder, look.banner.folder));
    // No object is needed any more once the files are written.
    DeleteProjekt(arrangement);
    // The ini files follow only when all object files succeeded, so they never name a decoration
    // that was not written in this run.
    return written && WriteCatalogueFiles(contentFolder) && WriteEasyFxIni(programFolder);
}
