/*
 * Moves the explorer tabs' view records between memory and the program ini, one section per
 * record. Loading reads the user buttons, the two button orders and then the single values; saving
 * writes them back under the same keys. Numbered series have no stored length: a load reads on
 * until enough keys were missing, and a save first clears a fixed range of numbers and then writes
 * the current entries. The records live in one static array that callers change by reference.
 */
#include "explorer/pane/ExplorerViewState.h"

#include "gui/core/SkinIni.h"
#include "shell/ProgramIni.h"

#include <algorithm>
#include <cstring>

namespace {

// Misses after which a numbered series is taken to end.
constexpr int kUserButtonMisses = 200;
// The loop goes on while the count is at most this, so the miss after it, the 101st, ends the
// series.
constexpr int kToolbarOrderMisses = 100;
// The user buttons a save clears before it writes, and the positions of a tool bar's order.
constexpr int kUserButtonsCleared = 100;
constexpr int kToolbarPositions = 100;
// Sizes count a terminating character, so a text holds at most 511 characters and a tab name at
// most 127.
constexpr int kTextSize = 512;
constexpr int kTabNameSize = 128;

// The key serves twice: as the name in the ini section and as the key in the record's
// directoryViews.
struct DefaultFolderView {
    const char* key;
    int32_t defaultView;
};
// The view of each content folder kind, 1 list and 3 large icons, in reading order.
constexpr DefaultFolderView kFolderViews[] = {
    {"View for AFX Directory", 3},
    {"View for VintageFX Directory", 3},
    {"View for Slides Directory", 3},
    {"View for Takes Directory", 3},
    {"View for Titles Directory", 3},
    {"View for IFX Directory", 3},
    {"View for Visuals Directory", 3},
    {"View for My Audio Directory", 3},
    {"View for My Videos Directory", 3},
    {"View for My Pictures Directory", 3},
    {"View for PlayList Directory", 1},
    {"View for Capture Directory", 1},
    {"View for Styles Directory", 1},
    {"View for Intro / Outro Directory", 3},
    {"View for OverlayFX / Deko Directory", 3},
    {"View for Episodes Directory", 3},
};

// The text of the key, at most size - 1 characters; empty when absent. The
// ini writes a line break as an escape: it comes back as a line break.
std::string ReadText(CProgramIni& ini, const char* section, const std::string& key, int size = kTextSize)
{
    std::string text = ini.GetIniText(section, key.c_str(), "");
    if (text.size() >= size_t(size))
        text.resize(size_t(size) - 1);
    return text;
}

std::string Replaced(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

std::string UserButtonName(int index) { return kUserButtonPrefix + FormatPaddedNumber('0', 5, index); }

// Adds to the record's user buttons or replaces those of the same name; the map is not cleared
// first.
void LoadUserButtons(CProgramIni& ini, const char* section, ExplorerViewState& record)
{
    // The misses add up over the whole series: gaps anywhere count.
    int misses = 0;
    // A name with neither caption nor location counts as two misses. An empty section therefore
    // ends after 101 names, 00000 to 00100, when the count reaches 202.
    for (int i = 0; misses <= kUserButtonMisses; ++i) {
        const std::string name = UserButtonName(i);
        const std::string caption = ReadText(ini, section, name + "_TEXT");
        // Line feeds between the parts of a location are stored as tabs, which keeps the value on
        // one line of the ini. SaveUserButtons makes the opposite exchange, so the two must change
        // together.
        const std::string location = Replaced(ReadText(ini, section, name + "_PATH"), '\t', '\n');
        const std::string toolbar = ReadText(ini, section, name + "_TOOLBAR");
        misses += caption.empty();
        misses += location.empty();
        // Both texts are needed, while the tool bar name may be empty. The id stays -1 until the
        // buttons are numbered.
        if (!caption.empty() && !location.empty())
            record.userButtons[name] = {caption, location, toolbar, -1};
    }
}

void SaveUserButtons(CProgramIni& ini, const char* section, const ExplorerViewState& record)
{
    // Clears 00000 to 00100 before writing, so that a button removed since the last save does not
    // come back on the next load. Done after the writing, it would erase the new entries.
    for (int i = 0; i <= kUserButtonsCleared; ++i)
        for (const char* part : {"_TEXT", "_PATH", "_TOOLBAR"})
            ini.WriteIniText(section, (UserButtonName(i) + part).c_str(), nullptr, nullptr);
    for (const auto& [name, button] : record.userButtons) {
        ini.WriteIniText(section, (name + "_TEXT").c_str(), button.caption.c_str(), nullptr);
        ini.WriteIniText(section, (name + "_PATH").c_str(), Replaced(button.location, '\n', '\t').c_str(), nullptr);
        ini.WriteIniText(section, (name + "_TOOLBAR").c_str(), button.toolbar.c_str(), nullptr);
    }
}

// Position 7 of "align" gives "align007".
std::string OrderKey(const char* base, int position) { return base + FormatPaddedNumber('0', 3, position); }

} // namespace

// The array is built on the first call, and every call returns the same one, so a change made
// through the reference is seen by all callers.
std::array<ExplorerViewState, kExplorerViewStateCount>& ExplorerViewStates()
{
    static std::array<ExplorerViewState, kExplorerViewStateCount> records;
    return records;
}

// The map is keyed by the full ini key, not by the position, so it can be written back as it is.
// It is emptied even when there is no program ini.
void LoadExplorerToolbarOrder(const char* section, std::map<std::string, std::string>& map, const char* base)
{
    map.clear();
    CProgramIni* ini = GetAppIni();
    if (!ini)
        return;
    int misses = 0;
    // Gaps do not end the series, but they add up. An empty section is read from 000 to 100; with
    // two positions set among these, reading goes on to 102.
    for (int i = 0; misses <= kToolbarOrderMisses; ++i) {
        const std::string key = OrderKey(base, i);
        if (std::string value = ReadText(*ini, section, key); !value.empty())
            map[key] = std::move(value);
        else
            ++misses;
    }
}

void SaveExplorerToolbarOrder(const char* section, const std::map<std::string, std::string>& map, const char* base)
{
    CProgramIni* ini = GetAppIni();
    if (!ini)
        return;
    // Positions 000 to 099 are cleared first, so an order shorter than the old one leaves no
    // entries behind. The base must be the one the map was loaded with, because the map's keys
    // already contain it.
    for (int i = 0; i < kToolbarPositions; ++i)
        ini->WriteIniText(section, OrderKey(base, i).c_str(), nullptr, nullptr);
    for (const auto& [key, value] : map)
        ini->WriteIniText(section, key.c_str(), value.c_str(), nullptr);
}

// True does not mean that anything was read: without a section or a program ini the record keeps
// its values.
bool LoadExplorerViewState(ExplorerViewState& record, const char* section)
{
    CProgramIni* ini = GetAppIni();
    if (!section || !*section || !ini)
        return true;
    LoadUserButtons(*ini, section, record);
    LoadExplorerToolbarOrder(section, record.align, "align");
    LoadExplorerToolbarOrder(section, record.secondalign, "secondalign");
    record.lastScrollPos = ini->GetIniInt(section, "lastScrollPos", 0);
    // Each key of the table gets an entry, from the ini or by default, so a later save writes all
    // of them out.
    for (const DefaultFolderView& view : kFolderViews)
        record.directoryViews[view.key] = ini->GetIniInt(section, view.key, view.defaultView);
    record.defaultView = ini->GetIniInt(section, "Default View", 1);
    record.lastActiveTab = ReadText(*ini, section, "lastActiveTab", kTabNameSize);
    record.lastActiveDirectory = ReadText(*ini, section, "lastActiveDirectory");
    record.secondlastActiveDirectory = ReadText(*ini, section, "secondlastActiveDirectory");
    record.lastViewTree = ini->GetIniInt(section, "lastViewTree", 0) != 0;
    record.showAllFiles = ini->GetIniInt(section, "showAllFiles", 0) != 0;
    // Here -1 stands for a missing key, and the record then keeps the level it had.
    if (const int32_t level = ini->GetIniInt(section, "databaseLogLevel", -1); level != -1)
        record.databaseLogLevel = level;
    record.effectViewSize = ini->GetIniInt(section, "effectViewSize", -1);
    record.effectViewVisible = ini->GetIniInt(section, "effectViewVisible", 1) != 0;
    return true;
}

// A record not in use is left out, so its section in the ini stays as it was. The result says
// nothing about success.
bool SaveExplorerViewState(const ExplorerViewState& record, const char* section)
{
    CProgramIni* ini = GetAppIni();
    if (!section || !*section || !record.inUse || !ini)
        return false;
    SaveUserButtons(*ini, section, record);
    SaveExplorerToolbarOrder(section, record.align, "align");
    SaveExplorerToolbarOrder(section, record.secondalign, "secondalign");
    // Written as decimal text, which the load reads back as an integer.
    for (const auto& [key, view] : record.directoryViews)
        ini->WriteIniText(section, key.c_str(), std::to_string(view).c_str(), nullptr);
    ini->WriteIniInt(section, "Default View", record.defaultView, nullptr);
    ini->WriteIniText(section, "lastActiveTab", record.lastActiveTab.c_str(), nullptr);
    ini->WriteIniText(section, "lastActiveDirectory", record.lastActiveDirectory.c_str(), nullptr);
    ini->WriteIniText(section, "secondlastActiveDirectory", record.secondlastActiveDirectory.c_str(), nullptr);
    ini->WriteIniInt(section, "lastScrollPos", record.lastScrollPos, nullptr);
    ini->WriteIniInt(section, "lastViewTree", record.lastViewTree ? 1 : 0, nullptr);
    ini->WriteIniInt(section, "effectViewSize", record.effectViewSize, nullptr);
    ini->WriteIniInt(section, "effectViewVisible", record.effectViewVisible ? 1 : 0, nullptr);
    return false;
}
