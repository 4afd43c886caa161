#include "shell/RequesterTextFit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr DWORD kKeepBlanks = 0x100;

// The separators and the style bit that keeps a line from breaking after each.
constexpr struct {
    char separator;
    DWORD noBreakBit;
} kSeparators[] = {{'/', 0x2}, {'\\', 0x4}, {' ', 0x8}, {',', 0x10}, {'.', 0x20}, {'-', 0x40}, {';', 0x80}};

bool BreaksAfter(char c, DWORD style)
{
    for (const auto& s : kSeparators)
        if (s.separator == c)
            return !(style & s.noBreakBit);
    return false;
}

// The length of the UTF-8 character that starts at text[at].
size_t CharacterLength(std::string_view text, size_t at)
{
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - at;
}

// The line cut after each separator it may break at.
std::vector<std::string_view> Pieces(std::string_view line, DWORD style)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (BreaksAfter(line[i], style)) {
            pieces.push_back(line.substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < line.size())
        pieces.push_back(line.substr(start));
    return pieces;
}

// Cuts a piece wider than width into runs of as many characters as fit.
void CutByCharacters(std::string_view piece, int width, const MeasureLine& measure, std::vector<std::string>& out)
{
    while (!piece.empty()) {
        size_t fits = CharacterLength(piece, 0);
        while (fits < piece.size()) {
            const size_t next = fits + CharacterLength(piece, fits);
            if (measure(piece.substr(0, next)).cx > width)
                break;
            fits = next;
        }
        out.emplace_back(piece.substr(0, fits));
        piece.remove_prefix(fits);
    }
}

} // namespace

std::string TrimRequesterBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> SplitRequesterLines(std::string_view text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    while (!lines.empty() && TrimRequesterBlanks(lines.back()).empty())
        lines.pop_back();
    return lines;
}

SIZE MeasureRequesterLines(const std::vector<std::string>& lines, const MeasureLine& measure)
{
    SIZE block{0, 0};
    for (const std::string& line : lines) {
        const SIZE size = measure(line);
        block.cx = std::max(block.cx, size.cx);
        block.cy += size.cy;
    }
    return block;
}

int FitRequesterWidth(SIZE block, int limit)
{
    int width = block.cx;
    if (block.cy > 0 && block.cx / block.cy > 6)
        width = int(std::sqrt(6.0 * double(block.cx) * double(block.cy)));
    return std::min(width, limit);
}

std::vector<std::string> WrapRequesterLines(const std::vector<std::string>& lines, int width, DWORD style,
                                            const MeasureLine& measure)
{
    const auto finish = [style](std::string_view line) {
        return (style & kKeepBlanks) ? std::string(line) : TrimRequesterBlanks(line);
    };
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        if (measure(line).cx <= width) {
            wrapped.push_back(finish(line));
            continue;
        }
        std::vector<std::string> pieces;
        for (std::string_view piece : Pieces(line, style)) {
            if (measure(piece).cx <= width)
                pieces.emplace_back(piece);
            else
                CutByCharacters(piece, width, measure, pieces);
        }
        std::string current;
        for (const std::string& piece : pieces) {
            if (!current.empty() && measure(current + piece).cx > width) {
                wrapped.push_back(finish(current));
                current.clear();
            }
            current += piece;
        }
        if (!current.empty())
            wrapped.push_back(finish(current));
    }
    return wrapped;
}
