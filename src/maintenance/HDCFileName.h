// What the hard-disk cleaner knows about a file name: the program's own file
// kinds, the folders where the program keeps work files (its own and those
// of the maker's other installed programs, the sibling programs), and which
// files it must never offer for deletion.
#pragma once

#include "projectfiles/FileTypes.h"

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

class CHDCFileName : public CProjectFileName {
public:
    explicit CHDCFileName(const char* path = "", int flags = 0);

    virtual bool IsMovieProjectKind() const;
    // None of the program's own kinds.
    virtual bool IsForeignFile() const;
    virtual bool IsProtected(bool withSiblings) const;
    virtual bool IsDiscImageFile(bool withSiblings) const;
    virtual bool IsInCaptureFolder(bool withSiblings) const;
    virtual bool IsInDownloadFolder(bool withSiblings) const;
    virtual bool IsInProgramFolder(bool withSiblings) const;
    virtual bool FlagBit0() const { return (m_flags & 1) != 0; }
    virtual bool FlagBit1() const { return (m_flags & 2) != 0; }

    bool IsTemplateOrEffectKind() const;
    bool HasAnyExtension(const char* const* list, size_t count) const;
    // A RIFF QOWA file whose first chunk is a disc project header.
    bool IsDiscProjectByContent() const;

private:
    int m_flags = 0;
};

// Whether the path lies in the folder: the canonical path begins with the
// canonical folder and a separator. An empty folder holds nothing, and a
// folder is never a prefix of a longer name ("/video" does not hold
// "/video2/a").
bool PathLiesInFolder(const std::string& path, const std::string& folder);
// The canonical form: realpath of the path, or of its deepest existing
// folder with the rest appended; '\' is taken as a separator.
std::string CanonicalPath(const std::string& path);

// While one lives, the path questions of this thread are remembered: the
// canonical paths and the sibling programs' folders. A search asks them
// thousands of times, and what it looks at does not move under it. Never
// held across user actions.
class CSearchPathMemo {
public:
    CSearchPathMemo();
    ~CSearchPathMemo();
    CSearchPathMemo(const CSearchPathMemo&) = delete;
    CSearchPathMemo& operator=(const CSearchPathMemo&) = delete;

    // The memo of this thread, null while none lives.
    static CSearchPathMemo* Current();

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> canonicalPaths;
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>> siblingFolders;
    // The canonical forms of the folders a question of a name asks about,
    // by question.
    std::map<int, std::vector<std::string>> canonicalFolders;
    // What resolving a path saw of the file, by its canonical form.
    std::unordered_map<std::string, struct stat> statuses;
    // What a reader of the search saw of a path (lstat) a moment ago, by the
    // path as it will be asked: resolving it needs no look of its own.
    std::unordered_map<std::string, struct stat, TextHash, std::equal_to<>> seenStatuses;
    const struct stat* StatusOf(const std::string& canonical) const;

private:
    CSearchPathMemo* m_outer;
};

// The folders of the sibling programs (HKEY_LOCAL_MACHINE "Software\ORVEX",
// one subkey per program with "ProgramPath" and "ProgramEXE"): with section
// and key the program's ini setting, else folder + subfolder, else the
// folder itself.
void CollectSiblingProgramFolders(std::vector<std::string>* out, const char* subfolder, const char* section,
                                  const char* key);
// The setting of a sibling program's ini (its program file with ".ini");
// false when the ini is missing or the value empty.
bool ReadSiblingProgramSetting(const char* programFile, const char* section, const char* key, char* out, int size);
// A path relative to the program folder, at most maxLength characters.
std::string GetProgramFilePathString(const char* name, int maxLength);
