// Album files opened as movie projects: the album's pictures and videos one
// after the other on the first track with their display durations and
// transitions, its music laid under the stretches without sound on the
// fifth track. Media that moved are searched for beside the album, in the
// folders where earlier missing files were found, and then by the user.
#pragma once

#include "import/AlbumFile.h"

#include "core/ServiceCall.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;

// Button texts of the missing-file requester, in the order shown.
constexpr UINT ALBUM_SEARCH_BY_HAND = 3801;
constexpr UINT ALBUM_IGNORE_ALL = 3803;
constexpr UINT ALBUM_IGNORE_FILE = 3802;

class CVexilAlbumFile {
public:
    CVexilAlbumFile() = default;
    virtual ~CVexilAlbumFile() = default;
    CVexilAlbumFile(const CVexilAlbumFile&) = delete;
    CVexilAlbumFile& operator=(const CVexilAlbumFile&) = delete;

    // 126 for a RIFF form "MAKE", else 0 (the file is left at 0).
    static int CheckFileType(HMMIO file, const char* fileName);
    // The new arrangement, or null after the read error was shown.
    ProjektInfo* AlbLoadRiffProjectFromFile(const char* name, HMMIO file, DWORD windowFlag, ProjektInfo* parent,
                                            long channel, long position, BOOL showRequester, DWORD openFlags,
                                            const char* upgradeProject);

    // The layout of the built arrangement.
    virtual int32_t FirstPosition() const { return 0; }
    virtual int32_t VisualTrack() const { return 0; }
    virtual int32_t MusicTrack() const { return 4; }
    virtual int32_t FadeLengthMs() const { return 1000; }

private:
    bool FindFile(FMFileInfo& file);
    bool AskForFile(FMFileInfo& file);
    void SortMediaFiles();
    void BuildArrangement();
    PlayListEntry* AddMedia(int32_t fileIndex, int32_t track, int32_t position);
    void PlaceVisualFiles(std::vector<std::pair<PlayListEntry*, int32_t>>* transitions,
                          std::vector<PlayListEntry*>* spanObjects);
    void LayMusic(const std::vector<std::pair<int32_t, int32_t>>& spans);
    int32_t MsToSamples(double ms) const;

    std::string m_name;
    AlbumRecords m_records;
    std::vector<int32_t> m_music, m_visual;
    std::vector<std::string> m_foundFolders; // most recent first
    std::map<PlayListEntry*, int32_t> m_objectFiles;
    bool m_askForMissing = true;
    ProjektInfo* m_project = nullptr;
};

// The CFileException cause an mmio error of the album read is reported with.
int AlbumErrorCause(MMRESULT error);

// Merges (start, end) ranges: one that overlaps or touches a span widens it,
// others become new spans in the order met.
std::vector<std::pair<int32_t, int32_t>> MergeSpans(const std::vector<std::pair<int32_t, int32_t>>& ranges);

// Installs the album reader into the project-file entry points.
void InstallAlbumImport();
void RemoveAlbumImport();
