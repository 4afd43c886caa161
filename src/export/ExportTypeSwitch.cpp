/*
 * Turns an export type number into a finished export through a table whose rows pair a preparation
 * step with an exporter factory, a filter text and an extension. RunExportType copies the caller's
 * parameters into a work record, applies the row, runs the preparation and then the shared run,
 * unless the preparation did the whole job and set done. The caller's record receives the results
 * on success alone. The batch command configures one job and feeds it repeatedly through the same
 * path, once per object or per movie, so each run starts from what the previous one wrote back. It
 * changes markers, a range setting and a flag in SampleBase meanwhile and puts them back at the
 * end.
 */
#include "export/ExportTypeSwitch.h"

#include "audio/SampleBase.h"
#include "core/InfoException.h"
#include "core/PathNames.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "core/File.h"
#include "core/UiSink.h"
#include "export/DvExport.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportHelpers.h"
#include "export/ExportUtilities.h"
#include "core/Logger.h"
#include "export/ModuleHost.h"
#include "export/PictureExport.h"
#include "export/PlayoutEngine.h"
#include "export/WavExport.h"
#include "export/ZqvExport.h"
#include "listeners/ProgramNotify.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "core/UsageCounterServices.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

const char* const kSwitchUnit = "Formate/vador_Switch";

// Called inside RunTypedExport's try block, whose handler turns the exception back into a result
// code.
[[noreturn]] void SwitchFail(HRESULT code, const char* text, int line)
{
    ThrowInfoException(code, text, kSwitchUnit, line);
}

int AskRememberedChoice(const char* key, int textId, int firstId, int secondId, uint32_t style, uint32_t icon)
{
    // The leading :: is needed: an unqualified call in this namespace would find this wrapper,
    // which takes text numbers, and hide the global function, which takes the texts.
    return ::AskRememberedChoice(key, StringTableText(textId).c_str(), StringTableText(firstId),
                                 StringTableText(secondId), style, icon);
}

constexpr uint64_t kModuleExportMask = JOB_SHOW_IN_EXPLORER | JOB_WANT_STATUS | JOB_EASY; // 0x1800200
constexpr uint64_t kWaveCodecFlags = JOB_SHOW_IN_EXPLORER | (1ull << 11);

// Zero counts as unset, so a state the caller has already chosen wins over the type's default.
void SetConfigStateIfUnset(ExportParams& p, int32_t state)
{
    if (p.ep_lConfigState == 0)
        p.ep_lConfigState = state;
}

// Declared ahead because PrepareMp3 runs the export itself.
HRESULT RunTypedExport(ExportWork& work);

// The step for types that cannot be run from here. Their rows still serve lookups of filter text
// and extension.
HRESULT PrepareFails(ExportWork&) { return E_FAIL; }

HRESULT PrepareWave(ExportWork& work)
{
    work.params.ep_lFormatMode = 1;
    // Replaces any range the caller had set.
    work.params.ep_lRangeMode = EXPORT_RANGE_MARKERS;
    work.params.ep_ullFlags |= JOB_SHOW_IN_EXPLORER;
    return S_OK;
}

// Runs a complete export with a fresh record and a front of its own, so the caller's parameters
// other than the project play no part in it. The row cannot be null here, because this function is
// reached through that row.
HRESULT PrepareWaveWithCodec(ExportWork& work)
{
    const ExportTypeRow* row = FindExportTypeRow(*work.type);
    ExportParams fresh;
    fresh.Clear();
    fresh.ep_pProject = work.project;
    fresh.ep_pfnCreateExporter = row->factory;
    fresh.ep_uFilterTextId = row->filterTextId;
    // The table stores ".WAV"; adding 1 skips the dot, since BuildExportTargetName puts one in
    // front of the default extension itself.
    fresh.SetDefaultExtension(row->extension + 1);
    fresh.ep_ullFlags = kWaveCodecFlags;
    // Keeps RunExportType from starting a second export after this one.
    work.done = 1;
    CExport front;
    return front.Export(&fresh);
}

HRESULT PrepareMp3(ExportWork& work)
{
    work.params.ep_lRangeMode = EXPORT_RANGE_MARKERS;
    work.params.ep_ullFlags |= JOB_SHOW_IN_EXPLORER | (1ull << 31);
    // Must be set before the call: it makes RunTypedExport use work.engine instead of work.front.
    // That run sets done when it gets to its end, and a failure code stops RunExportType as well,
    // so the export does not run twice.
    work.useEngine = 1;
    return RunTypedExport(work);
}

template <int32_t Option>
HRESULT PrepareModuleExport(ExportWork& work)
{
    work.params.ep_ullFlags |= kModuleExportMask;
    // An Option of 0 means the type has no default state, and the field is left as it came.
    if (Option)
        SetConfigStateIfUnset(work.params, Option);
    return S_OK;
}

HRESULT PrepareDv(ExportWork& work)
{
    // Keeps the low byte of the caller's writer flags; 0x140 becomes 0x40.
    work.params.ep_ulWriterFlags &= 0xFF;
    work.params.ep_ullFlags |= kModuleExportMask;
    SetConfigStateIfUnset(work.params, 1);
    return S_OK;
}

template <uint32_t Code>
HRESULT PrepareStill(ExportWork& work)
{
    // The picture kind comes from the type, so writer flags passed in by the caller are
    // overwritten.
    work.params.ep_ulWriterFlags = Code;
    const uint32_t target = work.params.ep_ulWriterFlags & 0xFF;
    UINT textId = 0;
    if (target == PICTURE_TARGET_BMP || target == PICTURE_TARGET_SMALL_BMP)
        textId = 5942;
    else if (target == PICTURE_TARGET_JPEG || target == PICTURE_TARGET_SMALL_JPEG)
        textId = 5943;
    else
        return E_FAIL;
    // The caption field is cut to 259 characters and a zero if the text is longer.
    std::snprintf(work.params.ep_EasyConfig.ec_Caption, 260, "%s", StringTableText(textId).c_str());
    work.params.ep_ullFlags |= kModuleExportMask;
    return S_OK;
}

HRESULT PrepareMpeg(ExportWork& work)
{
    work.params.ep_ullFlags |= kModuleExportMask | JOB_SEGMENT_HINT | (1ull << 28);
    uint32_t& writer = work.params.ep_ulWriterFlags;
    // Bit 0x100 ends up set either way. With an empty low byte the other bits are dropped, so
    // 0x200 becomes 0x100, while 0x203 keeps them and becomes 0x303.
    writer = (writer & 0xFF) == 0 ? 0x100 : (writer | 0x100);
    work.params.ep_pfnCreateExporter = &CreateExportModule3;
    SetConfigStateIfUnset(work.params, 1024);
    return S_OK;
}

HRESULT PrepareMpeg4(ExportWork& work)
{
    work.params.ep_ullFlags |= kModuleExportMask;
    // Unlike PrepareMpeg this discards whatever writer flags came in.
    work.params.ep_ulWriterFlags = 256;
    SetConfigStateIfUnset(work.params, 1024);
    return S_OK;
}

// One object whose source has a bit of 0x2B set is enough. Objects without a source are passed
// over.
bool HasAudioTrack(ProjektInfo* project)
{
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_SI && (o->ple_SI->si_MediaFlags & 0x2B))
                return true;
    return false;
}

// The movie's sound mixed into one audio file: the whole movie, or only the
// marked range when the user (or a preset mixdown name) says so.
HRESULT PrepareMergeAudio(ExportWork& work)
{
    ProjektInfo* project = work.project;
    if (!HasAudioTrack(project)) {
        ShowMessageId(3638, 0);
        return E_FAIL;
    }
    ShellServices& host = GetShellServices();
    bool whole = false;
    if (!host.HasMixdownPresetName()) {
        // A negative position means the marker is not there, and then the whole movie is mixed.
        // Markers that enclose everything give the same result without a question: for objects
        // from 0 to 1000, markers at 0 and 1000 ask nothing, while a start marker at 200 does.
        const int32_t start = GetStartMarkerPosition(project), end = GetEndMarkerPosition(project);
        whole = start < 0 || end < 0 || (start <= GetFirstObjectStart(project) && end >= GetProjektEnd(project, false));
        if (!whole) {
            const int answer = AskRememberedChoice("MERGE_AUDIO_TO_ONE_TRACK", 197, 198, 199, 0x800, 0);
            if (answer != 1 && answer != 2)
                return E_FAIL;
            // Answer 1 mixes the marked range and 2 the whole movie; anything else has already
            // ended the export. With a preset name the question is skipped and whole stays false.
            whole = answer == 2;
        }
    }
    const bool mixed = host.MixdownProject(project, whole);
    // The host has done the mixing, so no exporter is needed, and the row has no factory.
    work.done = 1;
    return mixed ? S_OK : E_FAIL;
}

HRESULT PrepareDoneAndFail(ExportWork& work)
{
    work.done = 1;
    return E_FAIL;
}

// The table holds plain function pointers of one type, so these functions give their makers that
// signature. Each call hands the caller a reference to release.
IZQVideoExport* CreateWav() { return CreateWavExportModule(); }
IZQVideoExport* CreatePicture() { return CreatePictureExport(); }
IZQVideoExport* CreateDv() { return CreateDvExportModule(); }
IZQVideoExport* CreateZqv() { return new CJpegVideoExport(); }

// clang-format off
const ExportTypeRow kTypes[] = {
    {1, &PrepareFails, nullptr, 0, nullptr},
    {2, &PrepareWave, &CreateWav, 1518, ".WAV"},
    {3, &PrepareWaveWithCodec, &CreateSecondaryExportModule, 1518, ".WAV"},
    {4, &PrepareFails, nullptr, 0, nullptr},
    {7, &PrepareMp3, &CreateMp3sExportModule, 714, ".MP3"},
    {8, &PrepareMp3, &CreateMp3sExportModule, 714, ".MP3"},
    {5, &PrepareFails, nullptr, 0, nullptr},
    {9, &PrepareFails, nullptr, 2777, ".OGG"},
    {6, &PrepareModuleExport<1024>, &CreateDefaultExportModule, 265, nullptr},
    {10, &PrepareFails, nullptr, 0, nullptr},
    {11, &PrepareFails, nullptr, 0, nullptr},
    {12, &PrepareFails, nullptr, 0, nullptr},
    {33, &PrepareFails, nullptr, 0, nullptr},
    {34, &PrepareFails, nullptr, 0, nullptr},
    {35, &PrepareStill<PICTURE_TARGET_BMP>, &CreatePicture, 266, ".BMP"},
    {36, &PrepareModuleExport<0>, &CreateBitmapExportModule, 266, ".BMP"},
    {37, &PrepareStill<PICTURE_TARGET_JPEG>, &CreatePicture, 267, ".JPG"},
    {38, &PrepareModuleExport<1024>, &CreateAviExportModule, 259, ".AVI"},
    {39, &PrepareDv, &CreateDv, 259, ".AVI"},
    {40, &PrepareModuleExport<1024>, &CreateAviExportModule2, 259, ".AVI"},
    {42, &PrepareModuleExport<1024>, &CreateDefaultExportModule, 265, nullptr},
    {43, &PrepareModuleExport<0>, &CreateRealMediaExportModule, 260, nullptr},
    {41, &PrepareModuleExport<0>, &CreateQuickTimeExportModule, 1784, nullptr},
    {44, &PrepareModuleExport<0>, &CreateZqv, 1785, nullptr},
    {45, &PrepareFails, nullptr, 1785, ".ZQV"},
    {46, &PrepareMpeg, &CreateExportModule3, 1635, nullptr},
    {49, &PrepareMpeg, &CreateExportModule3, 1635, nullptr},
    {48, &PrepareMpeg, &CreateExportModule3, 1635, nullptr},
    {50, &PrepareMpeg, &CreateExportModule3, 1635, nullptr},
    {47, &PrepareMpeg, &CreateExportModule3, 1635, nullptr},
    {51, &PrepareFails, nullptr, 263, ".3GP"},
    {52, &PrepareFails, nullptr, 268, ".3G2"},
    {53, &PrepareFails, nullptr, 6104, ".MP4"},
    {58, &PrepareMpeg4, &CreateMpeg4ExportModuleForType, 6104, nullptr},
    {54, &PrepareFails, nullptr, 0, nullptr},
    {55, &PrepareMergeAudio, nullptr, 0, nullptr},
    {56, &PrepareFails, nullptr, 0, nullptr},
    {57, &PrepareDoneAndFail, nullptr, 0, nullptr},
    {59, &PrepareFails, nullptr, 7335, ".GIF"},
    {60, &PrepareFails, nullptr, 259, ".AVI"},
    {61, &PrepareFails, nullptr, 8097, nullptr},
    {62, &PrepareFails, nullptr, 8418, nullptr},
};
// clang-format on

bool IsOpenMovie(ProjektInfo* project) { return project && IsVIPInList(project); }

// An unreadable setting gives an empty string, which BuildExportTargetName treats as a failure.
std::string ExportDirectory()
{
    char folder[MAX_PATH] = {};
    if (!GetSettingsServices().GetPathSetting("ExportDirectory", "", folder, int(sizeof folder)))
        return {};
    return folder;
}

// A run that failed or was stopped leaves no half-written file under its
// target's name; a file there that the run did not write stays.
void RemoveFileWrittenSince(const char* target, std::filesystem::file_time_type since)
{
    // The error_code overloads keep a missing or unreadable file from throwing during cleanup. If
    // the time cannot be read, the file is left where it is.
    std::error_code error;
    if (target && *target && std::filesystem::is_regular_file(target, error) &&
        std::filesystem::last_write_time(target, error) >= since && !error) {
        std::filesystem::remove(target, error);
        LogPrintf(GetExportLogLevel(), "the unfinished export %s is removed", target);
    }
}

// Runs the prepared job by the front or the engine, then passes the written files to a postponed
// transfer if there is one. A CInfoException thrown on the way ends in the handler below, so the
// exporter and the DV state are still cleaned up.
HRESULT RunTypedExport(ExportWork& work)
{
    ExportParams& p = work.params;
    IZQVideoExport* created = nullptr;
    const bool dv = *work.type == 39;
    HRESULT result = S_OK;
    if (dv)
        GetMainFrameServices().SetDvExportRunning(true);
    try {
        int32_t pendingTarget = 0;
        // Without JOB_CONFIGURED no exporter is made and no target name built here; the parameters
        // go on with the row's factory in them.
        if (p.ep_ullFlags & JOB_CONFIGURED) {
            // An exporter the caller supplied stays the caller's. Only one made in the other
            // branch is kept in created and released at the end.
            if (p.ep_ullFlags & JOB_EXPORTER_GIVEN) {
                p.ep_ullFlags &= ~JOB_WANT_STATUS;
            } else {
                created = p.ep_pfnCreateExporter ? p.ep_pfnCreateExporter() : nullptr;
                if (!created)
                    SwitchFail(E_FAIL, "RunTypedExport: no exporter", __LINE__);
                // Has to precede BuildExportTargetName, which returns E_POINTER without an
                // exporter and may ask it for the extension.
                p.ep_pExporter = created;
            }
            const HRESULT named = BuildExportTargetName(work);
            if (FAILED(named))
                SwitchFail(named, nullptr, __LINE__);
            CExportConfigEasyForDirectExport direct;
            char target[260];
            // The name is passed as a copy because p, which contains the original, is handed over
            // for changing in the same call.
            std::snprintf(target, sizeof target, "%s", p.ep_szFileName);
            const HRESULT configured = direct.ConfigureDirect(target, &p, false);
            if (FAILED(configured))
                SwitchFail(configured, nullptr, __LINE__);
            p.ep_ullFlags &= ~(JOB_WANT_STATUS | JOB_EASY);
            // Transfers of other kinds need finished files. Their target is set to 0 for the
            // export and kept in pendingTarget until the files are written.
            if (p.ep_lTransferTarget != TRANSFER_NONE && p.ep_lTransferTarget != TRANSFER_DV_DEVICE &&
                p.ep_lTransferTarget != TRANSFER_ENGINE) {
                pendingTarget = p.ep_lTransferTarget;
                p.ep_lTransferTarget = 0;
            }
        }
        std::vector<std::string> files;
        int32_t count = 0;
        // Taken just before the run, so the cleanup below can tell a file this run wrote from one
        // that was there before.
        const auto started = std::filesystem::file_time_type::clock::now();
        if (work.useEngine) {
            ExportJob job;
            job.FromParams(p);
            result = work.engine.Export(&job);
            if (SUCCEEDED(result))
                (void)work.engine.GetOutputFileCount(&count);
        } else {
            result = work.front.Export(&p);
            if (SUCCEEDED(result))
                (void)work.front.GetOutputFileCount(&count);
        }
        // Covers a run that returned a failure. Trouble in the naming or transfer steps further
        // down throws past this point, so a finished file is kept.
        if (FAILED(result))
            RemoveFileWrittenSince(p.ep_szFileName, started);
        for (int32_t i = 0; SUCCEEDED(result) && i < count; ++i) {
            char name[260] = {};
            const HRESULT named = work.useEngine ? work.engine.GetOutputFileName(i, name, sizeof name)
                                                 : work.front.GetOutputFileName(i, name, sizeof name);
            if (FAILED(named))
                SwitchFail(named, nullptr, __LINE__);
            files.emplace_back(name);
        }
        if (SUCCEEDED(result) && pendingTarget) {
            // Restored before the job record is filled, so PlayOut sees the real target. On
            // success the value also goes back to the caller, and a batch needs it there for its
            // next run.
            p.ep_lTransferTarget = pendingTarget;
            ExportJob job;
            job.FromParams(p);
            result = CPlayOutEngine::PlayOut(&job, &files);
            if (FAILED(result))
                SwitchFail(result, nullptr, __LINE__);
        }
        // Tells RunExportType that nothing is left to run when a preparation step such as
        // PrepareMp3 made this call.
        work.done = 1;
    } catch (const CInfoException& e) {
        // An exception carrying a success code, such as 0, becomes E_FAIL, so the failure cannot
        // pass for a finished export.
        result = e.GetCode() < 0 ? e.GetCode() : E_FAIL;
    }
    if (created) {
        // Cleared before the release, because RunExportType copies this record back to the caller
        // and would hand over a dangling pointer. A different exporter found in the field is left
        // alone.
        if (p.ep_pExporter == created)
            p.ep_pExporter = nullptr;
        created->Release();
    }
    // Stands after the handler so that a caught failure ends the DV state too.
    if (dv)
        GetMainFrameServices().SetDvExportRunning(false);
    return result;
}

// The record keeps the type pointer itself, so the variable behind it must outlive the work. The
// project argument replaces whatever project the parameters named.
std::unique_ptr<ExportWork> MakeWork(int32_t* type, ProjektInfo* project, const ExportParams& params)
{
    auto work = std::make_unique<ExportWork>();
    work->type = type;
    work->project = project;
    work->params.CopyFrom(params);
    work->params.ep_pProject = project;
    work->useEngine = 0;
    work->done = 0;
    return work;
}

} // namespace

// A linear search, so the rows need no order. The result points into a static table and stays
// valid; null means the number has no row.
const ExportTypeRow* FindExportTypeRow(int32_t type)
{
    for (const ExportTypeRow& row : kTypes)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Null stands both for an unknown type and for a known one without an exporter, such as 55.
CreateExporterFn GetExportTypeFactory(int32_t type)
{
    const ExportTypeRow* row = FindExportTypeRow(type);
    return row ? row->factory : nullptr;
}

IZQVideoExport* CreateMpeg4ExportModuleForType() { return CreateMpeg4ExportModule(); }

// Returns the live buffer inside SampleBase, not a copy, so its text changes with the next
// SetCurrentProjectPath.
char* GetCurrentProjectPath() { return SampleBase ? SampleBase->sb_szCurrentProjektPath : nullptr; }

bool SetCurrentProjectPath(const char* path)
{
    // A path that would fill the buffer leaves no room for its terminating zero and is refused
    // whole. The strcpy below relies on this test.
    if (!path || !SampleBase || std::strlen(path) >= sizeof SampleBase->sb_szCurrentProjektPath)
        return false;
    std::strcpy(SampleBase->sb_szCurrentProjektPath, path);
    return true;
}

bool SetCurrentProjectPathFromParts(const char* folder, const char* name)
{
    // A first limit on the two parts. Joining may add a separator, and SetCurrentProjectPath tests
    // the joined length again.
    if (!folder || !name || std::strlen(folder) + std::strlen(name) >= 260)
        return false;
    return SetCurrentProjectPath(JoinPathString(folder, name).c_str());
}

// Builds folder, title and extension separately and joins them at the end, so the title can be
// cleaned and numbered without touching the rest. The parameters get the new name at the last
// step; on an early return they are unchanged.
HRESULT BuildExportTargetName(ExportWork& work)
{
    ExportParams& p = work.params;
    if (!work.project || !p.ep_pExporter || !IsOpenMovie(work.project))
        return E_POINTER;
    // The folder from the settings must exist even when the job names a target of its own, because
    // this test comes before the target is looked at.
    const std::string exportFolder = ExportDirectory();
    if (exportFolder.empty() || !DirectoryExists(exportFolder.c_str()))
        return E_FAIL;
    std::string path;
    if (p.ep_ullFlags & JOB_TARGET_GIVEN) {
        const std::string folder = GetDirectoryString(p.ep_szFileName);
        path = JoinPathString(folder.empty() ? exportFolder.c_str() : folder.c_str(),
                              GetFileNameString(p.ep_szFileName).c_str());
    } else {
        const char* current = GetCurrentProjectPath();
        path = JoinPathString(exportFolder.c_str(), GetFileNameString(current ? current : "").c_str());
    }
    std::string extension;
    // A default extension, set by the caller or from the type's row, comes first. Rows without
    // one, such as 6 or 46, lead to the exporter being asked for its own.
    if (p.ep_szDefaultExtension[0]) {
        extension = std::string(".") + p.ep_szDefaultExtension;
    } else {
        FormatInfo info = MakeFormatInfo(VSI_EXTENSION);
        const HRESULT asked = p.ep_pExporter->GetFormatInfo(&info, nullptr);
        if (FAILED(asked))
            return asked;
        extension = std::string(".") + info.vsi_Extension;
    }
    std::string title = NameWithoutExtension(GetFileNameString(path.c_str()));
    RemoveInvalidFileNameChars(title.data());
    // The cleaning works on the characters in place and may shorten the text. Without this resize
    // the bytes after the new terminating zero would still count, and the extension would be
    // appended behind that zero and lost in c_str().
    title.resize(std::strlen(title.c_str()));
    const std::string folder = GetDirectoryString(path.c_str());
    path = JoinPathString(folder.c_str(), (title + extension).c_str());
    // An existing target gets the first free "_%03d" after its title.
    for (int n = 1; FileExists(path.c_str()) && n <= 998; ++n) {
        char numbered[32];
        // The number has three digits, so the first try for "clip.mpg" is "clip_001.mpg".
        std::snprintf(numbered, sizeof numbered, "_%03d", n);
        const std::string candidate = JoinPathString(folder.c_str(), (title + numbered + extension).c_str());
        if (!FileExists(candidate.c_str())) {
            path = candidate;
            break;
        }
    }
    p.SetFileName(path.c_str());
    return S_OK;
}

// Everything below works on a copy. A failed preparation or run returns before the copy back, so
// the caller's record is then unchanged apart from the writer bit for type 6.
HRESULT RunExportType(int32_t* type, ProjektInfo* project, ExportParams* params)
{
    if (!IsOpenMovie(project) || !type || !params)
        return E_POINTER;
    // Set in the caller's record before MakeWork copies it, so the run sees the bit as well.
    if (*type == 6)
        params->ep_ulWriterFlags |= 0x40;
    auto work = MakeWork(type, project, *params);
    const ExportTypeRow* row = FindExportTypeRow(*type);
    if (!row)
        return E_FAIL;
    // Rows with a null extension leave a default extension set by the caller in place.
    if (row->extension && row->extension[1])
        work->params.SetDefaultExtension(row->extension + 1);
    if (row->factory)
        work->params.ep_pfnCreateExporter = row->factory;
    if (row->filterTextId)
        work->params.ep_uFilterTextId = row->filterTextId;
    // Runs after the row's values are in, so a preparation step can override them, as PrepareMpeg
    // does with the factory.
    HRESULT result = row->prepare(*work);
    if (FAILED(result))
        return result;
    // Steps that carried out the export themselves have set done and are not run again.
    if (!work->done)
        result = RunTypedExport(*work);
    if (SUCCEEDED(result))
        params->CopyFrom(work->params);
    return result;
}

HRESULT ExportByType(ProjektInfo* project, int32_t type, ExportParams* params)
{
    if (!IsOpenMovie(project))
        return E_POINTER;
    StopPlaybackForExport(project);
    GetShellServices().FocusMainFrame();
    // The address is that of the local parameter, which lives until the call returns, as the work
    // record needs.
    return RunExportType(&type, project, params);
}

HRESULT OnExportCommand(ProjektInfo* project, uint32_t commandId, uint32_t writerFlags)
{
    int32_t type = 0;
    // Commands are numbered in step with the types, so EXPORT_COMMAND_FIRST gives type 1 and the
    // next gives 2.
    if (commandId >= EXPORT_COMMAND_FIRST && commandId <= EXPORT_COMMAND_LAST)
        type = static_cast<int32_t>(commandId - (EXPORT_COMMAND_FIRST - 1));
    else if (commandId == PUBLISHING_AREA_COMMAND)
        type = 56;
    else if (commandId == DV_TRANSMIT_COMMAND)
        type = 39;
    else
        return E_INVALIDARG;
    ExportParams params;
    params.Clear();
    params.ep_ulWriterFlags = writerFlags;
    return ExportByType(project, type, &params);
}

// Fills the record for a configuration dialog: row values first, then an exporter, then the type's
// own preparation. Filter text and extension are already set when a type without a factory returns
// E_FAIL.
HRESULT PrepareExportParams(ExportParams* params, int32_t type)
{
    if (!params)
        return E_POINTER;
    const ExportTypeRow* row = FindExportTypeRow(type);
    if (!row)
        return E_FAIL;
    params->ep_uFilterTextId = row->filterTextId;
    if (row->extension && row->extension[1])
        params->SetDefaultExtension(row->extension + 1);
    if (!row->factory)
        return E_FAIL;
    // The reference stays in the record for the caller to release, as OnBatchExportCommand does
    // after its dialog.
    params->ep_pExporter = row->factory();
    if (!params->ep_pExporter)
        return E_FAIL;
    if (type == 6)
        params->ep_ulWriterFlags |= 0x40;
    int32_t scratchType = type;
    auto work = MakeWork(&scratchType, params->ep_pProject, *params);
    const HRESULT result = row->prepare(*work);
    if (SUCCEEDED(result))
        params->CopyFrom(work->params);
    return result;
}

int CheckBatchExportMode()
{
    const int answer = AskRememberedChoice("CheckBatchExportMode", 8215, 8217, 8216, 0, MB_ICONQUESTION);
    // The first button stands for mode 2, every open movie, and the second for mode 1, the objects
    // of one movie. Any other answer gives 0, and the batch does not start.
    return answer == 1 ? 2 : answer == 2 ? 1 : 0;
}

void CountBatchExportUse(const char* targetPath, int32_t filesDone, int mode)
{
    // A run that finished one file or none is not counted as a batch.
    if (filesDone <= 1 || !targetPath)
        return;
    const char* dot = std::strrchr(targetPath, '.');
    // Cut to seven characters with the dot, which bounds the keys below: the longest text after
    // the extension has 29 characters, so at most 36 of the 64 bytes are used.
    const std::string extension = std::string(dot ? dot : "").substr(0, 7);
    const auto count = [&](const char* format, int32_t amount) {
        char key[64];
        std::snprintf(key, sizeof key, format, extension.c_str());
        GetUsageCounterServices().CountUse(key, "EXPORT_TYPES_BATCH", 0x10u, amount, 1);
    };
    count("%s@NofBatchRuns", 1);
    count("%s@NofFilesProcessed", filesDone);
    if (mode == 1)
        count("%s@NofBatchRunsModeObjectsOfVIP", 1);
    else if (mode == 2)
        count("%s@NofBatchRunsModeAllVIPs", 1);
}

// Asks for the mode, saves the state it will change, configures one job, runs it for each object
// or movie, and restores the state. Preparation or configuration failures skip the runs but still
// reach the restoring part.
void OnBatchExportCommand(ProjektInfo* project, uint32_t commandId)
{
    if (!project)
        return;
    const int mode = CheckBatchExportMode();
    if (mode == 0)
        return;
    SampleBaseInfo* base = SampleBase;
    // Keeps this one bit alone, so changes made to the other flags during the batch survive the
    // restoring.
    const uint32_t savedFlag = base ? (base->sb_Flags2 & 0x1000) : 0;
    if (base)
        base->sb_Flags2 &= ~0x1000u;
    // Either marker may be missing. The moves and the restoring below then skip it.
    MarkerListEntry* start = FindCursorEntry(project, 1, nullptr);
    MarkerListEntry* end = FindCursorEntry(project, 2, nullptr);
    const int32_t startAt = start ? start->mle_StartSample : 0, endAt = end ? end->mle_StartSample : 0;
    const int32_t savedRange = ReadExportRangeSetting();
    // Written before the dialog opens, so the configuration already starts with the marker range.
    if (mode == 1)
        WriteExportRangeSetting(EXPORT_RANGE_MARKERS);

    const int32_t type = static_cast<int32_t>(commandId - (BATCH_EXPORT_COMMAND_FIRST - 1));
    // The first record is the starting point for the dialog, the second receives its result and is
    // used for all the runs.
    ExportParams templ, job;
    templ.Clear();
    job.Clear();
    templ.ep_pProject = project;
    int32_t files = 0;
    bool shutDown = false;
    HRESULT last = PrepareExportParams(&templ, type);
    if (SUCCEEDED(last)) {
        templ.ep_ullFlags |= JOB_WANT_STATUS;
        templ.ep_bBatchOption = ReadOverwriteSetting() ? 1 : 0;
        templ.ep_ulBatchFlags |= BATCH_FLAG_RUN;
        if (mode == 1) {
            templ.ep_lRangeMode = EXPORT_RANGE_MARKERS;
            templ.ep_ulBatchFlags |= BATCH_FLAG_OBJECTS;
        }
        // Discards the state that preparation may have set, such as 1024, before the dialog sees
        // the record.
        templ.ep_lConfigState = 0;
        CExportConfigEasy configuration;
        configuration.SetTitle(StringTableText(mode == 1 ? 8214 : 8202));
        last = configuration.Configure(&templ, &job);
        // These exporters served the configuration. A configured job without an exporter of its
        // own gets a new one for each run in RunTypedExport.
        SafeRelease(templ.ep_pExporter);
        SafeRelease(job.ep_pExporter);
        if (SUCCEEDED(last)) {
            job.ep_ullFlags |= JOB_CONFIGURED;
            // Taken out of the job so that no single run sees it; the batch decides about the
            // shutdown once, at its end.
            const int32_t shutdown = job.ep_lShutdownMode;
            job.ep_lShutdownMode = 0;
            if (SetCurrentProjectPath(job.ep_szFileName))
                GetSettingsServices().SetExportDirectory(GetDirectoryString(job.ep_szFileName).c_str());
            const auto exportOne = [&](ProjektInfo* movie) {
                last = ExportByType(movie, type, &job);
                // Anything but S_OK, including success codes such as S_FALSE, is not counted and
                // ends the batch.
                if (last == S_OK)
                    ++files;
                return last == S_OK;
            };
            if (mode == 1) {
                SampleInfo* track = GetProjektTrackAt(project, 0);
                for (PlayListEntry* object = track ? GetFirstTrackObject(track) : nullptr; object;
                     object = GetNextTrackObject(object)) {
                    // The markers are moved onto the object, so the marker range covers just that
                    // one: an object from 500 to 900 is exported as 500 to 900.
                    if (start)
                        MoveCursorEntry(project, start, object->ple_StartZeit, 0, 0, nullptr);
                    if (end)
                        MoveCursorEntry(project, end, object->ple_EndZeit, 0, 0, nullptr);
                    // Set again for each object, because the previous export wrote its parameters
                    // back into job.
                    WriteExportRangeSetting(EXPORT_RANGE_MARKERS);
                    job.ep_lRangeMode = EXPORT_RANGE_MARKERS;
                    if (!exportOne(project))
                        break;
                }
            } else if (base) {
                // The last node of the list has no successor and is an end mark, not a movie, so
                // the loop stops in front of it.
                for (ListNode* node = base->sb_PLProjektList.head; node && node->succ; node = node->succ) {
                    auto* movie = static_cast<ProjektInfo*>(node);
                    // A movie without a view is skipped and does not end the batch; a failed
                    // export does.
                    if (HasProjektView(movie) && !exportOne(movie))
                        break;
                }
            }
            // Mode 1 shuts down after success, 2 after failure and 3 in both cases. The last
            // result decides: with mode 1 and E_FAIL the program stays open.
            shutDown = (shutdown == 1 && last >= 0) || (shutdown == 2 && last < 0) || shutdown == 3;
        }
    }
    // The bit was cleared above, so OR puts it back if it was set and changes nothing otherwise.
    if (base)
        base->sb_Flags2 |= savedFlag;
    if (start)
        MoveCursorEntry(project, start, startAt, 0, 0, nullptr);
    if (end)
        MoveCursorEntry(project, end, endAt, 0, 0, nullptr);
    WriteExportRangeSetting(savedRange);
    CountBatchExportUse(job.ep_szFileName, files, mode);
    // Last, once the markers and settings are the user's again: the shutdown
    // saves the project and ends the program.
    if (shutDown)
        GetShellServices().RunAutoShutdown();
}
