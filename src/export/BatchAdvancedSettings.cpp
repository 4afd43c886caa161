// The export type's own settings for batch items, from the batch
// configuration dialog.
#include "export/BatchExporter.h"

#include "core/PathNames.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportTypeSwitch.h"
#include "model/records/ModelRecords.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t BATCH_FLAG_SEVERAL = 0x10;
constexpr uint32_t BATCH_FLAG_ADVANCED = 0x20;
constexpr uint32_t WRITER_FLAG_BATCH_SETTINGS = 0x1000000;

// The job's project is kept; everything else is the source's.
void CopyJobKeepProject(ExportParams& job, const ExportParams& source)
{
    // Taken before CopyFrom and put back after it, so the job ends up with its own project
    // whatever the copy does to the field.
    ProjektInfo* project = job.ep_pProject;
    job.CopyFrom(source);
    job.ep_pProject = project;
}

// The settings dialog names the movie after the target.
void SetProjectNameFromPath(const char* path, ProjektInfo* project)
{
    // A target "/out/clip.mpg" gives the project the name "clip.MVM"; a name too long for
    // pi_FileName is cut to fit.
    const std::string name = SetFileExtensionString(GetFileNameString(path).c_str(), ".MVM");
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "%s", name.c_str());
}

// Several items keeping their names show the folder with the name "*".
void SetWildcardName(char* path)
{
    const std::string wildcard = JoinPathString(GetDirectoryString(path).c_str(), "*");
    std::snprintf(path, EXPORT_PATH_CHARS, "%s", wildcard.c_str());
}

// The returned interface carries a reference that the caller releases. Null means there is no
// module, or that it does not offer IZQStatus.
IZQStatus* StatusOfModule(IZQVideoExport* exporter)
{
    IZQStatus* status = nullptr;
    if (!exporter || FAILED(exporter->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))))
        return nullptr;
    return status;
}

// The module's settings blob: the recorded size (or the module's own), read
// once more with the size the module asks for when that fails.
bool ReadSettingsBlob(IZQStatus* status, uint64_t recorded, std::vector<uint8_t>* blob)
{
    // GetStatus with a null buffer only asks for the size, so a recorded size of 0 is replaced by
    // the module's own before anything is allocated.
    uint64_t size = recorded;
    if (size == 0 && FAILED(status->GetStatus(nullptr, &size, 0)))
        return false;
    blob->assign(static_cast<size_t>(size), 0);
    if (size > 0 && SUCCEEDED(status->GetStatus(blob->data(), &size, 0)))
        return true;
    // The module is asked for its size afresh, since the recorded one may belong to other
    // settings. A size of 0 here fails, so true always comes with a blob that is not empty.
    if (FAILED(status->GetStatus(nullptr, &size, 0)) || size == 0)
        return false;
    blob->assign(static_cast<size_t>(size), 0);
    return SUCCEEDED(status->GetStatus(blob->data(), &size, 0));
}

} // namespace

// Prepares the item's job for the module, bends it for the dialog, runs the dialog, and takes the
// choice back into the item. Only S_OK changes the stored settings. Once the module exists, every
// outcome passes through the clean-up at the end, so no return belongs between the two.
HRESULT CBatchExporter::EditAdvancedSettings(SBatchConfig* item, int32_t exportType, bool several, bool keepNames)
{
    if (!item || !item->bc_Job.ep_pProject)
        return E_POINTER;
    ExportParams& job = item->bc_Job;
    // An encoder holding nothing but the type switches the item over before the parameters are
    // prepared for that type.
    if (exportType != item->bc_Encoder.enc_lExportType) {
        SEncoder typeOnly;
        typeOnly.enc_lExportType = exportType;
        (void)ApplyEncoder(item, &typeOnly);
    }
    HRESULT result = PrepareExportParams(&job, exportType);
    job.ep_ullFlags &= ~JOB_WANT_STATUS;
    if (FAILED(result) || !job.ep_pExporter)
        return FAILED(result) ? result : E_FAIL;
    // Kept apart from the job because the copy after the dialog may replace ep_pExporter, while
    // the reference to release at the end is the one prepared here.
    IZQVideoExport* module = job.ep_pExporter;
    ProjektInfo* project = job.ep_pProject;
    char savedName[sizeof project->pi_FileName];
    std::memcpy(savedName, project->pi_FileName, sizeof savedName);
    // With flags 0x11, several items give 0x31 and a single item gives 0x21: the "several" bit is
    // cleared again, as the job may still carry it from an earlier edit.
    job.ep_ulBatchFlags = several ? (job.ep_ulBatchFlags | BATCH_FLAG_SEVERAL | BATCH_FLAG_ADVANCED)
                                  : ((job.ep_ulBatchFlags & ~BATCH_FLAG_SEVERAL) | BATCH_FLAG_ADVANCED);
    ApplyItemSettings(item);
    IZQStatus* status = StatusOfModule(job.ep_pExporter);
    SetProjectNameFromPath(job.ep_szFileName, project);

    CExportConfigEasy easy;
    job.ep_ullFlags &= ~JOB_CONFIGURED;
    std::string keptName;
    if (several && keepNames) {
        // The real name has to be read before the wildcard overwrites it in the job.
        keptName = GetFileNameString(job.ep_szFileName);
        SetWildcardName(job.ep_szFileName);
    }
    ExportParams chosen;
    chosen.Clear();
    job.ep_lConfigState = 0;
    job.ep_ulWriterFlags |= WRITER_FLAG_BATCH_SETTINGS;
    result = easy.Configure(&job, &chosen);
    if (several && keepNames) {
        const std::string target = JoinPathString(GetDirectoryString(chosen.ep_szFileName).c_str(), keptName.c_str());
        chosen.SetFileName(target.c_str());
        job.SetFileName(target.c_str());
    }
    if (result == S_OK) {
        if (several)
            job.ep_bBatchOption = 0;
        std::vector<uint8_t> blob;
        if (status && ReadSettingsBlob(status, item->bc_Encoder.enc_ulSettingsSize, &blob))
            item->bc_Encoder.SetSettings(blob.data(), static_cast<uint32_t>(blob.size()));
        // The configuration handed its module out with a reference of its own.
        IZQVideoExport* chosenModule = chosen.ep_pExporter;
        CopyJobKeepProject(job, chosen);
        if (chosenModule)
            chosenModule->Release();
    } else {
        SetProjectNameFromPath(job.ep_szFileName, project);
    }
    if (status)
        status->Release();
    (void)GetEncoderInfo(item, item->bc_szEncoderInfo, item->bc_szTargetExtension);
    // The dialog worked with a project named after the target; the name saved above goes back only
    // after GetEncoderInfo has run.
    SetProjectNameFromPath(savedName, project);
    module->Release();
    job.ep_pExporter = nullptr;
    return result;
}

void CBatchExporter::CopyEncoder(const SBatchConfig* item, SEncoder* out)
{
    if (item && out)
        *out = item->bc_Encoder;
}

void CBatchExporter::TakeTemplateJob(const SBatchConfig* item, ExportParams* out)
{
    if (!item || !out)
        return;
    // The template keeps its own project pointer and so never refers to the project of the item it
    // was taken from.
    ProjektInfo* own = out->ep_pProject;
    out->CopyFrom(item->bc_Job);
    out->ep_pProject = own;
}

void CBatchExporter::ApplyTemplateJob(bool keepNames, SBatchConfig* item, const ExportParams* job)
{
    if (!item || !job)
        return;
    // All four parts are read before the copy, which overwrites the item's file name.
    const std::string itemFolder = GetDirectoryString(item->bc_Job.ep_szFileName);
    const std::string itemName = GetFileNameString(item->bc_Job.ep_szFileName);
    const std::string templateFolder = GetDirectoryString(job->ep_szFileName);
    const std::string templateName = GetFileNameString(job->ep_szFileName);
    CopyJobKeepProject(item->bc_Job, *job);
    // For an item "/a/x.mpg" and a template "/b/y.avi", keeping names gives "/a/x.mpg", otherwise
    // "/a/y.avi". The template's folder "/b" is used only when names are kept and the item has no
    // folder.
    const std::string folder = keepNames && itemFolder.empty() ? templateFolder : itemFolder;
    const std::string target = JoinPathString(folder.c_str(), keepNames ? itemName.c_str() : templateName.c_str());
    item->bc_Job.SetFileName(target.c_str());
}
