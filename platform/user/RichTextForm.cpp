/*
 * Reads a header and then one-letter records in a single forward pass. F and B records build a
 * local format table, P records add paragraph alignments, and R records append raw text with a
 * table format copied once per byte. A record can only use formats declared before it, so their
 * order matters. Content goes into `out` as it is read and stays there when a later record fails.
 */
#include "platform/user/RichTextForm.h"

#include <cstring>
#include <sstream>

bool ParseRichTextForm(const std::string& data, RichTextDocument* out)
{
    if (data.compare(0, std::strlen(kRichTextFormHeader), kRichTextFormHeader) != 0)
        return false;
    std::vector<RichTextFormat> table;
    size_t at = std::strlen(kRichTextFormHeader);
    while (at < data.size()) {
        size_t eol = data.find('\n', at);
        if (eol == std::string::npos)
            return false;
        std::istringstream line(data.substr(at, eol - at));
        at = eol + 1;
        char kind = 0;
        line >> kind;
        if (kind == 'F') {
            size_t index;
            int bold, italic, underline, strike;
            long twips, color;
            // The index must be the next free slot: the third F record has to say 2.
            if (!(line >> index >> bold >> italic >> underline >> strike >> twips >> color) || index != table.size() ||
                table.size() >= kRichTextFormMaxFormats || twips < 1 || twips > 32767)
                return false;
            RichTextFormat f;
            f.effects = (bold ? CFE_BOLD : 0u) | (italic ? CFE_ITALIC : 0u) | (underline ? CFE_UNDERLINE : 0u) |
                        (strike ? CFE_STRIKEOUT : 0u) | (color < 0 ? CFE_AUTOCOLOR : 0u) | CFE_AUTOBACKCOLOR;
            f.twips = twips;
            f.color = color < 0 ? 0 : static_cast<COLORREF>(color) & 0xFFFFFF;
            // The face is the rest of the line and may hold spaces, so only the blanks before it
            // are skipped.
            line >> std::ws;
            std::getline(line, f.face);
            if (f.face.size() > 31)
                return false;
            table.push_back(f);
        } else if (kind == 'B') {
            // The back colour of the format declared just before.
            size_t index;
            long back;
            if (!(line >> index >> back) || table.empty() || index != table.size() - 1 || back < 0 || back > 0xFFFFFF)
                return false;
            table.back().effects &= ~CFE_AUTOBACKCOLOR;
            table.back().back = static_cast<COLORREF>(back);
        } else if (kind == 'P') {
            int align;
            if (!(line >> align) || align < PFA_LEFT || align > PFA_CENTER)
                return false;
            out->aligns.push_back(static_cast<WORD>(align));
        } else if (kind == 'R') {
            size_t index, bytes;
            // For "R 0 5", `at` is already on the text: five bytes and a newline must follow.
            // Testing `bytes` against the remainder first keeps the next subtraction from
            // wrapping.
            if (!(line >> index >> bytes) || index >= table.size() || bytes > data.size() - at ||
                data.size() - at - bytes < 1 || data[at + bytes] != '\n')
                return false;
            // Taken by count, so the text itself may hold newlines.
            out->text.append(data, at, bytes);
            out->formats.insert(out->formats.end(), bytes, table[index]);
            at += bytes + 1;
        } else {
            return false;
        }
    }
    return true;
}
