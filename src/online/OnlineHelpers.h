// Small helpers of the online functions: the download folders below the
// user's documents, opening an address in the browser, query parameters,
// the path that names the product and partner to the online services, the
// wave format of the temporary MP3 of uploads and the album log channel.
#pragma once

#include "platform/net/UrlEncoding.h"
#include "platform/registry/Registry.h"

#include <array>
#include <cstdint>
#include <string>

// The folder `name` inside `base` (both made when missing); the path with a
// trailing separator, or empty when either could not be made.
std::string CreateFolderPair(const char* base, const char* name);
// 1 for an existing folder, else whether it could be made; 0 for null.
int EnsureFolder(const char* path);
// The "ORVEX Download" folder of the user's documents becomes the download
// folder setting.
void EnsureDownloadRoot();

std::string GetPhotoVideoDownloadFolder();
std::string GetBackupDownloadFolder();
std::string GetStoryDownloadFolder();
std::string GetMusicDownloadFolder();
std::string GetTextDownloadFolder();
std::string GetAlbumDownloadFolder();

// A web address in the browser, or a file of the program's folders.
void OpenUrlInBrowser(const char* target);
// The default value of a key (at most 259 characters); ERROR_SUCCESS or the
// error of opening the key.
LSTATUS ReadRegistryDefault(HKEY root, const char* subKey, std::string& out);

// "/video/cinavo/std", then "*" and the link table's keb_mandant and "#" and
// its keb_partner when they are set.
std::string GetOnlineVideoPath();

// A wave-format header of MPEG layer 3 audio (2 channels, 22050 Hz, 7000
// bytes a second), 30 bytes as the upload's writer stores it.
struct Mp3WaveFormat {
    static constexpr uint32_t kSize = 30;
    std::array<uint8_t, kSize> bytes{};
    uint32_t size = kSize;
};
Mp3WaveFormat CreateMp3WaveFormat();

// The album bridge's log channel, registered while the program runs.
void RegisterAlbumLogChannel();
void UnregisterAlbumLogChannel();
// The channel's level (1 while it is not registered).
int AlbumLogLevel();
