// Skin ini services: the process-wide cache of parsed skin ini files with
// its memory limit, the readers that turn skin values into rectangles,
// colours, flags and numbers, and small text helpers.
#pragma once

#include "core/IniFileReader.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct IniCacheEntry {
    std::string path; // compared without regard to case
    std::shared_ptr<CZQIniFileReader> reader;
    int64_t lastUse = 0; // performance counter
    bool pinned = false;
};

// ---- the ini-file cache ----
// The cached reader of the file (loaded when new), null when it cannot be
// loaded or there is no cache. The cache owns the reader: it goes at a trim
// unless pinned or held (HoldIniFile), at a reload, or at exit.
CZQIniFileReader* GetCachedIniFile(const char* path, bool reload);
// A hold on a cached reader: while any hold exists the reader stays alive
// and is never trimmed. Null when the reader is not cached.
std::shared_ptr<CZQIniFileReader> HoldIniFile(CZQIniFileReader* reader);
bool PinIniFile(CZQIniFileReader* reader, bool pinned);
// Bytes held by the cache; all bits set when there is no cache.
unsigned GetIniCacheSize();
unsigned GetIniCacheLimit();
bool SetIniCacheLimit(unsigned bytes);
bool TrimIniCache(unsigned targetBytes);
int GetIniCacheCount();
// Created by the library's start-up, released at exit (readers still held
// elsewhere live on until their holds go).
void CreateIniCache();
void ReleaseIniCache();

// The character set of every font the library creates (DEFAULT_CHARSET at start).
BYTE GetLibraryCharSet();
void SetLibraryCharSet(BYTE charSet);

// ---- skin value readers (a key with an empty value counts as missing) ----
bool ReadIniRect(CZQIniFileReader* reader, const char* section, const char* key, RECT* out, const RECT* def);
bool ReadIniPair(CZQIniFileReader* reader, const char* section, const char* key, int out[2], const int def[2]);
COLORREF ReadIniColor(CZQIniFileReader* reader, const char* section, const char* key, COLORREF def);
int ReadIniInt(CZQIniFileReader* reader, const char* section, const char* key, int def);
int ReadIniFlags(CZQIniFileReader* reader, const char* section, const char* key, int def);
int ReadIniOptions(CZQIniFileReader* reader, const char* section, const char* setKey, const char* addKey,
                   const char* removeKey, int def);

// ---- text helpers ----
bool ParseIntQuad(const char* text, int out[4]);
bool ParseColorString(const char* text, COLORREF* out);
int ParseFlagsText(const char* text, int def);
// Field n (from 1) of text split at delimiter, copied without a terminator
// into out, which holds outSize bytes (callers pass a zeroed buffer); a
// field longer than the buffer is cut.
bool ExtractAfterKey(const char* text, char* out, const char* delimiter, int n, size_t outSize = 512);
bool ParseIntAfterKey(const char* text, int* out, const char* delimiter, int n);

struct tagsZQRegionPoint {
    int x;
    int y;
    int xFromRight;
    int yFromBottom;
};
using RegionPointList = std::vector<tagsZQRegionPoint>;
int ParseRegionPoints(const char* text, RegionPointList* out);
// Frees what *out holds (delete[]) and makes one point per record.
int BuildRegionPoints(POINT** out, const RegionPointList& list, const RECT& r);
void LongestToken(CString& out, const char* text, const char* delimiters);
std::string FormatPaddedNumber(char fill, unsigned width, int value);
int RoundDouble(double x);
