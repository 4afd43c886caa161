// The plainer skin files of older skins: single values (paths, rectangles,
// colours, integers, fonts) read from a default file and section with a
// fallback section, and the formatter that turns numbers into the display
// texts of edit controls and back.
#pragma once

#include "core/IniFileReader.h"
#include "platform/gdi/GdiTypes.h"

#include <string>
#include <vector>

class CZQLegacyIniFileSupport {
public:
    static constexpr int kValueRoom = 260;

    CZQLegacyIniFileSupport() = default;
    virtual ~CZQLegacyIniFileSupport() = default;

    virtual int SetBasePath(const char* path);
    virtual int GetBasePath(char* buffer) const;
    virtual void SetDefaults(const char* file, const char* section);
    // Every read: result, default, key, section, file, fallback section (an
    // empty section or file uses the defaults). 1 when the value was found,
    // the result filled either way.
    virtual int ReadPath(char* buffer, const char* prefix, const char* def, const char* key, const char* section,
                         const char* file, const char* fallback);
    virtual int ReadRect(RECT* out, const char* def, const char* key, const char* section, const char* file,
                         const char* fallback);
    virtual int ReadFont(LOGFONT* font, const char* defFace, const char* defParams, const char* faceKey,
                         const char* paramKey, const char* section, const char* file, const char* fallback);
    virtual int ReadColor(COLORREF* out, const char* def, const char* key, const char* section, const char* file,
                          const char* fallback);
    virtual int ReadInt(int* out, int def, const char* key, const char* section, const char* file,
                        const char* fallback);

    // buffer holds kValueRoom characters.
    int GetValue(char* buffer, const char* def, const char* key, const char* section, const char* file,
                 const char* fallback);
    int ReadFontSpec(LOGFONT* font, const char* defFace, const char* defParams, const char* faceKey,
                     const char* paramKey, const char* section, const char* file, const char* fallback);
    // Values are read through the reader when one is set (not owned), else
    // with the profile functions from the file.
    CZQIniFileReader* SetReader(CZQIniFileReader* reader);

private:
    bool ReadKey(const char* section, const char* key, const char* file, char* buffer);

    std::string m_defaultFile;
    std::string m_defaultSection;
    std::string m_basePath;
    CZQIniFileReader* m_reader = nullptr;
};

class CZQValueFormatter {
public:
    struct Entry {
        double value;
        std::string text;
    };

    // template: "<VAL>" stands for the formatted value, "<STR>" for the entry's
    // text; numberFormat is a printf format of one double.
    CZQValueFormatter(std::vector<Entry> entries, std::string textTemplate, std::string numberFormat);

    bool FormatText(std::string& text) const;
    bool ParseText(std::string& text) const;
    const Entry* FindEntryByValue(double value) const;
    const Entry* FindEntryByText(const std::string& word) const;

private:
    std::string FormatNumber(double value) const;

    std::vector<Entry> m_entries;
    std::string m_template;
    std::string m_numberFormat;
};
