/*
 * Fills the table that gives the explorer's buttons their caption and location, and answers what
 * is known about the dialogs those locations name. A location is a path with its kind prefix, a
 * custom layout naming a dialog, or empty for a group header. FillButtonTable reads the current
 * settings and work folders, walks the constant tables through the small setter methods and puts
 * the user's buttons on top. A dialog named in a button row needs a row of the same name in
 * kSubWindows, from which its template and scrolling are looked up. The search for an optical
 * drive supplies the location of the disc button.
 */
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileEntry.h"

#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "platform/mmio/FileSystem.h"
#include "platform/shell/Shell.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

#include <filesystem>
#include <sstream>

namespace {

constexpr const char* kNoCdromDrive = "no:\\cdrom\\found";
// Placed after the sub-page's own dialog in the layouts that AddLayoutButtonEntry builds.
constexpr const char* kPrevNextRow = "IDC_DIALOG_PREV_NEXT";

// Adds the prefix just when the location has no kind yet, so applying it twice does no harm and a
// database or album location stays as it is.
std::string WithFileSystemScheme(const std::string& location)
{
    return PathKindOf(location.c_str()) == NoPathKind ? PathKindPrefix(FileSystemPath) + location : location;
}

// An empty folder stays empty; adding a slash would turn it into the root.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Looks at the top level alone: a disc with nothing but folders in its root does not count. A root
// that cannot be read gives false.
bool RootListsAFile(const std::string& root)
{
    std::error_code error;
    // The error_code forms do not throw. If opening fails, the iterator equals the end and the
    // loop body never runs.
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            return true;
    return false;
}

// The caption of the profile folder: its name.
std::string ProfileCaption(const std::string& profile)
{
    std::string trimmed = profile;
    // A path that ends in a slash has an empty file name, so "/home/user/" is cut to "/home/user"
    // and gives "user". A bare "/" is cut to nothing and takes the text from the string table.
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    std::string name = std::filesystem::path(trimmed).filename().string();
    return name.empty() ? StringTableText(8861) : name;
}

// An empty dialog means the button opens no layout. The strings are constants compared and copied
// as they stand, so a changed key must also change wherever the button is named.
struct LayoutButtonRow {
    const char* key;
    UINT caption;
    const char* dialog;
};
// The effect sub-pages, each with the previous/next row in layout set 1.
constexpr LayoutButtonRow kSubPageButtons[] = {
    {"IDC_BUTTON_SM_MOVE_SUB_PAGE", 7824, "IDC_DIALOG_SM_MOVE_SUB_PAGE"},
    {"IDC_BUTTON_SM_OPTIMIZE_SUB_PAGE", 7830, "IDC_DIALOG_SM_OPTIMIZE_SUB_PAGE"},
    {"IDC_BUTTON_SM_ROT_SUB_PAGE", 8781, "IDC_DIALOG_SM_ROT_SUB_PAGE"},
    {"IDC_BUTTON_SM_DISTORTION_SUB_PAGE", 8628, "IDC_DIALOG_SM_DISTORTION_SUB_PAGE"},
    {"IDC_BUTTON_SM_CREATIVE", 8663, ""},
    {"IDC_BUTTON_SM_ARTFILTERS_SUB_PAGE", 8665, "IDC_DIALOG_SM_ARTFILTERS_SUB_PAGE"},
    {"IDC_BUTTON_SM_PLAYSPEED_SUB_PAGE", 8690, "IDC_DIALOG_SM_PLAYSPEED_SUB_PAGE"},
    {"IDC_BUTTON_SM_CHROMAKEY_SUB_PAGE", 8689, "IDC_DIALOG_SM_CHROMAKEY_SUB_PAGE"},
    {"IDC_BUTTON_SM_SIZEPOS_SUB_PAGE", 8779, "IDC_DIALOG_SM_SIZEPOS_SUB_PAGE"},
    {"IDC_BUTTON_SM_MOVEHL_SUB_PAGE", 8782, ""},
    {"IDC_BUTTON_SM_3DDIST_SUB_PAGE", 8784, "IDC_DIALOG_SM_3DDIST_SUB_PAGE"},
    {"IDC_BUTTON_SM_COLOR_CORRECTION", 8977, "IDC_DIALOG_SM_COLOR_CORRECTION"},
    {"IDC_BUTTON_SM_BRIGHTNESS_SUB_PAGE", 8932, "IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE"},
    {"IDC_BUTTON_SM_SHARPEN_SUB_PAGE", 8933, "IDC_DIALOG_SM_SHARPEN_SUB_PAGE"},
    {"IDC_BUTTON_SM_COLOR_SUB_PAGE", 8949, "IDC_DIALOG_SM_COLOR_SUB_PAGE"},
    {"IDC_BUTTON_SM_VPM", 8999, "IDC_DIALOG_SM_VPM"},
};
// The decoration pages alone, without a layout set; empty: a group header.
constexpr LayoutButtonRow kDecorationButtons[] = {
    {"IDC_BUTTON_SM_DECORATE_SUB_PAGE", 7826, "IDC_DIALOG_SM_DECORATE_SUB_PAGE"},
    {"IDC_BUTTON_ALIGNMENT2", 7825, ""},
    {"IDC_BUTTON_FUN", 7930, "IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE"},
    {"IDC_BUTTON_DEKO", 7931, "IDC_DIALOG_SM_DECORATE_DEK_SUB_PAGE"},
    {"IDC_BUTTON_COMIC", 7932, "IDC_DIALOG_SM_DECORATE_COM_SUB_PAGE"},
    {"IDC_BUTTON_POINTER", 7933, "IDC_DIALOG_SM_DECORATE_POI_SUB_PAGE"},
    {"IDC_BUTTON_TEXT", 7934, "IDC_DIALOG_SM_DECORATE_TEX_SUB_PAGE"},
    {"IDC_BUTTON_BORDER", 7935, "IDC_DIALOG_SM_DECORATE_BOR_SUB_PAGE"},
    {"IDC_BUTTON_FULL", 7936, "IDC_DIALOG_SM_DECORATE_FUL_SUB_PAGE"},
    {"IDC_BUTTON_MIX", 7937, "IDC_DIALOG_SM_DECORATE_MIX_SUB_PAGE"},
    {"IDC_BUTTON_DECORATE_PRO", 7876, "IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE"},
};

// The sub-folder is relative to the program's content. With a dialog the folder becomes that
// dialog's argument; without one the button leads to the folder itself.
struct FolderButtonRow {
    const char* key;
    UINT caption;
    const char* subFolder;
    const char* dialog; // null: the folder itself
};
constexpr const char* kFades = "IDC_DIALOG_FADES";
constexpr const char* kTitles = "IDC_DIALOG_TITLES";
// The content groups of the transitions, titles and effects tabs.
constexpr FolderButtonRow kContentGroups[] = {
    {"IDC_BUTTON_PLUGINS_STANDARD", 7877, "Plugins/standard/", kFades},
    {"IDC_BUTTON_3D_SERIES", 7878, "Plugins/3dSeries/", kFades},
    {"IDC_BUTTON_3D_MORPH", 7879, "Plugins/3dMorph/", kFades},
    {"IDC_BUTTON_3D_TILES", 7880, "Plugins/3dTiles/", kFades},
    {"IDC_BUTTON_3D_STANDARD", 8776, "Plugins/3dStandard/", kFades},
    {"IDC_BUTTON_SYMMETRY", 7881, "Plugins/Symmetry/", kFades},
    {"IDC_BUTTON_WIPES", 7882, "Plugins/Wipes/", kFades},
    {"IDC_BUTTON_SLIDES", 7883, "Plugins/Slides/", kFades},
    {"IDC_BUTTON_OBJECTS", 7884, "Plugins/Objects/", kFades},
    {"IDC_BUTTON_OBJECTS1", 8193, "Plugins/Objects_1/", kFades},
    {"IDC_BUTTON_OBJECTS2", 8194, "Plugins/Objects_2/", kFades},
    {"IDC_BUTTON_RANDOM", 8195, "Plugins/Random/", kFades},
    {"IDC_BUTTON_IRIS", 7885, "Plugins/Iris/", kFades},
    {"IDC_BUTTON_PIP", 7886, "Plugins/Picture in picture/", kFades},
    {"IDC_BUTTON_WIDESCREEN", 8196, "Plugins/Widescreen/", kFades},
    {"IDC_BUTTON_TITLES_STANDARD", 7887, "Titles/standard/", kTitles},
    {"IDC_BUTTON_MOVING", 7888, "Titles/Moving/", kTitles},
    {"IDC_BUTTON_ROTATION", 7889, "Titles/Rotation/", kTitles},
    {"IDC_BUTTON_FONTS", 7890, "Titles/Fonts/", kTitles},
    {"IDC_BUTTON_COMBINATIONS", 7891, "Titles/Combination/", kTitles},
    {"IDC_BUTTON_SUBTITLES", 9125, "Titles/Subtitle/", kTitles},
    {"IDC_BUTTON_EFFECTS_1CLICK_ANIMATION", 7892, "VideoEffects/One click animation/", nullptr},
    {"IDC_BUTTON_EFFECTS_1CLICK_OPTIMIZATION", 7893, "VideoEffects/One click optimization/", nullptr},
    {"IDC_BUTTON_EFFECTS_STANDARD", 7894, "VideoEffects/standard/", nullptr},
    {"IDC_BUTTON_MULTIPIP", 7895, "VideoEffects/Multi_PiP/", nullptr},
    {"IDC_BUTTON_EFFECTS_MOVE", 8986, "VideoEffects/Move/", nullptr},
    {"IDC_BUTTON_USER_PRESETS", 9031, "UserVideoEffects/", nullptr},
    {"IDC_BUTTON_HISTORIC_MUSIC_TITLES", 8172, "HistoricContent/MusicTitles", nullptr},
    {"IDC_BUTTON_HISTORIC_AUDIO_COMMENT", 8173, "HistoricContent/AudioComment", nullptr},
};

// The group headers of the tab tool bars.
constexpr LayoutButtonRow kGroupHeaders[] = {
    {"IDC_BUTTON1_ALIGNMENT2", 7871, ""}, {"IDC_BUTTON1_ALIGNMENT3", 7872, ""},
    {"IDC_BUTTON1_ALIGNMENT4", 7870, ""}, {"IDC_BUTTON2_ALIGNMENT2", 7873, ""},
    {"IDC_BUTTON2_ALIGNMENT3", 7884, ""}, {"IDC_BUTTON_VORN3D", 8464, ""},
    {"IDC_BUTTON4_ALIGNMENT2", 7874, ""}, {"IDC_BUTTON4_ALIGNMENT3", 7875, ""},
    {"IDC_BUTTON4_ALIGNMENT4", 7876, ""}, {"IDC_BUTTON_GRAPHIC_ELEMENTS", 8985, ""},
    {"IDC_BUTTON_DISTORTION", 9087, ""},
};

// Several names may share a template: the decoration pages all use 7793, and titles and fades both
// use 7831. The name, not the template, therefore identifies a sub-window.
struct SubWindowRow {
    const char* name;
    int templateId;
    bool scrolls;
};
// The factory's dialog templates; the effect sub-pages scroll.
constexpr SubWindowRow kSubWindows[] = {
    {"IDC_DIALOG_SM_ROT_SUB_PAGE", 6873, true},
    {"IDC_DIALOG_SM_MOVE_SUB_PAGE", 6868, true},
    {"IDC_DIALOG_SM_OPTIMIZE_SUB_PAGE", 7820, true},
    {"IDC_DIALOG_SM_DECORATE_SUB_PAGE", 7793, false},
    {"IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE", 7793, true},
    {"IDC_DIALOG_SM_DECORATE_DEK_SUB_PAGE", 7793, true},
    {"IDC_DIALOG_SM_DECORATE_COM_SUB_PAGE", 7793, true},
    {"IDC_DIALOG_SM_DECORATE_POI_SUB_PAGE", 7793, true},
    {"IDC_DIALOG_SM_DECORATE_TEX_SUB_PAGE", 7793, true},
    {"IDC_DIALOG_SM_DECORATE_BOR_SUB_PAGE", 7793, true},
    {"IDC_DIALOG_SM_DECORATE_FUL_SUB_PAGE", 7793, true},
    {"IDC_DIALOG_SM_DECORATE_MIX_SUB_PAGE", 7793, true},
    {"IDC_DIALOG_SM_ONECLICK_SUB_PAGE", 7828, false},
    {"IDC_DIALOG_TITLES", 7831, false},
    {"IDC_DIALOG_FADES", 7831, false},
    {"IDC_DIALOG_EFFECT_VIEW_CONTROL_BUTTONS", 8588, false},
    {"IDC_DIALOG_EFFECT_VIEW_DLG", 8585, true},
    {"IDC_DIALOG_PREV_NEXT", 7827, false},
    {"IDC_DIALOG_SM_DISTORTION_SUB_PAGE", 8618, true},
    {"IDC_DIALOG_SM_ARTFILTERS_SUB_PAGE", 8631, true},
    {"IDC_DIALOG_SM_PLAYSPEED_SUB_PAGE", 8667, true},
    {"IDC_DIALOG_SM_CHROMAKEY_SUB_PAGE", 8670, true},
    {"IDC_DIALOG_SM_SIZEPOS_SUB_PAGE", 8777, true},
    {"IDC_DIALOG_SM_3DDIST_SUB_PAGE", 8778, true},
    {"IDC_DIALOG_SM_COLOR_CORRECTION", 8976, true},
    {"IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE", 8930, true},
    {"IDC_DIALOG_SM_SHARPEN_SUB_PAGE", 8931, true},
    {"IDC_DIALOG_SM_COLOR_SUB_PAGE", 8932, true},
    {"IDC_DIALOG_SM_VPM", 9000, true},
};

// Compares whole names, with case. The result points into the constant table and stays valid; null
// means the name is not a known sub-window.
const SubWindowRow* FindSubWindowRow(const std::string& name)
{
    for (const SubWindowRow& row : kSubWindows)
        if (name == row.name)
            return &row;
    return nullptr;
}

} // namespace

// Scrolling is what marks an effect sub-page, so changing that flag in a row also changes this
// answer. IDC_DIALOG_SM_DECORATE_SUB_PAGE is therefore not one, although the decoration pages with
// the same template are.
bool IsEffectSubPage(const std::string& name)
{
    const SubWindowRow* row = FindSubWindowRow(name);
    return row && row->scrolls;
}

// 0 stands for an unknown name, so no row may use 0 as its template.
int SubWindowTemplateId(const std::string& name)
{
    const SubWindowRow* row = FindSubWindowRow(name);
    return row ? row->templateId : 0;
}

// Splits the list at commas and compares whole items, with case. In "Move , Size" the names "Move"
// and "Size" are found, "Siz" is not. An empty name is never found, because blank items are
// skipped.
bool IsNameListed(const std::string& list, const std::string& name)
{
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        // For " ab " first is 1 and last is 2, which gives a length of 2. In a blank item both are
        // npos, hence the test before they are used.
        const size_t first = item.find_first_not_of(" \t"), last = item.find_last_not_of(" \t");
        if (first != std::string::npos && item.substr(first, last - first + 1) == name)
            return true;
    }
    return false;
}

// Picks a disc drive from the first unbroken run of optical drives: the first one with a file in
// its root, else the first of the run. With D and E optical, F a hard disk and G optical, a disc
// in E gives E; with D and E both empty the answer is D, and G is never looked at.
std::string FindCdromLocation()
{
    std::string first;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = GetDriveRoot(letter);
        // A letter without a drive counts as not optical, so a gap between letters ends the run
        // too.
        const bool optical = !root.empty() && GetDriveType(root.c_str()) == DRIVE_CDROM;
        if (!optical) {
            // The run of optical drives ended without a disc.
            if (!first.empty())
                break;
            continue;
        }
        const std::string location = WithSlash(root);
        // Remembered for the case that no drive of the run has a file in its root.
        if (first.empty())
            first = location;
        if (RootListsAFile(location))
            return location;
    }
    // Reached when the run ended without a match or the letters ran out.
    return first.empty() ? kNoCdromDrive : first;
}

// Replaces an entry that already has this key, so of two calls the later one wins. The caption is
// looked up now and kept as text.
void CExplorerConfigEasyKRVT::SetButtonEntry(const char* key, UINT caption, std::string location)
{
    m_buttons[key] = ExplorerUserButtonEntry{StringTableText(caption), std::move(location), "", -1};
}

// Builds the layout location of an effect sub-page. For IDC_DIALOG_SM_VPM the custom layout prefix
// is followed by "IDC_DIALOG_SM_VPM,IDC_DIALOG_PREV_NEXT,LAYOUTSET=1". A null or empty dialog
// gives an empty location.
void CExplorerConfigEasyKRVT::AddLayoutButtonEntry(const char* key, UINT caption, const char* dialogName)
{
    const std::string dialog = dialogName ? dialogName : "";
    SetButtonEntry(key, caption,
                   dialog.empty() ? std::string() : kCustomLayoutPrefix + dialog + "," + kPrevNextRow + ",LAYOUTSET=1");
}

// With a dialog, the folder goes in brackets behind its name: the wipes row gives the layout
// prefix, "IDC_DIALOG_FADES(", the file system's prefix, the full path of "Plugins/Wipes/" and
// ")". Without a dialog the location is just the prefixed folder.
void CExplorerConfigEasyKRVT::AddFolderButtonEntry(const char* key, UINT caption, const char* contentSubFolder,
                                                   const char* dialogName)
{
    // A null key cannot index the table, and without a sub-folder there is no path to build.
    if (!key || !contentSubFolder)
        return;
    const std::string folder = GetContentFilePath(contentSubFolder, 0);
    SetButtonEntry(key, caption,
                   dialogName ? kCustomLayoutPrefix + std::string(dialogName) + "(" + PathKindPrefix(FileSystemPath) +
                                    folder + ")"
                              : WithFileSystemScheme(folder));
}

// Can run again to take over changed settings. Fixed entries are then overwritten: a folder
// assigned to IDC_BUTTON_TAKES, for which StoreOwnMediaFolder keeps no setting, goes back to the
// takes work folder. Entries under other keys are not cleared.
void CExplorerConfigEasyKRVT::FillButtonTable()
{
    // Searches the drives on every fill, so the button follows a disc inserted since the last one.
    SetButtonEntry("IDC_BUTTON_CDROM", 330, FindCdromLocation());
    // The prefix with no path behind it is the list of drives.
    SetButtonEntry(kDrivesButton, 2132, PathKindPrefix(FileSystemPath));
    // For plain folders from the settings. An empty one becomes the bare prefix, so its button
    // shows the drives instead of being a group header.
    const auto folderButton = [this](const char* key, UINT caption, const std::string& folder) {
        SetButtonEntry(key, caption, WithFileSystemScheme(folder));
    };
    folderButton("IDC_BUTTON_MYOWN", 2600, ExplorerWorkFolder(kWorkFolderProjects));
    folderButton("IDC_RECORDS", 2602, ExplorerWorkFolder(kWorkFolderCapture));
    folderButton("IDC_BUTTON_TAKES", 1792, ExplorerWorkFolder(kWorkFolderTakes));
    folderButton("IDC_BUTTON_TRANSITION", 1760, SaveSampleBase.SlideDirectory);
    folderButton("IDC_VIDEOFX", 1793, SaveSampleBase.IFXDirectory);
    folderButton("IDC_STYLEFX", 3669, SaveSampleBase.StyleDirectory);
    // The null dialog leaves the location empty, which makes this a header.
    AddLayoutButtonEntry("IDC_AUDIOFX_MAIN", 9128, nullptr);
    folderButton("IDC_AUDIOFX", 1794, SaveSampleBase.AFXDirectory);
    // Until a synthesizer folder is set the button lists the drives.
    folderButton("IDC_BUTTON_SYNTHESIZER", 2754, SaveSampleBase.SynthDirectory);
    folderButton("IDC_VISUALS", 2543, SaveSampleBase.VisualsDirectory);
    folderButton("IDC_BUTTON_FRAMES", 1795, SaveSampleBase.BorderDirectory);
    folderButton("IDC_BUTTON_OWN_MUSIC", 2609, GetMyAudioDirectory());
    folderButton("IDC_BUTTON_OWN_VIDEOS", 2610, GetMyVideoDirectory());
    folderButton("IDC_BUTTON_OWN_PICTURES", 2608, GetMyPictureDirectory());
    SetButtonEntry("IDC_BUTTON_DATABASE", 6269, PathKindPrefix(DatabasePath));
    folderButton("IDC_BUTTON_DOWNLOADS", 6443, GetDownloadDirectory());
    SetButtonEntry("IDC_BUTTON_ONLINE_ALBUM", 6779, PathKindPrefix(AlbumPath));
    for (const LayoutButtonRow& row : kSubPageButtons)
        AddLayoutButtonEntry(row.key, row.caption, row.dialog);
    // These rows skip AddLayoutButtonEntry, which would add the previous/next row and the layout
    // set. The test reads the first character of the dialog, so it must be "" here and not null.
    for (const LayoutButtonRow& row : kDecorationButtons)
        SetButtonEntry(row.key, row.caption, *row.dialog ? kCustomLayoutPrefix + std::string(row.dialog) : "");

    folderButton("IDC_BUTTON_EPISODES", 7767, SaveSampleBase.EpisodesDirectory);
    // Starts empty, so if the folder is not found the button falls back to the list of drives.
    char documents[MAX_PATH] = {};
    (void)GetSpecialWindowsFolder(documents, FOLDER_MY_DOCUMENTS);
    folderButton("IDC_BUTTON_OWN_FILES", 3986, documents);
    folderButton("IDC_VIDEOMIXFX", 2522, std::string(SaveSampleBase.IFXDirectory) + "VideoMixFX");
    SetButtonEntry("IDC_EXPLORER_BUTTON_TOOLS", 8859, "");
    // The computer is the list of drives.
    SetButtonEntry("IDC_EXPLORER_BUTTON_COMPUTER", 8860, PathKindPrefix(FileSystemPath));
    const std::string profile = GetSpecialFolderPath(CSIDL_PROFILE);
    // Set directly because this caption is the folder's own name, while SetButtonEntry takes a
    // string table number.
    m_buttons["IDC_EXPLORER_BUTTON_MYFOLDER"] = {ProfileCaption(profile), WithFileSystemScheme(profile), "", -1};

    for (const FolderButtonRow& row : kContentGroups)
        AddFolderButtonEntry(row.key, row.caption, row.subFolder, row.dialog);
    for (const LayoutButtonRow& row : kGroupHeaders)
        SetButtonEntry(row.key, row.caption, "");

    // User buttons come last: one of a fixed button's name replaces it.
    if (m_viewState)
        for (auto& [key, entry] : m_viewState->userButtons) {
            // The entry is a reference, so the prefix is also written back to the saved view
            // state. On the next fill the location has its prefix already and stays unchanged.
            entry.location = WithFileSystemScheme(entry.location);
            m_buttons[key] = entry;
        }
}
