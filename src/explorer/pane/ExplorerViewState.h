// How the user left each explorer tab: its look, its folders, its user
// buttons and the order of its tool bars' buttons. Five records, one per
// tab, are read from the program ini at start-up (sections "ExplorerV3_Tab"
// 0 to 4) and written back at exit; a tab binds its record while it lives.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

// User buttons are named by it and a five-digit number.
constexpr const char* kUserButtonPrefix = "IDC_USER_BUTTON_";
inline bool IsUserButtonName(const std::string& name) { return name.rfind(kUserButtonPrefix, 0) == 0; }

struct ExplorerUserButtonEntry {
    std::string caption;
    // Database, album and video-disc locations separate their parts with line feeds.
    std::string location;
    std::string toolbar;
    int32_t id = -1; // an entry read from the ini has none yet
    bool operator==(const ExplorerUserButtonEntry&) const = default;
};

struct ExplorerViewState {
    int32_t defaultView = 0;
    int32_t lastScrollPos = 0;
    std::string lastActiveTab;
    bool lastViewTree = false;
    std::string lastActiveDirectory;
    std::string secondlastActiveDirectory;
    std::map<std::string, int32_t> directoryViews;
    std::map<std::string, ExplorerUserButtonEntry> userButtons;
    std::map<std::string, std::string> align;
    std::map<std::string, std::string> secondalign;
    bool showAllFiles = false;
    int32_t databaseLogLevel = 0;
    // Only a record a tab bound since the start is saved.
    bool inUse = false;
    bool effectViewVisible = true;
    int32_t effectViewSize = 0;
};

constexpr int kExplorerViewStateCount = 5;
// The program's five records.
std::array<ExplorerViewState, kExplorerViewStateCount>& ExplorerViewStates();

// Reads the record from the section of the program ini (nothing without a
// section); true.
bool LoadExplorerViewState(ExplorerViewState& record, const char* section);
// Writes a record in use into the section; false in every case.
bool SaveExplorerViewState(const ExplorerViewState& record, const char* section);
// The numbered series base + three digits of the section, read into the
// map (cleared first), and written back over the old series.
void LoadExplorerToolbarOrder(const char* section, std::map<std::string, std::string>& map, const char* base);
void SaveExplorerToolbarOrder(const char* section, const std::map<std::string, std::string>& map, const char* base);
