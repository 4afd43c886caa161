// Line-level syntax of ini files, shared by the profile functions and the
// in-memory ini reader so both read a line the same way. Two dialects:
//  - Profile: the rules of the Windows profile functions: blanks before a
//    mark are skipped, ';' starts a comment, section names and keys are
//    trimmed, a line without '=' is a key with an empty value.
//  - Reader: the stricter rules of the program's ini reader: comment marks
//    ('#', ';', "//") count only in the first column, section names are kept
//    as written, a line without '=' is a key whose value is the line itself,
//    and lines beyond the work-buffer limit are ignored.
#pragma once

#include <string>
#include <string_view>

namespace tev::platform {

enum class IniDialect { Profile, Reader };

enum class IniLineKind { Comment, Section, Entry, Ignored };

struct IniLine {
    IniLineKind kind = IniLineKind::Comment;
    std::string name;  // section name (Section) or key (Entry)
    std::string value; // Entry: the value as written, blanks around it removed
};

// Longest line the reader handles (its work buffers hold 10,240 bytes).
constexpr size_t kIniMaxLine = 10239;

// Classifies one line, given without its line feed. A carriage return at
// its end is dropped in the Profile dialect and kept in the Reader dialect
// (the reader's callers remove it where it can be seen).
IniLine ClassifyIniLine(std::string_view line, IniDialect dialect);

// Removes spaces and tabs at both ends.
std::string_view TrimIniBlanks(std::string_view text);

// The value without one pair of enclosing quotes. Reader: first and last
// character '"' (a lone '"' gives the empty text). Profile: a matching pair
// of '"' or '\'' around at least nothing.
std::string_view StripIniQuotes(std::string_view value, IniDialect dialect);

// Reader include lines: "$include<path>" with blanks anywhere; returns true
// and the path (blanks removed) for such a line.
bool ParseIniInclude(std::string_view line, std::string& path);

} // namespace tev::platform
