/*
 * Builds and maintains the list of batch export items, turning an input file, open project or
 * object into a stored job with an encoder and a target path. AddInput checks the input, attaches
 * a caller's project or creates a placeholder, and asks GetEncoderInfo for the extension that
 * completes the target name. A disc project fans out through AddDiscProjectMovies, which calls
 * AddInput again for the listed movies that pass its filter. Items are found by id, and m_lLastId
 * and m_nConfigs must be kept in step with m_Configs. Placeholder projects carry
 * PI_FLAG_BATCH_OWNED, and FreeItemProject uses that flag to decide what to delete.
 */
#include "export/BatchExporter.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "export/ExportInterfaces.h"
#include "export/ExportTypeSwitch.h"
#include "import/ImportFileFilters.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "video/ObjectGeometry.h"
#include "core/SettingsServices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kBatchWriterFlag = 0x1000000;
constexpr uint64_t kBatchJobFlags = JOB_SILENT | (1ull << 39) | (1ull << 42) | (1ull << 43) | (1ull << 44);

std::string ExportFolderFor(ProjektInfo*)
{
    char folder[MAX_PATH] = {};
    if (!GetSettingsServices().GetPathSetting("ExportDirectory", "", folder, int(sizeof folder)))
        return {};
    return folder;
}

// The extension of the path's last component, with its dot ("" without).
std::string ExtensionOf(const char* path)
{
    // Searching the bare file name keeps a dot in a folder from counting: "a.b\clip" yields "",
    // while "clip.tar.gz" yields ".gz".
    const std::string name = GetFileNameString(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The extension is given without its dot, which is added here, so "clip.avi" with "mp4" becomes
// "clip.mp4". A null or empty extension leaves the path with none.
std::string ReplaceExtension(const char* path, const char* extension)
{
    std::string out = PathWithoutExtension(path);
    if (extension && extension[0])
        out += std::string(".") + extension;
    return out;
}

void CopyText(char* out, const char* text, size_t size) { StrCopySafe(out, text ? text : "", size); }

// The project's video format: frame size, aspect ratio and frame rate (the
// frame rate only when one is given).
void SetProjectVideoFormat(ProjektInfo* project, int32_t width, int32_t height, double aspect, double frameRate)
{
    project->pi_Res[0] = width;
    project->pi_Res[1] = height;
    // Zero or negative means "not known", so the project keeps the aspect ratio it already has.
    // Width and height have no such guard and are always overwritten.
    if (aspect > 0)
        project->pi_AspectRatio = aspect;
    if (frameRate > 0)
        project->pi_FrameRate = frameRate;
}

// QueryInterface adds a reference, so the caller must Release a non-null result. Null covers both
// a missing exporter and one without this interface.
IZQStatus* StatusOf(IZQVideoExport* exporter)
{
    IZQStatus* status = nullptr;
    if (!exporter || FAILED(exporter->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))))
        return nullptr;
    return status;
}

} // namespace

SBatchConfig::SBatchConfig() { bc_Job.Clear(); }

// The unique_ptr member rules out a default copy, so the disc movie is cloned and each item has
// its own. A field added to the class must also be added here, or copies silently lose it;
// AddInput stores its items through this copy.
SBatchConfig::SBatchConfig(const SBatchConfig& other)
    : bc_lId(other.bc_lId), bc_lType(other.bc_lType), bc_bIsProject(other.bc_bIsProject),
      bc_lObjectIndex(other.bc_lObjectIndex),
      bc_pDiscMovie(other.bc_pDiscMovie ? std::make_unique<VipInformation>(*other.bc_pDiscMovie) : nullptr),
      bc_Encoder(other.bc_Encoder), bc_lForceFrameRate(other.bc_lForceFrameRate), bc_lForceWidth(other.bc_lForceWidth),
      bc_lForceHeight(other.bc_lForceHeight), bc_lForceAspectX(other.bc_lForceAspectX),
      bc_lForceAspectY(other.bc_lForceAspectY), bc_ulForceInterlace(other.bc_ulForceInterlace),
      bc_hrResult(other.bc_hrResult)
{
    std::memcpy(bc_szInput, other.bc_szInput, sizeof bc_szInput);
    std::memcpy(bc_szDiscProject, other.bc_szDiscProject, sizeof bc_szDiscProject);
    bc_Job.CopyFrom(other.bc_Job);
    std::memcpy(bc_szEncoderInfo, other.bc_szEncoderInfo, sizeof bc_szEncoderInfo);
    std::memcpy(bc_szTargetExtension, other.bc_szTargetExtension, sizeof bc_szTargetExtension);
}

// The project isn't released here. Temporary items in AddInput and DuplicateConfig go out of scope
// while the stored copy still uses the same project, so deletion is left to FreeItemProject.
SBatchConfig::~SBatchConfig() = default;

bool IsBatchInputFile(const char* path)
{
    std::string extension = path ? ExtensionOf(path) : std::string();
    // Rejects a missing extension and a lone ".", which would otherwise be searched for as almost
    // empty text.
    if (extension.size() < 2)
        return false;
    std::string filter = BuildImportFileFilter(FILTER_MOVIES_AND_PROJECTS);
    // Both sides are upper-cased so that the match ignores case. The lambda takes unsigned char
    // because toupper is undefined for negative char values.
    for (std::string* text : {&extension, &filter})
        std::transform(text->begin(), text->end(), text->begin(), [](unsigned char c) { return std::toupper(c); });
    // The whole extension, not the start of a longer one (".MP" is not ".MP4").
    for (size_t at = filter.find(extension, 1); at != std::string::npos; at = filter.find(extension, at + 1)) {
        const size_t end = at + extension.size();
        if (end == filter.size() || filter[end] == ';' || filter[end] == '|')
            return true;
    }
    return false;
}

ProjektInfo* CreateBatchPlaceholderProject(const char* path)
{
    if (!path || !SampleBase)
        return nullptr;
    const std::string title = NameWithoutExtension(GetFileNameString(path));
    // Works on a copy, so the shared defaults in GlobalNewProjekt stay unchanged.
    NewProjektParams params = GlobalNewProjekt;
    params.nsp_FileName[0] = 0;
    params.npp_Kind = PROJEKT_KIND_VIP;
    // Points into the local title string, which therefore has to outlive the CreateProjekt call.
    params.npp_Name = title.c_str();
    params.npp_Folder = SampleBase->ssb_PlayListDirectory;
    ProjektInfo* project = CreateProjekt(&params, 0);
    // The mark tells FreeItemProject to delete this project and DuplicateConfig to create a fresh
    // one instead of sharing it.
    if (project)
        project->pi_Flags |= PI_FLAG_BATCH_OWNED;
    return project;
}

// Takes the format from the given disc movie entry, or else from the header of the file itself. An
// unreadable header isn't an error: the placeholder is returned with the settings it was created
// with.
ProjektInfo* CreateMoviePlaceholder(const VipInformation* source, const char* path)
{
    if (!path || !HasExtension(path, ".MVM"))
        return nullptr;
    ProjektInfo* project = CreateBatchPlaceholderProject(path);
    if (!project)
        return nullptr;
    FileProjectInfo header{};
    if (source)
        header = source->header;
    else if (!ReadFileProjectInfoQuick(path, &header))
        return project;
    SetProjectVideoFormat(project, header.width, header.height, header.aspectRatio, header.frameRate);
    if (header.sampleRate > 0)
        project->pi_Periods = header.sampleRate;
    return project;
}

CBatchExporter::CBatchExporter() { CEncoders::Instance()->Fill(); }

CBatchExporter::~CBatchExporter()
{
    for (SBatchConfig& item : m_Configs)
        FreeItemProject(item);
}

void CBatchExporter::FreeItemProject(SBatchConfig& item)
{
    item.bc_pDiscMovie.reset();
    // A reference to the job's own pointer, so clearing it below also clears the job and a second
    // call finds nothing to delete. Projects without the flag belong to someone else and are left
    // alone.
    ProjektInfo*& project = item.bc_Job.ep_pProject;
    if (project && (project->pi_Flags & PI_FLAG_BATCH_OWNED)) {
        DeleteProjekt(project);
        project = nullptr;
    }
}

// S_OK means the item was stored. The result 1 also passes SUCCEEDED, but means this call stored
// no item of its own: the project had no objects, no placeholder was made for a movie, or the
// input was a disc project whose movies were handed on.
HRESULT CBatchExporter::AddInput(int32_t type, const char* input, const char* discProject, const char* movieFilter,
                                 const VipInformation* source, int32_t exportType, ProjektInfo* project,
                                 int32_t objectIndex, int32_t* newId)
{
    if (type == BATCH_FILE && !IsBatchInputFile(input))
        return E_FAIL;
    if (exportType < 0)
        exportType = BATCH_DEFAULT_EXPORT_TYPE;
    const SEncoder* entry = CEncoders::Instance()->FindEncoder(exportType);
    if (!entry)
        return E_FAIL;

    SBatchConfig item;
    // The id is only provisional here; m_lLastId advances further down, once the input has been
    // accepted.
    item.bc_lId = m_lLastId + 1;
    item.bc_lType = type;
    CopyText(item.bc_szInput, input, sizeof item.bc_szInput);
    item.bc_Encoder.CopyIdentity(entry);
    ExportParams& job = item.bc_Job;

    HRESULT result = S_OK;
    bool taken = false;
    if (project) {
        job.ep_pProject = project;
        item.bc_lObjectIndex = objectIndex;
        taken = CountObjects(project) > 0;
    } else if (type == BATCH_FILE) {
        const std::string extension = ExtensionOf(input);
        if (extension == ".MVM") {
            item.bc_bIsProject = 1;
            if (source)
                CopyText(item.bc_szDiscProject, discProject, sizeof item.bc_szDiscProject);
            job.ep_pProject = CreateMoviePlaceholder(source, input);
            taken = job.ep_pProject != nullptr;
            if (taken && source)
                item.bc_pDiscMovie = std::make_unique<VipInformation>(*source);
        } else if (extension == ".MFI") {
            // Set first so that the caller sees -1 if no movie gets added. Otherwise the nested
            // AddInput calls overwrite it, and the id of the last one remains.
            if (newId)
                *newId = -1;
            (void)AddDiscProjectMovies(input, movieFilter, exportType, newId);
            return 1;
        } else {
            job.ep_pProject = CreateBatchPlaceholderProject(input);
            result = job.ep_pProject ? S_OK : E_FAIL;
            taken = true;
        }
    }

    job.ep_ulWriterFlags |= kBatchWriterFlag;
    job.ep_ullFlags = (job.ep_ullFlags & ~JOB_WANT_STATUS) | kBatchJobFlags;
    job.ep_ulBatchFlags |= 4 | 8;
    // The target starts as the export folder plus the input's own file name, for example
    // "clip.avi". The extension is exchanged below, once the encoder's is known.
    const std::string target = JoinPathString(ExportFolderFor(job.ep_pProject).c_str(),
                                              GetFileNameString(input).c_str());
    job.SetFileName(target.c_str());
    job.ep_lRangeMode = type == BATCH_OBJECT_OF_MOVIE ? EXPORT_RANGE_MARKERS : EXPORT_RANGE_WHOLE;

    if (!taken)
        return 1;
    (void)GetEncoderInfo(&item, item.bc_szEncoderInfo, item.bc_szTargetExtension);
    job.SetFileName(ReplaceExtension(job.ep_szFileName, item.bc_szTargetExtension).c_str());
    ++m_lLastId;
    if (newId)
        *newId = m_lLastId;
    if (result == S_OK) {
        m_Configs.push_back(item);
        ++m_nConfigs;
    }
    return result;
}

HRESULT CBatchExporter::AddDiscProjectMovies(const char* discProject, const char* movieFilter, int32_t exportType,
                                             int32_t* newId)
{
    std::vector<VipInformation> movies;
    ListDiscProjectMovies(discProject, &movies, DISC_LIST_MOVIES);
    const bool filtered = movieFilter && movieFilter[0];
    // Stays E_FAIL if the list is empty or the filter matches nothing. Otherwise the result of the
    // last matching movie is returned, and earlier results are dropped.
    HRESULT result = E_FAIL;
    for (const VipInformation& movie : movies) {
        if (filtered && std::strcmp(movie.header.fileName, movieFilter) != 0)
            continue;
        result = AddInput(BATCH_FILE, movie.header.fileName, discProject, nullptr, &movie, exportType, nullptr, -1,
                          newId);
    }
    return result;
}

HRESULT CBatchExporter::DuplicateConfig(int32_t id, int32_t* newId)
{
    SBatchConfig* original = FindConfig(id);
    if (!original)
        return E_FAIL;
    SBatchConfig copy(*original);
    ProjektInfo* project = original->bc_Job.ep_pProject;
    // A placeholder is deleted together with its item, so the copy needs one of its own; sharing
    // it would delete the same project twice. A project owned elsewhere can be shared.
    if (project && (project->pi_Flags & PI_FLAG_BATCH_OWNED)) {
        copy.bc_Job.ep_pProject = CreateBatchPlaceholderProject(copy.bc_szInput);
        if (!copy.bc_Job.ep_pProject)
            return E_FAIL;
    }
    copy.bc_lId = ++m_lLastId;
    if (newId)
        *newId = copy.bc_lId;
    m_Configs.push_back(copy);
    ++m_nConfigs;
    return S_OK;
}

HRESULT CBatchExporter::RemoveConfig(int32_t id)
{
    auto found = std::find_if(m_Configs.rbegin(), m_Configs.rend(),
                              [id](const SBatchConfig& item) { return item.bc_lId == id; });
    if (found == m_Configs.rend())
        return E_FAIL;
    FreeItemProject(*found);
    // Converts the reverse iterator to a forward one for the same element. base() points one past
    // it, hence the step: with three items and a match at index 1, found.base() is index 2 and
    // next(found).base() is index 1.
    m_Configs.erase(std::next(found).base());
    --m_nConfigs;
    return S_OK;
}

int32_t CBatchExporter::RenumberConfigs()
{
    // Starting at -1 gives the first item id 0. Three items get 0, 1 and 2, and 2 is returned; an
    // empty list returns -1. Ids remembered from before may now name other items.
    m_lLastId = -1;
    for (SBatchConfig& item : m_Configs)
        item.bc_lId = ++m_lLastId;
    return m_lLastId;
}

// The pointer refers to the stored item itself, so it must not be used after that item is removed.
SBatchConfig* CBatchExporter::FindConfig(int32_t id)
{
    for (SBatchConfig& item : m_Configs)
        if (item.bc_lId == id)
            return &item;
    return nullptr;
}

int32_t CBatchExporter::GetMode() const { return m_Configs.empty() ? 0 : m_Configs.front().bc_lType; }

HRESULT CBatchExporter::ApplyEncoder(SBatchConfig* item, const SEncoder* entry)
{
    if (!item || !entry)
        return E_POINTER;
    item->bc_Encoder = *entry;
    item->bc_Job.SetDefaultExtension(nullptr);
    // Set before GetEncoderInfo, which passes these flags on when it configures and describes the
    // exporter.
    item->bc_Job.ep_ulWriterFlags = entry->enc_ulWriterFlags;
    if (SUCCEEDED(GetEncoderInfo(item, item->bc_szEncoderInfo, item->bc_szTargetExtension)))
        item->bc_Job.SetFileName(ReplaceExtension(item->bc_Job.ep_szFileName, item->bc_szTargetExtension).c_str());
    return S_OK;
}

void CBatchExporter::ApplyItemSettings(SBatchConfig* item)
{
    ExportParams& job = item->bc_Job;
    IZQStatus* status = StatusOf(job.ep_pExporter);
    if (!status)
        return;
    SEncoder& encoder = item->bc_Encoder;
    if (encoder.enc_pSettings) {
        uint64_t size = encoder.enc_ulSettingsSize;
        // With no recorded size, the exporter is asked for it through a call with a null buffer.
        if (size == 0)
            (void)status->GetStatus(nullptr, &size, 0);
        (void)status->SetStatus(encoder.enc_pSettings, size, job.ep_ulWriterFlags);
    } else {
        (void)status->SetStatus(nullptr, 0, (job.ep_ulWriterFlags & 0xFF) | STATUS_FLAG_RESET);
    }
    status->Release();
}

// Uses the job's exporter if there is one; otherwise one is prepared for the query, configured,
// described and released, leaving the job without an exporter as before. Non-null buffers must be
// as large as bc_szEncoderInfo and bc_szTargetExtension, since those sizes limit the copy.
HRESULT CBatchExporter::GetEncoderInfo(SBatchConfig* item, char* info, char* extension)
{
    if (!item)
        return E_POINTER;
    std::string text = StringTableText(8465), ext;
    ExportParams& job = item->bc_Job;
    HRESULT result = S_OK;
    if (job.ep_pExporter) {
        result = CEncoders::GetModuleDescription(job.ep_pExporter, &text, &ext, item->bc_Encoder.enc_ulWriterFlags);
    } else {
        (void)PrepareExportParams(&job, item->bc_Encoder.enc_lExportType);
        job.ep_ullFlags &= ~JOB_WANT_STATUS;
        if (job.ep_pExporter) {
            ApplyItemSettings(item);
            result = CEncoders::GetModuleDescription(job.ep_pExporter, &text, &ext, job.ep_ulWriterFlags);
            job.ep_pExporter->Release();
            job.ep_pExporter = nullptr;
        } else {
            // No exporter could be obtained, so the extension comes from the encoder entry and the
            // text stays the default string. The result 1 still counts as success, so ApplyEncoder
            // renames the target.
            ext = item->bc_Encoder.enc_szExtension;
            result = 1;
        }
    }
    if (info)
        CopyText(info, text.c_str(), sizeof item->bc_szEncoderInfo);
    if (extension)
        CopyText(extension, ext.c_str(), sizeof item->bc_szTargetExtension);
    return result;
}

std::string CBatchExporter::FormatConfigLine(const SBatchConfig* item, bool fullPaths, bool withResult) const
{
    if (!item)
        return {};
    const auto part = [fullPaths](const char* path) { return fullPaths ? std::string(path) : GetFileNameString(path); };
    std::string input = part(item->bc_szInput);
    const std::string target = part(item->bc_Job.ep_szFileName);
    // A movie from a disc project is shown as "disc project (movie)", since its own name doesn't
    // tell where it came from.
    if (item->bc_lType == BATCH_FILE && item->bc_pDiscMovie)
        input = part(item->bc_szDiscProject) + " (" + input + ")";
    const std::string suffix = withResult ? " - " + GetBatchResultText(item) : std::string();
    // Ids start at 0, while the displayed numbers start at 1.
    const int number = item->bc_lId + 1;
    std::string format;
    char line[4 * EXPORT_PATH_CHARS + 512];
    switch (item->bc_lType) {
    case BATCH_OBJECT_OF_MOVIE:
        if (item->bc_lObjectIndex <= 0)
            return {};
        // The format comes from the string table, so its placeholders must match these arguments
        // in order and type: two integers and three strings here, one integer and three strings in
        // the other cases.
        format = StringTableText(8406);
        std::snprintf(line, sizeof line, format.c_str(), number, item->bc_lObjectIndex, input.c_str(), target.c_str(),
                      suffix.c_str());
        break;
    case BATCH_OPEN_MOVIE:
        format = StringTableText(8409);
        std::snprintf(line, sizeof line, format.c_str(), number, input.c_str(), target.c_str(), suffix.c_str());
        break;
    case BATCH_FILE:
        format = StringTableText(8410);
        std::snprintf(line, sizeof line, format.c_str(), number, input.c_str(), target.c_str(), suffix.c_str());
        break;
    default: return {};
    }
    return line;
}

// Zero means "leave as it is". Width and height, like the two aspect values, are taken only as a
// pair, so half a pair changes nothing.
void CBatchExporter::SetForcedProperties(SBatchConfig* item, int32_t width, int32_t height, int32_t aspectX,
                                         int32_t aspectY, uint32_t interlace, int32_t frameRate)
{
    if (!item)
        return;
    if (frameRate != 0)
        item->bc_lForceFrameRate = frameRate;
    if (width != 0 && height != 0) {
        item->bc_lForceWidth = width;
        item->bc_lForceHeight = height;
    }
    if (aspectX != 0 && aspectY != 0) {
        item->bc_lForceAspectX = aspectX;
        item->bc_lForceAspectY = aspectY;
    }
    // Bits accumulate over several calls; passing 0 doesn't clear earlier ones.
    item->bc_ulForceInterlace |= interlace;
}

HRESULT CBatchExporter::ApplyForcedProperties(SBatchConfig* item, ProjektInfo* project)
{
    if (!project || !item)
        return E_POINTER;
    // The forced rate is stored in hundredths, so 2997 becomes 29.97. An unset 0 stays 0, which
    // SetProjectVideoFormat ignores.
    const double frameRate = item->bc_lForceFrameRate * 0.01;
    double aspect = item->bc_lForceAspectX > 0 && item->bc_lForceAspectY > 0
                        ? double(item->bc_lForceAspectX) / item->bc_lForceAspectY
                        : 0.0;
    const bool sizeForced = item->bc_lForceWidth > 0 && item->bc_lForceHeight > 0;
    if (sizeForced && aspect > 0)
        SetProjectVideoFormat(project, item->bc_lForceWidth, item->bc_lForceHeight, aspect, frameRate);
    PlayListEntry* video = FindFirstVideoObject(project);
    // A forced size and aspect ratio have already been written to the project at this point, even
    // though the call reports failure.
    if (!video)
        return E_FAIL;
    ProjektInfo* source = video->ple_PI;
    // The video comes from another project, whose aspect ratio fills in when none is forced. Its
    // frame size is used unless a size is forced or both dimensions are 0.
    if (source && source != project) {
        if (aspect <= 0)
            aspect = source->pi_AspectRatio;
        const SIZE size = GetSourceVideoSize(video);
        if (!sizeForced && (size.cx != 0 || size.cy != 0))
            SetProjectVideoFormat(project, size.cx, size.cy, aspect, frameRate);
    }
    if (item->bc_ulForceInterlace != 0) {
        uint32_t& word = reinterpret_cast<uint32_t&>(video->ple_Words[0]);
        // Replaces the low byte and keeps the upper 24 bits: 0x00010203 with a forced value of 1
        // becomes 0x00010201.
        word = (word & ~0xFFu) | (item->bc_ulForceInterlace & 0xFF);
    }
    return S_OK;
}

std::string CBatchExporter::GetBatchResultText(const SBatchConfig* item)
{
    const HRESULT result = item ? item->bc_hrResult : BATCH_NOT_RUN;
    // The fallback text for every result not singled out below. A null item is treated as not yet
    // run.
    UINT id = 8412;
    if (result == S_OK)
        id = 8401;
    else if (result == BATCH_NOT_RUN)
        id = 8402;
    else if (result == BATCH_USER_CANCEL)
        id = 8403;
    else if (result == BATCH_IMPORT_FAILED)
        id = 9084;
    return StringTableText(id);
}
