// The description file of the help wizard: its entry lines make a
// two-level outline of categories and topics, with numbered captions, and
// its texts are wrapped for the hover display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Titles and texts, also after wrapping.
constexpr size_t kHelpTextLimit = 4095;
// The default row heights of section Layout (CHeight, THeight).
constexpr int kDefaultCategoryHeight = 40;
constexpr int kDefaultTopicHeight = 20;
constexpr uint32_t HELP_ENTRY_OPEN = 0x1;

struct HelpWizardEntry {
    int id = 0; // 0: a category that only opens and closes
    int level = 0;
    int height = -1; // -1: the default of its kind
    std::string number;
    int childCount = 0;
    int parent = -1; // index of the entry it lies in
    std::string title;
    std::string text;
    int icons[6] = {-1, -1, -1, -1, -1, -1};
    uint32_t open = 0;
    bool IsCategory() const { return childCount > 0; }
};

// "\\" a backslash, "\n" a line break, "\t" a tab; trailing blanks dropped.
// A backslash before any other character stays as it is.
std::string UnescapeHelpText(const std::string& text);

// Wraps a text for display: more than 65 characters after the last break
// (a line break or the end of a markup tag) and outside a tag, a blank and a
// line break go in at the nearest break character (tab, line break, blank,
// "-", "<", ">"), among the six before or else after the position.
std::string WrapHelpText(std::string text);

// The entries of the description's lines, in file order: "ID=" starts an
// entry; "Level=", "Height=", "Title=", "Text=" and "Icon=" set the last
// one; other lines are skipped.
std::vector<HelpWizardEntry> ParseHelpWizardEntries(const std::string& contents);

// Numbers ("1.", "2." at the top, "1.1", "1.1.1" below), child counts and
// parents. A level deeper than the previous entry's nests one level under
// it, however far it jumps.
void BuildHelpWizardOutline(std::vector<HelpWizardEntry>& entries);

// Heights of -1 take the default of categories or of topics.
void ApplyDefaultHeights(std::vector<HelpWizardEntry>& entries, int categoryHeight, int topicHeight);

// The caption of a row: "number title" with indexing on.
std::string HelpWizardCaption(const HelpWizardEntry& entry, bool indexing);

// Whether a row shows: every category it lies in is open.
bool IsHelpWizardRowShown(const std::vector<HelpWizardEntry>& entries, size_t index);
// The height of the rows that show, for fitting the panel to its content.
int HelpWizardContentHeight(const std::vector<HelpWizardEntry>& entries);
// Opens one category and, in floating mode, closes every other.
void OpenHelpWizardCategory(std::vector<HelpWizardEntry>& entries, size_t index, bool closeOthers);
