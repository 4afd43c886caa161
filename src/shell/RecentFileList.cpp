/*
 * Keeps recent project paths in the program ini and turns them into menu items and back into files
 * to open. LoadRecentFileList creates the list and fills it through ReadList; UpdateMenu gives
 * entry i the command ID_FILE_MRU_FILE1 + m_nStart + i, and OpenRecentFile subtracts the base
 * again to find the entry. That round trip relies on the start of 0 that LoadRecentFileList
 * passes. Files are checked on reading, writing and opening, because they can vanish in between.
 */
#include "shell/RecentFileList.h"

#include "shell/DocumentHostServices.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/mfc/Menu.h"
#include "audio/EditingServices.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kRecentFilesSection = "Recent File List";
constexpr const char* kEntryFormat = "File%d";
constexpr int kDisplayLength = 64;
// The explorer's double-click: load flags, and the bit added when the
// settings ask for it (bit 28 of [Factors] Flags).
constexpr uint32_t kExplorerOpenFlags = 0x81000;
constexpr uint32_t kExplorerOpenExtra = 0x8000;
constexpr uint32_t kSettingsOpenExtra = 1u << 28;

bool IsExistingFile(const std::string& path)
{
    return !path.empty() && FileExists(path.c_str()) && !IsDirectory(path.c_str());
}

// Builds the ini key from the list's format: "File%d" with 3 gives "File3". Numbers start at 1,
// while the entries' indexes start at 0.
std::string EntryKey(const CString& format, int number)
{
    char key[32];
    std::snprintf(key, sizeof key, format.GetString(), number);
    return key;
}

// "&" doubled so that the menu shows it instead of underlining.
std::string DoubledAmpersands(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

bool IsSeparator(CMenu* menu, UINT position) { return (menu->GetMenuState(position, MF_BYPOSITION) & MF_SEPARATOR); }

} // namespace

CZQCRecentFileList::CZQCRecentFileList(UINT start, const char* section, const char* entryFormat, int size,
                                       int maxDisplayLength)
    : CRecentFileList(start, section, entryFormat, size, maxDisplayLength)
{
}

void CZQCRecentFileList::ReadList()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    if (!ini)
        return;
    // The next free slot, which moves on only for an accepted path. If the file of File1 is gone,
    // those of File2 and File3 land in slots 0 and 1.
    size_t next = 0;
    for (int n = 1; n <= m_nSize; ++n) {
        char path[MAX_PATH * 4] = "";
        ini->ReadIniText(m_strSectionName, EntryKey(m_strEntryFormat, n).c_str(), "", path, sizeof path);
        if (IsExistingFile(path))
            m_arrNames[next++] = path;
    }
    // Empties the slots left over, so that a second read keeps nothing from the first.
    for (; next < m_arrNames.size(); ++next)
        m_arrNames[next].Empty();
}

void CZQCRecentFileList::WriteList()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    if (!ini)
        return;
    // Cleared first because fewer entries may follow than the section held, and old keys with
    // higher numbers would otherwise remain.
    ini->WriteIniText(m_strSectionName, nullptr, nullptr);
    // Counts written entries only, so the keys have no gaps.
    int number = 1;
    for (const CString& name : m_arrNames)
        if (IsExistingFile(name.str()))
            ini->WriteIniText(m_strSectionName, EntryKey(m_strEntryFormat, number++).c_str(), name);
}

void CZQCRecentFileList::UpdateMenu(CCmdUI* state)
{
    CMenu* menu = state ? state->m_pMenu : nullptr;
    if (!menu)
        return;
    const UINT first = ID_FILE_MRU_FILE1 + m_nStart;
    int position = -1;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i)
        if (menu->GetMenuItemID(static_cast<int>(i)) == first)
            position = static_cast<int>(i);
    // The first item is not directly in this menu. Its pop-up is removed only when the list is
    // empty, and since that can bring two separators together, they are tidied afterwards.
    if (position < 0) {
        int popup = -1;
        if (FindMenuItemInSubMenus(menu, first, &popup) && m_arrNames[0].IsEmpty())
            menu->DeleteMenu(static_cast<UINT>(popup), MF_BYPOSITION);
        RemoveDoubleSeparators(menu);
        return;
    }
    // Taken once, and before the loop below deletes the item that carries the text.
    if (m_strOriginal.IsEmpty()) {
        char text[256] = "";
        menu->GetMenuString(first, text, sizeof text, MF_BYCOMMAND);
        m_strOriginal = text;
    }
    // Deleting by command covers all possible ids, however many items the last update inserted.
    // The items above the first one stay, so position still marks the place for the new ones.
    for (int i = 0; i < m_nSize; ++i)
        menu->DeleteMenu(first + static_cast<UINT>(i), MF_BYCOMMAND);
    const std::string current = WithTrailingSlash(std::filesystem::current_path().string());
    UINT id = first;
    for (int i = 0; i < m_nSize; ++i) {
        CString name;
        // Stops at the first empty entry; the entries in use stand at the front.
        if (!GetDisplayName(name, i, current.c_str(), static_cast<int>(current.size()), TRUE))
            break;
        menu->InsertMenu(static_cast<UINT>(position++), MF_BYPOSITION | MF_STRING, id++,
                         DoubledAmpersands(name.str()).c_str());
    }
    // The framework walks on from the record's item, which is now another one.
    --state->m_nIndex;
    // The item count has changed, so the framework's loop needs the new limit. The flag below
    // tells it that the command was handled, which keeps it from disabling the item by default.
    state->m_nIndexMax = menu->GetMenuItemCount();
    state->m_bEnableChanged = TRUE;
}

std::unique_ptr<CZQCRecentFileList> LoadRecentFileList(int maximum)
{
    if (maximum <= 0)
        return nullptr;
    auto list = std::make_unique<CZQCRecentFileList>(0, kRecentFilesSection, kEntryFormat, maximum, kDisplayLength);
    list->ReadList();
    return list;
}

void AddToRecentFileList(CZQCRecentFileList* list, const char* path)
{
    if (list && IsDiscProjectPath(path))
        list->Add(path);
}

void GetRecentFiles(const CZQCRecentFileList* list, std::vector<std::string>* out)
{
    if (!list || !out)
        return;
    // Appends without clearing out first.
    for (int i = 0; i < list->GetSize(); ++i)
        out->push_back((*list)[i].str());
}

bool OpenRecentFile(CZQCRecentFileList* list, UINT id)
{
    // Both ids are made signed, so that an id below the first command gives a negative index and
    // is rejected instead of wrapping to a huge one.
    const int index = static_cast<int>(id) - static_cast<int>(ID_FILE_MRU_FILE1);
    if (!list || index < 0 || index >= list->GetSize() || !FileExists((*list)[index]))
        return false;
    uint32_t flags = kExplorerOpenFlags;
    if (IsSettingBitSet(SettingWord::FactorsFlags, kSettingsOpenExtra))
        flags |= kExplorerOpenExtra;
    (void)(GetEditingServices().HandleExplorerFileAction
               ? GetEditingServices().HandleExplorerFileAction((*list)[index].GetString(), -1, flags)
               : false);
    // Reports that the entry was valid and its file present; what the handler returned is not
    // passed on.
    return true;
}

bool IsDiscProjectPath(const char* path) { return path && EndsWithExtension(path, ".MFI"); }

bool FindMenuItemInSubMenus(CMenu* menu, UINT id, int* position)
{
    if (!menu)
        return false;
    // Looks exactly one level down: items of the menu itself and of deeper pop-ups are not found.
    // The position is that of the pop-up in the menu, ready for DeleteMenu by position.
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CMenu* popup = menu->GetSubMenu(static_cast<int>(i));
        if (!popup)
            continue;
        for (UINT j = 0; j < popup->GetMenuItemCount(); ++j)
            if (popup->GetMenuItemID(static_cast<int>(j)) == id) {
                if (position)
                    *position = static_cast<int>(i);
                return true;
            }
    }
    return false;
}

void RemoveDoubleSeparators(CMenu* menu)
{
    if (!menu)
        return;
    // After a deletion i stays, because the next item has moved into its place. With separators at
    // 1, 2 and 3, position 2 is deleted twice and one separator is left.
    for (UINT i = 1; i < menu->GetMenuItemCount();) {
        if (IsSeparator(menu, i - 1) && IsSeparator(menu, i))
            menu->DeleteMenu(i, MF_BYPOSITION);
        else
            ++i;
    }
}
