/*
 * Draws and runs the disc-maker's edit tab, one child window that lists the disc's movies and
 * offers menu, music, burn, upload and on-disc editing controls. RefreshDiscMakerTabSurface reads
 * the movies and menu choices from the module and the program into one shared TabState, and
 * painting works from that copy. The controls aren't windows of their own: rectangle functions
 * compute their places from the client area, and painting and mouse handling call the same
 * functions. A click goes to the module through entries looked up by name at the time of use, and
 * a missing entry counts as failure or as nothing chosen. Showing the tab refreshes its state
 * first, and destroying it resets that state.
 */
#include "disc/DiscMakerEditTab.h"

#include "disc/DiscBurnerUI.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMenus.h"
#include "disc/DiscMakerWindow.h"
#include "disc/OpticalDrive.h"
#include "disc/DiscPreview.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "disc/OnDiscEditing.h"

#include "core/ConfigurationManager.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "import/ImportFileFilters.h"
#include "model/Projekt.h"
#include "platform/gdi/Gdi.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "shell/FileRequesters.h"
#include "shell/NewProjectDocument.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kEditTabClass = "DiscMakerEditTab";
constexpr int kThumbWidth = 128, kThumbHeight = 72, kMargin = 10, kRowGap = 8, kLineHeight = 16;
constexpr int kButtonWidth = 120, kButtonHeight = 28;
constexpr COLORREF kTabBackground = RGB(32, 38, 52), kTabText = RGB(230, 232, 236), kTabDim = RGB(150, 158, 170);
constexpr COLORREF kMonitorColour = RGB(0, 0, 0), kButtonColour = RGB(60, 110, 170);
constexpr DWORD kDiscImageCfg = 0xC0006; // the program ini as installation file
constexpr UINT kBurnButtonText = 8458, kBurnFailedText = 8459, kMenuRowText = 8472, kNoMenuText = 8473;
constexpr UINT kPictureMenuText = 8474, kMusicRowText = 8475, kNoMusicText = 8476, kPictureTitle = 8477,
               kMusicTitle = 8478, kJpegDiscButtonText = 8479, kAlbumButtonText = 8480;
constexpr UINT kEditOnDiscText = 8485, kEndEditOnDiscText = 8486, kNoDiscBackupText = 8487, kBackupBoxText = 8488;
constexpr UINT kEditMenuText = 8489;
// The same number serves as the text of the check box and as the command sent to the main frame.
constexpr UINT kAdvancedModeText = 8044, kAdvancedModeCommand = 8044;
constexpr int kAdvancedModeWidth = 200, kCheckBoxSize = 12;
// The media kinds passed to the module's SetDiscMenuMedia and GetDiscMenuMedia.
constexpr int kMenuPicture = 0, kMenuMusic = 1;
constexpr int kMenuChoiceHeight = 24;
constexpr COLORREF kMenuChoiceColour = RGB(48, 56, 74);
constexpr const char* kMenuTemplateFolder = "DiscMenus";
using GetDiscMoviesFn = int (*)(uint32_t disc, void** movies, int room);
using BurnJpegDiscFn = int (*)(uint32_t disc);
using UploadDiscToAlbumFn = int (*)(uint32_t disc);
using EditDiscMenuFn = void* (*)(uint32_t disc);
using BeginDiscEditingFn = int (*)(int drive);
using EndDiscEditingFn = int (*)();
using SetDiscBackupFn = int (*)(uint32_t disc, int on);
using GetDiscBackupFn = int (*)(uint32_t disc);
using AuthorDiscFn = int (*)(uint32_t disc, const char* folder, const char* image, ModuleProgressFn progress,
                             void* user);
using SetDiscMenuTemplateFn = int (*)(uint32_t disc, const char* path);
using GetDiscMenuTemplateFn = int (*)(uint32_t disc, char* buffer, int size);
using SetDiscMenuMediaFn = int (*)(uint32_t disc, int kind, const char* path);
using GetDiscMenuMediaFn = int (*)(uint32_t disc, int kind, char* buffer, int size);
using SetEditTabMonitorFn = int (*)(void* dc, const TDiscRect* rect);

struct TabChapter {
    std::string text;
    int64_t start = 0; // ticks of 1/48000 s
};

// One movie row as painted. The thumbnail is left empty when no frame could be drawn, and the
// header describes its pixels.
struct TabMovie {
    void* movie = nullptr;
    std::string name;
    int64_t length = 0;
    std::vector<TabChapter> chapters;
    TDibHeader header{};
    std::vector<uint8_t> thumbnail;
};

// A menu the disc may get: a shipped template, none (empty path), or a
// picture of the user's (the last choice, no path).
struct MenuChoice {
    std::string name, path;
    bool picture = false;
};

// What the tab shows, copied from the module so that painting needn't ask for movies, menus or
// music again. The window and its device context live here too, so resetting the struct without
// releasing them first would lose both.
struct TabState {
    HWND window = nullptr;
    // The tab's device context, by which the module names the monitor's
    // window when the program's play command plays into it.
    HDC monitorDc = nullptr;
    std::vector<TabMovie> movies;
    std::vector<MenuChoice> menus;
    // Path of the template the module holds for this disc. A picture menu is told by menuPicture
    // instead, and IsChosenMenu lets the picture win.
    std::string chosenMenu;
    std::string menuPicture, menuMusic;
    std::string discLine;
    std::string status;
};

TabState& Tab()
{
    static TabState state;
    return state;
}

// Looked up at each use and not kept, so a change of the current disc project takes effect with
// the next call.
uint32_t TabVideoDisc() { return GetDiscProjectVideoDisc(GetCurrentDiscProject()); }

// Hours:minutes:seconds from ticks of 1/48000 s, with the fraction dropped. 180,000,000 ticks are
// 3750 seconds, which gives "1:02:30".
std::string TimeText(int64_t ticks)
{
    const int64_t seconds = ticks / 48000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

// The row of a movie that makes a title on the disc; none for a movie
// with nothing in it (the empty one the program starts with), which the
// burn leaves off the disc.
std::optional<TabMovie> ReadTabMovie(void* movie)
{
    TabMovie row;
    row.movie = movie;
    TMovieInfo info{};
    info.cbSize = sizeof info;
    // A movie whose info can't be read still gets a row, with no name and length 0. Leaving a
    // movie out takes a successful answer with no length.
    if (CBGetMovieInfo(movie, &info) == 0) {
        if (info.length.value <= 0)
            return std::nullopt;
        row.name = std::string(info.name, strnlen(info.name, sizeof info.name));
        row.length = info.length.value;
    }
    // Chapters are asked for by number from 0 until the callback fails or returns an empty text,
    // so a chapter without text ends the list.
    TChapterInfo chapter{};
    for (int n = 0; CBGetChapterInfo(movie, n, &chapter) == 0 && chapter.text[0]; ++n)
        row.chapters.push_back(
            {std::string(chapter.text, strnlen(chapter.text, sizeof chapter.text)), chapter.start.value});
    // The frame a second into the movie, drawn as the module draws its buttons.
    row.header = {40, kThumbWidth, kThumbHeight, 1, 24, 0, 0, 0, 0, 0, 0};
    // 24-bit rows are 128 * 3 = 384 bytes, already a multiple of 4, so they need no padding.
    // Another thumbnail width would have to keep that or pad its rows.
    row.thumbnail.assign(static_cast<size_t>(kThumbWidth * 3) * kThumbHeight, 0);
    TShowFrameRequest request{};
    request.target = {0, 0, kThumbWidth, kThumbHeight};
    // A movie shorter than two seconds gives its middle frame, as one second could lie near or
    // past its end: at 60000 ticks the frame is taken at 30000.
    request.time.value = std::min<int64_t>(48000, row.length / 2);
    request.header = &row.header;
    request.bits = row.thumbnail.data();
    if (CBShowFrame(movie, &request) != 0)
        row.thumbnail.clear();
    return row;
}

// The line above the movies: the disc type's text with used and total size in whole megabytes of
// 1048576 bytes. It is plain "DVD" when the module gives no valid disc size.
std::string DiscLine()
{
    auto query = DiscMakerEntry<QueryDiscMetricsFn>("QueryDiscMetrics");
    TDiscMetrics metrics{};
    metrics.cbSize = sizeof metrics;
    if (!query || query(TabVideoDisc(), &metrics) != 0 || !metrics.isDiscSizeValid)
        return "DVD";
    char text[160];
    std::snprintf(text, sizeof text, "%s  —  %lld MB / %lld MB", LoadResString(CurrentDisc().rememberedCommand),
                  static_cast<long long>(metrics.usedSize / 1048576),
                  static_cast<long long>(metrics.discSize / 1048576));
    return text;
}

// The burn button in the bottom right corner, from which the other three buttons are placed
// leftwards. In a client area of 800 x 600 it spans 670 to 790 across and 562 to 590 down, and the
// next one starts at 540.
RECT ButtonRect(const RECT& client)
{
    return {client.right - kMargin - kButtonWidth, client.bottom - kMargin - kButtonHeight, client.right - kMargin,
            client.bottom - kMargin};
}

// "Disco JPEG", left of "Masterizza".
RECT JpegButtonRect(const RECT& client)
{
    RECT rect = ButtonRect(client);
    OffsetRect(&rect, -(kButtonWidth + kMargin), 0);
    return rect;
}

// "Album Online", left of "Disco JPEG".
RECT AlbumButtonRect(const RECT& client)
{
    RECT rect = JpegButtonRect(client);
    OffsetRect(&rect, -(kButtonWidth + kMargin), 0);
    return rect;
}

// The leftmost of the four buttons, one step left of the album button. Its caption changes with
// the on-disc editing session.
RECT EditOnDiscButtonRect(const RECT& client)
{
    RECT rect = AlbumButtonRect(client);
    OffsetRect(&rect, -(kButtonWidth + kMargin), 0);
    return rect;
}

// "Modalitá avanzata" at the top right, above the monitor.
RECT AdvancedModeRect(const RECT& client)
{
    return {client.right - kMargin - kAdvancedModeWidth, kMargin, client.right - kMargin, kMargin + kLineHeight};
}

// One line below the advanced mode box. MonitorRect leaves two lines free at the top for this
// pair.
RECT BackupBoxRect(const RECT& client)
{
    RECT rect = AdvancedModeRect(client);
    OffsetRect(&rect, 0, kLineHeight);
    return rect;
}

// A third of the client width in the shape 4:3, against the right margin. At 800 wide it is 266 x
// 199, from (524, 42) to (790, 241). A very narrow window gives width 0, not a negative one.
RECT MonitorRect(const RECT& client)
{
    const int width = std::max<int>(0, (client.right - client.left) / 3);
    return {client.right - kMargin - width, kMargin + 2 * kLineHeight, client.right - kMargin,
            kMargin + 2 * kLineHeight + width * 3 / 4};
}

// The menu choices below the monitor, three in a row as wide as it.
RECT MenuChoiceRect(const RECT& client, size_t index)
{
    // With the monitor of an 800 wide client each choice is (266 - 16) / 3 = 83 wide. Index 4
    // falls in column 1 of row 1, so its left is 524 + 91 = 615 and its top 241 + 10 + 16 + 32 =
    // 299. The extra line height leaves room for the heading.
    const RECT monitor = MonitorRect(client);
    const int width = std::max<int>(0, (monitor.right - monitor.left - 2 * kRowGap) / 3);
    const int left = monitor.left + static_cast<int>(index % 3) * (width + kRowGap);
    const int top = monitor.bottom + kMargin + kLineHeight +
                    static_cast<int>(index / 3) * (kMenuChoiceHeight + kRowGap);
    return {left, top, left + width, top + kMenuChoiceHeight};
}

// "Senza menu" and the templates of the content folder, by name.
std::vector<MenuChoice> ReadMenuChoices()
{
    std::vector<MenuChoice> choices{{LoadResString(kNoMenuText), ""}};
    CConfigurationManager* manager = GetConfigurationManager();
    if (!manager)
        return choices;
    // With the error code given, a template folder that can't be opened yields no entries and no
    // exception, leaving the choices without a template.
    std::error_code error;
    std::vector<fs::path> templates;
    for (const auto& entry : fs::directory_iterator(fs::path(manager->GetContentPath()) / kMenuTemplateFolder, error))
        if (strcasecmp(entry.path().extension().c_str(), ".mvm") == 0)
            templates.push_back(entry.path());
    // A directory is read in no promised order, so sorting keeps the choices in the same places
    // from one refresh to the next.
    std::sort(templates.begin(), templates.end());
    for (const fs::path& path : templates)
        choices.push_back({path.stem().string(), path.string()});
    choices.push_back({LoadResString(kPictureMenuText), "", true});
    return choices;
}

// Asks the module for the picture or music file of the disc's menu. A missing entry or a negative
// result reads as none chosen.
std::string ChosenMenuMedia(int kind)
{
    auto get = DiscMakerEntry<GetDiscMenuMediaFn>("GetDiscMenuMedia");
    char path[1024] = {};
    return get && get(TabVideoDisc(), kind, path, sizeof path) >= 0 ? path : "";
}

// Passes the file to the module, then reads it back into the tab's state. What is painted is
// therefore what the module holds, even if it refused the file.
void SetMenuMedia(int kind, const std::string& path)
{
    if (auto set = DiscMakerEntry<SetDiscMenuMediaFn>("SetDiscMenuMedia"))
        (void)set(TabVideoDisc(), kind, path.c_str());
    (kind == kMenuPicture ? Tab().menuPicture : Tab().menuMusic) = ChosenMenuMedia(kind);
}

// A picture or sound file the user picks; empty when cancelled.
std::string AskMenuMedia(UINT title, UINT filter)
{
    std::string path, folder, name;
    return AskFileNameTitled(&path, LoadResString(title), &folder, &name, BuildImportFileFilter(filter).c_str(), 1,
                             true, 0, nullptr) == 1
               ? path
               : std::string();
}

std::string ChosenMenu()
{
    auto get = DiscMakerEntry<GetDiscMenuTemplateFn>("GetDiscMenuTemplate");
    char path[1024] = {};
    return get && get(TabVideoDisc(), path, sizeof path) >= 0 ? path : "";
}

// A template (or none) takes the place of a picture menu; a picture menu
// asks for its picture and keeps the choice before when none is picked.
void ChooseMenu(const MenuChoice& choice)
{
    // The requester comes before any change to the module, so cancelling leaves both the template
    // and the picture as they were.
    const std::string picture = choice.picture ? AskMenuMedia(kPictureTitle, FILTER_PHOTOS) : std::string();
    if (choice.picture && picture.empty())
        return;
    // Both settings are written whichever choice was made. A template arrives here with an empty
    // picture, which takes an earlier picture off, and the picture choice has no path, which takes
    // an earlier template off. The template is read back after both calls.
    if (auto set = DiscMakerEntry<SetDiscMenuTemplateFn>("SetDiscMenuTemplate"))
        (void)set(TabVideoDisc(), choice.path.c_str());
    SetMenuMedia(kMenuPicture, picture);
    Tab().chosenMenu = ChosenMenu();
}

bool IsChosenMenu(const TabState& tab, const MenuChoice& choice)
{
    // While a picture is set the picture choice alone is lit. Otherwise the lit choice is the one
    // whose path equals the template's, and "no menu" matches when there is no template.
    return choice.picture ? !tab.menuPicture.empty() : tab.menuPicture.empty() && choice.path == tab.chosenMenu;
}

// The music row below the menu choices: the chosen file (or "..."), which
// picks another, two choices wide, and "Nessuna", which takes it off.
RECT MusicRowRect(const RECT& client, size_t menuChoices, int column)
{
    // Callers pass the slot count from MenuRowSlots, not the number of choices, so the row sits
    // below the edit box as well. Column 0 spans the first two choice columns and column 1 the
    // third.
    const int top = MenuChoiceRect(client, menuChoices - 1).bottom + kRowGap + kLineHeight;
    const RECT left = MenuChoiceRect(client, column == 0 ? 0 : 2), right = MenuChoiceRect(client, column == 0 ? 1 : 2);
    return {left.left, top, right.right, top + kMenuChoiceHeight};
}

// The places of the menu row: the choices and, in the last column after
// them, "Modifica menu".
size_t MenuRowSlots(size_t menuChoices) { return (menuChoices / 3 + 1) * 3; }

// Takes the last slot, which is always free because the slot count is larger than the number of
// choices: 5 choices make 6 slots and the box has index 5, while 6 choices make 9 slots and it has
// index 8.
RECT EditMenuRect(const RECT& client, size_t menuChoices)
{
    return MenuChoiceRect(client, MenuRowSlots(menuChoices) - 1);
}

void FillBox(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Text(HDC dc, int x, int y, const std::string& text, COLORREF colour)
{
    SetTextColor(dc, colour);
    TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// A check box of the tab's own drawing, its text beside it.
void DrawCheckBox(HDC dc, const RECT& line, bool checked, UINT text)
{
    // Centres the 12 pixel box in its 16 pixel line, 2 pixels down. The check mark is a smaller
    // filled square, 3 pixels in from each side.
    const int boxTop = line.top + (kLineHeight - kCheckBoxSize) / 2;
    const RECT box{line.left, boxTop, line.left + kCheckBoxSize, boxTop + kCheckBoxSize};
    FillBox(dc, box, kTabText);
    if (checked) {
        RECT mark = box;
        InflateRect(&mark, -3, -3);
        FillBox(dc, mark, kButtonColour);
    }
    Text(dc, box.right + 6, line.top, LoadResString(text), kTabText);
}

void PaintTab(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillBox(dc, client, kTabBackground);
    SetBkMode(dc, TRANSPARENT);
    // The font selected before is kept and put back ahead of EndPaint, so the device context is
    // returned as it came.
    HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const TabState& tab = Tab();
    Text(dc, kMargin, kMargin, tab.discLine, kTabText);
    int y = kMargin + 2 * kLineHeight;
    for (const TabMovie& movie : tab.movies) {
        if (!movie.thumbnail.empty()) {
            BITMAPINFO info{};
            // Copied byte for byte, so TDibHeader has to keep the layout of the 40 byte
            // BITMAPINFOHEADER.
            std::memcpy(&info.bmiHeader, &movie.header, sizeof movie.header);
            SetDIBitsToDevice(dc, kMargin, y, kThumbWidth, kThumbHeight, 0, 0, 0, kThumbHeight, movie.thumbnail.data(),
                              &info, DIB_RGB_COLORS);
        }
        const int x = kMargin + kThumbWidth + kMargin;
        Text(dc, x, y, movie.name + "   " + TimeText(movie.length), kTabText);
        int line = y + kLineHeight + 2;
        for (size_t n = 0; n < movie.chapters.size(); ++n, line += kLineHeight) {
            char number[16];
            std::snprintf(number, sizeof number, "%2zu", n + 1);
            Text(dc, x + 8, line,
                 std::string(number) + "  " + TimeText(movie.chapters[n].start) + "  " + movie.chapters[n].text,
                 kTabDim);
        }
        // The next row starts below the thumbnail or the last chapter, whichever reaches further
        // down. Without chapters the step is 72 + 8 = 80, and with 5 chapters the lines end at 18
        // + 80 = 98, so it is 106.
        y = std::max(y + kThumbHeight, line) + kRowGap;
    }
    const RECT monitor = MonitorRect(client);
    FillBox(dc, monitor, kMonitorColour);
    Text(dc, monitor.left, monitor.bottom + kMargin, LoadResString(kMenuRowText), kTabText);
    for (size_t i = 0; i < tab.menus.size(); ++i) {
        RECT box = MenuChoiceRect(client, i);
        FillBox(dc, box, IsChosenMenu(tab, tab.menus[i]) ? kButtonColour : kMenuChoiceColour);
        SetTextColor(dc, kTabText);
        // Once a picture is chosen, its choice shows the file's name in place of the general text.
        const std::string name = tab.menus[i].picture && !tab.menuPicture.empty()
                                     ? fs::path(tab.menuPicture).filename().string()
                                     : tab.menus[i].name;
        DrawText(dc, name.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    if (!tab.menus.empty()) {
        // The music row is placed by slots and the edit box by the number of choices. The mouse
        // handling has to use the same two values, or clicks would miss what is drawn.
        const size_t slots = MenuRowSlots(tab.menus.size());
        RECT music = MusicRowRect(client, slots, 0), none = MusicRowRect(client, slots, 1);
        Text(dc, music.left, music.top - kLineHeight, LoadResString(kMusicRowText), kTabText);
        FillBox(dc, music, tab.menuMusic.empty() ? kMenuChoiceColour : kButtonColour);
        FillBox(dc, none, tab.menuMusic.empty() ? kButtonColour : kMenuChoiceColour);
        SetTextColor(dc, kTabText);
        const std::string chosen = tab.menuMusic.empty() ? std::string("...")
                                                         : fs::path(tab.menuMusic).filename().string();
        DrawText(dc, chosen.c_str(), -1, &music, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        DrawText(dc, LoadResString(kNoMusicText), -1, &none, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // A disc with a menu lets the user edit it in the editor.
        if (!tab.chosenMenu.empty() || !tab.menuPicture.empty()) {
            RECT edit = EditMenuRect(client, tab.menus.size());
            FillBox(dc, edit, kMenuChoiceColour);
            DrawText(dc, LoadResString(kEditMenuText), -1, &edit, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    SetTextColor(dc, kTabText);
    // The fourth caption follows the session, offering to end the editing while one is open.
    for (const auto& [button, text] :
         {std::pair{ButtonRect(client), kBurnButtonText}, std::pair{JpegButtonRect(client), kJpegDiscButtonText},
          std::pair{AlbumButtonRect(client), kAlbumButtonText},
          std::pair{EditOnDiscButtonRect(client), GetOnDiscEditingSession() ? kEndEditOnDiscText : kEditOnDiscText}}) {
        FillBox(dc, button, kButtonColour);
        RECT caption = button;
        DrawText(dc, LoadResString(text), -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The mode is kept as "simple", so the box for the advanced mode shows its opposite.
    DrawCheckBox(dc, AdvancedModeRect(client), !IsSimpleMode(), kAdvancedModeText);
    DrawCheckBox(dc, BackupBoxRect(client), DiscCarriesBackup(), kBackupBoxText);
    if (!tab.status.empty())
        Text(dc, kMargin, client.bottom - kMargin - kLineHeight, tab.status, kTabDim);
    SelectObject(dc, font);
    EndPaint(hwnd, &ps);
}

// The main frame's command of the box; without a main frame the mode is
// switched here. The module takes the mode up as the tab shows again.
void SwitchAdvancedMode()
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kAdvancedModeCommand, 0);
    else
        SetSimpleMode(!IsSimpleMode());
}

void TellModuleTheMonitor(TabState& tab)
{
    const auto tell = DiscMakerEntry<SetEditTabMonitorFn>("SetEditTabMonitor");
    if (!tell)
        return;
    // The device context is fetched once and kept for as long as the window lives, since the
    // module goes on naming the window by it. DestroyDiscMakerTabSurface releases it.
    if (!tab.monitorDc)
        tab.monitorDc = GetDC(tab.window);
    RECT client;
    GetClientRect(tab.window, &client);
    const RECT monitor = MonitorRect(client);
    const TDiscRect target{monitor.left, monitor.top, monitor.right, monitor.bottom};
    (void)tell(tab.monitorDc, &target);
}

LRESULT CALLBACK EditTabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: PaintTab(hwnd); return 0;
    // Painting fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONUP: {
        RECT client;
        GetClientRect(hwnd, &client);
        const RECT button = ButtonRect(client);
        // The coordinates are signed 16-bit values. Without the casts a point left of or above the
        // window would turn into a large positive one.
        const POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        if (PtInRect(&button, at))
            (void)BurnDiscFromEditTab();
        if (const RECT jpeg = JpegButtonRect(client); PtInRect(&jpeg, at))
            (void)BurnJpegDiscFromEditTab();
        if (const RECT album = AlbumButtonRect(client); PtInRect(&album, at))
            (void)UploadDiscFromEditTab();
        if (const RECT onDisc = EditOnDiscButtonRect(client); PtInRect(&onDisc, at))
            (void)EditOnDiscFromEditTab();
        if (const RECT advanced = AdvancedModeRect(client); PtInRect(&advanced, at))
            SwitchAdvancedMode();
        if (const RECT backup = BackupBoxRect(client); PtInRect(&backup, at))
            (void)SetDiscCarriesBackup(!DiscCarriesBackup());
        // A copy, because ChooseMenu gets a reference to one of these entries and may open a
        // requester. A refresh during that time replaces Tab().menus, and the loop must not be
        // left on freed entries.
        const std::vector<MenuChoice> menus = Tab().menus;
        for (size_t i = 0; i < menus.size(); ++i)
            if (const RECT box = MenuChoiceRect(client, i); PtInRect(&box, at))
                ChooseMenu(menus[i]);
        if (!menus.empty()) {
            const size_t slots = MenuRowSlots(menus.size());
            if (const RECT music = MusicRowRect(client, slots, 0); PtInRect(&music, at))
                if (const std::string file = AskMenuMedia(kMusicTitle, FILTER_AUDIO_NO_CD); !file.empty())
                    SetMenuMedia(kMenuMusic, file);
            if (const RECT none = MusicRowRect(client, slots, 1); PtInRect(&none, at))
                SetMenuMedia(kMenuMusic, "");
            if (const RECT edit = EditMenuRect(client, menus.size()); PtInRect(&edit, at))
                if (EditDiscMenuFromEditTab() == 0)
                    return 0; // the tab is hidden with the burn screen
        }
        // Repaints everything, as a click may have changed the menu, the music, a check box or the
        // status line.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The progress callback for AuthorDisc. It ignores its arguments and answers 0 every time, so no
// progress reaches the tab.
int GoOnBurning(int, void*) { return 0; }

} // namespace

// Returns the tab's window, created on first use and reused for the same parent. A different
// parent destroys the old window first, and a null parent then leaves none, so the result can be
// null.
HWND ShowDiscMakerTabSurface(HWND parent)
{
    TabState& tab = Tab();
    if (tab.window && GetParent(tab.window) != parent)
        DestroyDiscMakerTabSurface();
    if (!tab.window && parent) {
        // Runs again for each new window. Registering a class name that already exists fails and
        // leaves the first registration in place, so the result isn't looked at.
        WNDCLASS wc{};
        wc.lpfnWndProc = &EditTabProc;
        wc.lpszClassName = kEditTabClass;
        RegisterClass(&wc);
        RECT client;
        GetClientRect(parent, &client);
        tab.window = CreateWindowEx(0, kEditTabClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, client.right, client.bottom,
                                    parent, nullptr, nullptr, nullptr);
    }
    if (tab.window) {
        // The window is created hidden and filled before it is shown. The monitor is passed on
        // last, at every showing, so the module gets the current place.
        RefreshDiscMakerTabSurface();
        ShowWindow(tab.window, SW_SHOW);
        TellModuleTheMonitor(tab);
    }
    return tab.window;
}

void HideDiscMakerTabSurface()
{
    if (Tab().window)
        ShowWindow(Tab().window, SW_HIDE);
}

void DestroyDiscMakerTabSurface()
{
    TabState& tab = Tab();
    // The window may already be gone, for instance together with its parent. IsWindow then skips
    // the release and the destruction, and the state is still reset.
    if (tab.window && IsWindow(tab.window)) {
        if (tab.monitorDc)
            ReleaseDC(tab.window, tab.monitorDc);
        DestroyWindow(tab.window);
    }
    // Clears the window handle along with everything else, the status line included.
    // ShowDiscMakerTabSurface relies on this through its own reference when it goes on to create
    // the new window.
    tab = TabState{};
}

HWND GetDiscMakerTabSurface() { return Tab().window; }

// Reads everything shown again from the module and the content folder, except the status line,
// which keeps the last burn's result. It works without a window too and then skips the repaint.
void RefreshDiscMakerTabSurface()
{
    TabState& tab = Tab();
    tab.movies.clear();
    if (auto list = DiscMakerEntry<GetDiscMoviesFn>("GetDiscMovies")) {
        // The first call, with no buffer, gives the number of movies and the second fills the
        // list. A negative answer counts as 0.
        std::vector<void*> movies(static_cast<size_t>(std::max(0, list(TabVideoDisc(), nullptr, 0))));
        list(TabVideoDisc(), movies.data(), static_cast<int>(movies.size()));
        for (void* movie : movies)
            if (std::optional<TabMovie> row = ReadTabMovie(movie))
                tab.movies.push_back(std::move(*row));
    }
    tab.discLine = DiscLine();
    tab.menus = ReadMenuChoices();
    tab.chosenMenu = ChosenMenu();
    tab.menuPicture = ChosenMenuMedia(kMenuPicture);
    tab.menuMusic = ChosenMenuMedia(kMenuMusic);
    if (tab.window)
        InvalidateRect(tab.window, nullptr, TRUE);
}

// The image takes the disc project's file name without its extension, or "Disc" when it has none.
// The folder is the installation's DiscImageFolder, else the project's own, else the temporary
// folder. A project Holiday with no folder set gives Holiday.iso beside it.
std::string DiscImagePath()
{
    ProjektInfo* disc = GetCurrentDiscProject();
    std::string name = disc && disc->pi_FileName[0] ? fs::path(disc->pi_FileName).stem().string() : "Disc";
    std::string folder = ReadInstallationString(kDiscImageCfg, "DiscMaker", "DiscImageFolder", "");
    if (folder.empty())
        folder = disc && disc->pi_DirName[0] ? disc->pi_DirName : fs::temp_directory_path().string();
    return JoinPathString(folder.c_str(), (name + ".iso").c_str());
}

// Passes on the module's result, or gives 1 when the module has no such entry.
int BurnJpegDiscFromEditTab()
{
    auto burn = DiscMakerEntry<BurnJpegDiscFn>("BurnJpegDisc");
    return burn ? burn(TabVideoDisc()) : 1;
}

// Opens the disc's menu as a project in the editor. Gives 0 once it is open and 1 otherwise,
// including when the disc has neither a template nor a picture. The mouse handling skips its
// repaint on 0.
int EditDiscMenuFromEditTab()
{
    const TabState& tab = Tab();
    if (tab.chosenMenu.empty() && tab.menuPicture.empty())
        return 1;
    auto edit = DiscMakerEntry<EditDiscMenuFn>("EditDiscMenu");
    auto* menu = static_cast<ProjektInfo*>(edit ? edit(TabVideoDisc()) : nullptr);
    // Comes before the screen change, so the burn screen stays up when no menu could be made
    // ready.
    if (!MakeWorkingMenu(menu))
        return 1;
    // The editor is on the edit screen.
    (void)GetMainFrameServices().SetMainScreenMode(kEditScreen, 1);
    if (!OpenProjektInDocument(menu))
        return 1;
    ActivateProjektWindow(menu);
    LogPrintfAlways("menu \"%s\" of the disc opened for editing", menu->pi_FileName);
    return 0;
}

int UploadDiscFromEditTab()
{
    auto upload = DiscMakerEntry<UploadDiscToAlbumFn>("UploadDiscToAlbum");
    return upload ? upload(TabVideoDisc()) : 1;
}

// Gives the letter of the first optical drive from A to Z with Content.plv in its root, or 0 when
// there is none. The drive type is tested first, so other drives aren't searched for the file.
char DriveWithDiscBackup()
{
    for (int index = 0; index < 26; ++index) {
        const char letter = static_cast<char>('A' + index);
        if (IsCdromDriveIndex(index) &&
            FileExists(ToNativePath((std::string(1, letter) + ":\\Content.plv").c_str()).c_str()))
            return letter;
    }
    return 0;
}

// Just the answer 1 counts as yes. A missing entry or another result reads as no backup, and the
// box is drawn unchecked.
bool DiscCarriesBackup()
{
    const auto get = DiscMakerEntry<GetDiscBackupFn>("GetDiscBackup");
    return get && get(TabVideoDisc()) == 1;
}

// True once the module has taken the setting. The disc project is marked as changed after that, so
// a refused change doesn't leave it looking modified.
bool SetDiscCarriesBackup(bool on)
{
    const auto set = DiscMakerEntry<SetDiscBackupFn>("SetDiscBackup");
    if (!set || set(TabVideoDisc(), on ? 1 : 0) != 0)
        return false;
    if (ProjektInfo* disc = GetCurrentDiscProject())
        MarkProjektChanged(disc, __FILE__, __LINE__);
    return true;
}

// One button for both directions: an open session is ended, otherwise one is begun from the first
// drive with a backup. The result is the module's own, or 1 when its entry is missing or no such
// disc is found.
int EditOnDiscFromEditTab()
{
    int result = 1;
    if (GetOnDiscEditingSession()) {
        const auto end = DiscMakerEntry<EndDiscEditingFn>("EndDiscEditing");
        result = end ? end() : 1;
        if (result == 0 && !GetOnDiscEditingSession())
            LogPrintfAlways("editing on the disc ended");
    } else if (const char drive = DriveWithDiscBackup(); !drive) {
        (void)ShowMessageId(kNoDiscBackupText, MB_OK | MB_ICONINFORMATION);
    } else {
        const auto begin = DiscMakerEntry<BeginDiscEditingFn>("BeginDiscEditing");
        result = begin ? begin(drive) : 1;
        // A begin that returns 0 is logged when a session exists afterwards, because the restored
        // folder is read from it.
        if (const CDiscBackupRestore* session = GetOnDiscEditingSession(); result == 0 && session)
            LogPrintfAlways("editing on the disc in drive %c: its projects restored into %s", drive,
                            session->restoredFolder.c_str());
    }
    // Reached on every path, since beginning or ending a session can change the disc's movies as
    // well as the button's caption.
    RefreshDiscMakerTabSurface();
    return result;
}

// Has the module author the current disc into a folder and an image file, then offers the image to
// the drive. The module's result is returned as it is, and a drive that wasn't written doesn't
// change it.
int BurnDiscFromEditTab()
{
    auto author = DiscMakerEntry<AuthorDiscFn>("AuthorDisc");
    if (!author)
        return 1;
    const std::string image = DiscImagePath();
    // The working folder lies beside the image: Holiday.iso goes with Holiday_disc.
    const std::string folder = fs::path(image).replace_extension("").string() + "_disc";
    TabState& tab = Tab();
    const int result = author(TabVideoDisc(), folder.c_str(), image.c_str(), &GoOnBurning, nullptr);
    // The status line names the image after success and is cleared after a failure, so the path of
    // an earlier burn doesn't stay on show. If the drive was written as well, its name replaces
    // the path.
    tab.status = result == 0 ? image : std::string();
    if (result == 0) {
        LogPrintfAlways("disc image written to %s", image.c_str());
        // A drive the installation names gets the image too.
        if (BurnImageToDrive(image) == DriveBurn::Written)
            tab.status = ChosenBurnDrive();
    }
    // Result 4 is the one failure that brings up no message. It still clears the status line and
    // is returned to the caller.
    if (result != 0 && result != 4)
        ShowMessage(LoadResString(kBurnFailedText));
    if (tab.window)
        InvalidateRect(tab.window, nullptr, TRUE);
    return result;
}
