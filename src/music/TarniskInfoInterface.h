// The one view through which the program reads loop collections: a root
// folder of style folders, each holding substyle (instrument) folders of
// loop files. Indices are 0-based; out-of-range indices give "", 0, false
// or -1. Folder results end with the separator.
#pragma once

#include "platform/mmio/Find.h"

#include <string>

// Pointers to it are all that pass through this interface, so this declaration is enough and the
// project's full definition need not be included.
struct ProjektInfo;

class CTarniskInfoInterface {
public:
    // Objects are deleted through the interface (the smart preview, the song
    // wizard's collection).
    virtual ~CTarniskInfoInterface() = default;

    virtual int QueryReserved() = 0;
    virtual int GetCollectionCount(bool rescan) = 0;
    virtual std::string GetCollectionLabel(int entry) = 0;
    virtual std::string GetCollectionName(int entry) = 0;
    virtual int GetCurrentCollection() = 0;
    virtual bool SelectCollection(int entry) = 0;
    virtual bool IsCollectionOnDisc(int entry) = 0;
    virtual bool IsCurrentCollectionOnDisc() = 0;
    // CTarniskInfo answers this from a flag and scans nothing here, so false means the list has
    // not been built, which is different from a built list without entries.
    virtual bool IsCollectionListBuilt() = 0;
    virtual std::string ScanCollections(bool force) = 0;
    virtual std::string FindCollectionRoot(const std::string& folder, const char* volumeName, bool force) = 0;
    virtual bool IsCurrentRootValid() = 0;
    virtual std::string GetCollectionRoot(int entry) = 0;
    virtual int GetStyleCount() = 0;
    virtual std::string GetStyleName(int style) = 0;
    virtual std::string GetStylePath(int style) = 0;
    // CTarniskInfo caps the answer at kMaxStyles (16), one past the last style index 15: a stored
    // 20 reads back as 16, which the style getters then treat as out of range.
    virtual int GetCurrentStyle() = 0;
    virtual void SetCurrentStyle(int style) = 0;
    virtual int GetSubStyleCount(int style) = 0;
    virtual std::string GetSubStyleName(int style, int substyle) = 0;
    virtual std::string GetSubStylePath(int style, int substyle) = 0;
    // Capped like the current style, but at kMaxSubStyles (32), while valid substyle indices end
    // at 31.
    virtual int GetCurrentSubStyle() = 0;
    virtual void SetCurrentSubStyle(int substyle) = 0;
    virtual int GetLoopCount(int style, int substyle) = 0;
    virtual std::string GetLoopName(int style, int substyle, int loop, std::string* path) = 0;
    virtual bool HasHarmonies(int style, int substyle) = 0;
    virtual bool IsHarmonyFile(const std::string& path) = 0;
    virtual int GetPitchVariantCount(int style, int substyle, int loop, bool skipLoad) = 0;
    virtual int GetVariantPitch(int style, int substyle, int loop, int variant) = 0;
    virtual int GetVariantCount(int style, int substyle, int loop) = 0;
    virtual std::string GetVariantFileName(int style, int substyle, int loop, int n, WIN32_FIND_DATA** entry) = 0;
    // CTarniskInfo reserves the lowest int value (kRandomVariant) in the argument "which" for a
    // random choice, so it cannot collide with a real variant index.
    virtual std::string GetLoopFilePath(int style, int substyle, int loop, int which, WIN32_FIND_DATA** entry) = 0;
    virtual int GetHarmonyAt(ProjektInfo* project, int position) = 0;
    // The path is input and output at once. CTarniskInfo answers true even when nothing was
    // replaced, so a caller who needs to know must compare the path before and after.
    virtual bool AdaptFileToHarmony(ProjektInfo* project, int position, std::string& path) = 0;
    virtual bool FindStyleOfFolder(const std::string& folder, int* style, int* substyle) = 0;
    virtual bool FindLoopOfFile(const std::string& path, int* style, int* substyle, int* loop, int* variant) = 0;
    virtual std::string GetVariantName(int style, int substyle, int loop, int variant) = 0;
    virtual bool FindVariantFile(int style, int substyle, std::string* out, const std::string& base, int variant) = 0;
    virtual int FindLoopIndex(int style, const std::string& path, std::string* base) = 0;
    // The three find operations belong together: a handle from here goes on to FindNextEntry and
    // ends in CloseFind. CTarniskInfo reads its folders through them, so a class that supplies one
    // must supply all three for the same kind of handle.
    virtual HANDLE FindFirstEntry(const char* pattern, WIN32_FIND_DATA* data) = 0;
    virtual bool FindNextEntry(HANDLE find, WIN32_FIND_DATA* data) = 0;
    virtual bool CloseFind(HANDLE find) = 0;
    virtual bool LoadCollection() = 0;
    virtual int LoadSubStyle(int style, int substyle) = 0;
    virtual int GetIntroCount(int style, int substyle) = 0;
    virtual std::string GetIntroFile(int style, int substyle, int n) = 0;
    virtual int GetEndCount(int style, int substyle) = 0;
    virtual std::string GetEndFile(int style, int substyle, int n) = 0;
    // CTarniskInfo keeps ten variant groups, so the variant runs from 0 to 9.
    virtual int GetVariantGroupCount(int style, int substyle, int variant) = 0;
    virtual int GetFileCount(int style, int substyle) = 0;
    virtual std::string GetVariantGroupFile(int style, int substyle, int variant, int n) = 0;
    virtual std::string GetFileName(int style, int substyle, int n) = 0;
    virtual int GetLoopFileCount(int style, int substyle, int loop) = 0;
};
