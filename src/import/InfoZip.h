// Zip archives: packing a list of files or a folder tree into an archive and
// unpacking all of it, or one named entry, into a folder (libzip). Every entry is checked
// before anything is written: one relative path that stays inside the
// target folder, no "..", no absolute names, no links; a failure of the
// library is reported; the process's current folder is never changed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <unordered_set>
#include <vector>

class CInfoZip {
public:
    // Last error codes.
    static constexpr int kLibraryMissing = 1;
    static constexpr int kEntryMissing = 2;
    static constexpr int kNotLoaded = 3;

    CInfoZip() = default;
    virtual ~CInfoZip();
    CInfoZip(const CInfoZip&) = delete;
    CInfoZip& operator=(const CInfoZip&) = delete;

    // One object at a time holds each side: a second load while another
    // holds it answers 0 without an error code.
    int LoadZipDll();
    int LoadUnzipDll();
    int UnloadZipDll();
    int UnloadUnzipDll();
    int UnloadAll();
    // The library's version as a number (major x 100 + minor); 0 with error
    // 3 when that side is not loaded.
    unsigned GetZipVersion();
    unsigned GetUnzipVersion();

    // 1 when every file was packed (stored under its own file name), else 0.
    int Zip(const char* archive, const char* const* names, int count);
    // 1 when every file below the folder, sub-folders included, was packed
    // under its path relative to the folder ("/" between components).
    int ZipFolder(const char* archive, const char* folder);
    // 1 when every entry was unpacked into the folder, else 0 (entries that
    // would leave the folder are refused and nothing is written for them).
    int Unzip(const char* archive, const char* folder);
    bool UnzipFile(const char* archive, const char* entry, const char* folder);
    // The named entries, in one pass over the archive: 1 when every one was
    // unpacked, else 0 and nothing is written.
    int UnzipFiles(const char* archive, const std::vector<std::string>& entries, const char* folder);
    // The bytes of one named entry, read into memory without writing
    // anything: false for a missing or unsafe entry, one that claims more
    // than `limit` bytes, or one whose data does not match its claim; `data`
    // is then empty.
    bool ReadEntry(const char* archive, const char* entry, uint64_t limit, std::string* data);
    // The names reported while packing or unpacking; null beyond the list.
    const char* GetReportedFile(int index) const;
    int LastError() const { return m_lastError; }
    // Without folder names every file lands directly in the target folder
    // (of two with one name, the later one stays).
    void SetUseFolderNames(bool use) { m_useFolderNames = use; }

protected:
    // Called before an unpack starts, and after each entry it writes (with
    // error when the entry failed and the unpack stops).
    virtual void PrepareUnpack() {}
    virtual void OnEntryUnpacked(const std::string& /*name*/, bool /*error*/) {}

private:
    // (file, entry name) pairs into a new archive; nothing is left on failure.
    int Pack(const char* archive, const std::vector<std::pair<std::string, std::string>>& files);
    // Every entry, or only those named.
    int Extract(const char* archive, const std::unordered_set<std::string>* only, const char* folder);

    int m_lastError = 0;
    bool m_zipLoaded = false, m_unzipLoaded = false;
    bool m_zipCounted = false, m_unzipCounted = false;
    bool m_useFolderNames = true;
    std::vector<std::string> m_reported;
};

// True for an entry name that is one relative path inside its folder.
bool IsSafeArchiveEntryName(const std::string& name);
