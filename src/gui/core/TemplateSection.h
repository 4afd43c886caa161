// The reader frame every class reader of a control-template file shares:
// one section of one file, with key readers that leave a field unchanged
// when its key is missing or empty. Values go into fixed fields only when
// they fit: a text is cut on a character boundary, a number that does not
// fit its field is reported in the log and ignored.
#pragma once

#include "gui/core/ControlTemplate.h"

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

class TemplateSection {
public:
    TemplateSection(CZQIniFileReader* reader, const char* section, CZQControlTemplateCacheEntry* entry)
        : m_reader(reader), m_section(section), m_entry(entry)
    {
    }

    // Readers run only with a reader, a section, a file and the flag table.
    bool IsUsable() const;
    const char* Name() const { return m_section; }
    CZQIniFileReader* Reader() const { return m_reader; }
    CZQControlTemplateCacheEntry* Entry() const { return m_entry; }

    // The value of the key (at most 511 bytes), empty when missing.
    std::string Value(const char* key) const;
    bool Has(const char* key) const { return !Value(key).empty(); }

    CZQ_DIB* Dib(const char* key, const char* fallback) const;
    // Copies the record of `baseTemplate` over *record. True when the key is
    // missing or its template was found with a record of the same class.
    template <class Record>
    bool Inherit(Record* record) const
    {
        std::string base = Value("baseTemplate");
        if (base.empty())
            return true;
        const tagsZQTemplateRecord* found = BaseRecord(base);
        const Record* typed = dynamic_cast<const Record*>(found);
        if (found && !typed)
            ReportWrongClass("baseTemplate", base);
        if (!typed)
            return false;
        if (typed != record)
            *record = *typed;
        return true;
    }
    // `options`, then `optionsToAdd` and `optionsToRemove` unless onlySet.
    void Options(DWORD& options, bool onlySet = false) const;

    bool Rect(const char* key, RECT& out) const;
    bool Size(const char* key, SIZE& out) const;
    bool Point(const char* key, POINT& out) const;
    bool Color(const char* key, COLORREF& out) const;
    bool Int(const char* key, int32_t& out) const;  // decimal, as the ini reader reads it
    bool Long(const char* key, int32_t& out) const; // atol semantics
    bool Flags(const char* key, DWORD& out) const;  // replaces; 0 when no name is known
    // A number for a narrower field: a value that does not fit is reported
    // and the field keeps its value.
    template <class Field>
    bool Narrow(const char* key, Field& out, bool flags = false) const
    {
        int32_t value = 0;
        if (!(flags ? FlagsValue(key, value) : Long(key, value)))
            return false;
        if (!Fits<Field>(value)) {
            ReportRange(key, value);
            return false;
        }
        out = static_cast<Field>(value);
        return true;
    }
    bool Font(const char* key, LOGFONT& out) const;
    bool Descriptor(const char* prefix, tagsZQGUIGenericOptions& out) const;
    // The record a key names: *found false (and the result null) when the key
    // is present but names no template; keyPresent false when it is missing.
    tagsZQTemplateRecord* TemplateRef(const char* key, bool* keyPresent, bool* found) const;
    // A key naming a template of another class than the reader expects.
    void ReportWrongClass(const char* key, const std::string& name) const;
    // "name.template" (when present; a name of no template gives null and the
    // result false), "name.style" and "name.exstyle".
    bool SubControl(const std::string& name, tagsZQSubControl& part) const;
    // Copies the key's text into a fixed field of `size` bytes.
    bool Text(const char* key, char* out, size_t size) const;

private:
    template <class Field>
    static bool Fits(int32_t value)
    {
        if constexpr (std::is_unsigned_v<Field> && sizeof(Field) < sizeof(int32_t))
            // Flag words of 16 bits accept the bit patterns of their field only.
            return value >= 0 && value <= static_cast<int32_t>(std::numeric_limits<Field>::max());
        else if constexpr (sizeof(Field) < sizeof(int32_t))
            return value >= std::numeric_limits<Field>::min() && value <= std::numeric_limits<Field>::max();
        else
            return true;
    }
    bool FlagsValue(const char* key, int32_t& out) const;
    const tagsZQTemplateRecord* BaseRecord(const std::string& name) const;
    void ReportRange(const char* key, int32_t value) const;

    CZQIniFileReader* m_reader;
    const char* m_section;
    CZQControlTemplateCacheEntry* m_entry;
};

// "prefix.name", or the name alone for an empty prefix.
std::string TemplateKey(const char* prefix, const char* name);
// Copies text into a fixed field of `size` bytes (with its terminator), cut
// on a UTF-8 character boundary; a cut is reported in the log.
void CopyBoundedText(char* out, size_t size, const std::string& text, const char* what);
