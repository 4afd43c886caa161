// The import controller: the ordered table of import modules, the search for
// the module that reads a file, and the creation of readers.
#pragma once

#include "core/ServiceCall.h"
#include "import/ImportInterfaces.h"
#include "import/ReaderPool.h"
#include "platform/com/RefCounted.h"
#include "platform/mmio/Mmio.h"

#include <list>

// One table entry.
struct ImportModule {
    DWORD im_Flags = 0; // 0x1: disabled
    ImportPlugInInfo im_Info{};
    ReaderCreator im_Creator = nullptr;
    IZQVideoImportPlugIn* im_Instance = nullptr;
};
constexpr DWORD IMPORT_MODULE_DISABLED = 0x1;

// Controller flags.
constexpr DWORD IMPORT_CONTROLLER_GPU_OFF = 0x1;
constexpr DWORD IMPORT_CONTROLLER_GPU_FORCED = 0x2;

// FindModuleForFile modes and CreateReader flags.
constexpr DWORD FIND_MODULE_QUICK = 0x1;
constexpr DWORD FIND_MODULE_NEXT = 0x4;
constexpr DWORD CREATE_READER_WRAPPED = 0x2;
constexpr DWORD CREATE_READER_GPU = 0x4;

class iFileImportController {
public:
    virtual ~iFileImportController() = default;
    virtual HRESULT Initialize() = 0;
    virtual HRESULT Reserved2(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) = 0;
    virtual int FindModuleForFile(const char* path, GUID* classId, DWORD mode) = 0;
    virtual HRESULT GetModuleCount(int* count) = 0;
    virtual HRESULT CreateReader(GUID classId, IZQVideoImportPlugIn** reader, DWORD flags) = 0;
    virtual HRESULT GetModule(int index, IZQVideoImportPlugIn** module, DWORD reserved) = 0;
    virtual HRESULT GetModuleFlags(GUID classId, DWORD* flagWord, DWORD* capabilities) = 0;
    virtual HRESULT SetModuleFlags(GUID classId, DWORD flagWord) = 0;
    virtual HRESULT ClearModules() = 0;
    virtual HRESULT GetControllerFlags(DWORD* flags) = 0;
    virtual HRESULT SetControllerFlags(DWORD bits, BOOL on) = 0;
};

class CFileImportController final : public iFileImportController {
public:
    CFileImportController() = default;
    ~CFileImportController() override;

    HRESULT Initialize() override;
    HRESULT Reserved2(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) override { return E_NOTIMPL; }
    int FindModuleForFile(const char* path, GUID* classId, DWORD mode) override;
    HRESULT GetModuleCount(int* count) override;
    HRESULT CreateReader(GUID classId, IZQVideoImportPlugIn** reader, DWORD flags) override;
    HRESULT GetModule(int index, IZQVideoImportPlugIn** module, DWORD reserved) override;
    HRESULT GetModuleFlags(GUID classId, DWORD* flagWord, DWORD* capabilities) override;
    HRESULT SetModuleFlags(GUID classId, DWORD flagWord) override;
    HRESULT ClearModules() override;
    HRESULT GetControllerFlags(DWORD* flags) override;
    HRESULT SetControllerFlags(DWORD bits, BOOL on) override;

    // Appends an entry: asks the instance for its information (the entry
    // keeps the instance's reference). False when it has none, or for a
    // null instance (a module that could not be made leaves no entry).
    bool AddModule(IZQVideoImportPlugIn* instance, ReaderCreator creator);

    CVideoReaderPoolManager& Pool() { return m_pool; }

private:
    ImportModule* FindEntry(REFGUID classId);

    CVideoReaderPoolManager m_pool;
    std::list<ImportModule*> m_modules;
    DWORD m_flags = 0;
};

// ---- internal modules ------------------------------------------------------------

struct ImportModuleDescription {
    const char* name;
    GUID classId;
    DWORD capabilities;
    const char* excluded; // may be null
    const char* handled;  // may be null
};

// An internal module that only recognises a kind of file: of IZQVideoStream
// only CheckFile works.
class CImportModule final : public RefCounted<IZQVideoImportPlugIn, IZQVideoStream> {
public:
    using TestOpenNameBool = bool (*)(HMMIO file, const char* path);
    using TestOpenNameCode = int (*)(HMMIO file, const char* path);
    using TestOpenCode = int (*)(HMMIO file);
    using TestName = bool (*)(const char* path);

    CImportModule(const ImportModuleDescription& description, int typeCode);

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override;

    HRESULT CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode) override;
    HRESULT InitVideoStream(const char*, GUID, DWORD) override { return E_NOTIMPL; }
    HRESULT ExitVideoStream() override { return E_NOTIMPL; }
    HRESULT GetStreamInfo(VideoStreamInfo*) override { return E_NOTIMPL; }
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT EndFrameRead() override { return E_NOTIMPL; }
    HRESULT GetVideoFrame(DWORD, LONGLONG*, LONGLONG*, BITMAPINFOHEADER**, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetStreamTime(DWORD, DWORD, LONGLONG*) override { return E_NOTIMPL; }

    TestOpenNameBool m_testOpenNameBool = nullptr;
    TestOpenNameCode m_testOpenNameCode = nullptr;
    TestOpenCode m_testOpenCode = nullptr;
    TestName m_testName = nullptr;

private:
    ~CImportModule() override = default;

    ImportModuleDescription m_description;
    int m_typeCode;
};

// Class identifiers of the internal modules.
inline constexpr GUID CLSID_InternalProjectImport = {
    0x035144AF, 0xBFFC, 0x49F8, {0x9A, 0xB5, 0x9F, 0x42, 0xA0, 0xAC, 0x0D, 0x40}};
inline constexpr GUID CLSID_InternalAlbumImport = {
    0xA8479259, 0x802B, 0x4F91, {0x83, 0xF1, 0x4B, 0x4D, 0x1A, 0xE4, 0x5C, 0xCD}};
inline constexpr GUID CLSID_InternalRiffImport = {
    0xC943F92D, 0x1A2C, 0x4094, {0x8D, 0x6D, 0xAA, 0xB4, 0xC6, 0xAA, 0xB9, 0x2F}};
inline constexpr GUID CLSID_InternalOggImport = {
    0x86E51B68, 0x2078, 0x45B2, {0xB9, 0x43, 0xAC, 0x4E, 0x97, 0x35, 0x96, 0xE0}};
inline constexpr GUID CLSID_InternalMultiAudioImport = {
    0xD415EE99, 0x4ED3, 0x47EC, {0x82, 0xAA, 0x43, 0xFF, 0xE3, 0x2F, 0x4A, 0xC4}};
inline constexpr GUID CLSID_InternalVfxImport = {
    0xEA85D062, 0x7590, 0x400F, {0xBC, 0x5D, 0x7B, 0x47, 0x86, 0xBE, 0x69, 0xC9}};
inline constexpr GUID CLSID_InternalT3dImport = {
    0xE91599C5, 0x7BE5, 0x4E8E, {0x9C, 0xC0, 0x0D, 0x83, 0xCD, 0xFD, 0x74, 0x53}};
inline constexpr GUID CLSID_InternalM3dImport = {
    0x98CA90BE, 0x5C20, 0x417F, {0x94, 0xEE, 0x96, 0x8A, 0xF9, 0x2D, 0x66, 0x6B}};
inline constexpr GUID CLSID_InternalTtlImport = {
    0x7E940442, 0x81EE, 0x42F0, {0xA8, 0x19, 0xDD, 0xC5, 0x25, 0xC0, 0x44, 0x50}};
inline constexpr GUID CLSID_InternalTptImport = {
    0x61ADFE4C, 0x324C, 0x4C84, {0xB2, 0x55, 0xD4, 0x33, 0x4B, 0x45, 0x01, 0xB2}};
inline constexpr GUID CLSID_InternalMidiImport = {
    0x27C14538, 0x9325, 0x4418, {0xA9, 0xE3, 0x6D, 0xA9, 0xFD, 0x4C, 0xBE, 0x4A}};
inline constexpr GUID CLSID_InternalCddaImport = {
    0x09EE6918, 0x0541, 0x483D, {0xB2, 0xC6, 0xD1, 0xA9, 0x16, 0x15, 0x20, 0xB4}};
inline constexpr GUID CLSID_InternalBitmapImport = {
    0xCF5CF2A8, 0x340A, 0x400C, {0x9A, 0x25, 0x4F, 0x35, 0x92, 0x1F, 0xBB, 0xC1}};
inline constexpr GUID CLSID_InternalAiffImport = {
    0x86432BAF, 0x65BC, 0x469A, {0x82, 0x96, 0xF7, 0xC3, 0x67, 0x62, 0x69, 0xEB}};
inline constexpr GUID CLSID_InternalMediaDecoderImport = {
    0x0C67C614, 0xF689, 0x4B80, {0x8B, 0x20, 0xE9, 0x88, 0x95, 0x88, 0x8E, 0xE4}};
inline constexpr GUID CLSID_Mpeg2ReaderModule = {
    0x56D398DF, 0xF37D, 0x4D6D, {0x94, 0xCC, 0x8B, 0x3E, 0xA3, 0x6C, 0x3A, 0x39}};

constexpr int IMPORT_TYPE_MULTI_AUDIO = 53;

// ---- process-wide functions ---------------------------------------------------------

// Creates the controller at start-up (and calls Initialize); the instance
// stays until DestroyImportController.
iFileImportController* CreateImportController();
void DestroyImportController();
iFileImportController* GetImportController();

// The flags an audio or probe reader is created with: a wrapped reader, and
// a hardware-decoding one when another may be opened for the path (the
// video sources install that question; without it, never).
void SetHardwareReaderQuery(bool (*isReaderPossible)(const char* path));
DWORD AudioReaderCreationFlags(const char* path);

// The pool of the process-wide controller; null without one.
CVideoReaderPoolManager* GetReaderPool();

bool IsImportableFile(const char* path);
// The kind of a title file by its extension: 1 a title preset ".tpt", 2 a
// title effect ".tfx" or ".cfx", 0 anything else.
int GetTitleFileKind(const char* path);
// ".ttl" and ".rtf" title files hold plain rich text.
bool IsRichTextTitleFile(const char* path);
bool IsImportableFileEx(const char* path, DWORD requiredBits, DWORD excludedBits);
