/*
 * Recognises a DVD, AVCHD or camera layout by its folder and file names and lists its titles or
 * clips as items. GetFirst empties the list and scans: the classification yields a kind and a
 * folder, and the kind picks the scan method that fills m_results from that folder. GetNext then
 * hands out the valid items one at a time, and the caller owns what it gets. The scan methods
 * return at once when the list already holds something, so a new scan has to start from an empty
 * one.
 */
#include "explorer/library/VideoDiscScanner.h"

#include "core/StringTable.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Input.h"
#include "platform/xml/XmlDocument.h"
#include "shell/OnlineServices.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

constexpr UINT kFilmText = 8380;
constexpr const char* kAvchdFolders[] = {"PRIVATE", "AVCHD", "AVCHDTN", "BDMV"};

struct Listed {
    std::string path;
    std::string name;
    bool folder;
};

// The entries of a folder; symlinked folders are passed over, so that a
// link back up the disc never makes a walk endless.
std::vector<Listed> ListFolder(const std::string& path)
{
    // A folder that cannot be opened gives an empty list, and an error on the way ends the list
    // with what was gathered. The order is the file system's own, not sorted.
    std::vector<Listed> entries;
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status own = it->symlink_status(error);
        if (error)
            break;
        // symlink_status describes the link itself and status its target, so a link to a file
        // stays in the list as a file.
        const bool link = fs::is_symlink(own);
        const bool folder = fs::is_directory(link ? it->status(error) : own);
        if (link && folder)
            continue;
        entries.push_back({it->path().string(), it->path().filename().string(), folder});
    }
    return entries;
}

bool Equals(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
std::string Extension(const std::string& name) { return fs::path(name).extension().string(); }
std::string Title(const std::string& name) { return fs::path(name).stem().string(); }
std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string() + "/"; }
// The name of the folder holding a file.
std::string HoldingFolder(const std::string& path) { return fs::path(path).parent_path().filename().string(); }
bool IsClip(const std::string& name) { return Equals(Extension(name), ".MTS") || Equals(Extension(name), ".M2TS"); }
// The disc's menu file VIDEO_TS.VOB has no "VTS" in its title and stays out. VTS_01_0.VOB passes
// here and is sorted out later by its part number.
bool IsTitleSetFile(const std::string& name) { return Equals(Extension(name), ".VOB") && Contains(Title(name), "VTS"); }

bool FindDvdVideoFolder(const std::string& path, std::string& folder)
{
    for (const Listed& entry : ListFolder(path)) {
        // The first VIDEO_TS folder met decides the result; its siblings are not searched after
        // it.
        if (entry.folder && Equals(entry.name, "VIDEO_TS"))
            return FindDvdVideoFolder(entry.path, folder);
        // The holder's name is checked as well, so title set files lying in any other folder do
        // not make a DVD. The search also works when the path given is the VIDEO_TS folder itself.
        if (!entry.folder && IsTitleSetFile(entry.name) && Equals(HoldingFolder(entry.path), "VIDEO_TS")) {
            folder = FolderOf(entry.path);
            return true;
        }
    }
    return false;
}

// A DVD structure whose parent holds anything besides VIDEO_TS and AUDIO_TS.
bool IsDvdInPlainFolder(const std::string& path, std::string& folder)
{
    if (!FindDvdVideoFolder(path, folder))
        return false;
    // The folder ends in a slash, so the first parent_path only strips that: "/d/VIDEO_TS/"
    // becomes "/d/VIDEO_TS", and the second step gives "/d".
    const std::string parent = fs::path(folder).parent_path().parent_path().string();
    for (const Listed& entry : ListFolder(parent))
        if (!entry.folder || (!Equals(entry.name, "VIDEO_TS") && !Equals(entry.name, "AUDIO_TS")))
            return true;
    return false;
}

bool IsAvchdFolderName(const std::string& name)
{
    for (const char* known : kAvchdFolders)
        if (Equals(name, known))
            return true;
    return false;
}

// Looks into the folder, any depth through the AVCHD folder names, `depth`
// levels into other folders, and always into STREAM.
bool FindAvchdStreamFolder(const std::string& path, std::string& folder, int depth)
{
    // A search that fails leaves the starting path here, so the folder means something only
    // together with a true result.
    if (folder.empty())
        folder = path;
    const std::vector<Listed> entries = ListFolder(path);
    for (const Listed& entry : entries) {
        if (!entry.folder)
            continue;
        if (Equals(entry.name, "STREAM"))
            return FindAvchdStreamFolder(entry.path, folder, 0);
        // A known name starts again with depth 1, while another folder uses up a level. From
        // "/card" with depth 1, PRIVATE, AVCHD and BDMV are each entered with 1 and STREAM with 0.
        // A folder DCIM is entered with 0, so below it only a STREAM folder is followed.
        if (depth != 0 && ((IsAvchdFolderName(entry.name) && FindAvchdStreamFolder(entry.path, folder, 1)) ||
                           FindAvchdStreamFolder(entry.path, folder, depth - 1)))
            return true;
    }
    // Clips count only directly inside BDMV/STREAM; an .MTS file copied elsewhere does not make
    // the folder an AVCHD structure.
    for (const Listed& entry : entries) {
        const fs::path holder = fs::path(entry.path).parent_path();
        if (!entry.folder && IsClip(entry.name) && Equals(holder.filename().string(), "STREAM") &&
            Equals(holder.parent_path().filename().string(), "BDMV")) {
            folder = FolderOf(entry.path);
            return true;
        }
    }
    return false;
}

bool FindCameraProfileFolder(const std::string& path, std::string& folder)
{
    if (folder.empty())
        folder = path;
    for (const Listed& entry : ListFolder(path)) {
        if (entry.folder && Equals(entry.name, "BPAV"))
            return FindCameraProfileFolder(entry.path, folder);
        if (!entry.folder && Equals(entry.name, "MEDIAPRO.XML")) {
            folder = FolderOf(entry.path);
            return true;
        }
    }
    return false;
}

// Counts 100-nanosecond ticks from 1601: 1 second and 500 nanoseconds after 1970 give
// 116444736010000005. The first cast keeps the low 32 bits, the shift supplies the high ones.
FILETIME FileTimeOf(const timespec& time)
{
    const uint64_t ticks = (uint64_t(time.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(time.tv_nsec) / 100;
    return FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
}

} // namespace

VideoFolderKind ClassifyVideoFolder(const std::string& path, std::string& folder)
{
    if (path.empty())
        return NoVideoFolder;
    if (IsDvdInPlainFolder(path, folder))
        return DvdInPlainFolder;
    // This test would succeed for a DVD in a plain folder too, so that narrower case has to be
    // tried before it.
    if (FindDvdVideoFolder(path, folder))
        return DvdVideo;
    if (FindAvchdStreamFolder(path, folder, 1))
        return Avchd;
    if (FindCameraProfileFolder(path, folder))
        return CameraProfileFolder;
    return NoVideoFolder;
}

bool IsVideoDiscFolder(const std::string& path, std::string& folder)
{
    switch (ClassifyVideoFolder(path, folder)) {
    case DvdVideo:
    case Avchd:
    case CameraProfileFolder: return true;
    case DvdInPlainFolder: return GetAsyncKeyState(VK_CONTROL) < 0; // held now
    default: return false;
    }
}

// ---- items ----

CExplorerV3DVDScannerElement::CExplorerV3DVDScannerElement(const std::string& path, int32_t kind)
    : m_kind(kind), m_path(path)
{
    // When stat fails, time and size stay zero and the item counts as writable.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        m_time = FileTimeOf(status.st_mtim);
        m_size = uint64_t(status.st_size);
        // 0222 covers the write bits of owner, group and others: mode 0444 is read-only, 0644 is
        // not.
        m_readOnly = (status.st_mode & 0222) == 0;
    }
    const std::string name = fs::path(path).filename().string();
    const std::string label = m_readOnly ? GetVolumeLabel(path.c_str()) : std::string();
    const std::string film = StringTableText(kFilmText);
    char text[512];
    switch (kind) {
    case DvdVideo:
        if (std::sscanf(Title(name).c_str(), "VTS_%d_%d", &m_titleSet, &m_part) != 2)
            m_titleSet = m_part = 0;
        // A title set is shown once, through its first part: VTS_02_1 gives set 2, part 1 and is
        // valid, while VTS_02_0 and VTS_02_2 are not, and GetNext passes over them.
        m_valid = m_titleSet != 0 && m_part == 1;
        std::snprintf(text, sizeof text, "%s %s %02ld", label.c_str(), film.c_str(), long(m_titleSet));
        m_name = text;
        if (m_valid)
            CollectTitleSetParts();
        break;
    case Avchd:
        // "00012" is read as 12 and printed as 00012 again. A title without leading digits gives 0
        // and the clip remains valid.
        m_titleSet = int32_t(std::strtol(Title(name).c_str(), nullptr, 10));
        m_part = 1;
        m_valid = true;
        std::snprintf(text, sizeof text, "%s %s %05ld", label.c_str(), film.c_str(), long(m_titleSet));
        m_name = text;
        break;
    case CameraProfileFolder:
        m_name = name;
        m_titleSet = m_part = 1;
        m_valid = true;
        break;
    default: break;
    }
}

void CExplorerV3DVDScannerElement::CollectTitleSetParts()
{
    // The size of the first part from stat is dropped, since the loop counts that file again along
    // with the others.
    m_size = 0;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "VTS_%02ld_", long(m_titleSet));
    const std::string extension = Extension(m_path);
    for (const Listed& entry : ListFolder(fs::path(m_path).parent_path().string())) {
        const std::string title = Title(entry.name);
        int set = 0, part = 0;
        // For title set 2 the prefix is "VTS_02_", 7 characters, and a title must be exactly one
        // longer: VTS_02_1 passes, VTS_02_10 does not. VTS_02_0 fails on its part number.
        if (entry.folder || title.size() != std::strlen(prefix) + 1 || strncasecmp(title.c_str(), prefix, 7) != 0 ||
            !Equals(Extension(entry.name), extension.c_str()) ||
            std::sscanf(title.c_str(), "VTS_%d_%d", &set, &part) != 2 || set == 0 || part == 0)
            continue;
        m_partFiles.push_back(entry.path);
        std::error_code error;
        m_size += fs::file_size(entry.path, error);
    }
}

bool CExplorerV3DVDScannerElement::SetThumbnail(IZqAVCHDThumbnail* thumbnail, int index)
{
    // The new reference is taken before the old one is released, so that setting the same object
    // again cannot destroy it in between. Null just lets go of the held one, which is how the
    // destructor uses it.
    if (thumbnail)
        thumbnail->AddRef();
    if (m_thumbnail)
        m_thumbnail->Release();
    m_thumbnail = thumbnail;
    m_thumbnailIndex = index;
    return thumbnail != nullptr;
}

// The object is shared by the clips of a folder, and the index picks this clip's picture. The
// result is null for an item without a thumbnail object.
CZQ_AlphaDIB* CExplorerV3DVDScannerElement::GetThumbnail()
{
    CZQ_AlphaDIB* picture = nullptr;
    if (m_thumbnail)
        m_thumbnail->GetThumbnail(m_thumbnailIndex, &picture);
    return picture;
}

bool CExplorerV3DVDScannerElement::GetSize(uint64_t& size)
{
    size = m_size;
    return IsFile();
}

FILETIME* CExplorerV3DVDScannerElement::GetTime(FILETIME* time)
{
    if (time)
        *time = m_time;
    return time;
}

bool CExplorerV3DVDScannerElement::GetVolumeName(std::string& name)
{
    name = GetVolumeLabel(m_path.c_str());
    return !name.empty();
}

// ---- the scanner ----

IScannerResult* CExplorerV3DVDScanner::GetFirst()
{
    m_results.clear();
    return Scan(m_scanPath) && !m_results.empty() ? GetNext() : nullptr;
}

IScannerResult* CExplorerV3DVDScanner::GetNext()
{
    for (auto it = m_results.begin(); it != m_results.end(); ++it)
        if ((*it)->IsValid()) {
            // Ownership passes to the caller with release; the emptied list node is then erased,
            // so no item is handed out twice. Invalid items stay in the list until the next
            // GetFirst.
            CExplorerV3DVDScannerElement* item = it->release();
            m_results.erase(it);
            return item;
        }
    return nullptr;
}

bool CExplorerV3DVDScanner::Scan(const std::string& path)
{
    std::string folder;
    switch (ClassifyVideoFolder(path, folder)) {
    case DvdVideo:
    case DvdInPlainFolder: return ScanDvdTitleSets(folder);
    // The folder found is the one holding the clips, so they are met on the first level.
    case Avchd: return ScanAvchdClips(folder, 1);
    case CameraProfileFolder: return ScanCameraClips(folder);
    default: return false;
    }
}

void CExplorerV3DVDScanner::Add(const std::string& path, int32_t kind)
{
    m_results.push_back(std::make_unique<CExplorerV3DVDScannerElement>(path, kind));
}

bool CExplorerV3DVDScanner::ScanDvdTitleSets(const std::string& folder)
{
    if (!m_results.empty())
        return true;
    for (const Listed& entry : ListFolder(folder)) {
        if (entry.folder && Contains(entry.path, "VIDEO_TS"))
            return ScanDvdTitleSets(entry.path);
        // Menus and later parts are added too, and each element judges its own validity. Scan can
        // therefore succeed while GetFirst still returns null, as with a folder that holds
        // VTS_01_0.VOB alone.
        if (!entry.folder && IsTitleSetFile(entry.name))
            Add(entry.path, DvdVideo);
    }
    return !m_results.empty();
}

bool CExplorerV3DVDScanner::ScanAvchdClips(const std::string& folder, int depth)
{
    if (!m_results.empty())
        return true;
    // Set once from the path of the whole scan, not from the folder reached by the recursion.
    if (m_thumbnailBasePath.empty())
        m_thumbnailBasePath = m_scanPath;
    // One thumbnail object for the clips of this folder, alive while they hold it.
    IZqAVCHDThumbnail* thumbnail = nullptr;
    int index = 0;
    bool found = false;
    for (const Listed& entry : ListFolder(folder)) {
        if (entry.folder) {
            if (Contains(entry.path, "STREAM")) {
                // Once a STREAM folder is met, its result stands and the remaining entries are not
                // looked at.
                found = ScanAvchdClips(entry.path, 0);
                break;
            }
            bool named = false;
            for (const char* known : kAvchdFolders)
                named = named || Contains(entry.path, known);
            if (depth != 0 && ((named && ScanAvchdClips(entry.path, 1)) || ScanAvchdClips(entry.path, depth - 1))) {
                found = true;
                break;
            }
        } else if (IsClip(entry.name)) {
            auto item = std::make_unique<CExplorerV3DVDScannerElement>(entry.path, Avchd);
            if (!thumbnail) {
                thumbnail = new CAVCHDThumbnail(m_thumbnailBasePath, m_modulePath);
                // The loop holds a reference of its own until the end, so the object lives on
                // between clips even when no item has taken it.
                thumbnail->AddRef();
            }
            int count = 0;
            // A failed call or a count of 0 leaves the clip in the list without a preview. The
            // index rises only when a picture is assigned, so pictures go to clips in listing
            // order.
            if (thumbnail->GetThumbnailCount(&count) >= 0 && count != 0)
                item->SetThumbnail(thumbnail, index++);
            m_results.push_back(std::move(item));
        }
    }
    if (thumbnail)
        thumbnail->Release();
    return found || !m_results.empty();
}

bool CExplorerV3DVDScanner::ScanCameraClips(const std::string& folder)
{
    if (!m_results.empty())
        return true;
    for (const Listed& entry : ListFolder(folder)) {
        if (entry.folder && Equals(entry.name, "BPAV"))
            return ScanCameraClips(entry.path);
        // The clips come from what the profile names, not from the folder's listing, so clips
        // without a profile give an empty result.
        if (!entry.folder && Equals(entry.name, "MEDIAPRO.XML"))
            ReadCameraProfile(entry.path);
    }
    return !m_results.empty();
}

void CExplorerV3DVDScanner::ReadCameraProfile(const std::string& profile)
{
    // The profile comes with the medium: bounded, without document types,
    // and a clip it names must lie inside the profile's folder.
    std::error_code error;
    const uintmax_t size = fs::file_size(profile, error);
    if (error || size > xmldom::kMaxDocumentBytes)
        return;
    std::ifstream file(profile, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    OnlineServices& online = GetOnlineServices();
    if (!online.PrepareXmlDocument || !online.GetXPathText)
        return; // no XML queries: no clip can be read from the profile
    xmldom::Document document;
    // The components of the profile's own namespace, whatever address it
    // declares.
    online.PrepareXmlDocument(&document, nullptr);
    if (!document.LoadXml(text.str()))
        return;
    const fs::path base = fs::path(profile).parent_path().lexically_normal();
    for (const xmldom::Node& component : document.SelectNodes("//*[local-name()='Component']")) {
        std::string uri = online.GetXPathText(document, component, "@uri", "");
        const std::string type = online.GetXPathText(document, component, "@type", "");
        if (uri.empty() || type != "MP4")
            continue;
        // Each search starts from the front again, so a pair that an erasure has just formed goes
        // as well. "./Clip/A.MP4" becomes "Clip/A.MP4".
        for (size_t at; (at = uri.find("./")) != std::string::npos;)
            uri.erase(at, 2);
        const fs::path clip = (base / uri).lexically_normal();
        // An absolute uri replaces the base when the two are joined, and ".." steps are resolved
        // by lexically_normal; either can lead outside. The slash added to the base keeps
        // "/card/BPAV2/A.MP4" from passing as part of "/card/BPAV".
        if (clip.string().rfind(base.string() + "/", 0) != 0)
            continue;
        // A clip that the profile names but the medium lacks is passed over without an error.
        if (fs::is_regular_file(clip, error))
            Add(clip.string(), CameraProfileFolder);
    }
}
