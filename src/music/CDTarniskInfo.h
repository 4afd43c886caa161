// Loop-collection information for any object that needs it, without an
// index of its own: every instance forwards to the one process-wide index,
// which lives as long as some instance does; without it the operations
// answer their defaults (0, -1, false, "").
#pragma once

#include "music/GlobalTarniskInfo.h"

// The folder of the content folder the shipped loop collection lies in.
constexpr const char* kShippedLoopFolder = "Loops";

// The installation's "ContentPath" (section "install"); "none" gives "".
std::string GetInstalledContentFolder();
// Where the process-wide index looks for collections (empty: nowhere).
void SetCollectionPlaces(const CollectionPlaces& places);
// The program's places: the installation's "ContentPath" (section
// "install"), else the loop folder of the content folder the program ships
// its content in,
// and the user's own collection folder, the setting "TarniskHDDirectory".
CollectionPlaces ProgramCollectionPlaces();
// From now on the index, when it is made, looks in the program's places as
// they are then: the settings are read after the music tools install.
void FollowProgramCollectionPlaces();

class CCDTarniskInfo : public CTarniskInfoInterface {
public:
    CCDTarniskInfo();
    ~CCDTarniskInfo() override;
    CCDTarniskInfo(const CCDTarniskInfo&) = delete;
    CCDTarniskInfo& operator=(const CCDTarniskInfo&) = delete;

    // The index while one exists.
    static CGlobalCDTarniskInfo* Global();

    int QueryReserved() override;
    int GetCollectionCount(bool rescan) override;
    std::string GetCollectionLabel(int entry) override;
    std::string GetCollectionName(int entry) override;
    int GetCurrentCollection() override;
    bool SelectCollection(int entry) override;
    bool IsCollectionOnDisc(int entry) override;
    bool IsCurrentCollectionOnDisc() override;
    bool IsCollectionListBuilt() override;
    std::string ScanCollections(bool force) override;
    std::string FindCollectionRoot(const std::string& folder, const char* volumeName, bool force) override;
    bool IsCurrentRootValid() override;
    std::string GetCollectionRoot(int entry) override;
    int GetStyleCount() override;
    std::string GetStyleName(int style) override;
    std::string GetStylePath(int style) override;
    int GetCurrentStyle() override;
    void SetCurrentStyle(int style) override;
    int GetSubStyleCount(int style) override;
    std::string GetSubStyleName(int style, int substyle) override;
    std::string GetSubStylePath(int style, int substyle) override;
    int GetCurrentSubStyle() override;
    void SetCurrentSubStyle(int substyle) override;
    int GetLoopCount(int style, int substyle) override;
    std::string GetLoopName(int style, int substyle, int loop, std::string* path) override;
    bool HasHarmonies(int style, int substyle) override;
    bool IsHarmonyFile(const std::string& path) override;
    int GetPitchVariantCount(int style, int substyle, int loop, bool skipLoad) override;
    int GetVariantPitch(int style, int substyle, int loop, int variant) override;
    int GetVariantCount(int style, int substyle, int loop) override;
    std::string GetVariantFileName(int style, int substyle, int loop, int n, WIN32_FIND_DATA** entry) override;
    std::string GetLoopFilePath(int style, int substyle, int loop, int which, WIN32_FIND_DATA** entry) override;
    int GetHarmonyAt(ProjektInfo* project, int position) override;
    bool AdaptFileToHarmony(ProjektInfo* project, int position, std::string& path) override;
    bool FindStyleOfFolder(const std::string& folder, int* style, int* substyle) override;
    bool FindLoopOfFile(const std::string& path, int* style, int* substyle, int* loop, int* variant) override;
    std::string GetVariantName(int style, int substyle, int loop, int variant) override;
    bool FindVariantFile(int style, int substyle, std::string* out, const std::string& base, int variant) override;
    int FindLoopIndex(int style, const std::string& path, std::string* base) override;
    HANDLE FindFirstEntry(const char* pattern, WIN32_FIND_DATA* data) override;
    bool FindNextEntry(HANDLE find, WIN32_FIND_DATA* data) override;
    bool CloseFind(HANDLE find) override;
    bool LoadCollection() override;
    int LoadSubStyle(int style, int substyle) override;
    int GetIntroCount(int style, int substyle) override;
    std::string GetIntroFile(int style, int substyle, int n) override;
    int GetEndCount(int style, int substyle) override;
    std::string GetEndFile(int style, int substyle, int n) override;
    int GetVariantGroupCount(int style, int substyle, int variant) override;
    int GetFileCount(int style, int substyle) override;
    std::string GetVariantGroupFile(int style, int substyle, int variant, int n) override;
    std::string GetFileName(int style, int substyle, int n) override;
    int GetLoopFileCount(int style, int substyle, int loop) override;
};
