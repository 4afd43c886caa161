// The text format of the skin file mixer.ini: lines, sections and the kinds
// of key values (integers, colours, quoted texts, boxes). Lines are taken
// whole however long they are; a text value is cut to the size of the
// field it fills, and a line's tail never becomes a line of its own.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The file's text when it is longer than 0 and shorter than 65535 bytes;
// empty otherwise (a file of another size is not read).
std::string ReadMixerIniFile(const char* path);
// The lines the reader sees: ended by CR, LF or NUL, without the empty ones
// and the ";" comments.
std::vector<std::string_view> SplitMixerIniLines(std::string_view text);
// A "[name]" line: the name up to the last "]".
bool IsMixerIniSection(std::string_view line, std::string_view* name);
bool SameSectionName(std::string_view name, const char* wanted); // without regard to case

// key=n at the start of the line with a non-empty value; a signed decimal.
bool ReadIniInteger(std::string_view line, const char* key, int32_t* value);
// key=r,g,b or key=n anywhere in the line: r + 256 g + 65536 b, or n itself.
bool ReadIniColour(std::string_view line, const char* key, COLORREF* colour);
// key="text" at the start of the line; the text cut to size - 1 characters.
bool ReadIniText(std::string_view line, const char* key, char* out, size_t size);
// key=l,t,r,b at the start of the line; when the line holds a "+", the third
// and fourth numbers are a width and a height. Gives left, top, right, bottom.
bool ReadIniBox(std::string_view line, const char* key, int32_t box[4]);
// The value after "key=" when the line begins with it.
bool IniValueOf(std::string_view line, const char* key, std::string_view* value);
// Up to `room` signed decimals separated by commas and blanks; the count read.
int ReadIniNumbers(std::string_view value, int32_t* numbers, int room);
