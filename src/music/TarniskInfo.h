// One loop collection read from its root folder: up to 16 styles, up to 32
// substyles each, and per substyle the loop files sorted into loops, variant
// groups 0 … 9, intro and end files. Folders are read only through the
// find operations, which the derived class supplies together with the
// collection list and the choice of root.
#pragma once

#include "music/TarniskInfoInterface.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

constexpr int kMaxStyles = 16;
constexpr int kMaxSubStyles = 32;
constexpr int kVariantGroups = 10;

// Cuts a loop file name into its base name and variant (see the table in
// the .cpp); true for a variant number above 0.
bool ParseLoopFileName(const std::string& name, std::string* base, char* variantChar, int* variant);

class CTarniskInfo : public CTarniskInfoInterface {
public:
    CTarniskInfo();
    ~CTarniskInfo() override;

    bool IsCollectionListBuilt() override { return m_listBuilt; }
    bool LoadCollection() override;
    int GetStyleCount() override;
    std::string GetStyleName(int style) override;
    std::string GetStylePath(int style) override;
    int GetCurrentStyle() override { return std::min(m_currentStyle, kMaxStyles); }
    void SetCurrentStyle(int style) override;
    int GetSubStyleCount(int style) override;
    std::string GetSubStyleName(int style, int substyle) override;
    std::string GetSubStylePath(int style, int substyle) override;
    int GetCurrentSubStyle() override { return std::min(m_currentSubStyle, kMaxSubStyles); }
    void SetCurrentSubStyle(int substyle) override;
    int GetLoopCount(int style, int substyle) override;
    std::string GetLoopName(int style, int substyle, int loop, std::string* path) override;
    bool HasHarmonies(int style, int substyle) override;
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

    bool IsHarmonyFile(const std::string& path) override;
    int GetPitchVariantCount(int style, int substyle, int loop, bool skipLoad) override;
    int GetVariantPitch(int style, int substyle, int loop, int variant) override;
    int GetVariantCount(int style, int substyle, int loop) override;
    std::string GetVariantFileName(int style, int substyle, int loop, int n, WIN32_FIND_DATA** entry) override;
    std::string GetLoopFilePath(int style, int substyle, int loop, int which, WIN32_FIND_DATA** entry) override;
    // The harmony of the first shown harmony object under the position (the
    // current project's for null), else -1.
    int GetHarmonyAt(ProjektInfo* project, int position) override;
    // A loop of a harmony substyle becomes its variant in the harmony at the
    // position (variant 1 where there is none); always true.
    bool AdaptFileToHarmony(ProjektInfo* project, int position, std::string& path) override;
    bool FindStyleOfFolder(const std::string& folder, int* style, int* substyle) override;
    bool FindLoopOfFile(const std::string& path, int* style, int* substyle, int* loop, int* variant) override;
    std::string GetVariantName(int style, int substyle, int loop, int variant) override;
    bool FindVariantFile(int style, int substyle, std::string* out, const std::string& base, int variant) override;
    int FindLoopIndex(int style, const std::string& path, std::string* base) override;

    virtual bool FolderHasLoopFiles(const std::string& folder);
    virtual void LoadStyleList();
    virtual bool MoveSubStyle(int style, const char* exact, const char* prefix, const char* part, int place);
    virtual bool LoadStyle(int style, bool force);

    static constexpr char kSeparator = '/';
    // GetLoopFilePath: a variant chosen at random.
    static constexpr int kRandomVariant = -2147483647 - 1;

protected:
    // The listing the folder reading goes through: its records need hold
    // the name and the directory bit only (a loop file's full record is
    // looked up when it is asked for); FindNextEntry and CloseFind go on
    // with it. The full listing unless the derived class has a lighter one.
    virtual HANDLE FindFirstName(const char* pattern, WIN32_FIND_DATA* data) { return FindFirstEntry(pattern, data); }
    // Forgets everything read (on every change of root or collection).
    void Reset();
    bool HasLoopExtension(const std::string& name) const;
    static bool IsKestoDisc(const std::string& collectionName, char letter);

    std::vector<std::string> m_collections;
    bool m_listBuilt = false;
    std::string m_collectionName;
    std::string m_root; // ends in the separator
    bool m_stale = true;
    std::vector<std::string> m_extensions;

private:
    // A loop file's directory entry, complete once it has been asked for.
    struct FileRecord {
        WIN32_FIND_DATA data;
        bool complete = false;
    };
    struct SubStyle {
        std::string name;
        bool harmonies = true;
        std::vector<std::string> loops; // distinct base names, sorted
        std::vector<int> loopFileCounts;
        std::vector<std::string> files; // without intro and end files
        std::vector<std::unique_ptr<FileRecord>> entries;
        std::array<std::vector<std::string>, kVariantGroups> groups;
        std::vector<std::string> intros;
        std::vector<std::string> ends; // sorted
    };
    using NameList = std::vector<std::string>;
    struct Style {
        int subStyleCount = -1;
        std::array<SubStyle, kMaxSubStyles> subStyles;
    };

    bool EnsureCollectionLoaded();
    bool EnsureStyleLoaded(int style);
    bool EnsureSubStyleLoaded(int style, int substyle);
    void SelectLoop(int style, int substyle, int loop);
    // Loads and selects the loop; false when the indices name none.
    bool SelectVariants(int style, int substyle, int loop);
    bool HasHarmonyVariants(int style, int substyle);
    // The substyle's lists for the unchecked readers; null outside the limits.
    SubStyle* Stored(int style, int substyle);
    bool InSubStyles(int style, int substyle);
    int CountOf(int style, int substyle, NameList SubStyle::*list);
    std::string NameOf(int style, int substyle, NameList SubStyle::*list, int n);
    void GetLoopFileInfo(int style, int substyle, const std::string& name, WIN32_FIND_DATA** entry);
    // Each folder entry but "." and ".." (folders only with foldersOnly).
    std::vector<WIN32_FIND_DATA> ListFolder(const std::string& pattern, bool foldersOnly);

    int m_currentStyle = 0;
    int m_currentSubStyle = 0;
    std::array<int, 3> m_selected{-1, -1, -1};
    std::vector<std::string> m_variants;
    std::vector<std::string> m_styleNames;
    std::unique_ptr<std::array<Style, kMaxStyles>> m_styles;
    bool m_harmonyListsRead = false;
    std::vector<std::string> m_withHarmonies; // name patterns
    std::vector<std::string> m_withoutHarmonies;
};
