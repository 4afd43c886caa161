// What a file is and how files derived from it are named: the import
// module's kind code of a file (CFileType), the questions about a project
// file name's extension and the derived, numbered and indexed names
// (CProjectFileName), and the filter the loader installs while it looks
// for video wave projects of one arrangement (CFindAviProjectFilter).
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;

class CFileType {
public:
    CFileType() = default;
    explicit CFileType(const char* path);
    virtual ~CFileType() = default;

    // options: two 32-bit words of which the second (flags) is read;
    // 0x10000 / 0x20000 there fix the surround flag off / on. Returns 0.
    int GetFromFile(const char* path, const DWORD* options);
    // The next import module that accepts the file after the one the last
    // query of the same path found; 0 leaves the object unchanged.
    int Requery(const char* path, GUID* info);
    bool IsInTypeSet() const;

    int32_t m_TypeCode = -1;
    GUID m_ModuleId{};
    int32_t m_Surround = 0;
};

bool IsTypeInSet(int32_t code);
bool IsType51(int32_t code); // a still picture
bool IsType45(int32_t code); // a file a module accepts without naming a kind (video)

// MakeDerivedPath kinds.
enum : int {
    FOLDER_OWN = 1,
    FOLDER_OWN2 = 2,
    FOLDER_GIVEN = 3,
    FOLDER_HD_WORK = 4,
    FOLDER_EXPORT = 5,
    FOLDER_PROGRAM = 6,
    FOLDER_SLIDES = 7,
    FOLDER_ALT_HD = 12,
    FOLDER_ALT_IMPORT = 13,
};
enum : int {
    NAME_WITH_EXTENSION = 3, // Clip.MPG -> Clip_mpg (a wave file keeps its title)
    NAME_WITH_EXTENSION_PATTERN = 4,
    NAME_BACKUP = 5,
    NAME_NUMBERED_BACKUP = 6,
    NAME_PLACE_HOLDER = 7,
};
enum : int {
    EXT_HDP = 2,
    EXT_AVD = 3,
    EXT_WAV = 4,
    EXT_TEMP = 5, // the last character replaced by '_'
};

class CProjectFileName {
public:
    CProjectFileName() = default;
    explicit CProjectFileName(const char* path);
    CProjectFileName(const char* folder, const char* name);
    virtual ~CProjectFileName() = default;

    virtual bool IsOnCdrom() const;
    virtual bool IsOnRemovableDrive() const;
    virtual bool IsEmpty() const;
    virtual bool IsFile() const;
    virtual bool HasExtension(const char* ext) const;
    virtual bool IsMovieFile(int mode) const;
    virtual bool IsMovieFileByContent() const;
    virtual bool IsDipFile() const;
    virtual bool IsLmsFile() const;
    virtual bool IsSisFile() const;
    virtual bool IsAlbumFile() const;
    virtual bool IsCtfFile() const;
    virtual bool IsProjectFile() const;
    virtual bool IsMidiFile() const;
    virtual bool IsSynFile() const;
    virtual bool IsVisFile() const;
    virtual bool IsHdpFile() const;
    virtual bool IsAvdFile() const;
    virtual bool IsH0File() const;
    virtual bool IsSampleDataFile() const;
    virtual bool IsTitleFile() const;
    virtual bool IsAfxFile() const;
    virtual bool Is3fxFile() const;
    virtual bool IsAudioEffectFile() const;
    virtual bool IsIfxFile() const;
    virtual bool Is3DTransitionFile() const;
    virtual bool IsVideoFxFile() const;
    virtual bool IsCfxFile() const;
    virtual bool IsEffectFile() const;
    virtual bool IsMediaFile() const;
    virtual bool IsWavFile() const;
    virtual bool IsOggFile() const;
    virtual bool IsAiffFile() const;
    virtual bool IsAviFile() const;
    virtual bool IsTakeFile() const;
    virtual bool IsInfFile() const;
    virtual bool IsTxtFile() const;
    virtual bool IsDiscProjectFile(int mode) const;
    virtual bool IsDiscProjectFileByContent() const;
    virtual bool IsAnyDiscProjectFile() const;

    void Clear();
    void SetPath(const char* path);
    void CapitalizeTitle();
    // folderPath: the folder for FOLDER_GIVEN. 1, or 0 (out untouched) when
    // the result would not fit in 260 characters.
    int MakeDerivedPath(char* out, const char* drive, int folderKind, int nameKind, int extensionKind,
                        const char* folderPath) const;
    int MakeFreeNumberedPath(char* out, int count) const;
    bool HasTempExtension() const;
    void MakeIndexedPath(char* out, int index, int count) const;
    void StripIndexSuffix();
    int GetIndexSuffix() const;
    bool IsMp4M2tsOrAacFile() const;

    const char* Path() const { return m_Path; }
    const char* Drive() const { return m_Drive; }
    const char* Directory() const { return m_Directory; }
    const char* Title() const { return m_Title; }
    const char* Extension() const { return m_Extension; }
    const char* FileName() const { return m_FileName; }
    const char* Folder() const { return m_Folder; }

private:
    char m_Path[MODEL_NAME_LEN] = {};
    char m_Drive[MODEL_NAME_LEN] = {};
    char m_Directory[MODEL_NAME_LEN] = {};
    char m_Title[MODEL_NAME_LEN] = {};
    char m_Extension[MODEL_NAME_LEN] = {};
    char m_FileName[MODEL_NAME_LEN] = {};
    char m_Folder[MODEL_NAME_LEN] = {};
};

// The process-wide filter of the loader's search for video wave projects.
class CFindAviProjectFilter {
public:
    static bool init(ProjektInfo* parent);
    static bool Accept(ProjektInfo* project);
    static void Release();
    static LONG UseCount();
};

// The folder of a MakeDerivedPath kind (4, 5, 6, 7, 12, 13); empty when
// unset. Settings come from the program's path settings.
void GetDerivedFolder(int folderKind, char* out, int size);
