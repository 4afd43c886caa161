/*
 * Keeps the ordered list of import modules, asks them which one claims a file and hands out their
 * readers. Initialize builds the list, and FindModuleForFile filters it by extension before
 * calling CheckFile, where the first claim wins. The class id it reports is the key for
 * CreateReader and the flag methods. One process-wide controller serves the free functions; it
 * exists between CreateImportController and DestroyImportController. IsImportableFileEx judges by
 * the modules' extension lists alone and opens no file.
 */
#include "import/ImportController.h"
#include "import/CdAudioTracks.h"
#include "import/StreamPlayer.h"

#include "import/AlbumFile.h"
#include "import/CompressedAudio.h"
#include "import/FileKinds.h"
#include "import/MediaFileReader.h"
#include "import/ReaderPool.h"
#include "import/OGGReader.h"
#include "import/WebStream.h"
#include "import/ZQVReader.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/ProgramState.h"
#include "pictures/PictureFiles.h"
#include "platform/mmio/RiffChunks.h"
#include "listeners/VideoServices.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

namespace {

iFileImportController* g_controller = nullptr;
// Null until SetHardwareReaderQuery is called, which counts as no hardware reader.
bool (*g_hardwareReaderPossible)(const char* path) = nullptr;

// Only a dot after the last slash or backslash counts: "a.b/Clip.Mp3" gives "MP3". Names without
// an extension give "TTT", because an empty string would be found in every list by InList.
std::string UpperExtension(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    const char* dot = std::strrchr(name, '.');
    std::string ext = dot && dot[1] ? dot + 1 : "ttt";
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Extensions are compared as substrings of the "|"-joined list.
bool InList(const char* list, const std::string& ext) { return list && std::strstr(list, ext.c_str()) != nullptr; }

bool HasOneOf(const char* path, std::initializer_list<const char*> extensions)
{
    for (const char* e : extensions)
        if (HasExtension(path, e))
            return true;
    return false;
}

// A standard MIDI file, or one wrapped in a RIFF form "RMID".
bool IsMidiFileHeader(HMMIO file, const char*)
{
    // The count read is checked along with the bytes: a plain MIDI file needs four of them, the
    // RIFF form all twelve.
    char head[12] = {};
    const LONG n = mmioRead(file, head, sizeof head);
    return (n >= 4 && std::memcmp(head, "MThd", 4) == 0) ||
           (n == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMID", 4) == 0);
}

// A CD track file: ".cda" holding a RIFF form "CDDA" with a readable "fmt "
// chunk (a damaged one is told).
int IdentifyCdTrackFile(HMMIO file, const char* path) { return IsCdaFile(file, path) ? IFK_CD_TRACK : 0; }

// The sound of media that the system's decoders read, for the extensions
// they are asked about. A file they cannot open as sound is left unclaimed,
// so that it is not taken here only to fail when it loads.
bool IsDirectShowFile(const char* path) { return IsDirectShowMediaFile(path) && HasDecodableSound(path); }

} // namespace

// ---- CImportModule -----------------------------------------------------------------

CImportModule::CImportModule(const ImportModuleDescription& description, int typeCode)
    : m_description(description), m_typeCode(typeCode)
{
}

// IUnknown and the plug-in interface share one pointer, while the stream interface may have its
// own. The caller owes a Release for each pointer received.
HRESULT CImportModule::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQVideoImportPlugIn))
        *object = static_cast<IZQVideoImportPlugIn*>(this);
    else if (IsEqualIID(iid, IID_IZQVideoStream))
        *object = static_cast<IZQVideoStream*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// The caller releases the strings in info with FreeImportPlugInInfoStrings, as ClearModules and
// IsImportableFileEx do.
HRESULT CImportModule::GetPlugInInfo(ImportPlugInInfo* info)
{
    if (!info)
        return E_POINTER;
    FillImportPlugInInfo(info, m_description.handled, m_description.excluded, m_description.name);
    info->ipi_ClassId = m_description.classId;
    info->ipi_Capabilities = m_description.capabilities;
    return S_OK;
}

// Runs one test, chosen by which callback is set: a name test comes first and needs no open file,
// then the tests on an open file. Yes-or-no tests report the module's fixed type code, the others
// their own. S_FALSE means the file is not claimed.
HRESULT CImportModule::CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode)
{
    if (reserved)
        *reserved = 0;
    DWORD code = 0;
    HRESULT result = S_FALSE;
    if (m_testName) {
        if (m_testName(fileName)) {
            result = S_OK;
            code = DWORD(m_typeCode);
        }
    } else {
        // When the file cannot be opened, typeCode is left unwritten, so callers should set it to
        // zero beforehand.
        HMMIO file = fileName ? OpenFile(fileName, MMIO_READ, false) : nullptr;
        if (!file)
            return S_FALSE;
        if (m_testOpenNameBool) {
            if (m_testOpenNameBool(file, fileName)) {
                result = S_OK;
                code = DWORD(m_typeCode);
            }
        } else {
            // Zero from the test means not recognised; a module without any test claims nothing.
            int c = m_testOpenCode ? m_testOpenCode(file) : m_testOpenNameCode ? m_testOpenNameCode(file, fileName) : 0;
            if (c != 0) {
                result = S_OK;
                code = DWORD(c);
            }
        }
        CloseFile(file);
    }
    if (typeCode)
        *typeCode = code;
    return result;
}

// ---- the controller ------------------------------------------------------------------

CFileImportController::~CFileImportController() { ClearModules(); }

// Takes over the caller's reference: it is released here on failure and by ClearModules otherwise.
// A null instance is refused, so a module that could not be created is simply left out.
bool CFileImportController::AddModule(IZQVideoImportPlugIn* instance, ReaderCreator creator)
{
    if (!instance)
        return false;
    auto* entry = new (std::nothrow) ImportModule;
    if (!entry || FAILED(instance->GetPlugInInfo(&entry->im_Info))) {
        delete entry;
        instance->Release();
        return false;
    }
    entry->im_Creator = creator;
    entry->im_Instance = instance;
    m_modules.push_back(entry);
    return true;
}

// Setup installs the module's test callback. Out of memory gives null, which AddModule turns away.
static IZQVideoImportPlugIn* MakeModule(const ImportModuleDescription& d, int typeCode, void (*setup)(CImportModule*))
{
    auto* module = new (std::nothrow) CImportModule(d, typeCode);
    if (module)
        setup(module);
    return module;
}

// Order matters because the first module to claim a file gets it: moving an entry can change who
// opens a format. A module that fails to register does not stop the others, and the result is S_OK
// either way.
HRESULT CFileImportController::Initialize()
{
    // The internal modules and video readers in their fixed order. The
    // video-effect and 3D transition tests come from the video plug-in host
    // above.
    AddModule(MakeModule({"Internal Project Import", CLSID_InternalProjectImport, 6, "AVI|BMP", nullptr}, 0,
                         [](CImportModule* m) { m->m_testOpenNameCode = IdentifyProjectFile; }),
              nullptr);
    // A type code of 0 goes with tests that return their own code; modules with yes-or-no tests
    // need a real one here.
    AddModule(MakeModule({"Internal ALB/ZAV Import", CLSID_InternalAlbumImport, 5, nullptr, "ALB|ZAV"}, 0,
                         [](CImportModule* m) { m->m_testOpenNameCode = CheckAlbumFileType; }),
              nullptr);
    // The last string lists the handled extensions and the one before it the excluded ones. WAV
    // also appears in the multi-audio list, but this module is asked first.
    AddModule(MakeModule({"Internal RIFF Import", CLSID_InternalRiffImport, 14, "AVI|BMP", "WAV"}, 0,
                         [](CImportModule* m) { m->m_testOpenNameCode = IdentifyWaveFile; }),
              nullptr);
    AddModule(
        MakeModule({"Internal OGG Import", CLSID_InternalOggImport, 13, nullptr, "OGG"}, OGG_FILE_KIND,
                   [](CImportModule* m) { m->m_testName = [](const char* path) { return IsOggFileName(path) != 0; }; }),
        nullptr);
    AddModule(MakeModule({"Internal VFX Import", CLSID_InternalVfxImport, 5, nullptr, "VFX|VXX"}, IFK_VIDEO_EFFECT,
                         [](CImportModule* m) {
                             m->m_testName = [](const char* path) { return GetVideoServices().IsVfxPluginFile(path); };
                         }),
              nullptr);
    AddModule(MakeModule({"Internal M3D Import", CLSID_InternalM3dImport, 4, nullptr, nullptr}, IFK_3D_OBJECT,
                         [](CImportModule* m) {
                             m->m_testName = [](const char* path) { return HasOneOf(path, {".M3D", ".S3D"}); };
                         }),
              nullptr);
    AddModule(MakeModule({"Internal T3D Import", CLSID_InternalT3dImport, 4, nullptr, nullptr}, IFK_3D_TITLE,
                         [](CImportModule* m) {
                             m->m_testName = [](const char* path) { return GetVideoServices().IsT3DFile(path); };
                         }),
              nullptr);
    // Gets a WAV file in a search from the start only after IdentifyWaveFile has declined it.
    AddModule(MakeModule({"Internal Multi-Audio Import", CLSID_InternalMultiAudioImport, 14, nullptr,
                          "MP3|MPG|MPA|M1A|M2A|WAV"},
                         IMPORT_TYPE_MULTI_AUDIO,
                         [](CImportModule* m) { m->m_testOpenNameBool = IdentifyMultiAudioFile; }),
              nullptr);
    AddModule(CreateMpeg2ReaderModule(), CreateMpegReaderModule);
    // The function is called once for the shared instance that tests files and is also stored as
    // the creator for wrapped readers.
    AddModule(CreateX3dReaderModule(), CreateX3dReaderModule);
    AddModule(CreateZqvReader(), CreateZqvReader);
    AddModule(CreateWebStreamPlugIn(), CreateWebStreamPlugIn);
    AddModule(MakeModule({"Internal TTL Import", CLSID_InternalTtlImport, 4, nullptr, nullptr}, IFK_TITLE,
                         [](CImportModule* m) { m->m_testName = IsRichTextTitleFile; }),
              nullptr);
    AddModule(MakeModule({"Internal TPT Import", CLSID_InternalTptImport, 4, nullptr, nullptr}, IFK_TITLE_EFFECT,
                         [](CImportModule* m) {
                             m->m_testName = [](const char* path) { return GetTitleFileKind(path) != 0; };
                         }),
              nullptr);
    AddModule(MakeModule({"Internal MIDI Import", CLSID_InternalMidiImport, 5, nullptr, "MID|MIDI"}, IFK_MIDI,
                         [](CImportModule* m) { m->m_testOpenNameBool = IsMidiFileHeader; }),
              nullptr);
    AddModule(CreateAviReaderModule(), CreateAviReaderModule);
    AddModule(CreateAviStreamReader(), CreateAviStreamReader);
    AddModule(MakeModule({"Internal CDDA Import", CLSID_InternalCddaImport, 45, nullptr, "CDA"}, IFK_CD_TRACK,
                         [](CImportModule* m) { m->m_testOpenNameCode = IdentifyCdTrackFile; }),
              nullptr);
    // CheckFile opens the file before this test, so one that cannot be opened is not claimed even
    // though the test looks only at the path.
    AddModule(MakeModule({"Internal Bitmap Import", CLSID_InternalBitmapImport, 7,
                          "AVI|WMV|ASF|MOV|MPG|M2V|MPEG|M1V|M1A|M2A|QT|MP3|OGG|VOB|WMA",
                          "BMP|GIF|DIB|RLE|JPE|JFIF|JPG|JPEG|ZQB|PCX|PNG|PPM|PGM|PSD|RAS|SUN|PDP|TGA|TIF|TIFF|PCD|"},
                         IFK_PICTURE,
                         [](CImportModule* m) {
                             m->m_testOpenNameBool = [](HMMIO, const char* path) { return IsPictureFileType(path); };
                         }),
              nullptr);
    AddModule(CreateWmSyncReaderModule(), CreateWmSyncReaderModule);
    AddModule(CreateAviDSStream(), CreateAviDSStream);
    AddModule(CreateQtmReaderModule(), CreateQtmReaderModule);
    AddModule(MakeModule({"Internal Aiff Import", CLSID_InternalAiffImport, 13, nullptr, "AIFF|AIF|AIFC"}, IFK_AIFF,
                         [](CImportModule* m) {
                             m->m_testName = [](const char* path) { return HasOneOf(path, {".aif", ".aiff"}); };
                         }),
              nullptr);
    // Stands last, so a search from the start reaches it only with files that the modules above
    // left unclaimed.
    AddModule(MakeModule({"Internal DirectShow Import", CLSID_InternalMediaDecoderImport, 13, nullptr,
                          DIRECTSHOW_AUDIO_EXTENSIONS},
                         IFK_AIFF, [](CImportModule* m) { m->m_testName = IsDirectShowFile; }),
              nullptr);
    return S_OK;
}

// Returns -3 for a null path or missing file, -2 for an empty one, 0 when nobody claims it, and
// otherwise the type code. classId is written only on a claim. With FIND_MODULE_NEXT it is also
// the input, so passing it back continues the search.
int CFileImportController::FindModuleForFile(const char* path, GUID* classId, DWORD mode)
{
    if (!path || !FileExists(path))
        return -3;
    if (GetFileSize64(path) == 0)
        return -2;
    std::string ext = UpperExtension(path);
    auto it = m_modules.begin();
    // Continues behind the module named by classId: with A, B, C and B given, only C is asked. A
    // null or unknown class, or the last module, ends the search with 0.
    if (mode & FIND_MODULE_NEXT) {
        it = m_modules.end();
        if (classId) {
            for (auto e = m_modules.begin(); e != m_modules.end(); ++e) {
                if (IsEqualGUID((*e)->im_Info.ipi_ClassId, *classId)) {
                    it = std::next(e);
                    break;
                }
            }
        }
        if (it == m_modules.end())
            return 0;
    }
    for (; it != m_modules.end(); ++it) {
        ImportModule* m = *it;
        if (!m->im_Info.ipi_Size || !m->im_Instance || (m->im_Flags & IMPORT_MODULE_DISABLED))
            continue;
        DWORD caps = m->im_Info.ipi_Capabilities;
        const char* handled = m->im_Info.ipi_HandledExtensions;
        const char* excluded = m->im_Info.ipi_ExcludedExtensions;
        // InList finds parts of entries too, so "JP" passes for "JPG". The list only narrows the
        // choice; outside quick mode CheckFile still decides.
        bool candidate = (caps & IPI_CAP_HANDLED_LIST) && InList(handled, ext);
        if (!candidate && !(mode & FIND_MODULE_QUICK)) {
            // Open to any extension outside the excluded list, also without
            // one: the multi-audio module (capabilities 14, a handled list
            // only) reads MP3 and compressed WAV files through this rule.
            if ((caps & IPI_CAP_NOT_EXCLUDED) && !InList(excluded, ext))
                candidate = true;
            else if (!handled && !excluded)
                candidate = true;
        }
        if (!candidate)
            continue;
        IZQVideoStream* stream = nullptr;
        if (FAILED(m->im_Instance->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) || !stream)
            continue;
        int code = 0;
        // In quick mode a module without IPI_CAP_TEST_CONTENT is taken on its extension alone and
        // reported as 45.
        if ((mode & FIND_MODULE_QUICK) && (!(caps & IPI_CAP_TEST_CONTENT) || !FileExists(path))) {
            code = 45;
        } else {
            DWORD reserved = 0, typeCode = 0;
            HRESULT r = stream->CheckFile(path, &reserved, &typeCode);
            // Compared with S_OK because S_FALSE is also a success code and means no claim. A
            // claim without a type code becomes 45, so it cannot be mistaken for "none" below.
            if (r == S_OK)
                code = typeCode ? int(typeCode) : 45;
        }
        // Balances the QueryInterface above, whether or not the file was claimed.
        stream->Release();
        if (code != 0) {
            if (classId)
                *classId = m->im_Info.ipi_ClassId;
            return code;
        }
    }
    return 0;
}

HRESULT CFileImportController::GetModuleCount(int* count)
{
    if (!count)
        return E_POINTER;
    *count = static_cast<int>(m_modules.size());
    return S_OK;
}

// Returns the first entry with the class, so a second one under the same id would be out of reach.
ImportModule* CFileImportController::FindEntry(REFGUID classId)
{
    for (ImportModule* m : m_modules)
        if (IsEqualGUID(m->im_Info.ipi_ClassId, classId))
            return m;
    return nullptr;
}

// Without CREATE_READER_WRAPPED the caller borrows the module's own instance and must not release
// it. With the flag, the stored creator is used through CreatePooledReader. An unknown class gives
// E_FAIL and a null reader.
HRESULT CFileImportController::CreateReader(GUID classId, IZQVideoImportPlugIn** reader, DWORD flags)
{
    if (!reader)
        return E_POINTER;
    *reader = nullptr;
    ImportModule* m = FindEntry(classId);
    if (!m)
        return E_FAIL;
    if (!(flags & CREATE_READER_WRAPPED)) {
        *reader = m->im_Instance; // shared, not referenced again
        return S_OK;
    }
    // The pool is used only for pooled modules, outside time-shift recording and while the program
    // state permits it. Otherwise the reader is made without pool, flags or class id.
    const bool timeShift = SampleBase && SampleBase->sb_nVideoRecorderState == VRS_RECORD_TIMESHIFT;
    if (IsPooledModule(classId, nullptr) && !timeShift && !(GetProgramStateWord() & PROGRAM_STATE_NO_READER_POOL))
        *reader = CreatePooledReader(m->im_Creator, &m_pool, flags, classId);
    else
        *reader = CreatePooledReader(m->im_Creator, nullptr, 0, GUID_NULL);
    return S_OK;
}

// Lends the pointer without adding a reference; it is valid until ClearModules. Indexes follow the
// order of registration.
HRESULT CFileImportController::GetModule(int index, IZQVideoImportPlugIn** module, DWORD)
{
    if (!module)
        return E_POINTER;
    if (index < 0 || index >= int(m_modules.size()))
        return E_FAIL;
    auto it = m_modules.begin();
    std::advance(it, index);
    *module = (*it)->im_Instance;
    return S_OK;
}

// Either output may be null when the caller wants only the other.
HRESULT CFileImportController::GetModuleFlags(GUID classId, DWORD* flagWord, DWORD* capabilities)
{
    ImportModule* m = FindEntry(classId);
    if (!m)
        return E_FAIL;
    if (flagWord)
        *flagWord = m->im_Flags;
    if (capabilities)
        *capabilities = m->im_Info.ipi_Capabilities;
    return S_OK;
}

// Replaces the whole flag word. To change only IMPORT_MODULE_DISABLED, read the current flags
// first and keep the other bits; the next search takes the new value into account.
HRESULT CFileImportController::SetModuleFlags(GUID classId, DWORD flagWord)
{
    ImportModule* m = FindEntry(classId);
    if (!m)
        return E_FAIL;
    m->im_Flags = flagWord;
    return S_OK;
}

// Each entry leaves the list before its module is released. Instances borrowed from CreateReader
// or GetModule must no longer be used afterwards. A second call finds an empty list and does
// nothing.
HRESULT CFileImportController::ClearModules()
{
    while (!m_modules.empty()) {
        ImportModule* m = m_modules.front();
        m_modules.pop_front();
        if (m->im_Instance)
            m->im_Instance->Release();
        FreeImportPlugInInfoStrings(&m->im_Info);
        delete m;
    }
    return S_OK;
}

HRESULT CFileImportController::GetControllerFlags(DWORD* flags)
{
    if (!flags)
        return E_POINTER;
    *flags = m_flags;
    return S_OK;
}

// Touches only the given bits: with flags 5, switching off 4 leaves 1.
HRESULT CFileImportController::SetControllerFlags(DWORD bits, BOOL on)
{
    if (on)
        m_flags |= bits;
    else
        m_flags &= ~bits;
    return S_OK;
}

// ---- process-wide ----------------------------------------------------------------------

CVideoReaderPoolManager* GetReaderPool()
{
    // The cast also yields null before the controller exists, so callers must expect a null pool.
    auto* controller = dynamic_cast<CFileImportController*>(g_controller);
    return controller ? &controller->Pool() : nullptr;
}

// Repeated calls return the same controller. After a failed allocation the next call tries again.
iFileImportController* CreateImportController()
{
    if (g_controller)
        return g_controller;
    auto* controller = new (std::nothrow) CFileImportController;
    if (!controller)
        return nullptr;
    // Published before Initialize, so GetImportController already answers while the modules are
    // being created.
    g_controller = controller;
    controller->Initialize();
    return controller;
}

void DestroyImportController()
{
    if (!g_controller)
        return;
    // Modules are released while g_controller is still set; the destructor then finds an empty
    // list.
    g_controller->ClearModules();
    delete g_controller;
    g_controller = nullptr;
}

iFileImportController* GetImportController() { return g_controller; }

// Passes over modules with capability bit 0x4. Every module Initialize builds through MakeModule
// carries it (4, 5, 6, 7, 13, 14 and 45 all contain it), so only the lists of the separately
// created readers can match.
bool IsImportableFile(const char* path) { return IsImportableFileEx(path, 0, 0x4); }

// Gives 1 for .tpt, 2 for .tfx and .cfx and 0 for the rest; the TPT module claims any nonzero
// kind.
int GetTitleFileKind(const char* path)
{
    if (HasExtension(path, ".tpt"))
        return 1;
    return HasOneOf(path, {".tfx", ".cfx"}) ? 2 : 0;
}

bool IsRichTextTitleFile(const char* path) { return HasOneOf(path, {".ttl", ".rtf"}); }

// The file need not exist. One shared bit satisfies requiredBits and 0 requires nothing, while a
// single shared bit in excludedBits rules a module out. Unlike the search by file, a name without
// an extension is refused and the modules' disabled flag is not consulted.
bool IsImportableFileEx(const char* path, DWORD requiredBits, DWORD excludedBits)
{
    if (!g_controller || !path)
        return false;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    const char* dot = std::strrchr(name, '.');
    if (!dot || !dot[1])
        return false;
    std::string ext = dot + 1;
    int count = 0;
    g_controller->GetModuleCount(&count);
    for (int i = 0; i < count; ++i) {
        IZQVideoImportPlugIn* module = nullptr;
        if (FAILED(g_controller->GetModule(i, &module, 0)) || !module)
            continue;
        ImportPlugInInfo info{};
        if (FAILED(module->GetPlugInInfo(&info)))
            continue;
        // Skipped modules still run on to the release of the info strings below.
        bool skip = !info.ipi_HandledExtensions || std::strlen(info.ipi_HandledExtensions) <= 1 ||
                    (requiredBits && !(info.ipi_Capabilities & requiredBits)) || (info.ipi_Capabilities & excludedBits);
        bool match = false;
        if (!skip) {
            std::string list = info.ipi_HandledExtensions;
            size_t start = 0;
            while (start <= list.size() && !match) {
                size_t bar = list.find('|', start);
                std::string item = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                // Compares only as many characters as the entry has, ignoring case: "jpeg" matches
                // "JPE", but "mp" does not match "MP3". Empty entries, such as the one after the
                // bitmap list's closing bar, are passed over because a comparison of zero
                // characters would match everything.
                if (!item.empty() && strncasecmp(ext.c_str(), item.c_str(), item.size()) == 0)
                    match = true;
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
        }
        // Has to come before the return on a match, since each pass owns its own copy of the info.
        FreeImportPlugInInfoStrings(&info);
        if (match)
            return true;
    }
    return false;
}

void SetHardwareReaderQuery(bool (*isReaderPossible)(const char* path)) { g_hardwareReaderPossible = isReaderPossible; }

// CREATE_READER_GPU is added only when a query is registered, a path is given and the query says
// yes; CREATE_READER_WRAPPED is set in any case, so CreateReader does not lend out the shared
// instance.
DWORD AudioReaderCreationFlags(const char* path)
{
    const bool hardware = g_hardwareReaderPossible && path && g_hardwareReaderPossible(path);
    return CREATE_READER_WRAPPED | (hardware ? CREATE_READER_GPU : 0);
}
