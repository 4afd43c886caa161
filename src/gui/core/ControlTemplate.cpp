/*
 * Loads a template ini file into typed records and hands out the bitmaps it names. Load fetches
 * the cached reader and calls Parse, which notes the picture paths of [general], then registers
 * each section that has a controlClass and lets the reader of that class fill a record. Sections
 * can refer to others by name, so Parse reads the unresolved ones again. Bitmaps are acquired on
 * first request and released with the entry. The free functions at the end read sub-formats, such
 * as fonts and text formats, and need no entry.
 */
#include "gui/core/ControlTemplate.h"

#include "core/Logger.h"
#include "core/PathNames.h"
#include "gui/core/DIBList.h"
#include "gui/core/DialogFont.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/StringAndIntTable.h"
#include "gui/core/TemplateClasses.h"
#include "gui/core/TemplateSection.h"
#include "gui/core/ZQTextFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char* kStateDibNames[4] = {"dibStandard", "dibPressed", "dibHilite", "dibDisabled"};
constexpr int kSectionNamesSize = 10240;
constexpr int kValueSize = 512;
constexpr int kRegionValueSize = 10240;

bool EqualNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A Windows path with a drive letter, or an absolute path here, is used as
// it stands; anything else is relative to the template folder.
bool IsRootedPath(const std::string& path)
{
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsPathSeparator(path[0]));
}

std::string ReadText(CZQIniFileReader* reader, const char* section, const char* key, int room)
{
    // The length the reader returns is clamped to leave room for the terminator, then the text is
    // cut at its first NUL, so a room of 512 yields at most 511 characters. The default is an
    // empty string, which callers treat as an absent key.
    std::string buffer(static_cast<size_t>(room), '\0');
    int length = reader->GetString(section, key, "", buffer.data(), room, nullptr);
    buffer.resize(static_cast<size_t>(std::clamp(length, 0, room - 1)));
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool IsReadableFile(const std::string& path) { return ::access(ForwardSlashes(path).c_str(), R_OK) == 0; }

} // namespace

// ---- the reader frame -----------------------------------------------------------------

std::string TemplateKey(const char* prefix, const char* name)
{
    // The prefix 'caption' and the name 'font' make 'caption.font'; without a prefix the bare name
    // is the key.
    if (!prefix || !*prefix)
        return name;
    return std::string(prefix) + "." + name;
}

void CopyBoundedText(char* out, size_t size, const std::string& text, const char* what)
{
    if (!out || size == 0)
        return;
    size_t length = text.size();
    if (length >= size) {
        // text[length] is the first byte dropped. With size 8 and six letters, a two-byte
        // character and one more letter, length starts at 7, finds the second half of the
        // character there and steps back to 6, so six bytes are copied.
        length = size - 1;
        // Step back over UTF-8 continuation bytes so no character is split.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
        TracePrintf("%s(%d) control templates: WARNING %s longer than %zu bytes, shortened\n", __FILE__, __LINE__, what,
                    size - 1);
    }
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// The shared readers below build a section with a null entry. Such a section can read plain
// values, but Dib, BaseRecord, TemplateRef and SubControl go through m_entry and need one.
bool TemplateSection::IsUsable() const { return m_reader && m_section && m_entry && GetStringAndIntTable(); }

std::string TemplateSection::Value(const char* key) const
{
    return m_reader ? ReadText(m_reader, m_section, key, kValueSize) : std::string();
}

CZQ_DIB* TemplateSection::Dib(const char* key, const char* fallback) const
{
    return m_entry->GetTemplateDib(m_section, key, fallback);
}

const tagsZQTemplateRecord* TemplateSection::BaseRecord(const std::string& name) const
{
    return m_entry->FindRecord(name.c_str());
}

void TemplateSection::ReportWrongClass(const char* key, const std::string& name) const
{
    TracePrintf("%s(%d) control templates: WARNING [%s] %s names '%s', a template of another class, ignored\n",
                __FILE__, __LINE__, m_section, key, name.c_str());
}

void TemplateSection::ReportRange(const char* key, int32_t value) const
{
    TracePrintf("%s(%d) control templates: WARNING [%s] %s = %d is out of range, ignored\n", __FILE__, __LINE__,
                m_section, key, value);
}

void TemplateSection::Options(DWORD& options, bool onlySet) const
{
    options = static_cast<DWORD>(ReadIniOptions(m_reader, m_section, "options", onlySet ? nullptr : "optionsToAdd",
                                                onlySet ? nullptr : "optionsToRemove", static_cast<int>(options)));
}

bool TemplateSection::Rect(const char* key, RECT& out) const
{
    return ReadIniRect(m_reader, m_section, key, &out, &out);
}

bool TemplateSection::Size(const char* key, SIZE& out) const
{
    // Read through a copy, so a failed read leaves out as it was.
    int pair[2] = {out.cx, out.cy};
    if (!ReadIniPair(m_reader, m_section, key, pair, pair))
        return false;
    out = SIZE{pair[0], pair[1]};
    return true;
}

bool TemplateSection::Point(const char* key, POINT& out) const
{
    SIZE size{out.x, out.y};
    if (!Size(key, size))
        return false;
    out = POINT{size.cx, size.cy};
    return true;
}

bool TemplateSection::Color(const char* key, COLORREF& out) const
{
    std::string value = Value(key);
    return !value.empty() && ParseColorString(value.c_str(), &out);
}

bool TemplateSection::Int(const char* key, int32_t& out) const
{
    if (!Has(key))
        return false;
    out = m_reader->GetInt(m_section, key, out, nullptr);
    return true;
}

bool TemplateSection::Long(const char* key, int32_t& out) const
{
    std::string value = Value(key);
    if (value.empty())
        return false;
    // atol takes the leading decimal digits: '12px' gives 12, and text with no number gives 0 and
    // still returns true.
    out = static_cast<int32_t>(std::atol(value.c_str()));
    return true;
}

bool TemplateSection::FlagsValue(const char* key, int32_t& out) const
{
    std::string value = Value(key);
    if (value.empty())
        return false;
    out = ParseFlagsText(value.c_str(), 0);
    return true;
}

bool TemplateSection::Flags(const char* key, DWORD& out) const
{
    int32_t value = 0;
    if (!FlagsValue(key, value))
        return false;
    out = static_cast<DWORD>(value);
    return true;
}

bool TemplateSection::Font(const char* key, LOGFONT& out) const
{
    // For the key 'font' the second choice is read under 'font.alternative', so its face name
    // comes from 'font.alternative.name'.
    return ReadIniFontWithAlternative(&out, m_reader, m_section, key, TemplateKey(key, "alternative").c_str());
}

bool TemplateSection::Descriptor(const char* prefix, tagsZQGUIGenericOptions& out) const
{
    return ReadDibDescriptor(&out, m_reader, m_section, prefix);
}

tagsZQTemplateRecord* TemplateSection::TemplateRef(const char* key, bool* keyPresent, bool* found) const
{
    std::string name = Value(key);
    if (keyPresent)
        *keyPresent = !name.empty();
    tagsZQTemplateRecord* record = name.empty() ? nullptr : m_entry->FindRecord(name.c_str());
    // found goes by the section, not the record: a section with an unknown controlClass is
    // registered without a record, so it yields found true and a null result. An absent key also
    // counts as found.
    if (found)
        *found = name.empty() || m_entry->FindTemplate(name.c_str()) >= 0;
    return record;
}

bool TemplateSection::SubControl(const std::string& name, tagsZQSubControl& part) const
{
    bool present = false;
    bool found = true;
    tagsZQTemplateRecord* record = TemplateRef((name + ".template").c_str(), &present, &found);
    // A key that is present replaces the record, even with null when the name is not found; an
    // absent one keeps the record already in part. The result is false just for a name that is not
    // registered at this time, which can change as Parse registers more sections.
    if (present)
        part.templateRecord = record;
    Flags((name + ".style").c_str(), part.style);
    Flags((name + ".exstyle").c_str(), part.exStyle);
    return found;
}

bool TemplateSection::Text(const char* key, char* out, size_t size) const
{
    std::string value = ReadText(m_reader, m_section, key, kValueSize);
    if (value.empty())
        return false;
    CopyBoundedText(out, size, value, key);
    return true;
}

// ---- the template file ----------------------------------------------------------------

CZQControlTemplateCacheEntry::~CZQControlTemplateCacheEntry()
{
    // The records go first, while the bitmaps obtained for them still exist. The unpin matches the
    // pin in Parse.
    m_templates.clear();
    if (m_reader)
        PinIniFile(m_reader, false);
    ReleaseBitmaps();
}

void CZQControlTemplateCacheEntry::ReleaseBitmaps()
{
    // Pictures nobody asked for have no bitmap to give back. Without a picture list the entries
    // are just dropped.
    CZQ_DIBList* list = GetDIBList();
    for (auto& [name, dib] : m_dibs)
        if (dib.bitmap && list)
            list->ReleasePicture(&dib.bitmap);
    m_dibs.clear();
}

bool CZQControlTemplateCacheEntry::Load(const char* folder, const char* fileName)
{
    m_folder = folder ? folder : "";
    m_fileName = fileName ? fileName : "";
    // The two parts are joined as they are, so folder has to end with a separator. It is also the
    // base for relative picture paths.
    m_reader = GetCachedIniFile(ForwardSlashes(m_folder + m_fileName).c_str(), false);
    return m_reader && Parse();
}

bool CZQControlTemplateCacheEntry::Parse()
{
    // Comes before the sections are read, because GetTemplateDib looks pictures up by the names
    // noted here.
    ReadNamedDibs();
    // Holds the cached reader for the life of this entry, as GetTemplateDib still reads from it
    // after Load.
    PinIniFile(m_reader, true);
    for (int i = 0; i < 4; ++i) {
        std::string value = ReadText(m_reader, "general", kStateDibNames[i], kValueSize);
        if (value.empty())
            continue;
        m_generalPaths[i] = m_folder + value;
        // A state picture that is named but cannot be read fails the load before any section is
        // registered; one that is not named is skipped.
        if (!IsReadableFile(m_generalPaths[i]))
            return false;
    }

    std::vector<char> names(kSectionNamesSize, '\0');
    m_reader->GetSectionNames(names.data(), kSectionNamesSize, nullptr);
    // The names lie one after another, each ended by NUL, and an empty name ends the list. After
    // 'general' and 'button' the walk meets the empty name and stops, having skipped the first.
    for (const char* name = names.data(); *name && name < names.data() + kSectionNamesSize;
         name += std::strlen(name) + 1) {
        if (EqualNoCase(name, "general"))
            continue;
        std::string className = ReadText(m_reader, name, "controlClass", kValueSize);
        if (!className.empty())
            RegisterTemplate(name, className.c_str());
    }

    // Two passes complete chains of bases that run forward through the
    // file; their results leave the resolved flags as registration set them.
    for (int pass = 0; pass < 2; ++pass)
        for (Template& t : m_templates)
            if (!t.entry.resolved && t.read && t.owned)
                (void)t.read(m_reader, t.entry.name.c_str(), t.owned.get(), this);
    return true;
}

void CZQControlTemplateCacheEntry::RegisterTemplate(const char* section, const char* className)
{
    Template t;
    t.entry.name = section;
    if (const TemplateClass* cls = FindTemplateClass(className)) {
        t.owned = cls->make();
        t.read = cls->read;
        t.entry.record = t.owned.get();
        t.entry.controlClass = cls->name;
        // The section is read before it joins m_templates, so it can find sections registered
        // earlier but not itself or later ones. Parse goes by this result when it picks the
        // sections to read again.
        t.entry.resolved = cls->read(m_reader, section, t.owned.get(), this);
    } else {
        // An unknown class keeps its name but gets no record and no reader, so the later passes
        // skip it.
        t.entry.controlClass = className;
    }
    m_templates.push_back(std::move(t));
    // Sorted after each addition because the reader of the next section may already use the binary
    // search. A move carries the owner, not the record it points to, so record pointers handed out
    // earlier stay valid; indexes do not.
    std::stable_sort(m_templates.begin(), m_templates.end(), [](const Template& a, const Template& b) {
        return std::strcmp(a.entry.name.c_str(), b.entry.name.c_str()) < 0;
    });
}

void CZQControlTemplateCacheEntry::ReadNamedDibs()
{
    if (!m_reader || !GetDIBList())
        return;
    auto add = [this](const std::string& key) {
        std::string value = ReadText(m_reader, "general", key.c_str(), 256);
        // Just the path is noted; GetNamedDib loads the picture on first use.
        if (!value.empty())
            m_dibs[key] = NamedDib{value, nullptr};
    };
    for (const char* name : kStateDibNames)
        add(name);
    // The numbers carry no leading zero: 'dib7' is read, 'dib07' is not.
    for (int i = 0; i < 100; ++i)
        add("dib" + std::to_string(i));
}

int CZQControlTemplateCacheEntry::FindTemplate(const char* name) const
{
    // The comparison is case-sensitive and must match the order of the sort in RegisterTemplate.
    // Among 'a', 'c' and 'e', a search for 'e' tests index 1, moves low to 2 and returns 2. A null
    // name is searched as an empty one.
    const char* wanted = name ? name : "";
    size_t low = 0;
    size_t high = m_templates.size();
    while (low < high) {
        size_t mid = (low + high) / 2;
        int c = std::strcmp(wanted, m_templates[mid].entry.name.c_str());
        if (c == 0)
            return static_cast<int>(mid);
        if (c < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return -1;
}

tagsZQControlTemplate CZQControlTemplateCacheEntry::GetTemplate(int index) const
{
    if (index < 0 || index >= GetTemplateCount())
        return {};
    // A copy, but its record pointer still belongs to this entry and ends with it.
    return m_templates[static_cast<size_t>(index)].entry;
}

tagsZQTemplateRecord* CZQControlTemplateCacheEntry::FindRecord(const char* name) const
{
    int index = FindTemplate(name);
    return index < 0 ? nullptr : m_templates[static_cast<size_t>(index)].entry.record;
}

CZQ_DIB* CZQControlTemplateCacheEntry::GetStateDib(int state)
{
    switch (state) {
    case ZQ_STATE_STANDARD: return GetNamedDib(kStateDibNames[0]);
    case ZQ_STATE_PRESSED: return GetNamedDib(kStateDibNames[1]);
    case ZQ_STATE_HILITE: return GetNamedDib(kStateDibNames[2]);
    case ZQ_STATE_DISABLED: return GetNamedDib(kStateDibNames[3]);
    default: return nullptr;
    }
}

CZQ_DIB* CZQControlTemplateCacheEntry::GetNamedDib(const char* name)
{
    auto it = name ? m_dibs.find(name) : m_dibs.end();
    if (it == m_dibs.end())
        return nullptr;
    NamedDib& dib = it->second;
    CZQ_DIBList* list = GetDIBList();
    // A loaded picture is returned again without the list. If acquiring gave null, the next call
    // tries once more.
    if (dib.bitmap || !list)
        return dib.bitmap;
    std::string path = IsRootedPath(dib.path) ? dib.path : m_folder + dib.path;
    dib.bitmap = list->AcquirePicture(ForwardSlashes(path).c_str(), false);
    return dib.bitmap;
}

CZQ_DIB* CZQControlTemplateCacheEntry::GetTemplateDib(const char* section, const char* key, const char* fallback)
{
    if (!m_reader)
        return nullptr;
    std::string value = ReadText(m_reader, section, key, 255);
    // The value is a key of [general], not a path. The fallback serves when the key is absent; a
    // value that names no listed picture gives null.
    return GetNamedDib(value.empty() ? fallback : value.c_str());
}

// ---- the shared sub-formats -----------------------------------------------------------

bool ReadDibDescriptor(tagsZQGUIGenericOptions* record, CZQIniFileReader* reader, const char* section,
                       const char* prefix)
{
    if (!record || !reader)
        return false;
    TemplateSection s(reader, section, nullptr);
    auto key = [prefix](const char* name) { return TemplateKey(prefix, name); };
    // Tells the caller whether some key was read. The quality is read too but does not count
    // towards it.
    bool any = false;
    any |= s.Narrow(key("type").c_str(), record->type, true);
    any |= s.Flags(key("flags").c_str(), record->flags);
    any |= s.Rect(key("source").c_str(), record->source);
    any |= s.Rect(key("inner").c_str(), record->inner);
    any |= s.Rect(key("borders").c_str(), record->borders);
    any |= s.Narrow(key("center").c_str(), record->center, true);
    const char* edges[4] = {"left", "top", "right", "bottom"};
    LONG* edgeFields[4] = {&record->left, &record->top, &record->right, &record->bottom};
    for (int i = 0; i < 4; ++i) {
        DWORD mode = static_cast<DWORD>(*edgeFields[i]);
        if (s.Flags(key(edges[i]).c_str(), mode)) {
            *edgeFields[i] = static_cast<LONG>(mode);
            any = true;
        }
    }
    s.Narrow(key("quality").c_str(), record->quality);
    any |= s.Flags(key("ROP").c_str(), record->ROP);
    any |= s.Color(key("transparency").c_str(), record->transparency);
    any |= s.Color(key("centerColor").c_str(), record->centerColor);
    return any;
}

bool ReadIniFont(LOGFONT* font, CZQIniFileReader* reader, const char* section, const char* prefix)
{
    if (!font || !reader)
        return false;
    TemplateSection s(reader, section, nullptr);
    auto key = [prefix](const char* name) { return TemplateKey(prefix, name); };
    std::string face = s.Value(key("name").c_str());
    // The face name decides: without it no other key is read and font is left unchanged.
    if (face.empty())
        return false;
    CopyBoundedText(font->lfFaceName, sizeof font->lfFaceName, face, "font name");
    s.Int(key("height").c_str(), font->lfHeight);
    s.Int(key("weight").c_str(), font->lfWeight);
    s.Int(key("width").c_str(), font->lfWidth);
    s.Int(key("escapement").c_str(), font->lfEscapement);
    s.Int(key("orientation").c_str(), font->lfOrientation);
    s.Narrow(key("charset").c_str(), font->lfCharSet);
    // 0 cannot be chosen in the file: whether read or left over, it becomes the character set of
    // the library.
    if (font->lfCharSet == 0)
        font->lfCharSet = GetLibraryCharSet();
    s.Narrow(key("precision").c_str(), font->lfOutPrecision);
    s.Narrow(key("clip").c_str(), font->lfClipPrecision);
    s.Narrow(key("quality").c_str(), font->lfQuality, true);
    s.Narrow(key("family").c_str(), font->lfPitchAndFamily, true);
    s.Narrow(key("underline").c_str(), font->lfUnderline);
    s.Narrow(key("strikeout").c_str(), font->lfStrikeOut);
    s.Narrow(key("italic").c_str(), font->lfItalic);
    return true;
}

bool ReadIniFontWithAlternative(LOGFONT* font, CZQIniFileReader* reader, const char* section, const char* key,
                                const char* alternativeKey)
{
    if (!font)
        return false;
    // Both choices start from the caller's font, so keys of the first do not leak into the second.
    LOGFONT first = *font;
    bool read = ReadIniFont(&first, reader, section, key);
    if (read && IsFontFaceUsable(first.lfFaceName)) {
        *font = first;
        return true;
    }
    LOGFONT alternative = *font;
    if (alternativeKey && ReadIniFont(&alternative, reader, section, alternativeKey)) {
        *font = alternative;
        return true;
    }
    // The unusable first font is stored all the same, yet the result is false, so a caller that
    // goes by the result, as ReadTextFormat does, ignores it. The alternative above is accepted
    // without the usability test.
    if (read)
        *font = first;
    return false;
}

bool ReadTextFormat(CZQTextFormat* format, CZQIniFileReader* reader, const char* section, const char* prefix)
{
    if (!format || !reader)
        return false;
    TemplateSection s(reader, section, nullptr);
    auto key = [prefix](const char* name) { return TemplateKey(prefix, name); };
    // Starts from zeros and the library's character set, not from the font already in format, so
    // keys missing in the file do not inherit from it.
    LOGFONT font{};
    font.lfCharSet = GetLibraryCharSet();
    if (s.Font(key("font").c_str(), font))
        format->SetLogFont(font);
    COLORREF color = format->GetColor();
    if (s.Color(key("color").c_str(), color))
        format->SetColor(color);
    RECT offset{};
    if (s.Rect(key("offset").c_str(), offset))
        format->SetMargins(offset.left, offset.top, offset.right, offset.bottom);
    DWORD flags = format->GetFormat();
    if (s.Flags(key("format").c_str(), flags))
        format->SetFormat(flags);
    return true;
}

bool ReadMultipleTextFormat(CZQMultipleTextFormat* format, CZQIniFileReader* reader, const char* section,
                            const char* prefix)
{
    if (!format || !reader)
        return false;
    const char* states[4] = {"default", "highlighted", "pressed", "disabled"};
    for (int state = 0; state < 4; ++state) {
        for (int item = 1; item <= 7; ++item) {
            char itemPrefix[kValueSize];
            std::snprintf(itemPrefix, sizeof itemPrefix, "%s%02d.%s", prefix ? prefix : "", item, states[state]);
            // With prefix 'item', item 3 and the third state the key is 'item03.pressed.index'. An
            // absent index reads as 0, which skips the variant.
            int index = reader->GetInt(section, TemplateKey(itemPrefix, "index").c_str(), 0, nullptr);
            if (index == 0)
                continue;
            auto variant = std::make_unique<CZQTextFormat>();
            ReadTextFormat(variant.get(), reader, section, itemPrefix);
            // release gives the variant up, so from here on its lifetime is in the hands of
            // format.
            format->SetFormat(static_cast<UINT>(index), state, variant.release());
        }
    }
    return true;
}

tagsZQGUIGenericOptions tagsZQBDLGCaptionFont::DefaultGenericOptions()
{
    tagsZQGUIGenericOptions options;
    InitGenericOptions(&options);
    return options;
}

bool ReadCaptionDescriptor(tagsZQBDLGCaptionFont* caption, const char* folder, CZQIniFileReader* reader,
                           const char* section, const char* prefix)
{
    if (!caption || !reader)
        return false;
    TemplateSection s(reader, section, nullptr);
    auto key = [prefix](const char* name) { return TemplateKey(prefix, name); };
    bool any = s.Flags(key("flags").c_str(), caption->mode);
    std::string path = s.Value(key("path").c_str());
    if (!path.empty()) {
        CopyBoundedText(caption->fontFile, sizeof caption->fontFile, std::string(folder ? folder : "") + path,
                        "caption font path");
        any = true;
    }
    any |= s.Color(key("fontcolor").c_str(), caption->activeColor);
    any |= s.Color(key("inactivecolor").c_str(), caption->inactiveColor);
    any |= s.Color(key("background").c_str(), caption->backgroundColor);
    // The control id and the height are read but do not count towards the result, so a section
    // with just these two returns false.
    s.Int(key("ID").c_str(), caption->controlId);
    s.Int(key("height").c_str(), caption->height);
    any |= s.Point(key("position").c_str(), caption->position);
    any |= s.Rect(key("area").c_str(), caption->backgroundRect);
    // Prefixes nest: with 'caption' the type is read from 'caption.generic.type'.
    any |= ReadDibDescriptor(&caption->backgroundOptions, reader, section, key("generic").c_str());
    return any;
}

bool ReadIconAnimation(tagsZQIconAnimation* record, CZQIniFileReader* reader, const char* section)
{
    if (!record || !reader)
        return false;
    TemplateSection s(reader, section, nullptr);
    RECT r{};
    bool any = s.Rect("iconAnimation", r);
    if (any) {
        // The rectangle fills slots 0, 1, 3 and 4, and slot 2 is left for the cycles. Left 2, top
        // 3, right 16, bottom 8 and 5 cycles give 2, 3, 5, 16, 8.
        record->values[0] = r.left;
        record->values[1] = r.top;
        record->values[3] = r.right;
        record->values[4] = r.bottom;
    }
    any |= s.Int("iconAnimation.cycles", record->values[2]);
    return any;
}

std::string ReadRegionPointText(CZQIniFileReader* reader, const char* section, const char* folder)
{
    std::string value = ReadText(reader, section, "regionPoints", kRegionValueSize);
    if (value.empty())
        return value;
    std::string path = folder ? folder : "";
    if (!path.empty() && !IsPathSeparator(path.back()))
        path += '/';
    // The value can name an ini file or be the points themselves. It is tried as a file first, and
    // if none opens the text is returned as it stands.
    CZQIniFileReader* file = GetCachedIniFile(ForwardSlashes(path + value).c_str(), false);
    if (!file)
        return value;
    std::string text;
    int missing = 0;
    // missing counts gaps in total and is not reset. With points 0 to 4 present the loop reads on
    // to 14, the tenth gap, and stops; a gap at 2 uses up one of the ten. The parts are joined
    // without a separator, so each has to bring its own.
    for (int i = 0; missing < 10; ++i) {
        std::string part = ReadText(file, "REGION1", ("regionPoint" + std::to_string(i)).c_str(), kRegionValueSize);
        if (part.empty())
            ++missing;
        text += part;
    }
    return text;
}
