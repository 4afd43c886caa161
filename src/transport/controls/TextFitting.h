// Measuring and shortening the texts of the owner-drawn controls.
#pragma once

#include "platform/gdi/Gdi.h"

#include <string>

SIZE MeasureText(HDC dc, const std::string& text);
// Drops the last UTF-8 character of the text.
void DropLastCharacter(std::string& text);
size_t CharacterCount(const std::string& text);
// While the text is at least `limit` pixels wide (and wider than 0) and
// holds 4 characters or more, one more character goes and it ends in
// "..."; `dropTwoFirst` takes two characters in the first step.
std::string ShortenToWidth(HDC dc, const std::string& text, int limit, bool orEqual, bool dropTwoFirst);
