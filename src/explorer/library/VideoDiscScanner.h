// Video discs and camera folders listed as flat lists of titles and clips:
// the layouts a folder may hold (a video DVD, an AVCHD structure, a
// camcorder's clip folder) and the scanner that lists one as items.
#pragma once

#include "explorer/library/AvchdThumbnail.h"
#include "explorer/library/Scanner.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

enum VideoFolderKind : int32_t {
    NoVideoFolder = 0,
    DvdVideo = 1,
    Avchd = 2,
    DvdInPlainFolder = 4,
    CameraProfileFolder = 5,
};

// The layout below `path`; `folder` (passed empty) receives the folder that
// holds the title sets, the clips or the camera's profile file.
VideoFolderKind ClassifyVideoFolder(const std::string& path, std::string& folder);
// True for a disc or card layout; a DVD copied into an ordinary folder
// counts only while the Ctrl key is down.
bool IsVideoDiscFolder(const std::string& path, std::string& folder);

// A DVD title set (its first part), an AVCHD clip or a camera clip.
class CExplorerV3DVDScannerElement : public IScannerResult, public IFileResultBase {
public:
    CExplorerV3DVDScannerElement(const std::string& path, int32_t kind);
    ~CExplorerV3DVDScannerElement() override { SetThumbnail(nullptr, 0); }
    CExplorerV3DVDScannerElement(const CExplorerV3DVDScannerElement&) = delete;
    CExplorerV3DVDScannerElement& operator=(const CExplorerV3DVDScannerElement&) = delete;
    // Holds a reference on the clip's thumbnail object; true when there is one.
    bool SetThumbnail(IZqAVCHDThumbnail* thumbnail, int index);

    IScanner* GetSubScanner() override { return nullptr; }
    const char* GetName() override { return m_name.c_str(); }
    CZQ_AlphaDIB* GetThumbnail() override;

    bool GetSize(uint64_t& size) override;
    std::string GetPath() override { return m_path; }
    FILETIME* GetTime(FILETIME* time) override;
    // A disc is a read-only medium.
    bool IsCdDrive() override { return m_readOnly; }
    bool IsDirectory() override { return false; }
    bool IsFile() override { return true; }
    bool IsFixedDrive() override { return true; }
    bool IsNetworkDrive() override { return false; }
    bool IsRemovableDrive() override { return true; }
    bool IsComputer() override { return false; }
    bool IsAvailable(bool) override { return true; }
    bool GetVolumeName(std::string& name) override;
    bool GetNetworkPath(std::string&) override { return false; }

    bool IsValid() const { return m_valid; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetTitleSet() const { return m_titleSet; }
    const std::vector<std::string>& GetPartFiles() const { return m_partFiles; }

private:
    // Parts 1 to 9 of the title set, their sizes summed.
    void CollectTitleSetParts();

    int32_t m_kind;
    std::string m_name;
    std::string m_path;
    FILETIME m_time{};
    bool m_readOnly = false;
    int32_t m_titleSet = 0;
    int32_t m_part = 0;
    bool m_valid = false;
    uint64_t m_size = 0;
    std::vector<std::string> m_partFiles;
    IZqAVCHDThumbnail* m_thumbnail = nullptr;
    int m_thumbnailIndex = 0;
};

class CExplorerV3DVDScanner : public IScanner {
public:
    // AVCHD clips take their previews through the thumbnail module there.
    explicit CExplorerV3DVDScanner(const std::string& path, std::string modulePath = DefaultAvchdModulePath())
        : m_scanPath(path), m_modulePath(std::move(modulePath))
    {
    }

    IScannerResult* GetFirst() override;
    IScannerResult* GetNext() override;
    IScanner* GetParentScanner() override { return nullptr; }
    // Lists the layout below the path; false when it holds none or nothing.
    virtual bool Scan(const std::string& path);

private:
    bool ScanDvdTitleSets(const std::string& folder);
    bool ScanAvchdClips(const std::string& folder, int depth);
    bool ScanCameraClips(const std::string& folder);
    // The clips the camera's profile file names, each inside its folder.
    void ReadCameraProfile(const std::string& profile);
    void Add(const std::string& path, int32_t kind);

    std::string m_thumbnailBasePath;
    std::string m_scanPath;
    std::string m_modulePath;
    std::list<std::unique_ptr<CExplorerV3DVDScannerElement>> m_results;
};
