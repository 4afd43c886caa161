// Numbers and sizes as the program shows them ("." between groups of three
// digits), aspect ratios, and small text operations used everywhere.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <string_view>

// Each returns the number of characters written into `out`, which must
// hold the result (at most 27 characters for the 64-bit forms).
int FormatThousands(LONG value, char* out);
int FormatThousands64(int64_t value, char* out);
int FormatInt64Thousands(int64_t value, char* out);
// The form of a number of two to five groups, "%ld.%03ld" for two: a
// translation may choose another single-character separator between the
// groups. Returns false, and keeps the form it had, for any other text.
bool SetThousandsFormat(int groups, const char* format);

// "2048.00 KB", "2.00 MB", "3.00 GB": one decimal fewer once the value reaches
// a positive threshold. Returns the characters written, -1 for a null buffer
// or a failed format.
int FormatByteSize(int64_t bytes, int bufferSize, char* out, float threshold, int decimals);

// The length of `text` cut to at most `max` bytes without splitting a UTF-8
// sequence.
size_t Utf8Cut(std::string_view text, size_t max);

// Copies at most `length` characters and always terminates at length - 1.
char* StrCopyN(char* out, const char* text, size_t length);
// Copies the text cut to size - 1 characters; a null text gives "".
char* StrCopySafe(char* out, const char* text, size_t size);

// Replaces every occurrence, scanning on behind each inserted text.
int ReplaceAll(std::string& text, const char* find, const char* replacement);
// First match of `find` in `text` regardless of (ASCII) case, or null.
const char* StrStrNoCase(const char* text, const char* find);
char* StrStrNoCase(char* text, const char* find);
// 'a'..'z' and the Windows-1252 umlauts ä, ö, ü as capitals.
char ToUpperGerman(char c);
// Blanks, an optional "-", blanks, then one or more "0" and nothing else.
bool IsZeroText(const char* text);

// Appends n / 26 letters "Z" and the letter 'A' + n % 26 to the file title.
bool AppendIndexLetters(char* path, size_t bufferSize, int index);

// "16:9", "1.85", "1,85" -> ratio; -1 when the text is not a ratio.
double ParseAspectRatio(const char* text);
// "1:1", "4:3", "16:9", "16:10", "2.21:1", "n:d" with d up to 16, or "%.6f";
// "???" for ratios of 0 or below.
void FormatAspectRatio(double ratio, std::string& out, double tolerance);

constexpr UINT CP_ACP = 0;
constexpr UINT CP_WINDOWS_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;
// Converts to a new zero-terminated UTF-16 text the caller frees with
// delete[]. CP_ACP reads UTF-8, falling back to Windows-1252 for text that
// is not valid UTF-8.
bool AnsiToWide(const char* text, WCHAR** out, UINT codePage);

// UTF-8 <-> UTF-16 (invalid sequences become U+FFFD), and text of unknown
// origin to UTF-8: kept when it is valid UTF-8, else read as Windows-1252.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
std::string AnsiToUtf8(const std::string& text);
// The other way, for glyph sheets laid out in Windows-1252: valid UTF-8
// becomes that page's bytes (a character the page lacks becomes '?'); text
// that is not valid UTF-8 is taken as already in the page.
std::string Utf8ToCp1252(const std::string& text);
