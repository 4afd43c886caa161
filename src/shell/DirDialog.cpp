/*
 * Runs the system's folder chooser in a loop until the user cancels or picks a folder that
 * ChoosePath accepts. The constructor settles the option bits once, and the later steps read them
 * to decide which rows, callbacks and information lines go into the request. Through these
 * callbacks the chooser can complete a typed path, have a missing folder made and fetch the
 * free-space lines; once it closes, the result goes through ChoosePath again. An accepted choice
 * ends up in m_current and m_chosen, which GetSelectedPath joins.
 */
#include "shell/DirDialog.h"

#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "platform/mfc/Wnd.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/FileDialogs.h"
#include "shell/ButtonTexts.h"
#include "shell/FolderCreation.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// String table numbers. The two defaults serve the constructor; the rest are what ChoosePath puts
// under the typed path, kFolderMissing as a question and the others as refusals.
constexpr UINT kDefaultFilter = 5460;
constexpr UINT kDefaultTitle = 6212;
constexpr UINT kNotAValidFolder = 3189;
constexpr UINT kInvalidDrive = 3190;
constexpr UINT kFolderMissing = 3191;
constexpr UINT kReadOnlyMedium = 3192;
constexpr UINT kWriteProtected = 3193;
constexpr UINT kNotAuthorised = 3194;
constexpr UINT kCannotCreate = 3195;
constexpr UINT kNotAFolder = 3196;

// "%s\n%s": the typed path, then the message.
void ShowPathMessage(const std::string& path, UINT id) { ShowMessage((path + "\n" + StringTableText(id)).c_str()); }

bool LessNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

std::string GroupedDigits(ULONGLONG value)
{
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted point does not shift the places still to come: 1234567
    // becomes 1234.567, then 1.234.567. The position is signed because a short number must give a
    // negative start (12 gives -1) and skip the loop.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ".");
    return digits;
}

// The start folder shortened at its last separator until it exists.
std::string NearestExistingFolder(std::string folder)
{
    folder = ForwardSlashes(folder);
    // With only /a existing, /a/b/c is cut to /a/b and then to /a. A relative name without a
    // separator becomes empty, which also ends the loop. The root keeps its slash and needs the
    // break, since cutting it again would give the same text forever.
    while (!folder.empty() && !IsExistingDirectory(folder)) {
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
        if (folder == "/")
            break;
    }
    return folder;
}

// A network path needs a server, a share and at least one folder below the
// share before a folder can be made on it.
bool IsIncompleteNetworkPath(const std::string& path)
{
    if (path.rfind("\\\\", 0) != 0)
        return false;
    std::string rest = WithoutTrailingSeparators(ForwardSlashes(path.substr(2)));
    // After the leading pair is removed, server/share/folder has two separators and passes, while
    // server/share has one and is incomplete. Trailing separators were cut first so that they do
    // not count as a level; a doubled one inside means an empty name.
    return std::count(rest.begin(), rest.end(), '/') < 2 || rest.find("//") != std::string::npos;
}

} // namespace

DWORD NormalizeDirOptions(DWORD options)
{
    // The steps must run in this order, because each one may set the bit that the next one tests:
    // InMB alone (0x80) grows to 0xC0, 0xE0 and finally 0xE8.
    options &= 0x00FF | 0xC000;
    if (options & DirOption::InMB)
        options |= DirOption::InKB;
    if (options & DirOption::InKB)
        options |= DirOption::FreeSpace;
    if (options & (DirOption::FreeSpace | DirOption::InfoLine2))
        options |= DirOption::InfoLine1;
    return options;
}

std::string FormatInformationLine(const std::string& lineTemplate, DWORD options, ULONGLONG freeBytes)
{
    if (!(options & DirOption::FreeSpace))
        return lineTemplate;
    // Expects normalised options: InMB then comes with InKB, so megabytes are the result of both
    // divisions. 5368709120 bytes become 5242880, then 5120, shown as 5.120. Remainders are
    // dropped, and only the first "%d" is replaced.
    if (options & DirOption::InKB)
        freeBytes /= 1024;
    if (options & DirOption::InMB)
        freeBytes /= 1024;
    std::string line = lineTemplate;
    if (const size_t at = line.find("%d"); at != std::string::npos)
        line.replace(at, 2, GroupedDigits(freeBytes));
    return line;
}

FolderCompletion CompleteFolderPath(const std::string& typed)
{
    FolderCompletion completion{typed, typed.size()};
    const size_t slash = typed.rfind('/');
    // Without a separator there is no folder to search, and right after one there is no name begun
    // yet. Past this point at least one character of the name has been typed, which the index
    // typedInName - 1 relies on.
    if (slash == std::string::npos || slash + 1 >= typed.size())
        return completion;
    const std::string folder = typed.substr(0, slash + 1);
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty range, so the typed text comes
    // back unchanged.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec) && (folder + name).rfind(typed, 0) == 0)
            names.push_back(name);
    }
    if (names.empty())
        return completion;
    std::sort(names.begin(), names.end(), LessNoCase);
    std::string name = names.front();
    // A name written all in capitals reads as a name: first capital, rest small.
    const bool hasBlank = name.find(' ') != std::string::npos;
    const bool hasLower = std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::islower(c); });
    if (!hasBlank && !hasLower)
        for (size_t i = 0; i < name.size(); ++i)
            name[i] = char(i ? std::tolower(static_cast<unsigned char>(name[i]))
                             : std::toupper(static_cast<unsigned char>(name[i])));
    // The case of the last typed character decides when the name now differs there.
    const size_t typedInName = typed.size() - folder.size();
    const unsigned char last = static_cast<unsigned char>(typed.back());
    // For a folder VIDEO, turned into Video above, typing "V" matches and adds "ideo". Typing "VI"
    // differs at the second letter, so the name goes to capitals and "DEO" is added. The typed
    // part itself is not altered.
    if (name[typedInName - 1] != char(last)) {
        const bool upper = std::isupper(last);
        for (char& c : name)
            c = char(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
    }
    completion.text = typed + name.substr(typedInName);
    return completion;
}

CDirDialog::CDirDialog(const char* startFolder, const char* filter, DWORD options, CWnd* parent)
    : title(StringTableText(kDefaultTitle)), m_current(startFolder ? startFolder : ""),
      m_filter(filter ? filter : StringTableText(kDefaultFilter)), m_options(NormalizeDirOptions(options)),
      m_parent(parent)
{
}

std::string CDirDialog::GetSelectedPath() const
{
    // m_chosen is filled only when several paths came back; after a single choice m_current is
    // already the whole path.
    if (m_chosen.empty())
        return m_current;
    return WithTrailingSlash(m_current) + m_chosen.front();
}

std::vector<std::string> CDirDialog::GetInformationLines(const std::string& folder) const
{
    std::vector<std::string> lines;
    ULARGE_INTEGER free{};
    if (m_options & DirOption::FreeSpace)
        GetDiskFreeSpaceEx(folder.c_str(), &free, nullptr, nullptr);
    for (int line = 0; line < 2; ++line)
        if (m_options & (line == 0 ? DirOption::InfoLine1 : DirOption::InfoLine2))
            lines.push_back(FormatInformationLine(informationTemplates[line], m_options, free.QuadPart));
    return lines;
}

bool CDirDialog::ChoosePath(const std::string& typed)
{
    // The order of the checks matters: cheap refusals of the text come first, then what exists is
    // accepted, and only a path that is really absent leads to the question and to creation.
    if (typed == "\\\\") {
        ShowPathMessage(typed, kNotAValidFolder);
        return false;
    }
    const bool hasDrive = HasDriveLetter(typed);
    if (hasDrive && GetDriveRoot(typed[0]).empty()) {
        ShowPathMessage(typed, kInvalidDrive);
        return false;
    }
    // These count as accepted without a look at the disk.
    if (typed.empty() || typed == "\\" || IsDriveRootText(typed))
        return true;
    std::string path = ToNativePath(typed.c_str());
    // The size test keeps a lone "/" from becoming empty.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (IsExistingDirectory(path))
        return true;
    struct stat info {};
    // Folders have already returned, so whatever stat finds here is something else, such as a
    // file.
    if (::stat(path.c_str(), &info) == 0) {
        ShowPathMessage(typed, kNotAFolder);
        return false;
    }
    // Tested only now, so that a short network path that already exists as a folder is still
    // accepted.
    if (IsIncompleteNetworkPath(typed)) {
        ShowPathMessage(typed, kNotAValidFolder);
        return false;
    }
    const std::string question = typed + "\n" + StringTableText(kFolderMissing);
    if (AskTwoButtons(question.c_str(), IDS_OK, IDS_CANCEL, MB_ICONEXCLAMATION) != 1)
        return false;
    if (CreateDirectoryTree(path))
        return true;
    // The reason follows the kind of drive the folder was to be made on.
    const UINT driveType = GetDriveType(hasDrive ? typed.substr(0, 2).c_str() : NearestExistingFolder(path).c_str());
    // A path with a drive letter is judged by that drive, any other by its nearest existing
    // parent, because the folder itself is not there to be asked about.
    ShowPathMessage(typed, driveType == DRIVE_REMOVABLE ? kWriteProtected
                           : driveType == DRIVE_REMOTE  ? kNotAuthorised
                           : driveType == DRIVE_CDROM   ? kReadOnlyMedium
                                                        : kCannotCreate);
    return false;
}

INT_PTR CDirDialog::DoModal()
{
    // Must come before the shortening, which would otherwise cut off the folder to be made. If
    // creation fails, the shortening still finds a usable parent.
    if (m_options & DirOption::CreateStart)
        CreateDirectoryTree(m_current);
    m_current = NearestExistingFolder(m_current);
    if ((m_options & DirOption::ExtraRow) && extraLabel.empty())
        extraLabel = "EXTRA:";
    m_rows = 0;
    for (DWORD row :
         {DirOption::PathEdit, DirOption::TypeList, DirOption::ExtraRow, DirOption::InfoLine1, DirOption::InfoLine2})
        m_rows += (m_options & row) ? 1 : 0;

    for (;;) {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Folder;
        request.title = title;
        request.folder = m_current;
        request.flags = (m_options & DirOption::Multiple) ? OFN_ALLOWMULTISELECT : 0;
        if (m_options & DirOption::PathEdit) {
            request.pathLabel = pathLabel;
            request.completeFolder = [](const std::string& typed) {
                const FolderCompletion completion = CompleteFolderPath(typed);
                return std::pair{completion.text, completion.selectionStart};
            };
            // Enter on a missing folder asks to make it, as choosing it does.
            request.prepareFolder = [this](const std::string& typed) { return ChoosePath(typed); };
        }
        if (m_options & DirOption::TypeList)
            request.filters = SplitFilterText(m_filter);
        if (m_options & DirOption::ExtraRow) {
            request.extraLabel = extraLabel;
            request.extraText = extraText;
        }
        if (m_options & DirOption::InfoLine1)
            request.informationLines = [this](const std::string& folder) { return GetInformationLines(folder); };
        std::vector<std::string> paths;
        if (!ChooseFiles(m_parent ? m_parent->GetSafeHwnd() : nullptr, request, &paths) || paths.empty())
            return IDCANCEL;
        // One folder is the path typed or chosen; several are names in one folder.
        const std::string typed = paths.size() == 1 ? paths[0] : fs::path(paths[0]).parent_path().string();
        // Taken over before the check, so the entered text is put back into the field when a
        // refusal opens the chooser again.
        if (m_options & DirOption::ExtraRow)
            extraText = request.extraText;
        if (!ChoosePath(typed))
            continue; // the refusal was shown: choose again
        // Names of an earlier run must go, or GetSelectedPath would append one of them to the new
        // folder.
        m_chosen.clear();
        if (paths.size() == 1) {
            m_current = WithoutTrailingSeparators(ToNativePath(typed.c_str()));
            // The root consists of nothing but a separator, so trimming leaves it empty.
            if (m_current.empty())
                m_current = "/";
        } else {
            m_current = typed;
            for (const std::string& p : paths) {
                const std::string name = fs::path(p).filename().string();
                // Entries that are not folders are dropped silently, so m_chosen may hold fewer
                // names than were picked. Inserting at the upper bound keeps the list sorted
                // without regard to case.
                if (IsExistingDirectory(p))
                    m_chosen.insert(std::upper_bound(m_chosen.begin(), m_chosen.end(), name, LessNoCase), name);
            }
        }
        return IDOK;
    }
}
