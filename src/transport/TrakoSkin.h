// The values of the transport panel's skin ini: strings looked up in the
// active skin's section first ("%s_skin%02d"), then in the plain section,
// with the keys of the screen size class ("1280." and "800.") before the
// plain key, and every answer (a missing key too) cached for the run; and
// the numbers, rectangles and colours read from them. Skins can be
// downloaded: every value is outside input.
#pragma once

#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <string>
#include <unordered_map>

// Up to `count` comma-separated decimal numbers, as "%d,%d,..." reads them,
// each limited to the 32-bit range; how many were read.
int ParseSkinNumbers(const std::string& text, int* numbers, int count);

// The screen size class the skin keys follow: 1 small (800), 2 large (1280), else none.
void SetTrakoScreenSizeClass(int sizeClass);
int GetTrakoScreenSizeClass();

class CTrakoSkinReader {
public:
    // A new file or section empties the cache.
    void SetSource(const std::string& file, const std::string& section);
    const std::string& GetFile() const { return m_file; }

    std::string GetSkinString(const char* key, const char* defaultValue);
    // The value's leading decimal digits (0 when it starts otherwise); the default when empty.
    int GetSkinNumber(const char* key, int defaultValue);
    // "left,top,width,height", only when longer than 6 characters; right is
    // left + width + 1, bottom top + height + 1.
    RECT GetSkinRect(const char* key, const RECT& defaultValue);
    // "red,green,blue", each limited to 0 .. 255; the "_SKINnn" key of the
    // main frame's skin index when it is positive.
    COLORREF GetSkinColor(const char* key, COLORREF defaultValue);

    // How many times the ini file was asked (a cached answer asks nothing).
    int GetFileReads() const { return m_fileReads; }
    void ClearCache() { m_cache.clear(); }

private:
    // False when the section has none of the key's candidates.
    bool Lookup(const std::string& section, const char* key, std::string* value);
    std::string ReadOne(const std::string& section, const std::string& key);

    std::string m_file;
    std::string m_section;
    std::unordered_map<std::string, std::string> m_cache;
    int m_fileReads = 0;
};
