/*
 * Reads texts, paths, rectangles, colours, numbers and fonts from INI data, and converts between
 * numbers and display texts. The typed readers fetch their text through GetValue, which tries the
 * section, then the fallback section, then the default, and they parse a default just like a
 * stored value. Their result tells whether the value was found, while the output can be filled
 * either way. File, section and reader set beforehand influence later reads. The formatter is
 * independent of this and works on a table of value and text pairs.
 */
#include "gui/core/LegacyIniFile.h"

#include "gui/core/DialogFont.h"
#include "gui/core/SkinIni.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Longer text is cut to fit and still terminated, so the buffer must have kValueRoom bytes.
void CopyText(char* buffer, const char* text) { snprintf(buffer, CZQLegacyIniFileSupport::kValueRoom, "%s", text); }

std::string CommasToBlanks(const char* text)
{
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}

// A printf format that converts exactly one double and nothing else.
bool IsDoubleFormat(const std::string& format)
{
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        // Flags, width and precision are skipped to reach the conversion letter. A star is not
        // among them, so "%*f", which would take a second argument, is refused; "%.2f%%" passes
        // with one conversion.
        size_t end = format.find_first_not_of("-+ #0123456789.", i + 1);
        if (end == std::string::npos || !strchr("fFeEgG", format[end]))
            return false;
        ++conversions;
        i = end;
    }
    return conversions == 1;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not expanded again and the loop ends. The searched text must not be empty.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

int CZQLegacyIniFileSupport::SetBasePath(const char* path)
{
    m_basePath = path ? path : "";
    if (m_basePath.size() >= kValueRoom)
        m_basePath.resize(kValueRoom - 1);
    return static_cast<int>(m_basePath.size()) + 1;
}

// The result counts the terminator, so "skins" gives 6, and a null buffer just asks for the size.
int CZQLegacyIniFileSupport::GetBasePath(char* buffer) const
{
    if (buffer)
        CopyText(buffer, m_basePath.c_str());
    return static_cast<int>(m_basePath.size()) + 1;
}

void CZQLegacyIniFileSupport::SetDefaults(const char* file, const char* section)
{
    m_defaultFile = file ? file : "";
    m_defaultSection = section ? section : "";
}

// Returns the reader used before, so the caller can put it back later; null switches to reading
// from files. The object is not deleted here and has to live as long as it is set.
CZQIniFileReader* CZQLegacyIniFileSupport::SetReader(CZQIniFileReader* reader)
{
    CZQIniFileReader* previous = m_reader;
    m_reader = reader;
    return previous;
}

bool CZQLegacyIniFileSupport::ReadKey(const char* section, const char* key, const char* file, char* buffer)
{
    buffer[0] = 0;
    if (m_reader)
        m_reader->GetString(section, key, "", buffer, kValueRoom);
    else
        GetPrivateProfileString(section, key, "", buffer, kValueRoom, file);
    // Both sources are asked with an empty default, so a key that exists with an empty value
    // counts as missing.
    return buffer[0] != 0;
}

int CZQLegacyIniFileSupport::GetValue(char* buffer, const char* def, const char* key, const char* section,
                                      const char* file, const char* fallback)
{
    // Null is not accepted for these pointers; an empty string means "use the stored default" for
    // file and section, and "no fallback section" for the last one.
    if (!buffer || !def || !key || !section || !file || !fallback)
        return 0;
    CopyText(buffer, def);
    if (!*key)
        return 0;
    const std::string usedFile = *file ? file : m_defaultFile;
    const std::string usedSection = *section ? section : m_defaultSection;
    // This applies with a reader set as well, although ReadKey does not use the file name then.
    if (usedFile.empty())
        return 0;
    if (!usedSection.empty() && ReadKey(usedSection.c_str(), key, usedFile.c_str(), buffer))
        return 1;
    if (*fallback && ReadKey(fallback, key, usedFile.c_str(), buffer))
        return 1;
    // ReadKey clears the buffer before it reads, so the default copied at the start is gone and
    // has to be written again.
    CopyText(buffer, def);
    return 0;
}

// The prefix goes in front of a default as well as a stored value, and no separator is added
// between the two.
int CZQLegacyIniFileSupport::ReadPath(char* buffer, const char* prefix, const char* def, const char* key,
                                      const char* section, const char* file, const char* fallback)
{
    char value[kValueRoom];
    int found = GetValue(value, def, key, section, file, fallback);
    if (buffer)
        snprintf(buffer, kValueRoom, "%s%s", prefix ? prefix : "", value);
    return found;
}

// A stored "10,20,110" fills the rectangle with 10, 20, 110, 0 but returns 0, since success needs
// a found value with four numbers.
int CZQLegacyIniFileSupport::ReadRect(RECT* out, const char* def, const char* key, const char* section,
                                      const char* file, const char* fallback)
{
    char value[kValueRoom];
    int found = GetValue(value, def, key, section, file, fallback);
    if (!out)
        return 0;
    int v[4] = {};
    int read = sscanf(CommasToBlanks(value).c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    *out = RECT{v[0], v[1], v[2], v[3]};
    return found && read == 4 ? 1 : 0;
}

int CZQLegacyIniFileSupport::ReadColor(COLORREF* out, const char* def, const char* key, const char* section,
                                       const char* file, const char* fallback)
{
    char value[kValueRoom];
    int found = GetValue(value, def, key, section, file, fallback);
    if (!out)
        return 0;
    int v[3] = {};
    int read = sscanf(CommasToBlanks(value).c_str(), "%d %d %d", &v[0], &v[1], &v[2]);
    *out = RGB(v[0] & 0xFF, v[1] & 0xFF, v[2] & 0xFF);
    return found && read == 3 ? 1 : 0;
}

// The default passes through text, for which 16 bytes are enough for a 32-bit int with sign. A
// stored value without leading digits gives 0, not the default.
int CZQLegacyIniFileSupport::ReadInt(int* out, int def, const char* key, const char* section, const char* file,
                                     const char* fallback)
{
    char defText[16];
    snprintf(defText, sizeof(defText), "%d", def);
    char value[kValueRoom];
    int found = GetValue(value, defText, key, section, file, fallback);
    if (out)
        *out = static_cast<int>(atol(value));
    return found;
}

int CZQLegacyIniFileSupport::ReadFontSpec(LOGFONT* font, const char* defFace, const char* defParams,
                                          const char* faceKey, const char* paramKey, const char* section,
                                          const char* file, const char* fallback)
{
    if (!font)
        return 0;
    char face[kValueRoom];
    int faceFound = GetValue(face, defFace, faceKey, section, file, fallback);
    const char* start = face + strspn(face, " \t");
    *font = LOGFONT{};
    snprintf(font->lfFaceName, sizeof(font->lfFaceName), "%s", start);

    char params[kValueRoom];
    int paramsFound = GetValue(params, defParams, paramKey, section, file, fallback);
    // These values stay in force for parameters missing at the end of the list. For "-12,700,1"
    // the font gets height -12, weight 700 and italics, with no underline and
    // NONANTIALIASED_QUALITY, because -1 marks the seventh value as not given.
    float size = 0;
    int weight = 0, italic = 0, underline = 0, plainQuality = 1, charSet = 0, quality = -1;
    sscanf(CommasToBlanks(params).c_str(), "%f %d %d %d %d %d %d", &size, &weight, &italic, &underline, &plainQuality,
           &charSet, &quality);
    // A size read from a file may be anything; a font height is far smaller.
    font->lfHeight = std::isfinite(size) ? static_cast<LONG>(std::clamp(size, -32767.0f, 32767.0f)) : 0;
    font->lfWeight = weight;
    font->lfItalic = italic != 0;
    font->lfUnderline = underline != 0;
    font->lfQuality = plainQuality ? NONANTIALIASED_QUALITY : 0;
    if (quality >= 0)
        font->lfQuality = static_cast<BYTE>(quality);
    // Character set 0 stands for "not given" here, so ANSI_CHARSET, which is 0, cannot be
    // requested through the parameters.
    font->lfCharSet = charSet ? static_cast<BYTE>(charSet) : GetLibraryCharSet();
    font->lfOutPrecision = OUT_TT_ONLY_PRECIS;
    return paramsFound ? faceFound : 0;
}

// Tries the named keys first and accepts them only if the face is usable, then the same keys with
// ".alternative" added, whose face is not tested. If both fail, the first result is handed over
// with a return value of 0, so the caller still gets a filled font.
int CZQLegacyIniFileSupport::ReadFont(LOGFONT* font, const char* defFace, const char* defParams, const char* faceKey,
                                      const char* paramKey, const char* section, const char* file, const char* fallback)
{
    if (!font || !faceKey || !paramKey)
        return 0;
    LOGFONT first = *font;
    if (ReadFontSpec(&first, defFace, defParams, faceKey, paramKey, section, file, fallback) &&
        IsFontFaceUsable(first.lfFaceName)) {
        *font = first;
        return 1;
    }
    LOGFONT alternative = *font;
    const std::string altFace = std::string(faceKey) + ".alternative";
    const std::string altParams = std::string(paramKey) + ".alternative";
    if (ReadFontSpec(&alternative, defFace, defParams, altFace.c_str(), altParams.c_str(), section, file, fallback)) {
        *font = alternative;
        return 1;
    }
    *font = first;
    return 0;
}

// The format is checked once, here, because FormatNumber passes it to snprintf with a single
// double; a format that does not fit that is replaced by "%g".
CZQValueFormatter::CZQValueFormatter(std::vector<Entry> entries, std::string textTemplate, std::string numberFormat)
    : m_entries(std::move(entries)), m_template(std::move(textTemplate)),
      m_numberFormat(IsDoubleFormat(numberFormat) ? std::move(numberFormat) : std::string("%g"))
{
}

std::string CZQValueFormatter::FormatNumber(double value) const
{
    char text[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(text, sizeof(text), m_numberFormat.c_str(), value);
#pragma GCC diagnostic pop
    return text;
}

bool CZQValueFormatter::FormatText(std::string& text) const
{
    double value;
    if (sscanf(text.c_str(), "%lf", &value) != 1)
        return false;
    const Entry* entry = FindEntryByValue(value);
    if (!entry)
        return false;
    // With the template "<VAL> (<STR>)", the format "%g" and an entry of 2 and "High", the text
    // "2" becomes "2 (High)". The number is inserted first, so a "<VAL>" inside an entry's text
    // stays as it is. On failure the caller's text is untouched.
    std::string shown = m_template;
    ReplaceAll(shown, "<VAL>", FormatNumber(value));
    ReplaceAll(shown, "<STR>", entry->text);
    text = shown;
    return true;
}

// A leading number is accepted without a look at the table; otherwise the first word is looked up,
// so "high" becomes "2" for an entry of 2 and "High". An entry text containing a blank cannot
// match, as the word ends there.
bool CZQValueFormatter::ParseText(std::string& text) const
{
    double value;
    if (sscanf(text.c_str(), "%lf", &value) == 1) {
        text = FormatNumber(value);
        return true;
    }
    char word[256] = {};
    if (sscanf(text.c_str(), "%255s", word) != 1)
        return false;
    const Entry* entry = FindEntryByText(word);
    if (!entry)
        return false;
    text = FormatNumber(entry->value);
    return true;
}

const CZQValueFormatter::Entry* CZQValueFormatter::FindEntryByValue(double value) const
{
    for (const Entry& e : m_entries)
        if (e.value == value)
            return &e;
    return nullptr;
}

// Case is ignored, and of several entries with the same text the first one wins.
const CZQValueFormatter::Entry* CZQValueFormatter::FindEntryByText(const std::string& word) const
{
    for (const Entry& e : m_entries)
        if (strcasecmp(e.text.c_str(), word.c_str()) == 0)
            return &e;
    return nullptr;
}
