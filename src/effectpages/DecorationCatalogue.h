// The catalogue of decorations the decoration pages offer in eight tabs:
// the ".CFX" and ".TFX" files of the content folders that easyfx.ini names,
// their display names and minimum lengths from each folder's
// translation.ini, the entries further folders list in a decoration.ini,
// and at the end of every tab the link to the online catalogue.
#pragma once

#include "model/records/ModelRecords.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* DECORATION_LINK_PATH = "JVQLink";
constexpr int DECORATION_TAB_COUNT = 8;
// The longest minimum lengths an entry may ask: in samples at the highest
// rate a project takes (384 kHz) both still fit a position.
constexpr int32_t kMaximumDecorationObjectSeconds = INT32_MAX / kMaxProjectSampleRate;
constexpr int32_t kMaximumDecorationMilliseconds = kMaximumDecorationObjectSeconds * 1000;

struct DecorationContentItem {
    std::string name;
    std::string path;                      // DECORATION_LINK_PATH for the link entry
    int32_t minimumDecorationLength = 500; // milliseconds
    int32_t minimumObjectLength = -1;      // whole seconds; -1: none
    bool listed = false;                   // from a decoration.ini
};

class DecorationCatalogue {
public:
    // `easyfxIni` is the page settings file; `singleTab` (0-based) builds
    // only that tab from the content folders, -1 all of them.
    explicit DecorationCatalogue(std::string easyfxIni, int singleTab = -1);

    // Builds the eight tabs. Empty tab captions take the translated name of
    // the tab's first folder; the link entries are named `linkCaption`.
    void LoadContentLists(std::vector<std::string>& tabCaptions, const std::string& linkCaption);
    void Clear() { tabs.clear(); }
    // Adds the entries of the folder's decoration.ini; false when it does
    // not open. An entry whose path leaves the folder is skipped.
    bool LoadDecorationList(const std::string& folder);
    // The content folder of a 0-based tab, counting configured values only.
    std::string GetContentFolder(int tab);
    std::string GetContentIconPath(const DecorationContentItem& item, int tab);

    const std::vector<std::vector<DecorationContentItem>>& Tabs() const { return tabs; }

private:
    std::string easyfxIni;
    int singleTab;
    std::vector<std::vector<DecorationContentItem>> tabs;
    std::vector<std::string> contentFolders;
    bool contentFoldersBuilt = false;

    void ScanContentFolder(const std::string& folder, std::vector<DecorationContentItem>& tab);
};

// The display name of a file or folder from the translation.ini of its
// parent folder; the lengths are written only together with a name. Empty,
// with a line in the log, when a length there is out of its range.
std::string GetTranslatedName(const std::string& path, int32_t* minimumObjectLength = nullptr,
                              int32_t* minimumDecorationLength = nullptr);
// A configured folder: "Bitmaps..." (in any case) below the program folder, anything else
// below the content folder (full paths stay as they are).
std::string ResolveContentPath(const std::string& value);
// The file a decoration.ini `path` names inside its folder, or empty when
// the path is absolute, climbs with "..", or leads out through a link.
std::string ContainedDecorationPath(const std::string& folder, const std::string& path);
