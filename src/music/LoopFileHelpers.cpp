/*
 * Works on the texts around loop files: patterns, lists, pitched names, path roots and section
 * names. Nearly everything is plain string work without shared state; only the search for pitch
 * variants touches the disk. That search takes a name apart with SplitPitchedFileName and puts
 * each candidate together with MakePitchedFileName, so the two must stay exact opposites.
 */
#include "music/LoopFileHelpers.h"

#include "model/records/ModelRecords.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr size_t kMaxPattern = 259;
constexpr size_t kMaxPiece = 60;

bool FileExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool StartsWith(const std::string& text, const std::string& part) { return text.compare(0, part.size(), part) == 0; }

bool EndsWith(const std::string& text, const std::string& part)
{
    return text.size() >= part.size() && text.compare(text.size() - part.size(), part.size(), part) == 0;
}

} // namespace

void MakeLowerInPlace(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool ContainsText(const std::string& text, const std::string& part)
{
    // Both in lower case, compared where they stand.
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // An empty part counts as found. It needs its own test because in an empty text the search
    // returns the end, which otherwise means not found.
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end() ||
           part.empty();
}

std::string CollapseRepeats(const std::string& text, char c)
{
    // The cut to 259 characters comes first, so it also applies when c is 0.
    std::string cut = text.substr(0, kMaxPattern);
    if (c == 0)
        return cut;
    std::string out;
    for (char ch : cut)
        if (ch != c || out.empty() || out.back() != c)
            out += ch;
    return out;
}

bool GlobMatch(const std::string& pattern, const std::string& text, bool caseSensitive)
{
    if (pattern == "*")
        return true;
    // Collapsing limits the pattern to 259 characters as well; the text keeps its full length.
    std::string p = CollapseRepeats(pattern, '*');
    std::string t = text;
    if (!caseSensitive) {
        MakeLowerInPlace(p);
        MakeLowerInPlace(t);
    }
    const size_t first = p.find('*');
    // An empty pattern ends up here too and matches every text.
    if (first == std::string::npos)
        return StartsWith(t, p);
    const size_t last = p.rfind('*');
    const std::string head = p.substr(0, first);
    const std::string tail = p.substr(last + 1);
    // The length test keeps head and tail from sharing characters: "ab*ba" must not match "aba",
    // though that text begins with "ab" and ends with "ba".
    if (t.size() < head.size() + tail.size() || !StartsWith(t, head) || !EndsWith(t, tail))
        return false;
    // The middle parts in order, between the head and the tail.
    size_t from = head.size();
    const size_t end = t.size() - tail.size();
    // For "a*b*c" first is 1 and last is 3, so the one middle part is "b" and the loop ends with
    // at = 4. With a single "*" it never runs. Because last is itself a "*", next is always found.
    for (size_t at = first + 1; at <= last;) {
        const size_t next = p.find('*', at);
        const std::string part = p.substr(at, next - at);
        if (!part.empty()) {
            // Taking the leftmost find leaves the most room for the parts that follow; a find
            // reaching into the tail fails.
            const size_t found = t.find(part, from);
            if (found == std::string::npos || found + part.size() > end)
                return false;
            from = found + part.size();
        }
        at = next + 1;
    }
    return true;
}

bool SplitList(const std::string& text, char separator, std::vector<std::string>* pieces)
{
    if (text.empty() || !pieces)
        return false;
    const size_t before = pieces->size();
    // A text without a separator is taken even when it is one character long, unlike a last piece
    // below.
    if (text.find(separator) == std::string::npos) {
        pieces->push_back(text.substr(0, kMaxPiece));
        return true;
    }
    // One leading separator is skipped, but empty pieces further on are kept: ",a,,bc" gives "a",
    // "" and "bc".
    size_t start = text[0] == separator ? 1 : 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        pieces->push_back(text.substr(start, std::min(at - start, kMaxPiece)));
    // start never passes the end of the text, so the subtraction cannot wrap. "a,b" gives only
    // "a", as the rest has one character.
    if (text.size() - start >= 2)
        pieces->push_back(text.substr(start, kMaxPiece));
    return pieces->size() > before;
}

bool SplitPitchedFileName(std::string* folder, std::string* base, int* digit, std::string* extension,
                          const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot inside a folder name is no extension: "/a.b/Bass3" has its dot before the name, so the
    // extension is empty.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = path.size();
    const std::string title = path.substr(nameStart, dot - nameStart);
    if (title.size() < 2)
        return false;
    const char last = title.back();
    // "Bass12.wav" is refused, since its 2 belongs to a longer number. The outputs are written
    // only after this test, so a refused path leaves them untouched.
    if (last < '1' || last > '7' || std::isdigit(static_cast<unsigned char>(title[title.size() - 2])))
        return false;
    if (folder)
        *folder = path.substr(0, nameStart);
    if (base)
        *base = title.substr(0, title.size() - 1);
    if (digit)
        *digit = last - '0';
    if (extension)
        *extension = path.substr(dot);
    return true;
}

std::string MakePitchedFileName(const std::string& folder, const std::string& base, int n, const std::string& extension)
{
    return folder + base + std::to_string(n) + extension;
}

int GetHighestPitchVariant(const std::string& path, int* highest)
{
    std::string folder, base, extension;
    int digit = -1;
    if (!SplitPitchedFileName(&folder, &base, &digit, &extension, path))
        return -1;
    if (highest) {
        *highest = -1;
        // Going down from 7 lets the first hit be the highest: for "Bass3.wav" beside "Bass5.wav",
        // highest becomes 5 while the return value is 3. A path without a pitch digit returns
        // earlier and leaves highest as it was.
        for (int n = 7; n >= 0; --n)
            if (FileExists(MakePitchedFileName(folder, base, n, extension))) {
                *highest = n;
                break;
            }
    }
    return digit;
}

std::string GetRootOfPath(const std::string& path)
{
    if (path.size() <= 2)
        return "";
    if (path.size() >= 6 && strncasecmp(path.c_str(), "ftp://", 6) == 0)
        return "";
    if (StartsWith(path, "//")) {
        // Up to and including the separator after the share name.
        const size_t server = path.find('/', 2);
        // In "//server/share/a.wav" the separators are at 8 and 14, so the root is the first 15
        // characters. Without a separator after the share name there is no root.
        const size_t share = server == std::string::npos ? server : path.find('/', server + 1);
        if (share == std::string::npos || share >= 259)
            return "";
        return path.substr(0, share + 1);
    }
    // The root gets a forward slash even when the path is written with a backslash.
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return path.substr(0, 2) + "/";
    return path[0] == '/' ? "/" : "";
}

std::string MakeHarmonySectionName(const std::string& label, const std::string& style)
{
    std::string section = label + "\\" + style;
    // The backslash between label and style is not among the replaced characters, nor is one
    // inside either of them.
    for (char& c : section)
        if (c == '[' || c == ']' || c == '\n' || c == '\r')
            c = '_';
    return section;
}
