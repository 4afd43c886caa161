// Custom-layout locations: "cl::" followed by the sub-window names the
// explorer shows in place of its file list, separated by commas. A name may
// carry a folder location in parentheses, which its page lists beside it
// (cl::IDC_DIALOG_FADES(fs::/content/Wipes/)); an item "LAYOUTSET=n" picks
// the explorer window's layout set n.
#pragma once

#include <set>
#include <string>

constexpr const char* kCustomLayoutPrefix = "cl::";

// The sub-window names of the location; empty for a location of another
// kind. Commas inside parentheses belong to the folder, not the list.
std::set<std::string> ParseLayoutNames(const std::string& location);
// The layout-set number, -1 without one (or for another kind).
int ParseLayoutSetNumber(const std::string& location);
// The folder location in parentheses; empty without one, for another kind,
// and when the last "(" comes after the first ")".
std::string GetLayoutExtraText(const std::string& location);
// Replaces a custom layout's location by its folder location; false (the
// text unchanged) without one.
bool ResolveInnerLocation(std::string& location);
