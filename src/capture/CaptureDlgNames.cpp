// The name of the next recording: the record path's title made unique
// against the open projects and the files of the record folder, and the
// title fields of the capture dialog that show and edit it.
#include "capture/CaptureDlg.h"
#include "capture/CapturePaths.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/ResourceString.h"
#include "model/records/ModelRecords.h"
#include "shell/CompactPath.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace {

constexpr UINT IDS_DEFAULT_RECORD_TITLE = 1673;
// Budget for folder and title together in ShowRecordFolder; SafeRecordTitle also cuts a typed
// title to it.
constexpr int kNameFieldLimit = 247;
constexpr int kUniqueNameTries = 1000;

// The title's trailing number advanced, keeping its width; "1" for a title without one.
std::string NextNumberedTitle(const std::string& title)
{
    // Counting stops at six digits, which keeps the number within the range of std::stol.
    size_t digits = 0;
    while (digits < 6 && digits < title.size() && std::isdigit(uint8_t(title[title.size() - 1 - digits])))
        ++digits;
    if (digits == 0)
        return title + "1";
    const std::string stem = title.substr(0, title.size() - digits);
    // "Take009" gives 9 + 1 = 10, padded back to three digits as "Take010"; "Take99" grows to
    // "Take100".
    std::string number = std::to_string(std::stol(title.substr(title.size() - digits)) + 1);
    if (number.size() < digits)
        number.insert(0, digits - number.size(), '0');
    return stem + number;
}

} // namespace

// Compares names without folder and extension and ignores case. While there is no SampleBase, no
// title counts as open.
bool IsOpenProjectTitle(const std::string& title)
{
    if (!SampleBase)
        return false;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (strcasecmp(std::filesystem::path(p->pi_FileName).stem().string().c_str(), title.c_str()) == 0)
            return true;
    return false;
}

// A shared beginning is enough, whatever the case: "Take10.avi" in the folder makes "Take1" taken
// as well. A folder that cannot be opened yields no entries, so nothing in it is taken.
bool AnyFileBeginsWith(const std::filesystem::path& folder, const std::string& title)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= title.size() && strncasecmp(name.c_str(), title.c_str(), title.size()) == 0)
            return true;
    }
    return false;
}

// Only the title is changed; folder and extension are put back as they were. skipFirst forces at
// least one step of numbering even if the title is free, and a path without a title comes back
// unchanged. Nothing is created on disk, so the name is not reserved by this call.
std::string MakeUniqueCapturePath(const std::string& path, bool checkProjects, bool checkFiles, bool skipFirst)
{
    const std::filesystem::path whole(path);
    const std::filesystem::path folder = whole.parent_path();
    const std::string extension = whole.extension().string();
    std::string title = whole.stem().string();
    if (title.empty())
        return path;
    const auto taken = [&](const std::string& candidate) {
        return (checkProjects && IsOpenProjectTitle(candidate)) || (checkFiles && AnyFileBeginsWith(folder, candidate));
    };
    if (!skipFirst && !taken(title))
        return path;
    for (int tries = 0; tries < kUniqueNameTries; ++tries) {
        title = NextNumberedTitle(title);
        if (!taken(title))
            break;
    }
    return (folder / (title + extension)).string();
}

std::string DefaultRecordTitle()
{
    std::string title = LoadStringChecked(IDS_DEFAULT_RECORD_TITLE);
    // SetRecordName uses this title without an extension, so a dot in it would make
    // std::filesystem split off the rest as one: "Rec.A" would have the stem "Rec".
    title.erase(std::remove(title.begin(), title.end(), '.'), title.end());
    return title;
}

// The result can be empty, for instance when only dots and spaces were typed; ReadFileTitle then
// keeps the previous name.
std::string SafeRecordTitle(const std::string& typed)
{
    std::string title = typed;
    title.resize(std::min(title.size(), size_t(kNameFieldLimit)));
    // The filter edits a terminated character array in place, so the title goes through a writable
    // copy and is read back up to its terminator.
    std::vector<char> buffer(title.begin(), title.end());
    buffer.push_back('\0');
    FilterFileNameChars(buffer.data(), FileNameFilterMode::SingleName);
    title = buffer.data();
    // Leading dots would make a hidden name or climb out of the folder.
    title.erase(0, title.find_first_not_of(". "));
    return title;
}

void CCaptureDlg::SetRecordName(const char* folder)
{
    m_RecordPath = MakeUniqueCapturePath((std::filesystem::path(folder ? folder : "") / DefaultRecordTitle()).string(),
                                         true, true, false);
    ShowFileTitle();
    ShowRecordFolder();
}

void CCaptureDlg::ShowFileTitle()
{
    const std::string title = std::filesystem::path(m_RecordPath).stem().string();
    for (int id : {IDC_CAP_FILE_TITLE, IDC_CAP_FILE_TITLE2})
        if (GetDlgItem(id))
            SetDlgItemText(id, title.c_str());
}

void CCaptureDlg::ShowRecordFolder()
{
    std::string folder = std::filesystem::path(m_RecordPath).parent_path().string();
    // Measured before CompactPathToWindow gets the string to shorten for display, since the real
    // folder length counts: 40 characters leave 207 for the title. The minimum is 1 because
    // EM_LIMITTEXT takes 0 as the control's largest limit.
    const int limit = std::max(1, kNameFieldLimit - int(folder.size()));
    if (CWnd* shown = GetDlgItem(IDC_CAP_RECORD_FOLDER)) {
        CompactPathToWindow(shown->GetSafeHwnd(), folder, 0);
        SetDlgItemText(IDC_CAP_RECORD_FOLDER, folder.c_str());
    }
    for (int id : {IDC_CAP_FILE_TITLE, IDC_CAP_FILE_TITLE2})
        if (CWnd* edit = GetDlgItem(id))
            edit->SendMessage(EM_LIMITTEXT, WPARAM(limit), 0);
}

void CCaptureDlg::ReadFileTitle()
{
    // Taken once before the loop, so both fields build on the same folder and extension; if both
    // exist and hold a usable title, the second one wins.
    const std::filesystem::path whole(m_RecordPath);
    for (int id : {IDC_CAP_FILE_TITLE, IDC_CAP_FILE_TITLE2}) {
        if (!GetDlgItem(id))
            continue;
        CString typed;
        GetDlgItemText(id, typed);
        const std::string title = SafeRecordTitle(typed.GetString());
        if (!title.empty())
            m_RecordPath = (whole.parent_path() / (title + whole.extension().string())).string();
    }
}
