// The program's disc-maker module: it keeps the discs the program creates
// (name, video norm, disc type, the movies and title sets on them), writes
// and reads them as ".DIP" files and as the data of a project file's
// "DPIN" chunk, and asks the program for the movies' files through the
// callback table it was handed at start.
//
// Records from the program are checked by their size before any field is
// read, and texts are read within their fields only.
#include "disc/module/DiscAuthoring.h"
#include "disc/module/DiscMakerRecords.h"

#include "platform/mmio/Mmio.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#define DISC_MAKER_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

struct Disc {
    std::string name;
    uint32_t videoNorm = 0;
    int type = 0;
    std::vector<void*> movies;
    std::vector<void*> audioSets;
    // The menu template the user chose; none: the disc has no menu, unless
    // the user chose a picture, which makes a menu of its own.
    std::string menuTemplate;
    std::string menuPicture;
    // Music of the menu, looped over it.
    std::string menuAudio;
    // The disc carries a backup of its projects, for restoring them or
    // editing them on the disc.
    bool withBackup = false;
    // The menu the user edits in the program's editor; the program tells
    // at the burn which project it has become.
    void* editedMenu = nullptr;

    bool HasMenu() const { return !menuTemplate.empty() || !menuPicture.empty(); }
};

// The edit tab the program shows: its window, the disc and the movie it
// came for, and the last move the program reported.
struct EditTab {
    void* window = nullptr;
    uint32_t disc = 0;
    void* movie = nullptr;
    uint32_t flags = 0;
    bool shown = false;
    // Where the program draws the tab's monitor: its window's device
    // context and the rectangle in it.
    void* monitorDc = nullptr;
    TDiscRect monitorRect{};
    // The player's notices of the last monitor play: (kind, a, b) in order.
    std::vector<std::array<int, 3>> monitorNotices;
    TWindowMoveInfo lastMove{};
    // The program's last request through CallFunction: its number (-1 for
    // none) and argument.
    int lastFunction = -1;
    void* lastFunctionArgument = nullptr;
};

struct ModuleState {
    const TDiscMakerCallbacks* callbacks = nullptr;
    EditTab tab;
    std::string tempFolder;
    std::map<uint32_t, Disc> discs;
    uint32_t nextHandle = 1;
    // The data of each chapter: its menu entry's text.
    std::map<uint32_t, std::string> chapters;
    uint32_t nextChapter = 1;
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}

Disc* FindDisc(uint32_t handle)
{
    auto found = State().discs.find(handle);
    return found == State().discs.end() ? nullptr : &found->second;
}

// A text field of a record: up to its first NUL, never past its end.
std::string FieldText(const char* field, size_t size)
{
    const void* end = std::memchr(field, 0, size);
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

bool IsVideoDiscProp(const TVideoDiscProp* prop) { return prop && prop->cbSize >= sizeof(TVideoDiscProp); }

template <class Function>
Function ProgramCallback(int word)
{
    const TDiscMakerCallbacks* table = State().callbacks;
    return table ? reinterpret_cast<Function>(table->Word(word)) : nullptr;
}

// The movie's project file as the program knows it; empty when it has none.
std::string MovieFile(void* movie)
{
    constexpr int kWordGetMovieFilePath = 3;
    const auto path = ProgramCallback<CBGetMovieFilePathFn>(kWordGetMovieFilePath);
    char buffer[260] = {};
    if (!path || path(movie, buffer, sizeof buffer) != 0)
        return {};
    return FieldText(buffer, sizeof buffer);
}

// The disc as ini text: section COMMON with its name, norm, type and the
// number of movies, and one section MovieN per movie with its file.
std::string DiscText(const Disc& disc)
{
    std::ostringstream text;
    text << "[COMMON]\nName=" << disc.name << "\nNorm=" << disc.videoNorm << "\nDiscType=" << disc.type
         << "\nMovies=" << disc.movies.size() << "\nTitleSets=" << disc.audioSets.size()
         << "\nMenuTemplate=" << disc.menuTemplate << "\nMenuPicture=" << disc.menuPicture
         << "\nMenuAudio=" << disc.menuAudio << "\nBackup=" << (disc.withBackup ? 1 : 0) << "\n";
    for (size_t i = 0; i < disc.movies.size(); ++i)
        text << "\n[Movie" << i << "]\nMoviefile=" << MovieFile(disc.movies[i]) << "\n";
    return text.str();
}

using IniSections = std::map<std::string, std::map<std::string, std::string>>;

IniSections ParseIni(std::istream& in)
{
    IniSections sections;
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (const size_t equals = line.find('='); equals != std::string::npos) {
            sections[section][line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return sections;
}

long IniNumber(const IniSections& ini, const char* section, const char* key)
{
    const auto s = ini.find(section);
    if (s == ini.end())
        return 0;
    const auto k = s->second.find(key);
    return k == s->second.end() ? 0 : std::strtol(k->second.c_str(), nullptr, 10);
}

std::string IniText(const IniSections& ini, const std::string& section, const char* key)
{
    const auto s = ini.find(section);
    if (s == ini.end())
        return {};
    const auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

// Takes the disc's name, norm and type from its text; the movies are loaded
// by the program, as far as it offers to.
void ApplyDiscText(Disc& disc, const std::string& text)
{
    std::istringstream in(text);
    const IniSections ini = ParseIni(in);
    disc.name = IniText(ini, "COMMON", "Name");
    disc.videoNorm = static_cast<uint32_t>(IniNumber(ini, "COMMON", "Norm"));
    disc.type = static_cast<int>(IniNumber(ini, "COMMON", "DiscType"));
    disc.menuTemplate = IniText(ini, "COMMON", "MenuTemplate");
    disc.menuPicture = IniText(ini, "COMMON", "MenuPicture");
    disc.menuAudio = IniText(ini, "COMMON", "MenuAudio");
    disc.withBackup = IniNumber(ini, "COMMON", "Backup") == 1;
}

void LoadListedMovies(Disc& disc, const IniSections& ini)
{
    constexpr int kWordLoadMovie = 4;
    using LoadMovieFn = void* (*)(const char* path, int flag, void* reference);
    const auto load = ProgramCallback<LoadMovieFn>(kWordLoadMovie);
    if (!load)
        return;
    const long count = IniNumber(ini, "COMMON", "Movies");
    for (long i = 0; i < count; ++i) {
        const std::string file = IniText(ini, "Movie" + std::to_string(i), "Moviefile");
        if (void* movie = file.empty() ? nullptr : load(file.c_str(), 0, nullptr))
            disc.movies.push_back(movie);
    }
}

// The conversion number of a disc type; -1 for the types the program
// estimates without the module's conversions.
int ConversionTypeOf(int discType)
{
    switch (discType) {
    case 0:
    case 1:
    case 2:
    case 3: return discType;
    case 8:
    case 9: return 4;
    case 12: return 6;
    case 13: return 7;
    case 14: return 8;
    default: return -1;
    }
}

// The capacity of a disc type: a DVD, a CD or a Blu-ray disc.
int64_t DiscCapacityOf(int discType)
{
    switch (discType) {
    case 1:
    case 2:
    case 3: return 681'574'400;
    case 12: return 25'025'314'816;
    default: return 4'700'000'000;
    }
}

// The disc's own structure beside its movies (the title sets' control
// files and the file system).
constexpr int64_t kDiscStructureBytes = 2 * 1'048'576;

constexpr int kWordConvertMovie = 2;
using ConvertMovieFn = int (*)(void* project, int type, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint32_t, uint32_t, TConvertInfo* info, TContentFormat* format,
                               ModuleProgressFn progress, void* user, ModuleTextFn text);

int ConvertOne(const Disc& disc, void* movie, TConvertInfo* info, TContentFormat* format, ModuleProgressFn progress,
               void* user)
{
    const auto convert = ProgramCallback<ConvertMovieFn>(kWordConvertMovie);
    const int type = ConversionTypeOf(disc.type);
    if (!convert || type < 0)
        return 1;
    return convert(movie, type, 0, 0, 0, 0, 0, 0, 0, 0, info, format, progress, user, nullptr);
}

constexpr int kWordGetChapterInfo = 11;
constexpr int kWordCallFuncNr = 16;
constexpr int kRequestPrepareEncoding = 9;
constexpr int kRequestFinishEncoding = 10;
// The burn's failures beside the program's result numbers.
constexpr int kAuthoringFailed = 11;
constexpr int kImageFailed = 12;

std::vector<int64_t> ChapterStarts(void* movie)
{
    std::vector<int64_t> starts;
    const auto info = ProgramCallback<CBChapterInfoFn>(kWordGetChapterInfo);
    TChapterInfo chapter{};
    for (int n = 0; info && info(movie, n, &chapter) == 0; ++n)
        starts.push_back(chapter.start.value);
    return starts;
}

constexpr int kWordGetMovieInfo = 1;

// A movie with nothing in it makes no title.
bool IsEmptyMovie(void* movie)
{
    const auto info = ProgramCallback<CBGetMovieInfoFn>(kWordGetMovieInfo);
    TMovieInfo movieInfo{};
    movieInfo.cbSize = sizeof movieInfo;
    return info && info(movie, &movieInfo) == 0 && movieInfo.length.value <= 0;
}

// The converted movies: one title each, its chapters at the markers.
int ConvertTitles(const Disc& disc, const std::string& work, ModuleProgressFn progress, void* user,
                  std::vector<discauthoring::Title>& titles)
{
    for (size_t i = 0; i < disc.movies.size(); ++i) {
        if (IsEmptyMovie(disc.movies[i]))
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "/title%02zu.mpg", i + 1);
        const std::string destination = work + name;
        TConvertInfo info{};
        info.cbSize = sizeof info;
        info.destination = destination.c_str();
        info.splitPoint = -1;
        TContentFormat format{};
        format.cbSize = sizeof format;
        if (const int result = ConvertOne(disc, disc.movies[i], &info, &format, progress, user); result != 0)
            return result;
        const std::string written = FieldText(info.fileList, sizeof info.fileList);
        titles.push_back({written.empty() ? destination : written, ChapterStarts(disc.movies[i]),
                          std::filesystem::path(MovieFile(disc.movies[i])).stem().string()});
    }
    return 0;
}

constexpr int kMenuFailed = 13;
constexpr int kWordGetAudiofileInfo = 25, kWordGetPictureInfo = 45, kWordGetPictureBits = 46, kWordNewMenu = 49,
              kWordOpenMenu = 50, kWordCloseMenu = 51, kWordGetMenuInfo = 52, kWordSetMenuCommon = 54,
              kWordAddMenuVisual = 55, kWordAddMenuAudio = 56, kWordSetMenuPicture = 61, kWordEncodeMenu = 62,
              kWordGetMenuEditInfo = 63;
using NewMenuFn = void* (*)();
using OpenMenuFn = void* (*)(const char* path, void* movie, uint32_t flags);
using MenuFn = int (*)(void* menu);
using GetMenuInfoFn = int (*)(void* menu, TDiscMenuInfo* info);
using SetMenuCommonFn = int (*)(void* menu, const TMenuCommon* common);
using AddMenuVisualFn = int (*)(void* menu, const TMenuVisual* visual, const TInsertInfo* insert);
using AddMenuAudioFn = int (*)(void* menu, const char* path, const TInsertInfo* insert);
using SetMenuPictureFn = int (*)(void* menu, const TDibHeader* picture, const TDibHeader* alpha);
using EncodeMenuFn = int (*)(void* menu, const char* output, const TEncodeOptions* options, TContentFormat* format);
using GetMenuEditInfoFn = int (*)(void* menu, TMenuEditInfo* info);
using GetAudiofileInfoFn = int (*)(const char* path, TAudioFileInfo* info);
using GetPictureInfoFn = int (*)(const char* path, TPictureInfo* info);
using GetPictureBitsFn = int (*)(const char* path, const TPictureBits* request);

// The menu's frame: the disc's full DVD frame of its norm.
constexpr int kMenuWidth = 720;
inline int MenuHeight(const Disc& disc) { return disc.videoNorm == 1 ? 480 : 576; }
constexpr int64_t kMenuTicks = 8 * 48000;

// The user's picture scaled over the menu's frame with the window where the
// disc's first movie plays framed in white, and its alpha: the picture
// everywhere but in the window. Both as packed 24-bit bitmaps.
bool BuildPictureMenu(const std::string& path, int height, std::vector<uint8_t>* picture, std::vector<uint8_t>* alpha)
{
    const auto info = ProgramCallback<GetPictureInfoFn>(kWordGetPictureInfo);
    const auto bits = ProgramCallback<GetPictureBitsFn>(kWordGetPictureBits);
    TPictureInfo size{};
    size.cbSize = sizeof size;
    if (!info || !bits || info(path.c_str(), &size) != 0 || size.width <= 0 || size.height == 0)
        return false;
    std::vector<uint8_t> source(size.imageSize);
    TDibHeader sourceHeader{};
    const TPictureBits request{sizeof(TPictureBits), 0, &sourceHeader, source.data()};
    if (bits(path.c_str(), &request) != 0 || sourceHeader.bitCount != 24)
        return false;
    const discauthoring::MenuWindow window = discauthoring::PictureMenuWindow(kMenuWidth, height);
    *picture = discauthoring::ScaledMenuPicture(sourceHeader, source.data(), kMenuWidth, height, window);
    *alpha = discauthoring::MenuPictureAlpha(kMenuWidth, height, window);
    return true;
}

// The menu's music from its start, looped over the whole menu.
int AddMenuMusic(void* menu, const std::string& path, int64_t menuTicks)
{
    const auto info = ProgramCallback<GetAudiofileInfoFn>(kWordGetAudiofileInfo);
    const auto add = ProgramCallback<AddMenuAudioFn>(kWordAddMenuAudio);
    TAudioFileInfo audio{};
    audio.cbSize = sizeof audio;
    if (!info || !add || info(path.c_str(), &audio) != 0)
        return kMenuFailed;
    TInsertInfo insert{};
    insert.cbSize = sizeof insert;
    // Milliseconds (unit 1) or ticks (unit 0) of the file.
    insert.contentLength.value = audio.length.unit == 1 ? audio.length.value * 48 : audio.length.value;
    insert.itemLength.value = menuTicks;
    insert.loop = 1;
    return add(menu, path.c_str(), &insert);
}

// A picture menu's movie: the disc's first that holds anything, moving
// over the whole menu.
int AddMenuMovie(const Disc& disc, void* menu)
{
    const auto visual = ProgramCallback<AddMenuVisualFn>(kWordAddMenuVisual);
    const auto shown = std::find_if(disc.movies.begin(), disc.movies.end(), [](void* m) { return !IsEmptyMovie(m); });
    if (!visual || shown == disc.movies.end())
        return kMenuFailed;
    TMenuVisual movie{};
    movie.cbSize = sizeof movie;
    movie.moving = 1;
    movie.sourceKind = 1;
    movie.source = *shown;
    TInsertInfo insert{};
    insert.cbSize = sizeof insert;
    insert.contentLength.value = kMenuTicks;
    insert.loop = 1;
    return visual(menu, &movie, &insert);
}

// The user's picture laid over the menu, the movie seen through its
// window; it takes the menu's last tracks, so it comes last.
int LayMenuPicture(const Disc& disc, void* menu)
{
    const auto overlay = ProgramCallback<SetMenuPictureFn>(kWordSetMenuPicture);
    std::vector<uint8_t> picture, alpha;
    if (!overlay || !BuildPictureMenu(disc.menuPicture, MenuHeight(disc), &picture, &alpha))
        return kMenuFailed;
    return overlay(menu, reinterpret_cast<const TDibHeader*>(picture.data()),
                   reinterpret_cast<const TDibHeader*>(alpha.data()));
}

// The disc's menu project, from its template or the user's picture, with
// its music, eight seconds long; null when it could not be made.
void* BuildDiscMenu(const Disc& disc)
{
    const auto create = ProgramCallback<NewMenuFn>(kWordNewMenu);
    const auto open = ProgramCallback<OpenMenuFn>(kWordOpenMenu);
    const auto close = ProgramCallback<MenuFn>(kWordCloseMenu);
    const auto common = ProgramCallback<SetMenuCommonFn>(kWordSetMenuCommon);
    if (!create || !open || !close || !common)
        return nullptr;
    // The windows of a one-movie disc show that movie; else the program
    // shares them out over the movies the user has open.
    void* menu = disc.menuTemplate.empty()
                     ? create()
                     : open(disc.menuTemplate.c_str(), disc.movies.size() == 1 ? disc.movies[0] : nullptr, 0);
    if (!menu)
        return nullptr;
    TMenuCommon settings{};
    settings.cbSize = sizeof settings;
    settings.aspect = 4.0f / 3.0f;
    settings.loopStart.value = -1;
    settings.length.value = kMenuTicks;
    const bool pictureMenu = disc.menuTemplate.empty();
    int result = common(menu, &settings);
    if (result == 0 && pictureMenu)
        result = AddMenuMovie(disc, menu);
    if (result == 0 && !disc.menuAudio.empty())
        result = AddMenuMusic(menu, disc.menuAudio, kMenuTicks);
    if (result == 0 && pictureMenu)
        result = LayMenuPicture(disc, menu);
    if (result != 0) {
        (void)close(menu);
        return nullptr;
    }
    return menu;
}

// The menu the user edits in the program, as the program now knows it (a
// movie the user opened in its place takes it over); null when the user
// closed it or edits none.
void* EditedMenu(Disc& disc)
{
    const auto ask = ProgramCallback<GetMenuEditInfoFn>(kWordGetMenuEditInfo);
    if (!disc.editedMenu || !ask)
        return nullptr;
    TMenuEditInfo edit{};
    edit.cbSize = sizeof edit;
    disc.editedMenu = ask(disc.editedMenu, &edit) == 0 ? edit.project : nullptr;
    return disc.editedMenu;
}

// The menu the user edits is closed when the disc takes another one.
void ForgetEditedMenu(Disc& disc)
{
    const auto close = ProgramCallback<MenuFn>(kWordCloseMenu);
    if (void* menu = EditedMenu(disc); menu && close)
        (void)close(menu);
    disc.editedMenu = nullptr;
}

// The disc's menu, the one the user edits in the program or one built for
// the burn, encoded at the disc's frame by the program; its loop start and
// length read back (ticks of 1/48000 s).
int EncodeDiscMenu(Disc& disc, const std::string& file, ModuleProgressFn progress, void* user, int64_t* loopStart,
                   int64_t* length)
{
    const auto close = ProgramCallback<MenuFn>(kWordCloseMenu);
    const auto info = ProgramCallback<GetMenuInfoFn>(kWordGetMenuInfo);
    const auto encode = ProgramCallback<EncodeMenuFn>(kWordEncodeMenu);
    if (!close || !info || !encode)
        return kMenuFailed;
    void* edited = EditedMenu(disc);
    void* menu = edited ? edited : BuildDiscMenu(disc);
    if (!menu)
        return kMenuFailed;
    TDiscMenuInfo menuInfo{};
    menuInfo.cbSize = sizeof menuInfo;
    TEncodeOptions options{};
    options.cbSize = sizeof options;
    options.progress = progress;
    options.user = user;
    TContentFormat format{};
    format.cbSize = sizeof format;
    int result = info(menu, &menuInfo);
    if (result == 0)
        result = encode(menu, file.c_str(), &options, &format);
    // The user's menu stays open in the editor.
    if (!edited)
        (void)close(menu);
    *loopStart = menuInfo.loopStart.value;
    *length = menuInfo.length.value;
    return result;
}

// The disc's menu: its stream from the program, the buttons laid over it
// as subpictures by spumux.
int AuthorDiscMenu(Disc& disc, const std::string& work, const std::vector<discauthoring::Title>& titles,
                   ModuleProgressFn progress, void* user, discauthoring::Menu* menu)
{
    const std::string plain = work + "/menu.mpg";
    int64_t length = 0;
    if (const int encoded = EncodeDiscMenu(disc, plain, progress, user, &menu->loopStart, &length); encoded != 0)
        return encoded;
    const int height = MenuHeight(disc);
    menu->buttons = discauthoring::MenuButtons(titles, kMenuWidth, height);
    const std::string shown = work + "/menu_buttons.png", highlighted = work + "/menu_highlight.png",
                      selected = work + "/menu_select.png", description = work + "/menu_buttons.xml";
    if (!discauthoring::WriteMenuLayers(menu->buttons, kMenuWidth, height, shown, highlighted, selected))
        return kMenuFailed;
    {
        std::ofstream out(description, std::ios::binary | std::ios::trunc);
        out << discauthoring::SubpictureXml(menu->buttons, length, shown, highlighted, selected);
        if (!out.flush())
            return kMenuFailed;
    }
    menu->file = work + "/menu_sub.mpg";
    const std::string norm = std::string("VIDEO_FORMAT=") + (disc.videoNorm == 1 ? "NTSC" : "PAL");
    return discauthoring::RunTool({"spumux", "-m", "dvd", description}, plain, menu->file, {norm}) ? 0 : kMenuFailed;
}

int AddTo(std::vector<void*>& list, void* movie)
{
    if (!movie)
        return 1;
    for (void* m : list)
        if (m == movie)
            return 0;
    list.push_back(movie);
    return 0;
}

int RemoveFrom(std::vector<void*>& list, void* movie)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == movie) {
            list.erase(it);
            return 0;
        }
    return 2;
}

} // namespace

DISC_MAKER_ENTRY int InitDMDLL(const TDiscMakerInit* init)
{
    if (!init || init->cbSize < sizeof(TDiscMakerInit) || !init->callbacks ||
        init->callbacks->cbSize < sizeof(TDiscMakerCallbacks))
        return 1;
    State() = ModuleState{};
    State().callbacks = init->callbacks;
    if (init->tempFolder)
        State().tempFolder = FieldText(init->tempFolder, 256);
    return 0;
}

DISC_MAKER_ENTRY uint32_t GetDllVersionNr() { return discmaker::kRequiredVersion; }

DISC_MAKER_ENTRY int ExitDMDLL()
{
    State() = ModuleState{};
    return 0;
}

DISC_MAKER_ENTRY int GetWorkState() { return 0; }

DISC_MAKER_ENTRY int SetTempDir(const char* folder)
{
    if (!folder || !*folder)
        return 1;
    State().tempFolder = folder;
    return 0;
}

DISC_MAKER_ENTRY int SetDiscType(uint32_t handle, int type)
{
    Disc* disc = FindDisc(handle);
    if (!disc)
        return 1;
    disc->type = type;
    return 0;
}

DISC_MAKER_ENTRY int QueryDiscMetrics(uint32_t handle, TDiscMetrics* metrics)
{
    Disc* disc = FindDisc(handle);
    if (!disc || !metrics || metrics->cbSize < sizeof(TDiscMetrics))
        return 1;
    metrics->discType = static_cast<uint32_t>(disc->type);
    if (metrics->noSizeQuery)
        return 0;
    int64_t used = kDiscStructureBytes;
    for (void* movie : disc->movies) {
        TConvertInfo info{};
        info.cbSize = sizeof info;
        info.estimateOnly = 1;
        info.splitPoint = -1;
        if (ConvertOne(*disc, movie, &info, nullptr, nullptr, nullptr) == 0 && info.sizeValid)
            used += info.estimatedSize;
    }
    metrics->usedSize = used;
    metrics->discSize = DiscCapacityOf(disc->type);
    metrics->isDiscSizeValid = 1;
    return 0;
}

// Converts the disc's movie number `index` into `destination` (the written
// files come back in the record's list) and describes the stream; the
// program's result number.
DISC_MAKER_ENTRY int ConvertDiscMovie(uint32_t handle, int index, const char* destination, int64_t splitPoint,
                                      ModuleProgressFn progress, void* user, TConvertInfo* info, TContentFormat* format)
{
    Disc* disc = FindDisc(handle);
    if (!disc || !info || info->cbSize < sizeof(TConvertInfo) || index < 0 ||
        static_cast<size_t>(index) >= disc->movies.size())
        return 1;
    info->destination = destination;
    info->splitPoint = splitPoint;
    info->estimateOnly = 0;
    return ConvertOne(*disc, disc->movies[static_cast<size_t>(index)], info, format, progress, user);
}

DISC_MAKER_ENTRY uint32_t CreateVideoDisc(TVideoDiscProp* prop)
{
    if (!IsVideoDiscProp(prop))
        return 0;
    const uint32_t handle = State().nextHandle++;
    Disc& disc = State().discs[handle];
    disc.name = FieldText(prop->name, sizeof prop->name);
    disc.videoNorm = prop->videoNorm;
    return handle;
}

DISC_MAKER_ENTRY int DeleteVideoDisc(uint32_t handle, TVideoDiscProp* prop)
{
    if (IsVideoDiscProp(prop))
        prop->returned = nullptr;
    if (Disc* disc = FindDisc(handle))
        ForgetEditedMenu(*disc);
    return State().discs.erase(handle) ? 0 : 1;
}

DISC_MAKER_ENTRY int GetVideoDiscProp(uint32_t handle, TVideoDiscProp* prop)
{
    Disc* disc = FindDisc(handle);
    if (!disc || !IsVideoDiscProp(prop))
        return 1;
    std::snprintf(prop->name, sizeof prop->name, "%s", disc->name.c_str());
    prop->videoNorm = disc->videoNorm;
    return 0;
}

DISC_MAKER_ENTRY int SetVideoDiscProp(uint32_t handle, TVideoDiscProp* prop, uint32_t mask)
{
    constexpr uint32_t kNameField = 0x1, kNormField = 0x4;
    Disc* disc = FindDisc(handle);
    if (!disc || !IsVideoDiscProp(prop))
        return 1;
    if (mask & kNameField)
        disc->name = FieldText(prop->name, sizeof prop->name);
    if (mask & kNormField)
        disc->videoNorm = prop->videoNorm;
    return 0;
}

DISC_MAKER_ENTRY int AddMovieToDisc(uint32_t handle, void* movie)
{
    Disc* disc = FindDisc(handle);
    return disc ? AddTo(disc->movies, movie) : 1;
}

DISC_MAKER_ENTRY int RemoveMovieFromDisc(uint32_t handle, void* movie)
{
    Disc* disc = FindDisc(handle);
    return disc ? RemoveFrom(disc->movies, movie) : 1;
}

DISC_MAKER_ENTRY int AddDvdaToDisc(uint32_t handle, void* movie)
{
    Disc* disc = FindDisc(handle);
    return disc ? AddTo(disc->audioSets, movie) : 1;
}

DISC_MAKER_ENTRY int RemoveDvdaFromDisc(uint32_t handle, void* movie)
{
    Disc* disc = FindDisc(handle);
    return disc ? RemoveFrom(disc->audioSets, movie) : 1;
}

// The chunk holds the disc's text after its length (32 bits).
DISC_MAKER_ENTRY int SaveVideoDiscToChunk(uint32_t handle, MmioHandle* file, const char* path, uint32_t,
                                          TVideoDiscSource*)
{
    Disc* disc = FindDisc(handle);
    if (!disc || !file || !path)
        return 1;
    const std::string text = DiscText(*disc);
    const uint32_t length = static_cast<uint32_t>(text.size());
    if (mmioWrite(file, &length, sizeof length) != sizeof length)
        return 1;
    return mmioWrite(file, text.data(), static_cast<LONG>(length)) == static_cast<LONG>(length) ? 0 : 1;
}

DISC_MAKER_ENTRY int LoadVideoDiscFromChunk(uint32_t handle, MmioHandle* file, const char* path, int, TVideoDiscSource*)
{
    constexpr uint32_t kLongestText = 1u << 20;
    Disc* disc = FindDisc(handle);
    uint32_t length = 0;
    if (!disc || !file || !path || mmioRead(file, &length, sizeof length) != sizeof length || length > kLongestText)
        return 1;
    std::string text(length, '\0');
    if (mmioRead(file, text.data(), static_cast<LONG>(length)) != static_cast<LONG>(length))
        return 1;
    ApplyDiscText(*disc, text);
    return 0;
}

// The ".DIP" file is written beside its target and renamed over it, so a
// failed write leaves the old file.
DISC_MAKER_ENTRY int SaveVideoDisc(uint32_t handle, const char* path)
{
    Disc* disc = FindDisc(handle);
    if (!disc || !path)
        return 1;
    const std::string temporary = std::string(path) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return kSaveVideoDiscNotWritable;
        out << DiscText(*disc);
        if (!out.flush())
            return kSaveVideoDiscNotWritable;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return kSaveVideoDiscNotWritable;
    }
    return 0;
}

DISC_MAKER_ENTRY int LoadVideoDisc(uint32_t handle, const char* path, int, TVideoDiscSource*)
{
    Disc* disc = FindDisc(handle);
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!disc || !in)
        return 1;
    std::ostringstream text;
    text << in.rdbuf();
    ApplyDiscText(*disc, text.str());
    std::istringstream again(text.str());
    LoadListedMovies(*disc, ParseIni(again));
    return 0;
}

DISC_MAKER_ENTRY uint32_t CreateChapterData()
{
    const uint32_t handle = State().nextChapter++;
    State().chapters[handle] = "Capitolo " + std::to_string(handle);
    return handle;
}

DISC_MAKER_ENTRY uint32_t DuplicateChapterData(uint32_t data)
{
    const auto found = State().chapters.find(data);
    if (found == State().chapters.end())
        return 0;
    const uint32_t handle = State().nextChapter++;
    State().chapters[handle] = found->second;
    return handle;
}

DISC_MAKER_ENTRY void DeleteChapterData(uint32_t data) { State().chapters.erase(data); }

// The chapter's text, as the bytes of the chunk the program opened.
DISC_MAKER_ENTRY int SaveChapterData(uint32_t data, TChapterDataIo* io)
{
    const auto found = State().chapters.find(data);
    if (found == State().chapters.end() || !io || !io->file)
        return 1;
    const auto length = static_cast<LONG>(found->second.size());
    return mmioWrite(io->file, found->second.data(), length) == length ? 0 : 1;
}

DISC_MAKER_ENTRY int LoadChapterData(uint32_t data, TChapterDataIo* io)
{
    constexpr uint32_t kLongestText = 4096;
    const auto found = State().chapters.find(data);
    if (found == State().chapters.end() || !io || !io->file || io->dataSize > kLongestText)
        return 1;
    std::string text(io->dataSize, '\0');
    if (mmioRead(io->file, text.data(), static_cast<LONG>(text.size())) != static_cast<LONG>(text.size()))
        return 1;
    found->second = text;
    return 0;
}

DISC_MAKER_ENTRY int ShowEditTabExtForMode(void* window, uint32_t handle, int, TEditTabTarget* target, uint32_t flags,
                                           uint32_t)
{
    if (!FindDisc(handle))
        return 1;
    EditTab& tab = State().tab;
    tab.window = window;
    tab.disc = handle;
    tab.movie = target ? target->movie : nullptr;
    tab.flags = flags;
    tab.shown = true;
    return 0;
}

DISC_MAKER_ENTRY int HideEditTab(TEditTabResult* result)
{
    if (!result || result->cbSize < sizeof(TEditTabResult))
        return 1;
    // The user goes back to the movie the tab was shown for.
    EditTab& tab = State().tab;
    tab.shown = false;
    result->discChanged = 0;
    result->movie = tab.movie;
    return 0;
}

DISC_MAKER_ENTRY int DMDLLNotification(int kind, void* record)
{
    if (kind == 1 && record && static_cast<const TWindowMoveInfo*>(record)->cbSize >= sizeof(TWindowMoveInfo))
        State().tab.lastMove = *static_cast<const TWindowMoveInfo*>(record);
    return 0;
}

// The last move notice and whether the edit tab is shown (for the program's
// tests of its window).
DISC_MAKER_ENTRY int GetEditTabState(TWindowMoveInfo* lastMove)
{
    if (lastMove)
        *lastMove = State().tab.lastMove;
    return State().tab.shown ? 1 : 0;
}

// The program's edit tab tells where its monitor lies.
DISC_MAKER_ENTRY int SetEditTabMonitor(void* dc, const TDiscRect* rect)
{
    if (!rect)
        return 1;
    State().tab.monitorDc = dc;
    State().tab.monitorRect = *rect;
    return 0;
}

static void NoteMonitorPlay(int kind, int a, int b, void*) { State().tab.monitorNotices.push_back({kind, a, b}); }

// The program's play command while the tab is shown: the movie plays in
// the tab's monitor.
DISC_MAKER_ENTRY int StartMonitorPlay(int, TPreviewRequest* request)
{
    EditTab& tab = State().tab;
    if (!request || !tab.shown || !tab.monitorDc)
        return 1;
    request->dc = tab.monitorDc;
    request->target = tab.monitorRect;
    request->notice = &NoteMonitorPlay;
    request->user = nullptr;
    tab.monitorNotices.clear();
    return 0;
}

// The notices of the last monitor play, up to `room` (for the program's
// tests): their number.
DISC_MAKER_ENTRY int GetMonitorNotices(int* notices, int room)
{
    const auto& seen = State().tab.monitorNotices;
    for (size_t i = 0; notices && i < seen.size() && static_cast<int>(i) < room; ++i)
        for (int k = 0; k < 3; ++k)
            notices[i * 3 + static_cast<size_t>(k)] = seen[i][static_cast<size_t>(k)];
    return static_cast<int>(seen.size());
}

// The flags the edit tab was last shown with (for the program's tests).
DISC_MAKER_ENTRY uint32_t GetEditTabFlags() { return State().tab.flags; }

// The program's requests: 0 when burn mode opens on restored material, 1
// for a movie changed for the disc. The tab takes them up when it shows.
// 5 asks which movie the tab's monitor shows: the tab's own, else the
// disc's first, into the argument; 1 when the tab shows none.
DISC_MAKER_ENTRY int CallFunction(int number, void* argument)
{
    if (number == 5) {
        const EditTab& tab = State().tab;
        const Disc* disc = FindDisc(tab.disc);
        void* movie = tab.movie ? tab.movie : disc && !disc->movies.empty() ? disc->movies.front() : nullptr;
        if (!argument || !tab.shown || !movie)
            return 1;
        *static_cast<void**>(argument) = movie;
        return 0;
    }
    State().tab.lastFunction = number;
    State().tab.lastFunctionArgument = argument;
    return 0;
}

// The last request's number, -1 for none (for the program's tests).
DISC_MAKER_ENTRY int GetLastFunctionCall(void** argument)
{
    if (argument)
        *argument = State().tab.lastFunctionArgument;
    return State().tab.lastFunction;
}

// The movies on the disc in order: their number, at most `room` written.
DISC_MAKER_ENTRY int GetDiscMovies(uint32_t handle, void** movies, int room)
{
    Disc* disc = FindDisc(handle);
    if (!disc)
        return 0;
    for (size_t i = 0; movies && i < disc->movies.size() && static_cast<int>(i) < room; ++i)
        movies[i] = disc->movies[i];
    return static_cast<int>(disc->movies.size());
}

// The disc's menu template: a movie project the program opens as the
// menu; an empty path takes the menu off the disc.
DISC_MAKER_ENTRY int SetDiscMenuTemplate(uint32_t handle, const char* path)
{
    Disc* disc = FindDisc(handle);
    if (!disc)
        return 1;
    ForgetEditedMenu(*disc);
    disc->menuTemplate = path ? path : "";
    return 0;
}

// The template's path into the buffer; its length, -1 for no disc.
DISC_MAKER_ENTRY int GetDiscMenuTemplate(uint32_t handle, char* buffer, int size)
{
    Disc* disc = FindDisc(handle);
    if (!disc)
        return -1;
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", disc->menuTemplate.c_str());
    return static_cast<int>(disc->menuTemplate.size());
}

// The menu's picture (kind 0) or music (kind 1); an empty path takes it off.
DISC_MAKER_ENTRY int SetDiscMenuMedia(uint32_t handle, int kind, const char* path)
{
    Disc* disc = FindDisc(handle);
    if (!disc || kind < 0 || kind > 1)
        return 1;
    ForgetEditedMenu(*disc);
    (kind == 0 ? disc->menuPicture : disc->menuAudio) = path ? path : "";
    return 0;
}

// The disc's menu for the user to edit in the program's editor: the one
// being edited, else one built now and kept for the burn; null when the
// disc has no menu or it could not be made.
DISC_MAKER_ENTRY void* EditDiscMenu(uint32_t handle)
{
    Disc* disc = FindDisc(handle);
    if (!disc || !disc->HasMenu())
        return nullptr;
    if (void* menu = EditedMenu(*disc))
        return menu;
    disc->editedMenu = BuildDiscMenu(*disc);
    return disc->editedMenu;
}

// The path of the menu's picture or music into the buffer; its length, -1
// for no disc.
DISC_MAKER_ENTRY int GetDiscMenuMedia(uint32_t handle, int kind, char* buffer, int size)
{
    Disc* disc = FindDisc(handle);
    if (!disc || kind < 0 || kind > 1)
        return -1;
    const std::string& path = kind == 0 ? disc->menuPicture : disc->menuAudio;
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", path.c_str());
    return static_cast<int>(path.size());
}

// A JPEG disc of the movies' pictures, which the program renders and hands
// to the burning program: 0 when it did, 1 otherwise (3 without movies).
DISC_MAKER_ENTRY int BurnJpegDisc(uint32_t handle)
{
    constexpr int kWordBurnPictureDisc = 19, kPictureDisc = 4;
    using BurnPictureDiscFn = int (*)(int kind, const char* const* files, int count);
    Disc* disc = FindDisc(handle);
    const auto burn = ProgramCallback<BurnPictureDiscFn>(kWordBurnPictureDisc);
    if (!disc || !burn)
        return 1;
    std::vector<std::string> files;
    for (void* movie : disc->movies)
        files.push_back(MovieFile(movie));
    std::vector<const char*> list;
    for (const std::string& file : files)
        list.push_back(file.c_str());
    return burn(kPictureDisc, list.data(), static_cast<int>(list.size()));
}

// The disc's movies handed to the program's online album, each with its
// file: 0 when the album took them, 1 otherwise (also without movies).
DISC_MAKER_ENTRY int UploadDiscToAlbum(uint32_t handle)
{
    constexpr int kWordUploadFiles = 64;
    using UploadFilesFn = int (*)(uint32_t count, const TUploadEntry* entries);
    Disc* disc = FindDisc(handle);
    const auto upload = ProgramCallback<UploadFilesFn>(kWordUploadFiles);
    if (!disc || !upload || disc->movies.empty())
        return 1;
    std::vector<std::string> files;
    for (void* movie : disc->movies)
        files.push_back(MovieFile(movie));
    std::vector<TUploadEntry> entries;
    for (size_t i = 0; i < files.size(); ++i)
        entries.push_back({disc->movies[i], 0, files[i].c_str()});
    return upload(static_cast<uint32_t>(entries.size()), entries.data());
}

// Editing on the disc: the program restores the projects of the backup on
// the disc in `drive` (its letter) for changing them; 0 when it did, 1
// otherwise (also when the program cannot).
DISC_MAKER_ENTRY int BeginDiscEditing(int drive)
{
    constexpr int kWordBeginOnDiscEditing = 31;
    using BeginOnDiscEditingFn = int (*)(uint32_t drive);
    const auto begin = ProgramCallback<BeginOnDiscEditingFn>(kWordBeginOnDiscEditing);
    return begin ? begin(static_cast<uint32_t>(drive & 0xFF)) : 1;
}

// The end of editing on the disc: the program throws the restored projects
// away; 0, 1 when the program cannot.
DISC_MAKER_ENTRY int EndDiscEditing()
{
    constexpr int kWordEndOnDiscEditing = 32;
    using EndOnDiscEditingFn = int (*)();
    const auto end = ProgramCallback<EndOnDiscEditingFn>(kWordEndOnDiscEditing);
    return end ? end() : 1;
}

// Whether the disc carries a backup of its projects: 0 or 1, -1 for no disc.
DISC_MAKER_ENTRY int SetDiscBackup(uint32_t handle, int on)
{
    Disc* disc = FindDisc(handle);
    if (!disc)
        return -1;
    disc->withBackup = on != 0;
    return 0;
}

DISC_MAKER_ENTRY int GetDiscBackup(uint32_t handle)
{
    const Disc* disc = FindDisc(handle);
    return disc ? (disc->withBackup ? 1 : 0) : -1;
}

namespace {

constexpr int kBackupFailed = 14;

// The backup a disc carries: the program's archive of the disc project in
// `<work>/Backup`, and the description of the titles in
// `<work>/Content.plv`; the image's graft points for both, or none when
// the program made no archive.
std::vector<std::string> WriteDiscBackup(const Disc& disc, const std::string& work,
                                         const std::vector<discauthoring::Title>& titles)
{
    constexpr int kWordBackupDiscProject = 26;
    using BackupDiscProjectFn = int (*)(const char* path, int pack);
    namespace fs = std::filesystem;
    const auto backup = ProgramCallback<BackupDiscProjectFn>(kWordBackupDiscProject);
    const std::string folder = work + "/Backup", descriptor = work + "/Content.plv";
    std::error_code error;
    // The backup makes the folder again, with only its archive in it.
    fs::remove_all(folder, error);
    const std::string name = disc.name.empty() ? "Disc" : disc.name;
    if (!backup || backup((folder + "/" + name + ".x").c_str(), 1) != 0)
        return {};
    std::ofstream(descriptor, std::ios::binary) << discauthoring::BackupDescriptor(name + ".MFI", titles);
    return {discauthoring::GraftPoint("/Backup", folder), discauthoring::GraftPoint("/Content.plv", descriptor)};
}

} // namespace

// Burns the disc into `folder`: the DVD-Video folder "DVD" beside a work
// folder of the converted titles, and the image at `image`. 0 done, the
// program's number of a failed conversion or menu encoding (4 cancelled),
// 11 when dvdauthor failed, 12 when xorriso did, 13 when the menu could not
// be made, 14 when the disc was to carry a backup the program did not make.
DISC_MAKER_ENTRY int AuthorDisc(uint32_t handle, const char* folder, const char* image, ModuleProgressFn progress,
                                void* user)
{
    Disc* disc = FindDisc(handle);
    if (!disc || !folder || !*folder || !image || !*image || disc->movies.empty())
        return 1;
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string work = std::string(folder) + "/work", video = std::string(folder) + "/DVD";
    fs::create_directories(work, error);
    const auto request = ProgramCallback<CBCallFuncNrFn>(kWordCallFuncNr);
    if (request)
        if (const int prepared = request(kRequestPrepareEncoding, nullptr); prepared != 0)
            return prepared;
    std::vector<discauthoring::Title> titles;
    discauthoring::Menu menu;
    int converted = ConvertTitles(*disc, work, progress, user, titles);
    if (converted == 0 && titles.empty())
        converted = 1;
    if (converted == 0 && disc->HasMenu())
        converted = AuthorDiscMenu(*disc, work, titles, progress, user, &menu);
    if (request)
        (void)request(kRequestFinishEncoding, nullptr);
    if (converted != 0)
        return converted;
    fs::remove_all(video, error);
    std::string description = (State().tempFolder.empty() ? std::string(folder) : State().tempFolder) +
                              "/dvdauthor-XXXXXX";
    const int fd = ::mkstemp(description.data());
    if (fd < 0)
        return kAuthoringFailed;
    const std::string xml = discauthoring::TitleSetXml(video, titles, disc->videoNorm == 1,
                                                       disc->HasMenu() ? &menu : nullptr);
    const bool written = ::write(fd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
    ::close(fd);
    const bool authored = written && discauthoring::RunTool({"dvdauthor", "-x", description});
    ::unlink(description.c_str());
    if (!authored)
        return kAuthoringFailed;
    std::vector<std::string> backup;
    if (disc->withBackup && (backup = WriteDiscBackup(*disc, work, titles)).empty())
        return kBackupFailed;
    fs::remove(image, error);
    // The title sets' files lie first on the disc, as players read them.
    std::vector<std::string> xorriso{"xorriso",
                                     "-as",
                                     "mkisofs",
                                     "-V",
                                     discauthoring::VolumeId(disc->name),
                                     "-o",
                                     image,
                                     "--sort-weight",
                                     "10",
                                     "/VIDEO_TS",
                                     "-graft-points",
                                     discauthoring::GraftPoint("/", video)};
    xorriso.insert(xorriso.end(), backup.begin(), backup.end());
    if (!discauthoring::RunTool(xorriso))
        return kImageFailed;
    return 0;
}
