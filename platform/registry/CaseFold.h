// Case-insensitive comparison of UTF-8 names the way Windows compares key,
// section and value names: ASCII plus the Latin letters of U+00C0..U+017F
// fold to lower case; every other byte compares as it is.
#pragma once

#include <string>
#include <string_view>

namespace tev::platform {

std::string FoldCase(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, on the folded forms.
int CompareNoCase(std::string_view a, std::string_view b);

} // namespace tev::platform
