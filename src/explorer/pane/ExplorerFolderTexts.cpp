// What the pane says about a folder: the status text of a folder button or
// path entry, the help topic of a folder, and the folders that other parts
// of the program give the pane's folder buttons.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "listeners/TransportServices.h"
#include "platform/mmio/FileSystem.h"
#include "platform/shell/Shell.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr int kStatusPathLength = 70;
constexpr UINT IDS_SHORTCUT = 2035;
constexpr POINT kDefaultHelpTipPlace{20, 173};

std::string LowerFolderText(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The folder as the checks compare it: forward slashes, lower case; empty
// for a folder the settings do not give.
std::string ComparedFolder(const std::string& folder) { return LowerFolderText(ForwardSlashes(folder)); }

// The closing slash makes whole folder names compare: "C:\Media" becomes "c:/media/", which is no
// prefix of "c:/media2/".
std::string ComparedPath(const std::string& path) { return WithTrailingSlash(ComparedFolder(path)); }

// The buffer starts zeroed, so if the call writes nothing the answer is empty, and the checks
// below take an empty folder as no match.
std::string MyDocumentsFolder()
{
    char folder[MAX_PATH] = {};
    GetSpecialWindowsFolder(folder, FOLDER_MY_DOCUMENTS);
    return folder;
}

// The path is a drive of optical discs while the input tab of the layout
// is the first one.
bool IsDiscDrivePath(const std::string& path)
{
    return GetDriveType(path.c_str()) == DRIVE_CDROM && SaveSampleBase.ActiveInputTab == 0;
}

// Finds the folder's text anywhere in the path, not just at its start, and adds no slash to it.
// That lets markers such as "db::" stand in the tables like folders. `path` must already have gone
// through ComparedPath; the folder is converted here.
bool Inside(const std::string& path, const std::string& folder)
{
    // A folder without a setting is no folder of the program's.
    return !folder.empty() && path.find(ComparedFolder(folder)) != std::string::npos;
}

// True for the folder itself but not for its subfolders.
bool Equal(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path == ComparedPath(folder);
}

// True for the folder and whatever lies below it; rfind from position 0 tests the start of the
// path only.
bool Starts(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.rfind(ComparedPath(folder), 0) == 0;
}

} // namespace

// Answers the string id of the folder's description, or 0 when no row matches, which makes
// ShowFolderStatusText show the path instead. The table is built anew on each call, so changed
// folder settings count at once.
UINT ExplorerFolderDescriptionId(const std::string& path)
{
    const std::string compared = ComparedPath(path);
    const std::pair<std::string, UINT> folders[] = {
        {SaveSampleBase.AFXDirectory, 33389},
        {SaveSampleBase.SlideDirectory, 32828},
        {ExplorerWorkFolder(kWorkFolderTakes), 32837},
        {SaveSampleBase.TitleDirectory, 32829},
        {SaveSampleBase.IFXDirectory, 33388},
        {MyDocumentsFolder(), 35274},
        {SaveSampleBase.DownloadDirectory, 8482},
        {ExplorerWorkFolder(kWorkFolderExport), 32833},
        {ExplorerWorkFolder(kWorkFolderCapture), 32835},
        {SaveSampleBase.VisualsDirectory, 32832},
        {SaveSampleBase.VintageFXDirectory, 34723},
        {GetSongTemplatesFolder(), 8261},
        {"db::", 8262},
        {"oa::", 7289},
    };
    // The later match wins: a folder inside another says what it is.
    UINT description = 0;
    // The loop must run to the end for the later row to win. With an export folder inside My
    // Documents, 35274 is set first and 32833 then replaces it.
    for (const auto& [folder, text] : folders)
        if (Inside(compared, folder))
            description = text;
    // Checked after the table, so a disc drive overrides whatever a folder row gave. It takes the
    // path as it came, not the compared form.
    if (IsDiscDrivePath(path))
        description = 32826;
    return description;
}

// Picks the help topic and text for a folder. Unlike ExplorerFolderDescriptionId, the first
// matching row wins, so the order of the rows decides between overlapping folders.
ExplorerHelpTip ExplorerFolderHelpTip(const std::string& path, const std::string& location)
{
    const std::string compared = ComparedPath(path);
    const auto special = [](int csidl) { return GetSpecialFolderPath(csidl); };
    // The marker may stand anywhere in the location, where its case matters, but in the path only
    // at the start.
    const bool database = location.find("db::") != std::string::npos || compared.rfind("db::", 0) == 0;
    // The conditions of all rows are worked out while the array is built, before any is looked at,
    // so none may rely on an earlier row having failed.
    const struct {
        bool matches;
        ExplorerHelpTip tip;
    } rows[] = {
        {Inside(compared, SaveSampleBase.AFXDirectory), {"help_afx", 32786}},
        {Inside(compared, SaveSampleBase.VintageFXDirectory), {"help_VintageFX", 5657}},
        {Equal(compared, MyDocumentsFolder()), {"help_mydocuments", 5658}},
        {Equal(compared, special(CSIDL_MYVIDEO)), {"help_myvideo", 3429}},
        {Equal(compared, special(CSIDL_MYMUSIC)), {"help_myaudio", 3430}},
        {Equal(compared, special(CSIDL_MYPICTURES)), {"help_mypics", 3431}},
        {Inside(compared, SaveSampleBase.DownloadDirectory), {"help_Downloads", 6504}},
        {database, {"help_Database", 6505}},
        {location.find("oa::") != std::string::npos, {"help_OnlineAlbum", 7289}},
        {Inside(compared, SaveSampleBase.SlideDirectory), {"help_slide", 2058}},
        {Inside(compared, ExplorerWorkFolder(kWorkFolderTakes)), {"help_takes", 2060}},
        {Inside(compared, SaveSampleBase.TitleDirectory), {"help_title", 2049}},
        {Inside(compared, SaveSampleBase.IFXDirectory), {"help_ifx", 32787}},
        {Equal(compared, GetMyAudioDirectory()), {"help_audio", 3511}},
        {Equal(compared, GetMyPictureDirectory()), {"help_foto", 3510}},
        {Equal(compared, GetMyVideoDirectory()), {"help_cinavo", 3429}},
        {Starts(compared, SaveSampleBase.StyleDirectory), {"help_styles", 3942}},
        {Inside(compared, ExplorerWorkFolder(kWorkFolderTvRecords)), {"help_mytv", 34518}},
        {Inside(compared, ExplorerWorkFolder(kWorkFolderCapture)), {"help_myrecord", 2079}},
        {Inside(compared, ExplorerWorkFolder(kWorkFolderExport)), {"help_myav", 2048}},
        {Inside(compared, SaveSampleBase.VisualsDirectory), {"help_visuals", 2052}},
        {IsDiscDrivePath(path), {"help_cd", 2053}},
        {Inside(compared, MyDocumentsFolder()), {"help_myav", 2048}},
    };
    // My Documents has two rows for this order: the folder itself matches near the top, while
    // anything inside it is caught by the last row. A takes folder below it thus gets "help_takes"
    // before the general "help_myav" is reached.
    for (const auto& row : rows)
        if (row.matches)
            return row.tip;
    // The empty tip has no topic, which ShowFolderHelpTip takes as nothing to show.
    return {};
}

void CExplorerConfigEasy::ShowFolderStatusText(const std::string& path, int index)
{
    const UINT description = ExplorerFolderDescriptionId(path);
    std::string text = description ? StringTableText(description)
                                   : ShortenPathForDisplay(path.c_str(), kStatusPathLength, false);
    // The first ten entries have a shortcut, shown counting from 1: index 0 gives 1 and index 9
    // gives 10. Any other index, such as a negative one, gets the text without it.
    if (index >= 0 && index <= 9) {
        const std::string shortcut = StringTableText(IDS_SHORTCUT);
        // The 16 spare bytes cover the space, brackets, a number of up to two digits and the
        // terminator. A separate buffer is needed because `text` is itself read while the line is
        // formatted.
        std::vector<char> filled(text.size() + shortcut.size() + 16);
        std::snprintf(filled.data(), filled.size(), "%s (%s %d)", text.c_str(), shortcut.c_str(), index + 1);
        text = filled.data();
    } else {
        // Keeps the first line only; without a line break find answers npos and the whole text
        // stays.
        text = text.substr(0, text.find('\n'));
    }
    GetMainFrameServices().SetStatusText(text.c_str());
}

void CExplorerConfigEasy::ShowFolderHelpTip(const std::string& path, const std::string& location)
{
    const ExplorerHelpTip tip = ExplorerFolderHelpTip(path, location);
    if (!tip.topic)
        return;
    // The skin gives the tip's place once for the run.
    static const POINT at = [] {
        // Runs when the first tip with a topic is shown, not at start-up. The first two values of
        // the skin's entry are the x and y; without that entry the default place holds for the
        // rest of the run.
        int32_t offset[4] = {};
        return GetTransportServices().GetSkinRect("HELP_IMAGE", "TextOffset", offset) ? POINT{offset[0], offset[1]}
                                                                                      : kDefaultHelpTipPlace;
    }();
    GetMainFrameServices().ShowHelpTip(1, tip.topic, StringTableText(tip.text).c_str(), at);
}

// Answers null for a kind other than 1, 2 or 15, so the caller has to check before using the name.
const char* CExplorerConfigEasy::ButtonNameOfKind(int kind)
{
    return kind == 1 ? "IDC_RECORDS" : kind == 2 ? "IDC_BUTTON_MYOWN" : kind == 15 ? "IDC_BUTTON_TAKES" : nullptr;
}
