// Control-template files: an ini file of named bitmaps (section "general")
// and templates, one section each, that describe how the skinned controls
// of a class look. A file is parsed once into one record per template;
// templates inherit from a base template, bitmaps are loaded on first use
// through the library's bitmap list. The readers of the shared sub-formats
// (bitmap descriptor, font, text formats, caption, icon animation, region
// points) live here too; the class records are in TextControlTemplates.h,
// CompositeControlTemplates.h and DialogMenuTemplates.h.
#pragma once

#include "core/IniFileReader.h"
#include "gui/core/DIB.h"
#include "gui/core/SkinIni.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CZQ_DIB;
class CZQTextFormat;
class CZQMultipleTextFormat;
class CZQControlTemplateCacheEntry;

// The base of every class record. Records are plain values: inheriting a
// base template assigns the whole record.
struct tagsZQTemplateRecord {
    virtual ~tagsZQTemplateRecord() = default;
};

// One template of a file, as GetTemplate hands it out: the record stays
// owned by the file's entry.
struct tagsZQControlTemplate {
    tagsZQTemplateRecord* record = nullptr; // null for "unknown" and unlisted classes
    std::string name;
    std::string controlClass;
    bool resolved = true; // false when the first read missed its base template
};

// A sub-control a composite control creates from another template.
struct tagsZQSubControl {
    DWORD id = 0;
    tagsZQTemplateRecord* templateRecord = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
};

// Bitmap states of GetStateDib.
constexpr int ZQ_STATE_STANDARD = 1;
constexpr int ZQ_STATE_PRESSED = 2;
constexpr int ZQ_STATE_HILITE = 4;
constexpr int ZQ_STATE_DISABLED = 8;

class CZQControlTemplateCacheEntry {
public:
    CZQControlTemplateCacheEntry() = default;
    virtual ~CZQControlTemplateCacheEntry();
    CZQControlTemplateCacheEntry(const CZQControlTemplateCacheEntry&) = delete;
    CZQControlTemplateCacheEntry& operator=(const CZQControlTemplateCacheEntry&) = delete;

    // Opens folder + fileName through the ini-file cache and builds every
    // template. False when the file cannot be read or a general state
    // bitmap it names does not exist.
    bool Load(const char* folder, const char* fileName);

    int FindTemplate(const char* name) const; // exact case; -1 when absent
    tagsZQControlTemplate GetTemplate(int index) const;
    int GetTemplateCount() const { return static_cast<int>(m_templates.size()); }
    // The record of the named template, null when it is absent or has none.
    tagsZQTemplateRecord* FindRecord(const char* name) const;

    CZQ_DIB* GetStateDib(int state);
    CZQ_DIB* GetNamedDib(const char* name);
    // The bitmap a key of the section names, or the fallback name's.
    CZQ_DIB* GetTemplateDib(const char* section, const char* key, const char* fallback);
    CZQIniFileReader* GetIniReader() const { return m_reader; }
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetGeneralPath(int index) const { return m_generalPaths[index]; } // 0 standard ... 3 disabled

private:
    struct Template {
        std::unique_ptr<tagsZQTemplateRecord> owned;
        tagsZQControlTemplate entry;
        bool (*read)(CZQIniFileReader*, const char*, tagsZQTemplateRecord*, CZQControlTemplateCacheEntry*) = nullptr;
    };
    struct NamedDib {
        std::string path; // as written in the file
        CZQ_DIB* bitmap = nullptr;
    };

    bool Parse();
    void ReadNamedDibs();
    void RegisterTemplate(const char* section, const char* className);
    void ReleaseBitmaps();

    CZQIniFileReader* m_reader = nullptr;
    std::vector<Template> m_templates; // sorted by name after every insertion
    std::string m_generalPaths[4];
    std::string m_folder;
    std::string m_fileName;
    std::map<std::string, NamedDib> m_dibs;
};

// ---- the shared sub-formats ------------------------------------------------------------
// Each reads its keys under a prefix ("genericDrawing" gives genericDrawing.type...).

// Fills a drawing-parameter record (created with InitGenericOptions); true
// when a key other than "%s.quality" was present.
bool ReadDibDescriptor(tagsZQGUIGenericOptions* record, CZQIniFileReader* reader, const char* section,
                       const char* prefix);
// Nothing changes and the result is false when "%s.name" is missing.
bool ReadIniFont(LOGFONT* font, CZQIniFileReader* reader, const char* section, const char* prefix);
// The font under key, or under the alternative key when the first face
// cannot be used here; false when neither gave a usable face.
bool ReadIniFontWithAlternative(LOGFONT* font, CZQIniFileReader* reader, const char* section, const char* key,
                                const char* alternativeKey);
bool ReadTextFormat(CZQTextFormat* format, CZQIniFileReader* reader, const char* section, const char* prefix);
// Items 1 to 7, each with its default, highlighted, pressed and disabled
// variants (state slots 0 to 3).
bool ReadMultipleTextFormat(CZQMultipleTextFormat* format, CZQIniFileReader* reader, const char* section,
                            const char* prefix);

// The caption of a skinned dialog.
struct tagsZQBDLGCaptionFont {
    DWORD mode = 0; // ZQBDLG_CFM_* flags
    const char* fontPath = nullptr;
    char fontFile[260] = {};
    COLORREF activeColor = 0;
    COLORREF inactiveColor = 0;
    COLORREF backgroundColor = 0;
    int32_t controlId = 0;
    int32_t height = 0;
    POINT position{};
    CZQ_DIB* background = nullptr;
    RECT backgroundRect{};
    tagsZQGUIGenericOptions backgroundOptions = DefaultGenericOptions();

    static tagsZQGUIGenericOptions DefaultGenericOptions();
};
bool ReadCaptionDescriptor(tagsZQBDLGCaptionFont* caption, const char* folder, CZQIniFileReader* reader,
                           const char* section, const char* prefix);

// First two numbers of `iconAnimation`, the cycle count, the last two numbers.
struct tagsZQIconAnimation {
    int32_t values[5] = {0, 0, 0, 0, 30};
};
bool ReadIconAnimation(tagsZQIconAnimation* record, CZQIniFileReader* reader, const char* section);

// The point text of `regionPoints`: the named region file's section
// "REGION1" when the file can be read, else the value itself.
std::string ReadRegionPointText(CZQIniFileReader* reader, const char* section, const char* folder);
