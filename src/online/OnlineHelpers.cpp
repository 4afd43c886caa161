#include "online/OnlineHelpers.h"

#include "core/LogChannels.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/RegistryText.h"
#include "core/SpecialFolders.h"
#include "online/WebLinks.h"
#include "platform/mmio/FileSystem.h"
#include "platform/shell/Shell.h"

#include <filesystem>
#include <memory>

namespace {

std::string WithSeparator(std::string path)
{
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path;
}

std::string DownloadSubFolder(UINT nameId, const char* fallback)
{
    EnsureDownloadRoot();
    const char* last = GetLastDownloadDirectory();
    const std::string base = last && *last ? last : GetDownloadDirectory();
    return CreateFolderPair(base.c_str(), LoadResStringDefault(nameId, fallback));
}

void PutLittleEndian(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::unique_ptr<CLoggerRegistryItem>& AlbumLogChannel()
{
    static std::unique_ptr<CLoggerRegistryItem> channel;
    return channel;
}

} // namespace

int EnsureFolder(const char* path)
{
    if (!path)
        return 0;
    const std::string folder = WithSeparator(ToNativePath(path));
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return 1;
    return std::filesystem::create_directories(folder, error) ? 1 : 0;
}

std::string CreateFolderPair(const char* base, const char* name)
{
    if (!base || !name || !EnsureFolder(base))
        return {};
    const std::string folder = WithSeparator(ToNativePath(base)) + name;
    return EnsureFolder(folder.c_str()) ? WithSeparator(folder) : std::string();
}

void EnsureDownloadRoot()
{
    const std::string documents = WithSeparator(GetSpecialFolderPath(CSIDL_PERSONAL | CSIDL_FLAG_CREATE));
    const std::string root = CreateFolderPair(documents.c_str(), LoadResStringDefault(6358, "ORVEX Download"));
    if (!root.empty())
        SetDownloadDirectory(root.c_str());
}

std::string GetPhotoVideoDownloadFolder() { return DownloadSubFolder(6356, "Foto & Video"); }
std::string GetBackupDownloadFolder() { return DownloadSubFolder(6355, "Backup"); }
std::string GetStoryDownloadFolder() { return DownloadSubFolder(7398, "iStory"); }
std::string GetMusicDownloadFolder() { return DownloadSubFolder(6357, "Musica"); }
std::string GetTextDownloadFolder() { return DownloadSubFolder(8094, "Testi"); }
std::string GetAlbumDownloadFolder() { return DownloadSubFolder(6435, "ORVEX Album Online"); }

// The registered browser's command line is not run: the desktop's opener
// is this system's choice of browser.
void OpenUrlInBrowser(const char* target) { (void)ShellOpenMaximized(target); }

LSTATUS ReadRegistryDefault(HKEY root, const char* subKey, std::string& out)
{
    out.clear();
    HKEY key = nullptr;
    if (const LSTATUS opened = RegOpenKeyEx(root, subKey, 0, KEY_READ, &key); opened != ERROR_SUCCESS)
        return opened;
    RegCloseKey(key);
    (void)ReadRegistryText(root, subKey, nullptr, MAX_PATH - 1, out); // a missing value reads as empty
    return ERROR_SUCCESS;
}

std::string GetOnlineVideoPath()
{
    std::string path = "/video/cinavo/std";
    const std::string mandant = QueryRedirectValue("web", "keb_mandant", "", REDIRECT_LOCAL);
    if (!mandant.empty())
        path += "*" + mandant;
    const std::string partner = QueryRedirectValue("web", "keb_partner", "", REDIRECT_LOCAL);
    if (!partner.empty())
        path += "#" + partner;
    return path;
}

Mp3WaveFormat CreateMp3WaveFormat()
{
    Mp3WaveFormat format;
    uint8_t* b = format.bytes.data();
    PutLittleEndian(b + 0, 0x55, 2);  // MPEG layer 3
    PutLittleEndian(b + 2, 2, 2);     // channels
    PutLittleEndian(b + 4, 22050, 4); // samples a second
    PutLittleEndian(b + 8, 7000, 4);  // bytes a second
    PutLittleEndian(b + 12, 1, 2);    // block alignment
    PutLittleEndian(b + 14, 0, 2);    // bits a sample
    PutLittleEndian(b + 16, 0, 2);    // extra size
    return format;
}

void RegisterAlbumLogChannel()
{
    if (!AlbumLogChannel())
        AlbumLogChannel() = std::make_unique<CLoggerRegistryItem>("Orvex KEB/UTZ (orvexkeb.dll)", 1);
}

void UnregisterAlbumLogChannel() { AlbumLogChannel().reset(); }

int AlbumLogLevel() { return AlbumLogChannel() ? AlbumLogChannel()->GetLevel() : 1; }
